// The first two steps of defining a field: the choice of its type (with the
// reset of a field whose type changes and, for a relational field, the choice
// of the form and field it relates to) and its extent on the screen: a
// stretched or fixed width in text cells, or a box drawn in pixels. What they
// decide goes to the attributes dialog as a FieldExtent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/fieldattr.h"
#include "designer/gdialog.h"
#include "formrt/fields.h"

namespace designer {

// How the type choice and the extent ended.
enum ExtentOutcome : int16_t {
  kExtentReady = 0,  // go on to the attributes dialog with the extent
  kExtentBack = 1,   // back to the placement loop
  kExtentEnd = 2     // the whole command ends
};

// The fixed width in columns of LOGIC, the dates, ZIP, SOSEC and PHONE; 0
// for a type the user stretches or draws.
int16_t FixedFieldWidth(const int16_t& Type);

// The 31 elements of "Select Field Type" for field FldNo, and its values
// with the option of Stored (a field's FType; 0 or a damaged type selects
// String, VSCROLL selects Scroll Bar) chosen.
std::vector<DlgItem> FieldTypeDialogItems(const int16_t& FldNo);
std::vector<std::string> FieldTypeResponses(const int16_t& FldNo, const int16_t& Stored);
// The type the chosen option stands for (Scroll Bar gives HSCROLL); String
// when no option holds "O".
int16_t ChosenFieldType(const std::vector<std::string>& Response);

// A defined field whose type changes to NewType (VSCROLL counting as HSCROLL)
// is blanked with its formula and help; true when that happened.
bool ResetOnTypeChange(const int16_t& FldNo, const int16_t& NewType, formrt::FieldArray& Fld,
                       std::vector<std::string>& Formula, std::vector<std::string>& Help);

// Whether a field of Type can be the target of a relation: a text-cell type
// whose ScratchI is free to hold the type (not MULTI or SCROLL, which keep
// their own state there) and not a relation itself.
bool RelatableType(const int16_t& Type);

// A related form's fields that can be related: their names, numbers and
// types (a relational field counts as the type it behaves as). At most the
// header's count of records are read, never more than the file holds or than
// a form can have. False when the file cannot be read or holds no header.
struct RelatedField {
  std::string name;
  int16_t number = 0;
  int16_t type = 0;
};
bool ReadRelatedFields(const std::string& Path, std::vector<RelatedField>& Fields);

// Runs the type choice and the extent of field FldNo starting at text cell
// (Col, Row). PanelRow is the placement panel's row (the stretching shows its
// panel there). Fills Ext for the attributes dialog on kExtentReady.
ExtentOutcome FieldTypeAndExtent(const int16_t& FldNo, const int16_t& Col, const int16_t& Row,
                                 const int16_t& PanelRow, formrt::FieldArray& Fld,
                                 std::vector<std::string>& Formula, std::vector<std::string>& Help,
                                 FieldExtent& Ext);

}  // namespace designer
