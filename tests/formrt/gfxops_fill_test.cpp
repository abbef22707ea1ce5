// Boundary fills against a plain flood fill worked out on a copy of the
// planes: on mazes, random speckle, borders on the screen edges, seeds on
// the border colour, the narrow and the 350-row screens and a second page.
// Every plane byte of video memory must come out as the plain fill says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formrt/gfxops.h"
#include "gfxops_fixture.h"
#include "maze_fixture.h"
#include "routines/egadraw.h"

namespace {

using namespace gfxtest;
using namespace formrt;

struct Layout {
  int width, height;
  uint16_t base;  // byte offset of the page drawn on
  int RowBytes() const { return width / 8; }
  size_t At(int p, int x, int y) const {
    return size_t(p) * 0x10000 + uint16_t(base + y * RowBytes() + x / 8);
  }
  int Colour(const Planes& v, int x, int y) const {
    int c = 0;
    for (int p = 0; p < 4; ++p) c |= ((v[At(p, x, y)] >> (7 - x % 8)) & 1) << p;
    return c;
  }
};

// The planes after a fill from (x, y), worked out pixel by pixel: the
// region is every pixel reached through 4-neighbours not of the border
// colour; colour(x, y) is what a region pixel becomes. Adds the region's
// pixels to `reached`.
template <class Colour>
Planes PlainFill(const Planes& before, const Layout& l, int sx, int sy, int border, Colour colour, int& reached) {
  Planes after = before;
  if (sx < 0 || sy < 0 || sx >= l.width || sy >= l.height) return after;
  std::vector<char> seen(size_t(l.width) * size_t(l.height));
  std::vector<std::pair<int, int>> todo{{sx, sy}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= l.width || y >= l.height) continue;
    char& s = seen[size_t(y) * size_t(l.width) + size_t(x)];
    if (s || l.Colour(before, x, y) == border) continue;
    s = 1;
    ++reached;
    int c = colour(x, y);
    for (int p = 0; p < 4; ++p) {
      uint8_t bit = uint8_t(0x80 >> (x % 8));
      uint8_t& b = after[l.At(p, x, y)];
      b = (c >> p) & 1 ? uint8_t(b | bit) : uint8_t(b & ~bit);
    }
    todo.insert(todo.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
  }
  return after;
}

int TileColour(const std::string& tile, int x, int y) {
  int c = 0;
  for (int p = 0; p < 4; ++p) {
    size_t k = size_t(y % 8) * 4 + size_t(p);
    c |= ((k < tile.size() ? uint8_t(tile[k]) : 0) >> (7 - x % 8) & 1) << p;
  }
  return c;
}

// Random bytes in the planes enabled by `planes`, 0 in the others, over the
// first `bytes` of video memory: colours 0 and 1 only from planes 1, a
// speckle of small regions below the size where they join up.
void Speckle(uint32_t bytes, uint8_t planes, uint32_t seed) {
  Scribble(bytes, seed);  // leaves the controller in plain write mode 0
  SeqWrite(2, uint8_t(~planes & 0x0F));
  pc::FillBlock(0xA000, 0, bytes, 0);
  SeqWrite(2, 0x0F);
}

struct Scene {
  const char* what;
  int mode;
  Layout layout;
  int page;  // the active page: 0, or 1 on the 350-row screen
  void (*draw)();
  int border;
  std::vector<std::pair<int, int>> seeds;
};

void BoxOnTheEdges() {
  routines::DrawBox(0, 0, 639, 479, 4);
  routines::DrawLine(320, 0, 320, 479, 4);
  routines::DrawLine(0, 240, 639, 240, 4);
  routines::DrawBox(100, 100, 140, 130, 9);  // another colour inside a quarter is filled over
}
void OpenToTheEdges() {
  routines::DrawLine(0, 300, 639, 300, 4);   // the bottom part reaches three edges
  routines::DrawBox(600, 0, 639, 40, 4);     // a corner pocket closed by the screen edges
  routines::DrawLine(7, 0, 7, 100, 4);       // a one-byte strip down the left edge
  routines::DrawLine(631, 100, 631, 250, 4); // a strip against the right edge, open at its ends
}

const Scene kScenes[] = {
    {"maze", 0x12, {640, 480, 0}, 0, [] { mazetest::DrawMaze(4, 480, 4, 2024); }, 4, {{0, 0}, {637, 477}, {3, 1}}},
    {"wide maze", 0x12, {640, 480, 0}, 0, [] { mazetest::DrawMaze(7, 476, 12, 7); }, 12, {{300, 200}, {1, 1}}},
    {"speckle", 0x12, {640, 480, 0}, 0, [] { Speckle(480 * 80, 0x01, 99); }, 1,
     {{0, 0}, {320, 240}, {639, 479}, {17, 401}, {555, 3}}},
    {"dense speckle", 0x12, {640, 480, 0}, 0, [] { Speckle(480 * 80, 0x03, 5); }, 3, {{10, 10}, {600, 400}}},
    {"box on the screen edges", 0x12, {640, 480, 0}, 0, BoxOnTheEdges, 4,
     {{1, 1}, {638, 1}, {1, 478}, {638, 478}, {120, 115}, {0, 0}, {320, 100}}},
    {"open to the edges", 0x12, {640, 480, 0}, 0, OpenToTheEdges, 4, {{300, 400}, {620, 20}, {3, 50}, {635, 180}}},
    {"narrow screen", 0x0D, {320, 200, 0}, 0, [] { Speckle(200 * 40, 0x01, 21); }, 1,
     {{0, 0}, {319, 199}, {160, 100}, {1, 0}, {318, 199}, {161, 100}}},
    {"350 rows, second page", 0x10, {640, 350, 0x8000}, 1, [] { Speckle(0x10000, 0x05, 11); }, 5,
     {{0, 0}, {639, 349}, {200, 170}}},
};

TEST(AreaFillRegions, EveryPlaneByteAsThePlainFillSays) {
  std::string tile;
  for (int k = 0; k < 32; ++k) tile += char((k * 73 + 29) ^ (k << 2));
  for (const Scene& s : kScenes) {
    int regions = 0;  // fills from seeds not on the border
    for (int kind = 0; kind < 3; ++kind) {
      pc::Reset();
      BiosMode(s.mode);
      routines::GfxState->ActiveSeg = uint16_t(0xA000 + s.layout.base / 16);
      s.draw();
      GfxWrite(4, 2);  // a read map a caller left: the fill keeps it
      for (auto [x, y] : s.seeds) {
        Planes before = Snapshot(), want;
        int reached = 0;
        if (kind == 0) {
          int fill = (x + y) % 15 + 1;
          if (fill == s.border) fill = 15 - s.border;  // the region stays open for the next seeds
          want = PlainFill(before, s.layout, x, y, s.border, [&](int, int) { return fill; }, reached);
          AreaFill(int16_t(x), int16_t(y), int16_t(fill), int16_t(s.border));
        } else {
          // A full tile, then one too short that counts its missing bytes as 0.
          std::string t = kind == 1 ? tile : tile.substr(0, 13);
          want = PlainFill(before, s.layout, x, y, s.border, [&](int px, int py) { return TileColour(t, px, py); },
                           reached);
          AreaFill(int16_t(x), int16_t(y), t, int16_t(s.border));
        }
        regions += reached > 0;
        ASSERT_TRUE(Snapshot() == want) << s.what << " kind " << kind << " seed " << x << "," << y;
        EXPECT_EQ(GfxRead(4), 2) << s.what;
        EXPECT_EQ(GfxRead(5), 0) << s.what;
        EXPECT_EQ(GfxRead(8), 0xFF) << s.what;
        EXPECT_EQ(GfxRead(1), 0) << s.what;
        EXPECT_EQ(SeqRead(2), 0x0F) << s.what;
      }
    }
    EXPECT_GE(regions, int(s.seeds.size())) << s.what;
  }
}

// A seed on the border colour or off the screen changes nothing, whatever
// the screen holds.
TEST(AreaFillRegions, SeedsOnTheBorderOrOffTheScreenFillNothing) {
  pc::Reset();
  BiosMode(0x12);
  Speckle(480 * 80, 0x01, 42);
  const Layout l{640, 480, 0};
  Planes before = Snapshot();
  int tried = 0;
  for (int y = 0; y < 480 && tried < 20; y += 37)
    for (int x = 0; x < 640 && tried < 20; x += 53)
      if (l.Colour(before, x, y) == 1) {
        AreaFill(int16_t(x), int16_t(y), 6, 1);
        AreaFill(int16_t(x), int16_t(y), std::string(32, '\x55'), 1);
        ++tried;
      }
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-32768, 32767}})
    AreaFill(int16_t(x), int16_t(y), 6, 1);
  EXPECT_EQ(tried, 20);
  EXPECT_TRUE(Snapshot() == before);
}

}  // namespace
