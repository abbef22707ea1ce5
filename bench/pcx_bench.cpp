// Whole 640x480 screens through the PCX writer and reader on the emulated
// adapter: a form-like picture (long runs) and random pixels (almost none).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/pc.h"
#include "routines/egadraw.h"
#include "routines/pcx.h"

namespace {

std::string g_dir;

void Machine() {
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/pcxbench-XXXXXX";
    g_dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  pc::Config c;
  c.drives['C'] = g_dir;
  pc::Reset(c);
  pc::Regs r;
  // AH = 0 asks the BIOS to set a mode and AL = 12h is 640x480 in 16 colours; the pictures are
  // drawn after this.
  r.ax = 0x12;
  pc::Int(0x10, r);
}

void FormLike() {
  using namespace routines;
  FillRectG(0, 0, 639, 479, 7);
  FillRectG(0, 0, 639, 20, 1);
  for (int i = 0; i < 12; ++i) {
    // Tops run from 40 to 425 in steps of 35. A box with its frame takes 25 rows, y - 1 to y + 23,
    // so neighbours stay 10 rows apart and the last ends at row 448.
    int y = 40 + i * 35;
    FillRectG(100, int16_t(y), 540, int16_t(y + 22), 15);
    DrawBox(99, int16_t(y - 1), 541, int16_t(y + 23), 8);
    // Drawn after the box, because it replaces the frame's bottom edge from x = 100 on with colour
    // 15.
    DrawLine(100, int16_t(y + 23), 541, int16_t(y + 23), 15);
  }
}

void Random() {
  uint32_t s = 12345;
  for (int p = 0; p < 4; ++p) {
    pc::Out(0x3C4, 2);
    // Sequencer register 2 is the map mask: with only bit p set, the writes below reach plane p
    // alone. A plane is 80 bytes by 480 rows, 38400 bytes.
    pc::Out(0x3C5, uint8_t(1 << p));
    for (uint16_t i = 0; i < 38400; ++i) {
      s = s * 1103515245u + 12345u;
      // The fixed seed gives the same picture in every run. Bits 16 to 23 are taken because the
      // low bits of such a generator repeat after short periods.
      pc::Poke(0xA000, i, uint8_t(s >> 16));
    }
  }
  // All four planes are enabled again; otherwise later writes would reach only plane 3.
  pc::Out(0x3C4, 2);
  pc::Out(0x3C5, 0x0F);
}

void Save(benchmark::State& state, void (*picture)()) {
  Machine();
  picture();
  for (auto _ : state) benchmark::DoNotOptimize(routines::SavePcxScreen("C:\\BENCH.PCX"));
}

void Decode(benchmark::State& state, void (*picture)()) {
  Machine();
  picture();
  // The file to decode is written before the timing starts.
  routines::SavePcxScreen("C:\\BENCH.PCX");
  std::string header(routines::kPcxHeaderStrBytes, '\0');
  for (auto _ : state) {
    // The decoder is given no file name, so the file has to be opened again before each decode,
    // and that is part of the time.
    routines::OpenPcxFile("C:\\BENCH.PCX", header);
    routines::DecodePcxToPage(0);
  }
}

void BM_SavePcxScreenForm(benchmark::State& s) { Save(s, FormLike); }
void BM_SavePcxScreenRandom(benchmark::State& s) { Save(s, Random); }
void BM_DecodePcxToPageForm(benchmark::State& s) { Decode(s, FormLike); }
void BM_DecodePcxToPageRandom(benchmark::State& s) { Decode(s, Random); }

}  // namespace

BENCHMARK(BM_SavePcxScreenForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePcxScreenRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePcxToPageForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePcxToPageRandom)->Unit(benchmark::kMillisecond);
