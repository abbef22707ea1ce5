// The field listing: every field of the form on the printer, one line each
// with its offset in the data record, name, type, sizes, place, relation and
// flags, followed by its range, formula and help text, 66 lines a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace designer {

// Prints the listing of fields 1 to Fld(0).Fields to the printer port
// Settings(9), headed with FormName. A key pressed while it prints ends it
// with a form feed; a printer that is not ready asks to retry or cancel.
void PrintFldDefs(const std::string& FormName, const formrt::FieldArray& Fld,
                  const std::vector<std::string>& Formula, const std::vector<std::string>& Help);

// Splits Text into Lines(First), Lines(First + 1), ... up to the last
// element, each of at most Width characters, cut after a blank or one of
// "+-*/\)" where there is one (else at the width), trailing blanks removed.
// Elements not reached are left as they were.
void WrapText(const std::string& Text, std::vector<std::string>& Lines, const int16_t& First,
              const int16_t& Width);

}  // namespace designer
