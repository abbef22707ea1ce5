// Field definition on the painted screen: the placement loop in which the
// user walks a box cursor over the picture, picks the field number, inserts
// and deletes fields and defines the field at the cursor. It is the only
// writer of field records in the designer, and it keeps the data offsets of
// all fields up to date.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace designer {

// "Enter Field Definitions...". FldNo: in, the field to start at; out, the
// field after the last one defined. NumFields: in, Fld(0).Fields; out, the
// new count. Settings(84) is set when the form changed.
void GetDefs(int16_t& FldNo, int16_t& NumFields, std::vector<std::string>& Formula,
             std::vector<std::string>& Help, formrt::FieldArray& Fld);

// The pieces of the loop that change the form.

// One-based offsets of each field's data in the record: Fld(1).Fields 1,
// each next one after the one before it.
void RecomputeOffsets(formrt::FieldArray& Fld, const int16_t& NumFields);
// A blank field at FldNo, the fields from there on moved up one place with
// their formulas and help texts; false (nothing moved) when the form already
// has 200 fields.
bool InsertField(const int16_t& FldNo, int16_t& NumFields, formrt::FieldArray& Fld,
                 std::vector<std::string>& Formula, std::vector<std::string>& Help);
// Field FldNo removed, the ones after it moved down one place; FldNo stays
// within the fields left (at least 1).
void DeleteField(int16_t& FldNo, int16_t& NumFields, formrt::FieldArray& Fld, std::vector<std::string>& Formula,
                 std::vector<std::string>& Help);
// The screen rectangle a placed field covers (cells of all its rows, or its
// pixel box); false for a field without a place.
bool FieldArea(const formrt::FieldInfoG& F, int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2);
// The field number typed at Tab: within 1 to NumFields + 1 and at most 200.
int16_t TypedFieldNumber(const std::string& Text, const int16_t& NumFields);

// The module state back to its start (a new run of the program).
void ResetGetDefsState();

}  // namespace designer
