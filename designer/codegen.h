// CODEGEN: the BASIC source VLX writes for the programmer: a demonstration
// program that shows the form and runs the data-entry loop, its .MAK list of
// the form runtime's modules, and the form module, a SUB that builds the
// field array in code. Every file goes to the current directory, each line
// ended by CR LF, and replaces an older file only once it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace designer {

// Compose > Make Demo: asks for the demonstration's name and whether the
// form comes from its .FRM file or from a form module, then writes
// <demo>.MAK, <demo>.BAS and, in module mode, <form>.BAS. FormName is the
// screen's name. Nothing is written when the dialog is cancelled or the user
// keeps an existing <demo>.BAS; a failed write shows the DOS error and
// leaves every older file as it was.
void MakeDemo(std::string& FormName, formrt::FieldArray& Fld, std::vector<std::string>& Formula,
              std::vector<std::string>& Help);

// The dialog of MakeDemo. Choice in: -1 preselects "Use .FRM file", 0 "Use
// BASIC Module"; out: -1 .FRM mode, 0 module mode, 2 cancelled. Name in: the
// proposed name; out (on OK): the entry upper-cased. Flag1 and Flag2 are
// not used.
void MakeDemoDialog(std::string& Name, int16_t& Choice, int16_t& Flag1, int16_t& Flag2);

// Writes <FormName>.BAS, the form module (File > Save with "Make BASIC form
// module" calls it too). The header record is recounted first (Fld(0).Fields
// the consecutive placed fields from field 1, Fld(0).StorLen their bytes) and
// the data offsets of those fields recomputed. A form name that cannot name
// a BASIC SUB is refused with a message and nothing written (-1); a DOS
// error beeps, is shown, and leaves an older file in place (its number
// returned). 0 when the module was written.
int16_t WriteFormModule(std::string& FormName, formrt::FieldArray& Fld, std::vector<std::string>& Formula,
                        std::vector<std::string>& Help);

// Text as a BASIC string expression whose value is Text ("" for an empty
// text; quote characters as CHR$(34)). Text itself becomes the expression.
std::string QuoteBasic(std::string& Text);

// ---- The pieces, for callers that write the files their own way -----------------

// The 13 entries of the .MAK: entry 0 the demonstration itself, then the
// form runtime's modules (or their stubs) sorted, the two empty entries first.
std::vector<std::string> DemoModuleList(const std::string& Demo, const std::string& Form, bool FrmMode,
                                        const formrt::FieldArray& Fld, const std::vector<std::string>& Formula);
// The demonstration program's text for the form Form (upper case).
std::string DemoProgramText(const std::string& Form, bool FrmMode, const formrt::FieldArray& Fld);
// The form module's text; recounts the header and the offsets in Fld first,
// as WriteFormModule does.
std::string FormModuleText(const std::string& Form, formrt::FieldArray& Fld, const std::vector<std::string>& Formula,
                           const std::vector<std::string>& Help);
// Whether Name can name a BASIC SUB in the generated sources: a letter, then
// letters and digits, and neither a word of the language nor a name the
// generated sources use themselves.
bool IsBasicName(const std::string& Name);

// The longest line the generated sources hold: BASIC reads no longer one.
constexpr size_t kMaxSourceLine = 255;

// The module's remembered mode back to its start (a new run).
void ResetCodegen();

}  // namespace designer
