// Dragging a 320 x 240 block: each turn of the drag that finds the pointer
// moved erases the XOR image at the old place and draws it at the new one.
// To follow the pointer within one frame a move step must stay under 2 ms.
// The mouse driver is watched from the interrupt vector: every position read
// finds the pointer moved, so every turn is a move step, and the right button
// clicks after kMoves of them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "designer/blockops.h"
#include "designer/canvas.h"
#include "designer/state.h"
#include "designer/vlx.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace {

namespace slot = formrt::slot;

constexpr int kMoves = 40;
constexpr int kW = 320, kH = 240;

pc::FarPtr g_driver;
int g_reads = 0;

void WatchMouse(pc::Regs& r) {
  if (r.ax == 3) {
    ++g_reads;
    if (g_reads <= kMoves)
      pc::MouseHostMove(kW + (g_reads * 37) % 300, kH + (g_reads * 23) % 230);
    else
      pc::MouseHostButton(1, g_reads == kMoves + 1);   // a right click ends the drag
  }
  pc::CallFar(g_driver, r);
}

void Machine() {
  pc::Reset(pc::Config{});
  auto& s = formrt::Settings();
  s.fill(0);
  s[slot::kDisplayCode] = designer::kDisplayVga;
  designer::SetGraphicsMode();
  designer::SettingsDefaults();
  int16_t there = 0;
  routines::InitMouse(there);
  s[slot::kMousePresent] = there;
  designer::ResetCanvasState();
  for (int i = 0; i < 80; ++i) routines::DrawLine(int16_t(i * 8), 0, int16_t(639 - i * 3), 479, int16_t(i % 15 + 1));
  designer::PasteBuf.assign(formrt::ImageBytes(kW, kH) / 2, 0);
  formrt::GetImage(0, 0, kW - 1, kH - 1,
                   {reinterpret_cast<uint8_t*>(designer::PasteBuf.data()), designer::PasteBuf.size() * 2});
  g_driver = pc::GetVector(0x33);
  pc::SetVector(0x33, pc::NewHandler(WatchMouse, "bench mouse"));
}

void BM_DragMoveStep320x240(benchmark::State& state) {
  Machine();
  auto& s = formrt::Settings();
  for (auto _ : state) {
    s[slot::kPasteLoaded] = 1;    // from a file: the drag starts at the top-left corner
    s[slot::kBlockCopy] = -1;
    pc::MouseHostButton(1, false);
    g_reads = 0;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, corner = 0, ew = 0, eh = 0, mode = designer::kDragPaste;
    auto t0 = std::chrono::steady_clock::now();
    designer::DragBlock(x1, y1, x2, y2, corner, ew, eh, mode, designer::PasteBuf, designer::MaskBuf);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    state.SetIterationTime(took.count() / kMoves);
  }
}
BENCHMARK(BM_DragMoveStep320x240)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
