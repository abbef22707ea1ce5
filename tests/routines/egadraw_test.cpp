// Planar drawing: pixel sets of lines and shapes, raster operations, colour
// replacement, latched copies, saved areas, pages, the controller state each
// routine leaves, and the BIOS mode and palette services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "planar_fixture.h"
#include "routines/egadraw.h"

namespace {

using namespace planartest;
using namespace routines;

using Draw = Planar;

// Each case starts from a blank mode 12h screen and compares sets of lit pixels, so the order of
// plotting does not count but the end points do: both belong to the line, and a line from (7,7) to
// itself is one pixel. In the last case the slope is 2 in 6, so y steps where the exact value
// passes a half: 2.33 at x = 19 stays 2, 2.67 at x = 18 becomes 3.
TEST_F(Draw, LinePixelSets) {
  struct Case {
    int x1, y1, x2, y2;
    PixelSet want;
  } cases[] = {
      {3, 5, 10, 5, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      {10, 5, 3, 5, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      // At an exact midpoint the minor axis steps at the earlier pixel, so the
      // two directions of one line differ.
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {5, 3, 5, 0, {{5, 0}, {5, 1}, {5, 2}, {5, 3}}},
      {7, 7, 7, 7, {{7, 7}}},
      {0, 4, 4, 0, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
      {20, 2, 14, 4, {{20, 2}, {19, 2}, {18, 3}, {17, 3}, {16, 3}, {15, 4}, {14, 4}}},
  };
  for (const Case& c : cases) {
    // Without this reset the pixels of the case before would still be lit inside the same window
    // and spoil the comparison.
    pc::Reset();
    BiosMode(0x12);
    DrawLine(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), 9);
    EXPECT_EQ(Lit(0, 0, 31, 9), c.want) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    // The set holds positions without colours, so the colour needs its own check.
    for (auto [x, y] : c.want) EXPECT_EQ(Pixel(x, y), 9);
  }
}

// Each pixel is written once, so XOR twice restores whatever was there; a
// pixel written twice inside one call would show as unchanged after one call.
TEST_F(Draw, XorLinesTouchEachPixelOnce) {
  // The end points cover shallow, steep, vertical and reversed horizontal lines, and one that is a
  // single pixel off the vertical over 200 rows.
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{0, 0, 639, 479}, {639, 0, 0, 479}, {3, 100, 630, 107}, {630, 3, 625, 470},
               {5, 9, 5, 300},   {600, 17, 9, 17}, {100, 100, 101, 300}, {33, 40, 200, 41}};
  // 38400 bytes a plane are 80 * 480, the visible mode 12h screen. A busy background shows the XOR
  // at work over varied colours.
  Scribble(38400);
  Planes before = Snapshot();
  for (const Case& c : cases) {
    DrawLine(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), kOpXor | 0x0F);
    int changed = 0;
    int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    for (int y = std::min(c.y1, c.y2); y <= std::max(c.y1, c.y2); ++y)
      for (int x = std::min(c.x1, c.x2); x <= std::max(c.x1, c.x2); ++x) {
        // XOR with 15 flips all four planes, so a pixel written once differs from its old colour
        // whatever that was. Comparing with the snapshot is therefore enough to count writes.
        int old = PixelIn(before, x, y);
        if (Pixel(x, y) != old) {
          EXPECT_EQ(Pixel(x, y), old ^ 15);
          ++changed;
        }
      }
    // A line has one pixel for each step of its longer axis plus the starting one: (3,100) to
    // (630,107) gives 627 + 1 = 628.
    EXPECT_EQ(changed, std::max(dx, dy) + 1);
    DrawLine(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), kOpXor | 0x0F);
    // The second drawing must bring back the whole snapshot, which also lets the next case go on
    // using `before` without a new background.
    EXPECT_EQ(Snapshot(), before);
  }
}

// The corners of a box belong to both a horizontal and a vertical edge, so one XOR box writes them
// twice and they keep their colours, while a pixel inside an edge, such as (150,20), is inverted.
// A change that plots corners once would break this expectation.
TEST_F(Draw, XorBoxAndFillTwiceRestore) {
  Scribble(38400);
  Planes before = Snapshot();
  int corners[4][2] = {{10, 20}, {300, 20}, {10, 200}, {300, 200}};
  int old_corner[4];
  for (int i = 0; i < 4; ++i) old_corner[i] = Pixel(corners[i][0], corners[i][1]);
  int old_edge = Pixel(150, 20);
  DrawBox(10, 20, 300, 200, kOpXor | 0x0F);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(corners[i][0], corners[i][1]), old_corner[i]);
  EXPECT_EQ(Pixel(150, 20), old_edge ^ 15);
  DrawBox(10, 20, 300, 200, kOpXor | 0x0F);
  EXPECT_EQ(Snapshot(), before);
  // The rectangle starts and ends inside a byte, so both edge masks matter: from x = 13 the first
  // byte gives pixels 13 to 15, and x = 600 is the first pixel of byte 75, the only one filled
  // there. Colour 5 flips planes 0 and 2.
  FillRectG(13, 7, 600, 411, kOpXor | 0x05);
  // Guards against a fill that draws nothing, which would pass the restore check below.
  EXPECT_NE(Snapshot(), before);
  FillRectG(13, 7, 600, 411, kOpXor | 0x05);
  EXPECT_EQ(Snapshot(), before);
}

// The same rectangle is filled with its rows given bottom first and then top first. Only the rows
// are swapped; the columns are in rising order both times.
TEST_F(Draw, FillRowsDoNotDependOnOrder) {
  FillRectG(5, 30, 20, 10, 4);
  PixelSet swapped = Lit(0, 0, 40, 40);
  // The first rectangle has to go before the second is drawn, or its pixels would hide rows the
  // second call left out.
  pc::Reset();
  BiosMode(0x12);
  FillRectG(5, 10, 20, 30, 4);
  EXPECT_EQ(Lit(0, 0, 40, 40), swapped);
  // Both bounds are included: columns 5 to 20 are 16 and rows 10 to 30 are 21, 336 pixels in all.
  EXPECT_EQ(swapped.size(), size_t(16 * 21));
}

// The operation and the colour travel in one argument, the colour in the low four bits. The
// results follow bit by bit: 7 AND 12 is 4, 3 OR 8 is 11, 3 XOR 15 is 12, and replace ignores the
// old colour.
TEST_F(Draw, RasterOperations) {
  struct Case {
    int16_t op;
    int old, color, want;
  } cases[] = {{kOpReplace, 3, 9, 9}, {kOpAnd, 7, 12, 4}, {kOpOr, 3, 8, 11}, {kOpXor, 3, 15, 12}};
  for (const Case& c : cases) {
    SetPixel(50, 60, c.old);
    PlotPointOp(50, 60, int16_t(c.op | c.color));
    EXPECT_EQ(GetPixelColor(50, 60), c.want);
    EXPECT_EQ(Pixel(50, 60), c.want);
    SetPixel(51, 60, c.old);
    // A line of one pixel must combine with the background exactly as the single point does.
    DrawLine(51, 60, 51, 60, int16_t(c.op | c.color));
    EXPECT_EQ(Pixel(51, 60), c.want);
  }
}

TEST_F(Draw, PixelsAndMaskedBytes) {
  Scribble(38400);
  for (int x : {0, 7, 8, 333, 639}) {
    PlotPoint(int16_t(x), 479, 6);
    EXPECT_EQ(Pixel(x, 479), 6);
    // x ^ 1 is the neighbour in the same byte, for example 332 for 333. The library's reader and
    // the fixture's must agree on it.
    EXPECT_EQ(Pixel(x ^ 1, 479), GetPixelColor(int16_t(x ^ 1), 479));
    // Here the fixture writes and the library reads, so GetPixelColor is tested without relying on
    // PlotPoint.
    SetPixel(x, 0, 13);
    EXPECT_EQ(GetPixelColor(int16_t(x), 0), 13);
  }
  int16_t mask = 0;
  // Pixel 333 is byte 41, bit 5 from the left, since 41 * 8 + 5 = 333. The call returns the offset
  // and hands back the mask through its third argument.
  EXPECT_EQ(PixelAddress(333, 17, mask), 17 * 80 + 41);
  EXPECT_EQ(mask, 0x80 >> 5);
  std::vector<int> before(8);
  for (int i = 0; i < 8; ++i) before[size_t(i)] = Pixel(160 + i, 2);
  PutMaskedByte(2 * 80 + 20, 0xA5, 10);
  // A5h is 10100101, so pixels 160, 162, 165 and 167 take colour 10 and the other four must keep
  // what they had.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Pixel(160 + i, 2), (0xA5 >> (7 - i)) & 1 ? 10 : before[size_t(i)]);
}

// The byte column counts from 1 and the row from 0, so (11, 9) is the byte holding pixels 80 to 87
// of row 9.
TEST_F(Draw, ReplaceColour) {
  int row[8] = {1, 4, 4, 2, 4, 0, 4, 15};
  for (int i = 0; i < 8; ++i) SetPixel(80 + i, 9, row[i]);
  Planes before = Snapshot();
  ReplaceColorInByte(11, 9, 7, 3);   // no pixel of colour 7
  EXPECT_EQ(Snapshot(), before);
  ReplaceColorMasked(11, 9, 0x3F, 4, 9);   // the first two pixels are not selected
  int want[8] = {1, 4, 9, 2, 9, 0, 9, 15};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Pixel(80 + i, 9), want[i]) << i;
  // Pixel 81 was kept out by the mask above and still has colour 4; the version without a mask now
  // reaches it.
  ReplaceColorInByte(11, 9, 4, 0);
  EXPECT_EQ(Pixel(81, 9), 0);
}

TEST_F(Draw, Ellipse) {
  DrawEllipse(100, 100, 0, 7, 0, 0);
  EXPECT_EQ(Lit(0, 0, 200, 200), (PixelSet{{100, 100}}));
  // A radius of -1 starts at y = -2: half of -1 rounded down is -1, so the
  // four neighbours light and the centre does not.
  pc::Reset();
  BiosMode(0x12);
  DrawEllipse(100, 100, -1, 7, 0, 0);
  EXPECT_EQ(Lit(0, 0, 200, 200), (PixelSet{{99, 100}, {100, 99}, {100, 101}, {101, 100}}));

  // A circle: symmetric in both axes and both diagonals, every point on the radius.
  pc::Reset();
  BiosMode(0x12);
  DrawEllipse(200, 200, 30, 2, 0, 0);
  PixelSet circle = Lit(150, 150, 250, 250);
  ASSERT_FALSE(circle.empty());
  for (auto [x, y] : circle) {
    int u = x - 200, v = y - 200;
    // Two mirror images are enough: left to right, and across the diagonal. Checked for every
    // point of the set, they generate the other six octants.
    EXPECT_TRUE(circle.count({200 - u, 200 + v}) && circle.count({200 + v, 200 + u}));
    EXPECT_NEAR(std::sqrt(double(u * u + v * v)), 30.0, 1.0);
  }
  for (auto p : PixelSet{{200, 170}, {200, 230}, {170, 200}, {230, 200}}) EXPECT_TRUE(circle.count(p));

  // With XOR the points plotted twice (the extremes, the octant joins) keep
  // their colours, and a second drawing removes the rest.
  pc::Reset();
  BiosMode(0x12);
  Scribble(38400);
  Planes before = Snapshot();
  std::vector<std::pair<int, int>> doubled = {{200, 170}, {200, 230}, {170, 200}, {230, 200}};
  // The old colours are taken before the drawing, to compare with afterwards.
  std::vector<int> old;
  for (auto [x, y] : doubled) old.push_back(Pixel(x, y));
  DrawEllipse(200, 200, 30, kOpXor | 0x0F, 0, 0);
  for (size_t i = 0; i < doubled.size(); ++i) EXPECT_EQ(Pixel(doubled[i].first, doubled[i].second), old[i]);
  // Every point of the circle that kept its colour was plotted twice: an
  // extreme or a point where two octants meet, near a diagonal.
  int kept = 0;
  // `circle` comes from the drawing on a blank screen, so it lists the points of this circle even
  // where the XOR left no trace.
  for (auto [x, y] : circle) {
    if (Pixel(x, y) != PixelIn(before, x, y)) continue;
    ++kept;
    int u = std::abs(x - 200), v = std::abs(y - 200);
    EXPECT_TRUE(u == 0 || v == 0 || std::abs(u - v) <= 1) << x << "," << y;
  }
  // The four extremes account for four kept points; a fifth shows that at least one octant join
  // was plotted twice as well.
  EXPECT_GT(kept, 4);
  DrawEllipse(200, 200, 30, kOpXor | 0x0F, 0, 0);
  EXPECT_EQ(Snapshot(), before);
}

// An aspect value shrinks its axis to that fraction of 32768, and 0 leaves the full radius: 16384
// turns 40 into 20 and 24576 turns it into 30. With both given, the third case expects the x value
// to count and the height to stay 40.
TEST_F(Draw, EllipseAspect) {
  struct Case {
    int16_t xa, ya;
    int half_w, half_h;
  } cases[] = {{16384, 0, 20, 40}, {0, 16384, 40, 20}, {24576, 8192, 30, 40}, {0, 0, 40, 40}};
  for (const Case& c : cases) {
    pc::Reset();
    BiosMode(0x12);
    DrawEllipse(300, 200, 40, 14, c.xa, c.ya);
    PixelSet s = Lit(200, 100, 400, 300);
    // The starting extents lie outside the window, so an ellipse that draws nothing fails the
    // comparisons instead of passing by chance.
    int minx = 999, maxx = -1, miny = 999, maxy = -1;
    for (auto [x, y] : s) {
      minx = std::min(minx, x), maxx = std::max(maxx, x);
      miny = std::min(miny, y), maxy = std::max(maxy, y);
    }
    EXPECT_EQ(maxx - 300, c.half_w);
    EXPECT_EQ(300 - minx, c.half_w);
    EXPECT_EQ(maxy - 200, c.half_h);
    EXPECT_EQ(200 - miny, c.half_h);
  }
}

TEST_F(Draw, SaveRestoreBlockFullHeight) {
  Scribble(38400);
  Planes before = Snapshot();
  std::vector<uint8_t> block(PlaneBlockBytes(80, 480));
  // A block is 4 bytes of header and then 4 planes of 80 bytes for 480 rows: 4 + 320 * 480 =
  // 153604.
  ASSERT_EQ(block.size(), 153604u);
  SaveRestoreBlock(1, 0, 80, 480, block, 0);
  // The header holds the width in pixels, not bytes, and then the height, both low byte first.
  EXPECT_EQ(block[0] | block[1] << 8, 640);
  EXPECT_EQ(block[2] | block[3] << 8, 480);
  // Row 300, plane 2, byte 5 lies past the first 64 KB of the block.
  size_t at = 4 + size_t(300) * 320 + 2 * 80 + 5;
  EXPECT_EQ(block[at], pc::VgaPlaneByte(2, 300 * 80 + 5));
  // The screen is wiped so that the restore has to supply every byte of the comparison.
  FillRectG(0, 0, 639, 479, 0);
  // Direction 0 saves; -1 restores here and 1 does so in the next test.
  SaveRestoreBlock(1, 0, 80, 480, block, -1);
  EXPECT_EQ(Snapshot(), before);
  // The map mask must enable all four planes again, or later drawing would miss some of them.
  EXPECT_EQ(SeqRead(2), 0x0F);
}

TEST_F(Draw, SaveRestoreBlockPart) {
  Scribble(38400);
  std::vector<uint8_t> block(PlaneBlockBytes(3, 5));
  SaveRestoreBlock(10, 100, 3, 5, block, 0);
  // Within a row the planes follow one another, so a row of this block takes 4 * 3 = 12 bytes.
  // Column 10 counts from 1 and means byte 9 of the row.
  EXPECT_EQ(block[0] | block[1] << 8, 24);
  for (int r = 0; r < 5; ++r)
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(block[4 + size_t(r) * 12 + size_t(p) * 3 + size_t(i)],
                  pc::VgaPlaneByte(p, uint16_t((100 + r) * 80 + 9 + i)));
  Planes before = Snapshot();
  // Restored one row lower: exactly those 5 rows of 3 bytes change.
  SaveRestoreBlock(10, 101, 3, 5, block, 1);
  for (int p = 0; p < 4; ++p)
    for (int r = 0; r < 5; ++r)
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pc::VgaPlaneByte(p, uint16_t((101 + r) * 80 + 9 + i)),
                  before[size_t(p) * 0x10000 + size_t((100 + r) * 80 + 9 + i)]);
  EXPECT_EQ(pc::VgaPlaneByte(0, 106 * 80 + 9), before[106 * 80 + 9]);
  // A block too small for the area stops at its end.
  std::vector<uint8_t> small(10, 0xEE);
  // The span ends one byte before the vector does, and the last byte is a guard: a save that
  // passes the 4 header bytes and 5 data bytes would overwrite EEh.
  SaveRestoreBlock(1, 0, 80, 480, std::span<uint8_t>(small).first(9), 0);
  EXPECT_EQ(small[9], 0xEE);
  SaveRestoreBlock(1, 0, 80, 480, std::span<uint8_t>(small).first(9), 1);
}

TEST_F(Draw, LatchedCopiesAndPages) {
  Scribble();
  Planes before = Snapshot();
  // Reads the planes as they were before any copy; the snapshot keeps them one after another, 64
  // KB each.
  auto at = [&](int p, uint32_t off) { return before[size_t(p) * 0x10000 + (off & 0xFFFF)]; };
  // Page 1 (A800h) to page 0.
  CopyBetweenPages(3, 10, 4, 2, 70, 400);
  for (int p = 0; p < 4; ++p)
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pc::VgaPlaneByte(p, uint16_t((400 + r) * 80 + 69 + i)), at(p, 0x8000 + (10 + r) * 80 + 2 + i));
  // Park a rectangle at AA00h and put it back somewhere else.
  SaveRestoreVideoSeg(5, 20, 6, 3, 0xAA00, 0);
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 18; ++k)
      EXPECT_EQ(pc::VgaPlaneByte(p, uint16_t(0xA000 + k)), at(p, (20 + k / 6) * 80 + 4 + k % 6));
  SaveRestoreVideoSeg(41, 300, 6, 3, 0xAA00, -1);
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 18; ++k)
      EXPECT_EQ(pc::VgaPlaneByte(p, uint16_t((300 + k / 6) * 80 + 40 + k % 6)), at(p, (20 + k / 6) * 80 + 4 + k % 6));
  // Drawing on page 1 lands 32 KB into the planes.
  SetActivePage(1);
  EXPECT_EQ(GfxState->ActiveSeg, 0xA800);
  PlotPoint(0, 0, 5);
  EXPECT_EQ(Pixel(0, 0, 0x8000), 5);
  SetPages(0, 1);
  EXPECT_EQ(GfxState->SourceSeg, 0xA000);
  EXPECT_EQ(GfxState->ActiveSeg, 0xA800);
}

TEST_F(Draw, ScrollKeepsUncoveredStrip) {
  // The shifts run in all directions because source and target overlap: a copy made in the wrong
  // order would read bytes it had already overwritten.
  struct Case {
    int dx, dy;
  } cases[] = {{2, 3}, {-2, 3}, {2, -3}, {-2, -3}, {0, 5}, {4, 0}, {-1, 0}, {0, -1}};
  // Width and shifts are in bytes. Unlike the block routines, the column counts from 0 here:
  // column 10 is byte 10.
  const int col = 10, row = 50, w = 7, h = 12;
  for (const Case& c : cases) {
    Scribble(38400, uint32_t(c.dx * 31 + c.dy));
    Planes before = Snapshot();
    ScrollVideoBlock(col, row, w, h, int16_t(c.dx), int16_t(c.dy));
    // The loops go one byte past the block on all sides, so a copy that spills over its border is
    // caught too.
    for (int p = 0; p < 4; ++p)
      for (int r = row - 1; r <= row + h; ++r)
        for (int i = col - 1; i <= col + w; ++i) {
          int sr = r - c.dy, si = i - c.dx;
          bool inside = r >= row && r < row + h && i >= col && i < col + w;
          bool from_inside = sr >= row && sr < row + h && si >= col && si < col + w;
          // A byte moves only if it and its source both lie in the block. For the shift (2, 3),
          // byte 12 of row 53 takes byte 10 of row 50, while rows 50 to 52 keep their old
          // contents.
          int src = inside && from_inside ? sr * 80 + si : r * 80 + i;
          EXPECT_EQ(pc::VgaPlaneByte(p, uint16_t(r * 80 + i)), before[size_t(p) * 0x10000 + size_t(src)])
              << c.dx << "," << c.dy << " plane " << p << " row " << r << " byte " << i;
        }
  }
}

// The controller state each routine leaves: write mode 0, bit mask FFh and
// enable set/reset 0 always; the raster operation reset by the routines that
// set one and kept by the others.
TEST_F(Draw, ControllerStateAfterEachRoutine) {
  std::vector<uint8_t> block(PlaneBlockBytes(2, 2));
  struct Case {
    const char* name;
    std::function<void()> run;
    int rop;         // -1: unchanged from the XOR set before
    int read_map;    // -1: not looked at
  } cases[] = {
      {"PlotPoint", [] { PlotPoint(1, 1, 3); }, -1, -1},
      {"PlotPointOp", [] { PlotPointOp(1, 1, kOpOr | 3); }, 0, -1},
      {"PutMaskedByte", [] { PutMaskedByte(5, 0x0F, 3); }, -1, -1},
      {"ReplaceColorMasked", [] { ReplaceColorMasked(2, 3, 0xFF, 0, 4); }, -1, 3},
      {"GetPixelColor", [] { GetPixelColor(3, 3); }, -1, 3},
      {"DrawLine", [] { DrawLine(0, 0, 50, 9, kOpXor | 6); }, 0, -1},
      {"DrawBox", [] { DrawBox(0, 0, 50, 9, kOpAnd | 6); }, 0, -1},
      {"FillRectG", [] { FillRectG(0, 0, 50, 9, kOpOr | 6); }, 0, -1},
      {"DrawEllipse", [] { DrawEllipse(60, 60, 9, kOpXor | 6, 0, 0); }, 0, -1},
      {"CopyBetweenPages", [] { CopyBetweenPages(1, 1, 3, 3, 5, 5); }, -1, -1},
      {"SaveRestoreVideoSeg", [] { SaveRestoreVideoSeg(1, 1, 3, 3, 0xAA00, 0); }, -1, -1},
      {"SaveRestoreBlock", [&] { SaveRestoreBlock(1, 1, 2, 2, block, 0); }, -1, 3},
      {"ScrollVideoBlock", [] { ScrollVideoBlock(1, 1, 5, 5, 1, 1); }, -1, -1},
      {"ResetEgaRegs", [] { ResetEgaRegs(); }, 0, -1},
  };
  for (const Case& c : cases) {
    // Setting XOR first tells the two kinds of routine apart: those that keep the operation leave
    // 18h, those that set their own leave 0.
    GfxWrite(3, 0x18);
    c.run();
    EXPECT_EQ(GfxRead(5) & 3, 0) << c.name;
    EXPECT_EQ(GfxRead(8), 0xFF) << c.name;
    EXPECT_EQ(GfxRead(1), 0) << c.name;
    EXPECT_EQ(GfxRead(3), c.rop < 0 ? 0x18 : c.rop) << c.name;
    // Routines that read plane by plane end with plane 3 selected for reading.
    if (c.read_map >= 0) {
      EXPECT_EQ(GfxRead(4), c.read_map) << c.name;
    }
  }
  DrawLine(0, 0, 5, 5, 0x0B);
  // The set/reset register keeps the last colour drawn; it has no effect while its enable register
  // is 0.
  EXPECT_EQ(GfxRead(0), 0x0B);
  // Colour compare, colour don't care and the map mask are disturbed on purpose, as ResetEgaRegs
  // must bring back these as well.
  GfxWrite(2, 5);
  GfxWrite(7, 0);
  SeqWrite(2, 1);
  ResetEgaRegs();
  EXPECT_EQ(GfxRead(2), 0);
  EXPECT_EQ(GfxRead(7), 0x0F);
  EXPECT_EQ(SeqRead(2), 0x0F);
}

// Most of these calls have no result to compare; they must simply return. A plane has 65536 / 80 =
// 819.2 rows, so blocks starting at row 815 run past its end.
TEST_F(Draw, CoordinatesOffThePageStayInVideoMemory) {
  DrawLine(-300, -200, 900, 700, 15);
  DrawEllipse(630, 470, 200, 15, 0, 0);
  FillRectG(600, 470, 700, 520, kOpXor | 3);
  PlotPoint(-1, -1, 4);
  EXPECT_EQ(Pixel(127, 818), 4);   // offset -81 wraps to 65455, the last bit of its byte
  std::vector<uint8_t> block(PlaneBlockBytes(80, 10));
  SaveRestoreBlock(75, 815, 80, 10, block, 0);
  SaveRestoreBlock(-3, 815, 80, 10, block, 1);
  ScrollVideoBlock(70, 810, 30, 10, 3, 2);
  EXPECT_EQ(GfxRead(8), 0xFF);
}

TEST_F(Draw, ModesAndClear) {
  ReadVideoMode();
  EXPECT_EQ(GfxState->VideoMode, 0x12);
  Scribble();
  uint8_t keep = pc::VgaPlaneByte(1, 38400);
  // Makes sure there was something to clear, or the zeros below would prove nothing.
  ASSERT_NE(pc::VgaPlaneByte(1, 38399) | pc::VgaPlaneByte(2, 0), 0);
  ClearVideoMemory();
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(pc::VgaPlaneByte(p, 0), 0);
    EXPECT_EQ(pc::VgaPlaneByte(p, 38399), 0);
  }
  // The clear stops at the end of the 480 visible rows: the first byte after them survives.
  EXPECT_EQ(pc::VgaPlaneByte(1, 38400), keep);

  Scribble();
  int16_t keep_screen = 1;
  SetEgaColorMode(keep_screen);
  EXPECT_EQ(pc::VgaMode().mode, 0x10);
  EXPECT_EQ(GfxState->VideoMode, 0x10);
  // With the keep flag set, the mode change must leave the picture in the planes.
  EXPECT_NE(Snapshot(), Planes(4 * 0x10000, 0));
  keep_screen = 0;
  SetEgaMonoMode(keep_screen);
  EXPECT_EQ(pc::VgaMode().mode, 0x0F);
  SetTextMode(keep_screen);
  EXPECT_EQ(pc::VgaMode().mode, 3);
  EXPECT_EQ(GfxState->VideoMode, 3);
  // The recorded mode is made to disagree with the text mode really set, and the clear must still
  // return.
  GfxState->VideoMode = 0x10;
  Scribble();   // the text mode maps no planes at A000h: nothing lands there
  ClearVideoMemory();
}

TEST_F(Draw, PaletteAndDac) {
  SetPaletteReg(3, 0x2A);
  EXPECT_EQ(pc::VgaPaletteReg(3), 0x2A);
  EXPECT_EQ(GetPaletteReg(3), 0x2A);
  // Three different values show up any swap of red, green and blue.
  SetDacReg(200, 1, 33, 62);
  uint8_t r, g, b;
  pc::VgaDac(200, r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 33);
  EXPECT_EQ(b, 62);
  int16_t R = 0, G = 0, B = 0;
  GetDacReg(200, R, G, B);
  EXPECT_EQ(R, 1);
  EXPECT_EQ(G, 33);
  EXPECT_EQ(B, 62);
}

// The drawing state belongs to the current program: the second one starts with page 0 active and
// page 1 as source, and the first finds its own page again.
TEST(DrawState, PerProgram) {
  pc::Reset();
  pc::SetContextPsp(0x1000);
  SetActivePage(1);
  pc::SetContextPsp(0x2000);
  EXPECT_EQ(GfxState->ActiveSeg, 0xA000);
  EXPECT_EQ(GfxState->SourceSeg, 0xA800);
  pc::SetContextPsp(0x1000);
  EXPECT_EQ(GfxState->ActiveSeg, 0xA800);
}

}  // namespace
