// Form definition files: the .FRM with the field records, formulas and help
// texts, the .BI record declaration, and the .NEW that stands in for the .FRM
// while an older data file of the form would have to be rebuilt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formrt/fields.h"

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

// How SaveFormDef asks its questions and reports errors: a message box of
// the given style, title and lines, answering the button number. The dialog
// engine installs the real message box; without one every question is
// answered "No" and errors go to the log.
using MessageBoxFn = std::function<int(int style, const std::string& title, const std::vector<std::string>& lines)>;
void SetFormDefMessageBox(MessageBoxFn fn);

}  // namespace designer
