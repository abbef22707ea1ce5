// The paint tools' hot paths as a user meets them: one click of the fill
// tool on the whole 640x480 maze (the tool itself, from the click to the
// right button that ends it), the same click's fill step alone, and beside
// them a plain C flood fill of a host copy of the maze; one redraw of the
// largest zoom window; one step of a fast brush. Each has to finish well
// inside a frame: the fill under 5 ms, a zoom redraw and a brush step under
// 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designer/painttools.h"
#include "designer/state.h"
#include "designer/vlx.h"
#include "formrt/garraysz.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "platform/frontend.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "tests/formrt/maze_fixture.h"

namespace {

namespace slot = formrt::slot;
constexpr int kWidth = 640, kHeight = 480;
constexpr int16_t kWall = 4;

// The machine as VLX leaves it before its main loop, on VGA, with the maze.
void Designer(bool headless) {
  pc::Config c;
  if (headless) c.frontend = "headless";
  c.shots = std::filesystem::temp_directory_path().string();   // a run cut short leaves its shot there
  pc::Reset(c);
  auto& s = formrt::Settings();
  s.fill(0);
  s[slot::kDisplayCode] = designer::kDisplayVga;
  designer::SetGraphicsMode();
  designer::SettingsDefaults();
  s[slot::kSnapOn] = 0;
  int16_t there = 0;
  routines::InitMouse(there);
  s[slot::kMousePresent] = there;
}

void Maze() { mazetest::DrawMaze(4, kHeight, kWall, 2024); }

// Open pixels the last fill did not reach, so a report shows each fill got
// through the whole maze.
double Unfilled() {
  int16_t last = routines::GetPixelColor(0, 0);
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int16_t c = routines::GetPixelColor(int16_t(x), int16_t(y));
      n += c != kWall && c != last;
    }
  return n;
}

// The tool: a click at the maze's corner, then Esc, which ends it. The
// script is set up outside the timing.
void BM_FloodFillToolMaze(benchmark::State& state) {
  Designer(true);
  Maze();
  pc::Script click;
  std::string error;
  pc::ParseScript("move 0 0\nwait 1\nmousedown left\nwait 1\nmouseup left\nwait 1\npress Esc\n", "bench", click, error);
  int16_t colour = 1;
  for (auto _ : state) {
    state.PauseTiming();
    formrt::Settings()[slot::kDrawColor] = colour;
    colour = int16_t(colour % 3 + 1);
    pc::StartScript(click);
    state.ResumeTiming();
    try {
      designer::FloodFill("");
    } catch (const pc::MachineStop& stop) {
      state.SkipWithError(stop.why.c_str());
      break;
    }
  }
  state.counters["unfilled"] = Unfilled();
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_FloodFillToolMaze)->Unit(benchmark::kMillisecond);

// What the click does: the border found on the seed's row, then the fill.
void BM_FloodFillClickMaze(benchmark::State& state) {
  Designer(false);
  Maze();
  int16_t colour = 1;
  for (auto _ : state) {
    formrt::Settings()[slot::kDrawColor] = colour;
    colour = int16_t(colour % 3 + 1);
    designer::FloodFillAt(0, 0, "");
  }
  state.counters["unfilled"] = Unfilled();
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_FloodFillClickMaze)->Unit(benchmark::kMillisecond);

// The plain C reference: the same click on a byte-a-pixel copy of the maze,
// the border looked for along the row, then a flood from a stack of pixels.
void BM_FloodFillPlainC(benchmark::State& state) {
  Designer(false);
  Maze();
  std::vector<unsigned char> px(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      px[size_t(y) * kWidth + size_t(x)] = (unsigned char)routines::GetPixelColor(int16_t(x), int16_t(y));
  std::vector<int> stack;
  stack.reserve(px.size());
  unsigned char colour = 1;
  int filled = 0;
  for (auto _ : state) {
    unsigned char seed = px[0], border = colour;
    for (int x = 1; x < kWidth; ++x)
      if (px[size_t(x)] != seed) {
        border = px[size_t(x)];
        break;
      }
    filled = 0;
    stack.assign(1, 0);
    while (!stack.empty()) {
      int at = stack.back();
      stack.pop_back();
      unsigned char& p = px[size_t(at)];
      if (p == border || p == colour) continue;
      p = colour;
      ++filled;
      int x = at % kWidth;
      if (x > 0) stack.push_back(at - 1);
      if (x < kWidth - 1) stack.push_back(at + 1);
      if (at >= kWidth) stack.push_back(at - kWidth);
      if (at < kWidth * (kHeight - 1)) stack.push_back(at + kWidth);
    }
    colour = (unsigned char)(colour % 3 + 1);
  }
  state.counters["filled"] = filled;
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_FloodFillPlainC)->Unit(benchmark::kMillisecond);

// The largest window the editor opens: a 50 x 59 selection, 2950 cells of
// 8 pixels, with and without the pixel grid.
void BM_ZoomRedraw(benchmark::State& state) {
  Designer(false);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 51; ++x) routines::PlotPoint(int16_t(20 + x), int16_t(30 + y), int16_t((x * 3 + y * 5) % 16));
  std::vector<uint8_t> copy(size_t(formrt::GArraySize(20, 30, 70, 89)));
  formrt::GetImage(20, 30, 70, 89, copy);
  formrt::Settings()[slot::kZoomGrid] = int16_t(state.range(0) ? -1 : 0);
  for (auto _ : state) designer::DrawZoomCells(86, 4, 8, copy);
}
BENCHMARK(BM_ZoomRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A brush step across most of the screen in one poll, the brush at its
// default half size and at 9.
void BM_BrushStep(benchmark::State& state) {
  Designer(false);
  formrt::Settings()[slot::kBrushHalf] = int16_t(state.range(0));
  formrt::Settings()[slot::kDrawColor] = 10;
  for (auto _ : state) designer::BrushStep(20, 30, 600, 450);
}
BENCHMARK(BM_BrushStep)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
