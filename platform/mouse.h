// The mouse as the host feeds it, and what a front end needs to draw the pointer.
#pragma once

#include <cstdint>

namespace pc {

// Host pointer position in pixels of the current video mode's picture (text
// modes: pixels of the 8-dot cell grid, 8 per column and per row unit of the
// cell height), and button changes: 0 left, 1 right, 2 middle.
void MouseHostMove(int x, int y);
void MouseHostButton(int button, bool down);

struct PointerView {
  bool visible = false;          // driver installed, reset and show counter at 0
  bool graphics = true;          // graphics pointer (masks) or text attribute pointer
  int x = 0, y = 0;              // position in picture pixels (text: cell's top-left pixel)
  int hot_x = 0, hot_y = 0;
  uint16_t screen_mask[16] = {}; // AND mask, bit 15 leftmost
  uint16_t cursor_mask[16] = {}; // XOR mask
  uint16_t text_screen_mask = 0x77FF, text_cursor_mask = 0x7700;  // text: AND then XOR on the cell word
};
PointerView MousePointer();

// How often the program has read the mouse state (functions 03h, 05h, 06h,
// 0Bh), so that a scripted click is not let go before the program saw it.
uint32_t MouseReads();

}  // namespace pc
