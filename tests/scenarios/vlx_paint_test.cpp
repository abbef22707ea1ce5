// The paint tools as a user reaches them in VLX: from the drawing-tool
// palette (fill, brush, zoom, colour swap), from the Draw menu (Print Text),
// and by F2 (the tile palette, its files in the program folder) and F3 (the
// palette editor).
#include <cmath>
#include <queue>
#include <set>
#include <string>

#include "designer/screen_text.h"
#include "platform/timer.h"
#include "scenarios/vlx_fixture.h"

namespace {

using screentext::FromDump;
using screentext::Pixel;
using screentext::Planes;

// The drawing palette opened by a right click at (300, 200) stands at
// (180, 200) with cells of 36 x 18.
constexpr int kPalX = 180, kPalY = 200, kCellW = 36, kCellH = 18;

std::string Click(int x, int y) {
  return "click left " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\n";
}
std::string OpenPalette() { return "click right 300 200\nwait 1\n"; }
std::string PickColour(int k) {
  return Click(kPalX + (k % 8) * kCellW + kCellW / 2, kPalY + (k / 8) * kCellH + kCellH / 2);
}
std::string PickTool(int id) {
  int r = (id - 16) / 8, j = (id - 16) % 8;
  return Click(kPalX + j * kCellW + kCellW / 2, kPalY + 2 * kCellH + r * (kCellH + kCellH / 2) + 13);
}
// A tool of the palette in a colour.
std::string Tool(int colour, int id) { return OpenPalette() + PickColour(colour) + PickTool(id); }
// Snap off, so that the clicks land where they are made.
const std::string kStart = kClosePalette + "press s\nwait 1\n";
// Exit Program; after a drawing, the question about unsaved work answered No.
const char* kExit = "down Alt\npress F\nup Alt\npress X\nwait 1\npress N\n";

constexpr int kBox = 17, kFilledBox = 19, kBrush = 24, kFill = 25, kZoom = 26, kSwap = 27;

size_t Beeps() {
  size_t n = 0;
  for (const pc::Tone& t : pc::ToneLog()) n += std::lround(t.hz) == 896;
  return n;
}

TEST_F(VlxRun, FillOnAColourReachingTheRightEdgeStopsAtTheCurrentColour) {
  // A frame in colour 12 that the screen's right edge closes, a box of
  // colour 4 inside it out to the edge, then a fill in colour 12 on the box.
  std::string script = kStart + Tool(12, kBox) + Click(90, 290) + Click(639, 410) + "press Esc\nwait 1\n" +
                       Tool(4, kFilledBox) + Click(100, 300) + Click(639, 400) + "press Esc\nwait 1\n" +
                       Tool(12, kFill) + Click(300, 350) + "press Esc\nwait 1\nshot filled\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  Planes p = FromDump(Shot("filled"));
  EXPECT_EQ(Pixel(p, 300, 350), 12);
  EXPECT_EQ(Pixel(p, 639, 350), 12) << "out to the right edge";
  EXPECT_EQ(Pixel(p, 95, 350), 12) << "the black between frame and box is inside the border too";
  EXPECT_EQ(Pixel(p, 50, 350), 0) << "the frame in the current colour held";
  EXPECT_EQ(Pixel(p, 300, 420), 0);
}

TEST_F(VlxRun, FastBrushDragLeavesOneConnectedStrokeInsideTheScreen) {
  std::string script = kStart + Tool(10, kBrush) + "move 40 40\nwait 1\nmousedown left\nwait 1\nmove 600 400\nwait 1\n" +
                       "move 639 2\nwait 1\nmove 1 479\nwait 1\nmouseup left\nwait 1\npress Esc\nwait 1\nshot brush\n" +
                       kExit;
  ASSERT_EQ(Run(script), 0);
  Planes p = FromDump(Shot("brush"));
  std::set<std::pair<int, int>> stroke;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (Pixel(p, x, y) == 10) stroke.insert({x, y});
  ASSERT_FALSE(stroke.empty());
  std::set<std::pair<int, int>> seen{*stroke.begin()};
  std::queue<std::pair<int, int>> q;
  q.push(*stroke.begin());
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop();
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      if (stroke.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) q.push({x + dx, y + dy});
  }
  EXPECT_EQ(seen.size(), stroke.size()) << "one connected stroke";
  EXPECT_TRUE(stroke.count({639, 0}));
  EXPECT_TRUE(stroke.count({0, 479}));
}

TEST_F(VlxRun, ZoomRefusesFiftyBySixtyAndOpensFiftyByFiftyNine) {
  std::string script = kStart + Tool(15, kZoom) + Click(20, 30) + Click(70, 90) + "shot refused\n" + Click(20, 30) +
                       Click(70, 89) + "shot open\npress Esc\nwait 1\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  EXPECT_EQ(Beeps(), 1u) << "the first selection was refused";
  Planes refused = FromDump(Shot("refused"));
  EXPECT_EQ(Pixel(refused, 19, 50), 0) << "no frame, no window";
  Planes open = FromDump(Shot("open"));
  // Beside the selection one cell height away, centred vertically; the
  // pixel grid is on at start: 7-pixel cells inside lines of colour 8.
  const int x = 70 + 16, y = 240 - 236;
  EXPECT_EQ(Pixel(open, 19, 50), 15) << "the selection is framed";
  EXPECT_EQ(Pixel(open, x, y + 100), 8);
  EXPECT_EQ(Pixel(open, x + 400, y + 100), 8);
  EXPECT_EQ(Pixel(open, x + 8, y + 3), 8);
  EXPECT_EQ(Pixel(open, x + 4, y + 4), 0);
}

TEST_F(VlxRun, SwapFourForFourteenChangesOnlyColourFourInsideTheRectangle) {
  // A box of colour 4 with a bar of colour 2 across it; the swap rectangle
  // runs from x 13 to 42 over part of both.
  std::string script = kStart + Tool(4, kFilledBox) + Click(0, 100) + Click(100, 200) + "press Esc\nwait 1\n" +
                       Tool(2, kFilledBox) + Click(20, 150) + Click(60, 160) + "press Esc\nwait 1\n" +
                       OpenPalette() + PickTool(kSwap) + PickColour(4) + PickColour(14) + Click(13, 120) +
                       Click(42, 180) + "press Esc\nwait 1\npress Esc\nwait 1\nshot swapped\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  Planes p = FromDump(Shot("swapped"));
  for (int y = 95; y <= 205; ++y)
    for (int x = 0; x <= 110; ++x) {
      bool box = x <= 100 && y >= 100 && y <= 200, bar = x >= 20 && x <= 60 && y >= 150 && y <= 160;
      bool inside = x >= 13 && x <= 42 && y >= 120 && y <= 180;
      int was = bar ? 2 : box ? 4 : 0;
      ASSERT_EQ(Pixel(p, x, y), inside && was == 4 ? 14 : was) << x << "," << y;
    }
}

TEST_F(VlxRun, PrintTextThenBackspaceRestoresTheCell) {
  std::string script = kStart + "press Alt+D\nwait 2\npress P\nwait 1\ntype \"A\"\nwait 1\nshot typed\n" +
                       "press Backspace\nwait 1\nshot restored\npress Enter\nwait 1\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  EXPECT_EQ(screentext::TextAt(FromDump(Shot("typed")), 0, 1, 1, 15, 16), "A");
  Planes restored = FromDump(Shot("restored"));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Pixel(restored, x, y), 0) << x << "," << y;
}

TEST_F(VlxRun, TilesFromTheProgramFolderLineUpOnTheGrid) {
  // A frame, then F2: the tile palette at byte column 3, row 57; tile 2 (a
  // black and white half tone) filled inside the frame.
  std::string script = kStart + Tool(9, kBox) + Click(21, 301) + Click(203, 403) + "press Esc\nwait 1\n" +
                       "press F2\nwait 1\nshot palette\n" + Click(8 * 3 + 4 + 20 + 8, 57 + 8 + 8) + Click(100, 350) +
                       "press Esc\nwait 1\npress Esc\nwait 1\nshot tiled\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  EXPECT_EQ(screentext::TextAt(FromDump(Shot("palette")), 57 + 151, 3 + 21, 12, 15, 14), "Tile Palette");
  Planes p = FromDump(Shot("tiled"));
  for (int y = 302; y <= 402; ++y)
    for (int x = 22; x <= 202; ++x) ASSERT_EQ(Pixel(p, x, y), (x + y) % 2 ? 15 : 0) << x << "," << y;
  EXPECT_EQ(Pixel(p, 21, 350), 9);
  EXPECT_EQ(Pixel(p, 300, 100), 0) << "the tile palette is gone";
}

TEST_F(VlxRun, PaletteEditorOnEgaChangesColourSixFromTwentyToSix) {
  config_.adapter = pc::Adapter::Ega;
  std::string script = kStart + "press F3\nwait 1\npress 6\nwait 1\n";
  for (int i = 0; i < 14; ++i) script += "press Left\nwait 1\n";
  script += "shot edited\npress Esc\nwait 1\nshot closed\n" + std::string(kExit);
  ASSERT_EQ(Run(script), 0);
  EXPECT_EQ(Shot("edited").palette[6], 6);
  EXPECT_EQ(Shot("closed").palette[6], 6) << "the colour stays changed";
}

}  // namespace
