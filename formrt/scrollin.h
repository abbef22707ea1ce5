// SCROLLIN: one line of text edited in a window narrower than the text, on
// the graphics screen. The text scrolls sideways under the window as the
// cursor moves. Polled (one key or mouse reading a call) or modal.
#pragma once

#include <cstdint>
#include <string>

namespace formrt {

// The record the caller hands to every call, 13 integers in this order.
struct ScrollTextInfo {
  int16_t FirstChar = 1;     // text position shown in the window's first column (from 1)
  int16_t Width = 1;         // characters shown
  int16_t MaxLen = 1;        // the text is kept padded with blanks to exactly this length
  int16_t Filter = 0;        // 1-5, see kScrollFilter*; others accept everything
  int16_t KeyOut = 1;        // in: starting cursor place (1 = first column); out: last key code,
                             // 1000 for a click outside the window
  int16_t TextColor = 0x000F;   // background * 256 + foreground while editing
  int16_t FinalColor = 0x000F;  // the colours the text is left in when the input ends
  int16_t State = 1;         // see kScroll* below
  int16_t MouseY = 0;        // pixel position of the mouse at the last call
  int16_t MouseX = 0;
  int16_t CursorCol = 1;     // text column of the cursor on the screen
  int16_t InsertMode = -1;   // -1 insert, 0 overtype
  int16_t Edited = 0;        // -1 once the text changed
};

constexpr int16_t kScrollDrawOnly = -1;
constexpr int16_t kScrollModal = 0;
constexpr int16_t kScrollStart = 1;    // 2 starts the same way
constexpr int16_t kScrollEditing = 3;
constexpr int16_t kScrollEnded = 4;

constexpr int16_t kScrollFilterSigned = 1;    // "1234567890- "
constexpr int16_t kScrollFilterNumber = 2;    // "1234567890.^ed+-/ "
constexpr int16_t kScrollFilterPhone = 3;     // digits, "-", "(", ")", blank
constexpr int16_t kScrollFilterUpper = 4;     // anything, upper-cased
constexpr int16_t kScrollFilterCapital = 5;   // anything, the text capitalised word by word

constexpr int16_t kScrollClickOutside = 1000;

// The window sits at the text cursor when the call starts an input (state
// below 3). KeyStr receives the key read in this call ("" when none).
void ScrollInput(std::string& Text, std::string& KeyStr, ScrollTextInfo& Info);

}  // namespace formrt
