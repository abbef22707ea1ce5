// Screen files: see screenfile.h.
#include "designer/screenfile.h"

#include <algorithm>
#include <cctype>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/canvas.h"
#include "designer/codegen.h"
#include "designer/fieldnames.h"
#include "designer/filedlgs.h"
#include "designer/formdef.h"
#include "designer/gdialog.h"
#include "designer/shapetools.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/pcx.h"

namespace designer {

using formrt::Settings;
namespace slot = formrt::slot;

namespace {

// Ticks the picture stays before the mouse driver is reset over it.
constexpr int16_t kShowWait = 30;
constexpr int16_t kCmdDrawArea = 60;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int16_t Message(int16_t style, const std::vector<std::string>& text) {
  std::vector<std::string> msg = text;
  return MsgBoxG(msg, style);
}

// A path short enough for a message line: its end, where the name is.
std::string ShownPath(const std::string& path) {
  constexpr size_t kMost = 48;
  return path.size() <= kMost ? path : "..." + path.substr(path.size() - (kMost - 3));
}

void ShowStatusBoxIfOn() {
  if (Settings()[slot::kStatusBox]) StatusBox(1);
}

// Bit pairs of a palette register value: (secondary, primary) for red,
// green and blue.
constexpr int kPaletteBits[3][2] = {{0x20, 0x04}, {0x10, 0x02}, {0x08, 0x01}};

// The user draws the rectangle to save, on an 8 x 1 snap; false when the
// right button or Esc ended the tool.
bool DrawSaveArea(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2) {
  auto& s = Settings();
  const std::vector<std::string> panel = {"", "Using the Mouse or Cursor keys,", "draw a box surrounding the image."};
  const int16_t row = 20;
  ShowPanel(panel, row, 0);
  int16_t status = s[slot::kStatusBox];
  s[slot::kStatusBox] = 0;
  routines::HideCursor();
  int16_t x = 0, y = 0, button = 0, key = 0;
  GetCanvasInput(x, y, button, key);
  for (int16_t nx = x, ny = y; nx == x && ny == y && button != 1;) GetCanvasInput(nx, ny, button, key);
  ShowPanel(panel, row, -1);
  s[slot::kCommand] = kCmdDrawArea;
  const int16_t keep[] = {s[slot::kSnapX], s[slot::kSnapY], s[slot::kSnapOn]};
  s[slot::kSnapX] = 8;
  s[slot::kSnapXHalf] = 4;
  s[slot::kSnapY] = 1;
  s[slot::kSnapYHalf] = 1;
  s[slot::kSnapOn] = -1;
  int16_t flags = 0;
  button = 0;
  while (button == 0) BoxTool(X1, Y1, X2, Y2, kBoxSelect, button, 0x180F, flags);
  s[slot::kStatusBox] = status;
  s[slot::kSnapX] = keep[0];
  s[slot::kSnapXHalf] = int16_t(keep[0] / 2);
  s[slot::kSnapY] = keep[1];
  s[slot::kSnapYHalf] = int16_t(keep[1] / 2);
  s[slot::kSnapOn] = keep[2];
  if (button != 2) return true;
  ShowStatusBoxIfOn();
  routines::ShowCursor();
  return false;
}


// Writes the designer's header fields into the saved file; false (the DOS
// error latched) when the file could not be patched.
bool PatchHeader(const std::string& path, bool partial) {
  auto& s = Settings();
  std::string fields;
  fields += char(s[slot::kDisplayCode]);
  fields += char(s[slot::kTextLines]);
  fields += partial ? basic::MkI(LastSaveArea.y1) + basic::MkI(int16_t(LastSaveArea.x1 / 8 + 1)) : std::string(4, '\0');
  return PatchScreenHeader(path, fields, s[slot::kDisplayCode] == kDisplayEga ? PaletteToPCX() : "") == 0;
}

bool g_saved = false;   // the last SaveScreen wrote the picture and the form

}  // namespace

SaveArea LastSaveArea;

std::string PaletteToPCX() {
  std::string map;
  for (int i = 0; i < 16; ++i) {
    int v = i < int(EgaPaletteStr.size()) ? static_cast<unsigned char>(EgaPaletteStr[size_t(i)]) : i;
    for (const auto& bits : kPaletteBits)
      map += char((((v & bits[0]) ? 1 : 0) + ((v & bits[1]) ? 2 : 0)) * 64);
  }
  return map;
}

int16_t PatchScreenHeader(const std::string& path, const std::string& fields, const std::string& colour_map) {
  routines::SetErrorCode(0);
  int16_t h = 0;
  routines::FileOpenRW(path, h);
  if (routines::DOSError()) return routines::WhichError();
  // Each step clears the latch as it starts: a failure stops the steps after it.
  auto write_at = [&](int at, const std::string& bytes) {
    if (routines::DOSError()) return;
    routines::FileSeekAbs(h, at);
    if (!routines::DOSError()) routines::FileWriteStr(h, bytes);
  };
  if (!colour_map.empty()) write_at(kPcxColormapAt, colour_map);
  write_at(kPcxDesignerAt, fields);
  int16_t err = routines::WhichError();
  routines::FileClose(h);
  if (!err) err = routines::WhichError();
  routines::SetErrorCode(err);
  return err;
}

void SaveScreen() {
  auto& s = Settings();
  g_saved = false;
  if (SaveError == -1) return;
  if (SaveError) {
    Message(11, {"File Error", routines::ErrorMsg(SaveError)});
    return;
  }
  std::string path = SaveDir.drive + ":" + (SaveDir.dir == "\\" ? "" : SaveDir.dir) + "\\" + ScreenNameStr + ".PCX";
  HideStatusBox();
  Fld[0].Indexed = s[slot::kCellHeight];
  bool partial = std::abs(SaveMode) == 1 || PartialImage;
  const int16_t changed = s[slot::kDrawingChanged];
  int16_t written = 0;
  if (partial) {
    int16_t x1 = LastSaveArea.x1, y1 = LastSaveArea.y1, x2 = LastSaveArea.x2, y2 = LastSaveArea.y2;
    if (!PartialImage && !DrawSaveArea(x1, y1, x2, y2)) return;
    x1 = std::max<int16_t>(x1, 8);
    x2 = std::min<int16_t>(x2, 631);
    LastSaveArea = {x1, y1, x2, y2};
    written = routines::SavePcxArea(path, x1, y1, x2, y2);
    if (written == 0) {
      Fld[0].Row = y1;
      Fld[0].LCol = int16_t(x1 / 8 + 1);
      Fld[0].Decimals = int16_t(y2 - y1 + 1);
      Fld[0].RCol = int16_t((x2 - x1) / 8);
      PartialImage = -1;
      s[slot::kDrawingChanged] = 0;
    }
    routines::ShowCursor();
  } else {
    routines::HideCursor();
    written = routines::SavePcxScreen(path);
    if (written == 0) {
      PartialImage = 0;
      s[slot::kDrawingChanged] = 0;
    }
    routines::ShowCursor();
    if (written == 0) {
      Fld[0].Row = 0;
      Fld[0].LCol = 0;
    }
  }
  // A picture not written leaves the files on disk as they were: its form
  // files would no longer belong to the picture there.
  if (written != 0) {
    ShowStatusBoxIfOn();
    Message(11, {"File Error", "Cannot write the screen file", ShownPath(path)});
    return;
  }
  if (!PatchHeader(path, partial)) {
    s[slot::kDrawingChanged] = changed;
    ShowStatusBoxIfOn();
    ShowDOSError();
    return;
  }
  Fld[0].Value = s[slot::kDisplayCode];
  ShowStatusBoxIfOn();
  SaveFormDef(path, Fld, FormulaStr, HelpStr);
  g_saved = !routines::DOSError();
  if (SaveMode > 0) {
    std::string name = ScreenNameStr;
    WriteFormModule(name, Fld, FormulaStr, HelpStr);
  }
}

void AskSaveChanges() {
  auto& s = Settings();
  if (!s[slot::kDrawingChanged] && !s[slot::kFormChanged]) return;
  SaveError = 0;
  SaveAnswer = 1;
  std::string what = s[slot::kFormChanged] ? "form" : "drawing";
  int16_t answer = Message(133, {"Warning", "The " + what + " has been modified and", "has not been saved.  Save it now?"});
  if (answer == 2) return;
  // Esc counts as Cancel: nothing is discarded unless the user says "No".
  if (answer != 1) {
    SaveAnswer = 2;
    return;
  }
  if (Upper(ScreenNameStr) == "WORKING") {
    SaveMode = int16_t(FieldCount + 1);
    std::string ext = ".PCX";
    SaveAsDialog(SaveDir.drive, SaveDir.dir, ScreenNameStr, ext, SaveMode, "Save File", SaveError, SaveAnswer);
    if (SaveAnswer == 2 || SaveAnswer == kDlgCancelled) {
      SaveAnswer = 2;
      return;
    }
  }
  SaveScreen();
  SaveAnswer = g_saved ? 1 : 2;
}

bool LoadScreen() {
  auto& s = Settings();
  const std::string path = LastFileStr;
  HideStatusBox();
  auto restore_dir = [] {
    routines::SelectDrive(StartDir.drive);
    routines::ChangeDirectory(StartDir.dir);
  };
  auto refuse = [&](const std::string& line) {
    basic::BeepStmt();
    Message(11, {"File Access Error", line});
    ShowStatusBoxIfOn();
    restore_dir();
  };

  // The whole header is read and the file checked before anything changes.
  if (routines::FileSizeNoLatch(path) < 0) {
    refuse("Cannot find " + path);
    return false;
  }
  std::string raw(size_t(routines::kPcxHeaderBytes), '\0');
  int16_t h = 0;
  int16_t latch = routines::WhichError();
  routines::SetErrorCode(0);
  routines::FileOpenRead(path, h);
  if (!routines::DOSError()) {
    routines::FileReadStr(h, raw);   // a short file latches a short read
    int16_t err = routines::WhichError();
    routines::FileClose(h);
    if (err) routines::SetErrorCode(err);
  }
  bool unreadable = routines::DOSError();
  routines::SetErrorCode(latch);
  if (unreadable) {
    refuse("Cannot read " + path);
    return false;
  }
  auto byte = [&](int at) { return int(static_cast<unsigned char>(raw[size_t(at)])); };
  auto word = [&](int at) { return byte(at) | byte(at + 1) << 8; };
  int width = word(12), height = word(14);
  if (width > 640 || height > 480) {
    basic::BeepStmt();
    ShowStatusBoxIfOn();
    restore_dir();
    return false;
  }
  // The reader's own checks of the picture's layout.
  std::string header(size_t(routines::kPcxHeaderStrBytes), '\0');
  if (!routines::OpenPcxFile(path, header)) {
    refuse("Not a screen file: " + path);
    return false;
  }
  routines::ClosePcxFile();
  const std::string fields = raw.substr(kPcxDesignerAt, kPcxDesignerBytes);
  bool full = width == 640 && (height == 350 || height == 480);

  bool marked = std::any_of(fields.begin(), fields.end(), [](char c) { return c != ' ' && c != '\0'; });
  int code = static_cast<unsigned char>(fields[0]), lines = static_cast<unsigned char>(fields[1]);
  bool valid = marked && (code == kDisplayEga || code == kDisplayVga) &&
               (lines == 25 || lines == 30 || lines == 43 || lines == 60);
  if (valid) {
    if (code == kDisplayVga && VgaPresent == 0) {
      if (Message(32, {"Warning", "This screen requires a VGA monitor", "to display properly. Load anyway?"}) != 1) {
        ShowStatusBoxIfOn();
        restore_dir();
        return false;
      }
    } else if (code != s[slot::kDisplayCode] || lines != s[slot::kTextLines]) {
      if (Message(132, {"Attention", "This screen was originally saved", "in a different mode. Change Modes?"}) == 1) {
        s[slot::kTextLines] = int16_t(lines);
        SetTextLines();
        ResetMouseRange();
      }
    }
  }

  // The file may have gone while the questions were asked.
  if (!routines::OpenPcxFile(path, header)) {
    refuse("Cannot find " + path);
    return false;
  }
  if (Upper(ScreenNameStr) != "VLXBACK") {
    SaveDir = OpenDir;
    ScreenNameStr = BareFileName(path);
  }

  int version = byte(1);
  bool has_map = std::any_of(header.begin() + kPcxColormapAt, header.begin() + kPcxColormapAt + 48,
                             [](char c) { return c != ' ' && c != '\0'; });
  if ((version == 2 || version == 5) && has_map) {
    if (height == 350 || (s[slot::kDisplayCode] == kDisplayEga && !full)) {
      EgaPaletteStr.clear();
      for (int i = 0; i < 16; ++i) {
        int v = 0;
        for (int k = 0; k < 3; ++k) {
          int level = byte(kPcxColormapAt + 3 * i + k) / 64;
          v += ((level & 1) ? kPaletteBits[k][0] : 0) + ((level & 2) ? kPaletteBits[k][1] : 0);
        }
        routines::SetPaletteReg(int16_t(i), int16_t(v));
        EgaPaletteStr += char(v);
      }
    } else if (height == 480 || (s[slot::kDisplayCode] == kDisplayVga && !full)) {
      // The DAC register colour i shows through, as the writer read it.
      for (int i = 0; i < 16; ++i)
        routines::SetDacReg(routines::GetPaletteReg(int16_t(i)), int16_t(byte(kPcxColormapAt + 3 * i) / 4),
                            int16_t(byte(kPcxColormapAt + 3 * i + 1) / 4), int16_t(byte(kPcxColormapAt + 3 * i + 2) / 4));
    }
  }
  auto field_word = [&](int at) {
    return int16_t(static_cast<unsigned char>(fields[size_t(at)]) | static_cast<unsigned char>(fields[size_t(at) + 1]) << 8);
  };
  // A stored place off the screen counts as none.
  int16_t top = field_word(2), column = field_word(4);
  if (!full && valid && top >= 0 && top < 480 && column >= 1 && column <= 80)
    routines::SetPcxOrigin(top, column);
  else
    routines::SetPcxOrigin(0, 1);

  PartialImage = 0;
  SaveMode = 0;
  routines::HideCursor();
  routines::DecodePcxToPage(0);
  int32_t from = routines::BiosTicks();
  while (routines::TicksElapsed(from, routines::BiosTicks()) < kShowWait) {
  }
  int16_t there = 0;
  routines::InitMouse(there);
  routines::Motion(s[slot::kMouseSensitivity]);
  routines::ShowCursor();
  ShowStatusBoxIfOn();

  formrt::FormStrArray form(kMaxFields + 1, 3);
  Fld.assign(size_t(kMaxFields + 1), formrt::FieldInfoG{});
  FormulaStr.assign(size_t(kMaxFields + 1), "");
  HelpStr.assign(size_t(kMaxFields + 1), "");
  CurrentField = 1;
  FieldCount = 1;
  routines::SetErrorCode(0);
  GetFldDefG(StripExtension(path) + ".FRM", 0, Fld, form);
  if (!routines::DOSError()) {
    FieldCount = std::clamp<int16_t>(Fld[0].Fields, 0, kMaxFields);
    for (int i = 1; i <= FieldCount; ++i) {
      FormulaStr[size_t(i)] = form(i, 2);
      HelpStr[size_t(i)] = form(i, 1);
    }
    FieldsDefined = -1;
  }
  restore_dir();
  return true;
}

}  // namespace designer
