// The field attributes dialog and the record write-back. One table row per
// field type says which entries the dialog shows and how they are captioned;
// the fill and the write-back are the two directions of one mapping between
// the dialog's entries and the members of the field record, so a record
// filled into the dialog and written back unchanged comes out byte for byte
// the same.
#include "designer/fieldattr.h"

#include <algorithm>
#include <array>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/fieldnames.h"
#include "designer/filedlgs.h"
#include "formrt/settings.h"
#include "routines/numfmt.h"
#include "routines/strtools.h"

namespace designer {

using formrt::FieldInfoG;
using formrt::Settings;
namespace slot = formrt::slot;
using namespace formrt;  // the field type names

namespace {

// Response slots of the dialog.
enum : size_t {
  // Each number is an index into the dialog's elements and into its responses alike, so
  // AttrDialogItems, FillAttrResponses and WriteBackField must agree on it. Entries 4 to 6 and
  // check box 8 have no fixed meaning: entry 5 is a maximum length, a number of decimals, a tab
  // colour or a large step, depending on the field type.
  kOk = 1, kCancel = 2, kName = 3, kEntry4 = 4, kEntry5 = 5, kEntry6 = 6, kProtected = 7, kCheck8 = 8,
  kNoFormat = 9, kTrueChar = 10, kFalseChar = 11, kLowRange = 12, kHighRange = 13, kFormula = 14,
  kHelp = 15, kElements = 17
};

// A caption c6 or c8 of nullptr leaves its entry out just as c5 does. The w members are entry
// widths, and help_row also fixes the formula's row, four above it.
struct AttrLayout {
  const char* title;
  const char* c4;
  int16_t w4;
  const char* c5;  // nullptr: not shown
  int16_t w5;
  const char* c6;
  int16_t w6;
  const char* c8;
  bool no_format;
  bool logic_chars;
  int16_t range_row;  // 0: no ranges
  int16_t range_wide;
  bool formula;
  int16_t help_row;
};

constexpr const char* kColour = "Text Color:<11";
constexpr const char* kKeyCode = "Key Code:  <11";
constexpr const char* kDecimals = "Dec Places:<11";
constexpr const char* kIndexed = "Indexed";
constexpr const char* kSmall = "Small Change: <11";
constexpr const char* kLarge = "Large Change: <11";

// Types 1 to 23; RELATE never is a working type (a relational field works as
// the type of the field it relates to), its row only keeps a damaged record
// from indexing past the table.
const AttrLayout kLayouts[24] = {
    {"String", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"String", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"Proper String", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"UCase String", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"Numeric String", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"Multi-Line", kColour, 2, nullptr, 0, nullptr, 0, nullptr, false, false, 0, 0, false, 5},
    {"Scrolling Text", kColour, 2, "Max Length:<11", 3, "Filter 1-5:<10", 1, kIndexed, false, false, 0, 0, true, 11},
    {"Logical", kColour, 2, nullptr, 0, nullptr, 0, nullptr, false, true, 0, 0, false, 6},
    {"Integer", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, true, false, 6, 6, true, 12},
    {"Long Integer", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, true, false, 6, 11, true, 12},
    {"Single Precision", kColour, 2, kDecimals, 2, nullptr, 0, kIndexed, true, false, 6, 22, true, 12},
    {"Double Precision", kColour, 2, kDecimals, 2, nullptr, 0, kIndexed, true, false, 6, 22, true, 12},
    {"Currency", kColour, 2, kDecimals, 2, "Currency:  <10", 8, kIndexed, false, false, 7, 22, true, 13},
    {"Date MM-DD-Y", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 5, 10, true, 11},
    {"Date DD-MM-Y", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 5, 10, true, 11},
    {"Phone", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"Zip Code", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"Social Security", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"String", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, true, 9},
    {"Multiple Choice", kColour, 2, nullptr, 0, nullptr, 0, kIndexed, false, false, 0, 0, false, 5},
    {"Mouse Region", kKeyCode, 4, "Tab Color: <11", 2, "HiLite Clr:<11", 2, "HiLite when activated", false, false, 0, 0,
     false, 7},
    {"Push Button", kKeyCode, 4, nullptr, 0, nullptr, 0, nullptr, false, false, 0, 0, false, 5},
    {"Horizontal Scroll Bar", kSmall, 5, kLarge, 5, nullptr, 0, nullptr, false, false, 6, 6, false, 8},
    {"Vertical Scroll Bar", kSmall, 5, kLarge, 5, nullptr, 0, nullptr, false, false, 6, 6, false, 8},
};

// A type outside 1 to kVScroll gets the kString row instead of an index beyond the table. The rows
// must stay in the order of the type numbers.
const AttrLayout& Layout(int type) { return kLayouts[type >= 1 && type <= kVScroll ? type : kString]; }

// The comparison relies on the mouse region, the push button and the two scroll bars having
// consecutive numbers. WriteBackField stores the X and Y members of the extent for these types and
// the row and column members for the others.
bool IsPixelType(int type) { return type >= kMouse && type <= kVScroll; }
bool IsScrollBar(int type) { return type == kHScroll || type == kVScroll; }
// Integer through the day-first date must stay one unbroken run of type numbers; a new type put
// between them would get range entries and upper-case formulas as well.
bool HasRanges(int type) { return (type >= kInteger && type <= kEDate) || IsScrollBar(type); }
bool IsReal(int type) { return type == kSingle || type == kDouble || type == kMoney; }
// Formulas of the numeric and date types are upper case, as the tokenizer reads them.
bool UpperFormula(int type) { return HasRanges(type); }

constexpr size_t kMaxText = 348;
constexpr int32_t kShortMemoryBytes = 4000;
// Rounded to float before widening, so a limit clamped to it is a value that single precision can
// hold.
constexpr double kSingleLimit = double(3.402823E+38f);
constexpr double kDoubleLimit = 1.79769313486231E+308;

std::string Num(int16_t v) { return routines::TrimBlank(basic::Str(v)); }
std::string Num(double v) { return routines::TrimBlank(basic::Str(v)); }
int16_t Int(const std::string& text) { return basic::CInt(basic::Val(text)); }
bool Checked(const std::string& v) { return v == "X"; }
// An index past the end reads as an empty string. The empty string is static because a reference
// to it is returned.
const std::string& At(const std::vector<std::string>& a, size_t i) {
  static const std::string kNone;
  return i < a.size() ? a[i] : kNone;
}
// The array is never grown: a value for an index it does not have is dropped.
void Put(std::vector<std::string>& a, size_t i, std::string v) {
  if (i < a.size()) a[i] = std::move(v);
}

// An entry that does not parse gives the caller's fallback. WriteBackField passes the widest
// double limits and narrows them to the type afterwards, so an unreadable LoRange of an integer
// field goes from -1.79769313486231E+308 to -32768.
double Range(const std::string& entry, double rejected) {
  std::string text = entry;
  int16_t err = 0;
  double v = 0;
  ParseNumber(text, err, v);
  return err != 0 ? rejected : v;
}

// A date range entry as a day number; one that cannot be read gives the
// range's own end, so an unreadable limit never shuts the range.
double DateLimit(const std::string& entry, bool day_first, bool high) {
  // DateToDays is given the month first, so a day-first entry is swapped before it: 25-12 becomes
  // 12-25. The kNotADate result has to be tested before the clamping below, or the marker would be
  // handled as a day number.
  int16_t d = routines::DateToDays(day_first ? formrt::SwapDayMonth(entry) : entry);
  if (d == routines::kNotADate) return high ? routines::kLastDay : routines::kFirstDay;
  return high ? std::min(d, routines::kLastDay) : std::max(d, routines::kFirstDay);
}

// The way back from DateLimit: the day number becomes month-first text, which is swapped again for
// the day-first type.
std::string DateText(double days, bool day_first) {
  std::string d = routines::DaysToDate(basic::CInt(days));
  return day_first ? formrt::SwapDayMonth(d) : d;
}

// Trimming comes before the cut, so leading blanks do not use up any of the 348 characters. An
// entry of blanks alone is stored as an empty text.
std::string FieldText(const std::string& entry, bool upper) {
  if (routines::IsAllBlank(entry)) return "";
  std::string t = routines::TrimBlank(entry);
  if (t.size() > kMaxText) t.resize(kMaxText);
  return upper ? basic::UCase(t) : t;
}

// NUL counts as blank because FillAttrResponses pads a short RelFile with NULs before it looks at
// the characters.
bool Blank(char c) { return c == ' ' || c == '\0'; }

}  // namespace

// WriteBackField starts from this record, so a member that the field's type does not set is that
// of a zeroed record and not a leftover from the type the field had before.
FieldInfoG BlankFieldInfo() {
  const std::array<uint8_t, kFieldInfoSize> zero{};
  return formrt::UnpackFieldInfo(zero.data());
}

// The title goes by the working type, so a relational field is announced as the type of the field
// it relates to.
std::string AttrDialogTitle(const int16_t& WorkType, const int16_t& FldNo) {
  return basic::RTrim(Layout(WorkType).title) + "   Field#" + basic::Str(FldNo);
}

// The array has kElements entries for every type. Entries the type does not use keep their default
// element instead of being removed, which keeps the slot numbers valid for the responses.
std::vector<DlgItem> AttrDialogItems(const FieldExtent& Ext) {
  const int w = Ext.WorkType;
  const AttrLayout& t = Layout(w);
  const int cell = formrt::CellHeight(), g = cell == 8 ? 2 : 0;
  // The buttons are placed in pixels, the other elements in rows and columns. With a cell height
  // of 8, b is 16 - 4 + 4 = 16 and the buttons start at 16 - 4 = 12; with 16, b is 28 and g is 0,
  // so they start at 28.
  const int16_t b = int16_t(2 * cell - cell / 2 + 4);
  const int16_t button_high = Settings()[slot::kButtonHeight];
  std::vector<DlgItem> d(kElements);
  auto set = [&](size_t i, int16_t type, int16_t row, int16_t col, const char* text, int16_t wide = 0,
                 int16_t high = 0, int16_t hot = 0) {
    d[i].Type = type;
    d[i].Row = row;
    d[i].Col = col;
    d[i].Text = text;
    d[i].Wide = wide;
    d[i].High = high;
    d[i].HotKey = hot;
  };
  d[0].Text = AttrDialogTitle(Ext.WorkType, Ext.FldNo);
  set(kOk, kDlgButton, int16_t(b - 2 * g), 398, "OK", 66, button_high);
  set(kCancel, kDlgButton, int16_t(b - 2 * g), 478, "Cancel", 66, button_high);
  d[kCancel].Group = kDlgCancelGroup;
  set(kName, kDlgTextBox, 2, 2, "Field Name:<10", 8, 0, 6);
  set(kEntry4, kDlgTextBox, 3, 2, t.c4, t.w4);
  if (t.c5 != nullptr) set(kEntry5, kDlgTextBox, 4, 2, t.c5, t.w5);
  if (t.c6 != nullptr) set(kEntry6, kDlgTextBox, 5, 2, t.c6, t.w6, 0, 2);
  set(kProtected, kDlgCheckBox, 2, IsPixelType(w) ? 25 : 30, "Protected");
  if (t.c8 != nullptr) set(kCheck8, kDlgCheckBox, 3, w == kMouse ? 25 : 30, t.c8);
  if (t.no_format) set(kNoFormat, kDlgCheckBox, 4, 30, "No Formatting", 0, 0, 12);
  if (t.logic_chars) {
    set(kTrueChar, kDlgTextBox, 4, 18, "True Char<10", 1);
    set(kFalseChar, kDlgTextBox, 4, 36, "False Char<10", 1);
  }
  if (t.range_row != 0) {
    set(kLowRange, kDlgTextBox, t.range_row, 2, "LoRange:<11", t.range_wide);
    set(kHighRange, kDlgTextBox, t.range_row, 38, "HiRange:<11", t.range_wide, 0, 2);
  }
  // Four rows above the help text: an integer field has its help at row 12, so the formula starts
  // at row 8, below the ranges at row 6.
  if (t.formula) set(kFormula, kDlgMultiLine, int16_t(t.help_row - 4), 2, "Formula:<", 58, 3, 3);
  set(kHelp, kDlgMultiLine, t.help_row, 2, "Help:   <", 58, 3);
  return d;
}

// Numbers, dates and scroll bars have a fixed size whatever their width on the screen; types not
// named here take one byte for each column. MaxLength counts for kScroll alone and HiLite for
// kMouse alone, so callers may pass any value for the other types.
int16_t StorageLength(const int16_t& WorkType, const int16_t& WidthCols, const int16_t& MaxLength,
                      const bool& HiLite) {
  switch (WorkType) {
    case kInteger: case kUSDate: case kEDate: case kHScroll: case kVScroll: return 2;
    case kMulti: case kLongInt: case kSingle: return 4;
    case kDouble: case kMoney: return 8;
    case kMouse: return HiLite ? 1 : 0;
    case kButton: return 0;
    // The stored text is never shorter than the visible part: with 20 columns, a maximum length of
    // 0 gives 20 and one of 50 gives 50.
    case kScroll: return std::max(MaxLength, WidthCols);
    default: return WidthCols;
  }
}

// For a type without ranges both limits come back as 0 with the result false, so Low and High are
// set in either case.
bool DefaultRange(const int16_t& WorkType, double& Low, double& High) {
  Low = High = 0;
  switch (WorkType) {
    case kInteger: Low = -32768; High = 32767; return true;
    case kLongInt: Low = -2147483647.0; High = 2147483648.0; return true;
    case kSingle: Low = -kSingleLimit; High = kSingleLimit; return true;
    case kDouble: case kMoney: Low = -kDoubleLimit; High = kDoubleLimit; return true;
    case kHScroll: case kVScroll: Low = 0; High = 1000; return true;
    case kUSDate: case kEDate: Low = routines::kFirstDay; High = routines::kLastDay; return true;
    default: return false;
  }
}

// Besides filling the responses this changes the record itself: a missing name, a scrolling text's
// zero length and unset ranges are replaced in Fld before the dialog is shown. Those changes
// remain when the user cancels, and the copy WriteBackField puts in Before contains them too.
void FillAttrResponses(const FieldExtent& Ext, formrt::FieldArray& Fld, const std::vector<std::string>& Formula,
                       const std::vector<std::string>& Help, std::vector<std::string>& Response) {
  Response.assign(kElements, "");
  if (Ext.FldNo < 1 || size_t(Ext.FldNo) >= Fld.size()) return;
  FieldInfoG& f = Fld[size_t(Ext.FldNo)];
  const int w = Ext.WorkType;
  // Both end columns belong to the field: columns 10 to 17 are 8 wide.
  const int16_t width = int16_t(Ext.RightCol - Ext.Col + 1);

  if (routines::IsAllBlank(f.FldName)) {
    f.FldName = StoredFieldName(formrt::TypeInfo(Ext.StoredType).keyword);
    UniqueName(Ext.FldNo, Fld);
  }
  Response[kName] = routines::TrimBlank(f.FldName);

  // A left column of 0 marks a record not yet written. The values themselves cannot tell, since 0
  // is a valid colour or key code; without this test a new text field would start with colour 0
  // instead of 15.
  const bool stored = f.LCol != 0;
  if (w == kMouse) {
    Response[kEntry4] = stored ? Num(f.Value) : "255";
    Response[kEntry5] = stored ? Num(f.Decimals) : "0";
    Response[kEntry6] = stored ? Num(f.RelFld) : "0";
    if (stored && f.LowRange != 0) Response[kCheck8] = "X";
  } else if (w == kButton) {
    Response[kEntry4] = stored ? Num(f.Value) : "255";
  } else if (IsScrollBar(w)) {
    // A step of 0 would never move the bar.
    Response[kEntry4] = stored && f.Indexed != 0 ? Num(f.Indexed) : "1";
    Response[kEntry5] = stored && f.RelFld != 0 ? Num(f.RelFld) : "10";
  } else {
    Response[kEntry4] = stored ? Num(f.Value) : "15";
  }

  if (IsReal(w)) {
    // One member holds both the number of decimals and the No Formatting mark, which is -1. The
    // entry then shows 0, so that the -1 never appears as a number of places.
    if (f.Decimals == -1) {
      Response[kNoFormat] = "X";
      Response[kEntry5] = "0";
    } else {
      Response[kEntry5] = Num(f.Decimals);
    }
  } else if (w == kInteger || w == kLongInt) {
    if (f.Decimals != 0) Response[kNoFormat] = "X";
  } else if (w == kLogic) {
    // The true character is byte 0 of RelFile and the false character byte 2. The resize makes
    // sure both exist before they are read.
    std::string chars = f.RelFile;
    chars.resize(8, '\0');
    char yes = chars[0], no = chars[2];
    // A toggle needs two characters to tell apart; a new field has none.
    if (Blank(yes) || Blank(no) || yes == no) {
      yes = 'Y';
      no = 'N';
    }
    Response[kTrueChar] = std::string(1, yes);
    Response[kFalseChar] = std::string(1, no);
  } else if (w == kScroll) {
    if (f.StorLen == 0) f.StorLen = width;
    Response[kEntry5] = Num(f.StorLen);
    Response[kEntry6] = Num(f.Decimals);
  }
  // Only the right side is trimmed: WriteBackField pads the text to eight characters, while a
  // blank in front may be part of the currency text.
  if (w == kMoney) Response[kEntry6] = routines::IsAllBlank(f.ScratchS) ? "$" : routines::TrimRightBlank(f.ScratchS);

  if (f.Protected != 0) Response[kProtected] = "X";
  // Also sets the mark for scroll bars, whose Indexed is the small step. They show no such check
  // box, and WriteBackField replaces the value with the step from entry 4.
  if (f.Indexed != 0) Response[kCheck8] = "X";
  Response[kFormula] = At(Formula, size_t(Ext.FldNo));
  Response[kHelp] = At(Help, size_t(Ext.FldNo));

  if (HasRanges(w)) {
    // Equal limits count as no limits given. A new integer record has 0 and 0 and gets -32768 to
    // 32767; a field limited to 5 and 5 is treated the same way.
    if (f.LowRange == f.HiRange) DefaultRange(int16_t(w), f.LowRange, f.HiRange);
    if (w == kUSDate || w == kEDate) {
      Response[kLowRange] = DateText(f.LowRange, w == kEDate);
      Response[kHighRange] = DateText(f.HiRange, w == kEDate);
    } else {
      Response[kLowRange] = Num(f.LowRange);
      Response[kHighRange] = Num(f.HiRange);
    }
  }
}

// The record is built afresh in r and replaces the old one in a single assignment near the end.
// Before receives the old record first, as it is both the caller's copy and the source of the
// relation's RelHandle. The order of the steps matters, because several members are set in general
// and then set again for particular types.
void WriteBackField(const FieldExtent& Ext, const std::vector<std::string>& Response, formrt::FieldArray& Fld,
                    std::vector<std::string>& Formula, std::vector<std::string>& Help, FieldInfoG& Before) {
  if (Ext.FldNo < 1 || size_t(Ext.FldNo) >= Fld.size()) return;
  const size_t n = size_t(Ext.FldNo);
  const int w = Ext.WorkType;
  const int16_t width = int16_t(Ext.RightCol - Ext.Col + 1);
  auto entry = [&](size_t i) -> const std::string& { return At(Response, i); };
  Before = Fld[n];
  FieldInfoG r = BlankFieldInfo();
  r.FType = Ext.StoredType;

  if (w == kScroll) {
    r.Decimals = Int(entry(kEntry6));
    r.ScratchI = 1;
  }
  // Entry 5 and check box 8 are passed for every type, though they may hold decimals or an index
  // mark; StorageLength looks at them only for the types where they mean a length or a highlight.
  r.StorLen = StorageLength(int16_t(w), width, Int(entry(kEntry5)), Checked(entry(kCheck8)));

  if (HasRanges(w) && w != kUSDate && w != kEDate) {
    double lo = Range(entry(kLowRange), -kDoubleLimit), hi = Range(entry(kHighRange), kDoubleLimit);
    // Scroll bars share the integer limits because their values are 16-bit: a HiRange of 40000 is
    // stored as 32767.
    if (w == kInteger || IsScrollBar(w)) {
      lo = std::max(lo, -32768.0);
      hi = std::min(hi, 32767.0);
    } else if (w == kLongInt) {
      lo = std::max(lo, -2147483648.0);
      hi = std::min(hi, 2147483647.0);
    } else if (w == kSingle) {
      lo = std::clamp(lo, -kSingleLimit, kSingleLimit);
      hi = std::clamp(hi, -kSingleLimit, kSingleLimit);
    }
    r.LowRange = lo;
    r.HiRange = hi;
  } else if (w == kUSDate || w == kEDate) {
    r.LowRange = DateLimit(entry(kLowRange), w == kEDate, false);
    r.HiRange = DateLimit(entry(kHighRange), w == kEDate, true);
  }

  // ScratchI holds the bottom edge for pixel types but the last row for a multi-line field.
  if (IsPixelType(w)) {
    r.Row = Ext.Y1;
    r.LCol = Ext.X1;
    r.RCol = Ext.X2;
    r.ScratchI = Ext.Y2;
  } else {
    r.Row = Ext.Row;
    r.LCol = Ext.Col;
    r.RCol = Ext.RightCol;
    if (w == kMulti) r.ScratchI = Ext.LastRow;
  }

  r.FldName = StoredFieldName(entry(kName));

  // Must follow the position and scrolling text steps: for a relational field RelType takes the
  // place of whatever they put in ScratchI. FType is already the stored type, while the rest of
  // the record follows the working type.
  if (Ext.StoredType == kRelate) {
    r.RelFile = Ext.RelFile;
    r.RelFile.resize(8, ' ');
    r.RelFld = Ext.RelFld;
    r.ScratchI = Ext.RelType;
    r.RelHandle = Before.RelHandle;
  }

  if (w == kMouse || w == kButton)
    r.Value = routines::ClampInt(Int(entry(kEntry4)), -255, 255);
  else if (!IsScrollBar(w))
    r.Value = routines::ClampInt(Int(entry(kEntry4)), 0, 15);

  r.Protected = Checked(entry(kProtected)) ? -1 : 0;
  r.Indexed = Checked(entry(kCheck8)) ? -1 : 0;

  // Has to come after the general Protected and Indexed lines, since Indexed is the small step
  // here and not a flag. Value starts at the low end of the range, so LowRange must be set by now.
  if (IsScrollBar(w)) {
    r.Value = basic::CInt(r.LowRange);
    r.Indexed = Int(entry(kEntry4));
    r.RelFld = Int(entry(kEntry5));
    // Counted from the bar's left edge when it is horizontal and from its top when vertical: a
    // horizontal bar with LCol 100 gets 116. The position members must therefore be stored first.
    r.RelHandle = basic::CInt(double(w == kHScroll ? r.LCol : r.Row) + 16);
  }

  if (IsReal(w))
    r.Decimals = Checked(entry(kNoFormat)) ? -1 : Int(entry(kEntry5));
  else if (w == kInteger || w == kLongInt)
    r.Decimals = Checked(entry(kNoFormat)) ? -1 : 0;
  else if (w == kMouse)
    r.Decimals = routines::ClampInt(Int(entry(kEntry5)), 0, 15);  // the tab colour

  if (w == kLogic) {
    // An empty entry leaves its byte as it was. When either byte is blank or both are the same,
    // the next FillAttrResponses offers Y and N again.
    if (!entry(kTrueChar).empty()) r.RelFile[0] = entry(kTrueChar)[0];
    if (!entry(kFalseChar).empty()) r.RelFile[2] = entry(kFalseChar)[0];
  }
  if (w == kMoney) {
    r.ScratchS = entry(kEntry6);
    // Brings the text to exactly eight characters, padding a short one and cutting a long one.
    r.ScratchS.resize(8, ' ');
  }
  if (w == kMouse) {
    r.RelFld = routines::ClampInt(Int(entry(kEntry6)), 0, 15);  // the highlight colour
    // A mouse region has no ranges, so LowRange is free to keep the highlight check box, where
    // FillAttrResponses reads it back.
    r.LowRange = Checked(entry(kCheck8)) ? -1 : 0;
  }

  Fld[n] = r;
  // A name left blank would leave the field without a name to find it by.
  if (routines::IsAllBlank(Fld[n].FldName)) {
    // The record is already in Fld at this point because UniqueName is given the array and the
    // field number, not the record.
    Fld[n].FldName = StoredFieldName(formrt::TypeInfo(Ext.StoredType).keyword);
    UniqueName(Ext.FldNo, Fld);
  }
  Put(Formula, n, FieldText(entry(kFormula), UpperFormula(w)));
  Put(Help, n, FieldText(entry(kHelp), false));
}

// Runs the dialog until it is cancelled or the name is free, then writes the record back. The
// field count is raised before the dialog opens and is not lowered again on Cancel: with 4 fields,
// opening field 5 makes it 5, while opening field 2 leaves it at 4.
AttrOutcome FieldAttributes(const FieldExtent& Ext, int16_t& NumFields, formrt::FieldArray& Fld,
                            std::vector<std::string>& Formula, std::vector<std::string>& Help,
                            FieldInfoG& Before) {
  if (Ext.FldNo < 1 || size_t(Ext.FldNo) >= Fld.size()) return kAttrCancelled;
  NumFields = std::max(Ext.FldNo, NumFields);
  // Record 0 carries the number of fields, so it has to change together with NumFields.
  Fld[0].Fields = NumFields;

  std::vector<std::string> response, list(1);
  FillAttrResponses(Ext, Fld, Formula, Help, response);
  std::vector<DlgItem> dlg = AttrDialogItems(Ext);
  int16_t choice = 1;
  // The responses are filled once, before the loop, so after a refused name the dialog opens again
  // with everything the user typed.
  for (;;) {
    int16_t icon = 0, action = kDlgModal;
    DialogBoxG(choice, dlg, response, list, icon, action);
    if (choice != kOk) return kAttrCancelled;
    // The field's own number is passed along so that keeping its present name is not taken for a
    // clash.
    if (NameInUse(response[kName], Fld, Ext.FldNo) == 0) break;
    basic::BeepStmt();
    std::vector<std::string> msg = {"Input Error", "Field name " + response[kName] + "' is already in use."};
    int16_t style = 11;
    MsgBoxG(msg, style);
  }
  Settings()[slot::kFormChanged] = 1;
  WriteBackField(Ext, response, Fld, Formula, Help, Before);
  // Memory is checked after the write-back, so kAttrShortMemory, like kAttrDefined, means that the
  // record, formula and help have already been changed; Before holds the earlier record.
  int16_t short_memory = 0;
  CheckMemory(short_memory, kShortMemoryBytes);
  return short_memory != 0 ? kAttrShortMemory : kAttrDefined;
}

}  // namespace designer
