// EDITFORM's cursor blink. The tick phase of the last call is shared by every
// caller, so switching from one text control to another keeps the rhythm.
#include "editform_blink.h"

#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace formrt {
namespace {

// Above any phase a real rate gives, so the next call sees the count "wrap".
constexpr int32_t kPhaseAfterForce = 32000;

struct BlinkState {
  int16_t color_op = routines::kOpXor | 0x0F;
  // Tick count modulo the rate at the last call; a program's first call
  // shows the cursor at once.
  int32_t phase = kPhaseAfterForce;
};
pc::ProgramLocal<BlinkState> g_blink;

}  // namespace

int16_t& CursorColorOp() { return g_blink->color_op; }

void BlinkCursor(int16_t X, int16_t Y, int16_t Height, int16_t& State, int16_t Rate) {
  BlinkState& b = *g_blink;
  bool toggle;
  if (Rate == -1) {
    toggle = true;
  } else if (Rate == 0) {
    return;  // no period to blink with
  } else {
    int32_t t = routines::BiosTicks() % Rate;
    toggle = t < b.phase;
    b.phase = t;
  }
  if (!toggle) return;
  routines::HideCursor();
  routines::FillRectG(X, int16_t(Y - 1), int16_t(X + 7), int16_t(Y - Height), b.color_op);
  routines::ShowCursor();
  State = State ? 0 : -1;
  if (Rate == -1) b.phase = kPhaseAfterForce;
}

}  // namespace formrt
