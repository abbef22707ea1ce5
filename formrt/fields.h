// The records of a form and its fields, the arrays a program shares with the
// data-entry engine, the 23 field types, and the routines that turn a field's
// display text into its packed bytes in the data record and back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace formrt {

// One 66-byte element of the field array; also the on-disk record of a form
// definition file. Element 0 (and the first element of each further page) is
// a page header: FType 0, Fields = its field count, StorLen = record length.
struct FieldInfoG {
  int16_t Fields = 0;
  int16_t Row = 0;
  int16_t LCol = 0;
  int16_t RCol = 0;
  int16_t StorLen = 0;
  int16_t FType = 0;
  std::string RelFile = std::string(8, ' ');
  int16_t RelFld = 0;
  int16_t Indexed = 0;
  std::string FldName = std::string(8, ' ');
  int16_t Decimals = 0;
  int16_t RelHandle = 0;
  int16_t Protected = 0;
  int16_t ScratchI = 0;
  double LowRange = 0;
  double HiRange = 0;
  std::string ScratchS = std::string(8, ' ');
  int16_t Value = 0;
};
constexpr size_t kFieldInfoSize = 66;
// Little-endian, the fixed strings blank-padded (or cut) to 8 bytes.
std::array<uint8_t, kFieldInfoSize> PackFieldInfo(const FieldInfoG& f);
FieldInfoG UnpackFieldInfo(const uint8_t* bytes);

using FieldArray = std::vector<FieldInfoG>;

// The editing state the engine and its caller share.
struct FormInfoG {
  int16_t StartEl = 0;
  int16_t FldNo = 0;
  int16_t PrevFld = 0;
  int16_t FldEdited = 0;
  int16_t KeyCode = 0;
  int16_t CurCol = 0;
  int16_t InsMode = 0;
  int16_t MouseHits = 0;
  int16_t MRow = 0;
  int16_t MCol = 0;
  int16_t MouseX = 0;
  int16_t MouseY = 0;
  int16_t MouseBtn = 0;
  int16_t ListOpen = 0;
  int16_t RecChanged = 0;
};
constexpr size_t kFormInfoSize = 30;
std::array<uint8_t, kFormInfoSize> PackFormInfo(const FormInfoG& f);
FormInfoG UnpackFormInfo(const uint8_t* bytes);

// A two-dimensional string array (0 to rows-1, 0 to cols-1), as BASIC's
// DIM A$(n, m). Form$ is (field element, 0 display / 1 help / 2 formula) with
// Form$(0, 0) the data record; Choice$ is (row, list).
struct StrArray2 {
  int rows = 0, cols = 0;
  std::vector<std::string> cells;
  StrArray2() = default;
  StrArray2(int n_rows, int n_cols) : rows(n_rows), cols(n_cols), cells(size_t(n_rows) * size_t(n_cols)) {}
  bool Has(int r, int c) const { return r >= 0 && r < rows && c >= 0 && c < cols; }
  // Out-of-range reads give "" and writes vanish, so no index can escape.
  std::string& operator()(int r, int c);
  const std::string& operator()(int r, int c) const;
};
using FormStrArray = StrArray2;

enum FieldType : int16_t {
  kString = 1, kPropStr, kUCase, kNumeric, kMulti, kScroll, kLogic, kInteger, kLongInt, kSingle,
  kDouble, kMoney, kUSDate, kEDate, kPhone, kZip, kSoSec, kRelate, kList, kMouse, kButton,
  kHScroll, kVScroll
};

// What each type accepts and how it is shown.
struct FieldTypeInfo {
  const char* keyword;
  const char* keys;   // the characters accepted when typed; nullptr: any or handled by a control
  const char* mask;   // input mask: CHR$(19) a typed position, CHR$(29) a fixed separator
};
const FieldTypeInfo& TypeInfo(int type);  // types 1-23; anything else gives an empty entry

constexpr int16_t kBlankInt = -32767;
constexpr int32_t kBlankLong = -2147483647;
constexpr float kBlankSingle = -3.402823E+38f;
constexpr double kBlankDouble = -1.79769313486231E+308;
constexpr const char* kBlankDate = "  -  -19  ";

// The type a field behaves as: RELATE fields act as the type in ScratchI.
int EffectiveType(const FieldInfoG& f);

// Checks field el's display text and packs it into the data record; err is
// 0 good, -1 out of range or not a number (nothing packed), -2 not a real
// calendar date (still packed).
void SaveField(int el, FormStrArray& form, FieldArray& fld, int& err);
// Rebuilds the display texts of elements first..last from the data record;
// first below 1 becomes 1 and last 0 the last field element.
void UnpackFields(int& first, int& last, FormStrArray& form, const FieldArray& fld);
void ParseFieldNumber(const std::string& text, int& err_flag, double& result);
void FormatNumber(double value, const FieldInfoG& rec, std::string& text);
void FixDateText(std::string& d);
std::string SwapDayMonth(const std::string& d);
int LastFieldEl(const FieldArray& fld);
int FieldByName(const std::string& name, const FieldArray& fld);

}  // namespace formrt
