// LX2VLX's conversation: the start-up display check, the names dialog and
// its checks, the screen shown with its transition, the graphics mode
// chosen, the screen repainted cell by cell, the form converted and saved,
// and the completion box that offers the next conversion. The names of one
// pass are the defaults of the next.
#include <algorithm>
#include <string>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "converters/dialog.h"
#include "converters/filespec.h"
#include "converters/lxform.h"
#include "converters/lxscreen.h"
#include "converters/startup.h"
#include "converters/texttool.h"
#include "converters/textwidgets.h"
#include "designer/screenfile.h"
#include "designer/state.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/gtext.h"
#include "routines/pcx.h"
#include "routines/strtools.h"

namespace converters {
namespace {

namespace slot = formrt::slot;

constexpr int16_t kDialogColour = 112;
constexpr int16_t kShadeAttr = 0x10;   // black on blue
constexpr uint8_t kShadeChar = 176;
constexpr int16_t kEsc = 27;
constexpr char kGrave = char(96);

// The repainted screen takes one of the designer's graphics modes; the mode
// dialog offers them in the designer's order.
using designer::GraphicsMode;
constexpr auto& kModes = designer::kGraphicsModes;

// What a pass leaves for the next one.
std::string g_source, g_form_name, g_dest;
bool g_took_form_name = false;
int16_t g_start_attr = 7;

std::string Trimmed(const std::string& s) { return routines::TrimBlank(s); }

int16_t RunDialog(std::vector<std::string>& lines, std::vector<std::string>& answers, int16_t style) {
  int16_t choice = 0, top = 0, colour = kDialogColour, action = kDlgModal;
  std::vector<std::string> items = {""};
  answers.resize(lines.size());
  TextDialog(choice, lines, answers, items, top, style, colour, action);
  return choice;
}

// The key that answers the completion box, whose Esc ends the program: the
// designer's WaitKey gives no key back.
int WaitAnswerKey() {
  for (;;) {
    std::string k = basic::Inkey();
    if (!k.empty()) return basic::InkeyCode(k);
  }
}

// The text screen every pass starts from.
void ShowShadeScreen() {
  basic::Screen(0);
  TextMonitorType();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) TextPutCell(r, c, kShadeChar, kShadeAttr);
}

// A failure after the graphics mode was entered: the text screen comes back first.
void FailInGraphics(const std::string& message) {
  routines::HideCursor();
  ShowShadeScreen();
  ShowErrorBox(message);
}

bool AskOverwrite() {
  std::vector<std::string> lines = {"", "< OK >", "< Cancel >", "This will overwrite your existing Lumatext .FRM file.",
                                    "                  Continue anyway?                      "};
  std::vector<std::string> answers;
  return RunDialog(lines, answers, 111) == 1;
}

// The option of the mode dialog chosen in advance for a screen of rows rows:
// the screen's own line count where the display has it, else the first mode
// (by lines) that holds the screen, else the tallest one offered.
int PreferredMode(int rows, bool ega) {
  if (rows == 25) return 1;
  if (rows == 43) return 2;
  if (rows == 50) return ega ? 2 : 4;
  const int by_lines[] = {1, 3, 2, 4};
  int best = ega ? 2 : 4;
  for (int k : by_lines) {
    if (ega && k > 2) continue;
    if (kModes[size_t(k - 1)].lines >= rows) return k;
  }
  return best;
}

// The mode dialog; 0 when cancelled, else the option chosen (1 to 4).
int ChooseMode(int rows) {
  const bool ega = formrt::Settings()[slot::kDisplayCode] == 5;
  std::vector<std::string> lines = {" Select Graphics Mode ", "< OK >", "< Cancel >", " ", "( ) 25 line mode (EGA)",
                                    "( ) 43 line mode (EGA)"};
  if (!ega) {
    lines.push_back("( ) 30 line mode (VGA)");
    lines.push_back("( ) 60 line mode (VGA)");
  }
  lines.push_back(" ");
  std::vector<std::string> answers(lines.size());
  constexpr int kFirstOption = 4;
  answers[size_t(kFirstOption - 1 + PreferredMode(rows, ega))] = std::string(1, kOptionMark);
  if (RunDialog(lines, answers, 11) != 1) return 0;
  int k = int(basic::Val(answers[kFirstOption]));
  return k >= 1 && k <= (ega ? 2 : 4) ? k : 0;
}

void PaintCells(const std::vector<int16_t>& cells, int rows, int lines) {
  for (int r = 1; r <= std::min(rows, lines); ++r)
    for (int c = 1; c <= 80; ++c) {
      uint16_t w = uint16_t(cells[size_t(r - 1) * 80 + size_t(c - 1)]);
      int attr = w >> 8;
      routines::GraphicsPrint(int16_t(r), int16_t(c), std::string(1, char(w & 0xFF)),
                              int16_t((attr >> 4) * 256 + (attr & 15)));
    }
}

void ShowCompletion(const std::string& name) {
  constexpr int16_t kBox = 7 * 256 + 0, kShadow = 0;
  const std::string title = " Conversion Complete ";
  std::string top = std::string(1, char(218)) + std::string(62, char(196)) + char(191);
  top.replace(size_t(32 - int(title.size()) / 2), title.size(), title);
  routines::GraphicsPrint(4, 9, top, kBox);
  for (int16_t r = 5; r <= 6; ++r)
    routines::GraphicsPrint(r, 9, std::string(1, char(179)) + std::string(62, ' ') + char(179), kBox);
  routines::GraphicsPrint(7, 9, std::string(1, char(192)) + std::string(62, char(196)) + char(217), kBox);
  routines::GraphicsPrint(8, 11, std::string(63, ' '), kShadow);
  for (int16_t r = 5; r <= 7; ++r) routines::GraphicsPrint(r, 73, " ", kShadow);
  std::string line = basic::UCase(name) + " has been converted to graphics mode!";
  line.resize(52, ' ');
  routines::GraphicsPrint(5, 19, line, kBox);
  routines::GraphicsPrint(6, 12, "Press Escape to end, any other key to continue conversions.", kBox);
}

// One conversion from the three entries of the names dialog.
void ConvertOnce(const std::string& source, const std::string& form_entry, const std::string& dest) {
  std::string sd, sp, sn, se;
  SplitFileSpec(source, sd, sp, sn, se);
  const std::string sext = basic::UCase(se);
  const bool library = sext == ".LXL";
  if (sn.empty() || (sext != ".SCR" && !library)) return ShowErrorBox("The source file spec is incomplete or incorrect.");
  std::string dd, dp, dn, de;
  SplitFileSpec(dest, dd, dp, dn, de);
  if (dn.empty()) return ShowErrorBox("The destination file spec is incomplete or incorrect.");

  std::string form_name = sn;
  if (library) {
    std::string f = Trimmed(form_entry);
    f = f.substr(0, f.find('.'));
    if (f.empty()) return ShowErrorBox("FormName must be specified for .LXL files.");
    g_form_name = f;
    g_took_form_name = true;
    form_name = f;
  }
  // The form definition that would be overwritten is the one read: for a
  // library the one named by FormName beside it.
  if (basic::UCase(dd + dp + dn) == basic::UCase(sd + sp + form_name) && !AskOverwrite()) return;

  int16_t display = 0, rows = 0, status = 0;
  const int16_t mode = 0;
  if (library) {
    std::string lib = sd + sp + sn + se;
    std::vector<int16_t> buffer(size_t(std::max<int32_t>(LibWordCount(lib), 1)));
    CheckLibFile(lib, buffer, status);
    if (status == kLibMissing) return ShowErrorBox(kGrave + lib + "' not found.");
    if (status != kLibChecked) return ShowErrorBox(kGrave + lib + "' is not a Lumatext compatible library.");
    LoadLibScreen(lib, form_name, mode, display, rows, status);
    if (status == kLibNoSuchName) return ShowErrorBox(kGrave + form_name + "' is not in the library.");
    if (status == kLibTooManyRows) return ShowErrorBox(kGrave + form_name + "' cannot be displayed on this monitor.");
    if (status != kLibShown) return ShowErrorBox(kGrave + lib + "' is not a Lumatext compatible library.");
  } else {
    LoadScrFile(sd + sp + sn + se, mode, display, rows, status);
    if (status == kScrMissing) return ShowErrorBox("Can't find " + source);
    if (status == kScrTooManyRows) return ShowErrorBox("Screen cannot fit on this monitor.");
    if (status != kScrShown) return ShowErrorBox(source + " is not a compatible screen.");
  }

  const int r = std::clamp(int(rows), 1, TextRows());
  std::vector<int16_t> cells(size_t(r) * 80);
  TextSaveBoxRaw(1, 1, int16_t(r), 80, cells);

  std::vector<LxFieldRecord> lx;
  formrt::FormStrArray texts;
  const std::string sibling = sd + sp + form_name + ".FRM";
  if (ReadLxForm(sibling, 0, lx, texts) == kLxFormBad) {
    ShowShadeScreen();
    return ShowErrorBox(kGrave + sibling + "' is not a Lumatext form definition.");
  }

  const int option = ChooseMode(r);
  if (option == 0) return;
  const GraphicsMode& m = kModes[size_t(option - 1)];
  routines::HideCursor();
  if (!designer::EnterGraphicsMode(m)) return FailInGraphics("This graphics mode is not available on this monitor.");
  PaintCells(cells, r, m.lines);

  formrt::FieldArray fld;
  std::vector<std::string> formula, help;
  const int n = lx[0].Fields;
  ConvertLxFields(lx, n, texts, cells, r, fld, formula, help);
  for (int i = 1; i <= n; ++i)
    if (fld[size_t(i)].FType == formrt::kButton) MakeLxButton(fld[size_t(i)], cells, r, m.cell);
  fld[0].Indexed = m.cell;
  fld[0].Row = 0;
  fld[0].LCol = 0;
  fld[0].Value = m.display;

  // The screen is made complete under a temporary name and takes its own
  // with the form files, so a failed pass leaves the files of an earlier
  // conversion as they were.
  const std::string out = dd + dp + dn;
  routines::TempFile pcx;
  if (int16_t e = routines::WriteTemporary(out + ".PCX", routines::TextBody(""), pcx))
    return FailInGraphics(routines::ErrorMsg(e));
  if (routines::SavePcxScreen(pcx.temp) != 0) {
    routines::DiscardTemporary(pcx);
    return FailInGraphics("Cannot write " + out + ".PCX");
  }
  // The designer's mode bytes: a whole screen in the mode's display code and lines.
  if (int16_t e = designer::PatchScreenHeader(pcx.temp, std::string{char(m.display), char(m.lines)})) {
    routines::DiscardTemporary(pcx);
    return FailInGraphics(routines::ErrorMsg(e));
  }
  int16_t err = 0;
  SaveVlxForm(out + ".FRM", fld, formula, help, err, &pcx);
  if (err) return FailInGraphics(routines::ErrorMsg(err) + " saving the " + out + ".FRM");

  ShowCompletion(form_name);
  if (WaitAnswerKey() == kEsc) EndConvert();
}

}  // namespace

void ShowErrorBox(const std::string& message) {
  std::vector<std::string> lines = {" Error ", "< OK >", " ", message, " "};
  std::vector<std::string> answers;
  RunDialog(lines, answers, 111);
}

void EndConvert() {
  routines::HideCursor();
  if (basic::CurrentScreen() != 0) basic::Screen(0);
  basic::Color(g_start_attr & 15, (g_start_attr >> 4) & 7);
  basic::Cls();
  basic::End(0);
}

void ConvertLxScreen() {
  for (;;) {
    ShowShadeScreen();
    std::vector<std::string> lines = {" LX to VLX Conversion Utility ",   "< OK >", "< Cancel >", " ",
                                      "{50} Lumatext .SCR or .LXL File:", "{50} FormName$ (for .LXL files):",
                                      "{50} Convert to (.PCX, .FRM):"};
    std::vector<std::string> answers = {"", "", "", "", g_source, g_took_form_name ? g_form_name : "", g_dest};
    if (RunDialog(lines, answers, 111) != 1) EndConvert();
    g_source = Trimmed(answers[4]);
    g_dest = Trimmed(answers[6]);
    g_took_form_name = false;
    ConvertOnce(g_source, answers[5], g_dest);
  }
}

void StartLxConvert() {
  // The toolkit finds the display once for the program's life: this start
  // finds it anew.
  MonitorCode = 0;
  TextMonitorType();
  if (!StartConverter("This program will not run on a Hercules monitor!", 0, 0)) basic::End(0);
  // The colours at the cursor are the ones the screen gets back at the end.
  g_start_attr = AttributeAtCursor();
  ConvertLxScreen();
}

int Lx2VlxProgram(const std::string&) {
  g_source.clear();
  g_form_name.clear();
  g_dest.clear();
  g_took_form_name = false;
  StartLxConvert();
  return 0;
}

}  // namespace converters
