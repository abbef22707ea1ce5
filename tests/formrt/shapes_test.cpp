// The shape painters: panel bands and highlights, frame colours and clipping,
// bevel rings, the engraved groove, rounded corners that shrink to fit, the
// XOR outline, the dot grid and the curves through their points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "formrt/gfxops.h"
#include "formrt/shapes.h"
#include "gfxops_fixture.h"
#include "routines/egadraw.h"

namespace {

using namespace gfxtest;
using namespace formrt;

using Shapes = Screen;

TEST_F(Shapes, PanelBandsAndHighlights) {
  constexpr int x1 = 100, y1 = 80, x2 = 160, y2 = 120, face = 7, shadow = 8, light = 15;
  for (int bevel : {1, 2, 3}) {
    Fresh();
    Draw3DPanel(x1, y1, x2, y2, int16_t(bevel), face, shadow, light);
    const int band = bevel == 1 ? 2 : bevel;
    for (int x = x1; x <= x2; ++x) {
      EXPECT_EQ(Pixel(x, y1), 0);
      EXPECT_EQ(Pixel(x, y2), 0);
    }
    for (int y = y1; y <= y2; ++y) {
      EXPECT_EQ(Pixel(x1, y), 0);
      EXPECT_EQ(Pixel(x2, y), 0);
    }
    // Shadow bands along the bottom and the right, band pixels thick.
    for (int t = 1; t <= band; ++t) {
      for (int x = x1 + band + 1; x < x2; ++x) EXPECT_EQ(Pixel(x, y2 - t), shadow) << bevel;
      for (int y = y1 + band + 1; y < y2; ++y) EXPECT_EQ(Pixel(x2 - t, y), shadow) << bevel;
    }
    EXPECT_EQ(Pixel((x1 + x2) / 2, y2 - band - 1), face) << bevel;
    EXPECT_EQ(Pixel(x2 - band - 1, (y1 + y2) / 2), face) << bevel;
    // Highlight line i runs to one pixel short of the one before it, where
    // the shadow takes over diagonally.
    for (int i = 1; i <= bevel; ++i) {
      for (int x = x1 + 1; x <= x2 - i - 1; ++x) EXPECT_EQ(Pixel(x, y1 + i), light) << bevel << " " << i;
      for (int y = y1 + 1; y <= y2 - i - 1; ++y) EXPECT_EQ(Pixel(x1 + i, y), light) << bevel << " " << i;
      EXPECT_EQ(Pixel(x2 - i, y1 + i), shadow);
      EXPECT_EQ(Pixel(x1 + i, y2 - i), shadow);
    }
    EXPECT_EQ(Pixel((x1 + x2) / 2, y1 + bevel + 1), face) << bevel;
    EXPECT_EQ(Pixel(x1 + bevel + 1, (y1 + y2) / 2), face) << bevel;
    EXPECT_EQ(Lit(0, 0, 200, y1 - 1), PixelSet{});
  }
}

TEST_F(Shapes, FrameColoursAndClipping) {
  struct Case {
    int16_t raised;
    int x2, want_x2, lit, dark;
  } cases[] = {{1, 700, 639, 15, 8}, {0, 300, 300, 8, 15}, {-1, 639, 639, 15, 8}};
  for (const Case& c : cases) {
    Fresh();
    int16_t x2 = int16_t(c.x2);
    Draw3DFrame(200, 10, x2, 60, c.raised);
    EXPECT_EQ(x2, c.want_x2);
    for (int x = 200; x < c.want_x2; ++x) {
      EXPECT_EQ(Pixel(x, 10), c.lit);
      EXPECT_EQ(Pixel(x, 60), c.dark);
    }
    for (int y = 10; y < 60; ++y) EXPECT_EQ(Pixel(200, y), c.lit);
    // The right and bottom sides come last and own their corners.
    for (int y = 10; y <= 60; ++y) EXPECT_EQ(Pixel(c.want_x2, y), c.dark);
    EXPECT_EQ(Pixel(200, 60), c.dark);
  }
}

TEST_F(Shapes, BevelRings) {
  constexpr int x1 = 50, y1 = 40, x2 = 90, y2 = 70;
  Planes blank = Snapshot();
  Bevel().BevelWidth = 0;
  Bevel3D(x1, y1, x2, y2);
  EXPECT_EQ(Snapshot(), blank);

  struct Case {
    int16_t drop;
    int topLeft, bottomRight;
  } cases[] = {{-1, 8, 15}, {0, 15, 8}};
  for (const Case& c : cases) {
    Fresh();
    Bevel() = {3, c.drop, -1, 15, 8};
    Bevel3D(x1, y1, x2, y2);
    for (int i = 0; i < 3; ++i) {
      int l = x1 - i, t = y1 - i, r = x2 + i, b = y2 + i;
      for (int x = l; x < r; ++x) EXPECT_EQ(Pixel(x, t), c.topLeft) << i;
      for (int y = t; y < b; ++y) EXPECT_EQ(Pixel(l, y), c.topLeft) << i;
      for (int y = t; y <= b; ++y) EXPECT_EQ(Pixel(r, y), c.bottomRight) << i;
      for (int x = l; x <= r; ++x) EXPECT_EQ(Pixel(x, b), c.bottomRight) << i;
    }
    EXPECT_EQ(Lit(x1 + 1, y1 + 1, x2 - 1, y2 - 1), PixelSet{});
    EXPECT_EQ(Lit(0, 0, 639, y1 - 3), PixelSet{});
  }
}

TEST_F(Shapes, EngravedGroove) {
  Bevel() = {1, -1, -1, 15, 8};
  constexpr int x1 = 100, y1 = 100, x2 = 150, y2 = 130;
  EngravedBox(x1, y1, x2, y2);
  auto want = [&](int x, int y) {
    // Shadow: the row above and the column left of the highlight frame, and
    // inside its right and bottom edges; highlight: the frame one pixel down
    // and right of the rectangle.
    if (y == y1 - 1 && x >= x1 - 1 && x <= x2 + 1) return 8;
    if (x == x1 - 1 && y >= y1 && y <= y2 + 1) return 8;
    if (x == x2 && y > y1 && y <= y2) return 8;
    if (y == y2 && x > x1 && x <= x2) return 8;
    bool onFrame = ((x == x1 || x == x2 + 1) && y >= y1 && y <= y2 + 1) ||
                   ((y == y1 || y == y2 + 1) && x >= x1 && x <= x2 + 1);
    return onFrame ? 15 : 0;
  };
  for (int y = y1 - 5; y <= y2 + 5; ++y)
    for (int x = x1 - 5; x <= x2 + 5; ++x) ASSERT_EQ(Pixel(x, y), want(x, y)) << x << "," << y;
}

TEST_F(Shapes, RoundBoxRadiusShrinksToFit) {
  struct Case {
    int x1, y1, x2, y2, radius, used;
  } cases[] = {{100, 100, 110, 140, 15, 5}, {200, 100, 260, 110, 8, 5}, {300, 100, 360, 160, 8, 8}};
  for (const Case& c : cases) {
    Fresh();
    Settings()[slot::kCornerRadius] = int16_t(c.radius);
    DrawRoundBox(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), 10);
    EXPECT_EQ(Settings()[slot::kCornerRadius], c.radius);
    int r = c.used;
    PixelSet lit = Lit(0, 0, 639, 479);
    for (auto [x, y] : lit) {
      EXPECT_TRUE(x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2) << x << "," << y;
      EXPECT_EQ(Pixel(x, y), 10);
    }
    // The straight sides stop r from each corner, where the arcs take over.
    for (int y = c.y1 + r; y <= c.y2 - r; ++y) EXPECT_TRUE(lit.count({c.x1, y}) && lit.count({c.x2, y}));
    for (int x = c.x1 + r; x <= c.x2 - r; ++x) EXPECT_TRUE(lit.count({x, c.y1}) && lit.count({x, c.y2}));
    EXPECT_FALSE(lit.count({c.x1, c.y1}));
    // Each corner arc is a quarter circle of radius r about its centre.
    for (auto [x, y] : lit) {
      int cx = x < c.x1 + r ? c.x1 + r : x > c.x2 - r ? c.x2 - r : x;
      int cy = y < c.y1 + r ? c.y1 + r : y > c.y2 - r ? c.y2 - r : y;
      if (cx == x || cy == y) continue;
      EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 1.0) << x << "," << y;
    }
  }
}

TEST_F(Shapes, XorRectangleTwiceRestoresExactly) {
  struct Case {
    int x, y, w, h;
  } cases[] = {{10, 10, 30, 20}, {7, 3, 1, 1}, {50, 50, 1, 9}, {60, 60, 9, 1}, {80, 80, 2, 2},
               {90, 90, 2, 3}, {0, 0, 640, 480}};
  Scribble(0x10000, 5);
  const Planes before = Snapshot();
  for (const Case& c : cases) {
    XorRectangle(int16_t(c.x), int16_t(c.y), int16_t(c.w), int16_t(c.h), routines::kOpXor | 0x0F);
    int changed = 0;
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) {
        bool outline = x == c.x || y == c.y || x == c.x + c.w - 1 || y == c.y + c.h - 1;
        int old = PixelIn(before, x, y);
        ASSERT_EQ(Pixel(x, y), outline ? old ^ 15 : old) << c.w << "x" << c.h << " " << x << "," << y;
        changed += outline;
      }
    EXPECT_GT(changed, 0);
    XorRectangle(int16_t(c.x), int16_t(c.y), int16_t(c.w), int16_t(c.h), routines::kOpXor | 0x0F);
    ASSERT_EQ(Snapshot(), before) << c.w << "x" << c.h;
  }
}

TEST_F(Shapes, DotGridAsDrawnAtStartUp) {
  Planes before = Snapshot();
  DrawDotGrid(0, 0, 640, 480, 8, 16, 32, 32, 8, 7);
  EXPECT_FALSE(ChangedFrom(before, Snapshot(), kScreenBytes)) << "row 480 plotted";
  int dots = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool first = x % 8 == 0 && x <= 632 && y % 16 == 0;
      bool second = x % 32 == 0 && x <= 632 && y % 32 == 0 && y <= 464;
      ASSERT_EQ(Pixel(x, y), second ? 7 : first ? 8 : 0) << x << "," << y;
      dots += first;
    }
  EXPECT_EQ(dots, 80 * 30);

  // A region starting lower still counts columns from the screen's left edge.
  Fresh();
  DrawDotGrid(100, 5, 40, 30, 10, 10, 0, 10, 9, 7);
  PixelSet want;
  for (int y = 5; y <= 30; y += 10)
    for (int x = 0; x <= 30; x += 10) want.insert({x, y});
  EXPECT_EQ(Lit(0, 0, 639, 479), want);

  // Without a first pass the second still comes.
  Fresh();
  DrawDotGrid(0, 0, 100, 100, 0, 8, 32, 32, 8, 7);
  PixelSet second;
  for (int y = 0; y <= 92; y += 32)
    for (int x = 0; x <= 100; x += 32) second.insert({x, y});
  EXPECT_EQ(Lit(0, 0, 639, 479), second);
}

TEST_F(Shapes, CurveWeightsHitThePointsAndRoundHalvesToEven) {
  std::vector<CurvePoint> p{{0, 0}, {0, 0}, {6, 10}, {0, 20}, {9, 9}};
  int16_t x = -1, y = -1;
  for (int k : {0, 1, 2}) {
    ASSERT_TRUE(CurveWeights(p, 1, float(1 + k), x, y));
    EXPECT_EQ(x, p[size_t(1 + k)].X);
    EXPECT_EQ(y, p[size_t(1 + k)].Y);
  }
  // Halfway between the first two points: 0.75 * 6 = 4.5 and 0.375 * 0 +
  // 0.75 * 10 - 0.125 * 20 = 5.
  ASSERT_TRUE(CurveWeights(p, 1, 1.5f, x, y));
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 5);
  x = y = 77;
  EXPECT_FALSE(CurveWeights(p, 3, 3.5f, x, y));
  EXPECT_FALSE(CurveWeights(p, -1, 0.5f, x, y));
  EXPECT_EQ(x, 77);
}

// Neighbouring pixels (8-connected) form one piece.
bool Connected(const PixelSet& s) {
  if (s.empty()) return false;
  PixelSet seen{*s.begin()};
  std::vector<std::pair<int, int>> todo{*s.begin()};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (s.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
  }
  return seen.size() == s.size();
}

TEST_F(Shapes, CurvesPassThroughTheirPoints) {
  Settings()[slot::kDrawColor] = 13;
  std::vector<CurvePoint> pts(7);
  pts[1] = {100, 100};
  pts[2] = {200, 150};
  pts[3] = {120, 220};
  ASSERT_TRUE(DrawClosedCurve(pts, 3, 30));
  PixelSet lit = Lit(0, 0, 639, 479);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(lit.count({pts[size_t(i)].X, pts[size_t(i)].Y})) << i;
  EXPECT_TRUE(Connected(lit));
  EXPECT_EQ(GraphicsCursorX(), 100);   // closed: back where it began
  EXPECT_EQ(GraphicsCursorY(), 100);
  EXPECT_EQ(pts[0].X, 120);            // the wrap-around points
  EXPECT_EQ(pts[4].X, 100);
  EXPECT_EQ(pts[5].Y, 150);
  for (auto [x, y] : lit) EXPECT_EQ(Pixel(x, y), 13);
  // A smooth loop bulges out past the triangle's sides, here well above the
  // side from the first point to the second.
  EXPECT_TRUE(std::any_of(lit.begin(), lit.end(), [](auto q) {
    return q.first > 120 && q.first < 180 && q.second < 100 + (q.first - 100) / 2 - 8;
  }));

  Fresh();
  Settings()[slot::kDrawColor] = 13;
  std::vector<CurvePoint> open(5);
  open[1] = {50, 300};
  open[2] = {150, 250};
  open[3] = {250, 320};
  ASSERT_TRUE(DrawOpenCurve(open, 3, 30));
  lit = Lit(0, 0, 639, 479);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(lit.count({open[size_t(i)].X, open[size_t(i)].Y})) << i;
  EXPECT_TRUE(Connected(lit));
  EXPECT_EQ(GraphicsCursorX(), 250);
  EXPECT_EQ(GraphicsCursorY(), 320);
  for (auto [x, y] : lit) EXPECT_TRUE(x >= 50 && x <= 250) << x;

  // Too few points, or an array without room for the extra indices.
  Planes before = Snapshot();
  EXPECT_FALSE(DrawOpenCurve(open, 2, 20));
  EXPECT_FALSE(DrawOpenCurve(std::span(open).first(4), 3, 20));
  EXPECT_FALSE(DrawClosedCurve(std::span(pts).first(6), 3, 20));
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
