// Form definition files: the .FRM with the field records, formulas and help
// texts, the .BI record declaration, and the .NEW that stands in for the .FRM
// while an older data file of the form would have to be rebuilt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formrt/fields.h"
#include "routines/dosfile.h"

namespace designer {

constexpr int kMaxFields = 200;

// Writes <base>.FRM (or .NEW) and <base>.BI for the form in fld (elements
// 0-200) with its formula and help texts (0-200). Nothing already on disk is
// replaced unless every write succeeded.
void SaveFormDef(std::string& file_name, formrt::FieldArray& fld, std::vector<std::string>& formula,
                 std::vector<std::string>& help);

// Reads <base>.FRM into fld from start_el on (header at start_el), the help
// texts into form(start_el + i, 1) and the formulas into form(start_el + i, 2).
// A failure is left in the error latch, with the arrays as they were.
void GetFldDefG(const std::string& form_name, int start_el, formrt::FieldArray& fld, formrt::FormStrArray& form);

// Records 0 to n packed one after another: the record part of a .FRM.
std::string PackRecords(const formrt::FieldArray& fld, int n);

// The .BI text of a form (lines with CR LF).
std::string RecordDeclaration(const std::string& name, const formrt::FieldArray& fld, int n);

// The same with each member's type given by member: "" leaves the field out
// of the record. The designer's own choice is DesignerMemberType.
using MemberTypeFn = std::string (*)(const formrt::FieldInfoG&);
std::string RecordDeclaration(const std::string& name, const formrt::FieldArray& fld, int n, MemberTypeFn member);
// No member for a push button or a mouse region that keeps no byte.
std::string DesignerMemberType(const formrt::FieldInfoG& f);
// The BASIC type of a member holding a field of this type and storage length.
std::string MemberTypeWord(int type, int16_t stor_len);

// Whole file contents, or false (the DOS error latched) when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& out);

// Counts the fields into the header record fld[0]: the fields up to the
// first one not placed (placed 0; RCol for the designer), kMaxFields at the
// most, in Fields and their record length in StorLen. Returns the count.
int CountFormFields(formrt::FieldArray& fld, int16_t formrt::FieldInfoG::*placed = &formrt::FieldInfoG::RCol);

// The .FRM of records 0 to n: the packed records, then the formulas (in
// capitals) behind a "C" and the help lines behind an "H", each section only
// when some field has a line of it.
std::string FormDefText(const formrt::FieldArray& fld, int n, const std::vector<std::string>& formula,
                        const std::vector<std::string>& help);

// Where a definition is saved under the .NEW rule.
struct FormTarget {
  std::string ext = ".FRM";   // ".FRM" or ".NEW"
  bool drop_new = false;      // the .NEW goes once the .FRM is in place
};
// The .NEW rule for the n fields of fld: while a data file of the form is
// there (<base>.DAT of more than 2 bytes or <base>.DBF; looked for only when
// check_data), the save goes to .NEW unless the layout still matches the
// stored .FRM record for record (the .FRM is then replaced and the .NEW
// dropped). When a stored field before the last no longer matches, it beeps
// and asks confirm: false from it abandons the save (ChooseFormTarget answers
// false); without a confirm the .NEW is written. A .NEW already there takes
// every save that does not drop it.
bool ChooseFormTarget(const std::string& base, const formrt::FieldArray& fld, int n, bool check_data,
                      const std::function<bool()>& confirm, FormTarget& target);

// Puts the form files in place together: frm as <base> + target.ext, bi as
// <base>.BI (nullptr deletes the .BI) and, last, also: a file complete under
// a temporary name (nullptr or an empty one for none). Everything is written
// under temporary names first; a failure discards every temporary, leaves
// the files on disk as they were and answers the DOS error (latched), else 0.
int16_t PutFormFiles(const std::string& base, const FormTarget& target, const std::string& frm, const std::string* bi,
                     routines::TempFile* also = nullptr);

// How SaveFormDef asks its questions and reports errors: a message box of
// the given style, title and lines, answering the button number. The dialog
// engine installs the real message box; without one every question is
// answered "No" and errors go to the log.
using MessageBoxFn = std::function<int(int style, const std::string& title, const std::vector<std::string>& lines)>;
void SetFormDefMessageBox(MessageBoxFn fn);

}  // namespace designer
