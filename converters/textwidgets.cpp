// The converters' text widgets over the toolkit's cell access: the column
// list, the line editor, the mouse hit test and the pointer move.
#include "converters/textwidgets.h"

#include <algorithm>

#include "basic/machine.h"
#include "converters/texttool.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace converters {

namespace {

// Draws a paged list and a one-line field straight into text cells, and runs each as a polling
// loop that looks at the keyboard first and at the mouse only when no key waits. The list redraws
// its whole page after each move. The editor keeps no copy of the edited text: the screen cells
// are the text until it ends, when they are read back into the caller's string. Both loops leave
// through a key code, and a mouse press that ends them also hands back the pointer's cell in row
// and col.
constexpr int16_t kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D;
constexpr int16_t kScanHome = 0x47, kScanEnd = 0x4F, kScanIns = 0x52, kScanDel = 0x53;
constexpr int16_t kScanAltC = 0x2E, kScanAltR = 0x13;
constexpr int16_t kBackspace = 8;

bool HaveMouse() { return routines::MouseFound() != 0; }

// The key as a code, 0 when none waits.
int16_t ReadKey() { return basic::InkeyCode(basic::Inkey()); }

// The button's event code for a press that ends a widget.
int16_t ButtonEvent(int16_t buttons) {
  // Left wins over right when both are down; whatever else is set counts as the middle button, so
  // buttons must not be 0 here.
  if (buttons & 1) return kKeyLeftOutside;
  if (buttons & 2) return kKeyRightButton;
  return kKeyMiddleButton;
}

uint8_t CharAt(int row, int col) { return uint8_t(TextReadCell(row, col) & 0xFF); }
// Attribute 255 keeps the cell's colour, so shifting characters inside a field leaves its colours
// in place.
void SetChar(int row, int col, uint8_t ch) { TextPutCell(row, col, ch, 0xFF); }

// ---- The list ---------------------------------------------------------------

struct ListView {
  // The list is held by reference, so a view must not outlive the caller's vector.
  const std::vector<std::string>& items;
  int first, count, rows, cols, gap, width, row, col;
  const std::string& Item(int k) const {
    // A reference has to be returned for an index outside the vector too, hence an empty string
    // that lives on.
    static const std::string none;
    long i = long(first) + k - 1;
    return i >= 0 && size_t(i) < items.size() ? items[size_t(i)] : none;
  }
  // The item under a cell, 0 for none.
  int ItemAt(int r, int c, int top) const {
    // With col 5, width 10 and gap 2, cell column 18 gives dc 13 and stride 12: list column 1,
    // remainder 1, a hit. Remainders 10 and 11 fall in the gap and hit nothing.
    int dc = c - col, stride = width + gap;
    // The stride is 0 when item 1 is empty and there is no gap; the test keeps the division below
    // from failing.
    if (r < row || r >= row + rows || dc < 0 || stride <= 0) return 0;
    int column = dc / stride;
    if (column >= cols || dc % stride >= width) return 0;
    // An empty slot after the last item counts as the last item; an empty list gives 0.
    return std::min(top + (r - row) + column * rows, count);
  }
};

void DrawList(const ListView& v, int current, int top, int16_t normal, int16_t high) {
  routines::HideCursor();
  for (int p = 0; p < v.rows * v.cols; ++p) {
    int k = top + p;
    // Slots run down each column before the next one: with 5 rows, slot 7 is the third row of the
    // second column.
    int r = v.row + p % v.rows, c = v.col + (p / v.rows) * (v.width + v.gap);
    // Slots past the last item are still written, as blanks, so that text of the page shown before
    // disappears.
    std::string text = k <= v.count ? v.Item(k).substr(0, size_t(v.width)) : "";
    text.resize(size_t(v.width), ' ');
    int16_t attr = k == current && k <= v.count ? high : normal;
    for (int i = 0; i < v.width; ++i) TextPutCell(r, c + i, uint8_t(text[size_t(i)]), attr);
  }
  routines::ShowCursor();
}

// Moves Top by whole columns until Current is on the page.
void KeepOnPage(int16_t& current, int16_t& top, int rows, int cols) {
  while (current < top && top > 1) top = int16_t(top - rows);
  while (current >= top + rows * cols) top = int16_t(top + rows);
  if (top < 1) top = 1;
}

}  // namespace

CursorShape GetCursorShape() {
  pc::Regs r;
  r.ah = 0x03;
  pc::Int(0x10, r);
  return {r.ch, r.cl};
}
void SetCursorShape(CursorShape s) {
  pc::Regs r;
  r.ah = 0x01;
  r.ch = s.start;
  r.cl = s.end;
  pc::Int(0x10, r);
}
void PlaceCursor(int row, int col) {
  pc::Regs r;
  // Function 0Fh returns the active page in BH, which function 02h needs. That call counts rows
  // and columns from 0, hence the - 1.
  r.ah = 0x0F;
  pc::Int(0x10, r);
  uint8_t page = r.bh;
  r = pc::Regs{};
  r.ah = 0x02;
  r.bh = page;
  r.dh = uint8_t(row - 1);
  r.dl = uint8_t(col - 1);
  pc::Int(0x10, r);
}

void MouseCell(int16_t& row, int16_t& col, int16_t& buttons) {
  int16_t x = 0, y = 0;
  buttons = 0;
  routines::MouseState(x, y, buttons);
  // Mouse units count from 0 and cells from 1: at 8 units a column, x = 17 lies in column 3.
  row = int16_t(y / MouseUnitsPerRow() + 1);
  col = int16_t(x / MouseUnitsPerCol() + 1);
}

void TextListDraw(const std::vector<std::string>& items, int first, int current, int top, int count,
                  int16_t normal_attr, int16_t high_attr, int rows, int cols, int gap, int row, int col) {
  TextMonitorType();
  ListView v{items, first, count, std::max(rows, 1), std::max(cols, 1), std::max(gap, 0), 0, row, col};
  v.width = int(v.Item(1).size());
  DrawList(v, current, std::max(top, 1), normal_attr, high_attr);
}

void TextListMenu(const std::vector<std::string>& items, int first, int16_t& current, int16_t& top,
                  const int16_t& count, int16_t& key, const int16_t& normal_attr, const int16_t& high_attr,
                  const int16_t& rows, const int16_t& cols, const int16_t& gap, int16_t& row, int16_t& col) {
  TextMonitorType();
  // A list of no rows or columns would divide by zero below.
  int r_per = std::max<int>(rows, 1), c_per = std::max<int>(cols, 1);
  ListView v{items, first, count, r_per, c_per, std::max<int>(gap, 0), 0, row, col};
  v.width = int(v.Item(1).size());
  if (top < 1) top = 1;
  // Top is moved back to the head of its column, since paging goes by whole columns: with 10 rows,
  // 14 becomes 11.
  top = int16_t(top - ((top - 1) % r_per));
  DrawList(v, current, top, normal_attr, high_attr);
  const bool mouse = HaveMouse();
  // Both times start equal, so a button still held from before the list opened is no click until
  // it has been seen released.
  int32_t last_click = routines::BiosTicks(), last_up = last_click;
  for (;;) {
    int16_t k = ReadKey();
    if (k > 0) {
      key = k;
      return;
    }
    if (k < 0) {
      switch (-k) {
        case kScanDown:
          if (current < count) ++current;
          break;
        case kScanUp:
          if (current > 1) --current;
          break;
        case kScanRight:
          // Added as int and cut to count, so a move from the last column ends on the last item.
          current = int16_t(std::min<int>(current + r_per, count));
          break;
        case kScanLeft:
          // From the first column there is no column to the left, so the move goes to item 1 and
          // the first page.
          if (current <= r_per) {
            current = 1;
            top = 1;
          } else {
            current = int16_t(current - r_per);
          }
          break;
        default:
          key = k;
          return;
      }
      // In an empty list the right move yields count, which is 0; Current never goes below 1.
      if (current < 1) current = 1;
      KeepOnPage(current, top, r_per, c_per);
      DrawList(v, current, top, normal_attr, high_attr);
      continue;
    }
    if (!mouse) continue;
    int16_t mr = 0, mc = 0, buttons = 0;
    MouseCell(mr, mc, buttons);
    int32_t now = routines::BiosTicks();
    if (!(buttons & 1)) last_up = now;
    if (!buttons) continue;
    // Only the left button can pick an item; another button ends the list even when the pointer is
    // on one.
    int hit = (buttons & 1) ? v.ItemAt(mr, mc, top) : 0;
    if (hit <= 0) {
      key = ButtonEvent(buttons);
      row = mr;
      col = mc;
      return;
    }
    if (hit != current) {
      current = int16_t(hit);
      DrawList(v, current, top, normal_attr, high_attr);
    }
    // A press counts once, after a release later than the last counted press, so holding the
    // button neither repeats nor doubles it. Press at tick 100, release at 102, press at 105: 5
    // ticks apart, a double click. A press at 110 would start a new first click.
    if (last_up > last_click) {
      if (now - last_click < kDoubleClickTicks) {
        key = kKeyDoubleClick;
        return;
      }
      last_click = now;
    }
  }
}

// ---- The line editor ----------------------------------------------------------

namespace {

bool NumericChar(int c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}
uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }
bool Blank(uint8_t c) { return c == ' ' || c == 0; }

struct Field {
  int row, first, last;   // screen row, first and last column
  // The cells from col to the end move left by one, a blank comes in at the end.
  void DeleteAt(int col) const {
    // Runs left to right, so that each cell is read before it is overwritten.
    for (int c = col; c < last; ++c) SetChar(row, c, CharAt(row, c + 1));
    SetChar(row, last, ' ');
  }
  void InsertAt(int col) const {
    // Runs right to left for the same reason. The last character drops out, and the cell at col
    // keeps its old character until the caller writes the new one.
    for (int c = last; c > col; --c) SetChar(row, c, CharAt(row, c - 1));
  }
  int LastNonBlank() const {
    for (int c = last; c >= first; --c)
      if (!Blank(CharAt(row, c))) return c;
    // One before the field when it is blank, which makes the length computed from it 0.
    return first - 1;
  }
  void Write(const std::string& s, int16_t attr) const {
    // s must have at least as many characters as the field has cells.
    for (int c = first; c <= last; ++c) TextPutCell(row, c, uint8_t(s[size_t(c - first)]), attr);
  }
};

}  // namespace

void TextLineEditor(std::string& text, int16_t& length, int16_t& key, const int16_t& numeric_only,
                    const int16_t& upper_case, const int16_t& leave_attr, const int16_t& edit_attr,
                    int16_t& row, int16_t& col, int16_t& cursor_col) {
  // The field is as wide as text, so an empty string leaves nothing to edit; key and length stay
  // as they were.
  if (text.empty()) return;
  TextMonitorType();
  routines::HideCursor();
  const CursorShape saved_shape = GetCursorShape();
  // The caller's cursor shape chooses the starting mode: 3 to 7 differs by 4 and means insert, 6
  // to 7 differs by 1 and means overwrite.
  bool insert = (saved_shape.end - saved_shape.start) >= 4;
  const bool mono = MonitorCode == 1 || MonitorCode == 2;
  auto show_mode = [&] {
    if (insert)
      SetCursorShape(mono ? CursorShape{6, 13} : CursorShape{3, 7});
    else
      SetCursorShape(mono ? CursorShape{12, 13} : CursorShape{6, 7});
  };
  // Holds copies of the position, because row and col are overwritten with the pointer's cell on a
  // mouse exit while the field must still be read back.
  const Field f{row, col, col + int(text.size()) - 1};
  std::string start = text;
  if (upper_case == 1)
    for (char& ch : start) ch = char(Upper(uint8_t(ch)));
  f.Write(start, edit_attr);
  int cur = std::clamp<int>(cursor_col, f.first, f.last);
  show_mode();
  const bool mouse = HaveMouse();
  routines::ShowCursor();
  int16_t ending = 0;
  while (!ending) {
    PlaceCursor(f.row, cur);
    int16_t k = ReadKey();
    if (k == 0) {
      if (!mouse) continue;
      int16_t mr = 0, mc = 0, buttons = 0;
      MouseCell(mr, mc, buttons);
      if (!buttons) continue;
      if ((buttons & 1) && mr == f.row && mc >= f.first && mc <= f.last) {
        cur = mc;
        continue;
      }
      ending = ButtonEvent(buttons);
      row = mr;
      col = mc;
      break;
    }
    if (k >= 32) {
      if (numeric_only == 1 && !NumericChar(k)) continue;
      uint8_t ch = upper_case == 1 ? Upper(uint8_t(k)) : uint8_t(k);
      if (insert) f.InsertAt(cur);
      SetChar(f.row, cur, ch);
      // A character typed into the last cell is stored and also ends the editor with its own code
      // as the key.
      if (cur == f.last)
        ending = k;
      else
        ++cur;
      continue;
    }
    if (k == kBackspace) {
      // At the first cell there is nothing to delete, so the key goes to the caller, as the left
      // arrow does there.
      if (cur == f.first) {
        ending = kBackspace;
      } else {
        --cur;
        f.DeleteAt(cur);
      }
      continue;
    }
    if (k > 0) {
      ending = k;
      continue;
    }
    switch (-k) {
      case kScanLeft:
        if (cur == f.first)
          ending = k;
        else
          --cur;
        break;
      case kScanRight:
        if (cur == f.last)
          ending = k;
        else
          ++cur;
        break;
      case kScanHome:
        cur = f.first;
        break;
      case kScanEnd:
        // Just after the last character, but never outside the field; a blank field puts the
        // cursor on its first cell.
        cur = std::min(f.LastNonBlank() + 1, f.last);
        break;
      case kScanDel:
        f.DeleteAt(cur);
        break;
      case kScanIns:
        insert = !insert;
        show_mode();
        break;
      case kScanAltC:
        f.Write(std::string(text.size(), ' '), edit_attr);
        cur = f.first;
        break;
      case kScanAltR:
        // Brings back the text the editor started with, upper-cased if that was asked for; the
        // cursor stays where it is.
        f.Write(start, 0xFF);
        break;
      default:
        ending = k;
        break;
    }
  }
  routines::HideCursor();
  cursor_col = int16_t(cur);
  key = ending;
  int last = f.LastNonBlank();
  length = int16_t(last - f.first + 1);
  // text keeps its full width, trailing blanks included; length tells how much of it is used.
  for (int c = f.first; c <= f.last; ++c) text[size_t(c - f.first)] = char(CharAt(f.row, c));
  for (int c = f.first; c <= f.last; ++c) TextPutCell(f.row, c, CharAt(f.row, c), leave_attr);
  routines::ShowCursor();
  SetCursorShape(saved_shape);
}

void MouseClickedArea(std::span<const TextHitArea> areas, const int16_t& count, int16_t& row, int16_t& col,
                      int16_t& button, int16_t& hit) {
  if (!HaveMouse()) return;
  int16_t buttons = 0;
  MouseCell(row, col, buttons);
  // Without a press, button and hit keep their old values; only row and col have been updated.
  if (!buttons) return;
  if (buttons & 1)
    button = 1;
  else if (buttons & 2)
    button = 2;
  hit = 0;
  int n = std::min<int>(count, int(areas.size()));
  // Going backwards lets a later record win where rectangles overlap.
  for (int i = n; i >= 1; --i) {
    const TextHitArea& a = areas[size_t(i - 1)];
    if (a.row1 <= row && row <= a.row2 && a.col1 <= col && col <= a.col2) {
      hit = a.code < 0 ? int16_t(i) : a.code;
      return;
    }
  }
}

void MouseMoveTo(const int16_t& x, const int16_t& y) {
  // Mouse driver function 4 sets the pointer position; x and y are mouse units, not text cells.
  int16_t m1 = 4, m2 = 0, m3 = x, m4 = y;
  routines::MouseCall(m1, m2, m3, m4);
}

}  // namespace converters
