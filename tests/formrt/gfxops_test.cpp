// The graphics statements: line styles and their phase, clipping, ellipse
// arcs, boundary fills with a colour and a tile, and images taken from and
// put back on the screen with each action.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "formrt/gfxops.h"
#include "gfxops_fixture.h"
#include "routines/egadraw.h"

namespace {

using namespace gfxtest;
using namespace formrt;

using Gfx = Screen;

// Whether pixel k of a styled line is drawn: the mask rotates left, the bit
// leaving bit 15 decides.
bool StyleBit(uint16_t style, int k) { return (style >> (15 - k % 16)) & 1; }

void ExpectControllerDefaults() {
  EXPECT_EQ(GfxRead(5), 0) << "write mode 0, read mode 0";
  EXPECT_EQ(GfxRead(8), 0xFF) << "bit mask";
  EXPECT_EQ(GfxRead(1), 0) << "enable set/reset";
  EXPECT_EQ(GfxRead(3), 0) << "replace";
  EXPECT_EQ(SeqRead(2), 0x0F) << "map mask";
}

TEST_F(Gfx, LineStylesAlongHorizontalAndVerticalLines) {
  struct Case {
    uint16_t style;
    int x1, y1, x2, y2;
  } cases[] = {
      {0x8888, 10, 5, 60, 5}, {0x8888, 60, 5, 10, 5},   // drawn from the smaller x either way
      {0x5555, 3, 7, 40, 7},  {0xFFFF, 0, 9, 30, 9},
      {0xFC7F, 100, 2, 150, 2}, {0x8888, 20, 10, 20, 60}, {0x93FC, 30, 10, 30, 50},
  };
  for (const Case& c : cases) {
    Fresh();
    StyledLine(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), 12, int16_t(c.style));
    PixelSet want;
    if (c.y1 == c.y2) {
      int left = std::min(c.x1, c.x2);
      for (int k = 0; k <= std::abs(c.x2 - c.x1); ++k)
        if (StyleBit(c.style, k)) want.insert({left + k, c.y1});
    } else {
      for (int k = 0; k <= std::abs(c.y2 - c.y1); ++k)
        if (StyleBit(c.style, k)) want.insert({c.x1, c.y1 + k});
    }
    EXPECT_EQ(Lit(0, 0, 200, 70), want) << std::hex << c.style;
    for (auto [x, y] : want) EXPECT_EQ(Pixel(x, y), 12);
    EXPECT_EQ(GraphicsCursorX(), c.x2);
    EXPECT_EQ(GraphicsCursorY(), c.y2);
    ExpectControllerDefaults();
  }
}

// The pattern starts afresh with every call but runs on around a box.
TEST_F(Gfx, StylePhaseRestartsPerCallAndRunsOnAroundABox) {
  StyledLine(10, 10, 20, 10, 9, int16_t(0x8000));
  StyledLine(10, 12, 20, 12, 9, int16_t(0x8000));
  EXPECT_EQ(Lit(0, 0, 40, 13), (PixelSet{{10, 10}, {10, 12}}));

  Fresh();
  // Top has 11 pixels (0-10), bottom 11-21, left 22-27, right 28-33: the set
  // bits 0, 16 and 32 land on the top's first pixel, the bottom's sixth and
  // the right side's fifth.
  StyledLine(10, 10, 20, 15, 9, int16_t(0x8000), LineShape::kBox);
  EXPECT_EQ(Lit(0, 0, 40, 20), (PixelSet{{10, 10}, {15, 15}, {20, 14}}));
}

TEST_F(Gfx, SolidBoxAndFilledBox) {
  StyledLine(5, 6, 9, 8, 3, -1, LineShape::kBox);
  PixelSet box;
  for (int x = 5; x <= 9; ++x) box.insert({x, 6}), box.insert({x, 8});
  box.insert({5, 7});
  box.insert({9, 7});
  EXPECT_EQ(Lit(0, 0, 20, 20), box);

  // Corners in any order; a filled box ignores the style.
  StyledLine(40, 30, 33, 25, 6, int16_t(0x8000), LineShape::kFilledBox);
  for (int y = 24; y <= 31; ++y)
    for (int x = 32; x <= 41; ++x)
      EXPECT_EQ(Pixel(x, y), (x >= 33 && x <= 40 && y >= 25 && y <= 30) ? 6 : 0) << x << "," << y;
  EXPECT_EQ(GraphicsCursorX(), 33);
  EXPECT_EQ(GraphicsCursorY(), 25);
}

// On the 320-pixel screen a row is 40 bytes: a filled box lands on the same
// pixels as the same points set one by one.
TEST_F(Gfx, FilledBoxOnTheNarrowScreenCoversItsOwnPixels) {
  pc::Reset();
  BiosMode(0x0D);
  StyledLine(3, 10, 20, 12, 9, -1, LineShape::kFilledBox);
  Planes box = Snapshot();
  pc::Reset();
  BiosMode(0x0D);
  for (int y = 10; y <= 12; ++y)
    for (int x = 3; x <= 20; ++x) PSet(int16_t(x), int16_t(y), 9);
  EXPECT_TRUE(Snapshot() == box);
}

// Off-screen points are dropped but still use up their style bits; nothing
// lands outside the visible page or wraps onto another row.
TEST_F(Gfx, LinesAndBoxesClipToTheScreen) {
  Planes before = Snapshot();
  StyledLine(-10, 5, 10, 5, 4, int16_t(0x8000));
  EXPECT_EQ(Lit(0, 0, 639, 20), (PixelSet{{6, 5}}));

  StyledLine(630, 470, 700, 500, 5, -1, LineShape::kFilledBox);
  StyledLine(-50, -50, 700, 700, 7, -1, LineShape::kLine);
  StyledLine(600, 400, 900, 900, 7, -1, LineShape::kBox);
  EXPECT_FALSE(ChangedFrom(before, Snapshot(), kScreenBytes));
  for (int y = 470; y < 480; ++y)
    for (int x = 630; x < 640; ++x) EXPECT_EQ(Pixel(x, y), 5);
  EXPECT_EQ(Pixel(0, 471), 0);   // a run past the right edge does not wrap
  EXPECT_EQ(Pixel(0, 0), 7);
}

TEST_F(Gfx, LineContinuesFromTheGraphicsCursor) {
  SeqWrite(2, 0x08);   // a caller left one plane enabled: the colour still lands whole
  PSet(30, 40, 2);
  EXPECT_EQ(Pixel(30, 40), 2);
  StyledLineTo(34, 40, 2);
  StyledLineTo(34, 43, 2);
  PixelSet want{{30, 40}, {31, 40}, {32, 40}, {33, 40}, {34, 40}, {34, 41}, {34, 42}, {34, 43}};
  EXPECT_EQ(Lit(0, 0, 60, 60), want);
  EXPECT_EQ(GraphicsCursorX(), 34);
  EXPECT_EQ(GraphicsCursorY(), 43);
}

// Every lit pixel lies on the ellipse with semi-axes (a, b) within a pixel,
// the extreme points are lit, and nothing else is drawn.
void ExpectEllipse(int cx, int cy, int a, int b, const PixelSet& lit) {
  ASSERT_FALSE(lit.empty());
  for (auto [x, y] : lit) {
    double dx = x - cx, dy = y - cy;
    double r = std::sqrt(dx * dx / (double(a) * a) + dy * dy / (double(b) * b));
    EXPECT_NEAR(r, 1.0, 1.0 / std::min(a, b)) << x << "," << y;
  }
  for (auto p : {std::pair{cx + a, cy}, {cx - a, cy}, {cx, cy + b}, {cx, cy - b}})
    EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
}

TEST_F(Gfx, EllipseRadiiFollowTheAspect) {
  struct Case {
    std::optional<double> aspect;
    int16_t slot;
    int a, b;
  } cases[] = {
      {1.0, 1000, 30, 30}, {0.5, 1000, 30, 15}, {2.0, 1000, 15, 30},
      {std::nullopt, 1000, 30, 30}, {std::nullopt, 729, 30, 22},   // 21.87 rounds to 22
  };
  for (const Case& c : cases) {
    Fresh();
    Settings()[slot::kAspect] = c.slot;
    CircleArc(100, 100, 30, 14, std::nullopt, std::nullopt, c.aspect);
    PixelSet lit = Lit(0, 0, 200, 200);
    ExpectEllipse(100, 100, c.a, c.b, lit);
    for (auto [x, y] : lit) EXPECT_EQ(Pixel(x, y), 14);
    EXPECT_EQ(GraphicsCursorX(), 100);
    EXPECT_EQ(GraphicsCursorY(), 100);
  }
}

// Arcs run counter-clockwise as seen on the screen (upwards from the x axis).
TEST_F(Gfx, ArcsRunCounterClockwiseFromStartToEnd) {
  constexpr double kPi = std::numbers::pi;
  struct Case {
    double start, end;
    bool (*inside)(int dx, int dy);   // dy grows downwards
  } cases[] = {
      {0, kPi / 2, [](int dx, int dy) { return dx >= 0 && dy <= 0; }},
      {kPi / 2, kPi, [](int dx, int dy) { return dx <= 0 && dy <= 0; }},
      {4.7115, 0, [](int dx, int dy) { return dx >= 0 && dy >= 0; }},
      {kPi / 2, 0, [](int dx, int dy) { return !(dx > 0 && dy < 0); }},
      {kPi, 2 * kPi, [](int, int dy) { return dy >= 0; }},
  };
  for (const Case& c : cases) {
    Fresh();
    CircleArc(200, 200, 40, 9, c.start, c.end, 1.0);
    PixelSet lit = Lit(150, 150, 250, 250);
    ASSERT_FALSE(lit.empty());
    for (auto [x, y] : lit) EXPECT_TRUE(c.inside(x - 200, y - 200)) << c.start << " " << x << "," << y;
    // The points where the arc begins and ends are drawn.
    for (double a : {c.start, c.end}) {
      int x = 200 + int(std::lround(40 * std::cos(a))), y = 200 - int(std::lround(40 * std::sin(a)));
      EXPECT_TRUE(lit.count({x, y})) << a;
    }
  }
}

TEST_F(Gfx, CirclesClipToTheScreen) {
  Planes before = Snapshot();
  CircleArc(5, 475, 60, 11, std::nullopt, std::nullopt, 1.0);
  EXPECT_FALSE(ChangedFrom(before, Snapshot(), kScreenBytes));
  PixelSet lit = Lit(0, 400, 639, 479);
  EXPECT_TRUE(lit.count({65, 475}));
  EXPECT_TRUE(lit.count({5, 415}));
  for (auto [x, y] : lit) EXPECT_LE(x, 65);   // nothing wrapped round from the left
  CircleArc(10, 10, -5, 11);
  EXPECT_EQ(Lit(0, 0, 20, 20), PixelSet{});
  // A huge circle whose centre lies far below the screen shows its top.
  CircleArc(320, 20240, 20000, 15, std::nullopt, std::nullopt, 1.0);
  EXPECT_TRUE(Lit(300, 230, 340, 250).count({320, 240}));
}

TEST_F(Gfx, FillStopsAtTheBorderAndCoversOtherColours) {
  routines::DrawBox(20, 20, 60, 50, 4);
  SetPixel(30, 30, 9);   // inside, not the border colour: filled over
  SetPixel(5, 5, 2);
  SeqWrite(2, 0x01);
  AreaFill(40, 35, 2, 4);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 80; ++x) {
      bool edge = (x == 20 || x == 60) && y >= 20 && y <= 50;
      edge = edge || ((y == 20 || y == 50) && x >= 20 && x <= 60);
      bool inside = x > 20 && x < 60 && y > 20 && y < 50;
      int want = edge ? 4 : inside ? 2 : (x == 5 && y == 5) ? 2 : 0;
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(GraphicsCursorX(), 40);
  ExpectControllerDefaults();

  // A seed on the border colour, or off the screen, fills nothing.
  Planes before = Snapshot();
  AreaFill(20, 30, 7, 4);
  AreaFill(-1, 30, 7, 4);
  AreaFill(100, 480, 7, 4);
  EXPECT_EQ(Snapshot(), before);
}

// Only horizontal and vertical neighbours connect: a diagonal border line
// holds the fill, and the fill reaches every screen edge.
TEST_F(Gfx, FillIsFourConnected) {
  routines::DrawLine(0, 0, 479, 479, 4);
  Planes before = Snapshot();
  AreaFill(600, 10, 1, 4);
  for (int y = 0; y < 480; y += 3)
    for (int x = 0; x < 640; x += 1) {
      int want = x == y ? 4 : (x > y ? 1 : 0);
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  EXPECT_FALSE(ChangedFrom(before, Snapshot(), kScreenBytes));
}

TEST_F(Gfx, TileFillIsLaidOnTheScreenGrid) {
  std::string tile(32, '\0');
  for (int k = 0; k < 32; ++k) tile[size_t(k)] = char((k * 37 + 11) ^ (k << 3));
  routines::DrawBox(13, 7, 50, 30, 15);
  Planes before = Snapshot();
  AreaFill(20, 20, tile, 15);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) {
      int want = PixelIn(before, x, y);
      if (x > 13 && x < 50 && y > 7 && y < 30) {
        want = 0;
        for (int p = 0; p < 4; ++p)
          want |= ((uint8_t(tile[size_t(y % 8) * 4 + size_t(p)]) >> (7 - x % 8)) & 1) << p;
      }
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  ExpectControllerDefaults();

  // A short tile counts its missing bytes as 0.
  AreaFill(0, 0, std::string("\xFF\xFF\xFF\xFF", 4), 15);
  EXPECT_EQ(Pixel(3, 0), 15);
  EXPECT_EQ(Pixel(3, 1), 0);
  EXPECT_EQ(Pixel(3, 8), 15);
}

// A serpentine through the whole screen: one corridor 480 rows long that
// turns at every other row, the worst case for a recursive fill.
TEST_F(Gfx, FillThroughAFullScreenMaze) {
  for (int y = 1; y < 480; y += 2) {
    bool gapRight = (y / 2) % 2 == 0;
    routines::DrawLine(gapRight ? 0 : 1, int16_t(y), gapRight ? 638 : 639, int16_t(y), 4);
  }
  AreaFill(0, 0, 3, 4);
  int walls = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      int c = Pixel(x, y);
      ASSERT_TRUE(c == 3 || c == 4) << x << "," << y;
      walls += c == 4;
    }
  EXPECT_EQ(walls, 240 * 639);
}

// Image bytes taken straight from the planes: plane p of pixel i of row r.
int ImagePixel(const std::vector<uint8_t>& img, int i, int r) {
  int w = img[0] | img[1] << 8, bytes = (w + 7) / 8, c = 0;
  for (int p = 0; p < 4; ++p)
    c |= ((img[4 + size_t(r * 4 + p) * bytes + i / 8] >> (7 - i % 8)) & 1) << p;
  return c;
}

TEST_F(Gfx, GetImageLayout) {
  Scribble(kScreenBytes);
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{13, 20, 40, 25}, {40, 25, 13, 20}, {16, 3, 23, 3}, {637, 470, 639, 479}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    int x0 = std::min(c.x1, c.x2), y0 = std::min(c.y1, c.y2);
    int w = std::abs(c.x2 - c.x1) + 1, h = std::abs(c.y2 - c.y1) + 1, bytes = (w + 7) / 8;
    std::vector<uint8_t> img(ImageBytes(w, h), 0xAA);
    ASSERT_EQ(img.size(), 4 + size_t(h) * 4 * bytes);
    ASSERT_TRUE(GetImage(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), img));
    EXPECT_EQ(img[0] | img[1] << 8, w);
    EXPECT_EQ(img[2] | img[3] << 8, h);
    for (int r = 0; r < h; ++r) {
      for (int i = 0; i < w; ++i) ASSERT_EQ(ImagePixel(img, i, r), Pixel(x0 + i, y0 + r)) << i << "," << r;
      for (int p = 0; p < 4; ++p)   // bits past the width are 0
        EXPECT_EQ(img[4 + size_t(r * 4 + p) * bytes + bytes - 1] & (0xFF >> (w - (bytes - 1) * 8)), 0);
    }
  }
  ExpectControllerDefaults();

  std::vector<uint8_t> small(ImageBytes(8, 2) - 1, 0x55);
  EXPECT_FALSE(GetImage(0, 0, 7, 1, small));
  EXPECT_EQ(small, std::vector<uint8_t>(small.size(), 0x55));
  std::vector<uint8_t> big(ImageBytes(16, 16));
  EXPECT_FALSE(GetImage(630, 470, 645, 485, big));
  EXPECT_FALSE(GetImage(-1, 0, 14, 15, big));
}

// An image of w x h pixels whose colours follow f(i, r).
template <class F>
std::vector<uint8_t> MakeImage(int w, int h, F f) {
  int bytes = (w + 7) / 8;
  std::vector<uint8_t> img(ImageBytes(w, h));
  img[0] = uint8_t(w), img[1] = uint8_t(w >> 8), img[2] = uint8_t(h), img[3] = uint8_t(h >> 8);
  for (int r = 0; r < h; ++r)
    for (int i = 0; i < w; ++i)
      for (int p = 0; p < 4; ++p)
        if ((f(i, r) >> p) & 1) img[4 + size_t(r * 4 + p) * bytes + i / 8] |= uint8_t(0x80 >> (i % 8));
  return img;
}

TEST_F(Gfx, PutImageActionsCombineWithTheScreen) {
  auto colour = [](int i, int r) { return (i * 3 + r * 5) & 15; };
  std::vector<uint8_t> img = MakeImage(27, 9, colour);
  struct Case {
    ImageAction action;
    int (*combine)(int screen, int image);
  } cases[] = {
      {ImageAction::kPset, [](int, int i) { return i; }},
      {ImageAction::kAnd, [](int s, int i) { return s & i; }},
      {ImageAction::kOr, [](int s, int i) { return s | i; }},
      {ImageAction::kXor, [](int s, int i) { return s ^ i; }},
  };
  for (const Case& c : cases) {
    Fresh();
    Scribble(kScreenBytes, 7);
    Planes before = Snapshot();
    ASSERT_TRUE(PutImage(101, 50, img, c.action));
    for (int y = 45; y < 65; ++y)
      for (int x = 90; x < 140; ++x) {
        bool in = x >= 101 && x < 128 && y >= 50 && y < 59;
        int old = PixelIn(before, x, y);
        ASSERT_EQ(Pixel(x, y), in ? c.combine(old, colour(x - 101, y - 50)) : old) << x << "," << y;
      }
    ExpectControllerDefaults();
  }
}

TEST_F(Gfx, GetThenPutCopiesAndXorTwiceRestores) {
  Scribble(0x10000, 3);
  std::vector<uint8_t> img(ImageBytes(45, 20));
  ASSERT_TRUE(GetImage(3, 10, 47, 29, img));
  Planes before = Snapshot();

  ASSERT_TRUE(PutImage(201, 300, img, ImageAction::kXor));
  ASSERT_TRUE(PutImage(201, 300, img, ImageAction::kXor));
  EXPECT_EQ(Snapshot(), before);

  ASSERT_TRUE(PutImage(333, 401, img, ImageAction::kPset));
  for (int r = 0; r < 20; ++r)
    for (int i = 0; i < 45; ++i) ASSERT_EQ(Pixel(333 + i, 401 + r), PixelIn(before, 3 + i, 10 + r));
}

TEST_F(Gfx, PutImageClipsToTheScreen) {
  auto colour = [](int i, int r) { return 1 + (i + r) % 15; };
  std::vector<uint8_t> img = MakeImage(32, 32, colour);
  Planes before = Snapshot();
  ASSERT_TRUE(PutImage(630, 470, img, ImageAction::kPset));
  ASSERT_TRUE(PutImage(-5, -3, img, ImageAction::kPset));
  ASSERT_TRUE(PutImage(-100, 20, img, ImageAction::kPset));   // wholly off: nothing
  EXPECT_FALSE(ChangedFrom(before, Snapshot(), kScreenBytes));
  for (int y = 440; y < 480; ++y)
    for (int x = 600; x < 640; ++x)
      ASSERT_EQ(Pixel(x, y), x >= 630 && y >= 470 ? colour(x - 630, y - 470) : 0) << x << "," << y;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(Pixel(x, y), x < 27 && y < 29 ? colour(x + 5, y + 3) : 0) << x << "," << y;
  EXPECT_EQ(Lit(0, 30, 599, 479), PixelSet{});

  std::vector<uint8_t> cut(img.begin(), img.end() - 1);
  EXPECT_FALSE(PutImage(0, 100, cut, ImageAction::kPset));
  EXPECT_FALSE(PutImage(0, 100, std::vector<uint8_t>{1, 0}, ImageAction::kPset));
  EXPECT_EQ(Lit(0, 100, 40, 140), PixelSet{});
}

}  // namespace
