// One step of a rubber box following the pointer: the XOR box at the old
// corner erased and drawn at the new one, over the whole VGA screen. The
// preview keeps up with the pointer while this stays well inside a frame
// (target: under 1 ms).
#include <benchmark/benchmark.h>

#include "pc.h"
#include "routines/egadraw.h"

namespace {

void BM_RubberBoxStep(benchmark::State& state) {
  pc::Reset();
  pc::Regs r;
  r.ax = 0x12;   // the BIOS's 640x480 16-colour mode
  pc::Int(0x10, r);
  constexpr int16_t kXor14 = 0x180E;
  int16_t x2 = 639, y2 = 479;
  routines::DrawBox(0, 0, x2, y2, kXor14);
  for (auto _ : state) {
    // The pointer moves one pixel in and out along the diagonal.
    routines::DrawBox(0, 0, x2, y2, kXor14);
    x2 = x2 == 639 ? 638 : 639;
    y2 = y2 == 479 ? 478 : 479;
    routines::DrawBox(0, 0, x2, y2, kXor14);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RubberBoxStep)->Unit(benchmark::kMicrosecond);

}  // namespace
