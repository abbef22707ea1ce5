// VLXCALC: formulas over the fields of a form. Names become fixed-width slots
// once (Tokenize); after a field is saved every formula that uses it is
// recomputed, stored, redrawn when visible, and the change cascades.
#pragma once

#include <functional>
#include <string>

#include "fields.h"

namespace formrt {

constexpr size_t kSlotWidth = 23;

// Position (from 1) of the first whole-word occurrence of name in calc at or
// after position from (from 1), 0 when none.
int FindFieldName(const std::string& calc, const std::string& name, int from = 1);
// Rewrites the field names of calc into 23-character slots "F n".
void Tokenize(std::string& calc, const FieldArray& fld);
// Recomputes every formula that depends on field `changed`.
void CalcFields(const FormInfoG& frm, int changed, FormStrArray& form, FieldArray& fld);

// How a recomputed field on the visible page is redrawn (the field display
// installs itself here).
using CalcRedraw = std::function<void(int el, FormStrArray& form, FieldArray& fld)>;
void SetCalcRedraw(CalcRedraw redraw);

}  // namespace formrt
