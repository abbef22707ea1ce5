// The text cursor of the data-entry engine and of the scrolling text input:
// an 8-pixel wide bar drawn and undrawn with an XOR colour word as the clock
// goes round.
#pragma once

#include <cstdint>

namespace formrt {

// The engine's cursor colour word (an XOR ColorOp, so that drawing the bar a
// second time takes it away). One per program; the engine sets it when a field
// is entered.
int16_t& CursorColorOp();

// Toggles the cursor bar (X, Y - 1)-(X + 7, Y - Height) when the tick count
// taken modulo Rate wrapped since the previous call, or at once for Rate -1;
// State is flipped at each toggle (any non-zero value counts as on and
// becomes 0; 0 becomes -1). A forced toggle, and a program's first call, make
// the next regular call toggle at once. Rate 0 never toggles.
void BlinkCursor(int16_t X, int16_t Y, int16_t Height, int16_t& State, int16_t Rate);

}  // namespace formrt
