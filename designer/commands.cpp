// The commands the main module carries out itself. Each runs inside one turn
// of the main loop, which clears Settings(7) after it.
#include "designer/commands.h"

#include <algorithm>

#include "basic/basic.h"
#include "basic/screen.h"
#include "basic/shell.h"
#include "designer/canvas.h"
#include "designer/filedlgs.h"
#include "designer/gdialog.h"
#include "designer/state.h"
#include "designer/screenfile.h"
#include "designer/winimage.h"
#include "formrt/editform.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "formrt/vlxcalc.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/numfmt.h"
#include "routines/strtools.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr int kMaxFieldEl = 200;

int16_t RunDialog(std::vector<DlgItem>& dlg, std::vector<std::string>& val) {
  std::vector<std::string> list(1);
  int16_t choice = 1, icon = 0, action = kDlgModal;
  DialogBoxG(choice, dlg, val, list, icon, action);
  return choice;
}

bool Cancelled(int16_t choice) { return choice == 2 || choice == 27; }

// Drive + ":" + directory + "\" + name + extension; the root gives no
// second backslash.
std::string PathOf(const DriveDir& where, const std::string& name, const std::string& ext) {
  std::string dir = where.dir;
  if (dir != "\\") dir += "\\";
  return where.drive + ":" + dir + name + ext;
}

// Whether Path names an existing folder; the DOS error is latched when not.
// The current directories of the drives are left as they were.
bool FolderExists(const std::string& path) {
  std::string drive = path.size() >= 2 && path[1] == ':' ? path.substr(0, 1)
                                                         : std::string(1, char(routines::CurrentDriveLetter()));
  std::string before = routines::CurrentDirOf(drive);
  if (routines::DOSError()) return false;
  if (path.size() == 2 && path[1] == ':') return true;
  routines::ChangeDirectory(path);
  if (routines::DOSError()) return false;
  routines::ChangeDirectory(drive + ":" + before);
  routines::SetErrorCode(0);
  return true;
}

}  // namespace

// ---- New Screen ------------------------------------------------------------------

void NewScreen() {
  auto& s = Settings();
  const int16_t c = CellHeight();
  std::vector<DlgItem> dlg(8);
  std::vector<std::string> val(8);
  dlg[0].Text = "Select Screen Mode";
  int16_t bh = s[slot::kButtonHeight];
  dlg[1] = MakeDlgItem(kDlgButton, c / 2 + c - 2 * CellPad + 1, 246, "OK", 66, bh, 0, 0);
  dlg[2] = MakeDlgItem(kDlgButton, c / 2 + 3 * c + CellPad + 1, 246, "Cancel", 66, bh, 100, 1);
  static const char* const kModes[] = {"EGA 640 x 350, 25 Lines", "EGA 640 x 350, 43 Lines",
                                       "VGA 640 x 480, 30 Lines", "VGA 640 x 480, 60 Lines"};
  static const int kHot[] = {0, 2, 0, 1};
  const bool vga = VgaPresent == -1;
  for (int i = 0; i < 4; ++i) {
    if (i >= 2 && !vga) continue;
    dlg[size_t(3 + i)] = MakeDlgItem(kDlgOption, 2 + i, 3, kModes[i], 3, 0, 1, kHot[i]);
  }
  dlg[7] = MakeDlgItem(kDlgFrame, 1, 1, "", 28, vga ? 4 : 2);
  int16_t current = int16_t(s[slot::kScreenMode] + 2);
  if (current >= 3 && current <= 6 && dlg[size_t(current)].Type == kDlgOption) val[size_t(current)] = "O";
  if (Cancelled(RunDialog(dlg, val))) return;
  int chosen = 0;
  for (int e = 3; e <= 6 && !chosen; ++e)
    if (val[size_t(e)] == "O") chosen = e;
  if (!chosen) return;
  // A new screen replaces the work on the screen: it is offered for saving
  // first, as Open and Exit Program offer it.
  AskSaveChanges();
  const bool stop = SaveAnswer == 2 || SaveAnswer == 27;
  SaveAnswer = 0;
  if (stop) return;
  HideStatusBox();
  StatusBox(3);
  s[slot::kTextLines] = kGraphicsModes[size_t(chosen - 3)].lines;
  if (chosen <= 4) EgaPaletteStr = DefaultEgaPaletteStr;
  SetTextLines();
  Fld.assign(size_t(kMaxFieldEl + 1), formrt::FieldInfoG{});
  FormulaStr.assign(size_t(kMaxFieldEl + 1), "");
  HelpStr.assign(size_t(kMaxFieldEl + 1), "");
  ScreenNameStr = "WORKING";
  FieldsDefined = 0;
  s[slot::kDrawColor] = 15;
  routines::HideCursor();
  const int16_t w = s[slot::kScreenWidth], h = s[slot::kScreenHeight];
  routines::FillRectG(0, 0, int16_t(w - 1), int16_t(h - 1), s[slot::kBlockBackground]);
  if (ShowDotGrid) formrt::DrawDotGrid(0, 0, w, h, 8, CellHeight(), 32, int16_t(2 * CellHeight()), 8, 7);
  routines::Motion(s[slot::kMouseSensitivity]);
  s[slot::kSnapOn] = -1;
  ResetMouseRange();
  routines::ShowCursor();
  if (s[slot::kStatusBox]) StatusBox(1);
}

// ---- The paste buffer's files -----------------------------------------------------

void SavePasteBuffer() {
  SaveMode = 0;
  SaveError = 0;
  int16_t choice = 0;
  SaveAsDialog(PasteDir.drive, PasteDir.dir, PasteNameStr, PasteExtStr, SaveMode, "Save Paste Buffer",
               SaveError, choice);
  if (Cancelled(choice) || SaveError) return;
  std::string path = PathOf(PasteDir, PasteNameStr, PasteExtStr);
  // The words as they lie in memory, element 0 first, up to the upper bound.
  const size_t words = PasteBuf.empty() ? 0 : PasteBuf.size() - 1;
  std::string bytes(words * 2, '\0');
  for (size_t i = 0; i < words; ++i) {
    bytes[2 * i] = char(uint16_t(PasteBuf[i]) & 0xFF);
    bytes[2 * i + 1] = char(uint16_t(PasteBuf[i]) >> 8);
  }
  routines::FileCreate(path);
  int16_t handle = 0;
  if (!routines::DOSError()) routines::FileOpenRW(path, handle);
  if (!routines::DOSError()) {
    if (!bytes.empty()) routines::FileWriteStr(handle, bytes);
    int16_t err = routines::WhichError();
    routines::FileClose(handle);
    if (err) routines::SetErrorCode(err);
  }
  if (routines::DOSError()) ShowDOSError();
}

namespace {

// The outcome of reading an image into the paste buffer: on success it is
// the buffer to paste, else the reason is shown and the flags stay.
void ReportImageLoad(int16_t err, const std::string& path) {
  auto& s = Settings();
  if (err > 0) {
    routines::SetErrorCode(err);
    ShowDOSError();
  } else if (err < 0) {
    std::string line = err == kImageBadKind     ? "Cannot load: " + path
                       : err == kImageBadColors ? "Too many colors!"
                                                : "File too large for paste buffer!";
    std::vector<std::string> msg = {"", line};
    int16_t style = 21;
    MsgBoxG(msg, style);
  } else {
    s[slot::kPasteLoaded] = 1;
    s[slot::kPasteIsImage] = -1;
    s[slot::kPasteIsTile] = 0;
  }
}

}  // namespace

void LoadPasteBuffer() {
  int16_t options = 0, choice = 0;
  std::string start_drive(1, char(routines::CurrentDriveLetter()));
  std::string start_dir = routines::CurrentDirOf(start_drive);
  OpenFileDialog(PasteDir.drive, PasteDir.dir, PasteNameStr, PasteExtStr, options, choice);
  if (!Cancelled(choice)) {
    std::string path = PathOf(PasteDir, PasteNameStr, PasteExtStr);
    MaskBuf.assign(1, 0);
    PasteHasMask = 0;
    std::string ext = basic::UCase(PasteExtStr);
    int16_t err = 0;
    bool known = true;
    if (ext == ".GMP") {
      // A file that cannot be read leaves an empty buffer rather than a
      // part of the last one.
      PasteBuf.assign(1, 0);
      LoadGmpImage(path, PasteBuf, err);
    } else if (ext == ".ICO" || ext == ".BMP" || ext == ".CUR") {
      SetMousePointer(1);
      LoadWinImage(path, PasteBuf, MaskBuf, err);
      SetMousePointer(2);
      if (!err) PasteHasMask = ext == ".BMP" ? 0 : -1;
    } else {
      known = false;
    }
    if (known) ReportImageLoad(err, path);
  }
  routines::SelectDrive(start_drive);
  routines::ChangeDirectory(start_dir);
}

// ---- DOS Shell --------------------------------------------------------------------

void DosShell() {
  auto& s = Settings();
  const std::string name = ScreenNameStr;
  const int16_t save_mode = SaveMode;
  const bool backup = s[slot::kDrawingChanged] || s[slot::kFormChanged] || ScreenNotFromFile;
  const std::string base = PathOf(SaveDir, "VLXBack", "");
  auto restore = [&] {
    ScreenNameStr = name;
    SaveMode = save_mode;
    routines::Motion(s[slot::kMouseSensitivity]);
  };
  if (backup) {
    const int16_t drawing = s[slot::kDrawingChanged], form = s[slot::kFormChanged];
    const int16_t not_from_file = ScreenNotFromFile;
    ScreenNotFromFile = 0;
    SaveError = 0;
    ScreenNameStr = "VLXBack";
    SaveMode = 0;
    // An old back-up must not pass for this one.
    routines::DeleteFile(base + ".PCX");
    routines::SetErrorCode(0);
    SaveScreen();
    s[slot::kDrawingChanged] = drawing;
    s[slot::kFormChanged] = form;
    // Leaving graphics mode without the back-up would lose the work: the
    // save has shown why it failed, and the shell is not started.
    if (!routines::FileExists(base + ".PCX")) {
      ScreenNotFromFile = not_from_file;
      restore();
      return;
    }
  }
  routines::HideCursor();
  basic::Screen(0);
  const int16_t err = basic::Shell();
  ReenterGraphicsMode();
  ResetMouseRange();
  if (backup) {
    LastFileStr = base + ".PCX";
  } else {
    LastFileStr = PathOf(OpenDir, name, ".PCX");
  }
  // The back-up goes only once it is on the screen again: a load that was
  // refused or declined (a VGA screen on an EGA) leaves it for the user.
  const bool loaded = LoadScreen();
  routines::ShowCursor();
  if (backup && loaded) {
    routines::DeleteFile(base + ".PCX");
    routines::DeleteFile(base + ".FRM");
  }
  if (err) {
    routines::SetErrorCode(err);
    ShowDOSError();
  }
  restore();
}

// ---- Set Paths --------------------------------------------------------------------

void SetPaths() {
  auto& s = Settings();
  const int16_t c = CellHeight();
  std::vector<DlgItem> dlg(6);
  std::vector<std::string> val(6);
  dlg[0].Text = "Set Paths";
  int16_t row = int16_t(6 * c + c / 2 + 3), bh = s[slot::kButtonHeight];
  dlg[1] = MakeDlgItem(kDlgButton, row, 94, "OK", 66, bh);
  dlg[2] = MakeDlgItem(kDlgButton, row, 214, "Cancel", 66, bh, 100, 1);
  static const char* const kCaptions[] = {"Icon files:<10", "Tile files:<10", "Font files:<10"};
  std::string* paths[] = {&IconPathStr, &TilePathStr, &FontPathStr};
  for (int i = 0; i < 3; ++i) {
    dlg[size_t(3 + i)] = MakeDlgItem(kDlgTextBox, 1 + 2 * i, 2, kCaptions[i], 30);
    val[size_t(3 + i)] = *paths[i];
  }
  if (Cancelled(RunDialog(dlg, val))) return;
  for (int i = 0; i < 3; ++i) {
    std::string path = routines::TrimBlank(val[size_t(3 + i)]);
    // A folder that is not there would only fail later, when its files are
    // looked for: it is refused now and the old path kept.
    if (!path.empty() && path != *paths[i] && !FolderExists(path)) {
      ShowDOSError();
      continue;
    }
    *paths[i] = path;
  }
}

// ---- Try Data Entry in Form ------------------------------------------------------

void TryDataEntry() {
  auto& s = Settings();
  // The menu offers it only for a form with fields; without one there would
  // be nothing to leave with Esc.
  if (Fld.empty() || Fld[0].Fields < 1) return;
  PasteBuf.assign(1, 0);
  s[slot::kPasteIsImage] = 0;
  PasteHasMask = 0;
  HideStatusBox();
  StatusBox(3);
  // The form's count, bounded by the elements the form holds.
  const int n = Fld.empty() ? 0 : std::clamp<int>(Fld[0].Fields, 0, int(Fld.size()) - 1);
  if (FormulaStr.size() < size_t(n + 1)) FormulaStr.resize(size_t(n + 1));
  if (HelpStr.size() < size_t(n + 1)) HelpStr.resize(size_t(n + 1));
  formrt::FormStrArray form(n + 1, 3);
  for (int e = 1; e <= n; ++e) {
    form(e, 1) = HelpStr[size_t(e)];
    HelpStr[size_t(e)].clear();
    form(e, 2) = FormulaStr[size_t(e)];
    if (!form(e, 2).empty()) formrt::Tokenize(form(e, 2), Fld);
    Fld[size_t(e)].Fields = e == 1 ? int16_t(1) : int16_t(Fld[size_t(e - 1)].Fields + Fld[size_t(e - 1)].StorLen);
  }
  if (n > 0) Fld[0].StorLen = int16_t(Fld[size_t(n)].Fields + Fld[size_t(n)].StorLen - 1);
  int lists = 0;
  for (int e = 1; e <= n; ++e)
    if (Fld[size_t(e)].FType == formrt::kList) ++lists;
  if (lists) {
    formrt::StrArray2& choice = formrt::ChoiceStr();
    choice = formrt::StrArray2(11, lists);
    int j = 0;
    for (int e = 1; e <= n; ++e) {
      if (Fld[size_t(e)].FType != formrt::kList) continue;
      choice(0, j) = basic::Str(e);
      for (int r = 1; r <= 10; ++r) choice(r, j) = std::string(1, char(64 + r)) + " Choice ";
      ++j;
    }
  }
  formrt::FormInfoG frm{};
  int16_t action = -1;
  ScreenBackup(0);
  do {
    formrt::EditFormG(form, Fld, frm, action);
  } while (frm.KeyCode != 27);
  ScreenBackup(-1);
  ScreenBackup(2);
  s[slot::kListColor] = 0x700;
  s[slot::kListCurrent] = 15;
  for (int e = 1; e <= n; ++e) {
    formrt::FieldInfoG& f = Fld[size_t(e)];
    switch (f.FType) {
      case formrt::kHScroll:
        f.Value = basic::CInt(f.LowRange);
        f.RelHandle = int16_t(f.LCol + 16);
        break;
      case formrt::kVScroll:
        f.Value = basic::CInt(f.LowRange);
        f.RelHandle = int16_t(f.Row + 16);
        break;
      case formrt::kMouse:
        if (f.LowRange != 0) f.LowRange = -1;
        break;
      case formrt::kScroll:
        f.ScratchI = 1;
        break;
      default:
        break;
    }
    HelpStr[size_t(e)] = form(e, 1);
  }
  if (s[slot::kStatusBox]) StatusBox(1);
}

// ---- Available Memory -------------------------------------------------------------

std::vector<std::string> MemoryLines() {
  const int32_t amounts[] = {basic::FreString(), basic::FreFar(), basic::FreStack()};
  static const char* const kLabels[] = {"String space:  ", "Far memory:    ", "Stack space:   "};
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i)
    lines.push_back(kLabels[i] + routines::FormatUsing(basic::Str(double(amounts[i])), ",######"));
  return lines;
}

void AvailableMemory() {
  std::vector<std::string> msg = {"Available Memory"};
  for (const std::string& line : MemoryLines()) msg.push_back(line);
  int16_t style = 21;
  MsgBoxG(msg, style);
}

}  // namespace designer
