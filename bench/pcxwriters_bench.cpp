// One capture of each kind SNAPIT writes outside the 16-colour modes: a CGA
// screen in mode 4, a Hercules screen and a 256-colour screen, each of random
// bytes (the worst case for the run-length code). A capture runs inside the
// pop-up, with the interrupted program waiting: goal under 20 ms each.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "capture/pcxwriters.h"
#include "platform/pc.h"

namespace {

std::string g_dir;

// A fresh machine with the adapter, in the mode (Hercules graphics through
// its ports), video memory from segment seg filled with random bytes.
void Machine(pc::Adapter adapter, int mode, uint16_t seg, uint32_t bytes) {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/pcxwritersbench-XXXXXX";
    g_dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  pc::Config c;
  c.adapter = adapter;
  c.drives['C'] = g_dir;
  pc::Reset(c);
  if (mode >= 0) {
    pc::Regs r;
    r.ax = uint16_t(mode);
    pc::Int(0x10, r);
  } else {
    pc::Out(0x3BF, 0x03);
    pc::Out(0x3B8, 0x0A);
  }
  uint32_t s = 4711;
  for (uint32_t i = 0; i < bytes; ++i) {
    s = s * 1103515245u + 12345u;
    pc::Poke(seg, uint16_t(i), uint8_t(s >> 16));
  }
}

void Capture(benchmark::State& state, int16_t (*writer)(const std::string&)) {
  for (auto _ : state) {
    if (writer("C:\\BENCH.PCX") != 0) {
      state.SkipWithError("the capture failed");
      break;
    }
  }
}

void BM_SavePcxCgaMode4(benchmark::State& s) {
  Machine(pc::Adapter::Cga, 4, 0xB800, 0x4000);
  Capture(s, capture::SavePcxCga);
}
void BM_SavePcxHerc(benchmark::State& s) {
  Machine(pc::Adapter::Hercules, -1, 0xB000, 0x8000);
  Capture(s, capture::SavePcxHerc);
}
void BM_SavePcx256(benchmark::State& s) {
  Machine(pc::Adapter::Vga, 0x13, 0xA000, 64000);
  Capture(s, capture::SavePcx256);
}

}  // namespace

BENCHMARK(BM_SavePcxCgaMode4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePcxHerc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePcx256)->Unit(benchmark::kMillisecond);
