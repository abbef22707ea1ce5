// Rendering one 640x480 16-colour frame (mode 12h) to 0xFFRRGGBB pixels: the
// front end does this for every frame it shows.
#include <benchmark/benchmark.h>

#include "pc.h"
#include "video.h"

namespace {

void BM_RenderMode12h(benchmark::State& state) {
  pc::Reset();
  pc::ModeInfo m;
  m.mode = 0x12;
  m.layout = pc::Layout::Planar;
  m.width = 640;
  m.height = 480;
  m.segment = 0xA000;
  pc::VgaSetMode(m, true);
  for (int i = 0; i < 16; ++i) {
    pc::VgaSetPaletteReg(i, uint8_t(i));
    pc::VgaSetDac(i, uint8_t(i * 4), uint8_t(63 - i * 4), uint8_t(i * 2));
  }
  // A busy picture: every plane byte different, through the map mask.
  uint32_t seed = 12345;
  for (int plane = 0; plane < 4; ++plane) {
    pc::Out(0x3C4, 2);
    pc::Out(0x3C5, uint8_t(1 << plane));
    for (uint32_t off = 0; off < 38400; ++off) {
      seed = seed * 1103515245u + 12345u;
      pc::Poke(0xA000, uint16_t(off), uint8_t(seed >> 16));
    }
  }
  pc::Frame frame;
  for (auto _ : state) {
    pc::RenderFrame(frame);
    benchmark::DoNotOptimize(frame.rgba.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_RenderMode12h)->Unit(benchmark::kMicrosecond);

}  // namespace
