// The menu bar and the pull-down menus. The whole screen is canvas, so the
// bar is drawn only while a menu is in use: the strip under it and the
// rectangle under an open box are saved in off-screen video memory and put
// back when the menu closes. The tables themselves are the designer's data.
#include "designer/menus.h"

#include <algorithm>
#include <cctype>

#include "basic/machine.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr int kBarRight = 368;      // the bar spans x 0 to 368
// The right outline at x 368 lies in byte 46 counted from 0, which is text column 47, so 47 bytes
// are the fewest that save the whole bar.
constexpr int kBarBytes = 47;       // text columns 1 to 47
// HandleEvent's results have the values of Enter and Esc, because PullDownG hands them to its
// caller unchanged as the one character in Key.
constexpr int kChose = 13, kCancel = 27;

// Key codes the menus read.
constexpr int16_t kKeyUp = -72, kKeyDown = -80, kKeyLeft = -75, kKeyRight = -77, kKeyHome = -71,
                  kKeyEnd = -79;

// Kept between calls so that the polled form of PullDownG can go on where it stopped. T, W and N
// describe the open box and are also what CloseBox uses to find the saved rectangle, so they must
// not change while a box is open.
struct MenuState {
  int open_col = -1;        // the column last opened (kept between calls)
  // -1 means no row is lit, which makes the next SetRow draw its row whatever it is.
  int drawn_row = -1;       // the row drawn highlighted
  bool box_open = false;
  bool title_lit = false;   // a title of this menu is highlighted on the bar
  int T = 0, W = 0, N = 0;  // box: start column (blank included), widest item, items
  // PointAt clears it over a separator, so that letting go there chooses nothing.
  bool pending = false;     // a left press waits for its release
  // The cell last pointed at: a held button acts again only when it reaches another cell.
  int cell_row = -1, cell_col = -1;
};
MenuState m;

// The bar strip is kept at this segment and the box 0x100 segments, or 4096 bytes, further on. The
// strip takes 47 * (cell height + 1) bytes, 705 at a height of 14, so the two do not overlap.
uint16_t SaveSeg() { return Settings()[slot::kDisplayCode] == kDisplayVga ? 0xAA00 : 0xA800; }

// The cast to unsigned comes before the shift so that a high byte of 128 or more does not give a
// negative index.
int HotIndex(int16_t stat) { return uint16_t(stat) >> 8; }
// Meant for items only: in row 0 the low byte is the number of extra columns before a title.
bool Disabled(int16_t stat) { return (stat & 0xFF) != 0; }

char HotChar(const std::string& text, int16_t stat) {
  int i = HotIndex(stat);
  // An index past the end of the text means no hot key; the 0 returned matches no key the callers
  // look for.
  if (i >= int(text.size())) return 0;
  return char(std::toupper(uint8_t(text[size_t(i)])));
}

// Counts down to the first empty text, so anything below a gap is not part of the menu. The row
// limit is needed too: the File column fills all 12 item rows and has no empty text to end it.
// Trailing blanks count towards the width, and widest may be null.
int ItemCount(const MenuText& menu, int col, int* widest) {
  int n = 0, w = 0;
  for (int r = 1; r < kMenuRows && !menu[size_t(r)][size_t(col)].empty(); ++r) {
    n = r;
    w = std::max(w, int(menu[size_t(r)][size_t(col)].size()));
  }
  if (widest) *widest = w;
  return n;
}

// Alt+letter and Alt+digit keys count as the plain letter or digit.
int16_t PlainKey(int16_t code) {
  // Each string is a keyboard row whose scan codes run on without a gap from the matching
  // kAltFirst entry. Code -33 is scan 0x21, three past 0x1E, which gives 'F'.
  static const char kAltRows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const int kAltFirst[] = {0x10, 0x1E, 0x2C};
  if (code >= 0) return code;
  int scan = -code;
  for (int i = 0; i < 3; ++i) {
    int len = int(std::char_traits<char>::length(kAltRows[i]));
    if (scan >= kAltFirst[i] && scan < kAltFirst[i] + len) return kAltRows[i][scan - kAltFirst[i]];
  }
  // Nine codes in a row stand for Alt+1 to Alt+9; Alt+0 follows them and so needs its own test.
  if (scan >= 0x78 && scan <= 0x80) return int16_t('1' + scan - 0x78);
  if (scan == 0x81) return '0';
  // With Alt held Esc, Enter and the grey cursor keys have codes of their own.
  static const struct {
    int alt_scan;
    int16_t plain;
  } kAltKeys[] = {{0x01, 27},   {0x1C, 13},   {0x97, kKeyHome}, {0x98, kKeyUp},
                  {0x9B, kKeyLeft}, {0x9D, kKeyRight}, {0x9F, kKeyEnd}, {0xA0, kKeyDown}};
  for (const auto& k : kAltKeys)
    if (scan == k.alt_scan) return k.plain;
  // Other extended keys, the plain cursor keys among them, keep their negative code.
  return code;
}

// Returns 0 when no key waits, a positive code for a character and a negative one for an extended
// key. The bytes are taken as unsigned, so a character above 127 cannot be mistaken for an
// extended key.
int16_t ReadKey() {
  std::string k = basic::Inkey();
  if (k.empty()) return 0;
  if (k.size() >= 2 && k[0] == '\0') return PlainKey(int16_t(-uint8_t(k[1])));
  return uint8_t(k[0]);
}

bool MousePresent() { return Settings()[slot::kMousePresent] != 0; }

// Saves the strip with 0 and puts it back with -1. The one row beyond the cell height holds the
// black line under the bar.
void BarStrip(int16_t restore) {
  routines::SaveRestoreVideoSeg(1, 0, kBarBytes, int16_t(CellHeight() + 1), SaveSeg(), restore);
}

// In 8-line cells the hot letter is printed again in its own colour; in taller ones it is
// underlined in the low four bits of underline_word. A title whose index lies past its end gets no
// mark.
void TitleMark(const MenuText& menu, const MenuStatus& stat, int col, int16_t underline_word) {
  const std::string& title = menu[0][size_t(col)];
  int i = HotIndex(stat[0][size_t(col)]);
  if (i >= int(title.size())) return;
  int16_t at = int16_t(TitleColumn(menu, stat, col) + i);
  if (CellHeight() == 8)
    routines::GraphicsPrint(1, at, title.substr(size_t(i), 1), Settings()[slot::kHotKeyColor]);
  else
    UnderlineHotKeyG(int16_t(CellHeight() - 2), at, underline_word);
}

// The blank on each side is part of the highlight. Titles stand at least two columns apart, so the
// highlight of one never covers its neighbour.
void HighlightTitle(const MenuText& menu, const MenuStatus& stat, int col, int16_t word) {
  routines::GraphicsPrint(1, int16_t(TitleColumn(menu, stat, col) - 1), " " + menu[0][size_t(col)] + " ",
                          word);
}

// Pads to the full inner width of the box, W + 4 columns, so that printing a row again wipes out
// its old highlight completely.
std::string ItemLine(const std::string& item) {
  std::string line = "  " + item;
  line.resize(size_t(m.W + 4), ' ');
  return line;
}

void DrawItem(const MenuText& menu, const MenuStatus& stat, int col, int r, bool lit) {
  auto& s = Settings();
  const std::string& item = menu[size_t(r)][size_t(col)];
  int16_t st = stat[size_t(r)][size_t(col)];
  // Item r stands on text row r + 1, and its pixels start one lower to clear the line under the
  // bar: with a cell height of 14, item 1 covers y 15 to 28.
  int16_t c = CellHeight(), y = int16_t(r * c + 1);
  if (item == "-") {
    // Halfway down the row: for row 5 at a cell height of 14 this is 84 - 7 = 77, within 71 to 84.
    int16_t ly = int16_t((r + 1) * c - c / 2);
    routines::DrawLine(int16_t(m.T * 8 - 8), ly, int16_t(m.T * 8 + m.W * 8 + 23), ly,
                       int16_t(s[slot::kListColor] & 15));
    return;
  }
  // The highlight comes before the disabled colour, so a disabled item can still be lit; the
  // checkerboard at the end then shows its state.
  int16_t word = lit ? s[slot::kListCurrent] : Disabled(st) ? s[slot::kListHighlight] : s[slot::kListColor];
  routines::GraphicsPrintAtY(y, int16_t(m.T), ItemLine(item), word);
  int i = HotIndex(st);
  if (i < int(item.size())) {
    // The 2 skips the blanks that ItemLine puts before the text.
    int16_t at = int16_t(m.T + 2 + i);
    if (c == 8) {
      // Only the low byte is replaced, so the letter keeps the high byte of the highlighted row's
      // colour word.
      if (lit)
        routines::GraphicsPrintAtY(y, at, item.substr(size_t(i), 1), int16_t((word & 0xFF00) | 15));
      else if (!Disabled(st))
        routines::GraphicsPrintAtY(y, at, item.substr(size_t(i), 1), s[slot::kHotKeyColor]);
    } else {
      UnderlineHotKeyG(int16_t((r + 1) * c - 1), at, word);
    }
  }
  // Must follow the text, since the pattern is laid over it. GreyMenuItemG counts text rows from
  // the bar, hence r + 1.
  if (lit && Disabled(st))
    GreyMenuItemG(int16_t(r + 1), int16_t(m.T), int16_t(m.W + 4), int16_t(uint16_t(word) >> 8));
}

// Redraws just the row that loses the highlight and the one that gains it. With no box open, or
// the row already lit, nothing is drawn.
void SetRow(const MenuText& menu, const MenuStatus& stat, int col, int16_t row) {
  if (!m.box_open || row == m.drawn_row) return;
  if (m.drawn_row >= 1 && m.drawn_row <= m.N) DrawItem(menu, stat, col, m.drawn_row, false);
  if (row >= 1 && row <= m.N) DrawItem(menu, stat, col, row, true);
  m.drawn_row = row;
}

// The saved rectangle starts a byte left of the box and ends at the screen's
// right edge at the latest.
int16_t BoxBytes() { return int16_t(std::min(m.W + 7, 82 - m.T)); }
// Counted from the line under the bar, this is more than the box needs: 12 items at a height of 14
// save y 14 to 195, while the outline ends at 183.
int16_t BoxRows() { return int16_t((m.N + 1) * CellHeight()); }

// Undoes OpenColumn and does nothing harmful when no box is open. It works from T, W and N, so it
// must run before they are set for another column. open_col is left as it was, which lets the same
// column open again on its old row.
void CloseBox(const MenuText& menu, const MenuStatus& stat) {
  if (m.box_open)
    routines::SaveRestoreVideoSeg(int16_t(m.T - 1), CellHeight(), BoxBytes(), BoxRows(), uint16_t(SaveSeg() + 0x100), -1);
  if (m.title_lit && m.open_col >= 0 && m.open_col < kMenuCols)
    HighlightTitle(menu, stat, m.open_col, Settings()[slot::kMenuColor]);
  m.title_lit = false;
  m.box_open = false;
  m.drawn_row = -1;
}

// Closes the box that is open, lights the title, then saves the screen, draws the box and
// highlights a row. Column and row are corrected in place, so the caller reads back what is really
// shown.
void OpenColumn(const MenuText& menu, const MenuStatus& stat, int16_t& column, int16_t& row) {
  auto& s = Settings();
  column = int16_t(std::clamp<int>(column, 0, kMenuCols - 1));
  CloseBox(menu, stat);
  // Another column starts at its first item; the column opened last keeps the row passed in.
  if (column != m.open_col || row == 0) row = 1;
  m.open_col = column;
  HighlightTitle(menu, stat, column, s[slot::kListCurrent]);
  m.title_lit = true;
  m.N = ItemCount(menu, column, &m.W);
  // A title without items stays lit with no box. Enter, or a click let go on the bar, then chooses
  // the title itself.
  if (m.N == 0) return;
  // With two blanks before the text, items start one column right of the title's first letter.
  m.T = TitleColumn(menu, stat, column) - 1;
  if (m.W + m.T + 2 > 80) m.T = 78 - m.W;
  // The box reaches three columns past its widest item: that edge must stay
  // on the screen too, or the box would run into the next pixel row.
  if (m.T + m.W + 3 > 80) m.T = 77 - m.W;
  // The saved rectangle starts at column T - 1 and the outline one pixel left of the box, so T = 2
  // keeps both on the screen.
  m.T = std::max(m.T, 2);
  // The caller's row may come from a longer column.
  row = int16_t(std::clamp<int>(row, 1, m.N));
  int16_t c = CellHeight();
  uint16_t seg = uint16_t(SaveSeg() + 0x100);
  // Has to come before the fill, or CloseBox would put back part of the menu instead of the
  // canvas.
  routines::SaveRestoreVideoSeg(int16_t(m.T - 1), c, BoxBytes(), BoxRows(), seg, 0);
  // The first segment after the saved box. File, with W = 17 and T = 3, saves 24 bytes by 182 rows
  // at a height of 14: 4368 bytes, so (4368 + 16) / 16 = 274 segments are added.
  s[slot::kSaveSegment] = int16_t((BoxBytes() * BoxRows() + 16) / 16 + seg);
  // The inside is W + 4 columns wide, the same as ItemLine: T = 3 and W = 17 give x 16 to 183,
  // which is 168 pixels or 21 columns.
  int16_t x1 = int16_t(m.T * 8 - 8), x2 = int16_t(m.T * 8 + m.W * 8 + 23), y2 = int16_t((m.N + 1) * c);
  routines::FillRectG(x1, int16_t(c + 1), x2, y2, 7);
  routines::DrawBox(int16_t(x1 - 1), c, int16_t(x2 + 1), int16_t(y2 + 1), 0);
  // Set before SetRow, which returns at once while no box is open.
  m.box_open = true;
  m.drawn_row = -1;
  for (int r = 1; r <= m.N; ++r) DrawItem(menu, stat, column, r, false);
  SetRow(menu, stat, column, row);
}

bool IsSeparator(const MenuText& menu, int col, int r) { return menu[size_t(r)][size_t(col)] == "-"; }

// Wraps at both ends and passes over a single separator; two in a row would stop on the second. In
// File, down from row 4 meets the separator in row 5 and ends on 6, and up from row 1 goes to 12.
int16_t Step(const MenuText& menu, int col, int16_t row, int dir) {
  auto next = [&](int r) {
    r += dir;
    if (r < 1) r = m.N;
    if (r > m.N) r = 1;
    return r;
  };
  int r = next(row);
  if (IsSeparator(menu, col, r)) r = next(r);
  return int16_t(r);
}

// The title under text column col of the bar: from its blank before to one
// past its last character. -1 when none.
int TitleAt(const MenuText& menu, const MenuStatus& stat, int col) {
  for (int k = 0; k < kMenuCols; ++k) {
    int t = TitleColumn(menu, stat, k);
    if (menu[0][size_t(k)].empty()) continue;
    // The range is the one HighlightTitle paints; for File, with its title in column 4, it is
    // columns 3 to 8.
    if (col >= t - 1 && col <= t + int(menu[0][size_t(k)].size())) return k;
  }
  return -1;
}

// One pass over the mouse and the keyboard; kChose, kCancel or 0.
// The text row and column of a pixel position, as the menus count them.
void CellOf(int16_t x, int16_t y, int& row, int& col) {
  // Rows are taken one pixel low to match the items: at a cell height of 14, y 14 still belongs to
  // the bar and y 15 to the first item.
  row = y <= 0 ? 1 : (y - 1) / CellHeight() + 1;
  col = x / 8 + 1;
}
// Covers the W + 4 columns of the box and text rows 2 to N + 1, so cr - 1 is a valid item row
// whenever this holds.
bool InBox(int row, int col) {
  return m.box_open && row >= 2 && row <= m.N + 1 && col >= m.T && col <= m.T + m.W + 3;
}

// The left button over a cell: an item becomes the highlighted row (a
// separator cancels the pending click), a title on the bar opens.
void PointAt(const MenuText& menu, const MenuStatus& stat, int cr, int cc, int16_t& column, int16_t& row) {
  if (InBox(cr, cc)) {
    if (IsSeparator(menu, column, cr - 1)) {
      m.pending = false;
    } else {
      row = int16_t(cr - 1);
      SetRow(menu, stat, column, row);
    }
  } else if (cr == 1) {
    int k = TitleAt(menu, stat, cc);
    // Only another title opens, so holding the button on the current one does not redraw its box,
    // while sliding along the bar opens each title in turn.
    if (k >= 0 && k != column) {
      column = int16_t(k);
      OpenColumn(menu, stat, column, row);
    }
  }
  m.cell_row = cr;
  m.cell_col = cc;
}

// One pass over the mouse and the keyboard; kChose, kCancel or 0. The press
// counters are read as well as the buttons, so a click that went down and up
// between two passes still counts.
int HandleEvent(const MenuText& menu, const MenuStatus& stat, int16_t& column, int16_t& row) {
  if (MousePresent()) {
    int16_t status = 0, count = 0, px = 0, py = 0, rstatus = 0, rcount = 0, rx = 0, ry = 0;
    routines::MouseButtonPresses(1, status, count, px, py);
    routines::MouseButtonPresses(2, rstatus, rcount, rx, ry);
    int16_t x = 0, y = 0, b = 0;
    routines::MouseState(x, y, b);
    // Bit 1 is the right button and bit 2 the middle one. Waiting for the release keeps the same
    // press from reaching whatever runs after the menu.
    if ((b & 6) || rcount > 0) {
      routines::WaitMouseRelease();
      return kCancel;
    }
    int cr, cc;
    if (count > 0) {
      // Set before PointAt, which may clear it again over a separator.
      m.pending = true;
      // Uses the place where the button went down; the pointer may have moved since.
      CellOf(px, py, cr, cc);
      PointAt(menu, stat, cr, cc, column, row);
    }
    CellOf(x, y, cr, cc);
    if (b & 1) {
      // Here the button is up and a press is still waiting, so this is the release that finishes
      // the click.
      if (cr != m.cell_row || cc != m.cell_col) PointAt(menu, stat, cr, cc, column, row);
    } else if (m.pending) {
      m.pending = false;
      if (InBox(cr, cc) && !IsSeparator(menu, column, cr - 1)) {
        row = int16_t(cr - 1);
        SetRow(menu, stat, column, row);
        // A disabled item is highlighted but not chosen, and the menu stays open.
        if (!Disabled(stat[size_t(row)][size_t(column)])) return kChose;
      } else if (cr == 1) {
        // With a box open, a click on the bar leaves the menu up for a second click on an item.
        if (!m.box_open) return kChose;
      } else {
        return kCancel;
      }
    }
  }
  int16_t key = ReadKey();
  if (!key) return 0;
  switch (key) {
    case 13:
      // Enter on a disabled item is ignored.
      if (!m.box_open || !Disabled(stat[size_t(row)][size_t(column)])) return kChose;
      return 0;
    case 27: return kCancel;
    case kKeyUp:
    case kKeyDown:
      if (m.box_open) {
        row = Step(menu, column, row, key == kKeyUp ? -1 : 1);
        SetRow(menu, stat, column, row);
      }
      return 0;
    case kKeyHome:
    case kKeyEnd:
      if (m.box_open) {
        row = int16_t(key == kKeyHome ? 1 : m.N);
        SetRow(menu, stat, column, row);
      }
      return 0;
    case kKeyLeft:
    case kKeyRight:
      // Going left adds kMenuCols - 1 instead of subtracting 1, so the remainder is never
      // negative: from column 0 it gives 4.
      column = int16_t((column + (key == kKeyLeft ? kMenuCols - 1 : 1)) % kMenuCols);
      OpenColumn(menu, stat, column, row);
      return 0;
    default: break;
  }
  // The open box guarantees N is at least 1, which the remainder below needs.
  if (key > 32 && key < 127 && key != '-' && m.box_open) {
    char want = char(std::toupper(key));
    for (int i = 1; i <= m.N; ++i) {
      // Starts with the row after the current one and comes to the current one last, so items
      // sharing a letter take turns. In Draw, D goes from row 1 to "Draw Text" in row 2, and from
      // there to "3D Panel   (Pop) " in row 8.
      int r = (row - 1 + i) % m.N + 1;
      const std::string& item = menu[size_t(r)][size_t(column)];
      int16_t st = stat[size_t(r)][size_t(column)];
      if (item == "-" || Disabled(st)) continue;
      if (HotChar(item, st) == want) {
        row = int16_t(r);
        SetRow(menu, stat, column, row);
        return kChose;
      }
    }
  }
  return 0;
}

// The order matters. CloseBox repaints the title on the bar, and its saved rectangle includes part
// of the black line, so the canvas strip must go back last or bits of the bar would remain.
void CloseMenu(const MenuText& menu, const MenuStatus& stat) {
  CloseBox(menu, stat);
  BarStrip(-1);
}

// One table entry: key is the hot letter's index in text, from 0, and off marks an item that
// starts disabled. In row 0 the entry is the title.
struct Item {
  const char* text;
  int key;
  bool off;
};

// Menu$ and MenuStat as the designer starts with them; texts exact, trailing
// blanks included.
const Item kFile[] = {{"File", 0, false},           {"New Screen...", 0, false},
                      {"Open...", 0, false},        {"Save", 0, false},
                      {"Save As...", 5, false},     {"-", 0, false},
                      {"Save Paste Buf...", 2, true}, {"Load Paste Buf...", 0, false},
                      {"-", 0, false},              {"Print Screen...", 0, false},
                      {"-", 0, false},              {"DOS Shell", 0, false},
                      {"Exit Program", 1, false}};
const Item kEdit[] = {{"Edit", 0, false},          {"Copy Block", 0, false},
                      {"Move Block", 0, false},    {"Paste", 0, true},
                      {"Tile Paste Image", 0, true}, {"Flip Horizontal", 5, false},
                      {"Flip Vertical", 5, false}, {"Measure", 3, false}};
const Item kDraw[] = {{"Draw", 0, false},
                      {"Print Text", 0, false},
                      {"Draw Text...   F7", 0, false},
                      {"Tile...        F2", 0, false},
                      {"Open Curve", 0, false},
                      {"Closed Curve", 0, false},
                      {"Scroll Bar", 0, false},
                      {"3D Panel   (Drop)", 0, false},
                      {"3D Panel   (Pop) ", 1, false},
                      {"3D Frame   (Drop)", 3, false},
                      {"3D Frame   (Pop) ", 4, false},
                      {"Engraved Box", 0, false}};
const Item kSettingsMenu[] = {{"Settings", 0, false},         {"Cursor...     F4", 0, false},
                              {"Line Type...  F5", 0, false}, {"Palette...    F3", 0, false},
                              {"Status Box    F8", 7, false}, {"System...     F6", 0, false},
                              {"Set Paths...", 1, false}};
const Item kCompose[] = {{"Compose Fields", 0, false},
                         {"Enter Field Definitions...", 0, false},
                         {"Copy Fields", 0, true},
                         {"Move Fields", 0, true},
                         {"Rearrange Fields...", 0, true},
                         {"Print Field Definitions", 0, true},
                         {"Make Demo...", 5, true},
                         {"-", 0, false},
                         {"Try Data Entry in Form", 0, true}};

}  // namespace

// Forgets the state without touching the screen; a menu still showing would not be put back.
void ResetMenuState() { m = MenuState{}; }

// Adds up the titles before this one, two columns of gap each and the extra columns in row 0's low
// bytes. With the start tables Settings is at 4 + 6 + 6 + 6 = 22.
int16_t TitleColumn(const MenuText& menu, const MenuStatus& stat, int column) {
  int col = 4 + (stat[0][0] & 0xFF);
  for (int k = 1; k <= column && k < kMenuCols; ++k)
    col += int(menu[0][size_t(k - 1)].size()) + 2 + (stat[0][size_t(k)] & 0xFF);
  return int16_t(col);
}

// Both tables are emptied first, because put writes only the rows it is given and the empty text
// below them is what ends a column.
void FillMenuTables(MenuText& menu, MenuStatus& stat) {
  for (auto& row : menu) row.fill("");
  for (auto& row : stat) row.fill(0);
  auto put = [&](int col, const Item* items, size_t n) {
    for (size_t r = 0; r < n; ++r) {
      menu[r][size_t(col)] = items[r].text;
      // "Save Paste Buf..." with key 2 and off set becomes 2 * 256 + 1 = 513.
      stat[r][size_t(col)] = int16_t(items[r].key * 256 + (items[r].off ? 1 : 0));
    }
  };
  put(0, kFile, std::size(kFile));
  put(1, kEdit, std::size(kEdit));
  put(2, kDraw, std::size(kDraw));
  put(3, kSettingsMenu, std::size(kSettingsMenu));
  put(4, kCompose, std::size(kCompose));
}

void DrawMenuBarG(MenuText& Menu, MenuStatus& MenuStat, int16_t ShowHotKeys) {
  auto& s = Settings();
  int16_t c = CellHeight();
  routines::FillRectG(0, 0, kBarRight, int16_t(c - 1), 7);
  for (int k = 0; k < kMenuCols; ++k) {
    if (Menu[0][size_t(k)].empty()) continue;
    routines::GraphicsPrint(1, TitleColumn(Menu, MenuStat, k), Menu[0][size_t(k)], s[slot::kMenuColor]);
    if (ShowHotKeys) TitleMark(Menu, MenuStat, k, s[slot::kMenuColor]);
  }
  // The outline's top edge would lie above the screen: only its sides and
  // the black line under the bar are drawn.
  routines::DrawLine(0, 0, 0, c, 0);
  routines::DrawLine(kBarRight, 0, kBarRight, c, 0);
  routines::DrawLine(0, c, kBarRight, c, 0);
}

// The mask flips on each pixel line, which turns alternate pixels into a checkerboard. The lines
// run from (Row - 1) * c + 1 to Row * c, exactly those DrawItem prints on.
void GreyMenuItemG(int16_t Row, int16_t Col, int16_t Width, int16_t Colour) {
  int16_t c = CellHeight();
  int16_t mask = 0x55;
  for (int y = (Row - 1) * c + 1; y <= Row * c; ++y) {
    for (int b = Col; b < Col + Width; ++b)
      routines::PutMaskedByte(int16_t(uint16_t(y * routines::kRowBytes + b - 1)), mask, Colour);
    mask = int16_t(mask ^ 0xFF);
  }
}

void UnderlineHotKeyG(int16_t PixelRow, int16_t Col, int16_t ColourWord) {
  int16_t y = CellHeight() == 8 ? int16_t(PixelRow - 1) : PixelRow;
  // Seven pixels wide, leaving the cell's last pixel free so that the line does not touch the next
  // letter: column 4 gives x 24 to 30.
  routines::DrawLine(int16_t(Col * 8 - 8), y, int16_t(Col * 8 - 2), y, int16_t(ColourWord & 15));
}

// Basic's true, -1, is stored as 1, while a multiple of 256 would be stored as 0 and leave the
// item enabled. Stat 513 with Value 0 becomes 512.
void SetMenuStatG(int16_t& Stat, int16_t& Value) {
  Stat = int16_t((uint16_t(Stat) >> 8) * 256 + std::abs(int(Value)) % 256);
}

namespace {

// Presses counted before the menu opened belong to what happened before.
void DropOldPresses(int16_t& left_status) {
  // Reading a press counter also clears it, so earlier clicks are not taken for menu clicks. The
  // left button's state is handed back because a button still held does count.
  int16_t count, x, y, right;
  left_status = 0;
  if (!MousePresent()) return;
  routines::MouseButtonPresses(2, right, count, x, y);
  routines::MouseButtonPresses(1, left_status, count, x, y);
}

}  // namespace

// On a choice the bar stays drawn and the strip under it stays saved, ready for PullDownG with
// Action -1. Only a cancel puts the canvas back here.
int16_t MenuBarKeysG(MenuText& Menu, MenuStatus& MenuStat) {
  int16_t held;
  DropOldPresses(held);
  BarStrip(0);
  DrawMenuBarG(Menu, MenuStat, -1);
  int cur = 0;
  auto highlight = [&] {
    HighlightTitle(Menu, MenuStat, cur, 15);
    // Printing the highlight wiped out the underline, so it is drawn again.
    if (CellHeight() != 8) TitleMark(Menu, MenuStat, cur, 15);
  };
  highlight();
  for (;;) {
    int16_t key = 0;
    if (MousePresent()) {
      int16_t status, count, px, py, rstatus, rcount, rx, ry, x, y, b;
      routines::MouseButtonPresses(1, status, count, px, py);
      routines::MouseButtonPresses(2, rstatus, rcount, rx, ry);
      routines::MouseState(x, y, b);
      if (count > 0) {
        x = px;
        y = py;
      }
      if ((b & 6) || rcount > 0) {
        routines::WaitMouseRelease();
        key = 27;
      } else if ((b & 1) || count > 0 || (held & 1)) {
        held = 0;
        int col = x / 8 + 1;
        // Fixed columns that match the start tables' titles, so they must change along with those
        // texts. It returns without waiting for the release, and PullDownG then takes the held
        // button as a press in progress.
        if (y < CellHeight() && col >= 1 && col <= 45) return int16_t(col <= 8 ? 0 : col <= 14 ? 1 : col <= 20 ? 2 : col <= 30 ? 3 : 4);
        routines::WaitMouseRelease();
        key = 27;
      }
    }
    if (!key) key = ReadKey();
    if (!key) continue;
    int next = cur;
    switch (key) {
      case 27: BarStrip(-1); return 27;
      case 13:
      case kKeyUp:
      case kKeyDown: return int16_t(cur);
      case kKeyRight: next = (cur + 1) % kMenuCols; break;
      case kKeyLeft: next = (cur + kMenuCols - 1) % kMenuCols; break;
      default:
        if (key > 0 && key < 128 && std::isalpha(key)) {
          for (int k = 0; k < kMenuCols; ++k)
            if (HotChar(Menu[0][size_t(k)], MenuStat[0][size_t(k)]) == std::toupper(key)) return int16_t(k);
        }
        break;
    }
    if (next != cur) {
      cur = next;
      // Redrawing the whole bar removes the old highlight.
      DrawMenuBarG(Menu, MenuStat, -1);
      highlight();
    }
  }
}

void PullDownG(MenuText& Menu, MenuStatus& MenuStat, int16_t& Column, int16_t& Row, std::string& Key,
               int16_t& Action) {
  if (Action == 4) Action = 1;
  if (Action == 5) {
    CloseMenu(Menu, MenuStat);
    return;
  }
  Key.clear();
  if (Action < 2) {
    bool modal = Action <= 0;
    // With -1 the bar is already on the screen and the canvas saved by MenuBarKeysG; saving again
    // would overwrite that copy with the bar.
    if (Action != -1) BarStrip(0);
    DrawMenuBarG(Menu, MenuStat, 0);
    // Cleared before OpenColumn, whose CloseBox would otherwise put back a rectangle left from an
    // earlier menu. open_col is kept on purpose, so the same title opens on the caller's row.
    m.box_open = false;
    m.title_lit = false;
    m.drawn_row = -1;
    int16_t status = 0;
    DropOldPresses(status);
    // A button already down carries on as a click: dragging to an item and letting go there
    // chooses it.
    m.pending = (status & 1) != 0;
    m.cell_row = m.cell_col = -1;
    OpenColumn(Menu, MenuStat, Column, Row);
    if (!modal) {
      Action = 3;
      return;
    }
    for (;;) {
      int r = HandleEvent(Menu, MenuStat, Column, Row);
      if (r) {
        CloseMenu(Menu, MenuStat);
        Key = std::string(1, char(r));
        return;
      }
    }
  }
  if (Action == 3) {
    // The caller holds Column and Row between polls: they index the tables.
    Column = int16_t(std::clamp<int>(Column, 0, kMenuCols - 1));
    Row = int16_t(std::clamp<int>(Row, 0, kMenuRows - 1));
    int r = HandleEvent(Menu, MenuStat, Column, Row);
    if (r) {
      Key = std::string(1, char(r));
      // The menu is still on the screen at this point; the caller takes it down with Action 5.
      Action = 4;
    }
  }
}

}  // namespace designer
