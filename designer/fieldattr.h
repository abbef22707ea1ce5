// The last step of defining a field: the attributes dialog of its type (name,
// colour or key code, decimals, formatting, ranges, logical characters,
// currency, scroll-bar steps, formula and help) and the write-back that
// builds the field's record anew from the dialog and the field's extent. What
// is written here decides the data record user programs read and write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/gdialog.h"
#include "formrt/fields.h"

namespace designer {

// What the type choice and the extent of a field hand to the attributes
// dialog.
struct FieldExtent {
  int16_t FldNo = 0;
  int16_t StoredType = 0;  // the FType to store
  int16_t WorkType = 0;    // the type whose attributes apply: the related field's type for RELATE
  // Types 1 to 19: the start cell, the last column and (MULTI) the last text
  // row, all counted from 1. The width in columns is RightCol - Col + 1.
  int16_t Col = 0, Row = 0, RightCol = 0, LastRow = 0;
  // Types 20 to 23: the box in pixels.
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  // RELATE: the related form (its list entry's first eight characters), the
  // related field's number and type.
  std::string RelFile;
  int16_t RelFld = 0, RelType = 0;
};

// How FieldAttributes ended.
enum AttrOutcome : int16_t {
  kAttrDefined = 0,     // OK: the record, formula and help are written; the caller finalizes
  kAttrCancelled = 1,   // Cancel or Esc: back to the placement loop, the record as it was
  kAttrShortMemory = 2  // the record is written, but memory is short: the command ends
};

// The blank field record: 66 zero bytes (RelFile and ScratchS eight NULs).
formrt::FieldInfoG BlankFieldInfo();

// Runs the attributes dialog of field Ext.FldNo and on OK writes it back.
// NumFields and Fld(0).Fields become at least FldNo before the dialog opens
// (so a new field cancelled here stays counted); a name in use by another
// field is refused with a message and the dialog runs again. Before gets the
// record as it was just before the write-back, for the caller's changed-form
// check. Settings(84) is set on OK.
AttrOutcome FieldAttributes(const FieldExtent& Ext, int16_t& NumFields, formrt::FieldArray& Fld,
                            std::vector<std::string>& Formula, std::vector<std::string>& Help,
                            formrt::FieldInfoG& Before);

// The pieces FieldAttributes is made of.

// The 17 dialog elements (0 to 16) of Ext.WorkType; elements the type does
// not show are blank records (type 0).
std::vector<DlgItem> AttrDialogItems(const FieldExtent& Ext);
// "Integer   Field# 5": the type's title and the field number as number text.
std::string AttrDialogTitle(const int16_t& WorkType, const int16_t& FldNo);

// Fills Response(0 to 16) from Fld(Ext.FldNo), or with the type's defaults
// for a record whose LCol is 0, and from the field's formula and help text.
// The record changes on the way as the dialog shows it: a blank name gets the
// type's keyword made unique, a SCROLL field without StorLen gets its width,
// and equal ranges get the type's default ranges.
void FillAttrResponses(const FieldExtent& Ext, formrt::FieldArray& Fld, const std::vector<std::string>& Formula,
                       const std::vector<std::string>& Help, std::vector<std::string>& Response);

// Builds Fld(Ext.FldNo) anew from Response(0 to 16) and the extent, and sets
// Formula(FldNo) and Help(FldNo). Before gets the record as it was.
void WriteBackField(const FieldExtent& Ext, const std::vector<std::string>& Response, formrt::FieldArray& Fld,
                    std::vector<std::string>& Formula, std::vector<std::string>& Help,
                    formrt::FieldInfoG& Before);

// Bytes of a field of WorkType in the data record. WidthCols is the field's
// width in columns, MaxLength the SCROLL field's Max Length entry, HiLite the
// MOUSE field's "HiLite when activated".
int16_t StorageLength(const int16_t& WorkType, const int16_t& WidthCols, const int16_t& MaxLength,
                      const bool& HiLite);

// The ranges a field of WorkType starts with; false for a type without
// ranges (Low and High then 0).
bool DefaultRange(const int16_t& WorkType, double& Low, double& High);

}  // namespace designer
