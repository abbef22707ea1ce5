// A boundary fill of the whole 640x480 screen through a maze, with a colour
// and with a tile: the paint tool does this on one click, so it has to finish
// well inside one 60 Hz frame (16.7 ms). Beside each, a plain scanline fill
// in C over a host copy of the same maze, one byte a pixel, so the runtime's
// cost over the bare algorithm can be read from one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "formrt/gfxops.h"
#include "platform/pc.h"
#include "routines/egadraw.h"
#include "tests/formrt/maze_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int16_t kWall = 4;

void DrawMaze() {
  pc::Regs r;
  r.ax = 0x12;
  pc::Int(0x10, r);
  mazetest::DrawMaze(4, kHeight, kWall, 2024);   // 3-pixel corridors, 1-pixel walls
}

// Pixels of colour c on the screen, so a report shows the fill got through.
double CountColour(int c) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) n += routines::GetPixelColor(int16_t(x), int16_t(y)) == c;
  return n;
}

std::string Tile() {
  std::string tile;
  for (int k = 0; k < 32; ++k) tile += char(0x55 << (k & 1));
  return tile;
}

// Filling the same region again does the same work: the region depends only
// on where the walls are.
void BM_AreaFillMazeColour(benchmark::State& state) {
  pc::Reset();
  DrawMaze();
  int16_t fill = 1;
  for (auto _ : state) {
    formrt::AreaFill(0, 0, fill, kWall);
    fill = int16_t(fill % 3 + 1);
  }
  state.counters["walls"] = CountColour(kWall);
  state.counters["open"] = kWidth * kHeight - state.counters["walls"];
  state.counters["unfilled"] = CountColour(0);
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_AreaFillMazeColour)->Unit(benchmark::kMillisecond);

void BM_AreaFillMazeTile(benchmark::State& state) {
  pc::Reset();
  DrawMaze();
  const std::string tile = Tile();
  for (auto _ : state) formrt::AreaFill(1, 1, tile, kWall);
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_AreaFillMazeTile)->Unit(benchmark::kMillisecond);

// ---- The plain C reference -------------------------------------------------

// The maze as the screen shows it, a colour byte a pixel.
std::vector<unsigned char> HostMaze() {
  pc::Reset();
  DrawMaze();
  std::vector<unsigned char> px(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      px[size_t(y) * kWidth + size_t(x)] = (unsigned char)routines::GetPixelColor(int16_t(x), int16_t(y));
  return px;
}

// The textbook scanline fill: a span grown left and right from a seed
// popped off a stack, seeds pushed for each run of the rows above and below.
// A pixel is open while it is neither the border nor already done; done(x, y)
// says so and colour(x, y) is what a pixel becomes.
template <class Done, class Colour>
int PlainScanlineFill(unsigned char* px, int sx, int sy, unsigned char border, Done done, Colour colour) {
  struct Seed {
    short x, y;
  };
  static std::vector<Seed> stack;
  auto open = [&](int x, int y) { return px[y * kWidth + x] != border && !done(x, y); };
  int filled = 0;
  stack.assign(1, Seed{short(sx), short(sy)});
  while (!stack.empty()) {
    Seed s = stack.back();
    stack.pop_back();
    if (!open(s.x, s.y)) continue;
    int l = s.x, r = s.x;
    while (l > 0 && open(l - 1, s.y)) --l;
    while (r < kWidth - 1 && open(r + 1, s.y)) ++r;
    for (int x = l; x <= r; ++x) px[s.y * kWidth + x] = colour(x, s.y);
    filled += r - l + 1;
    for (int ny = s.y - 1; ny <= s.y + 1; ny += 2) {
      if (ny < 0 || ny >= kHeight) continue;
      for (int x = l; x <= r; ++x) {
        if (!open(x, ny)) continue;
        stack.push_back(Seed{short(x), short(ny)});
        while (x < r && open(x + 1, ny)) ++x;
      }
    }
  }
  return filled;
}

// A colour marks its own pixels done: the region holds none of the new
// colour, the fills taking turns as above.
void BM_AreaFillMazeColourPlainC(benchmark::State& state) {
  std::vector<unsigned char> px = HostMaze();
  unsigned char fill = 1;
  int filled = 0;
  for (auto _ : state) {
    filled = PlainScanlineFill(
        px.data(), 0, 0, kWall, [&](int x, int y) { return px[size_t(y) * kWidth + size_t(x)] == fill; },
        [&](int, int) { return fill; });
    fill = (unsigned char)(fill % 3 + 1);
  }
  state.counters["filled"] = filled;
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_AreaFillMazeColourPlainC)->Unit(benchmark::kMillisecond);

// A tile may repeat colours already there, so a byte a pixel says what is done.
void BM_AreaFillMazeTilePlainC(benchmark::State& state) {
  std::vector<unsigned char> px = HostMaze(), done(px.size());
  const std::string tile = Tile();
  auto tileColour = [&](int x, int y) {
    int c = 0;
    for (int p = 0; p < 4; ++p) c |= ((unsigned char)tile[size_t(y % 8) * 4 + size_t(p)] >> (7 - x % 8) & 1) << p;
    return (unsigned char)c;
  };
  int filled = 0;
  for (auto _ : state) {
    std::memset(done.data(), 0, done.size());
    filled = PlainScanlineFill(
        px.data(), 1, 1, kWall, [&](int x, int y) { return done[size_t(y) * kWidth + size_t(x)] != 0; },
        [&](int x, int y) {
          done[size_t(y) * kWidth + size_t(x)] = 1;
          return tileColour(x, y);
        });
  }
  state.counters["filled"] = filled;
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_AreaFillMazeTilePlainC)->Unit(benchmark::kMillisecond);

// The open screen: one region of every pixel.
void BM_AreaFillOpenScreen(benchmark::State& state) {
  pc::Reset();
  pc::Regs r;
  r.ax = 0x12;
  pc::Int(0x10, r);
  for (auto _ : state) formrt::AreaFill(320, 240, 2, 15);
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_AreaFillOpenScreen)->Unit(benchmark::kMillisecond);

}  // namespace
