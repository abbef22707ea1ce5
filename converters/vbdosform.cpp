// VBDOSVLX's start, its conversation in the 80 x 25 text mode and the reading
// of a VB-DOS text form: lines, nested blocks, properties, the screen mode.
// Owns the conversion state that the painter works on.
#include "converters/vbdosform.h"

#include <algorithm>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "converters/dialog.h"
#include "converters/filespec.h"
#include "converters/startup.h"
#include "converters/texttool.h"
#include "converters/textwidgets.h"
#include "converters/vbdospaint.h"
#include "designer/filedlgs.h"
#include "designer/state.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/dosfile.h"

namespace converters {

namespace slot = formrt::slot;

namespace {

// Asks for a source form and a target name, reads the source's lines into memory, and walks them
// block by block. Property lines go through two rule tables into the shared state, and each form
// or control is painted as soon as its own lines have been read. The form has to come first: its
// position sets the origin of the controls, and its bottom row decides which screen mode is
// entered. After the walk the painter's finishing call gets the target name, and the conversation
// starts over until the user cancels. Options and names survive from pass to pass.
VbState g_state;

// Sums are made in a wider type and cut to 16 bits here, so an absurd number in a form cannot wrap
// round to the other sign.
int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// ---- Property tables ------------------------------------------------------------
enum class Syntax { Equals, Parens, Quoted };
// How a read value is kept: as it stands, + 1, or placed on the form.
enum class Keep { AsIs, PlusOne, Column, Row, Caption, Ignored };

// One table row: how a property's value is written, how it is adjusted, and which member of Props
// receives it.
template <class Props>
struct PropertyRule {
  // The TAB ties the match to the start of the word, so "\tStyle" does not match a BorderStyle
  // line. A name also matches longer names that begin with it, so a longer one must stand before
  // it in its table.
  const char* name;   // with its leading TAB
  Syntax syntax;
  Keep keep;
  // Null for captions and ignored properties, which must be dealt with before the member is used.
  int16_t Props::*member;
};

const PropertyRule<VbFormProps> kFormRules[] = {
    {"\tBackColor", Syntax::Parens, Keep::AsIs, &VbFormProps::BackColor},
    {"\tBorderStyle", Syntax::Equals, Keep::AsIs, &VbFormProps::BorderStyle},
    {"\tCaption", Syntax::Quoted, Keep::Caption, nullptr},
    {"\tForeColor", Syntax::Parens, Keep::AsIs, &VbFormProps::ForeColor},
    {"\tMaxButton", Syntax::Equals, Keep::Ignored, nullptr},
    {"\tMinButton", Syntax::Equals, Keep::Ignored, nullptr},
    {"\tHeight", Syntax::Parens, Keep::AsIs, &VbFormProps::Height},
    {"\tLeft", Syntax::Parens, Keep::PlusOne, &VbFormProps::Left},
    {"\tTop", Syntax::Parens, Keep::PlusOne, &VbFormProps::Top},
    {"\tWidth", Syntax::Parens, Keep::AsIs, &VbFormProps::Width},
};

const PropertyRule<VbControlProps> kControlRules[] = {
    {"\tAttached", Syntax::Equals, Keep::AsIs, &VbControlProps::Attached},
    {"\tBackColor", Syntax::Parens, Keep::AsIs, &VbControlProps::BackColor},
    {"\tBorderStyle", Syntax::Equals, Keep::AsIs, &VbControlProps::BorderStyle},
    {"\tCaption", Syntax::Quoted, Keep::Caption, nullptr},
    {"\tEnabled", Syntax::Equals, Keep::Ignored, nullptr},
    {"\tForeColor", Syntax::Parens, Keep::AsIs, &VbControlProps::ForeColor},
    {"\tTabIndex", Syntax::Equals, Keep::PlusOne, &VbControlProps::RecordNo},
    {"\tTabStop", Syntax::Equals, Keep::Ignored, nullptr},
    {"\tValue", Syntax::Equals, Keep::Ignored, nullptr},
    {"\tVisible", Syntax::Equals, Keep::AsIs, &VbControlProps::Visible},
    {"\tHeight", Syntax::Parens, Keep::AsIs, &VbControlProps::Height},
    {"\tLeft", Syntax::Parens, Keep::Column, &VbControlProps::Left},
    {"\tTop", Syntax::Parens, Keep::Row, &VbControlProps::Top},
    {"\tWidth", Syntax::Parens, Keep::AsIs, &VbControlProps::Width},
    {"\tSorted", Syntax::Equals, Keep::AsIs, &VbControlProps::Sorted},
    {"\tStyle", Syntax::Equals, Keep::AsIs, &VbControlProps::Style},
    {"\tMultiLine", Syntax::Equals, Keep::AsIs, &VbControlProps::MultiLine},
    {"\tScrollBars", Syntax::Equals, Keep::AsIs, &VbControlProps::ScrollBars},
    {"\tAlignment", Syntax::Equals, Keep::AsIs, &VbControlProps::Alignment},
    {"\tMax", Syntax::Equals, Keep::AsIs, &VbControlProps::Max},
    {"\tMin", Syntax::Equals, Keep::AsIs, &VbControlProps::Min},
    {"\tSmallChange", Syntax::Equals, Keep::AsIs, &VbControlProps::SmallChange},
    {"\tLargeChange", Syntax::Equals, Keep::AsIs, &VbControlProps::LargeChange},
};

int16_t ValueOf(const std::string& line, Syntax syntax) {
  // Quoted rules do not get here: both readers take their caption lines first.
  return syntax == Syntax::Equals ? EqualsValue(line) : CharUnits(line);
}

// The first rule whose name the line contains, or nullptr.
template <class Props, size_t N>
const PropertyRule<Props>* RuleFor(const std::string& line, const PropertyRule<Props> (&rules)[N]) {
  for (const auto& r : rules)
    if (line.find(r.name) != std::string::npos) return &r;
  return nullptr;
}

bool HasBegin(const std::string& line) { return line.find("BEGIN") != std::string::npos; }

std::string TrimBlanksAndNuls(const std::string& s) {
  // The length is given because the set contains a NUL, at which a plain literal would end.
  size_t a = s.find_first_not_of(std::string(" \0", 2));
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(std::string(" \0", 2));
  return s.substr(a, b - a + 1);
}

std::string Trim(const std::string& s) { return basic::LTrim(basic::RTrim(s)); }

// ---- The conversation ------------------------------------------------------------
struct Dialog {
  // Answers run parallel to lines: answers[i] belongs to lines[i], both before the dialog
  // (presets) and after it (what the user entered).
  int16_t choice = 0, top_row = 0, style = 111, colour = 112, action = converters::kDlgModal;
  std::vector<std::string> lines, answers, items = {""};
  int16_t Run() {
    answers.resize(lines.size());
    TextDialog(choice, lines, answers, items, top_row, style, colour, action);
    return choice;
  }
};

int16_t Box(const std::string& title, std::vector<std::string> buttons, const std::vector<std::string>& text) {
  Dialog d;
  d.lines = {title};
  for (auto& b : buttons) d.lines.push_back(b);
  for (const auto& t : text) d.lines.push_back(t);
  return d.Run();
}

constexpr int16_t kBlueScreen = 0x10;     // black on blue
constexpr int16_t kStatusColour = 0x1F;   // white on blue
constexpr int kStatusRow = 25, kStatusCol = 2, kStatusWidth = 78;

void StatusLine(const std::string& text) {
  PlaceCursor(kStatusRow, kStatusCol);
  std::string t = text;
  // Padding to the full width wipes out a longer message shown before. From column 2 the 78 cells
  // end at column 79.
  t.resize(kStatusWidth, ' ');
  TextPrintFast(t, kStatusColour);
}

void BlueBackground() {
  basic::Screen(0);
  PlaceCursor(1, 1);
  // 80 x 25 cells of the shade character. The print starts at the BIOS cursor, so that has to be
  // at the top left first.
  TextPrintFast(std::string(2000, char(176)), kBlueScreen);
  routines::ShowCursor();
}

// The dialog's options, in the order of the designer's mode numbers.
const char* const kModeOptions[5] = {"", "( ) 25 line mode (EGA)", "( ) 43 line mode (EGA)",
                                     "( ) 30 line mode (VGA)", "( ) 60 line mode (VGA)"};

// The mode dialog; 0 when cancelled, else the option.
int16_t AskScreenMode(int16_t display, int16_t preselect) {
  Dialog d;
  d.lines = {"Select Screen Mode", "< OK >", "< Cancel >", kModeOptions[1], kModeOptions[2]};
  // Display code 5 is offered only the two EGA modes; the list must agree with the limit in the
  // return below.
  if (display != 5) {
    d.lines.push_back(kModeOptions[3]);
    d.lines.push_back(kModeOptions[4]);
  }
  d.lines.push_back(" ");
  d.answers.assign(d.lines.size(), "");
  d.answers[size_t(2 + preselect)] = std::string(1, kOptionMark);
  if (d.Run() == kDlgCancelled) return 0;
  // After the run the first option's answer carries the number of the chosen option; an answer
  // that is no number gives 0 and is raised to 1.
  int16_t option = basic::CInt(basic::Val(d.answers[3]));
  return std::clamp<int16_t>(option, 1, display != 5 ? 4 : 2);
}

// The text colours at the cursor when the program started, for the end.
int16_t g_start_fg = 7, g_start_bg = 0;

// Names and choices of the previous pass.
std::string g_vb_name, g_vlx_name = "New";

const std::vector<std::string> kDuplicateText = {
    " ",
    "Field name(s) have been duplicated!      ",
    "VLX requires that the first eight letters",
    "of the field name be unique. Make sure to",
    "re-assign field names in the VLX editor. ",
    " "};

std::string Mark(bool on) { return on ? "X" : ""; }
bool Marked(const std::string& answer) { return answer.find('X') != std::string::npos; }

}  // namespace

// The one conversion state, handed out by reference, so changes made through it are seen
// everywhere.
VbState& Vb() { return g_state; }

// ---- The line grammar -------------------------------------------------------------
void SplitBeginLine(const std::string& Line, std::string& Kind, std::string& Name) {
  Kind.clear();
  Name.clear();
  // The first N is taken as the end of BEGIN: "BEGIN Label Label1" gives the kind Label and the
  // name Label1. A bare BEGIN leaves both empty, and the scan then skips the line.
  size_t n = Line.find('N');
  if (n == std::string::npos) return;
  std::string rest = Trim(Line.substr(n + 1));
  size_t blank = rest.find(' ');
  Kind = rest.substr(0, blank);
  if (blank != std::string::npos) Name = Trim(rest.substr(blank + 1));
}

int16_t EqualsValue(const std::string& Line) {
  size_t eq = Line.find('=');
  // Skips the equals sign and the blank after it: "TabIndex = 3" leaves "3". When nothing follows,
  // the value is 0.
  size_t from = eq == std::string::npos ? 1 : eq + 2;
  return basic::CInt(basic::Val(from < Line.size() ? Line.substr(from) : ""));
}

int16_t CharUnits(const std::string& Line) {
  size_t paren = Line.find('(');
  // Val stops at the closing parenthesis, so "Left = Char(9)" gives 9.
  return basic::CInt(basic::Val(paren == std::string::npos ? Line : Line.substr(paren + 1)));
}

std::string QuotedValue(const std::string& Line) {
  size_t quote = Line.find('"');
  std::string rest = quote == std::string::npos ? Line : Line.substr(quote + 1);
  // The last character is taken to be the closing quote; quotes inside the text stay.
  if (!rest.empty()) rest.pop_back();
  return rest;
}

int BlockLevel(const std::string& Line) { return int(std::count(Line.begin(), Line.end(), '\t')); }

bool IsFastLoad(const std::string& FirstBytes) {
  // The length is given because the last byte is 0 and would otherwise be lost from the
  // comparison.
  return FirstBytes.size() >= 4 && FirstBytes.compare(0, 4, std::string("\xFC\x08\x01\x00", 4)) == 0;
}

void ReadFormProperty(const std::string& Line, VbFormProps& Form) {
  const auto* rule = RuleFor(Line, kFormRules);
  // Lines without a rule, END among them, change nothing.
  if (!rule || rule->keep == Keep::Ignored) return;
  if (rule->keep == Keep::Caption) {
    Form.Caption = QuotedValue(Line);
    return;
  }
  int16_t v = ValueOf(Line, rule->syntax);
  // The file counts positions from 0 and the screen from 1: a form with Left 9 stands at column
  // 10.
  Form.*(rule->member) = rule->keep == Keep::PlusOne ? Clamp16(int(v) + 1) : v;
}

void ReadControlProperty(const std::string& Line, VbState& State) {
  const auto* rule = RuleFor(Line, kControlRules);
  if (!rule || rule->keep == Keep::Ignored) return;
  VbControlProps& c = State.Control;
  if (rule->keep == Keep::Caption) {
    c.Caption = QuotedValue(Line);
    size_t amp = c.Caption.find('&');
    // Only the first & goes, the mark of the access key; "Save && Exit" keeps one.
    if (amp != std::string::npos) c.Caption.erase(amp, 1);
    return;
  }
  int v = ValueOf(Line, rule->syntax);
  switch (rule->keep) {
    case Keep::PlusOne: v += 1; break;
    // The form's Left already counts from 1, and the extra 1 steps inside its edge: on a form at
    // column 10, a control with Left 4 and no frame offset lands at 10 + 0 + 4 + 1 = 15. The
    // form's properties must therefore be read before any control's.
    case Keep::Column: v += State.Form.Left + State.FrameCol + 1; break;
    case Keep::Row: v += State.Form.Top + State.FrameRow + 1; break;
    default: break;
  }
  c.*(rule->member) = Clamp16(v);
}

std::vector<std::string> ReadVbLines(int16_t Handle) {
  // Element 0 stays empty, so the lines count from 1; the scan relies on this.
  std::vector<std::string> lines(1);
  std::string buffer(kVbLineBuffer, ' ');
  while (int(lines.size()) <= kVbMaxLines) {
    std::string line = routines::FileLineInput(Handle, buffer);
    if (routines::DOSError()) {
      int16_t err = routines::WhichError();
      // Cleared so that the test after the next read sees only that read's error.
      routines::SetErrorCode(0);
      // A line longer than the buffer comes in pieces; anything else ends it.
      if (err != routines::DosErrorMap[routines::kCondBufferSmall]) break;
    }
    lines.push_back(line);
    // TABs are not trimmed, so the indented END of a nested block does not match and only the
    // outermost one stops the reading.
    if (TrimBlanksAndNuls(line) == "END") break;
  }
  return lines;
}

int16_t PreselectMode(int16_t DisplayCode, int16_t Bottom) {
  // Takes the mode with the fewest rows that still hold the form's bottom row, which is why option
  // 3 (30 rows) is tried before option 2 (43). Bottom row 28 gives option 3, but option 2 under
  // display code 5; 0 means that no mode is tall enough.
  if (DisplayCode == 5) return Bottom <= 25 ? 1 : Bottom <= 43 ? 2 : 0;
  return Bottom <= 25 ? 1 : Bottom <= 30 ? 3 : Bottom <= 43 ? 2 : Bottom <= 60 ? 4 : 0;
}

int16_t AskVbScreenMode(int16_t DisplayCode, int16_t Bottom) {
  int16_t preselect = PreselectMode(DisplayCode, Bottom);
  if (preselect == 0) {
    ShowVbMessage("This form is too big to display!");
    return 0;
  }
  return AskScreenMode(DisplayCode, preselect);
}

bool SetVbScreenMode(int16_t Option, VbState& State) {
  const designer::GraphicsMode& m = designer::kGraphicsModes[size_t(std::clamp<int16_t>(Option, 1, 4) - 1)];
  routines::HideCursor();
  // The mode's sizes go into the state only after the switch worked; on failure the screen is put
  // back to text so that a message box can be shown.
  if (!designer::EnterGraphicsMode(m)) {
    basic::Screen(0);
    return false;
  }
  State.TextLines = m.lines;
  State.CellHeight = m.cell;
  State.DisplayCode = m.display;
  return true;
}

bool ScanVbForm(const std::vector<std::string>& Lines, VbState& State, VbModeChoice Choose) {
  const int n = int(Lines.size()) - 1;
  bool painted = false;
  std::string kind, name;
  for (int i = 1; i <= n;) {
    const std::string& line = Lines[size_t(i)];
    if (!HasBegin(line)) {
      ++i;
      continue;
    }
    SplitBeginLine(line, kind, name);
    if (kind.empty()) {
      ++i;
      continue;
    }
    // A control directly on the form has no frame around it; deeper blocks keep the frame offsets
    // in force.
    if (BlockLevel(line) == 1) State.FrameCol = State.FrameRow = 0;
    std::string upper = basic::UCase(kind);
    int j = i + 1;
    if (upper == "FORM" || upper == "MDIFORM") {
      // A block's own properties run up to the next BEGIN, where the outer loop then goes on.
      for (; j <= n && !HasBegin(Lines[size_t(j)]); ++j) ReadFormProperty(Lines[size_t(j)], State.Form);
      VbFormProps& f = State.Form;
      // A form must lie on the screen's 80 columns and below its top edge.
      f.Top = std::max<int16_t>(f.Top, 1);
      f.Left = std::clamp<int16_t>(f.Left, 1, 79);
      // Left 70 allows at most 11 columns, 70 to 80. Left stops at 79 so that the minimum width of
      // 2 always fits.
      f.Width = std::clamp<int16_t>(f.Width, 2, int16_t(81 - f.Left));
      f.Height = std::max<int16_t>(f.Height, 2);
      // The last row the form covers: Top 3 with Height 10 ends at row 12.
      int16_t option = Choose(formrt::Settings()[slot::kDisplayCode], Clamp16(int(f.Top) + f.Height - 1));
      if (option < 1 || option > 4) return false;
      if (!SetVbScreenMode(option, State)) {
        // Only an EGA or a VGA has the 16-colour modes a form is painted in.
        ShowVbMessage("This display cannot show the chosen screen mode!");
        return false;
      }
      PaintVbForm(State);
      painted = true;
    } else {
      for (; j <= n && !HasBegin(Lines[size_t(j)]); ++j) ReadControlProperty(Lines[size_t(j)], State);
      // A control that comes before any form is read but not painted, as there is no screen mode
      // or origin for it yet.
      if (painted) PaintVbControl(kind, name, State);
    }
    i = j;
  }
  // False when no form block was found, so nothing gets finished.
  return painted;
}

void ShowVbMessage(const std::string& Message) { Box("", {"< OK >"}, {Message}); }

void ConvertVbForm() {
  VbState& st = Vb();
  for (;;) {
    BlueBackground();
    // Left over from the pass before and reported only now, when the text screen is back for the
    // box.
    if (st.Duplicates) {
      st.Duplicates = false;
      Box(" Field Name Error ", {"< OK >"}, kDuplicateText);
    }
    StatusLine("Make sure your VBDOS .FRM files are saved in text format before converting.");
    Dialog opt;
    opt.style = 101;
    opt.lines = {" VBDos to VLX Conversion Utility ",
                 "< OK >",
                 "< Cancel >",
                 "{50} VBDOS .FRM file:",
                 "{50} VLX file name:",
                 "[ ] Ignore non-supported VBDOS field types",
                 "[ ] Emulate text mode",
                 "[ ] Use fixed-length string fields",
                 "[ ] Ignore controls with Visible property set to 0"};
    // These follow the order of opt.lines, and the answers are read back below by the same
    // indexes, 3 to 8; a new line has to be added in all three places.
    opt.answers = {"", "", "", g_vb_name, g_vlx_name + ".FRM", Mark(st.Options.IgnoreUnsupported),
                   Mark(st.Options.EmulateText), Mark(st.Options.FixedStrings), Mark(st.Options.IgnoreInvisible)};
    if (opt.Run() == kDlgCancelled) {
      basic::Color(g_start_fg, g_start_bg);
      basic::Cls();
      routines::HideCursor();
      return;
    }
    // Taken over before any check, so a pass that fails further down shows the same choices again.
    st.Options.IgnoreUnsupported = Marked(opt.answers[5]);
    st.Options.EmulateText = Marked(opt.answers[6]);
    st.Options.FixedStrings = Marked(opt.answers[7]);
    st.Options.IgnoreInvisible = Marked(opt.answers[8]);
    g_vb_name = Trim(opt.answers[3]);
    std::string drive, path, name, ext;
    SplitFileSpec(g_vb_name, drive, path, name, ext);
    // Whatever extension was typed is replaced by .FRM.
    std::string source = drive + path + name + ".FRM";
    if (!routines::FileExists(source)) {
      routines::SetErrorCode(0);
      ShowVbMessage("Cannot find " + source);
      continue;
    }
    std::string vlx = designer::StripExtension(Trim(opt.answers[4]));
    if (Trim(vlx).empty()) {
      ShowVbMessage("Please enter a VLX file name!");
      continue;
    }
    // Stored only after the blank test, so the next dialog never offers an empty name.
    g_vlx_name = vlx;
    if (routines::FileExists(vlx + ".FRM")) {
      if (Box("", {"< OK >", "< Cancel >"}, {"File already exists, overwrite?"}) != 1) continue;
    }
    // A target that does not exist yet may leave an error behind, which must not be mistaken for a
    // failure of the open below.
    routines::SetErrorCode(0);
    int16_t h = 0;
    routines::FileOpenRead(source, h);
    if (routines::DOSError()) {
      basic::BeepStmt();
      ShowVbMessage(routines::ErrorMsg(routines::WhichError()));
      routines::SetErrorCode(0);
      continue;
    }
    std::string buffer(kVbLineBuffer, ' ');
    // Read only to test the format. ReadVbLines continues from here, so this line is not among the
    // scanned ones.
    std::string first = routines::FileLineInput(h, buffer);
    routines::SetErrorCode(0);
    if (IsFastLoad(first)) {
      routines::FileClose(h);
      Box("", {"< OK >"},
          {"Cannot process VBDOS fast load/fast save format!", "Re-save your form as text before attempting conversion."});
      continue;
    }
    StatusLine("Reading VBDOS .FRM file...");
    std::vector<std::string> lines = ReadVbLines(h);
    routines::FileClose(h);
    routines::SetErrorCode(0);
    // Every pass starts with blank records, or fields of the form before would turn up in this
    // one.
    st.Records.assign(kVbRecords, formrt::FieldInfoG{});
    if (!ScanVbForm(lines, st)) continue;
    int16_t err = FinishVbForm(vlx, st);
    if (err) {
      // A failed pass reports its own error only, not duplicate names as well.
      st.Duplicates = false;
      basic::Screen(0);
      ShowVbMessage(routines::ErrorMsg(err));
      routines::SetErrorCode(0);
      continue;
    }
    basic::Print("Conversion Complete! Press a key to continue...", true);
    // Holds the painted form on screen; the next pass begins by switching back to text mode.
    designer::WaitKey();
  }
}

void StartVbConvert() {
  // Every start begins with empty properties and the first pass's names.
  g_state = VbState{};
  g_vb_name.clear();
  g_vlx_name = "New";
  // No way of finding the Hercules driver is known, so it never counts as loaded.
  if (!StartConverter("You must run QBHERC.COM before running this program.", 1, 1)) return;
  // Has to be read before the conversation starts, because its background covers the whole screen.
  const uint8_t attr = AttributeAtCursor();
  g_start_fg = int16_t(attr & 0x0F);
  // Three bits only, so the blink bit is dropped: 9Fh gives foreground 15 and background 1.
  g_start_bg = int16_t((attr >> 4) & 0x07);
  ConvertVbForm();
}

int VbdosvlxProgram(const std::string&) {
  StartVbConvert();
  return 0;
}

}  // namespace converters
