// LISTBOX: the list box control. Owns the state of the one list that is open:
// its geometry, the window onto the items, the highlighted item, the click
// and hot-key bookkeeping, the saved background and the list's scroll bar.
#include "listbox.h"

#include <algorithm>
#include <cmath>

#include "basic/machine.h"
#include "formrt/scrollb.h"
#include "formrt/settings.h"
#include "formrt/text_cursor.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/strtools.h"

namespace formrt {
namespace {

constexpr int16_t kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27;
constexpr int16_t kKeyShiftTab = -15, kKeyUp = -72, kKeyDown = -80, kKeyPgUp = -73;
constexpr int16_t kKeyPgDn = -81, kKeyHome = -71, kKeyEnd = -79;
constexpr int16_t kKeyAltFirst = -16, kKeyAltLast = -50;
// Letters of the Alt+letter scan codes 16 (Q) to 50 (M).
constexpr char kAltLetters[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";
constexpr int32_t kDoubleClickTicks = 6;
constexpr int16_t kBarWidth = 19;
constexpr int kMinBarHeight = 48;   // a box this high or lower gets no bar
constexpr int16_t kFocusStyle = 0x5555;

// ---- The list's scroll bar -------------------------------------------------
// The list talks to its bar through four calls: draw it, place its thumb,
// poll it, and work out its ratio.
struct BarColours {
  int16_t light = 15, face = 7, dark = 8, trough = 7;
};


using BarInfo = ScrollBarInfo;

double BarRatio(int16_t low, int16_t high, double mn, double mx) { return ScrollRatio(low, high, mn, mx); }

void BarPoll(int16_t& button, int16_t x, int16_t y, BarInfo& b, bool init) {
  std::string none;
  int16_t initFlag = init ? -1 : 0;
  ScrollBarV(button, x, y, none, b, initFlag);
}

// Drawn, its thumb placed by one idle poll, then its colours read back.
void BarDraw(BarInfo& b, const BarColours& c) {
  int16_t vertical = 1;
  DrawScrollBar(b.X1, b.Y1, b.X2, b.Y2, vertical, c.light, c.face, c.dark, c.trough);
  int16_t button = 0;
  BarPoll(button, 0, 0, b, false);
  GetScrollColors(b, 1);
}


// ---- The list ---------------------------------------------------------------

struct ListState {
  int16_t n = 0, count = 0, hotCount = 0;
  int16_t topRow = 1, leftCol = 3, rowsShown = 1, cell = 14;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t bottom = 0;
  int16_t prevCurrent = 0, prevRow = 1;
  int16_t saveMode = 0;          // 0 nothing saved, -1 the array, -2 video memory
  uint16_t saveSeg = 0;
  std::vector<uint8_t> saved;
  bool focusShown = false, pendingClick = false, clickSeen = false;
  int32_t lastClick = 0;
  bool inList = false, onBar = false;
  int16_t buttons = 0;           // button state of the last reading
  int16_t hotSearch = 1;
  bool hasBar = false;
  BarInfo bar;
};
pc::ProgramLocal<ListState> g_list;

int16_t Lo(int16_t w) { return int16_t(w & 0xFF); }
int16_t Hi(int16_t w) { return int16_t((w >> 8) & 0xFF); }
int16_t S(int slotNo) { return Settings()[size_t(slotNo)]; }

int16_t TextLines() {
  int16_t lines = S(slot::kTextLines);
  if (lines > 0) return lines;
  return int16_t(pc::Peek(pc::kBdaSeg, 0x84) + 1);
}

int16_t TopItem(const ListState& s) { return int16_t(s.bottom - s.rowsShown + 1); }

std::string ItemText(const std::vector<std::string>& items, int index, int width) {
  std::string out(size_t(std::max(width, 0)), ' ');
  if (index >= 1 && size_t(index) < items.size())
    std::copy_n(items[size_t(index)].begin(), std::min(items[size_t(index)].size(), out.size()),
                out.begin());
  return " " + out;
}

// Row r of the window (from 1) with the item it now shows.
void DrawRow(const std::vector<std::string>& items, const ListState& s, int r, int16_t colors,
             int width) {
  routines::GraphicsPrint(int16_t(s.topRow + r - 1), int16_t(s.leftCol - 1),
                          ItemText(items, TopItem(s) + r - 1, width), colors);
}

void FocusRectAtRow(const ListState& s, int r, int16_t colour) {
  DrawFocusRect(s.x1, int16_t((s.topRow + r - 2) * s.cell), int16_t(s.x2 - s.x1),
                int16_t(s.cell - 1), colour);
}

void DrawCurrent(const std::vector<std::string>& items, const ListState& s, int r, int width,
                 int16_t focusColour) {
  DrawRow(items, s, r, S(slot::kListCurrent), width);
  FocusRectAtRow(s, r, focusColour);
}

int16_t RowOf(const ListState& s, int16_t current) { return int16_t(current - TopItem(s) + 1); }

void RedrawThumb(ListState& s) {
  if (!s.hasBar) return;
  int16_t none = 0;
  BarPoll(none, 0, 0, s.bar, true);
}

// The highlight and its focus rectangle are drawn over in the current item's
// background, which leaves the item without a visible focus.
void Leave(const std::vector<std::string>& items, ListState& s, int16_t current, int width,
           int16_t& action) {
  int16_t r = RowOf(s, current);
  if (current >= 1 && r >= 1 && r <= s.rowsShown) DrawCurrent(items, s, r, width, Hi(S(slot::kListCurrent)));
  RedrawThumb(s);
  action = kListEnded;
}

void EraseFirstRowFocus(ListState& s) {
  FocusRectAtRow(s, 1, Hi(S(slot::kListColor)));
  s.focusShown = false;
  RedrawThumb(s);
}

void SaveBackground(ListState& s, int width, int16_t mode) {
  int16_t col = int16_t(s.leftCol - 2), wbytes = int16_t(width + 6);
  int16_t row = int16_t(s.y1 - 1), height = int16_t(s.y2 - s.y1 + 3);
  s.saveMode = mode;
  if (mode == kListSaveArray) {
    // Whole eight-byte elements, rounded up so that the last row's bytes are
    // kept too.
    size_t elements = (size_t(wbytes) * size_t(height) * 4 + 4 + 7) / 8;
    s.saved.assign(elements * 8, 0);
    routines::SaveRestoreBlock(col, row, wbytes, height, s.saved, 0);
  } else {
    s.saveSeg = uint16_t(S(slot::kSaveSegment));
    routines::SaveRestoreVideoSeg(col, row, wbytes, height, s.saveSeg, 0);
  }
}

void RestoreBackground(ListState& s, int width) {
  int16_t col = int16_t(s.leftCol - 2), wbytes = int16_t(width + 6);
  int16_t row = int16_t(s.y1 - 1), height = int16_t(s.y2 - s.y1 + 3);
  if (s.saveMode == kListSaveArray) routines::SaveRestoreBlock(col, row, wbytes, height, s.saved, -1);
  else routines::SaveRestoreVideoSeg(col, row, wbytes, height, s.saveSeg, -1);
  s.saveMode = 0;
}

void Geometry(ListState& s, int16_t rows, int16_t width) {
  detail::TextCursor at = detail::ReadTextCursor();
  // The frame runs one pixel below the last row, so that row must end above
  // the screen's last pixel row.
  int16_t lines = TextLines();
  int16_t height = S(slot::kScreenHeight) > 0 ? S(slot::kScreenHeight) : int16_t(lines * s.cell);
  lines = std::clamp<int16_t>(int16_t((height - 1) / s.cell), 1, lines);
  int16_t cursorRow = std::clamp<int16_t>(at.row, 1, lines);
  // The box and its frame start one byte column left of the items' blank.
  s.leftCol = std::max<int16_t>(at.col, 3);
  s.topRow = cursorRow;
  s.rowsShown = std::max<int16_t>(1, std::min(rows, s.count));
  if (s.topRow + s.rowsShown - 1 > lines) {
    // Upward, ending on the cursor row; a list taller than the rows above
    // it is cut to them, below the top row.
    s.topRow = int16_t(cursorRow - s.rowsShown + 1);
    if (s.topRow < 2) {
      s.topRow = 2;
      s.rowsShown = std::max<int16_t>(1, int16_t(cursorRow - 1));
    }
  }
  int16_t r = s.hotCount > 0 ? std::max(rows, s.rowsShown) : s.rowsShown;
  r = std::max<int16_t>(s.rowsShown, std::min<int16_t>(r, int16_t(lines - s.topRow + 1)));
  s.x1 = int16_t((s.leftCol - 1) * 8 - 8);
  s.x2 = int16_t((s.leftCol - 1) * 8 + width * 8 - 1);
  s.y1 = int16_t((s.topRow - 1) * s.cell);
  s.y2 = int16_t(s.y1 + s.cell * r - 1);
}

void Open(std::vector<std::string>& items, int16_t& current, int16_t width, int16_t rows,
          std::vector<int16_t>& hotKeys, int16_t& action, ListState& s) {
  s.n = int16_t(std::min<size_t>(items.empty() ? 0 : items.size() - 1, 32767));
  s.hotCount = int16_t(std::min<size_t>(hotKeys.empty() ? 0 : hotKeys.size() - 1, 32767));
  s.count = int16_t(routines::LastNonEmpty(items, s.n, s.n));
  s.cell = CellHeight();
  if (action != kListReopen) {
    Geometry(s, rows, width);
  } else {
    s.rowsShown = std::max<int16_t>(1, std::min(s.rowsShown, s.count));
  }
  s.prevCurrent = 0;
  s.saveMode = 0;
  s.focusShown = s.pendingClick = s.clickSeen = s.inList = s.onBar = false;
  s.buttons = 0;
  s.hotSearch = 1;
  s.bottom = std::min(s.n, std::max(current, s.rowsShown));
  s.bottom = std::max(s.bottom, s.rowsShown);

  routines::HideCursor();
  if (action == kListSaveArray || action == kListSaveVideo) SaveBackground(s, width, action);
  routines::FillRectG(s.x1, s.y1, s.x2, s.y2, Hi(S(slot::kListColor)));
  routines::DrawBox(int16_t(s.x1 - 1), int16_t(s.y1 - 1), int16_t(s.x2 + 1), int16_t(s.y2 + 1), 0);
  for (int r = 1; r <= s.rowsShown; ++r) DrawRow(items, s, r, S(slot::kListColor), width);
  s.hasBar = s.y2 - s.y1 + 1 > kMinBarHeight && s.rowsShown < s.count;
  if (s.hasBar) {
    BarInfo& b = s.bar;
    b = BarInfo{};
    b.X1 = int16_t(s.x2 + 1);
    b.X2 = int16_t(s.x2 + kBarWidth);
    b.Y1 = int16_t(s.y1 - 1);
    b.Y2 = int16_t(s.y2 + 1);
    b.Min = 1;
    b.Max = s.count;
    b.SmallChange = 1;
    b.LargeChange = int16_t(s.rowsShown - 2);
    b.Value = current;
    b.Ratio = float(BarRatio(b.Y1, b.Y2, b.Min, b.Max));
    b.State = 1;
    BarDraw(b, {S(slot::kListBarLight), S(slot::kListBarFace), S(slot::kListBarDark),
                S(slot::kListBarTrough)});
  }
  routines::ShowCursor();
  if (action == kListDrawOnly) return;
  if (action != kListModal) action = kListPoll;
  s.prevRow = RowOf(s, current);
}

void Refresh(std::vector<std::string>& items, int16_t& current, int width, ListState& s) {
  s.n = int16_t(std::min<size_t>(items.empty() ? 0 : items.size() - 1, 32767));
  int16_t last = int16_t(routines::LastNonEmpty(items, s.n, s.n));
  s.rowsShown = std::max<int16_t>(1, std::min(s.rowsShown, last));
  // The new items bound the selection, not the ones the list opened with.
  s.count = last;
  current = std::min(current, s.count);
  if (s.hasBar) {
    s.bar.Max = std::max<int16_t>(1, s.count);
    s.bar.Ratio = float(BarRatio(s.bar.Y1, s.bar.Y2, s.bar.Min, s.bar.Max));
    s.bar.Value = std::max<int16_t>(1, current);
  }
  s.bottom = std::min(s.n, std::max(current, s.rowsShown));
  s.bottom = std::max(s.bottom, s.rowsShown);
  s.focusShown = false;
  s.prevCurrent = current;
  s.prevRow = RowOf(s, current);
  if (current != 0) {
    routines::HideCursor();
    DrawCurrent(items, s, s.prevRow, width, Lo(S(slot::kListCurrent)));
    routines::ShowCursor();
  }
}

// The next item after current, wrapping, that starts with c in any case.
int16_t TypeAhead(const std::vector<std::string>& items, const ListState& s, int16_t current,
                  unsigned char c) {
  auto up = [](unsigned char ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 32) : ch; };
  for (int k = 1; k <= s.n; ++k) {
    int i = (std::max<int>(current, 0) + k - 1) % s.n + 1;
    const std::string& item = items[size_t(i)];
    if (!item.empty() && up(uint8_t(item[0])) == up(c)) return int16_t(i);
  }
  return current;
}

// What a poll asks of the caller: go on (modal lists read again), return now
// (a modal list reads again), or return whatever the action word says.
enum class Next { GoOn, Return, Leave };

// One reading of keys and mouse.
Next Poll(std::vector<std::string>& items, int16_t& current, int width, std::string& keyStr,
          std::vector<int16_t>& hotKeys, int16_t& action, ListState& s) {
  keyStr = basic::Inkey();

  int16_t status = 0, presses = 0, x = 0, y = 0;
  const int16_t left = 1;
  routines::MouseButtonPresses(left, status, presses, x, y);
  if (presses == 0) {
    routines::MouseState(x, y, s.buttons);
  } else {
    // A press seen only by its count still counts as the button down here,
    // so that a click shorter than one poll is not lost.
    s.buttons = int16_t(s.buttons | 1);
  }

  if (s.buttons & 2) keyStr = std::string(1, char(kKeyEsc));

  if (s.buttons == 1) {
    int16_t barW = s.hasBar ? kBarWidth : 0;
    if (s.y1 < y && y < s.y2 && s.x1 < x && x < s.x2 + barW) {
      if (x < s.x2) {
        int16_t textRow = int16_t(y / s.cell + 1);
        current = std::max<int16_t>(1, int16_t(TopItem(s) + textRow - s.topRow));
        s.pendingClick = true;
        s.inList = true;
      } else {
        s.inList = false;
        s.onBar = true;
      }
    } else {
      if (s.hotCount > 0) {
        routines::HideCursor();
        Leave(items, s, current, width, action);
        routines::ShowCursor();
        return Next::Leave;
      }
      return Next::Return;
    }
  } else if (!(s.buttons & 1)) {
    s.inList = false;
    if (s.pendingClick) {
      s.pendingClick = false;
      int32_t now = routines::BiosTicks();
      if (s.clickSeen && routines::TicksElapsed(s.lastClick, now) < kDoubleClickTicks)
        keyStr = std::string(1, char(kKeyEnter));
      s.lastClick = now;
      s.clickSeen = true;
    }
  }

  if (s.hasBar) {
    int16_t button = s.inList ? int16_t(0) : s.buttons;
    BarPoll(button, x, y, s.bar, false);
    if (s.onBar && button != 0) current = int16_t(s.bar.Value);
    if (!(s.buttons & 1)) s.onBar = false;
  }

  int16_t key = basic::InkeyCode(keyStr);
  routines::HideCursor();
  struct Shown {
    ~Shown() { routines::ShowCursor(); }
  } shown;
  switch (key) {
    case 0: break;
    case kKeyUp:
      if (current - 1 > 0) --current;
      break;
    case kKeyDown: ++current; break;
    case kKeyPgUp: current = std::max<int16_t>(1, int16_t(current - s.rowsShown + 1)); break;
    case kKeyPgDn: current = int16_t(current + s.rowsShown - 1); break;
    case kKeyEnd: current = s.n; break;
    case kKeyHome: current = 1; break;
    case kKeyEnter:
    case kKeyEsc: action = kListEnded; break;
    case kKeyTab:
    case kKeyShiftTab:
      if (s.hotCount == 0) break;
      if (current == 0 && s.focusShown) {
        EraseFirstRowFocus(s);
        action = kListEnded;
      } else {
        Leave(items, s, current, width, action);
      }
      return Next::Leave;
    default:
      if (key >= 33 && key <= 254) {
        current = TypeAhead(items, s, current, uint8_t(key));
      } else if (key <= kKeyAltFirst && key >= kKeyAltLast && s.hotCount > 0) {
        char letter = kAltLetters[-key - 16];
        if (s.hotSearch < 1 || s.hotSearch > s.hotCount) s.hotSearch = 1;
        for (int k = 0; k < s.hotCount && letter != ' '; ++k) {
          int i = (s.hotSearch - 1 + k) % s.hotCount + 1;
          if (hotKeys[size_t(i)] != uint8_t(letter)) continue;
          keyStr = std::string(1, letter);
          int16_t keep = action;
          if (current == 0) EraseFirstRowFocus(s);
          else Leave(items, s, current, width, action);
          action = keep == kListModal ? kListModal : kListEnded;
          return Next::Leave;
        }
        s.hotSearch = int16_t(s.hotSearch % s.hotCount + 1);
      }
      break;
  }

  if (current == 0 || s.count == 0) {
    current = 0;
    if (!s.focusShown) {
      FocusRectAtRow(s, 1, Hi(S(slot::kListCurrent)));
      s.focusShown = true;
    }
    return Next::Return;
  }
  current = std::clamp<int16_t>(current, 1, s.count);
  if (current != s.prevCurrent) {
    if (s.hasBar) s.bar.Value = current;
    bool scrolled = false;
    if (current > s.bottom) {
      s.bottom = current;
      scrolled = true;
    } else if (current <= TopItem(s)) {
      s.bottom = int16_t(current + s.rowsShown - 1);
      scrolled = true;
    }
    int16_t row = RowOf(s, current);
    if (row != s.prevRow && s.prevRow >= 1 && s.prevRow <= s.rowsShown)
      DrawRow(items, s, s.prevRow, S(slot::kListColor), width);
    if (scrolled) {
      for (int r = 1; r <= s.rowsShown; ++r) {
        bool edge = r == 1 || r == s.rowsShown;
        if (edge && r == row) continue;
        DrawRow(items, s, r, S(slot::kListColor), width);
      }
    }
    DrawCurrent(items, s, row, width, Lo(S(slot::kListCurrent)));
    s.prevCurrent = current;
    s.prevRow = row;
  }
  return Next::GoOn;
}

}  // namespace

void DrawFocusRect(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t Colour) {
  auto dotted = [&](int x0, int y0, int x1, int y1) {
    int len = std::max(x1 - x0, y1 - y0);
    for (int i = 0; i <= len; ++i)
      if ((kFocusStyle >> (15 - i % 16)) & 1)
        routines::PlotPoint(int16_t(x0 == x1 ? x0 : x0 + i), int16_t(y0 == y1 ? y0 : y0 + i), Colour);
  };
  dotted(X + 1, Y, X + W - 1, Y);
  dotted(X + 1, Y + H, X + W - 1, Y + H);
  dotted(X, Y + 1, X, Y + H - 1);
  dotted(X + W, Y + 1, X + W, Y + H - 1);
}

void ListBoxG(std::vector<std::string>& Items, int16_t& Current, int16_t& Width, int16_t& Rows,
              std::string& KeyStr, std::vector<int16_t>& HotKeys, int16_t& Action) {
  ListState& s = *g_list;
  KeyStr.clear();
  if (Width < 1) Width = 1;
  if (Current < 0) Current = 0;
  if (Action < kListPoll) {
    Open(Items, Current, Width, Rows, HotKeys, Action, s);
    if (Action == kListDrawOnly) return;
  } else if (Action == kListClose) {
    if (s.saveMode != 0) {
      routines::HideCursor();
      RestoreBackground(s, Width);
      routines::ShowCursor();
      return;
    }
  } else if (Action == kListRefresh) {
    Refresh(Items, Current, Width, s);
    Action = kListPoll;
  }
  // The items may have been replaced by a shorter array between calls.
  if (size_t(s.n) >= Items.size()) s.n = int16_t(Items.empty() ? 0 : Items.size() - 1);
  if (size_t(s.hotCount) >= HotKeys.size()) s.hotCount = int16_t(HotKeys.empty() ? 0 : HotKeys.size() - 1);
  s.count = std::min(s.count, s.n);
  // A modal list reads on through the polls that return early; only an
  // ending leaves it.
  for (;;) {
    Next next = Poll(Items, Current, Width, KeyStr, HotKeys, Action, s);
    if (next == Next::Leave || Action != kListModal) return;
  }
}

}  // namespace formrt
