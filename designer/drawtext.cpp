// DRAWTEXT: the Draw Text command. The dialog follows the designer's one
// pattern (element array, DialogBoxG, answers back); the answers are kept in
// this module for the next opening, and the placement is polled with
// GetCanvasInput under a rubber box or the drawing cursor.
#include "designer/drawtext.h"

#include <algorithm>
#include <cmath>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/blockfont.h"
#include "designer/canvas.h"
#include "designer/filedlgs.h"
#include "designer/gdialog.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "formrt/vledits.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/strtools.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr double kMaxScale = 50;
constexpr int16_t kVSpacingStart = 4;

struct Remembered {
  std::string text;          // the lines joined with CHR$(20)
  std::string font;          // the font name as typed or picked
  std::string loaded;        // the font file loaded last, upper case
  double scale = 1;
  int16_t angle = 0;
  int16_t vspacing = 0;      // 0 shows as 4
};
Remembered g;

// The dialog's elements.
enum : size_t {
  kOk = 1, kCancel = 2, kText = 3, kFontList = 4, kFontName = 5, kScale = 6, kAngle = 7, kItalic = 8,
  kVSpacing = 9, kHSpacing = 10, kFrame = 11, kElements = 12
};

std::string RightIn(const std::string& text, int wide) {
  std::string t = routines::TrimBlank(text);
  if (int(t.size()) < wide) t.insert(0, size_t(wide) - t.size(), ' ');
  return t;
}
std::string Number(double v, int wide) { return RightIn(basic::Str(v), wide); }
std::string Number(int16_t v, int wide) { return RightIn(basic::Str(v), wide); }

std::string Upper(const std::string& s) { return basic::UCase(s); }

void NoFonts() {
  std::vector<std::string> msg = {"Error", "Cannot find font (*.GFN) files",
                                  "Change the path settings in SetPaths dialog box."};
  int16_t style = 21;
  MsgBoxG(msg, style);
}

void NotAFont(const std::string& name) {
  std::vector<std::string> msg = {"Error", Upper(name) + " is not a block font file."};
  int16_t style = 21;
  MsgBoxG(msg, style);
}

// The index of the font called name in the file list, 0 when absent.
int16_t IndexOf(const std::vector<std::string>& list, const std::string& name) {
  const std::string want = Upper(routines::TrimBlank(name));
  for (size_t i = 1; i < list.size(); ++i)
    if (Upper(routines::TrimBlank(list[i])) == want) return int16_t(i);
  return 0;
}

// Runs the dialog with the remembered answers; the button that ended it, the
// answers in d.
int16_t RunDialog(std::vector<DlgItem>& dlg, std::vector<std::string>& val, std::vector<std::string>& list) {
  const auto& s = Settings();
  const int h = CellHeight(), e1 = h == 8 ? 11 : 0, e2 = h == 8 ? 7 : 0;
  const int bh = s[slot::kButtonHeight];
  dlg.assign(kElements, DlgItem{});
  val.assign(kElements, "");
  dlg[0].Text = "Draw Text";
  dlg[kOk] = MakeDlgItem(kDlgButton, 6 * h + h / 2 - e1 + 3, 446, "OK", 66, bh);
  dlg[kCancel] = MakeDlgItem(kDlgButton, 8 * h + h / 2 - e2 + 3, 446, "Cancel", 66, bh, 100, 1);
  dlg[kText] = MakeDlgItem(kDlgMultiLine, 1, 1, "Text:<1", 58, 4, 20);
  dlg[kText].ListSel = int16_t(kDrawTextLines);
  dlg[kFontList] = MakeDlgItem(kDlgListBox, 7, 9, "Font Files:     <", 0, 5, int(kFontName));
  dlg[kFontList].ListSel = IndexOf(list, g.font);
  dlg[kFontName] = MakeDlgItem(kDlgTextBox, 6, 27, "Font:      <10", 12, 0, 0, 2);
  dlg[kScale] = MakeDlgItem(kDlgTextBox, 7, 27, "Scale:     <11", 4);
  dlg[kAngle] = MakeDlgItem(kDlgTextBox, 8, 27, "Text Angle:<13", 4, 0, 0, 2);
  dlg[kItalic] = MakeDlgItem(kDlgTextBox, 9, 27, "Ital.Angle:<12", 4);
  dlg[kVSpacing] = MakeDlgItem(kDlgTextBox, 10, 27, "V Spacing: <12", 3);
  dlg[kHSpacing] = MakeDlgItem(kDlgTextBox, 11, 27, "H Spacing: <12", 3);
  dlg[kFrame] = MakeDlgItem(kDlgFrame, 5, 6, "", 46, 6);
  val[kText] = g.text;
  val[kFontList] = basic::Str(dlg[kFontList].ListSel);
  val[kFontName] = g.font;
  val[kScale] = Number(g.scale, 4);
  val[kAngle] = Number(g.angle, 4);
  val[kItalic] = Number(s[slot::kFontItalic], 4);
  val[kVSpacing] = Number(g.vspacing, 3);
  val[kHSpacing] = Number(s[slot::kFontHSpacing], 3);
  int16_t choice = 1, icon = 0, action = kDlgModal;
  DialogBoxG(choice, dlg, val, list, icon, action);
  return choice;
}

// The answers into the remembered values and the font settings.
void TakeAnswers(const std::vector<std::string>& val) {
  auto& s = Settings();
  g.text = val[kText];
  g.font = routines::TrimBlank(val[kFontName]);
  g.scale = std::min(std::fabs(basic::Val(val[kScale])), kMaxScale);
  g.angle = basic::CInt(basic::Val(val[kAngle]));
  s[slot::kFontItalic] = basic::CInt(basic::Val(val[kItalic]));
  g.vspacing = basic::CInt(basic::Val(val[kVSpacing]));
  s[slot::kFontHSpacing] = basic::CInt(basic::Val(val[kHSpacing]));
}

// Loads the font file when it is not the one loaded last; false, having told
// the user, when it cannot be used.
bool UseFont(const std::string& path) {
  if (Upper(path) == g.loaded) return true;
  SelectFont(1);
  switch (LoadFont(path)) {
    case FontLoad::kLoaded:
      g.loaded = Upper(path);
      return true;
    case FontLoad::kNotOpened: ShowDOSError(); return false;
    case FontLoad::kNotAFont: NotAFont(BareFileName(path) + ".GFN"); return false;
  }
  return false;
}

// ---- Placing the block -------------------------------------------------------

struct Placement {
  const std::vector<std::string>* lines;
  TextBlock block;
};

void Preview(const Placement& p, int16_t x, int16_t y) {
  if (g.angle == 0) {
    int16_t x1 = x, y1 = y;
    int16_t x2 = int16_t(std::clamp<int32_t>(x + p.block.Width, -32768, 32767));
    int16_t y2 = int16_t(std::clamp<int32_t>(y + p.block.Height, -32768, 32767));
    XorTextBox(x1, y1, x2, y2);
  } else {
    DrawToolCursor(x, y);
  }
}

void DrawBlock(const Placement& p, int16_t x, int16_t y) {
  const int16_t colour = Settings()[slot::kDrawColor];
  int32_t top = y;
  for (const std::string& line : *p.lines) {
    if (std::abs(top) <= 32767) DrawFontText(x, int16_t(top), line, g.angle, colour, g.scale);
    top += p.block.LineStep;
  }
}

// Places the block until the right button.
void Place(const Placement& p) {
  auto& s = Settings();
  ScreenBackup(0);
  routines::WaitMouseRelease();
  routines::HideCursor();
  int16_t x = 0, y = 0, b = 0;
  routines::MouseState(x, y, b);
  Preview(p, x, y);
  for (;;) {
    int16_t nx = x, ny = y, button = 0, key = 0;
    GetCanvasInput(nx, ny, button, key);
    if (key == -68) {
      // F10 has put the screen back: the preview went with it.
      x = nx, y = ny;
      Preview(p, x, y);
    } else if (nx != x || ny != y) {
      Preview(p, x, y);
      x = nx, y = ny;
      Preview(p, x, y);
    }
    if (button == 1) {
      Preview(p, x, y);
      DrawBlock(p, x, y);
      Preview(p, x, y);
      while (!basic::Inkey().empty()) {
      }
      routines::WaitMouseRelease();
      ClearInput();
      s[slot::kDrawingChanged] = -1;
    } else if (button == 2) {
      Preview(p, x, y);
      routines::ShowCursor();
      routines::WaitMouseRelease();
      return;
    }
  }
}

}  // namespace

bool FontDirectory(std::string& Dir) {
  Dir = FontPathStr;
  if (Dir.empty() || Dir.back() != '\\') Dir += '\\';
  if (routines::FileExists(Dir + "*.GFN")) return true;
  Dir = ProgramDir();
  return routines::FileExists(Dir + "*.GFN") != 0;
}

std::vector<std::string> SplitTextLines(const std::string& Joined) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < Joined.size() && lines.size() < kDrawTextLines) {
    size_t end = Joined.find(formrt::kParagraphMark, from);
    if (end == std::string::npos) end = Joined.size();
    std::string line = Joined.substr(from, end - from);
    if (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

TextBlock TextBlockSize(const std::vector<std::string>& Lines, double Scale, int16_t VSpacing) {
  // The block is measured at the scale the text is drawn at.
  const double scale = Scale < 0.001 ? 1 : std::min(Scale, kMaxScale);
  const int32_t spacing = Settings()[slot::kFontHSpacing];
  const double height = CurrentFontHeight();
  int32_t widest = 0;
  for (const std::string& line : Lines) widest = std::max(widest, FontTextWidth(line));
  const double n = double(Lines.size());
  TextBlock b;
  b.Width = int32_t(std::nearbyint((widest - spacing) * scale + scale - 1));
  b.LineStep = int32_t(std::nearbyint(height * scale)) + VSpacing;
  b.Height = int32_t(std::nearbyint(scale * height * n + (n - 1) * VSpacing + scale - 1));
  return b;
}

void DrawTextTool() {
  std::string dir;
  if (!FontDirectory(dir)) {
    NoFonts();
    return;
  }
  std::vector<std::string> list;
  int16_t found = 0;
  ReadFileList(dir + "*.GFN", list, found);
  if (g.font.empty() && list.size() > 1) g.font = routines::TrimBlank(list[1]);
  std::vector<DlgItem> dlg;
  std::vector<std::string> val;
  for (;;) {
    if (g.vspacing == 0) g.vspacing = kVSpacingStart;
    int16_t choice = RunDialog(dlg, val, list);
    if (choice == kCancel || choice == kDlgCancelled) return;
    TakeAnswers(val);
    std::vector<std::string> lines = SplitTextLines(g.text);
    if (routines::TrimBlank(g.text).empty() || lines.empty()) return;
    // The name typed is looked for as the file the font is loaded from.
    const std::string path = dir + StripExtension(g.font) + ".GFN";
    if (g.font.empty() || g.font.find_first_of("*?") != std::string::npos || !routines::FileExists(path)) {
      basic::BeepStmt();
      continue;
    }
    if (!UseFont(path)) continue;
    Placement p{&lines, TextBlockSize(lines, g.scale, g.vspacing)};
    Place(p);
  }
}

void ResetDrawText() { g = Remembered{}; }

}  // namespace designer
