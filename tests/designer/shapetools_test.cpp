// The shape tools driven by scripted input: the selection's grab flags, the
// polar entry's answers, polygons, the circle's aspect, curves at their
// limit, and previews that stay inside the screen.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "designer/designer_fixture.h"
#include "designer/shapetools.h"
#include "routines/egadraw.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;

// A click at (x, y): the pointer goes there, then the button down and up.
std::string Click(int x, int y) {
  // Each step ends in a newline, so clicks and extra "move" lines can be joined with + into one
  // script; a piece without its newline would run into the next command.
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nmousedown left\nmouseup left\n";
}
std::string RightClick(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nmousedown right\nmouseup right\n";
}

// Every run starts a new machine, so tests compare what a tool did through its reference
// arguments, the slots, the tone count and the screen memory. Nothing drawn by one RunTool is
// meant to carry over to the next.
class ShapeToolTest : public DesignerTest {
 protected:
  // Runs the tool on a fresh machine with the script; false when the tool
  // was still waiting for input when the script ran out.
  bool RunTool(const std::string& script, const std::function<void()>& tool) {
    Start(pc::Adapter::Vga, true, script);
    // Snap is cleared after Start so that the tools get the scripted positions as they are;
    // corners such as x 100 are no multiple of 8.
    S(slot::kSnapOn) = 0;
    // The hook has to run after Start and before the tool: a picture of the screen taken earlier
    // would belong to the previous machine, and one taken later would already hold the tool's
    // drawing. It stays set, so a second RunTool in the same test takes a new picture.
    if (before_tool) before_tool();
    try {
      tool();
    } catch (const pc::MachineStop&) {
      // The stop unwinds the tool, but whatever it had already written through its references
      // stays, so a caller may ignore the result and still check the outputs.
      return false;
    }
    return true;
  }
  int Px(int x, int y) { return screentext::Pixel(screentext::Live(), x, y); }
  std::function<void()> before_tool;
};

TEST_F(ShapeToolTest, ASelectionComesBackOrderedWithTheCornerItWasGrabbedBy) {
  // Flag 1 means the first corner was on the right, flag 2 that it was at the bottom, and they add
  // up: starting at (200, 150) and ending at (100, 50) gives 1 + 2 = 3. The corners come back the
  // same in all four cases.
  struct Case {
    int x1, y1, x2, y2, flags;
  } cases[] = {{100, 50, 200, 150, 0}, {200, 50, 100, 150, 1}, {100, 150, 200, 50, 2}, {200, 150, 100, 50, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags start at -1, so the case that expects 0 passes only if the tool really writes
    // them.
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, button = 0, flags = -1;
    std::vector<uint8_t> before;
    before_tool = [&] {
      // A background of crossing lines in colours 1 to 15. On an empty screen a rubber box erased
      // to black would go unnoticed; here it would leave gaps.
      for (int i = 0; i < 40; ++i) routines::DrawLine(int16_t(i * 16), 0, int16_t(600 - i * 9), 479, int16_t(i % 15 + 1));
      before = Visible();
    };
    // The stop at (150, 100) lets the box take an intermediate size before the second corner is
    // clicked, so an outline left at that size would show in the final comparison.
    ASSERT_TRUE(RunTool(Click(c.x1, c.y1) + "move 150 100\n" + Click(c.x2, c.y2),
                        [&] { BoxTool(x1, y1, x2, y2, kBoxSelect, button, 0x180E, flags); }));
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, 50);
    EXPECT_EQ(x2, 200);
    EXPECT_EQ(y2, 150);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(button, 1);
    EXPECT_EQ(Visible(), before) << "rubber box and cursor are gone";
  }
}

TEST_F(ShapeToolTest, TheRightButtonAtTheFirstCornerEndsTheBoxToolWithNoSelection) {
  // Button and flags start at values other than the expected ones. The corners start at 7 but are
  // not checked after a cancel, so this test promises nothing about them.
  int16_t x1 = 7, y1 = 7, x2 = 7, y2 = 7, button = 0, flags = -1;
  ASSERT_TRUE(RunTool(RightClick(100, 100), [&] { BoxTool(x1, y1, x2, y2, kBoxSelect, button, 0x180E, flags); }));
  EXPECT_EQ(button, 2);
  EXPECT_EQ(flags, 0);
}

TEST_F(ShapeToolTest, PolarAnswersWithoutAUsableCommaOrOffTheScreenBeepAndDrawNothing) {
  struct Case {
    int x, y;
    const char* answer;
  } cases[] = {{320, 240, "100"}, {320, 240, ",90"}, {320, 50, "100,90"}, {320, 430, "50,-90"}, {600, 240, "40,0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    int16_t x = int16_t(c.x), y = int16_t(c.y), drawn = 0;
    std::vector<uint8_t> before;
    size_t tones = 0;
    before_tool = [&] {
      before = screentext::AllPlanes();
      // The count is taken after the start of the machine, so the difference below holds only the
      // tones of the tool.
      tones = Tones();
    };
    // The answer, then Esc at the next opening of the dialog (if any).
    RunTool(std::string("type \"") + c.answer + "\"\npress Enter\npress Esc\n",
            [&] { GetPolarCoords(x, y, drawn); });
    EXPECT_EQ(Tones() - tones, 1u) << "one beep";
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // All four planes are compared over 512 rows of 80 bytes, 32 rows more than are shown. A line
    // drawn down to row 480 would be invisible but would still change a byte there.
    auto after = screentext::AllPlanes();
    // Nothing drawn on the screen nor in the rows past its bottom.
    for (int p = 0; p < 4; ++p)
      for (int off = 0; off < 512 * 80; ++off)
        ASSERT_EQ(after[size_t(p) * screentext::kPlaneBytes + size_t(off)],
                  before[size_t(p) * screentext::kPlaneBytes + size_t(off)])
            << p << ":" << off;
  }
}

TEST_F(ShapeToolTest, PolarAnglesAreWholeDegreesOfOneTurnAndLengthsAreKeptInRange) {
  // Each answer and the one it must draw the same as.
  struct Case {
    const char* answer;
    // Turns are taken off: 450 - 360 = 90 and -270 + 360 = 90. Huge angles match a 16-bit limit
    // applied first: 999999 becomes 32767, and 32767 - 91 * 360 = 7; -999999 becomes -32768, which
    // leaves -8. Lengths of 0 and -5 both count as 1.
    const char* same;
  } cases[] = {{"100,450", "100,90"}, {"100,370", "100,10"}, {"100,-270", "100,90"},
               {"9,999999", "9,7"}, {"9,-999999", "9,-8"}, {"0,0", "1,0"}, {"-5,0", "1,0"}};
  // The point goes in as the start of the line and comes back as its end. Each call runs on its
  // own new machine, so the two returned screens can be compared whole.
  auto draw = [&](const char* answer, int16_t& x, int16_t& y) {
    int16_t drawn = 0;
    x = 320;
    y = 240;
    std::vector<uint8_t> planes;
    S(slot::kDrawColor) = 15;
    RunTool(std::string("type \"") + answer + "\"\npress Enter\npress Enter\npress Esc\n",
            [&] { GetPolarCoords(x, y, drawn); });
    EXPECT_EQ(drawn, -1) << answer;
    return Visible();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    int16_t x1, y1, x2, y2;
    auto a = draw(c.answer, x1, y1);
    auto b = draw(c.same, x2, y2);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
    EXPECT_EQ(a, b);
  }
  // The pairs above only show that two answers agree; this fixes the absolute result. A length of
  // 100 at 90 degrees goes straight up, from row 240 to row 140, and both end pixels are lit.
  int16_t x, y;
  draw("100,90", x, y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 140);
  EXPECT_EQ(Px(320, 140), 15);
  EXPECT_EQ(Px(320, 240), 15);
  draw("0,0", x, y);
  EXPECT_EQ(x, 321) << "a length of 0 is one pixel";
}

TEST_F(ShapeToolTest, PolarToXYGivesTheRadiusAlongTheAngleForEveryTurnAndBeyond) {
  Start();
  // The ratio is in thousandths, so 1000 leaves the vertical offset unscaled.
  S(slot::kPolygonRatio) = 1000;
  struct Case {
    // Rows count downwards, so an angle of 90 gives a negative dy. Angles outside one turn are
    // reduced: 800 - 720 = 80, which gives 50 * cos 80 = 8.68 across and 50 * sin 80 = 49.24 up.
    float angle, dx, dy;
  } cases[] = {{0, 50, 0},    {90, 0, -50},   {180, -50, 0},  {270, 0, 50},   {-90, 0, 50},
               {450, 0, -50}, {540, -50, 0},  {370, 49.24f, -8.68f}, {800, 8.68f, -49.24f},
               {-300, 25, -43.3f}, {1000, 8.68f, 49.24f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // The angle is passed by reference and can be changed, so a copy goes in and the table stays
    // as it is.
    float a = c.angle, dx = 0, dy = 0;
    PolarToXY(a, 50, dx, dy);
    EXPECT_NEAR(dx, c.dx, 0.1);
    EXPECT_NEAR(dy, c.dy, 0.1);
  }
  float zero = 0, dx = 0, dy = 0;
  PolarToXY(zero, 10, dx, dy);
  EXPECT_FLOAT_EQ(zero, 0.0001f) << "0 is changed in the caller's variable";
  // Half the ratio halves the height only: 40 * 500 / 1000 = 20 rows up.
  S(slot::kPolygonRatio) = 500;
  float up = 90;
  PolarToXY(up, 40, dx, dy);
  EXPECT_NEAR(dy, -20, 0.01) << "the vertical offset takes the ratio";
}

TEST_F(ShapeToolTest, APolygonFrom90DegreesHasItsFirstVertexAboveTheCentre) {
  Start();
  S(slot::kPolygonRatio) = 1000;
  S(slot::kLineStyle) = -1;
  for (int16_t sides : {3, 4, 5, 6}) {
    // The screen is cleared for each polygon; otherwise the vertex left by the one before would
    // satisfy the check at (320, 180). That row is 240 - 60, and the row above it must stay empty.
    routines::FillRectG(0, 0, 639, 479, 0);
    // The side count is passed by reference, so a copy is used and the loop value stays intact for
    // the messages.
    int16_t n = sides;
    DrawPolygon(320, 240, n, 60, 90, sides, 15);
    EXPECT_EQ(Px(320, 180), 15) << sides;
    EXPECT_EQ(Px(320, 179), 0) << sides;
  }
  int16_t none = 0;
  DrawPolygon(100, 100, none, 10, 0, 1, 15);
  EXPECT_EQ(none, 1) << "below 1 side is set to 1 in the caller's variable";
}

TEST_F(ShapeToolTest, ThePolygonDialogKeepsItsAnswersAndClampsTheRatio) {
  // Sides 5, start 400 (kept as 40), ratio 99 (kept as 32).
  std::string script = "type \"5\"\npress Tab\ntype \"400\"\npress Tab\npress Tab\ntype \"99\"\npress Enter\n" +
                       RightClick(100, 100);
  ASSERT_TRUE(RunTool(script, [] { PolygonTool(0, 0, 0x180E); }));
  EXPECT_EQ(PolygonSides(), 5);
  EXPECT_EQ(PolygonStart(), 40);
  // The slot holds thousandths in 16 bits: 32 * 1000 = 32000 still fits below 32767, while 99 *
  // 1000 would not.
  EXPECT_EQ(S(slot::kPolygonRatio), 32000);
}

TEST_F(ShapeToolTest, ACircleDraggedBackToItsCentreIsRound) {
  // Centre, then the radius point held down and dragged back to the centre.
  std::string script = Click(320, 240) + "move 370 240\nmousedown left\nmove 345 240\n"
                       "move 320 240\nmouseup left\n" + RightClick(320, 240);
  int16_t op = 0;
  ASSERT_TRUE(RunTool(script, [&] { CircleTool(0, 0, op); }));
  EXPECT_EQ(op, 0x180F);
  // The tool measures 49 across and 1 down here, not 50 and 0, so the radius is the root of 2402,
  // rounded to 49. The circle then reaches rows 191 and 289 and columns 271 and 369.
  int r = int(std::lround(std::sqrt(1.0 + 49.0 * 49.0)));   // from the centre to (370, 240), as the tool measures
  EXPECT_EQ(Px(320, 240 - r), 15) << "top";
  EXPECT_EQ(Px(320, 240 + r), 15) << "bottom";
  EXPECT_EQ(Px(320 - r, 240), 15) << "left";
  EXPECT_EQ(Px(320 + r, 240), 15) << "right";
  EXPECT_EQ(Px(300, 240), 0) << "not a flat line";
}

TEST_F(ShapeToolTest, ACircleHeldAndDraggedAcrossIsSqueezed) {
  // The button goes down 60 pixels from the centre, which sets the size, and comes up at 30, which
  // sets how far the shape is squeezed. Releasing exactly on the centre is the special case of the
  // test before.
  std::string script = Click(320, 240) + "move 380 240\nmousedown left\nmove 350 240\n"
                       "mouseup left\n" + RightClick(320, 240);
  int16_t op = 0;
  ASSERT_TRUE(RunTool(script, [&] { CircleTool(0, 0, op); }));
  // The root of 1 + 59 * 59 rounds to 59, so the top stays at row 181 while column 379 must be
  // empty.
  int r = int(std::lround(std::sqrt(1.0 + 59.0 * 59.0)));
  EXPECT_EQ(Px(320, 240 - r), 15) << "the full height";
  EXPECT_EQ(Px(320 + r, 240), 0) << "narrower than it is high";
}

TEST_F(ShapeToolTest, GuidesRunningOffTheScreenTouchNoMemoryBeyondIt) {
  // A guide circle around a corner and a polygon preview past the edges,
  // looked at while they show, then dropped again.
  std::vector<uint8_t> before;
  before_tool = [&] { before = screentext::AllPlanes(); };
  // ASSERT leaves only this lambda, not the test, so the final comparison of the planes still runs
  // after a failed shot.
  auto beyond_unchanged = [&](const char* shot) {
    pc::RawDump d;
    ASSERT_TRUE(pc::ReadRawDump(::testing::TempDir() + shot + ".raw", d));
    ASSERT_EQ(d.data.size(), before.size());
    for (int p = 0; p < 4; ++p)
      for (size_t off = 480 * 80; off < size_t(screentext::kPlaneBytes); ++off)
        ASSERT_EQ(d.data[size_t(p) * screentext::kPlaneBytes + off], before[size_t(p) * screentext::kPlaneBytes + off])
            << shot << " plane " << p << " byte " << off;
  };
  int16_t op = 0;
  // The circle is centred at (10, 10) with its rim near x 200, so much of it lies above and left
  // of the screen. The shot is taken while the guide shows, because damage that is undone on
  // erasing would not be seen afterwards.
  ASSERT_TRUE(RunTool(Click(10, 10) + "move 200 10\nshot circle\nmove 300 400\n" +
                          RightClick(300, 400) + RightClick(300, 400),
                      [&] { CircleTool(0, 0, op); }));
  beyond_unchanged("circle");
  EXPECT_EQ(screentext::AllPlanes(), before);
  ASSERT_TRUE(RunTool("press Enter\n" + Click(630, 470) + "move 300 300\nshot polygon\n" +
                          RightClick(300, 300) + RightClick(300, 300),
                      [&] { PolygonTool(0, 0, 0x180E); }));
  beyond_unchanged("polygon");
  EXPECT_EQ(screentext::AllPlanes(), before);
}

TEST_F(ShapeToolTest, TheHundredAndFirstCurvePointBeeps) {
  // The points zigzag between rows 100 and 140, 6 columns apart, so no two are equal; the 101st is
  // at x 610, still on the screen.
  auto clicks = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Click(10 + 6 * i, 100 + (i % 2) * 40);
    return s;
  };
  for (int n : {100, 101}) {
    SCOPED_TRACE(n);
    size_t tones = 0;
    before_tool = [&] { tones = Tones(); };
    // Several right clicks are queued so that the tool can leave each of its waits; with too few,
    // the script would run out and RunTool would return false.
    ASSERT_TRUE(RunTool(clicks(n) + RightClick(5, 5) + RightClick(5, 5) + RightClick(5, 5), [] { CurveTool(1); }));
    EXPECT_EQ(Tones() - tones, n == 101 ? 1u : 0u);
  }
}

TEST_F(ShapeToolTest, TwoCurvePointsDrawNothingAndLeaveNoGuide) {
  std::vector<uint8_t> before;
  before_tool = [&] {
    for (int i = 0; i < 40; ++i) routines::DrawLine(int16_t(i * 16), 0, int16_t(600 - i * 9), 479, int16_t(i % 15 + 1));
    before = Visible();
  };
  // Two points, the collection ended, a left click to draw, then the right
  // click a drawn curve takes and the one that ends the tool.
  ASSERT_TRUE(RunTool(Click(100, 100) + Click(300, 200) + RightClick(300, 200) + Click(300, 200) +
                          RightClick(5, 5) + RightClick(5, 5),
                      [] { CurveTool(1); }));
  EXPECT_EQ(Visible(), before);
}

TEST_F(ShapeToolTest, ThreeCurvePointsDrawACurveThroughThem) {
  ASSERT_TRUE(RunTool(Click(100, 300) + Click(200, 100) + Click(300, 300) + RightClick(300, 300) +
                          Click(300, 300) + RightClick(5, 5) + RightClick(5, 5),
                      [] { CurveTool(1); }));
  EXPECT_EQ(Px(100, 300), 15);
  EXPECT_EQ(Px(300, 300), 15);
  // 480 is one past the last row: if no pixel of column 200 is lit, top keeps that value and the
  // check below fails.
  int top = 480;
  for (int y = 0; y < 480; ++y)
    if (Px(200, y) == 15) top = std::min(top, y);
  EXPECT_NEAR(top, 100, 2) << "through the middle point";
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
}

}  // namespace
