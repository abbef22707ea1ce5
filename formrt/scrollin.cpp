// SCROLLIN: the scrolling one-line text input. Owns the state of the one input
// in progress: the window's place, the copy of the text taken at the start,
// the cursor's blink and the mouse hold that drives edge scrolling.
#include "scrollin.h"

#include <algorithm>

#include "basic/machine.h"
#include "formrt/editform_blink.h"
#include "formrt/settings.h"
#include "formrt/text_cursor.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/strtools.h"

namespace formrt {
namespace {

constexpr int16_t kBlinkRate = 3;
constexpr int16_t kOvertypeHeight = 2;
constexpr int32_t kHoldTicks = 2;   // held longer than this, the window scrolls at its edges

constexpr int16_t kKeyBackspace = 8, kKeyEnter = 13, kKeyEsc = 27;
constexpr int16_t kKeyDel = -83, kKeyIns = -82, kKeyLeft = -75, kKeyRight = -77;
constexpr int16_t kKeyHome = -71, kKeyEnd = -79, kKeyUp = -72, kKeyDown = -80;
constexpr int16_t kKeyPgUp = -73, kKeyPgDn = -81;
constexpr int16_t kKeyCtrlLeft = -115, kKeyCtrlRight = -116;
constexpr int16_t kKeyAltR = -19, kKeyAltC = -46;


// One record per program, reached through g_input and kept between calls, so a polled input
// carries on where the last call stopped. Start sets up the window; later calls go by row, left
// and right even if the text cursor has moved since.
struct InputState {
  int16_t row = 1, left = 1, right = 1;
  std::string copy;          // the text as it was at the start; kept until the next start
  int16_t color = 0;         // colour in use
  int16_t height = 2;        // cursor height
  int16_t blink = 0;         // cursor shown
  int16_t blinkX = 0, blinkY = 0, blinkH = 0;   // where the shown cursor was drawn
  int16_t step = 1;          // how far the window moves when the cursor passes an edge
  bool holding = false;      // left button held inside the window
  int32_t holdSince = 0;
  bool edgeScroll = false;
  bool clickedOutside = false;
};
pc::ProgramLocal<InputState> g_input;

// The cursor is erased where it was drawn, whatever moved since.
void CursorOff(InputState& s) {
  // Needed before CursorCol changes or the window is redrawn. It relies on the saved place, so it
  // works even after CursorCol and height have new values.
  if (s.blink) BlinkCursor(s.blinkX, s.blinkY, s.blinkH, s.blink, -1);
}

void CursorBlink(InputState& s, const ScrollTextInfo& info) {
  // The place is taken only while no cursor is shown, so a shown one keeps the coordinates it was
  // drawn with. Rows count from 1, so row 3 with 16-pixel cells gives y = 48, the line just below
  // that row; column 5 gives x = 32.
  if (!s.blink) {
    s.blinkX = int16_t((info.CursorCol - 1) * 8);
    s.blinkY = int16_t(CellHeight() * s.row);
    s.blinkH = s.height;
  }
  BlinkCursor(s.blinkX, s.blinkY, s.blinkH, s.blink, kBlinkRate);
}

// Cuts or pads to exactly length characters: "abc" at 5 gets two blanks, at 2 becomes "ab". A
// negative length gives an empty string.
std::string Fit(const std::string& text, int length) {
  std::string out(size_t(std::max(length, 0)), ' ');
  std::copy_n(text.begin(), std::min(text.size(), out.size()), out.begin());
  return out;
}

void DrawWindow(std::string& text, ScrollTextInfo& info, int16_t color) {
  // The upper limit goes first and the lower one last, so a window wider than the text ends at 1:
  // MaxLen 3 and Width 5 give -1, then 1. With MaxLen 10 and Width 4 the last start is 7, which
  // shows 7 to 10.
  if (info.FirstChar > info.MaxLen - info.Width + 1)
    info.FirstChar = int16_t(info.MaxLen - info.Width + 1);
  if (info.FirstChar < 1) info.FirstChar = 1;
  // This changes the caller's text itself, not just the part shown, so the capital filter takes
  // effect at each redraw and not in Accepted.
  if (info.Filter == kScrollFilterCapital) routines::CapitalizeWords(text);
  const InputState& s = *g_input;
  size_t from = size_t(info.FirstChar - 1);
  std::string shown = from < text.size() ? text.substr(from, size_t(std::max<int16_t>(info.Width, 0)))
                                         : std::string();
  routines::HideCursor();
  routines::GraphicsPrint(s.row, s.left, shown, color);
  routines::ShowCursor();
}

bool Accepted(int16_t filter, unsigned char& c) {
  // Indexed by filter - 1, so the order must follow the filter constants 1 to 3.
  static const std::string kSets[] = {"1234567890- ", "1234567890.^ed+-/ ", "1234567890-() "};
  switch (filter) {
    case kScrollFilterSigned:
    case kScrollFilterNumber:
    case kScrollFilterPhone:
      return kSets[filter - 1].find(char(c)) != std::string::npos;
    // The character is changed in place; the caller must store c and not the key code it came
    // from.
    case kScrollFilterUpper:
      if (c >= 'a' && c <= 'z') c = uint8_t(c - 32);
      return true;
    default:
      return true;
  }
}

// The cursor goes just past the last non-blank character, or onto the last
// position when the text is full; the window follows it.
void GoToEnd(const std::string& text, ScrollTextInfo& info, const InputState& s) {
  int last = int(routines::TrimRightBlank(text).size());
  // With MaxLen 30, Width 10 and 14 characters used, target is 15, FirstChar becomes 6 and the
  // cursor stands in the last column, since 6 + 9 = 15.
  int target = last >= info.MaxLen ? last : last + 1;
  if (last == 0) target = 1;
  if (target <= info.Width) {
    info.FirstChar = 1;
    info.CursorCol = int16_t(s.left + target - 1);
  } else {
    info.FirstChar = int16_t(target - info.Width + 1);
    info.CursorCol = s.right;
  }
}

void HandleKey(std::string& text, ScrollTextInfo& info, InputState& s) {
  const int16_t key = info.KeyOut;
  // Counts from 1: FirstChar 6 with the cursor three columns right of left gives 9, which is
  // text[8]. Every edit below keeps the length of text unchanged, as the padding to MaxLen
  // requires.
  const int p = info.FirstChar + info.CursorCol - s.left;   // text position under the cursor
  const int len = int(text.size());
  s.step = 1;
  switch (key) {
    case kKeyBackspace:
      // p may be one past the end, where there is still a character to the left to remove. At p =
      // 1 there is none.
      if (p > 1 && p <= len + 1) {
        if (info.InsertMode) {
          text.erase(size_t(p - 2), 1);
          text.push_back(' ');
        } else {
          text[size_t(p - 2)] = ' ';
        }
        // This may put the cursor one column left of the window; KeepCursorInWindow then scrolls
        // back by one.
        --info.CursorCol;
        DrawWindow(text, info, s.color);
        info.Edited = -1;
      }
      break;
    case kKeyDel:
      if (p >= 1 && p <= len) {
        text.erase(size_t(p - 1), 1);
        text.push_back(' ');
        DrawWindow(text, info, s.color);
        info.Edited = -1;
      }
      break;
    // Left and Right only move the column. Scrolling and the limits at both ends of the text are
    // left to KeepCursorInWindow and the clamp in DrawWindow.
    case kKeyLeft: --info.CursorCol; break;
    case kKeyRight: ++info.CursorCol; break;
    case kKeyHome:
      info.FirstChar = 1;
      info.CursorCol = s.left;
      DrawWindow(text, info, s.color);
      break;
    case kKeyEnd:
      GoToEnd(text, info, s);
      DrawWindow(text, info, s.color);
      break;
    case kKeyCtrlRight:
      // Overshoots on purpose. With Width 10, a cursor in the first column lands in the last
      // without scrolling; from the last column it is put back there and the window moves on by
      // step, 9 characters.
      info.CursorCol = int16_t(info.CursorCol + info.Width - 1);
      s.step = int16_t(info.Width - 1);
      break;
    case kKeyCtrlLeft:
      info.CursorCol = int16_t(info.CursorCol - (info.Width - 1));
      s.step = int16_t(info.Width + 1);
      break;
    case kKeyIns:
      info.InsertMode = info.InsertMode ? 0 : -1;
      // The new height shows when CursorBlink next takes a place for the cursor, which Poll has
      // just erased.
      s.height = info.InsertMode ? CellHeight() : kOvertypeHeight;
      break;
    case kKeyEsc:
      text = Fit(s.copy, info.MaxLen);
      DrawWindow(text, info, info.FinalColor);
      info.State = kScrollEnded;
      break;
    case kKeyAltR:
      // Restores the starting text as Esc does, but the input goes on and the text counts as
      // unedited again.
      text = Fit(s.copy, info.MaxLen);
      DrawWindow(text, info, s.color);
      info.Edited = 0;
      break;
    case kKeyAltC:
      text = std::string(size_t(len), ' ');
      DrawWindow(text, info, s.color);
      info.Edited = -1;
      break;
    case kKeyUp:
    case kKeyPgUp:
    case kKeyDown:
    case kKeyPgDn:
    case kKeyEnter:
      DrawWindow(text, info, info.FinalColor);
      // ReadMouse reports a click outside as Enter so that it ends the input by this same path;
      // only here does the caller's code replace it.
      if (s.clickedOutside) info.KeyOut = kScrollClickOutside;
      info.State = kScrollEnded;
      break;
    default:
      if (key >= 32 && key <= 255) {
        unsigned char c = uint8_t(key);
        if (!Accepted(info.Filter, c) || p < 1 || p > len) break;
        info.Edited = -1;
        if (info.InsertMode) {
          text.insert(size_t(p - 1), 1, char(c));
          // The text has a fixed length, so inserting drops its last character, which is a padding
          // blank unless the text is full.
          text.pop_back();
        } else {
          text[size_t(p - 1)] = char(c);
        }
        ++info.CursorCol;
        DrawWindow(text, info, s.color);
      }
      break;
  }
}

void ReadMouse(ScrollTextInfo& info, InputState& s) {
  int16_t buttons = 0;
  routines::MouseState(info.MouseX, info.MouseY, buttons);
  // Releasing the button ends both the hold and the edge scrolling, so the next press is timed
  // afresh.
  if (!(buttons & 1)) {
    s.holding = false;
    s.edgeScroll = false;
    return;
  }
  // Pixels count from 0 and cells from 1, with columns 8 pixels wide: x = 43 is column 6.
  int mcol = info.MouseX / 8 + 1;
  int mrow = info.MouseY / CellHeight() + 1;
  if (mrow != s.row || mcol < s.left || mcol > s.right) {
    s.clickedOutside = true;
    // Replaces any key read in the same poll, so the click wins.
    info.KeyOut = kKeyEnter;
    return;
  }
  CursorOff(s);
  info.CursorCol = int16_t(mcol);
  int32_t now = routines::BiosTicks();
  // The first poll that sees the button down only places the cursor and notes the time. Scrolling
  // starts in a later poll, once more than kHoldTicks have passed, and then lasts until release.
  if (!s.holding) {
    s.holding = true;
    s.holdSince = now;
  } else if (routines::TicksElapsed(s.holdSince, now) > kHoldTicks) {
    s.edgeScroll = true;
  }
  if (s.edgeScroll) {
    // Pushes the cursor one column over the edge, so that KeepCursorInWindow scrolls by one
    // character in each poll while the button is held there.
    if (mcol == s.right) ++info.CursorCol;
    else if (mcol == s.left) --info.CursorCol;
  }
}

void KeepCursorInWindow(std::string& text, ScrollTextInfo& info, InputState& s) {
  bool moved = false;
  if (info.CursorCol > s.right) {
    info.CursorCol = s.right;
    info.FirstChar = int16_t(info.FirstChar + s.step);
    moved = true;
  } else if (info.CursorCol < s.left) {
    info.CursorCol = s.left;
    info.FirstChar = int16_t(info.FirstChar - s.step);
    moved = true;
  }
  // A Ctrl+arrow jump counts for one poll only; mouse scrolling and plain moves need a step of 1.
  s.step = 1;
  if (moved) DrawWindow(text, info, s.color);
}

// One round of the input. The mouse is read after the key because it may replace KeyOut, and the
// window check comes last because both the mouse and the key may have pushed the cursor over an
// edge.
void Poll(std::string& text, std::string& keyStr, ScrollTextInfo& info, InputState& s) {
  if (!s.edgeScroll) CursorBlink(s, info);
  keyStr = basic::Inkey();
  info.KeyOut = basic::InkeyCode(keyStr);
  ReadMouse(info, s);
  if (info.KeyOut != 0) {
    CursorOff(s);
    HandleKey(text, info, s);
  }
  KeepCursorInWindow(text, info, s);
}

void Start(std::string& text, ScrollTextInfo& info, InputState& s) {
  // Has to come before the new window is set: a cursor still shown belongs to the previous input.
  CursorOff(s);
  detail::TextCursor at = detail::ReadTextCursor();
  s.row = at.row;
  s.left = at.col;
  s.right = int16_t(s.left + info.Width - 1);
  info.CursorCol = s.left;
  s.clickedOutside = false;
  s.holding = false;
  s.edgeScroll = false;
  s.step = 1;
  // Taken before the fitting, so the copy has the caller's own length; Esc and Alt-R fit it again.
  s.copy = text;
  text = Fit(s.copy, info.MaxLen);
  s.color = info.TextColor;
  DrawWindow(text, info, s.color);
  if (info.State == kScrollDrawOnly) return;
  // KeyOut is an input here, before the first Poll overwrites it: left 20 and KeyOut 3 start the
  // cursor in column 22.
  info.CursorCol = int16_t(s.left + info.KeyOut - 1);
  s.height = info.InsertMode ? CellHeight() : kOvertypeHeight;
  // Modal keeps its state until a key or click ends it; other starts move on to editing, so the
  // next call polls instead of starting again.
  if (info.State != kScrollModal) info.State = kScrollEditing;
}

}  // namespace

void ScrollInput(std::string& Text, std::string& KeyStr, ScrollTextInfo& Info) {
  InputState& s = *g_input;
  KeyStr.clear();
  // Both limits are put in range before Start, which computes the right edge and the padding from
  // them.
  if (Info.MaxLen < 0) Info.MaxLen = 0;
  if (Info.Width < 1) Info.Width = 1;
  if (Info.State < kScrollEditing) {
    bool modal = Info.State == kScrollModal;
    Start(Text, Info, s);
    if (Info.State == kScrollDrawOnly) return;
    // The modal loop returns with KeyOut and KeyStr from the poll that ended it. A polled start
    // falls through instead and does its first poll in this same call.
    if (modal) {
      while (Info.State != kScrollEnded) Poll(Text, KeyStr, Info, s);
      return;
    }
  } else if (Text.size() != size_t(Info.MaxLen)) {
    Text = Fit(Text, Info.MaxLen);   // a caller that changed the text between calls
  }
  Poll(Text, KeyStr, Info, s);
}

}  // namespace formrt
