// The paint tools: the fill's border rule and its tiles on the screen grid,
// the brush sweeps and a fast brush stroke, the zoom editor's refusals, its
// window and its cells, the colour swap in a rectangle and its picker, and
// Print Text with its cell restore.
#include <algorithm>
#include <queue>
#include <set>
#include <vector>

#include "designer/designer_fixture.h"
#include "designer/painttools.h"
#include "formrt/gfxops.h"
#include "platform/video.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;
using screentext::Pixel;

// Fixture for the interactive paint tools and the drawing routines beneath them. Begin loads a
// script, RunTool runs a tool on it, and the result is read from video memory, either as single
// pixels, as the set of pixels in one colour, or from screen dumps the script took on the way.
// Tests set the slots for colour, brush size and snap after Begin or Start and before the tool
// runs. OffScreen is compared before and after to catch drawing that leaves the visible rows.
class PaintTools : public DesignerTest {
 protected:
  // A run of a tool on the script; the machine stops when the script is
  // used up before the tool ends.
  void Begin(const std::string& script, pc::Adapter adapter = pc::Adapter::Vga) {
    Start(adapter, true, script);
    // The scripts name exact pixels, and snapping would move them.
    S(slot::kSnapOn) = 0;
    // Tools keep state between runs, such as the Print Text cursor, and the cases expect it to
    // start afresh.
    ResetPaintTools();
  }
  int At(int x, int y) { return routines::GetPixelColor(int16_t(x), int16_t(y)); }
  pc::RawDump Shot(const std::string& name) {
    pc::RawDump d;
    // The script line "shot open" leaves the file that Shot("open") reads, so the tool must have
    // run first.
    EXPECT_TRUE(pc::ReadRawDump(::testing::TempDir() + "/" + name + ".raw", d)) << name;
    return d;
  }
  // The video memory beyond the visible screen, which parks saved areas.
  std::vector<uint8_t> OffScreen() {
    std::vector<uint8_t> out;
    // A row takes 640 / 8 = 80 bytes in a plane, so on a 480-row screen the hidden part starts at
    // 38400.
    int from = S(slot::kScreenHeight) * 80;
    for (int p = 0; p < 4; ++p)
      for (int off = from; off < screentext::kPlaneBytes; ++off) out.push_back(pc::VgaPlaneByte(p, uint16_t(off)));
    return out;
  }
  // Pixels of colour c, and whether they form one 4-connected piece.
  // Diagonal neighbours count too when diagonal is set (a one-pixel line).
  static bool Connected(const std::set<std::pair<int, int>>& px, bool diagonal = false) {
    // An empty set counts as not connected, so a tool that drew nothing fails the test.
    if (px.empty()) return false;
    // Spreads out from one pixel and only enters pixels of px. Equal sizes at the end therefore
    // mean that every pixel was reached.
    std::set<std::pair<int, int>> seen{*px.begin()};
    std::queue<std::pair<int, int>> q;
    q.push(*px.begin());
    while (!q.empty()) {
      auto [x, y] = q.front();
      q.pop();
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
        if (dx && dy && !diagonal) continue;
        std::pair<int, int> n{x + dx, y + dy};
        if (px.count(n) && !seen.count(n)) {
          seen.insert(n);
          q.push(n);
        }
      }
    }
    return seen.size() == px.size();
  }
  std::set<std::pair<int, int>> PixelsOf(int c) {
    std::vector<uint8_t> planes = Visible();
    size_t n = size_t(S(slot::kScreenHeight)) * 80;
    std::set<std::pair<int, int>> out;
    for (size_t off = 0; off < n; ++off)
      for (int b = 0; b < 8; ++b) {
        int v = 0;
        // Visible() holds the four planes one after another, n bytes each, and plane p supplies
        // bit p of the colour. Bit 7 is the leftmost pixel: offset 85 with b = 2 is x = 5 * 8 + 2
        // = 42, y = 1.
        for (int p = 0; p < 4; ++p) v |= ((planes[size_t(p) * n + off] >> (7 - b)) & 1) << p;
        if (v == c) out.insert({int(off % 80) * 8 + b, int(off / 80)});
      }
    return out;
  }
  // A tile of 8 rows of 4 plane bytes from 8 rows of 8 colour digits (hex).
  static std::string Tile(const char* const rows[8]) {
    std::string t;
    for (int y = 0; y < 8; ++y)
      for (int p = 0; p < 4; ++p) {
        // Collects one bit of each of the eight colours. The row "12345678" becomes the bytes AA,
        // 66, 1E and 01 for planes 0 to 3.
        uint8_t b = 0;
        for (int x = 0; x < 8; ++x) {
          // Takes digits and capital letters only; a small letter would give a wrong colour.
          int c = rows[y][x] <= '9' ? rows[y][x] - '0' : rows[y][x] - 'A' + 10;
          if ((c >> p) & 1) b = uint8_t(b | (0x80 >> x));
        }
        t += char(b);
      }
    return t;
  }
};

// ---- Fill -------------------------------------------------------------------

TEST_F(PaintTools, FillBorderIsTheFirstOtherColourToTheRightOrTheCurrentColour) {
  Start();
  // A region of colour 3 reaching the right edge, closed by colour 12 on
  // its other sides, with a blob of colour 5 inside it.
  routines::FillRectG(100, 50, 639, 150, 3);
  routines::DrawBox(99, 49, 639, 151, 12);
  // The blob covers rows 120 to 140, so the search to the right along row 100 does not meet it and
  // settles on 12.
  routines::FillRectG(300, 120, 320, 140, 5);
  // A closed box of colour 5 elsewhere.
  routines::DrawBox(300, 300, 400, 400, 5);
  S(slot::kDrawColor) = 12;
  FloodFillAt(200, 100, "");
  EXPECT_EQ(At(200, 100), 12);
  EXPECT_EQ(At(639, 60), 12) << "filled to the right edge";
  EXPECT_EQ(At(310, 130), 12) << "other colours inside the border are painted over";
  EXPECT_EQ(At(50, 100), 0) << "the current colour was the border";
  EXPECT_EQ(At(350, 350), 0);
  // Colour 2 is not used by the box. Had the fill taken it as the border, it would have run
  // through the side at x 400 and reached (410, 350).
  S(slot::kDrawColor) = 2;
  FloodFillAt(310, 350, "");
  EXPECT_EQ(At(310, 350), 2);
  EXPECT_EQ(At(399, 399), 2);
  EXPECT_EQ(At(400, 350), 5) << "the box's colour was the border";
  EXPECT_EQ(At(410, 350), 0);
}

TEST_F(PaintTools, FillToolFillsAtEachClickUntilTheRightButton) {
  Begin("move 200 100\nmousedown left\nmouseup left\nmove 310 350\nmousedown left\nmouseup left\npress Esc\n");
  // Begin switched snap off. Turning it on again shows both that the clicks fill at the intended
  // places and that the tool puts the setting back.
  S(slot::kSnapOn) = -1;
  routines::FillRectG(100, 50, 639, 150, 3);
  routines::DrawBox(99, 49, 639, 151, 12);
  routines::DrawBox(300, 300, 400, 400, 5);
  S(slot::kDrawColor) = 12;
  ASSERT_TRUE(RunTool([] { FloodFill(""); }));
  EXPECT_EQ(At(200, 100), 12);
  EXPECT_EQ(At(639, 150), 12);
  EXPECT_EQ(At(350, 350), 12) << "the second click filled the box";
  EXPECT_EQ(At(50, 100), 0);
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
  EXPECT_EQ(S(slot::kSnapOn), -1) << "snap comes back";
}

TEST_F(PaintTools, TileFillLinesUpOnTheScreenGrid) {
  Start();
  const char* rows[8] = {"F0F0F0F0", "0F0F0F0F", "12345678", "9ABCDEF0", "00000000",
                         "44444444", "E000000E", "0EEEEEE0"};
  std::string tile = Tile(rows);
  // A region that starts off the grid in both directions.
  routines::DrawBox(12, 20, 93, 77, 9);
  // The border colour 9 also occurs in the tile, so pixels the fill has already painted must not
  // stop it.
  S(slot::kDrawColor) = 9;
  FloodFillAt(40, 40, tile);
  for (int y = 21; y <= 76; ++y)
    for (int x = 13; x <= 92; ++x) {
      // The tile is indexed by screen position, not by distance from the region's corner: the
      // first inner pixel (13, 21) takes row 5, column 5, which is colour 4.
      char d = rows[y % 8][x % 8];
      int want = d <= '9' ? d - '0' : d - 'A' + 10;
      ASSERT_EQ(At(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(At(11, 40), 0) << "nothing outside the border";
}

// ---- Brush ------------------------------------------------------------------

TEST_F(PaintTools, BrushStepsJoinBothSquaresInEveryDirection) {
  Start();
  // Steep and shallow paths toward each of the four quadrants, plus a single diagonal step and
  // purely vertical and horizontal ones.
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {
      {300, 200, 310, 420}, {300, 200, 600, 230}, {300, 200, 290, 20},  {300, 200, 20, 190},
      {300, 200, 330, 100}, {300, 200, 620, 40},  {300, 200, 280, 450}, {300, 200, 30, 460},
      {300, 200, 301, 201}, {300, 200, 300, 400}, {300, 200, 500, 200}, {300, 200, 100, 400},
  };
  // A half size h makes a square of side 2h + 1, so these are brushes of 1, 9 and 19 pixels.
  for (int h : {0, 4, 9})
    for (const Case& c : cases) {
      // PixelsOf reads the whole screen, so the previous stroke must be gone.
      routines::FillRectG(0, 0, 639, 479, 0);
      S(slot::kBrushHalf) = int16_t(h);
      S(slot::kDrawColor) = 13;
      BrushStep(int16_t(c.x0), int16_t(c.y0), int16_t(c.x1), int16_t(c.y1));
      auto px = PixelsOf(13);
      std::string where = std::to_string(h) + ": " + std::to_string(c.x1) + "," + std::to_string(c.y1);
      // A one-pixel brush draws a one-pixel line, joined at the corners.
      EXPECT_TRUE(Connected(px, h == 0)) << where;
      for (auto [x, y] : {std::pair{c.x0, c.y0}, {c.x1, c.y1}})
        for (int dy = -h; dy <= h; ++dy)
          for (int dx = -h; dx <= h; ++dx) EXPECT_TRUE(px.count({x + dx, y + dy})) << where;
      // The stroke may reach 2h + 1 pixels beyond its end points. With h = 4 and x from 300 to 310
      // that allows 291 to 319.
      int l = std::min(c.x0, c.x1) - 2 * h - 1, r = std::max(c.x0, c.x1) + 2 * h + 1;
      int t = std::min(c.y0, c.y1) - 2 * h - 1, b = std::max(c.y0, c.y1) + 2 * h + 1;
      for (auto [x, y] : px) ASSERT_TRUE(x >= l && x <= r && y >= t && y <= b) << where << " at " << x << "," << y;
    }
}

TEST_F(PaintTools, ASweepGivenTheOtherDirectionsPathStillEnds) {
  Start();
  S(slot::kBrushHalf) = 2;
  S(slot::kDrawColor) = 13;
  int16_t x0 = 100, y0 = 100, x1 = 140, y1 = 300;
  // The path runs right and down, against the direction of this sweep. Only the starting square is
  // checked; the main point is that the call returns at all.
  BrushSweepLeftUp(x0, y0, x1, y1);
  int16_t x2 = 300, y2 = 300, x3 = 200, y3 = 290;
  BrushSweepRightDown(x2, y2, x3, y3);
  EXPECT_EQ(At(100, 100), 13);
  EXPECT_EQ(At(300, 300), 13);
}

TEST_F(PaintTools, FastBrushDragLeavesOneStrokeInsideTheScreen) {
  // Three long jumps, two of them past the screen's edges.
  Begin("move 40 40\nmousedown left\nmove 600 400\nmove 639 2\nmove 1 479\nmouseup left\nmove 200 200\npress Esc\n");
  // Taken before the stroke. At (1, 479) the square covers rows 475 to 483, and rows from 480 on
  // would land in this memory.
  std::vector<uint8_t> off = OffScreen();
  S(slot::kBrushHalf) = 4;
  S(slot::kDrawColor) = 10;
  int16_t x = 16, y = 16;
  ASSERT_TRUE(RunTool([&] { BrushTool(x, y); }));
  auto px = PixelsOf(10);
  EXPECT_TRUE(Connected(px));
  // The square around (639, 2) reaches from row -2 to 6 and has to be cut at the corner without
  // losing the corner pixel.
  EXPECT_TRUE(px.count({639, 0})) << "the square stops at the top right corner";
  EXPECT_TRUE(px.count({0, 479})) << "and at the bottom left";
  EXPECT_FALSE(px.count({40, 30})) << "nothing beyond the square at the start";
  EXPECT_EQ(OffScreen(), off) << "nothing drawn past the screen";
  EXPECT_EQ(S(slot::kCursorShape), 1) << "the cursor shape comes back";
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
  // The cursor is looked for by its colour 15, which works because the brush paints in 10 on an
  // otherwise empty screen.
  EXPECT_EQ(PixelsOf(15).size(), 0u) << "no cursor left behind";
}

TEST_F(PaintTools, ScribbleJoinsThePositionsWithLines) {
  Begin("move 100 100\nmousedown left\nmove 200 100\nmove 200 150\nmouseup left\npress Esc\n");
  S(slot::kDrawColor) = 6;
  ASSERT_TRUE(RunTool([] { ScribbleTool(); }));
  for (int x = 100; x <= 200; ++x) EXPECT_EQ(At(x, 100), 6) << x;
  for (int y = 100; y <= 150; ++y) EXPECT_EQ(At(200, y), 6) << y;
  // 101 pixels across and 51 down share the corner at (200, 100), which leaves 151.
  EXPECT_EQ(PixelsOf(6).size(), 151u);
}

// ---- Zoom -------------------------------------------------------------------

class Zoom : public PaintTools {
 protected:
  // Colours that differ from pixel to pixel in the selection.
  void Picture() {
    // Neighbours differ by 3 across and 5 down, modulo 16, so a copy that is off by one pixel
    // shows up at once.
    for (int y = 0; y < S(slot::kScreenHeight); ++y)
      for (int x = 0; x < 640; ++x) routines::PlotPoint(int16_t(x), int16_t(y), int16_t((x * 3 + y * 5) % 16));
  }
  // Has to match the formula in Picture, since it predicts what an untouched pixel holds: (200,
  // 100) gives 1100 % 16 = 12.
  static int Colour(int x, int y) { return (x * 3 + y * 5) % 16; }
  bool ZoomOn(int x1, int y1, int w, int h, int16_t& done) {
    // The right and bottom edges are one past the selection: x1 = 20 with w = 50 gives X2 = 70,
    // and the last pixel shown is 69. The scale is fixed at 8.
    int16_t X1 = int16_t(x1), Y1 = int16_t(y1), X2 = int16_t(x1 + w), Y2 = int16_t(y1 + h), z = 8;
    return RunTool([&] { ZoomTool(X1, Y1, X2, Y2, z, done); });
  }
};

TEST_F(Zoom, SelectionsThatAreEmptyTooLargeOrOffTheScreenAreRefused) {
  struct Case {
    pc::Adapter adapter;
    int x1, y1, w, h;
  } cases[] = {
      {pc::Adapter::Vga, 20, 20, 50, 60},   // 3016 > 3000
      {pc::Adapter::Vga, 20, 20, 0, 10},
      {pc::Adapter::Vga, 20, 20, 10, 0},
      {pc::Adapter::Ega, 20, 20, 50, 59},   // 472 rows on a 350-row screen
      {pc::Adapter::Vga, 560, 200, 50, 58}, // right of the middle: left of it, 400 wide, from x 144
      {pc::Adapter::Vga, 300, 20, 59, 50},  // wide: centred, 472 across a 640 screen
  };
  for (const Case& c : cases) {
    Begin("press Esc\n", c.adapter);
    Picture();
    std::vector<uint8_t> before = Visible();
    size_t tones = Tones();
    // Neither of the two outcomes, 0 for refused and -1 for opened, so the tool must have set it.
    int16_t done = 5;
    ASSERT_TRUE(ZoomOn(c.x1, c.y1, c.w, c.h, done)) << c.w << "x" << c.h;
    int16_t x = 0, y = 0;
    bool fits = ZoomWindowPlace(int16_t(c.x1), int16_t(c.y1), int16_t(c.x1 + c.w), int16_t(c.y1 + c.h), 8, x, y);
    // The size limit counts one unit per pixel plus 16: 50 * 60 + 16 = 3016 is refused, 50 * 59 +
    // 16 = 2966 passes and is then judged by the screen.
    bool size_ok = c.w * c.h + 16 <= 3000 && c.w && c.h;
    if (size_ok) {
      // Only the selection at x 560 fits. The 59 by 50 one fails on height: below it the window
      // would start at y 20 + 50 + 16 = 86 and, being 400 rows high, end beyond row 479.
      EXPECT_EQ(fits, c.x1 == 560) << c.w << "x" << c.h;
    }
    if (size_ok && fits) {
      EXPECT_EQ(done, -1) << c.x1;
      continue;
    }
    EXPECT_EQ(done, 0) << c.w << "x" << c.h << " at " << c.x1;
    EXPECT_EQ(Tones(), tones + 1) << "a beep";
    EXPECT_EQ(Visible(), before) << "nothing drawn";
    EXPECT_EQ(S(slot::kSnapOn), 0) << "snap as it was";
  }
}

TEST_F(Zoom, TallSelectionOpensBesideItWithNinePixelCells) {
  Begin("shot open\npress Esc\n");
  S(slot::kSnapOn) = -1;
  S(slot::kZoomGrid) = 0;
  Picture();
  std::vector<uint8_t> before = Visible();
  int16_t done = 0;
  ASSERT_TRUE(ZoomOn(20, 30, 50, 59, done));
  EXPECT_EQ(done, -1);
  // Centred vertically, right of the selection one cell height away.
  const int x = 70 + 16, y = 240 - 236;
  auto shot = screentext::FromDump(Shot("open"));
  for (int j = 1; j <= 59; ++j)
    for (int i = 1; i <= 50; ++i) {
      // Cell (i, j) shows the screen pixel i - 1 right of and j - 1 below the selection's corner.
      // The dump is sampled inside the cell, away from the pixel where neighbouring boxes overlap.
      int want = Colour(20 + i - 1, 30 + j - 1);
      ASSERT_EQ(Pixel(shot, x + (i - 1) * 8 + 3, y + (j - 1) * 8 + 4), want) << i << "," << j;
    }
  // Each cell's box is 9 pixels: the last column and row spill one pixel
  // over the window's edge.
  for (int j = 1; j <= 59; ++j) EXPECT_EQ(Pixel(shot, x + 400, y + (j - 1) * 8), Colour(69, 30 + j - 1)) << j;
  EXPECT_EQ(Pixel(shot, x + 400, y + 472), Colour(69, 88));
  EXPECT_EQ(Pixel(shot, x + 401, y + 100), Colour(x + 401, y + 100)) << "and no further";
  // The frame inverts the colours, so it is recognised as the old colour XOR 15. It lies outside
  // the selection, at x 19 on the left and 71 on the right.
  EXPECT_EQ(Pixel(shot, 19, 50), Colour(19, 50) ^ 15) << "the selection is framed";
  EXPECT_EQ(Pixel(shot, 71, 50), Colour(71, 50) ^ 15);
  EXPECT_EQ(Visible(), before) << "frame and window gone";
  EXPECT_EQ(S(slot::kSnapOn), -1);
}

TEST_F(Zoom, WideSelectionInTheUpperHalfGoesBelowIt) {
  int16_t x = 0, y = 0;
  Start();
  // The 60 by 20 selection grows to 480 by 160, hence 240 to the left of the middle and, in the
  // lower half, 160 rows plus the 16-pixel gap above it.
  ASSERT_TRUE(ZoomWindowPlace(100, 50, 160, 70, 8, x, y));
  EXPECT_EQ(x, 320 - 240);
  EXPECT_EQ(y, 70 + 16);
  ASSERT_TRUE(ZoomWindowPlace(100, 400, 160, 420, 8, x, y));
  EXPECT_EQ(y, 400 - 16 - 160) << "above it in the lower half";
}

TEST_F(Zoom, GridCellsClicksColourKeysAndF10) {
  // Cell (3, 2) in colour 14 ("$"), then F10 takes it back, then cell (1, 1)
  // in colour 2 stays.
  std::string script = "shot grid\npress $\n";
  // Started only to learn where the window will be, since the mouse positions in the script depend
  // on it. The second Begin starts over with the finished script.
  Begin("");
  int16_t x = 0, y = 0;
  // The 30 by 20 selection makes a 240 by 160 window at x = 320 - 120 = 200 and y = 120 + 16 =
  // 136.
  ZoomWindowPlace(200, 100, 230, 120, 8, x, y);
  // Aims at the middle of the cell: x 200 + 16 + 4 = 220 and y 136 + 8 + 4 = 148. It stands for
  // the screen pixel (202, 101).
  script += "move " + std::to_string(x + 2 * 8 + 4) + " " + std::to_string(y + 8 + 4) + "\nmousedown left\nmouseup left\n";
  // The order matters: the dump before F10 shows the painted cell and the one after it the old
  // colour. The key 2 picks the colour for the last click.
  script += "shot clicked\npress F10\nshot back\npress 2\n";
  script += "move " + std::to_string(x + 3) + " " + std::to_string(y + 3) + "\nmousedown left\nmouseup left\npress Esc\n";
  Begin(script);
  S(slot::kZoomGrid) = -1;
  Picture();
  int16_t done = 0;
  ASSERT_TRUE(ZoomOn(200, 100, 30, 20, done));
  auto grid = screentext::FromDump(Shot("grid"));
  EXPECT_EQ(Pixel(grid, x, y + 5), 8) << "the outline";
  EXPECT_EQ(Pixel(grid, x + 8, y + 5), 8) << "a column line";
  EXPECT_EQ(Pixel(grid, x + 5, y + 8), 8) << "a row line";
  EXPECT_EQ(Pixel(grid, x + 1, y + 1), Colour(200, 100)) << "7 pixels inside the grid";
  EXPECT_EQ(Pixel(grid, x + 7, y + 7), Colour(200, 100));
  auto clicked = screentext::FromDump(Shot("clicked"));
  EXPECT_EQ(Pixel(clicked, x + 17, y + 9), 14);
  EXPECT_EQ(Pixel(clicked, 202, 101), 14) << "the screen pixel too";
  auto back = screentext::FromDump(Shot("back"));
  EXPECT_EQ(Pixel(back, x + 17, y + 9), Colour(202, 101));
  EXPECT_EQ(Pixel(back, 202, 101), Colour(202, 101));
  // Closing the window restores what it covered, but an edit to the selection itself stays.
  EXPECT_EQ(At(200, 100), 2);
  EXPECT_EQ(At(202, 101), Colour(202, 101));
  EXPECT_EQ(At(x + 3, y + 3), Colour(x + 3, y + 3)) << "the window is gone";
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
}

// ---- Colour swap --------------------------------------------------------------

TEST_F(PaintTools, SwapChangesOnlyTheOldColourInsideTheRectangle) {
  Start();
  // Chosen for the 8-pixel bytes of video memory: part bytes at both ends, exactly one byte (16 to
  // 23), the inside of one byte, and a span across a byte boundary (6 to 9). One rectangle runs
  // past the right and bottom edges, and the last is a single pixel that does not hold the old
  // colour.
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{13, 10, 42, 30}, {16, 5, 23, 9}, {17, 5, 20, 9}, {6, 0, 9, 3}, {600, 470, 700, 500}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) routines::PlotPoint(int16_t(x), int16_t(y), int16_t((x / 3 + y) % 16));
    int16_t x1 = int16_t(c.x1), y1 = int16_t(c.y1), x2 = int16_t(c.x2), y2 = int16_t(c.y2), from = 4, to = 14;
    // Taken after the picture is drawn and before the swap, as the rectangle ending at row 500
    // must not touch memory below row 479.
    std::vector<uint8_t> off = OffScreen();
    SwapColorRect(x1, y1, x2, y2, from, to);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        int was = (x / 3 + y) % 16;
        bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        // Outside the rectangle even pixels of the old colour 4 must keep it.
        ASSERT_EQ(At(x, y), inside && was == 4 ? 14 : was) << c.x1 << ": " << x << "," << y;
      }
    EXPECT_EQ(OffScreen(), off);
  }
}

TEST_F(PaintTools, SwapPickerTakesTwoCellsAndRestoresTheScreen) {
  // The palette at (180, 200) with 36 x 18 cells: colour 4 is the fifth of
  // the first row, colour 14 the seventh of the second.
  std::string pick = "move 330 209\nmousedown left\nmouseup left\nshot first\nmove 420 227\nmousedown left\nmouseup left\n";
  // The clicks resolve by division: (330 - 180) / 36 = 4 in row 0 gives colour 4; (420 - 180) / 36
  // = 6 and (227 - 200) / 18 = 1 give 8 + 6 = 14.
  Begin(pick);
  for (int i = 0; i < 40; ++i) routines::DrawLine(int16_t(i * 16), 0, int16_t(639 - i * 7), 479, int16_t(i % 15 + 1));
  std::vector<uint8_t> before = Visible();
  int16_t from = -1, to = -1;
  bool picked = false;
  ASSERT_TRUE(RunTool([&] { picked = PickSwapColors(180, 200, 36, 18, from, to); }));
  EXPECT_TRUE(picked);
  EXPECT_EQ(from, 4);
  EXPECT_EQ(to, 14);
  EXPECT_EQ(Visible(), before);
  auto first = screentext::FromDump(Shot("first"));
  // The two rows of cells are 2 * 18 = 36 pixels high, so the prompt stands just below them, at y
  // 242 and column 24.
  EXPECT_EQ(screentext::TextAt(first, 200 + 36 + 6, 180 / 8 + 2, 22, 0, 16), "Now pick the new color");
  EXPECT_EQ(Pixel(first, 180 + 8 * 36 - 10, 200 + 36 + 10), 4) << "the swatch shows the first pick";

  Begin("press Esc\n");
  ASSERT_TRUE(RunTool([&] { picked = PickSwapColors(180, 200, 36, 18, from, to); }));
  // Esc gives up the pick. from and to are not examined, as they count only when the result is
  // true.
  EXPECT_FALSE(picked);
}

// ---- Print Text -------------------------------------------------------------------

TEST_F(PaintTools, PrintTextDrawsCharactersAndBackspaceRestoresTheCell) {
  Begin("type \"A\"\nshot typed\npress Backspace\npress Enter\n");
  for (int i = 0; i < 40; ++i) routines::DrawLine(int16_t(i * 16), 0, int16_t(639 - i * 7), 479, int16_t(i % 15 + 1));
  std::vector<uint8_t> before = Visible();
  S(slot::kDrawColor) = 14;
  ASSERT_TRUE(RunTool([] { PrintTextTool(); }));
  auto typed = screentext::FromDump(Shot("typed"));
  EXPECT_EQ(screentext::TextAt(typed, 0, 1, 1, 14, 16), "A");
  // Backspace brings back the picture beneath the letter, not a blank cell.
  EXPECT_EQ(Visible(), before) << "the cell is as it was";
  int16_t c = 0, r = 0;
  PrintTextCursor(c, r);
  // Typing A moved the cursor to column 2 and Backspace took it back.
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
  EXPECT_EQ(S(slot::kCoordsAsText), -1);
}

TEST_F(PaintTools, PrintTextCursorKeys) {
  // Every case starts at column 1, row 1. Two Tabs go to 9 and 17, and Left gives 16; Ctrl with an
  // arrow moves 20 columns, so 1, 21, 41 and back to 21. At the left and top edges Backspace and
  // Up stay where they are.
  struct Case {
    const char* keys;
    int col, row;
  } cases[] = {
      {"press Backspace\n", 1, 1},
      {"press Up\n", 1, 1},
      {"press Down\npress Down\n", 1, 3},
      {"press PgDn\npress Down\n", 1, 1},      // past the last row to the first
      {"press PgDn\npress PgUp\n", 1, 1},
      {"press End\npress Right\n", 80, 1},
      {"press Tab\npress Tab\npress Left\n", 16, 1},
      {"press Ctrl+Right\npress Ctrl+Right\npress Ctrl+Left\n", 21, 1},
      {"type \"xy\"\npress Space\n", 4, 1},
      {"press End\npress Home\n", 1, 1},
  };
  for (const Case& c : cases) {
    Begin(std::string(c.keys) + "press Esc\n");
    // Sets the last row that PgDn goes to, from which Down wraps to row 1.
    S(slot::kTextLines) = 30;
    ASSERT_TRUE(RunTool([] { PrintTextTool(); })) << c.keys;
    int16_t col = 0, row = 0;
    PrintTextCursor(col, row);
    EXPECT_EQ(col, c.col) << c.keys;
    EXPECT_EQ(row, c.row) << c.keys;
  }
}

TEST_F(PaintTools, PrintTextLeftClickMovesTheCursorAndRightClickEnds) {
  Begin("move 100 40\nmousedown left\nmouseup left\ntype \"Q\"\nmousedown right\nmouseup right\n");
  S(slot::kDrawColor) = 12;
  // The click at (100, 40) is converted to text cells: 100 / 8 + 1 = 13 and 40 / 16 + 1 = 3. Row 3
  // starts at y 32, and the cursor ends one column past the Q, at 14.
  ASSERT_TRUE(RunTool([] { PrintTextTool(); }));
  // The click at (100, 40) is column 13, row 3; Q went there.
  EXPECT_EQ(screentext::TextAt(screentext::Live(), 32, 13, 1, 12, 16), "Q");
  int16_t col = 0, row = 0;
  PrintTextCursor(col, row);
  EXPECT_EQ(col, 14);
  EXPECT_EQ(row, 3);
}

}  // namespace
