// The text cursors of the form runtime: one blink for the data-entry engine,
// the scrolling text input and the notes editor, and the one rule for the XOR
// colour of anything drawn over a field's background to be seen there.
#pragma once

#include <cstdint>

namespace formrt {

// The XOR colour word (ColorOp) that shows over a background colour: the
// background XOR 15, and 15 over white (XOR 15 would give 0 there, which
// changes nothing). Only the low four bits of background count. The engine's
// cursor, the notes editor's cursor and the designer's field outlines take
// their colour from here.
int16_t XorColorOver(int16_t background);

// The engine's cursor colour word (an XOR ColorOp, so that drawing the bar a
// second time takes it away). One per program; the engine sets it when a field
// is entered.
int16_t& CursorColorOp();

// The one blink: toggles the filled rectangle (X1, Y1)-(X2, Y2) in ColorOp,
// with the mouse pointer hidden, when the tick count taken modulo Rate
// wrapped since the phase of the previous call, or at once for Rate -1.
// State is flipped at each toggle (any non-zero value counts as on and
// becomes 0; 0 becomes -1). A forced toggle makes the next regular call
// toggle at once; other rates below 1 never toggle. Each caller keeps its own
// phase (start it at kBlinkPhaseForced).
constexpr int32_t kBlinkPhaseForced = 32000;
void BlinkBlock(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp, int16_t& State, int16_t Rate,
                int32_t& Phase);

// The engine's and the scrolling input's cursor: the bar (X, Y - 1)-(X + 7,
// Y - Height) in CursorColorOp, with one phase shared by both, so switching
// from one text control to the other keeps the rhythm.
void BlinkCursor(int16_t X, int16_t Y, int16_t Height, int16_t& State, int16_t Rate);

}  // namespace formrt
