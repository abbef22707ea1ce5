// What EDITFORM's drawing side and its engine share: the engine's text
// cursor, which every redraw must take off the screen first, the engine's
// insert mode, which a notes field is drawn with, and the screen's geometry.
#pragma once

#include <cstdint>

#include "settings.h"

namespace formrt::detail {

struct EngineCursor {
  int16_t x = 0, y = 0;    // where the bar was last drawn (bottom row y)
  int16_t height = 2;
  int16_t shown = 0;       // non-zero while the bar is on the screen
  int16_t rate = 4;
};
EngineCursor& Cursor();
// Takes the bar off the screen when it is on.
void CursorOff();

// -1 insert, 0 overtype, as in FormInfoG.
int16_t& EngineInsMode();

int16_t TextRows();     // Settings(85), else the BIOS's row count

}  // namespace formrt::detail
