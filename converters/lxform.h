// LX2VLX: a Lumatext text screen and the sibling designer's form definition
// of the same name become the designer's three files: the screen repainted
// in an EGA or VGA graphics mode as a PCX file with the designer's mode
// bytes, a .FRM (or .NEW) whose field types are mapped to the designer's,
// and a .BI record declaration. This module owns the form side (reading the
// sibling's records, converting them, push buttons, writing the files) and
// the program's conversation around it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formrt/fields.h"
#include "routines/dosfile.h"

namespace converters {

// The sibling's field record: the first 64 bytes of FieldInfoG, FType in the
// sibling's numbering. Held in a FieldInfoG whose Value stays 0.
using LxFieldRecord = formrt::FieldInfoG;
constexpr size_t kLxFieldRecordSize = 64;
LxFieldRecord UnpackLxField(const uint8_t* bytes);

constexpr int kLxMaxFields = 200;
constexpr int kLxMaxType = 24;
// The sibling's FType (0 to 24) to the designer's.
extern const std::array<int16_t, kLxMaxType + 1> LxTypeMap;

// ReadLxForm results. A form definition that is not there is no error (the
// screen is converted without fields); one whose count, length or types do
// not fit is refused before anything of it is used.
constexpr int16_t kLxFormRead = 0, kLxFormMissing = 1, kLxFormBad = -1;

// Reads <spec> (".Frm" added when its name has no "."): records count to
// count + N into records (201 elements), the help lines into texts(i, 1) and
// the formula lines into texts(i, 2), then the fields' record offsets. The
// records and texts are cleared first, so a missing or refused file leaves a
// form without fields.
int16_t ReadLxForm(const std::string& spec, int count, std::vector<LxFieldRecord>& records,
                   formrt::FormStrArray& texts);

// The sibling's records 0 to n as designer records: types mapped, each
// field's Value the foreground colour of its first screen cell (cells holds
// rows 1 to rows of 80 words, character low, attribute high), its help and
// formula from texts. fld, formula and help get 201 elements.
void ConvertLxFields(const std::vector<LxFieldRecord>& lx, int n, const formrt::FormStrArray& texts,
                     std::span<const int16_t> cells, int rows, formrt::FieldArray& fld,
                     std::vector<std::string>& formula, std::vector<std::string>& help);

// A push-button field placed in text cells becomes a pixel record and is
// painted on the graphics screen as a 3-D panel with its screen text as
// caption. cell_height is the graphics mode's.
void MakeLxButton(formrt::FieldInfoG& f, std::span<const int16_t> cells, int rows, int16_t cell_height);

// Writes the designer's form definition (<base>.FRM, or .NEW by the
// designer's rule when a data file of the form exists) and <base>.BI. err is
// 0 when the definition was written (or there were no fields to write), else
// the DOS error number; a failed write leaves the files on disk as they were.
// A screen already complete under a temporary name takes its own name
// together with them, or is discarded when they cannot be written.
void SaveVlxForm(const std::string& spec, formrt::FieldArray& fld, const std::vector<std::string>& formula,
                 const std::vector<std::string>& help, int16_t& err, routines::TempFile* screen = nullptr);

// The .BI text for the first n fields, TYPE name as given.
std::string LxRecordDeclaration(const std::string& name, const formrt::FieldArray& fld, int n);

// The DOS program "LX2VLX" (the command tail is not used).
int Lx2VlxProgram(const std::string& tail);
void StartLxConvert();
void ConvertLxScreen();
void ShowErrorBox(const std::string& message);
[[noreturn]] void EndConvert();

}  // namespace converters
