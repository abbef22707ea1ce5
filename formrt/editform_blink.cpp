// EDITFORM's cursor blink, which the notes editor's cursor uses too, and the
// XOR colour over a field's background.
#include "editform_blink.h"

#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace formrt {
namespace {

constexpr int16_t kWhite = 15;

struct BlinkState {
  int16_t color_op = routines::kOpXor | kWhite;
  // Tick count modulo the rate at the last call; a program's first call
  // shows the cursor at once.
  int32_t phase = kBlinkPhaseForced;
};
pc::ProgramLocal<BlinkState> g_blink;

}  // namespace

int16_t XorColorOver(int16_t background) {
  int16_t bg = int16_t(background & 0x0F);
  return int16_t(routines::kOpXor | (bg == kWhite ? kWhite : bg ^ kWhite));
}

int16_t& CursorColorOp() { return g_blink->color_op; }

void BlinkBlock(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp, int16_t& State, int16_t Rate,
                int32_t& Phase) {
  if (Rate != -1) {
    if (Rate < 1) return;  // no period to blink with
    int32_t t = routines::BiosTicks() % Rate;
    bool wrapped = t < Phase;
    Phase = t;
    if (!wrapped) return;
  } else {
    Phase = kBlinkPhaseForced;
  }
  routines::HideCursor();
  routines::FillRectG(X1, Y1, X2, Y2, ColorOp);
  routines::ShowCursor();
  State = State ? 0 : -1;
}

void BlinkCursor(int16_t X, int16_t Y, int16_t Height, int16_t& State, int16_t Rate) {
  BlinkState& b = *g_blink;
  BlinkBlock(X, int16_t(Y - 1), int16_t(X + 7), int16_t(Y - Height), b.color_op, State, Rate, b.phase);
}

}  // namespace formrt
