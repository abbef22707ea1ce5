// Field blocks: a rectangle of the painted screen dragged as a block with
// every field inside it, copied as new fields or moved; and the reordering
// of the fields, which changes their numbers and so the order of their data
// in the record without touching the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace designer {

// The user selects a rectangle and drags it; CopyFlag -1 stamps copies of
// it (and of its fields) until the right button, 0 moves it once. PasteBuf
// and MaskBuf serve as the drag image and are emptied afterwards.
void CopyMoveFields(formrt::FieldArray& Fld, const int16_t& CopyFlag, std::vector<int16_t>& PasteBuf,
                    std::vector<int16_t>& MaskBuf, std::vector<std::string>& Formula,
                    std::vector<std::string>& Help);

// The fields 1 to Fld(0).Fields inside the selection X1..Y2 (pixels, ordered):
// fields in text cells by their cells, pixel fields by their pixels. Cells
// becomes true when a field laid out in text cells is among them. Records
// without a valid type, and pixel records without a place, are never taken.
std::vector<int16_t> FieldsInside(const formrt::FieldArray& Fld, int16_t X1, int16_t Y1, int16_t X2,
                                  int16_t Y2, int16_t Cell, bool& Cells);

// The "Rearrange Fields" dialog: choose a field, then the field it goes
// before (the blank last entry: the end), as often as wanted, until Cancel.
void RearrangeFields(formrt::FieldArray& Fld, std::vector<std::string>& Formula,
                     std::vector<std::string>& Help);

// Field k taken out and put in at place j of the fields after it (j counts
// in the list without k; j = n, or beyond, puts it last), with its formula
// and help text. Nothing changes unless 1 <= k <= n.
void MoveFieldBefore(formrt::FieldArray& Fld, std::vector<std::string>& Formula,
                     std::vector<std::string>& Help, int16_t k, int16_t j);

}  // namespace designer
