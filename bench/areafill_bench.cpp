// A boundary fill of the whole 640x480 screen through a maze, with a colour
// and with a tile: the paint tool does this on one click, so it has to finish
// well inside one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formrt/gfxops.h"
#include "platform/pc.h"
#include "routines/egadraw.h"

namespace {

constexpr int kCell = 4;   // 3-pixel corridors, 1-pixel walls
constexpr int kCols = 640 / kCell, kRows = 480 / kCell;
constexpr int16_t kWall = 4;

// A perfect maze (every corridor reachable, many dead ends and turns) cut by
// an iterative depth-first walk with a fixed random sequence.
void DrawMaze() {
  pc::Regs r;
  r.ax = 0x12;
  pc::Int(0x10, r);
  routines::FillRectG(0, 0, 639, 479, kWall);
  std::vector<bool> seen(size_t(kCols) * kRows);
  std::vector<std::pair<int, int>> stack{{0, 0}};
  seen[0] = true;
  uint32_t rnd = 2024;
  auto open = [](int cx, int cy) {
    routines::FillRectG(int16_t(cx * kCell), int16_t(cy * kCell), int16_t(cx * kCell + 2),
                        int16_t(cy * kCell + 2), 0);
  };
  open(0, 0);
  while (!stack.empty()) {
    auto [cx, cy] = stack.back();
    int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, n = 0, pick[4];
    for (int d = 0; d < 4; ++d) {
      int nx = cx + dirs[d][0], ny = cy + dirs[d][1];
      if (nx >= 0 && ny >= 0 && nx < kCols && ny < kRows && !seen[size_t(ny) * kCols + nx]) pick[n++] = d;
    }
    if (!n) {
      stack.pop_back();
      continue;
    }
    rnd = rnd * 1103515245u + 12345u;
    int d = pick[(rnd >> 16) % uint32_t(n)];
    int nx = cx + dirs[d][0], ny = cy + dirs[d][1];
    seen[size_t(ny) * kCols + nx] = true;
    open(nx, ny);
    // The wall pixel column or row between the two cells.
    int x1 = std::min(cx, nx) * kCell, y1 = std::min(cy, ny) * kCell;
    if (dirs[d][1] == 0) routines::FillRectG(int16_t(x1 + 3), int16_t(y1), int16_t(x1 + 3), int16_t(y1 + 2), 0);
    else routines::FillRectG(int16_t(x1), int16_t(y1 + 3), int16_t(x1 + 2), int16_t(y1 + 3), 0);
    stack.push_back({nx, ny});
  }
}

// Pixels of colour c on the screen, so a report shows the fill got through.
double CountColour(int c) {
  int n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) n += routines::GetPixelColor(int16_t(x), int16_t(y)) == c;
  return n;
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
  state.counters["open"] = 640 * 480 - state.counters["walls"];
  state.counters["unfilled"] = CountColour(0);
  state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_AreaFillMazeColour)->Unit(benchmark::kMillisecond);

void BM_AreaFillMazeTile(benchmark::State& state) {
  pc::Reset();
  DrawMaze();
  std::string tile;
  for (int k = 0; k < 32; ++k) tile += char(0x55 << (k & 1));
  for (auto _ : state) formrt::AreaFill(1, 1, tile, kWall);
  state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_AreaFillMazeTile)->Unit(benchmark::kMillisecond);

// The open screen: one region of every pixel.
void BM_AreaFillOpenScreen(benchmark::State& state) {
  pc::Reset();
  pc::Regs r;
  r.ax = 0x12;
  pc::Int(0x10, r);
  for (auto _ : state) formrt::AreaFill(320, 240, 2, 15);
  state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_AreaFillOpenScreen)->Unit(benchmark::kMillisecond);

}  // namespace
