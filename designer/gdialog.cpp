// GDIALOG: the dialog engine every designer dialog runs on, its single-line
// editor, and the message boxes built on it. The engine owns the geometry of
// the open dialog, its focus, the copies of the values that Esc and cancel
// buttons give back, and the hit rectangle and hot-key letter of each element.
#include "designer/gdialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "designer/formdef.h"
#include "formrt/gfxops.h"
#include "formrt/listbox.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "formrt/vledits.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace designer {

namespace {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

constexpr int16_t kFaceColor = 7;
constexpr int16_t kDialogColors = 0x0700;   // black on the dialog's grey
// Every other bit is set, so a line in this style shows alternate pixels.
constexpr int16_t kDotted = 0x5555;
constexpr char kEsc = 27, kTab = 9, kEnter = 13;

// Extended keys travel as two characters, a NUL and then the scan code. Ordinary keys are one
// character, so the length of a key string tells the two kinds apart.
std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
constexpr int kScanShiftTab = 0x0F, kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B,
              kScanRight = 0x4D, kScanHome = 0x47, kScanEnd = 0x4F, kScanIns = 0x52,
              kScanDel = 0x53;

// Letters of the Alt scan codes 16 to 50.
constexpr char kAltLetters[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

// Coordinates are worked out in int and narrowed here. A value out of range sticks at the limit
// instead of wrapping to the other side of the screen.
int16_t S(int v) { return int16_t(std::clamp(v, -32768, 32767)); }


// Without a line count in the settings, the BIOS data area supplies it. The byte at 84h holds the
// number of the last row, so 24 there means 25 lines.
int TextLines() {
  int n = Settings()[slot::kTextLines];
  if (n <= 0) n = pc::Peek(pc::kBdaSeg, 0x84) + 1;
  return n;
}

std::string Trim(const std::string& s) { return basic::LTrim(basic::RTrim(s)); }

// The letter of an Alt key, or 0.
char AltLetter(const std::string& key) {
  // The table starts at scan code 16: code 30 gives index 14, an "A", and code 44 gives index 28,
  // a "Z". The blanks fill the codes between the keyboard rows and come back as 0, which callers
  // read as "no letter".
  if (key.size() != 2 || key[0] != '\0') return 0;
  int scan = static_cast<unsigned char>(key[1]);
  if (scan < 16 || scan > 50) return 0;
  char c = kAltLetters[scan - 16];
  return c == ' ' ? 0 : c;
}

// ---- The keyboard ring ---------------------------------------------------------

constexpr uint16_t kBdaHead = 0x1A, kBdaTail = 0x1C, kBdaStart = 0x80, kBdaEnd = 0x82;

// The BIOS data area keeps words low byte first. SetBdaWord writes them in the same order.
uint16_t BdaWord(uint16_t off) {
  return uint16_t(pc::Peek(pc::kBdaSeg, off) | (pc::Peek(pc::kBdaSeg, uint16_t(off + 1)) << 8));
}
void SetBdaWord(uint16_t off, uint16_t v) {
  pc::Poke(pc::kBdaSeg, off, uint8_t(v));
  pc::Poke(pc::kBdaSeg, uint16_t(off + 1), uint8_t(v >> 8));
}

// Puts a key in front of the waiting ones, so that it is read next even when
// the user has typed ahead. A full ring drops it.
void PushKeyFront(const std::string& key) {
  // An empty key is ignored, so the editors can hand over their exit key without asking first
  // whether there is one.
  if (key.empty()) return;
  // A ring entry has the character in the low byte and the scan code in the high byte. An extended
  // key becomes scan code and zero; an ordinary key goes in with scan code 0.
  uint16_t word = key[0] == '\0' && key.size() > 1 ? uint16_t(static_cast<unsigned char>(key[1]) << 8)
                                                   : uint16_t(static_cast<unsigned char>(key[0]));
  uint16_t start = BdaWord(kBdaStart), end = BdaWord(kBdaEnd);
  // The ring limits stored in the BIOS data area are used only when they make sense; otherwise the
  // standard ring of 16 words from 1Eh to 3Eh is assumed.
  if (start < 0x1E || end <= start + 2 || end > 0x100) {
    start = 0x1E;
    end = 0x3E;
  }
  uint16_t head = BdaWord(kBdaHead), tail = BdaWord(kBdaTail);
  if (head < start || head >= end) return;
  // The new key goes into the word before the head, wrapping at the start: with the head at 1Eh it
  // lands at 3Ch. If that word is the tail, the ring is full, because head equal to tail has to
  // keep meaning "empty".
  uint16_t before = head == start ? uint16_t(end - 2) : uint16_t(head - 2);
  if (before == tail) return;
  // The word is stored before the head moves onto it, so the head does not point at an unfilled
  // entry.
  SetBdaWord(before, word);
  SetBdaWord(kBdaHead, before);
}

// Letters are raised to capitals because the hot-key tables hold capitals. LineEditG reads
// basic::Inkey directly instead, so typed text keeps its case.
std::string ReadKey() {
  std::string k = basic::Inkey();
  if (k.size() == 1) k[0] = char(std::toupper(static_cast<unsigned char>(k[0])));
  return k;
}

// Bit 0 is the left button. Callers test the other two together with the mask 6 and treat them as
// Esc.
int MouseButtonsNow() {
  int16_t x = 0, y = 0, b = 0;
  routines::MouseState(x, y, b);
  return b;
}

// Until no mouse button and no key is held.
void WaitRelease() {
  while (MouseButtonsNow() != 0 || routines::KeyIsDown() != 0) {
  }
}

// Drops waiting keys until none waits and none is held.
void ClearInput() {
  // One waiting key is taken per pass. A key still held down keeps the loop going, since its
  // auto-repeat would fill the ring again.
  for (;;) {
    bool any = !basic::Inkey().empty();
    if (!any && routines::KeyIsDown() == 0) break;
  }
}

// ---- Small drawing steps --------------------------------------------------------

void Frame(int x1, int y1, int x2, int y2, bool raised) {
  int16_t r = S(x2);
  formrt::Draw3DFrame(S(x1), S(y1), r, S(y2), raised ? 1 : 0);
}

void Fill(int x1, int y1, int x2, int y2, int colour) {
  routines::FillRectG(S(x1), S(y1), S(x2), S(y2), S(colour));
}

void Line(int x1, int y1, int x2, int y2, int colour) {
  routines::DrawLine(S(x1), S(y1), S(x2), S(y2), S(colour));
}

// The hot-key mark of the character at text column col whose cell starts at
// pixel row top: in 8-pixel cells the character again in white, else a line
// under it.
void HotKeyMark(int top, int col, char ch, int underline_y) {
  // An 8-pixel cell leaves no free row for an underline, hence the second way of marking. The
  // underline is 7 pixels wide: column 3 gives pixels 16 to 22.
  if (CellHeight() == 8) {
    routines::GraphicsPrintAtYClear(S(top), S(col), std::string(1, ch), 15);
  } else {
    Line((col - 1) * 8, underline_y, (col - 1) * 8 + 6, underline_y, 0);
  }
}

// A filled disc (the option button's dot).
void Disc(int cx, int cy, int r, int colour) {
  // One horizontal line per pixel row, its half width the rounded root of r² - dy². For r = 3 the
  // half widths from the middle row outwards are 3, 3, 2 and 0.
  for (int dy = -r; dy <= r; ++dy) {
    int dx = int(std::sqrt(double(r * r - dy * dy)) + 0.5);
    Line(cx - dx, cy + dy, cx + dx, cy + dy, colour);
  }
}

// ---- The open dialog -----------------------------------------------------------

struct Rect {
  // The default rectangle is empty, so an element that was given no hit area cannot be clicked.
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;   // inclusive; empty when x1 < x0
  bool Has(int x, int y) const { return x1 >= x0 && x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// State of the dialog on screen, kept between calls of DialogBoxG so that a polled dialog can go
// on where it stopped. Open resets it as a whole. The vectors indexed by element have an unused
// entry 0, in step with the title record of the caller's items.
struct Dialog {
  // c is the cell height in pixels. L and T are the left column and top row, and like rows and
  // width they count text cells.
  int c = 14, L = 0, T = 0, rows = 0, width = 0;
  // The edges of the body in pixels. p is the extra space at the title, 4 pixels in 8-pixel cells
  // and 0 otherwise.
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0, p = 0;
  // The saved screen area mixes units: columns and width count bytes of 8 pixels, row and height
  // count pixel rows.
  int save_col = 1, save_row = 0, save_w = 0, save_h = 0;
  uint16_t save_seg = kDialogSaveSeg;
  // modal decides who puts the screen back: EndDialog does it for a modal dialog, while a polled
  // one stays visible until the caller sends kDlgClose.
  bool saved = false, modal = false;
  int focus = 0;
  int marked = 0;            // the button carrying the default outline
  bool marked_dotted = false;
  // Two levels of undo. restore is what Esc gives back, and each editor writes its result into it,
  // so finished fields survive Esc while check marks and options set since then do not. opening is
  // untouched after Open and is what a button of the cancel group gives back.
  std::vector<std::string> restore, opening;
  std::vector<int16_t> opening_sel;
  std::vector<Rect> hit;
  std::vector<char> hot;             // per element, 0 for none
  std::vector<int16_t> hot_keys;     // 1 to n: the letters, for the editors
  bool edit_pending = false;         // the focus reached an editor; run it next
  bool edit_by_mouse = false;
  int click_x = 0, click_y = 0;
  bool click_pending = false;        // an editor ended by a click elsewhere
};
// There is a single dialog state. A message box opened over a polled dialog therefore has to set
// this state aside and put it back, which DialogBoxG does.
pc::ProgramLocal<Dialog> g_dialog;

// The mode outlives a single field: Ins pressed in one text box still holds in the next.
pc::ProgramLocal<int16_t> g_overwrite;         // LineEditG starts in insert mode
pc::ProgramLocal<int32_t> g_blink_tick;

// The caller's arrays and the dialog state bound together for one call of DialogBoxG. All members
// are references, so changes to values, choice and action reach the caller directly.
struct Run {
  Dialog& d;
  int16_t& choice;
  std::vector<DlgItem>& dlg;
  std::vector<std::string>& val;
  std::vector<std::string>& list;
  int16_t& action;
};

// Element 0 holds the title, so the controls are numbered 1 to Count.
int Count(const Run& r) { return int(r.dlg.size()) - 1; }

// The blanks before a box's "<" are part of its caption: they line the
// fields of a dialog up. Other texts lose the padding of their fixed length.
std::string Caption(const DlgItem& e) {
  // In the three editor types the text carries an input code after "<". "Name:   <12" has the
  // caption "Name:   ", 8 characters long, and the field starts right behind them. The 12 is read
  // by InputCode.
  std::string t = e.Text.substr(0, kDlgTextLen);
  if (e.Type == kDlgTextBox || e.Type == kDlgListBox || e.Type == kDlgMultiLine) {
    size_t lt = t.find('<');
    if (lt != std::string::npos) return t.substr(0, lt);
  }
  return basic::RTrim(t);
}

// Rows and columns of elements count from 1 inside the dialog: with T = 8, row 1 is screen row 8.
int AbsRow(const Dialog& d, const DlgItem& e) { return d.T - 1 + e.Row; }
int AbsCol(const Dialog& d, const DlgItem& e) { return d.L - 1 + e.Col; }
int CellTop(const Dialog& d, int row) { return (row - 1) * d.c; }

// Buttons are placed in pixels, not in cells. With L = 30 and Col = 16 the left edge is at 29 * 8
// + 16 - 8 = 240.
int ButtonX(const Dialog& d, const DlgItem& e) { return (d.L - 1) * 8 + e.Col - 8; }
int ButtonY(const Dialog& d, const DlgItem& e) { return (d.T - 2) * d.c + e.Row; }

int OptionRadius(int c) { return c == 14 ? 7 : c == 8 ? 4 : 6; }

bool IsEditor(int16_t type) { return type == kDlgTextBox || type == kDlgListBox || type == kDlgMultiLine; }
// The range test relies on the type constants from kDlgCheckBox to kDlgListBox being numbered in a
// row. Open uses the same range to find the first focus.
bool TakesTab(int16_t type) { return (type >= kDlgCheckBox && type <= kDlgListBox) || type == kDlgButton || type == kDlgMultiLine; }

// Finds the extent of all elements in text cells, centres the dialog and derives its pixel edges.
// It has to run before SaveScreen and any drawing, which all take their positions from here.
void Layout(Run& r) {
  Dialog& d = r.d;
  d.c = CellHeight();
  const int c = d.c, n = Count(r);
  int rows = 0, min_rows = 0, width = 0;
  for (int i = 1; i <= n; ++i) {
    const DlgItem& e = r.dlg[size_t(i)];
    int caption = int(Caption(e).size());
    int last_row = 0, last_col = 0;
    switch (e.Type) {
      case kDlgCheckBox: case kDlgOption: case kDlgTextBox: case kDlgFrame:
        last_row = e.Row + e.High;
        break;
      case kDlgMultiLine: last_row = e.Row + e.High - 1; break;
      // A label's Row is in pixels, so it is turned into a text row: with 14-pixel cells, Row 21
      // gives 21 / 14 + 1 = 2.
      case kDlgLabel: last_row = e.Row / c + 1; break;
      // Pixels again: Row 49 and High 22 in 14-pixel cells give (49 + 22 - 1) / 14 - 1 = 4.
      case kDlgButton: last_row = (e.Row + e.High - c / 8) / c - 1; break;
      case kDlgListBox: min_rows = std::max(min_rows, e.High + e.Row - 1); break;
      default: break;
    }
    switch (e.Type) {
      case kDlgCheckBox: case kDlgOption: case kDlgLabel: case kDlgMultiLine:
        last_col = e.Col + caption + e.Wide + 1;
        break;
      case kDlgTextBox: last_col = e.Col + int(basic::RTrim(e.Text.substr(0, kDlgTextLen)).size()) + e.Wide - 1; break;
      case kDlgFrame: last_col = e.Col + e.Wide + 1; break;
      case kDlgButton: last_col = (e.Col + e.Wide) / 8 + 1; break;
      // The first list item sets the width of the box, as in ListWidth. A list with no item counts
      // as width 0 here.
      case kDlgListBox: last_col = e.Col + (r.list.size() > 1 ? int(r.list[1].size()) : 0) + 2; break;
      default: break;
    }
    rows = std::max(rows, last_row);
    width = std::max(width, last_col);
  }
  d.rows = std::max(rows, min_rows);
  d.width = width;
  // A width of 40 gives L = 22, x1 = 160 and x2 = 488. On 25 lines, 9 rows give T = 12 - 4 = 8,
  // and with 14-pixel cells y1 = 91 and y2 = 235.
  d.L = 42 - d.width / 2;
  d.T = TextLines() / 2 - d.rows / 2;
  d.x1 = d.L * 8 - 16;
  d.x2 = d.L * 8 + d.width * 8 - 8;
  d.y1 = c * d.T - c - c / 2;
  d.y2 = c * d.rows + c + d.y1 + 4;
  d.p = c == 8 ? 4 : 0;
}

// Where a dialog's screen goes: AA00h, or right after the copy of a polled
// dialog still open beneath it while that leaves room below B000h.
uint16_t SaveSegFor(const Dialog* below, int bytes) {
  if (below == nullptr) return kDialogSaveSeg;
  // The size is rounded up to whole 16-byte paragraphs, because a segment can only start on one:
  // 44 by 170 bytes is 7480, which takes 468 paragraphs.
  uint32_t seg = below->save_seg + (uint32_t(below->save_w) * uint32_t(below->save_h) + 15) / 16;
  return seg * 16 + uint32_t(bytes) <= 0xB0000u ? uint16_t(seg) : kDialogSaveSeg;
}

void SaveScreen(Dialog& d, const Dialog* below) {
  // The area takes in the title bar above the body and the shadow below it. With y1 = 91, y2 = 235
  // and 14-pixel cells it runs from row 77 for 172 rows, to row 248; the shadow ends at 245.
  int row = d.y1 - d.c - d.p, h = 2 * d.c + d.y2 + 2 * d.p - d.y1;
  // A dialog reaching above the screen is saved from row 0, and the height shrinks by the rows cut
  // off.
  if (row < 0) {
    h += row;
    row = 0;
  }
  // Two columns left of L and width + 4 in all hold the frame and the shadow. What is cut off at
  // the left edge comes off the width too, and the next line stops the area at the right edge of
  // the screen.
  int col = std::max(d.L - 2, 1), w = d.width + 4 - (col - (d.L - 2));
  w = std::min(w, routines::kRowBytes - col + 1);
  d.save_col = col;
  d.save_row = row;
  d.save_w = w;
  d.save_h = h;
  d.save_seg = SaveSegFor(below, std::max(w, 0) * std::max(h, 0));
  routines::SaveRestoreVideoSeg(S(col), S(row), S(w), S(h), d.save_seg, 0);
  d.saved = true;
}

void RestoreScreen(Dialog& d) {
  // The flag makes a second call harmless: once restored, the old copy is not painted over newer
  // screen contents.
  if (!d.saved) return;
  routines::SaveRestoreVideoSeg(S(d.save_col), S(d.save_row), S(d.save_w), S(d.save_h), d.save_seg, 1);
  d.saved = false;
}

void DrawBody(Run& r) {
  Dialog& d = r.d;
  const int c = d.c;
  // The shadow is drawn first, as one strip on the right and one at the bottom. The body then
  // covers their inner parts, so only the 10-pixel offset remains visible.
  Fill(d.x2, d.y1 - c + 8, d.x2 + 10, d.y2 + 10, 0);
  Fill(d.x1 + 4, d.y2, d.x2 + 10, d.y2 + 10, 0);
  Fill(d.x1 - 4, d.y1 - c - d.p, d.x2 + 4, d.y2 + 4, kFaceColor);
  Frame(d.x1 - 4, d.y1 - c - d.p, d.x2 + 4, d.y2 + 4, true);
  Frame(d.x1, d.y1 - d.p + 2, d.x2, d.y2, false);
  Frame(d.x1 + 3, d.y1 - d.p + 4, d.x2 - 3, d.y2 - 3, false);
  // The title is centred on the same column 42 as the dialog in Layout: 10 characters start at
  // column 37.
  std::string title = r.dlg.empty() ? std::string() : Trim(r.dlg[0].Text.substr(0, kDlgTextLen));
  if (!title.empty())
    routines::GraphicsPrintAtY(S(d.y1 - c - d.p + 2), S(42 - int(title.size()) / 2), title, kDialogColors);
}

// After the elements: the line samples lie in the blanks of option captions,
// which print their background.
void DrawIcon(Run& r, int16_t icon) {
  // DrawMsgIcon takes its arguments by reference, so it gets copies and not the dialog's own
  // fields.
  int16_t x = S(r.d.x1), y = S(r.d.y1), kind = icon;
  DrawMsgIcon(x, y, kind);
}

// ---- Elements -----------------------------------------------------------------

void DrawCheckMark(const Dialog& d, int i, bool checked) {
  // The square is placed from the hit rectangle, so DrawElement must have set that first. Only the
  // inside is cleared, which leaves the border of the box standing.
  const Rect& h = d.hit[size_t(i)];
  int s = d.c == 8 ? 8 : 10, top = h.y0 + (d.c == 8 ? 1 : 2);
  Fill(h.x0 + 1, top + 1, h.x0 + s - 2, top + s - 2, kFaceColor);
  if (checked) {
    Line(h.x0 + 1, top + 1, h.x0 + s - 2, top + s - 2, 0);
    Line(h.x0 + s - 2, top + 1, h.x0 + 1, top + s - 2, 0);
  }
}

void OptionCentre(const Dialog& d, const DlgItem& e, int& cx, int& cy) {
  // For column 10 and row 5 with 14-pixel cells the centre is at 72, 62. DrawElement,
  // DrawOptionDot and ChooseOption all take it from here, so that ring and dot stay concentric.
  cx = AbsCol(d, e) * 8 - 8;
  cy = AbsRow(d, e) * d.c - (d.c == 8 ? 5 : 8);
}

void DrawOptionDot(const Dialog& d, const DlgItem& e, bool chosen) {
  int cx = 0, cy = 0;
  OptionCentre(d, e, cx, cy);
  // A dot is removed by painting the same disc in the face colour, which leaves the ring alone.
  Disc(cx, cy, OptionRadius(d.c) / 2, chosen ? 0 : kFaceColor);
}

// Where an edit field starts (text column) and its pixel rectangle.
int FieldCol(const Dialog& d, const DlgItem& e) { return AbsCol(d, e) + int(Caption(e).size()); }

// Always exactly wide characters, cut or padded with blanks. LineEditG takes the length of its
// field from the text it is given, so the padding is what makes room for typing.
std::string Fit(const std::string& v, int wide) {
  std::string s = v.substr(0, size_t(std::max(wide, 0)));
  s.resize(size_t(std::max(wide, 0)), ' ');
  return s;
}

int16_t ListWidth(const Run& r) { return S(std::max<int>(r.list.size() > 1 ? int(r.list[1].size()) : 1, 1)); }

// A multi-line box has no list, so its ListSel serves as the number of lines it may hold; 0 stands
// for 6.
int NoteLineCount(const DlgItem& e) { return e.ListSel == 0 ? 6 : std::max<int>(e.ListSel, 1); }

// The value of a multi-line box as lines of the box's wrap width, for
// showing it while the editor is not open.
routines::StrArray WrapForShow(const std::string& value, int wrap, int count) {
  // Lines are numbered from 1, as the editing routines expect, so one more entry is allocated.
  // Lines beyond count are still worked out but dropped in flush.
  routines::StrArray lines(size_t(count) + 1);
  int at = 1;
  std::string cur;
  auto flush = [&] {
    if (at <= count) lines[size_t(at)] = cur;
    ++at;
    cur.clear();
  };
  std::string word;
  auto place = [&] {
    if (word.empty()) return;
    // The blank between words counts. At a wrap of 10, "one two three" breaks before "three",
    // since 7 + 1 + 5 is 13. A word longer than the wrap gets a line of its own and is not split.
    if (!cur.empty() && int(cur.size() + 1 + word.size()) > wrap) flush();
    cur += (cur.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char ch : value) {
    // A paragraph mark ends the line even when it is empty, so two marks in a row show a blank
    // line. Runs of blanks, in contrast, collapse into one.
    if (ch == formrt::kParagraphMark) {
      place();
      flush();
    } else if (ch == ' ') {
      place();
    } else {
      word += ch;
    }
  }
  place();
  if (!cur.empty()) flush();
  return lines;
}

void ShowNotes(Run& r, int i) {
  Dialog& d = r.d;
  const DlgItem& e = r.dlg[size_t(i)];
  // The wrap is two columns narrower than the box, the same as WrapCol in RunMultiLine, so that
  // closed and open box break their lines at the same width.
  routines::StrArray lines = WrapForShow(r.val[size_t(i)], std::max(e.Wide - 2, 1), NoteLineCount(e));
  basic::Locate(AbsRow(d, e), FieldCol(d, e));
  formrt::ShowEditLines(lines, 1, e.High, 1, e.Wide, kDialogColors);
}

// Draws one element and records its hit rectangle on the way; clicking works only on what was
// drawn here. Labels and frames leave the rectangle empty and so let clicks pass to no one.
void DrawElement(Run& r, int i) {
  Dialog& d = r.d;
  const DlgItem& e = r.dlg[size_t(i)];
  const int c = d.c;
  const std::string cap = Caption(e);
  const int row = AbsRow(d, e), col = AbsCol(d, e), top = CellTop(d, row);
  const std::string& v = r.val[size_t(i)];
  Rect& h = d.hit[size_t(i)];
  h = Rect{};
  int cap_col = col;   // where the hot-key character's caption starts
  int cap_top = top;
  switch (e.Type) {
    case kDlgCheckBox: {
      routines::GraphicsPrint(S(row), S(col + 2), cap, kDialogColors);
      int x = col * 8 - 13;
      // The hit area covers the square, the caption and 12 pixels beyond it, so a click on the
      // text counts as well.
      h = Rect{x, top, x + int(cap.size()) * 8 + 32, top + c - 1};
      int s = c == 8 ? 8 : 10, sq = top + (c == 8 ? 1 : 2);
      routines::DrawBox(S(x), S(sq), S(x + s - 1), S(sq + s - 1), 0);
      DrawCheckMark(d, i, v == "X");
      cap_col = col + 2;
      break;
    }
    case kDlgOption: {
      routines::GraphicsPrint(S(row), S(col + 2), cap, kDialogColors);
      int x = col * 8 - 14;
      h = Rect{x, top, x + int(cap.size()) * 8 + 24, top + c - 1};
      int cx = 0, cy = 0;
      OptionCentre(d, e, cx, cy);
      routines::DrawEllipse(S(cx), S(cy), S(OptionRadius(c)), 0, 0, 0);
      DrawOptionDot(d, e, v == "O");
      cap_col = col + 2;
      break;
    }
    case kDlgTextBox:
    case kDlgMultiLine: {
      if (!cap.empty()) routines::GraphicsPrint(S(row), S(col), cap, kDialogColors);
      int fc = FieldCol(d, e), high = e.Type == kDlgMultiLine ? std::max<int>(e.High, 1) : 1;
      int fx = (fc - 1) * 8;
      h = Rect{fx, top, fx + e.Wide * 8 - 1, top + high * c - 1};
      // A negative Group asks for a field without the sunken frame.
      if (e.Group >= 0) Frame(fx - 2, top - 1, fx + e.Wide * 8 + 1, top + high * c, false);
      if (e.Type == kDlgTextBox)
        routines::GraphicsPrint(S(row), S(fc), Fit(v, e.Wide), kDialogColors);
      else
        ShowNotes(r, i);
      break;
    }
    case kDlgListBox: {
      // A list box has its caption in the row above the list, so the hot-key mark has to move up
      // with it.
      if (!cap.empty()) routines::GraphicsPrint(S(row - 1), S(col), cap, kDialogColors);
      cap_top = CellTop(d, row - 1);
      // The list box routine works on local variables, so drawing leaves the element's ListSel and
      // High alone.
      int16_t width = ListWidth(r), rows = e.High, current = e.ListSel, act = formrt::kListDrawOnly;
      std::string key;
      basic::Locate(row, col);
      formrt::ListBoxG(r.list, current, width, rows, key, d.hot_keys, act);
      // The box and its frame start a byte column left of the items, the
      // scroll bar lies right of them.
      h = Rect{(col - 2) * 8, top - 2, (col + width) * 8 + 16, top + std::max<int>(e.High, 1) * c + 1};
      break;
    }
    case kDlgLabel: {
      std::string t = Trim(e.Text.substr(0, kDlgTextLen));
      if (!t.empty()) routines::GraphicsPrintAtY(S((d.T - 1) * c + e.Row), S(col), t, kDialogColors);
      break;
    }
    case kDlgButton: {
      int x = ButtonX(d, e), y = ButtonY(d, e);
      h = Rect{x, y, x + e.Wide - 1, y + e.High - 1};
      DrawPushButton(S(x), S(y), e.Wide, e.High, cap, 1, e.HotKey);
      break;
    }
    case kDlgFrame: {
      // The frame lines run through the middle of a text row, so that the title, printed on that
      // row with a blank at each side, interrupts the upper line. With T = 8, Row 2 and 14-pixel
      // cells the line is at 119, in the cell from 112 to 125.
      int fx1 = col * 8 - 3, fy1 = (e.Row + d.T - 1) * c - c / 2;
      int fx2 = (e.Wide + col) * 8 - 5;
      int fy2 = (e.Row + d.T - 1 + e.High + 1) * c - c / 2 - (c == 8 ? 2 : 3);
      Frame(fx1, fy1, fx2, fy2, false);
      std::string t = Trim(e.Text.substr(0, kDlgTextLen));
      if (!t.empty()) routines::GraphicsPrintAtY(S(fy1 - c / 2), S(col + 1), " " + t + " ", kDialogColors);
      break;
    }
    default:
      break;
  }
  // Buttons mark their own hot keys.
  if (e.Type != kDlgButton && d.hot[size_t(i)] != 0 && e.HotKey >= 0 && e.HotKey < int(cap.size()))
    HotKeyMark(cap_top, cap_col + e.HotKey, cap[size_t(e.HotKey)], cap_top + c - 2);
}

// ---- Focus and the default button ----------------------------------------------

void CaptionFocus(Run& r, int i, int colour) {
  // Index 0 (no focus yet) and elements without a caption box are passed over. Callers can
  // therefore erase the old focus and draw the new one without looking at the type; erasing is
  // drawing in the face colour.
  if (i < 1 || i > Count(r)) return;
  const DlgItem& e = r.dlg[size_t(i)];
  if (e.Type != kDlgCheckBox && e.Type != kDlgOption) return;
  const Dialog& d = r.d;
  int x = (AbsCol(d, e) + 1) * 8, top = CellTop(d, AbsRow(d, e));
  DrawCutBox(S(x - 2), S(top), S(int(Caption(e).size()) * 8 + 3), S(d.c - 1), kDotted, S(colour));
}

void ButtonMarks(Run& r, int i, bool dotted, int outline_colour, int dotted_colour) {
  if (i < 1 || i > Count(r) || r.dlg[size_t(i)].Type != kDlgButton) return;
  const Dialog& d = r.d;
  const DlgItem& e = r.dlg[size_t(i)];
  int x = ButtonX(d, e), y = ButtonY(d, e);
  // The outline lies one pixel outside the button, so redrawing the button does not wipe it. The
  // dotted box lies inside and does need drawing again.
  DrawCutBox(S(x - 1), S(y - 1), S(e.Wide + 1), S(e.High + 1), -1, S(outline_colour));
  if (dotted) {
    std::string cap = Caption(e);
    // The same centring as in DrawPushButton, which must stay in step or the dotted box misses the
    // caption. For x = 240, Wide 66 and "Cancel" it is (33 + 240 + 8) / 8 - 3 + 1 = 33.
    int col = (e.Wide / 2 + x + 8) / 8 - int(cap.size()) / 2 + 1;
    int ty = y + e.High / 2 - d.c / 2;
    DrawCutBox(S((col - 1) * 8 - 2), S(ty - 1), S(int(cap.size()) * 8 + 3), S(d.c + 1), kDotted,
               S(dotted_colour));
  }
}

void UpdateDefault(Run& r) {
  Dialog& d = r.d;
  // A focused button is the default itself; otherwise element 1 is, which is why dialogs put their
  // main button first. The result also goes into Choice, where Enter finds the button to push.
  bool on_button = d.focus >= 1 && d.focus <= Count(r) && r.dlg[size_t(d.focus)].Type == kDlgButton;
  int target = on_button ? d.focus : 1;
  // The old marks are erased only when the button or its dotted state changes, in the form they
  // were drawn in.
  if (d.marked != 0 && (d.marked != target || d.marked_dotted != on_button))
    ButtonMarks(r, d.marked, d.marked_dotted, kFaceColor, kFaceColor);
  ButtonMarks(r, target, on_button, 0, 8);
  d.marked = target;
  d.marked_dotted = on_button;
  r.choice = int16_t(target);
}

void SetFocus(Run& r, int i, bool by_mouse = false) {
  Dialog& d = r.d;
  // The old caption box must be erased while d.focus still names the old element, and
  // UpdateDefault needs the new one, hence the order of the steps.
  if (i != d.focus) CaptionFocus(r, d.focus, kFaceColor);
  d.focus = i;
  CaptionFocus(r, i, 0);
  UpdateDefault(r);
  // An editor is not started here but by the next Poll, so that SetFocus returns at once and can
  // be called from any key or click.
  d.edit_pending = IsEditor(r.dlg[size_t(i)].Type);
  d.edit_by_mouse = by_mouse;
}

// The chosen button of i's option group, or i.
int ChosenOf(Run& r, int i) {
  const DlgItem& e = r.dlg[size_t(i)];
  // The focus enters an option group at the button that is on. With none on, the element asked for
  // gets it.
  for (int k = 1; k <= Count(r); ++k)
    if (r.dlg[size_t(k)].Type == kDlgOption && r.dlg[size_t(k)].Group == e.Group && r.val[size_t(k)] == "O")
      return k;
  return i;
}

void MoveFocus(Run& r, int dir) {
  const int n = Count(r), from = r.d.focus;
  const DlgItem& f = r.dlg[size_t(from)];
  int i = from;
  for (int step = 0; step < n; ++step) {
    // Steps through 1 to n in a ring. With n = 5, going back from 1 gives (1 - 1 - 1 + 5) % 5 + 1
    // = 5.
    i = (i - 1 + dir + n) % n + 1;
    const DlgItem& e = r.dlg[size_t(i)];
    if (!TakesTab(e.Type)) continue;
    // Tab leaves an option group as a whole; the arrow keys move within it through StepOption.
    if (e.Type == kDlgOption && f.Type == kDlgOption && e.Group == f.Group && i != from) continue;
    if (i == from) break;
    SetFocus(r, e.Type == kDlgOption ? ChosenOf(r, i) : i);
    return;
  }
  // Nothing else takes the focus: an editor is entered again.
  SetFocus(r, from);
}

// ---- Acting on elements ----------------------------------------------------------

void EndDialog(Run& r) {
  // Setting Action is what ends the modal loop in DialogBoxG and tells a polling caller that the
  // dialog is over.
  r.action = kDlgEnded;
  if (r.d.modal) RestoreScreen(r.d);
}

void PushButton(Run& r, int i) {
  Dialog& d = r.d;
  const DlgItem& e = r.dlg[size_t(i)];
  int x = ButtonX(d, e), y = ButtonY(d, e);
  std::string cap = Caption(e);
  // State 0 shows the button pressed until mouse and keyboard are released; state 1 then draws it
  // raised again. Waiting for the release keeps the same press from acting on whatever comes next.
  DrawPushButton(S(x), S(y), e.Wide, e.High, cap, 0, e.HotKey);
  WaitRelease();
  DrawPushButton(S(x), S(y), e.Wide, e.High, cap, 1, e.HotKey);
  if (d.marked == i) ButtonMarks(r, i, d.marked_dotted, 0, 8);
  routines::TickWait(4);
  r.choice = int16_t(i);
  // A button of the cancel group answers its own number in Choice, but values and list selections
  // go back to those at opening.
  if (e.Group == kDlgCancelGroup) {
    r.val = d.opening;
    for (size_t k = 0; k < r.dlg.size() && k < d.opening_sel.size(); ++k) r.dlg[k].ListSel = d.opening_sel[k];
  }
  EndDialog(r);
}

void Cancel(Run& r) {
  r.choice = kDlgCancelled;
  // Esc is taken out of the input and its release awaited before the dialog goes, so that a held
  // Esc does not also cancel what lies beneath.
  ClearInput();
  WaitRelease();
  r.val = r.d.restore;
  EndDialog(r);
}

void ToggleCheck(Run& r, int i) {
  std::string& v = r.val[size_t(i)];
  // Anything but "X", an empty value included, counts as unchecked and turns into "X".
  v = v == "X" ? " " : "X";
  DrawCheckMark(r.d, i, v == "X");
}

void ChooseOption(Run& r, int i) {
  Dialog& d = r.d;
  const DlgItem& e = r.dlg[size_t(i)];
  int cx = 0, cy = 0;
  OptionCentre(d, e, cx, cy);
  int rad = OptionRadius(d.c);
  // The inner ring is feedback while the left mouse button is held and is erased afterwards in the
  // face colour. From the keyboard the wait ends at once.
  routines::DrawEllipse(S(cx), S(cy), S(rad - 1), 0, 0, 0);
  for (int k = 1; k <= Count(r); ++k) {
    const DlgItem& o = r.dlg[size_t(k)];
    // Clearing the other buttons of the group before setting this one keeps at most one "O" per
    // group, which ChosenOf relies on.
    if (k != i && o.Type == kDlgOption && o.Group == e.Group && r.val[size_t(k)] == "O") {
      r.val[size_t(k)] = " ";
      DrawOptionDot(d, o, false);
    }
  }
  r.val[size_t(i)] = "O";
  DrawOptionDot(d, e, true);
  while (MouseButtonsNow() & 1) {
  }
  routines::DrawEllipse(S(cx), S(cy), S(rad - 1), kFaceColor, 0, 0);
}

// Down/Right (dir 1) or Up/Left (-1) within an option group.
void StepOption(Run& r, int dir) {
  const int n = Count(r), from = r.d.focus;
  const DlgItem& f = r.dlg[size_t(from)];
  int i = from;
  // The search comes back to the starting button after at most n steps. A group with a single
  // button therefore changes nothing.
  for (int step = 0; step < n; ++step) {
    i = (i - 1 + dir + n) % n + 1;
    const DlgItem& e = r.dlg[size_t(i)];
    if (e.Type == kDlgOption && e.Group == f.Group) {
      if (i != from) {
        SetFocus(r, i);
        ChooseOption(r, i);
      }
      return;
    }
  }
}

void RunTextBox(Run& r, int i) {
  Dialog& d = r.d;
  const DlgItem& e = r.dlg[size_t(i)];
  int16_t code = InputCode(e.Text);
  // The stored value is trimmed and padded to the field width for editing, and the padding comes
  // off again afterwards.
  std::string text = Fit(Trim(r.val[size_t(i)]), e.Wide);
  int16_t left = S(FieldCol(d, e)), cursor = 1, buttons = 0;
  // After a click the cursor starts under the mouse: pixel 200 is column 26, and with the field at
  // column 19 that is character 8. The nonzero buttons value also makes LineEditG start without
  // the text selected.
  if (d.edit_by_mouse) {
    buttons = 1;
    cursor = S(d.click_x / 8 + 1 - left + 1);
  }
  basic::Locate(AbsRow(d, e), left);
  std::string exit_key;
  LineEditG(text, left, exit_key, cursor, code, buttons, d.hot_keys);
  r.val[size_t(i)] = basic::RTrim(text);
  d.restore[size_t(i)] = r.val[size_t(i)];
  // 1001 reports a click outside the field. Its position is kept for the next Poll, which acts on
  // the element there. Any other exit key goes back to the front of the ring, so that Poll handles
  // Tab, Enter, Esc and hot keys in one place.
  if (buttons == 1001) {
    int16_t x = 0, y = 0, b = 0;
    routines::MouseState(x, y, b);
    d.click_pending = true;
    d.click_x = x;
    d.click_y = y;
  } else {
    PushKeyFront(exit_key);
  }
}

bool EndsNotes(const Run& r, const std::string& key) {
  if (key == std::string(1, kEsc) || key == std::string(1, kTab) || key == Ext(kScanShiftTab)) return true;
  // Inside the notes a plain letter is text, so only Alt with a letter that belongs to some
  // element leaves the box.
  char alt = AltLetter(key);
  return alt != 0 && std::find(r.d.hot.begin(), r.d.hot.end(), alt) != r.d.hot.end();
}

void RunMultiLine(Run& r, int i) {
  Dialog& d = r.d;
  const DlgItem& e = r.dlg[size_t(i)];
  routines::StrArray lines(size_t(NoteLineCount(e)) + 1);
  lines[1] = r.val[size_t(i)];
  formrt::NoteEditInfo info;
  info.Rows = std::max<int16_t>(e.High, 1);
  info.Cols = e.Wide;
  info.WrapCol = S(e.Wide - 2);
  info.TabSize = 8;
  info.Colors = kDialogColors;
  info.CurLine = 1;
  const Rect box = d.hit[size_t(i)];
  basic::Locate(AbsRow(d, e), FieldCol(d, e));
  std::string key;
  // EditNotesG is called in steps: action 1 once to begin, 3 on each round of the loop, and 5 once
  // at the end, however the loop was left.
  int16_t act = 1;
  formrt::EditNotesG(lines, key, act, info);
  std::string end_key;
  for (;;) {
    if (EndsNotes(r, key)) {
      end_key = key;
      break;
    }
    int16_t mx = 0, my = 0, mb = 0;
    routines::MouseState(mx, my, mb);
    if (mb & 6) {
      end_key = std::string(1, kEsc);
      break;
    }
    if (info.Presses > 0) {
      // The press comes as text cell numbers from 1 and is turned into pixels for the hit test:
      // column 26 is pixel 200. A press inside the box belongs to the editor and does not end it.
      int px = (info.MCol - 1) * 8, py = (info.MRow - 1) * d.c;
      if (!box.Has(px, py)) {
        d.click_pending = true;
        d.click_x = mx;
        d.click_y = my;
        break;
      }
    }
    act = 3;
    formrt::EditNotesG(lines, key, act, info);
  }
  act = 5;
  formrt::EditNotesG(lines, key, act, info);
  // A nonzero input code in the caption asks for a paragraph mark after each line. Without it the
  // lines run together, parted by blanks: "one" and "two" are stored as "one two " and wrapped
  // anew when shown.
  const bool marks = InputCode(e.Text) != 0;
  int last = routines::LastNonEmpty(lines, int(lines.size()) - 1, int(lines.size()) - 1);
  std::string v;
  for (int k = 1; k <= last; ++k) {
    if (lines[size_t(k)].empty()) continue;
    v += lines[size_t(k)] + " ";
    if (marks) v += formrt::kParagraphMark;
  }
  r.val[size_t(i)] = v;
  d.restore[size_t(i)] = v;
  // After a click elsewhere end_key is empty and nothing is pushed.
  PushKeyFront(end_key);
}

// The list's current item shown in (and made the value of) the text box
// that Group names.
void ShowListChoice(Run& r, const DlgItem& e, int16_t current) {
  int g = e.Group;
  // A Group that names no text box means the list stands alone, and the function does nothing. An
  // index outside the list is refused in the same way.
  if (g < 1 || g > Count(r) || r.dlg[size_t(g)].Type != kDlgTextBox) return;
  if (current < 1 || current >= int(r.list.size())) return;
  const DlgItem& t = r.dlg[size_t(g)];
  const Dialog& d = r.d;
  int fc = FieldCol(d, t), top = CellTop(d, AbsRow(d, t));
  Fill((fc - 1) * 8, top, (fc - 1 + t.Wide) * 8 - 1, top + d.c - 1, kFaceColor);
  std::string item = Trim(r.list[size_t(current)]);
  routines::GraphicsPrint(S(AbsRow(d, t)), S(fc), Fit(item, t.Wide), kDialogColors);
  // The text box takes the trimmed item as its value, and restore follows, so that Esc later keeps
  // it.
  r.val[size_t(g)] = item;
  r.d.restore[size_t(g)] = item;
}

void RunListBox(Run& r, int i) {
  Dialog& d = r.d;
  DlgItem& e = r.dlg[size_t(i)];
  int16_t width = ListWidth(r), rows = e.High, current = e.ListSel;
  std::string key;
  basic::Locate(AbsRow(d, e), AbsCol(d, e));
  int16_t act = formrt::kListRefresh;
  formrt::ListBoxG(r.list, current, width, rows, key, d.hot_keys, act);
  int16_t shown = current;
  // The list runs until it reports its end. Each change of the current item is shown in the linked
  // text box at once; shown remembers the last one, so that the box is not redrawn on every poll.
  while (act != formrt::kListEnded) {
    if (current != shown) {
      ShowListChoice(r, e, current);
      shown = current;
    }
    act = formrt::kListPoll;
    formrt::ListBoxG(r.list, current, width, rows, key, d.hot_keys, act);
  }
  // Enter copies the item even when the selection did not move, so the item that was current on
  // entry can be chosen too.
  if (key == std::string(1, kEnter) || current != shown) ShowListChoice(r, e, current);
  e.ListSel = current;
  r.val[size_t(i)] = basic::Str(int16_t(std::abs(current)));
  d.restore[size_t(i)] = r.val[size_t(i)];
  // No key means the mouse ended the list. A click that is still inside the list's rectangle is
  // not passed on.
  if (key.empty()) {
    // Ended by a click elsewhere: the engine acts on it next.
    int16_t x = 0, y = 0, b = 0;
    routines::MouseState(x, y, b);
    if (!d.hit[size_t(i)].Has(x, y)) {
      d.click_pending = true;
      d.click_x = x;
      d.click_y = y;
    }
  }
  PushKeyFront(key);
}

void RunEditor(Run& r, int i) {
  switch (r.dlg[size_t(i)].Type) {
    case kDlgTextBox: RunTextBox(r, i); break;
    case kDlgListBox: RunListBox(r, i); break;
    case kDlgMultiLine: RunMultiLine(r, i); break;
    default: break;
  }
}

// A click, or a hot key acting as one.
void Click(Run& r, int i, bool by_mouse) {
  const DlgItem& e = r.dlg[size_t(i)];
  // The focus moves first, so a button already carries the default marks when it is pushed. For an
  // editor this is all: SetFocus leaves it pending and the next Poll runs it.
  SetFocus(r, i, by_mouse);
  switch (e.Type) {
    case kDlgCheckBox: ToggleCheck(r, i); break;
    case kDlgOption: ChooseOption(r, i); break;
    case kDlgButton: PushButton(r, i); break;
    default: break;
  }
}

int HitElement(const Run& r, int x, int y) {
  // The lowest numbered element wins where rectangles overlap; 0 means that nothing was hit.
  for (int i = 1; i <= Count(r); ++i)
    if (r.d.hit[size_t(i)].Has(x, y)) return i;
  return 0;
}

void HotKey(Run& r, char letter) {
  const int n = Count(r);
  for (int k = 1; k <= n; ++k) {
    // The search starts behind the focus and reaches the focused element last, so pressing a
    // letter shared by several elements goes round them. With n = 5 and the focus on 4 the order
    // is 5, 1, 2, 3, 4.
    int i = (r.d.focus - 1 + k) % n + 1;
    if (r.d.hot[size_t(i)] == letter) {
      Click(r, i, false);
      return;
    }
  }
}

// One step of the dialog, in fixed order: a pending editor, then a click that ended an editor,
// then the mouse, then a key. A step handles one of these and returns, though an editor keeps
// control until the user leaves it.
void Poll(Run& r) {
  Dialog& d = r.d;
  if (d.edit_pending && d.focus >= 1 && IsEditor(r.dlg[size_t(d.focus)].Type)) {
    // The flag is cleared before the editor runs. Otherwise the key it pushes back would not be
    // read, and the editor would start again.
    d.edit_pending = false;
    RunEditor(r, d.focus);
    d.edit_by_mouse = false;
    return;
  }
  d.edit_pending = false;
  if (d.click_pending) {
    d.click_pending = false;
    int i = HitElement(r, d.click_x, d.click_y);
    if (i) Click(r, i, true);
    return;
  }
  std::string key = ReadKey();
  int16_t mx = 0, my = 0, mb = 0;
  routines::MouseState(mx, my, mb);
  // The other mouse buttons count as Esc. It goes through the ring and is acted on by the next
  // poll.
  if (key.empty() && (mb & 6)) PushKeyFront(std::string(1, kEsc));
  int16_t status = 0, count = 0, px = 0, py = 0;
  routines::MouseButtonPresses(1, status, count, px, py);
  if (count > 0) {
    int i = HitElement(r, px, py);
    if (i) {
      // The key waits for the next poll.
      PushKeyFront(key);
      // The position is kept for RunTextBox, which places its cursor by it.
      d.click_x = px;
      d.click_y = py;
      Click(r, i, true);
      return;
    }
  }
  if (key.empty()) return;
  const DlgItem& f = r.dlg[size_t(d.focus)];
  if (key.size() == 1) {
    unsigned char k = static_cast<unsigned char>(key[0]);
    // Open pushes this key, so the first focus marks are drawn, and a first editor is made
    // pending, on the first poll.
    if (k == kFocusKey) {
      SetFocus(r, d.focus);
    } else if (k == kTab) {
      MoveFocus(r, 1);
    } else if (k == ' ') {
      // Space toggles a check box but elsewhere works like Enter. Both make sure that Choice names
      // a button, since element 1 is the default even when it is something else.
      if (f.Type == kDlgCheckBox) ToggleCheck(r, d.focus);
      else if (r.choice >= 1 && r.choice <= Count(r) && r.dlg[size_t(r.choice)].Type == kDlgButton) PushButton(r, r.choice);
    } else if (k == kEnter) {
      if (r.choice >= 1 && r.choice <= Count(r) && r.dlg[size_t(r.choice)].Type == kDlgButton) PushButton(r, r.choice);
    } else if (k == kEsc) {
      Cancel(r);
    } else if (k >= 'A' && k <= 'Z') {
      HotKey(r, char(k));
    }
    return;
  }
  int scan = static_cast<unsigned char>(key[1]);
  if (scan == kScanShiftTab) {
    MoveFocus(r, -1);
  } else if (f.Type == kDlgOption && (scan == kScanDown || scan == kScanRight)) {
    StepOption(r, 1);
  } else if (f.Type == kDlgOption && (scan == kScanUp || scan == kScanLeft)) {
    StepOption(r, -1);
  } else if (char alt = AltLetter(key)) {
    HotKey(r, alt);
  }
}

void DrawAll(Run& r) {
  for (int i = 1; i <= Count(r); ++i) DrawElement(r, i);
}

// Sets up a dialog in an order that matters: layout, hot keys, saving the screen, drawing over it,
// then the focus. The modal flag is set after the reset, which would clear it.
void Open(Run& r, int16_t icon, const Dialog* below) {
  Dialog& d = r.d;
  const int n = Count(r);
  d = Dialog{};
  d.modal = r.action == kDlgModal;
  if (r.val.size() < r.dlg.size()) r.val.resize(r.dlg.size());
  Layout(r);
  d.hit.assign(size_t(n) + 1, Rect{});
  d.hot.assign(size_t(n) + 1, 0);
  d.hot_keys.assign(1, 0);
  for (int i = 1; i <= n; ++i) {
    const DlgItem& e = r.dlg[size_t(i)];
    if (e.Type == kDlgUnused || e.Type == kDlgLabel || e.Type == kDlgFrame) continue;
    // HotKey is an index from 0 into the caption; a negative one, one past its end or one on a
    // blank means no hot key. Letters are kept as capitals to match ReadKey and AltLetter.
    std::string cap = Caption(e);
    if (e.HotKey < 0 || e.HotKey >= int(cap.size())) continue;
    char ch = char(std::toupper(static_cast<unsigned char>(cap[size_t(e.HotKey)])));
    if (ch == ' ') continue;
    d.hot[size_t(i)] = ch;
    d.hot_keys.push_back(int16_t(static_cast<unsigned char>(ch)));
  }
  SaveScreen(d, below);
  DrawBody(r);
  d.restore = r.val;
  d.opening = r.val;
  d.opening_sel.clear();
  for (const DlgItem& e : r.dlg) d.opening_sel.push_back(e.ListSel);
  DrawAll(r);
  DrawIcon(r, icon);
  // The first check box, option, text, list or multi-line box gets the focus, otherwise the last
  // element. In a message box that is a label, so the default falls to button 1.
  d.focus = n;
  for (int i = 1; i <= n; ++i) {
    int16_t t = r.dlg[size_t(i)].Type;
    if ((t >= kDlgCheckBox && t <= kDlgListBox) || t == kDlgMultiLine) {
      d.focus = t == kDlgOption ? ChosenOf(r, i) : i;
      break;
    }
  }
  r.choice = 1;
  PushKeyFront(std::string(1, char(kFocusKey)));
}

}  // namespace

// ---- Records ------------------------------------------------------------------------

DlgItem MakeDlgItem(int type, int row, int col, const std::string& text, int wide, int high, int group,
                    int hot) {
  DlgItem e;
  e.Type = int16_t(type);
  e.Row = int16_t(row);
  e.Col = int16_t(col);
  e.Text = text;
  e.Wide = int16_t(wide);
  e.High = int16_t(high);
  e.Group = int16_t(group);
  e.HotKey = int16_t(hot);
  return e;
}

// The record is three words, the text padded with blanks or cut to kDlgTextLen, and five more
// words, each low byte first. That makes kDlgTextLen + 16 bytes, which kDlgItemBytes has to cover.
std::array<uint8_t, kDlgItemBytes> PackDlgItem(const DlgItem& item) {
  std::array<uint8_t, kDlgItemBytes> b{};
  size_t at = 0;
  auto word = [&](int16_t v) {
    b[at++] = uint8_t(v);
    b[at++] = uint8_t(uint16_t(v) >> 8);
  };
  word(item.Type);
  word(item.Row);
  word(item.Col);
  for (size_t i = 0; i < kDlgTextLen; ++i) b[at++] = i < item.Text.size() ? uint8_t(item.Text[i]) : uint8_t(' ');
  for (int16_t v : {item.Wide, item.High, item.Group, item.HotKey, item.ListSel}) word(v);
  return b;
}

// Reads the fields in the order PackDlgItem wrote them. The text comes back with its padding,
// which Caption removes for use.
DlgItem UnpackDlgItem(const std::array<uint8_t, kDlgItemBytes>& b) {
  size_t at = 0;
  auto word = [&] {
    int16_t v = int16_t(b[at] | (b[at + 1] << 8));
    at += 2;
    return v;
  };
  DlgItem e;
  e.Type = word();
  e.Row = word();
  e.Col = word();
  e.Text.assign(reinterpret_cast<const char*>(&b[at]), kDlgTextLen);
  at += kDlgTextLen;
  e.Wide = word();
  e.High = word();
  e.Group = word();
  e.HotKey = word();
  e.ListSel = word();
  return e;
}

int16_t InputCode(const std::string& text) {
  // "Name: <12" gives 12 and a text without "<" gives 0. Negative and oversized numbers are held
  // within 0 to 32767.
  size_t lt = text.find('<');
  if (lt == std::string::npos) return 0;
  double v = basic::Val(text.substr(lt + 1));
  return int16_t(std::clamp(v, 0.0, 32767.0));
}

// ---- The engine -----------------------------------------------------------------------

void DialogBoxG(int16_t& Choice, std::vector<DlgItem>& Dlg, std::vector<std::string>& Response,
                std::vector<std::string>& DlgList, int16_t& Icon, int16_t& Action) {
  Dialog& d = *g_dialog;
  Run r{d, Choice, Dlg, Response, DlgList, Action};
  if (Dlg.size() < 2) {
    // Nothing to run: a dialog without controls is over at once.
    if (Action == kDlgModal || Action == kDlgPoll) Action = kDlgEnded;
    return;
  }
  if (Response.size() < Dlg.size()) Response.resize(Dlg.size());
  switch (Action) {
    case kDlgModal: {
      // A message box over a polled dialog: that one goes on afterwards.
      std::optional<Dialog> outer;
      // The state of the polled dialog is copied before Open resets it and comes back after the
      // loop. Passing it on lets SaveScreen place the new copy behind the old one.
      if (d.saved && !d.modal) outer = d;
      Open(r, Icon, outer ? &*outer : nullptr);
      while (Action != kDlgEnded) Poll(r);
      if (outer) d = std::move(*outer);
      break;
    }
    case kDlgOpen:
      Open(r, Icon, nullptr);
      Action = kDlgPoll;
      break;
    case kDlgRedraw:
      // A different number of elements shows that this is not the dialog that was opened, so
      // nothing is drawn. kDlgPoll ends the dialog in the same case.
      if (d.hit.size() != Dlg.size()) return;
      d.restore = Response;
      DrawAll(r);
      // Redrawing the buttons wiped the dotted marks, so the record of them is dropped and
      // SetFocus draws them afresh.
      d.marked = 0;
      SetFocus(r, std::clamp(d.focus, 1, Count(r)));
      Action = kDlgPoll;
      break;
    case kDlgPoll:
      if (d.hit.size() != Dlg.size()) {
        Action = kDlgEnded;
        return;
      }
      Poll(r);
      break;
    case kDlgClose:
      RestoreScreen(d);
      break;
    default:
      break;
  }
}

// ---- Single-line editing ----------------------------------------------------------------

namespace {

// Control characters and 255 are refused for every code. Codes 1 to 3 each admit a fixed set of
// characters; any other code takes all that remain.
bool Accepts(int code, unsigned char ch) {
  if (ch < 32 || ch > 254) return false;
  static const std::string kNumber = " 1234567890.-+^eEeD", kDigits = " 1234567890",
                           kList = " 1234567890,+-";
  switch (code) {
    case 1: return kNumber.find(char(ch)) != std::string::npos;
    case 2: return kDigits.find(char(ch)) != std::string::npos;
    case 3: return kList.find(char(ch)) != std::string::npos;
    default: return true;
  }
}

}  // namespace

void LineEditG(std::string& Text, int16_t& LeftCol, std::string& ExitKey, int16_t& CursorCol,
               int16_t& InputCode, int16_t& MouseButtons, std::vector<int16_t>& HotKeys) {
  int code = InputCode;
  // Codes from 10 up mean the same as the code less 10, but keep the cursor in a full field. So 12
  // takes digits and does not leave after the last one.
  const bool keep = code >= 10;
  if (keep) code -= 10;
  const int len = int(Text.size());
  ExitKey.clear();
  // A field of no width cannot hold a cursor; answering Tab moves the focus on.
  if (len == 0) {
    ExitKey = std::string(1, kTab);
    return;
  }
  const int c = CellHeight(), row = basic::CsrLin(), top = (row - 1) * c;
  const std::string original = Text;
  // Entered from the keyboard, the whole text is selected, and the first character typed replaces
  // it. Entered by a click, it is not.
  bool selected = MouseButtons == 0;
  int16_t shown = 0;
  int cur = std::max<int>(CursorCol, 1);
  if (cur > len) cur = len;

  auto draw = [&](bool sel) {
    int x = LeftCol * 8 - 9;
    Fill(x, top, x + len * 8, top + c - 2, sel ? 0 : kFaceColor);
    routines::GraphicsPrint(S(row), LeftCol, Text, sel ? 0x000F : kDialogColors);
  };
  auto cursor_x = [&] { return (LeftCol - 1 + cur - 1) * 8; };
  auto hide = [&] {
    // The cursor is inverted onto the screen, so it must be taken off at the place and width it
    // was drawn with. Every change of cur or of the overwrite mode therefore comes after a call of
    // hide.
    if (shown) BlinkBoxCursor(S(cursor_x()), S(top), *g_overwrite ? 1 : 8, S(c - 3), shown, -1);
  };
  auto has_hot = [&](char letter) {
    for (size_t k = 1; k < HotKeys.size(); ++k)
      if (HotKeys[k] == static_cast<unsigned char>(letter)) return true;
    return false;
  };
  draw(selected);

  for (;;) {
    BlinkBoxCursor(S(cursor_x()), S(top), *g_overwrite ? 1 : 8, S(c - 3), shown, 4);
    std::string key = basic::Inkey();
    int16_t mx = 0, my = 0, mb = 0;
    routines::MouseState(mx, my, mb);
    if (key.empty() && (mb & 6)) key = std::string(1, kEsc);
    int16_t status = 0, count = 0, px = 0, py = 0;
    routines::MouseButtonPresses(1, status, count, px, py);
    bool done = false;
    if (count > 0) {
      hide();
      int col = px / 8 + 1 - LeftCol + 1;
      // A press outside the field ends the editing with 1001 in MouseButtons and no exit key; a
      // press inside moves the cursor.
      if (py < top || py >= top + c || col < 1 || col > len) {
        MouseButtons = 1001;
        break;
      }
      cur = col;
      if (selected) draw(selected = false);
    }
    if (key.empty()) continue;
    hide();
    if (key.size() == 1) {
      unsigned char k = static_cast<unsigned char>(key[0]);
      if (k == kEnter || k == kEsc || k == kTab) {
        ExitKey = key;
        done = true;
      } else if (k == 8) {
        if (selected) draw(selected = false);
        if (cur > 1) {
          --cur;
          // The text keeps its length through every edit. Backspace behind the "b" of "abc " joins
          // "a" and "c " and adds a blank: "ac  ".
          if (!*g_overwrite) Text = Text.substr(0, size_t(cur - 1)) + Text.substr(size_t(cur)) + " ";
          else Text[size_t(cur - 1)] = ' ';
        }
      } else if (k == 3) {
        // Control code 3 (Ctrl+C) empties the field; code 18 (Ctrl+R) below brings back the text
        // it was entered with.
        Text.assign(size_t(len), ' ');
        cur = 1;
        selected = false;
      } else if (k == 18) {
        Text = original;
        selected = false;
      } else if (Accepts(code, k)) {
        char ch = char(k);
        if (code == 5) ch = char(std::toupper(k));
        if (selected) {
          Text.assign(size_t(len), ' ');
          cur = 1;
          selected = false;
        }
        // Inserting pushes the last character out: "x" at position 2 of "ab  " gives "axb ".
        if (!*g_overwrite) Text = Text.substr(0, size_t(cur - 1)) + ch + Text.substr(size_t(cur - 1), size_t(len - cur));
        else Text[size_t(cur - 1)] = ch;
        ++cur;
      }
    } else {
      int scan = static_cast<unsigned char>(key[1]);
      char alt = AltLetter(key);
      // Up and Down leave the field as Shift+Tab and Tab do, so the caller has just two keys for
      // moving on.
      if (scan == kScanUp || scan == kScanShiftTab) {
        ExitKey = Ext(kScanShiftTab);
        done = true;
      } else if (scan == kScanDown) {
        ExitKey = std::string(1, kTab);
        done = true;
      } else if (scan == kScanDel) {
        if (selected) {
          Text.assign(size_t(len), ' ');
          selected = false;
        } else {
          Text = Text.substr(0, size_t(cur - 1)) + Text.substr(size_t(cur)) + " ";
        }
      } else if (scan == kScanLeft) {
        --cur;
        selected = false;
      } else if (scan == kScanRight) {
        ++cur;
        selected = false;
      } else if (scan == kScanHome) {
        cur = 1;
        selected = false;
      } else if (scan == kScanEnd) {
        // After the last character, but never out of a full field.
        cur = std::min<int>(int(basic::RTrim(Text).size()) + 1, len);
        selected = false;
      } else if (scan == kScanIns) {
        *g_overwrite = *g_overwrite ? 0 : 1;
      } else if (alt != 0 && has_hot(alt)) {
        // The Alt key is answered as its plain letter, which Poll passes to HotKey once it is read
        // from the ring.
        ExitKey = std::string(1, alt);
        done = true;
      }
    }
    if (done) break;
    cur = std::max(cur, 1);
    // The cursor has passed the last character, by typing or by the Right key. Without keep the
    // field counts as done and Tab leads to the next one.
    if (cur > len) {
      if (keep) {
        cur = len;
      } else {
        ExitKey = std::string(1, kTab);
        break;
      }
    }
    draw(selected);
  }
  hide();
  CursorCol = S(std::clamp(cur, 1, len));
  draw(false);
}

// ---- Drawing steps -------------------------------------------------------------------------

void DrawPushButton(int16_t X, int16_t Y, int16_t W, int16_t H, const std::string& Caption,
                    int16_t State, int16_t HotKey) {
  const int c = CellHeight();
  if (W < 2 || H < 2) return;
  if (State == 0) {
    // Pressed: the inside moves 2 pixels down and right under a dark edge.
    int ax = X + 2, ay = Y + 2, bx = X + W - 4, by = Y + H - 4;
    if (bx < ax || by < ay) return;
    // The inside is read from the screen before it is cleared and written back shifted, in the
    // same row by row order. The raised button must therefore already be on screen.
    std::vector<int16_t> copy;
    for (int y = ay; y <= by; ++y)
      for (int x = ax; x <= bx; ++x) copy.push_back(routines::GetPixelColor(S(x), S(y)));
    Fill(ax, ay, bx, by, kFaceColor);
    Line(X + 1, Y + 1, X + W - 2, Y + 1, 8);
    Line(X + 1, Y + 1, X + 1, Y + H - 2, 8);
    size_t k = 0;
    for (int y = ay; y <= by; ++y)
      for (int x = ax; x <= bx; ++x) routines::PlotPoint(S(x + 2), S(y + 2), copy[k++]);
    return;
  }
  Fill(X, Y, X + W - 1, Y + H - 1, kFaceColor);
  routines::DrawBox(X, Y, S(X + W - 1), S(Y + H - 1), 0);
  // A raised button has a two-pixel dark edge at the bottom and right and a one-pixel white edge
  // at the top and left.
  for (int k = 2; k <= 3; ++k) {
    Line(X + 1, Y + H - k, X + W - 2, Y + H - k, 8);
    Line(X + W - k, Y + 1, X + W - k, Y + H - 2, 8);
  }
  Line(X + 1, Y + 1, X + W - 4, Y + 1, 15);
  Line(X + 1, Y + 1, X + 1, Y + H - 4, 15);
  std::string cap = basic::RTrim(Caption);
  if (cap.empty()) return;
  int col = (W / 2 + X + 8) / 8 - int(cap.size()) / 2 + 1;
  int ty = Y + H / 2 - c / 2;
  routines::GraphicsPrintAtYClear(S(ty), S(col), cap, 0);
  if (HotKey >= 0 && HotKey < int(cap.size()))
    HotKeyMark(ty, col + HotKey, cap[size_t(HotKey)], c + ty + (c == 14 ? 1 : c == 8 ? 3 : 0) - 3);
}

// Draws a box without its four corner pixels. W and H are distances, so the right edge lies at X +
// W: for a button at x, starting at x - 1 with its width plus 1 puts the line just outside.
void DrawCutBox(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t Style, int16_t Colour) {
  if (W < 2 || H < 2) return;
  formrt::StyledLine(S(X + 1), Y, S(X + W - 1), Y, Colour, Style);
  formrt::StyledLine(S(X + 1), S(Y + H), S(X + W - 1), S(Y + H), Colour, Style);
  formrt::StyledLine(X, S(Y + 1), X, S(Y + H - 1), Colour, Style);
  formrt::StyledLine(S(X + W), S(Y + 1), S(X + W), S(Y + H - 1), Colour, Style);
}

void BlinkBoxCursor(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t& Shown, int16_t Period) {
  int32_t now = routines::BiosTicks();
  int32_t& last = *g_blink_tick;
  // Until Period ticks have passed nothing happens; -1 forces the change at once, which is how
  // LineEditG removes the cursor.
  if (Period != -1 && routines::TicksElapsed(last, now) < Period) return;
  last = now;
  // Drawing with exclusive or twice restores the pixels, so the same call shows and hides the
  // cursor, and Shown records which of the two it was.
  if (W >= 1) Fill(X, Y, X + W - 1, Y + H, routines::kOpXor | 0x0F);
  Shown = Shown ? 0 : 1;
}

// ---- Message boxes ----------------------------------------------------------------------

namespace {

const char* const kCaptions[2][3] = {{"Ok", "Cancel", "Re-Try"}, {"Ok", "No", "Cancel"}};

}  // namespace

// The style is read by its digits: units are the number of buttons (3 at most), tens the icon, and
// hundreds choose the set of captions. So 123 gives "Ok", "No" and "Cancel" with icon 2. Buttons
// come first, so the answer of the dialog is the button number.
std::vector<DlgItem> MsgBoxItems(const std::vector<std::string>& Msg, int16_t MsgStyle, int16_t& Icon) {
  const int cell = CellHeight(), g8 = cell == 8 ? 8 : 0;
  const int buttons = std::clamp(MsgStyle % 10, 0, 3);
  int indent = 0, extra = 0;
  Icon = 0;
  if (MsgStyle > 9) {
    Icon = int16_t((MsgStyle % 100) / 10);
    indent = 6;
    extra = 6;
  }
  const int list = MsgStyle / 100 != 0 ? 1 : 0;
  const int n = Msg.empty() ? 0 : int(Msg.size()) - 1;
  const int min_width = buttons <= 1 ? 10 : buttons == 2 ? 22 : 30;
  int w = 0;
  for (const std::string& m : Msg) w = std::max(w, int(m.size()));
  if (w < min_width) w = min_width + 2;
  w += 10;
  // Buttons are 66 pixels wide and 96 apart. The amount taken off is half the width of the group
  // less 7: 33 - 7 = 26 for one, 81 - 7 = 74 for two, 129 - 7 = 122 for three.
  const int first_x = (w / 2) * 8 + 8 - (buttons <= 1 ? 26 : buttons == 2 ? 74 : 122);

  std::vector<DlgItem> dlg(size_t(buttons + n + 2));
  dlg[0].Text = Msg.empty() ? std::string() : Msg[0].substr(0, kDlgTextLen);
  for (int b = 1; b <= buttons; ++b) {
    DlgItem& e = dlg[size_t(b)];
    e.Type = kDlgButton;
    e.Text = kCaptions[list][b - 1];
    e.Row = S((n + 3) * cell - cell / 2);
    e.Col = S(first_x + (b - 1) * 96);
    e.Wide = 66;
    e.High = S(Settings()[slot::kButtonHeight] + 1);
  }
  for (int k = 1; k <= n; ++k) {
    DlgItem& e = dlg[size_t(buttons + k)];
    e.Type = kDlgLabel;
    e.Text = Msg[size_t(k)].substr(0, kDlgTextLen);
    e.Row = S(cell / 2 + (k - 1) * cell);
    // Lines below the icon go back to the left edge. With 14-pixel cells the rows are 7, 21, 35
    // and 49, so the fourth line is the first without the indent.
    if (Icon != 0 && e.Row > 44) indent = 0;
    e.Col = S(indent + 3);
  }
  // A label without text prints nothing, but Layout counts it. It makes the dialog wide enough for
  // w and reserves the rows for the buttons: n + 3 of them with 14-pixel cells.
  DlgItem& last = dlg[size_t(buttons + n + 1)];
  last.Type = kDlgLabel;
  last.Row = S((n + 2) * cell + g8);
  last.Col = S(extra + w - 5);
  return dlg;
}

// Runs a modal dialog and returns its Choice: the button number, or kDlgCancelled after Esc. The
// list holds just its unused entry 0.
int16_t MsgBoxG(std::vector<std::string>& Msg, int16_t& MsgStyle) {
  int16_t icon = 0;
  std::vector<DlgItem> dlg = MsgBoxItems(Msg, MsgStyle, icon);
  std::vector<std::string> response(dlg.size());
  std::vector<std::string> list(1);
  int16_t choice = 1, action = kDlgModal;
  DialogBoxG(choice, dlg, response, list, icon, action);
  return choice;
}

std::vector<std::string> DOSErrorMessage() {
  std::vector<std::string> msg(2);
  msg[0] = "Error";
  msg[1] = routines::ErrorMsg(routines::WhichError());
  // An odd length would leave the centred text half a cell off.
  if (msg[1].size() % 2 == 1) msg[1] += char(255);
  return msg;
}

void ShowDOSError() {
  std::vector<std::string> msg = DOSErrorMessage();
  // Style 21 is icon 2 with a single "Ok" button.
  int16_t style = 21;
  (void)MsgBoxG(msg, style);
}

void InstallDialogMessageBox() {
  SetFormDefMessageBox([](int style, const std::string& title, const std::vector<std::string>& lines) {
    // MsgBoxG expects the title in element 0 and the lines from 1 on, so the two arguments are
    // joined in that order.
    std::vector<std::string> msg;
    msg.push_back(title);
    msg.insert(msg.end(), lines.begin(), lines.end());
    int16_t s = S(style);
    return int(MsgBoxG(msg, s));
  });
}

// ---- Icons ------------------------------------------------------------------------------------

void DrawMsgIcon(int16_t& X, int16_t& Y, int16_t& Kind) {
  using formrt::AreaFill;
  using formrt::CircleArc;
  using formrt::LineShape;
  using formrt::StyledLine;
  const int cell = CellHeight();
  // Both helpers take distances, not sizes: a dx of 8 covers 9 pixels, and a negative dy draws
  // upwards.
  auto box = [](int x, int y, int dx, int dy, int colour) {
    StyledLine(S(x), S(y), S(x + dx), S(y + dy), S(colour), -1, LineShape::kFilledBox);
  };
  auto line = [](int x, int y, int dx, int dy, int colour) {
    StyledLine(S(x), S(y), S(x + dx), S(y + dy), S(colour));
  };
  // Kind 4 is no disc but seven line samples, four on the left and three on the right. Each 16-bit
  // pattern gives the dots of one sample.
  if (Kind == 4) {
    static const int16_t kLeft[4] = {-1, int16_t(0x8888), int16_t(0xF0F0), int16_t(0xFC7F)};
    static const int16_t kRight[3] = {int16_t(0x8FF8), int16_t(0x93FC), int16_t(0xFCFC)};
    for (int k = 0; k < 4; ++k) {
      int y = Y + (k + 2) * cell;
      StyledLine(S(X + 62), S(y), S(X + 62 + 114), S(y), 0, kLeft[k]);
    }
    for (int k = 0; k < 3; ++k) {
      int y = Y + (k + 2) * cell;
      StyledLine(S(X + 228), S(y), S(X + 228 + 114), S(y), 0, kRight[k]);
    }
    return;
  }
  if (Kind < 1 || Kind > 3) return;
  const bool ega = Settings()[slot::kDisplayCode] == 5;
  const int d = cell == 8 ? 4 : 0;
  const int cx = X + 28 - d, cy = Y + 28 - d;
  const int bar_h = ega ? 11 : 16, bar_top = ega ? 9 : 12, dot_off = ega ? 7 : 10;
  const int base_off = ega ? 8 : 12, hook_y = ega ? cy - 4 : cy - 5;
  const double hook_aspect = ega ? 0.6 : 0.9;
  static const int kDiscColour[4] = {0, 14, 15, 2};
  // The outline has to be closed before the fill, which spreads until it meets colour 0. The
  // shapes inside are drawn last, on top of the filled disc.
  CircleArc(S(cx), S(cy), 16, 0);
  AreaFill(S(cx), S(cy), S(kDiscColour[Kind]), 0);
  switch (Kind) {
    case 1:
      box(cx - 4, cy - bar_top, 8, bar_h, 0);
      CircleArc(S(cx), S(cy + dot_off), 4, 0);
      AreaFill(S(cx), S(cy + dot_off), 0, 0);
      break;
    case 2: {
      int y1 = ega ? cy - 2 : cy - 4;
      int yb = ega ? cy + 1 + base_off : cy + base_off;
      box(cx - 4, y1, 8, bar_h, 1);
      box(cx - 6, y1, 2, 2, 1);
      box(cx - 6, yb, 12, -2, 1);
      CircleArc(S(cx), S(cy - dot_off), 4, 1);
      AreaFill(S(cx), S(cy - dot_off), 1, 1);
      break;
    }
    case 3:
      CircleArc(S(cx), S(hook_y), 9, 15, std::nullopt, std::nullopt, hook_aspect);
      CircleArc(S(cx), S(hook_y), 3, 15, std::nullopt, std::nullopt, hook_aspect);
      // The fill starts between the two rings: 4 above their centre lies outside the inner one (3
      // * 0.9 = 2.7) and inside the outer one (9 * 0.9 = 8.1).
      AreaFill(S(cx), S(hook_y - 4), 15, 15);
      if (!ega) {
        // Colour 2 is that of the disc, so these steps cut the lower left part of the ring away
        // again and leave a hook, with a dot added below.
        box(cx - 10, cy + 4, 6, -6, 2);
        box(cx - 3, cy - 1, 6, 5, 15);
        line(cx, hook_y + 2, -5, 5, 2);
        line(cx - 3, hook_y + 3, 3, 0, 2);
        line(cx - 8, hook_y + 4, 6, 0, 2);
        line(cx - 3, hook_y + 2, 1, 0, 2);
        formrt::PSet(S(cx - 9), S(hook_y + 2), 2);
      } else {
        box(cx - 3, cy - 1, 6, 3, 15);
        line(cx, hook_y + 1, -5, 5, 2);
        line(cx - 8, hook_y + 2, 8, 0, 2);
        line(cx - 8, hook_y + 3, 6, 0, 2);
        line(cx - 8, hook_y + 4, 4, 0, 2);
        line(cx - 2, hook_y + 1, 1, 0, 2);
      }
      CircleArc(S(cx), S(cy + dot_off), 4, 15);
      AreaFill(S(cx), S(cy + dot_off), 15, 15);
      break;
    default:
      break;
  }
}

}  // namespace designer
