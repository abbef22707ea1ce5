// FILEDLGS: the designer's file, settings and print dialogs. Every dialog
// follows one pattern: build the element array with its values, run
// DialogBoxG, read the answers back. Between openings the module keeps the
// line type and the printer choices; the settings themselves live in
// Settings and the bevel record.
#include "designer/filedlgs.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/canvas.h"
#include "designer/gdialog.h"
#include "formrt/settings.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/prtscrn.h"
#include "routines/strtools.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

// Answers that have no slot in Settings. They last from one opening to the next until
// ResetFileDialogs puts these defaults back.
struct Remembered {
  int16_t line_option = 0;            // element 3-10 of the last OK, 0 none
  std::string custom_mask;
  bool dot_matrix = false;
  bool portrait = false, tiled = false, swap = false;
  int16_t resolution = 8;             // element 8-11 of the dots per inch
};
Remembered g_keep;

// ---- Building dialogs ------------------------------------------------------------

DlgItem Button(int row, int col, const std::string& text, int group = 0) {
  return MakeDlgItem(kDlgButton, row, col, text, 66, Settings()[slot::kButtonHeight], group);
}
DlgItem Option(int row, int col, const std::string& text, int group, int hot = 0) {
  return MakeDlgItem(kDlgOption, row, col, text, 3, 0, group, hot);
}
DlgItem Check(int row, int col, const std::string& text, int hot = 0) {
  return MakeDlgItem(kDlgCheckBox, row, col, text, 3, 0, 0, hot);
}
DlgItem Frame(int row, int col, const std::string& text, int wide, int high) {
  return MakeDlgItem(kDlgFrame, row, col, text, wide, high);
}
DlgItem Label(int row, int col, const std::string& text) { return MakeDlgItem(kDlgLabel, row, col, text); }

// g8: the correction of the 8-pixel cells.
int G8(int amount) { return CellHeight() == 8 ? amount : 0; }

// dlg and val run in parallel: val[i] is the value of element i, both before the dialog and after
// it. list starts with the unused slot 0 alone, which serves the dialogs without a list box.
struct Dialog {
  std::vector<DlgItem> dlg;
  std::vector<std::string> val;
  std::vector<std::string> list = std::vector<std::string>(1);
  int16_t icon = 0;

  explicit Dialog(size_t records) : dlg(records), val(records) {}
  // Runs it modally; the push button that ended it, or 27.
  int16_t Run() {
    int16_t choice = 1, action = kDlgModal;
    DialogBoxG(choice, dlg, val, list, icon, action);
    return choice;
  }
  // Options are marked with "O" and check boxes with "X", so the test must match the kind of
  // element.
  bool Chosen(size_t i) const { return val[i] == "O"; }
  bool Checked(size_t i) const { return val[i] == "X"; }
  // The first chosen option of elements from..to, or 0.
  int16_t FirstChosen(size_t from, size_t to) const {
    // 0 can stand for none because element 0 is the title and never an option.
    for (size_t i = from; i <= to; ++i)
      if (Chosen(i)) return int16_t(i);
    return 0;
  }
  // Blank text reads as 0, so callers limit the result where 0 is not a usable setting.
  int16_t Number(size_t i) const { return basic::CInt(basic::Val(val[i])); }
};

std::string Mark(bool on, const char* yes) { return on ? yes : " "; }
// -1 is the BASIC true value, with every bit set; the settings are kept in that form.
int16_t Flag(bool on) { return on ? int16_t(-1) : int16_t(0); }

// A number right-aligned in a box wide characters wide.
std::string InBox(int16_t v, int wide) {
  // A number longer than the box is not cut: 7 in two places is " 7", but 123 stays "123". A width
  // of 0 gives the bare digits.
  std::string t = routines::TrimBlank(basic::Str(v));
  if (int(t.size()) < wide) t.insert(0, size_t(wide) - t.size(), ' ');
  return t;
}

bool HasDrive(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }
bool Wild(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// Where the extension of the last component starts, npos for none.
size_t ExtensionAt(const std::string& path) {
  // A dot in a folder name does not count: "C:\A.B\NAME" has no extension. For ".." the second dot
  // is found, so OpenFileDialog does not append Ext before it tests for the parent folder.
  size_t dot = path.rfind('.');
  size_t sep = path.find_last_of("\\:");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return std::string::npos;
  return dot;
}

// The root is already a backslash and gets no second one: "A" with "\" gives "A:\", and with
// "\FORMS" gives "A:\FORMS\". An empty folder also comes out as the root.
std::string Joined(const std::string& drive, const std::string& dir) {
  return drive + ":" + dir + (dir == "\\" ? "" : "\\");
}

}  // namespace

void ResetFileDialogs() { g_keep = Remembered{}; }

// ---- Key help -------------------------------------------------------------------------

void KeyHelpDialog() {
  static const char* const kFunctionKeys[] = {
      "F1  - This Help screen",         "F2  - Tile Palette",     "F3  - Palette Editor",
      "F4  - Select Cursor Type",       "F5  - Select Line Type", "F6  - System Settings",
      "F7  - Draw Text menu",           "F8  - Turn Status Box On/Off",
      "F9  - Memory status",            "F10 - Restore the Screen"};
  static const char* const kSpecialKeys[] = {
      "A  - Toggle Arc Rotation",        "F  - Toggle Text snap on/off",
      "R  - Show Relative Coordinates",  "S  - Toggle Snap On/Off",
      "T  - Toggle x/y-Row/Col Display", "|  - Toggle Dotted Line On/Off"};
  const int c = CellHeight();
  Dialog d(23);
  d.dlg[0].Text = "Key Assignments";
  d.dlg[1] = Button(13 * c - c / 2 + 4, 462, "OK");
  d.dlg[2] = Frame(1, 1, "Function Keys", 30, 10);
  // Element e shows text e - 3 on pixel row (e - 2) * c, so a line added to the table shifts the
  // elements after it and needs a larger Dialog.
  for (int e = 3; e <= 12; ++e) d.dlg[size_t(e)] = Label((e - 2) * c, 3, kFunctionKeys[e - 3]);
  d.dlg[13] = Frame(1, 33, "Special Keys", 34, 6);
  for (int e = 14; e <= 19; ++e) d.dlg[size_t(e)] = Label((e - 13) * c, 35, kSpecialKeys[e - 14]);
  d.dlg[20] = Frame(9, 33, "Color Keys", 34, 2);
  d.dlg[21] = Label(9 * c, 35, "0-9       - Selects color 0-9");
  d.dlg[22] = Label(10 * c, 35, "Shift+0-5 - Selects color 10-15");
  d.Run();
}

// ---- Line type -------------------------------------------------------------------------

namespace {

// The masks of option elements 3 to 9; element 10 is the custom mask.
constexpr int16_t kLineMasks[] = {-1, int16_t(0x8888), int16_t(0xF0F0), int16_t(0xFC7F),
                                  int16_t(0x8FF8), int16_t(0x93FC), int16_t(0xFCFC)};
// The option numbers double as positions: option 3 is mask 0 of kLineMasks and 9 is mask 6. Option
// 10 has no mask in the table and takes its value from the text box.
constexpr int16_t kFirstLineOption = 3, kCustomLineOption = 10, kMaskBox = 12;

}  // namespace

void LineTypeDialog() {
  const int c = CellHeight();
  auto& s = Settings();
  Dialog d(13);
  d.icon = 4;
  d.dlg[0].Text = "Select Line Type";
  d.dlg[1] = Button(c + c / 2 + 3, 366, "OK");
  d.dlg[2] = Button(3 * c + c / 2 + 3 + G8(6), 366, "Cancel", 100);
  // The blank between the two CHR$(255) is where the icon draws the sample.
  const std::string sample = std::string(" \xFF") + std::string(12, ' ') + "\xFF";
  for (int k = 0; k < 7; ++k) {
    // Samples A to D fill rows 2 to 5 on the left and E to G rows 2 to 4 on the right, which
    // leaves row 5 on the right for the custom mask.
    int row = 2 + k % 4, col = k < 4 ? 4 : 25;
    d.dlg[size_t(kFirstLineOption + k)] = Option(row, col, std::string(1, char('A' + k)) + sample, 1);
  }
  d.dlg[kCustomLineOption] = Option(5, 25, "Custom Mask", 1, 7);
  d.dlg[11] = Frame(1, 2, "", 42, 4);
  d.dlg[kMaskBox] = MakeDlgItem(kDlgTextBox, 7, 10, "Custom Line Mask:<11", 16, 0, 0, 12);

  int16_t pre = g_keep.line_option;
  // Opens on the first option, whose mask is -1, when nothing was chosen before or when the line
  // style is -1 now, even if another option is remembered.
  if (pre < kFirstLineOption || pre > kCustomLineOption || s[slot::kLineStyle] == -1) pre = kFirstLineOption;
  d.val[size_t(pre)] = "O";
  if (routines::IsAllBlank(g_keep.custom_mask)) g_keep.custom_mask = std::string(16, '1');
  d.val[kMaskBox] = g_keep.custom_mask;

  int16_t choice = d.Run();
  // The mask text is remembered before the button is tested, so what was typed survives a Cancel;
  // the line style itself does not change then.
  g_keep.custom_mask = d.val[kMaskBox];
  if (choice != 1) return;
  int16_t chosen = d.FirstChosen(kFirstLineOption, kCustomLineOption);
  if (!chosen) return;
  g_keep.line_option = chosen;
  // The mask is typed as binary digits: "1000100010001000" gives &H8888, the same style as option
  // B.
  s[slot::kLineStyle] = chosen == kCustomLineOption
                            ? routines::BinaryToInt(routines::TrimBlank(g_keep.custom_mask))
                            : kLineMasks[chosen - kFirstLineOption];
}

// ---- Cursor type -----------------------------------------------------------------------

void CursorTypeDialog() {
  const int c = CellHeight(), g = G8(2);
  auto& s = Settings();
  Dialog d(8);
  d.dlg[0].Text = "Select Cursor";
  d.dlg[1] = Button(c / 2 + c - 2 * g + 3, 174, "OK");
  d.dlg[2] = Button(c / 2 + 3 * c + g + 2, 174, "Cancel", 100);
  d.dlg[3] = Option(2, 2, "Cross Hair", 1);
  d.dlg[4] = Option(3, 2, "Full Cross Hair", 1, 6);
  d.dlg[5] = Option(4, 2, "X Cross Hair", 1);
  d.dlg[6] = Option(5, 2, "Square", 1, 4);
  d.dlg[7] = Frame(1, 0, "", 20, 4);
  // Shapes 1 to 4 are elements 3 to 6. The clamp keeps a setting outside that range from marking
  // an element that is no option.
  d.val[size_t(std::clamp<int>(s[slot::kCursorShape], 1, 4) + 2)] = "O";
  if (d.Run() != 1) return;
  if (int16_t chosen = d.FirstChosen(3, 6)) s[slot::kCursorShape] = int16_t(chosen - 2);
}

// ---- System settings -------------------------------------------------------------------

namespace {

// These numbers index dlg and val alike. The ones left out, such as 3, 8, 12, 17 and 29, are
// frames, and 1 and 2 are the buttons.
enum SysEl : size_t {
  kCopyBlock = 4, kMoveBlock = 5, kBgColor = 6, kXorOn = 7, kTextCoords = 9, kPixelCoords = 10,
  kStatusOn = 11, kSnapXBox = 13, kSnapYBox = 14, kSnapSave = 15, kSnapOn = 16, kBevelWidthBox = 18,
  kBorder = 19, kHiColor = 20, kLoColor = 21, kPixelGrid = 22, kShowGrid = 23, kClearOnDelete = 24,
  kCornerRadius = 25, kBrushSize = 26, kMouseSens = 27, kPrinterPort = 28
};

int16_t Colour(int16_t v) { return std::clamp<int16_t>(v, 0, 15); }

}  // namespace

void SystemSettingsDialog(int16_t& ShowDotGridFlag) {
  const int c = CellHeight();
  auto& s = Settings();
  formrt::BevelProperties& b = formrt::Bevel();
  Dialog d(30);
  auto box = [](int row, int col, const char* caption, int wide, int hot = 0) {
    return MakeDlgItem(kDlgTextBox, row, col, caption, wide, 0, 0, hot);
  };
  d.dlg[0].Text = "System Settings";
  d.dlg[1] = Button(2 * c - c / 2, 286, "OK");
  d.dlg[2] = Button(2 * c - c / 2, 366, "Cancel", kDlgCancelGroup);
  d.dlg[3] = Frame(1, 1, "Block Options ", 31, 2);
  d.dlg[kCopyBlock] = Option(2, 4, "Copy Block", 1, 6);
  d.dlg[kMoveBlock] = Option(3, 4, "Move Block", 1);
  d.dlg[kBgColor] = box(2, 19, "BG Color:<12", 2);
  d.dlg[kXorOn] = Check(3, 20, "XOR On", 2);
  d.dlg[8] = Frame(5, 1, "Status Display ", 31, 2);
  d.dlg[kTextCoords] = Option(6, 4, "Text Coords", 2);
  d.dlg[kPixelCoords] = Option(7, 4, "Pixel Coords", 2);
  d.dlg[kStatusOn] = Check(7, 20, "Status On");
  d.dlg[12] = Frame(9, 1, "Snap Settings ", 31, 2);
  d.dlg[kSnapXBox] = box(10, 3, "X Snap Space:<12", 2);
  d.dlg[kSnapYBox] = box(11, 3, "Y Snap Space:<12", 2);
  d.dlg[kSnapSave] = Check(10, 22, "Save", 2);
  d.dlg[kSnapOn] = Check(11, 22, "Snap On", 1);
  d.dlg[17] = Frame(13, 1, "3D Properties", 31, 2);
  d.dlg[kBevelWidthBox] = box(14, 3, "Bevel Width:<12", 2);
  d.dlg[kBorder] = Check(14, 20, "Border", 4);
  d.dlg[kHiColor] = box(15, 3, "Hi Color:   <12", 2);
  d.dlg[kLoColor] = box(15, 19, "Lo Color:<12", 2);
  d.dlg[kPixelGrid] = Check(7, 37, "Pixel Grid On", 6);
  d.dlg[kShowGrid] = Check(8, 37, "Show Grid", 1);
  d.dlg[kClearOnDelete] = Check(9, 37, "Clear on Delete", 9);
  d.dlg[kCornerRadius] = box(12, 36, "Corner Radius:<12", 3, 9);
  d.dlg[kBrushSize] = box(13, 36, "Brush Size:   <12", 3, 8);
  d.dlg[kMouseSens] = box(14, 36, "Mouse Sens.:  <12", 3, 8);
  d.dlg[kPrinterPort] = box(15, 36, "Printer Port: <12", 1, 3);
  d.dlg[29] = Frame(5, 34, "Misc.", 21, 10);

  // Each pair of options shows one setting, so exactly one of the two is marked. When reading
  // back, testing the first of the pair is enough.
  d.val[kCopyBlock] = Mark(s[slot::kBlockCopy] != 0, "O");
  d.val[kMoveBlock] = Mark(s[slot::kBlockCopy] == 0, "O");
  d.val[kBgColor] = InBox(s[slot::kBlockBackground], 2);
  d.val[kXorOn] = Mark(s[slot::kXorOn] != 0, "X");
  d.val[kTextCoords] = Mark(s[slot::kCoordsAsText] != 0, "O");
  d.val[kPixelCoords] = Mark(s[slot::kCoordsAsText] == 0, "O");
  d.val[kStatusOn] = Mark(s[slot::kStatusBox] != 0, "X");
  // The snap setting is the spacing less one: a stored 7 is shown as 8 and taken down again on OK.
  d.val[kSnapXBox] = InBox(int16_t(s[slot::kSnapX] + 1), 2);
  d.val[kSnapYBox] = InBox(int16_t(s[slot::kSnapY] + 1), 2);
  d.val[kSnapSave] = Mark(s[slot::kSnapSave] != 0, "X");
  d.val[kSnapOn] = Mark(s[slot::kSnapOn] != 0, "X");
  d.val[kBevelWidthBox] = InBox(b.BevelWidth, 2);
  d.val[kBorder] = Mark(b.BevelBorder != 0, "X");
  d.val[kHiColor] = InBox(b.BevelHiColor, 2);
  d.val[kLoColor] = InBox(b.BevelLoColor, 2);
  d.val[kPixelGrid] = Mark(s[slot::kZoomGrid] != 0, "X");
  d.val[kShowGrid] = Mark(ShowDotGridFlag != 0, "X");
  d.val[kClearOnDelete] = Mark(s[slot::kClearOnDelete] != 0, "X");
  d.val[kCornerRadius] = InBox(s[slot::kCornerRadius], 3);
  d.val[kBrushSize] = InBox(int16_t(2 * s[slot::kBrushHalf]), 3);
  d.val[kMouseSens] = InBox(s[slot::kMouseSensitivity], 3);
  d.val[kPrinterPort] = InBox(s[slot::kPrinterPort], 0);

  int16_t choice = d.Run();
  // Both Cancel and the Esc result leave here, before anything is written, so a cancelled dialog
  // changes no setting.
  if (choice == 2 || choice == kDlgCancelled) return;

  s[slot::kBlockCopy] = Flag(d.Chosen(kCopyBlock));
  s[slot::kBlockBackground] = Colour(d.Number(kBgColor));
  s[slot::kCoordsAsText] = Flag(d.Chosen(kTextCoords));
  // The stored value is at least 1, so an entry of 1 or 2 both give 1 and show as 2 next time. The
  // half is worked out from the limited value: 8 stores 7 and a half of 3.
  s[slot::kSnapX] = std::max<int16_t>(int16_t(d.Number(kSnapXBox) - 1), 1);
  s[slot::kSnapXHalf] = int16_t(s[slot::kSnapX] / 2);
  s[slot::kSnapY] = std::max<int16_t>(int16_t(d.Number(kSnapYBox) - 1), 1);
  s[slot::kSnapYHalf] = int16_t(s[slot::kSnapY] / 2);
  b.BevelWidth = d.Number(kBevelWidthBox);
  b.BevelHiColor = Colour(d.Number(kHiColor));
  b.BevelLoColor = Colour(d.Number(kLoColor));
  s[slot::kCornerRadius] = d.Number(kCornerRadius);
  // Half the size is kept, rounded down, so an odd entry comes back even: 5 stores 2 and is shown
  // as 4. A blank or zero entry stores 0.
  s[slot::kBrushHalf] = int16_t(std::max<int16_t>(d.Number(kBrushSize), 1) / 2);
  // A blank box would read as 0 and be raised to 1, so it is left out to keep the present
  // sensitivity. A new value is passed to the mouse at once.
  if (!routines::IsAllBlank(d.val[kMouseSens])) {
    s[slot::kMouseSensitivity] = std::max<int16_t>(d.Number(kMouseSens), 1);
    routines::Motion(s[slot::kMouseSensitivity]);
  }
  // An empty or too small entry becomes port 1, anything above 3 becomes port 3.
  s[slot::kPrinterPort] = std::clamp<int16_t>(d.Number(kPrinterPort), 1, 3);

  s[slot::kZoomGrid] = 0;
  s[slot::kXorOn] = Flag(d.Checked(kXorOn));
  s[slot::kSnapSave] = Flag(d.Checked(kSnapSave));
  s[slot::kSnapOn] = Flag(d.Checked(kSnapOn));
  b.BevelBorder = Flag(d.Checked(kBorder));
  s[slot::kZoomGrid] = Flag(d.Checked(kPixelGrid));
  ShowDotGridFlag = Flag(d.Checked(kShowGrid));
  s[slot::kClearOnDelete] = Flag(d.Checked(kClearOnDelete));
  // The old state is read before the setting is overwritten, and StatusBox is called just when the
  // state really changes. The setting already has its new value when the call is made.
  bool was_shown = s[slot::kStatusBox] != 0, on = d.Checked(kStatusOn);
  s[slot::kStatusBox] = Flag(on);
  if (was_shown && !on) StatusBox(2);
  if (!was_shown && on) StatusBox(1);
}

// ---- Helpers ---------------------------------------------------------------------------

std::string StripExtension(const std::string& Path) {
  // Cuts at the last dot, provided it comes after the last backslash: "C:\A.B\NAME" is returned
  // whole.
  size_t dot = Path.rfind('.');
  size_t sep = Path.rfind('\\');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return Path;
  return Path.substr(0, dot);
}

std::string BareFileName(const std::string& Path) {
  if (Path.empty()) return "";
  std::string t = StripExtension(Path);
  size_t sep = t.find_last_of(":\\");
  if (sep != std::string::npos) t.erase(0, sep + 1);
  // The second pass takes off one more extension, so "A.B.FRM" ends as "A".
  return StripExtension(t);
}

std::string DirPart(std::string& Path) {
  // Path is changed for the caller: it loses its drive but keeps the folder. "A:\FORMS\X.FRM"
  // becomes "\FORMS\X.FRM" and returns "\FORMS". A file in the root returns an empty string just
  // as a bare name does; the caller tells them apart by the leading backslash left in Path.
  if (HasDrive(Path)) Path.erase(0, 2);
  size_t sep = Path.rfind('\\');
  return sep == std::string::npos ? std::string() : Path.substr(0, sep);
}

bool ReadFileList(const std::string& Spec, std::vector<std::string>& List, int16_t& Found) {
  Found = -1;
  int n = routines::FileCountMatches(Spec);
  // Without a match the list still gets one blank entry, so that a list box has something to show;
  // Found = 0 is what tells the caller.
  if (n <= 0) {
    n = 1;
    Found = 0;
  }
  // One slot more than the count can tell: a name read into it means the
  // folder holds more than the list.
  const bool full = n >= kMaxListedFiles;
  n = std::min(n, kMaxListedFiles);
  List.assign(size_t(n) + 1 + (full ? 1 : 0), std::string(12, ' '));
  List[0] = Spec;
  if (Found) routines::ReadDirNames(List, 0);
  // This must be looked at before the extra slot is dropped and the names are sorted. When the
  // folder holds exactly the limit, the slot is still blank and the list counts as complete.
  bool complete = !full || routines::IsAllBlank(List.back());
  List.resize(size_t(n) + 1);
  // Sorting starts at element 1 so that the search pattern stays in slot 0.
  routines::StringArraySort(List, 1, n, 0);
  for (size_t i = 1; i < List.size(); ++i) List[i] += ' ';
  return complete;
}

void CheckMemory(int16_t& Flag, const int32_t& Bytes) {
  int32_t free_bytes;
  // Flag works both ways: non-zero on entry asks for far memory and zero for string space, and on
  // return it is -1 when there is too little and 0 otherwise. It must be set again before each far
  // check.
  if (Flag) {
    Flag = 0;
    free_bytes = basic::FreFar();
  } else {
    free_bytes = basic::FreString();
  }
  if (free_bytes >= Bytes) return;
  Flag = -1;
  std::vector<std::string> msg = {"WARNING!", "Out of Memory"};
  int16_t style = 11;
  MsgBoxG(msg, style);
}

void ParseNumber(std::string& Text, int16_t& ErrFlag, double& Value) {
  // Set to failure first, so each early return reports an error with Value 0. Text, by contrast,
  // is rewritten in its cleaned form even when the number is refused.
  ErrFlag = -1;
  Value = 0;
  static const std::string kKept = "-+.eEdD0123456789";
  std::string clean;
  for (char ch : Text)
    if (kKept.find(ch) != std::string::npos) clean += ch;
  // At least one digit must stand before the exponent letter: "1.5E3" passes, while "E5" and "."
  // do not.
  bool digits = false;
  int points = 0, exponents = 0;
  for (char ch : clean) {
    if (ch == '.') ++points;
    else if (std::isalpha(static_cast<unsigned char>(ch))) ++exponents;
    else if (ch >= '0' && ch <= '9' && exponents == 0) digits = true;
  }
  // Padding keeps the caller's field width: "$1,234.50" becomes "1234.50" and two blanks.
  clean.resize(Text.size(), ' ');
  Text = clean;
  if (!digits || points > 1 || exponents > 1) return;
  double v = basic::Val(Text);
  // VAL gives the largest double for anything beyond it.
  if (!std::isfinite(v) || std::fabs(v) >= DBL_MAX) return;
  Value = v;
  ErrFlag = 0;
}

// ---- Open ------------------------------------------------------------------------------

namespace {

constexpr size_t kOpenName = 3, kOpenList = 4, kOpenPlace = 5, kOpenPcx = 6, kOpenForm = 7;

// The folder the dialog shows, kept inside the box it was laid out for.
std::string PlaceText(const std::string& drive, const std::string& dir, size_t room) {
  std::string t = basic::UCase(drive + ":" + (dir.empty() ? "\\" : dir));
  // Keeps the end of a long path, the part that tells folders apart: with room 39 that is "..."
  // and the last 36 characters.
  if (t.size() > room && room > 3) t = "..." + t.substr(t.size() - (room - 3));
  // Blanks that print: a shorter folder must cover the longer one before it.
  if (t.size() < room) t.append(room - t.size(), '\xFF');
  return t;
}

void TooManyFiles() {
  std::vector<std::string> msg = {"File List", "Only the first " + std::to_string(kMaxListedFiles) +
                                                   " files are listed."};
  int16_t style = 21;
  MsgBoxG(msg, style);
}

void ReadList(const std::string& spec, std::vector<std::string>& list) {
  int16_t found = 0;
  if (!ReadFileList(spec, list, found)) TooManyFiles();
}

}  // namespace

// Drive, Dir and Ext follow the user through the folders and are changed as he goes, so they may
// differ from what was passed even after a Cancel. Name is set just when a file is accepted.
void OpenFileDialog(std::string& Drive, std::string& Dir, std::string& Name, std::string& Ext,
                    int16_t& LoadOptions, int16_t& Choice) {
  const int c = CellHeight();
  std::string spec = Joined(Drive, Dir) + "*" + Ext;
  Dialog d(9);
  ReadList(spec, d.list);
  d.dlg[0].Text = "Open File";
  d.dlg[1] = Button(12 * c - G8(4), 174, "OK");
  d.dlg[2] = Button(12 * c - G8(4), 254, "Cancel", kDlgCancelGroup);
  d.dlg[kOpenName] = MakeDlgItem(kDlgTextBox, 1, 2, "File Name<10", 29, 0, 0, 5);
  d.dlg[kOpenList] = MakeDlgItem(kDlgListBox, 5, 3, "Files:           <", 0, 9, 3);
  // Non-zero on entry asks for the two load options. On return it holds 2 for the picture plus 4
  // for the form, 6 with both ticked as they are at first, or 0 if the options were not offered.
  const bool options = LoadOptions != 0;
  LoadOptions = 0;
  if (options) {
    d.dlg[kOpenPcx] = Check(6, 22, "PCX Image");
    d.dlg[kOpenForm] = Check(7, 22, "Form Definitions", 5);
    d.dlg[8] = Frame(5, 19, "Load Options", 22, 2);
    d.val[kOpenPcx] = d.val[kOpenForm] = "X";
  }
  d.val[kOpenName] = "*" + Ext;
  // The label may use the box's width: the widest element sets it.
  const size_t room = 39;
  d.dlg[kOpenPlace] = Label(2 * c - c / 2, 2, basic::UCase(Drive + ":" + (Dir.empty() ? "\\" : Dir)));
  if (d.dlg[kOpenPlace].Text.size() > room) d.dlg[kOpenPlace].Text = PlaceText(Drive, Dir, room);

  int16_t action = kDlgOpen;
  Choice = 1;
  for (;;) {
    DialogBoxG(Choice, d.dlg, d.val, d.list, d.icon, action);
    // The dialog is not modal here: DialogBoxG is called again and again, with action carrying its
    // state, until it reports that the user ended it.
    if (action != kDlgEnded) continue;
    if (Choice == 2 || Choice == kDlgCancelled) break;
    std::string entry = routines::TrimBlank(d.val[kOpenName]);
    // Set ahead of the checks, so that each path going round again redraws the open dialog unless
    // it chooses another action.
    action = kDlgRedraw;
    if (entry == spec) continue;
    if (ExtensionAt(entry) == std::string::npos) entry += Ext;
    // A name typed without a drive belongs to the folder shown, so that drive and folder are made
    // current before the file is looked for.
    if (!HasDrive(entry)) routines::SelectDrive(Drive);
    routines::ChangeDirectory(Dir.empty() ? "\\" : Dir);
    if (entry == "..") entry = "..\\*" + Ext;
    if (!routines::FileExists(entry)) {
      basic::BeepStmt();
      // A missing file just beeps and leaves the dialog up. After a DOS error it is closed first
      // to make way for the message, and kDlgOpen then builds it anew on the next round.
      if (routines::DOSError()) {
        action = kDlgClose;
        DialogBoxG(Choice, d.dlg, d.val, d.list, d.icon, action);
        ShowDOSError();
        action = kDlgOpen;
      }
      continue;
    }
    // Takes the entry apart: "b:\pics\*.pcx" makes Ext ".PCX" and Drive "B", and DirPart gives
    // "\pics". The new extension also becomes the one appended to later names.
    size_t dot = ExtensionAt(entry);
    if (dot != std::string::npos) Ext = basic::UCase(entry.substr(dot));
    if (HasDrive(entry)) Drive = std::string(1, char(std::toupper(static_cast<unsigned char>(entry[0]))));
    std::string rest = entry;
    std::string dir = DirPart(rest);
    routines::SelectDrive(Drive);
    // "\NAME" names the root; a name without a folder stays where it is.
    if (!dir.empty() || (!rest.empty() && rest[0] == '\\')) routines::ChangeDirectory(dir.empty() ? "\\" : dir);
    // Read back from DOS, so a relative entry such as "..\*.FRM" turns into the full name of the
    // folder.
    Dir = routines::CurrentDirOf(Drive);
    // A pattern does not end the dialog but lists the folder it names. The old selection is
    // cleared because its position belongs to the previous list.
    if (Wild(entry)) {
      spec = Joined(Drive, Dir) + "*" + Ext;
      ReadList(spec, d.list);
      d.val[kOpenName] = "*" + Ext;
      d.dlg[kOpenPlace].Text = PlaceText(Drive, Dir, std::max(room, d.dlg[kOpenPlace].Text.size()));
      d.dlg[kOpenList].ListSel = 0;
      d.val[kOpenList] = "";
      continue;
    }
    Name = BareFileName(rest);
    break;
  }
  if (options) LoadOptions = int16_t((d.Checked(kOpenPcx) ? 2 : 0) + (d.Checked(kOpenForm) ? 4 : 0));
  // Both ways out of the loop, a chosen file and a cancel, leave the dialog open, so it is closed
  // here for either.
  action = kDlgClose;
  DialogBoxG(Choice, d.dlg, d.val, d.list, d.icon, action);
}

// ---- Save as ---------------------------------------------------------------------------

void ConfirmOverwrite(const std::string& File, int16_t& Answer) {
  // 0 means there was nothing to ask; otherwise the answer is the button of the message box, of
  // which SaveAsDialog takes 1 as consent.
  Answer = 0;
  if (!routines::FileExists(File)) return;
  std::vector<std::string> msg = {"Warning", "The file " + File + " already exists.", "Overwrite?"};
  int16_t style = 112;
  Answer = MsgBoxG(msg, style);
}

namespace {

// Whether a file of that name can be made, without touching one that
// exists: an existing file is only opened for reading; a new name is created
// and removed again. A DOS error is latched when it cannot.
void ProbeName(const std::string& path) {
  if (routines::FileExists(path)) {
    int16_t h = 0;
    routines::FileOpenRead(path, h);
    if (!routines::DOSError()) routines::FileClose(h);
    return;
  }
  // The search itself can fail, for example on a drive that is not ready. The error then stays
  // latched for the caller and no file is created.
  if (routines::DOSError()) return;
  routines::FileCreate(path);
  if (!routines::DOSError()) routines::DeleteFile(path);
}

}  // namespace

void SaveAsDialog(std::string& Drive, std::string& Dir, std::string& Name, std::string& Ext,
                  int16_t& Mode, const std::string& Title, int16_t& Err, int16_t& Choice) {
  const int c = CellHeight(), g = G8(2);
  // Put together before the dialog, so that saving under the name already in use can go ahead
  // without the overwrite question.
  const std::string current = Joined(Drive, Dir) + Name + Ext;
  Dialog d(7);
  d.dlg[0].Text = Title;
  int row = 3 * c + 2 * g - c / 2;
  // Each check box offered takes a text row, and the buttons move down to clear it.
  if (Mode >= 1) row = 4 * c - c / 2 - 2 - G8(8);
  if (Mode >= 2) row += c;
  d.dlg[1] = Button(row, 254, "OK");
  d.dlg[2] = Button(row, 334, "Cancel", kDlgCancelGroup);
  d.dlg[3] = MakeDlgItem(kDlgTextBox, 1, 3, "File Name: <10", 35);
  d.dlg[4] = Label(2 * c - c / 2, 3, Drive + ":" + (Dir.empty() ? "\\" : Dir));
  if (Mode >= 1) d.dlg[5] = Check(4, 4, "Save partial .PCX Image");
  else d.dlg[5] = Label(G8(1) ? 3 * c : 2 * c, 0, "");
  if (Mode >= 2) d.dlg[6] = Check(5, 4, "Make BASIC form module");
  d.val[3] = Name + Ext;

  Choice = d.Run();
  if (Choice == 2 || Choice == kDlgCancelled) {
    // A cancel leaves Err as the caller passed it, so Choice has to be looked at first.
    Mode = 0;
    return;
  }
  // On return Mode adds -1 for the partial image and 2 for the form module: -1, 2, or 1 when both
  // are ticked, and 0 for neither. A box that was not offered counts as not ticked.
  int16_t mode = Mode >= 1 && d.Checked(5) ? int16_t(-1) : int16_t(0);
  if (Mode >= 2 && d.Checked(6)) mode = int16_t(mode + 2);
  Mode = mode;
  // The extension is fixed by the caller: with Ext ".FRM" an entry of "PLAN.TXT" is saved as
  // "PLAN.FRM".
  std::string entry = StripExtension(routines::TrimBlank(d.val[3])) + Ext;
  if (entry.find('\\') == std::string::npos) {
    // "A:NAME" names the current folder of drive A, as DOS reads it.
    if (HasDrive(entry)) {
      std::string drive = entry.substr(0, 1);
      entry = Joined(drive, routines::CurrentDirOf(drive)) + entry.substr(2);
    } else {
      entry = Joined(Drive, Dir) + entry;
    }
  } else if (!HasDrive(entry)) {
    entry = Drive + ":" + entry;
  }
  if (basic::UCase(entry) != basic::UCase(current)) {
    int16_t answer = 0;
    ConfirmOverwrite(entry, answer);
    // 0 is a new file and 1 a confirmed overwrite. Any other answer returns -1 with Drive, Dir and
    // Name untouched.
    if (answer != 0 && answer != 1) {
      Err = -1;
      return;
    }
  }
  ProbeName(entry);
  if (routines::DOSError()) {
    Err = routines::WhichError();
    ShowDOSError();
    return;
  }
  Err = 0;
  // The drive must be taken first, because DirPart cuts it off entry. The three names are updated
  // just here, after the probe has shown that the file can be made.
  Drive = entry.substr(0, 1);
  Dir = DirPart(entry);
  Name = BareFileName(entry);
}

// ---- Print screen ----------------------------------------------------------------------

void PrintScreenDialog() {
  static const char* const kResolution[] = {"", "075", "100", "150", "300"};   // 6 to 10
  const int c = CellHeight();
  auto& s = Settings();
  Dialog d(15);
  d.dlg[0].Text = "Print Screen";
  d.dlg[1] = Button(6 * c + c / 2 + 3, 182, "OK");
  d.dlg[2] = Button(6 * c + c / 2 + 3, 262, "Cancel", 100);
  d.dlg[3] = Option(2, 3, "Dot Matrix", 1);
  d.dlg[4] = Option(3, 3, "Laser Jet", 1);
  d.dlg[5] = Check(5, 3, "Portrait mode");
  d.dlg[6] = Check(6, 3, "Tiled colors");
  d.dlg[7] = Check(7, 3, "Swap colors");
  d.dlg[8] = Option(2, 22, "75  Dots per Inch", 2);
  d.dlg[9] = Option(3, 22, "100 Dots per Inch", 2);
  d.dlg[10] = Option(4, 22, "150 Dots per Inch", 2);
  d.dlg[11] = Option(5, 22, "300 Dots per Inch", 2);
  d.dlg[12] = Frame(1, 1, "Select Printer", 17, 2);
  d.dlg[13] = Frame(1, 20, "Laser Scaling", 22, 4);
  d.val[g_keep.dot_matrix ? 3 : 4] = "O";
  d.val[5] = Mark(g_keep.portrait, "X");
  d.val[6] = Mark(g_keep.tiled, "X");
  d.val[7] = Mark(g_keep.swap, "X");
  d.val[size_t(std::clamp<int16_t>(g_keep.resolution, 8, 11))] = "O";
  if (d.Run() != 1) return;

  g_keep.dot_matrix = d.Chosen(3);
  g_keep.portrait = d.Checked(5);
  g_keep.tiled = d.Checked(6);
  g_keep.swap = d.Checked(7);
  if (int16_t r = d.FirstChosen(8, 11)) g_keep.resolution = r;
  // Dot matrix takes the empty text at 6, and the laser resolutions in elements 8 to 11 take 7 to
  // 10. Element 10, 150 dots per inch, gives 9 and so "150".
  int index = g_keep.dot_matrix ? 6 : g_keep.resolution - 1;
  int16_t port = s[slot::kPrinterPort];
  // 256 is added when the colours are not swapped, so port 1 is passed as 257. The word is a
  // variable of its own because the print routine sets it to -1 on failure, which must not reach
  // the setting.
  int16_t port_word = g_keep.swap ? port : int16_t(port + 256);
  int16_t tiled = Flag(g_keep.tiled), one = 1, landscape = Flag(!g_keep.portrait);
  // The pointer is taken off the screen so that it is not printed as part of the picture.
  routines::HideCursor();
  routines::PrintScreenGraphics(kResolution[index - 6], port_word, tiled, one, one, landscape);
  routines::ShowCursor();
  if (port_word == -1) {
    std::vector<std::string> msg = {"Printer Error", "Your printer is not ready."};
    int16_t style = 121;
    MsgBoxG(msg, style);
    return;
  }
  int32_t sent = 0;
  // Uses the plain port number, since port_word carries the swap marking. A dot matrix printer is
  // reset with ESC @, while a laser printer needs the form feed to eject the page.
  routines::PrinterSendStr(port, g_keep.dot_matrix ? std::string("\x1b@") : std::string("\f"), sent);
}

}  // namespace designer
