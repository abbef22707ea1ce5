// VLX drawn with as a user draws: the drawing palette opened with the right
// button, colours and tools picked in it, shapes drawn with the pointer and
// the keys, F10 giving back the screen, and the palette's icons missing or
// damaged.
#include <string>
#include <vector>

#include "designer/screen_text.h"
#include "scenarios/vlx_fixture.h"

namespace {

using screentext::FromDump;
using screentext::Pixel;
using screentext::Planes;
using screentext::TextAt;
using screentext::VisiblePlanes;

// Exit Program; after a drawing, the question about unsaved work answered No.
const char* kExit = "down Alt\npress F\nup Alt\npress X\nwait 1\npress N\n";
constexpr int kW = 36, kH = 18;

// The palette's cell area corner for a right click at (x, y).
struct Place {
  int x, y;
};
// Opens the palette with a right click at (x, y); the corner it gets.
std::string OpenAt(int x, int y) {
  return "click right " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\n";
}
// A left click as a user gives it: the button held for a tick and a tick
// before the next step, so a tool that looks at the pointer before its loop
// or waits for the button to come up still sees the press. A right click is
// short: held on, the main loop would take it as the next right click and
// open the palette again.
std::string Click(int x, int y, const char* button = "left") {
  std::string at = std::to_string(x) + " " + std::to_string(y);
  if (std::string(button) != "left") return std::string("click ") + button + " " + at + "\nwait 1\n";
  return "move " + at + "\nmousedown left\nwait 1\nmouseup left\nwait 1\n";
}
std::string PickTool(Place p, int id) {
  int j = (id - 16) % 8, r = (id - 16) / 8;
  return Click(p.x + j * kW + kW / 2, p.y + 2 * kH + r * (kH + kH / 2) + 13);
}
std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
std::string PickColour(Place p, int k) { return Click(p.x + (k % 8) * kW + kW / 2, p.y + (k / 8) * kH + kH / 2); }

// The palette drawn with its corner at p: the blue cell right of the first
// grid line, the grey face left of the cell area.
bool PaletteAt(const Planes& planes, Place p) {
  return Pixel(planes, p.x + kW + 5, p.y + 5) == 1 && Pixel(planes, p.x + kW, p.y + 5) == 0 &&
         Pixel(planes, p.x - 3, p.y + 20) == 7;
}

// Whether the text stands anywhere on the screen in black or white.
bool Shows(const Planes& planes, const std::string& text) {
  for (int y = 0; y + 16 <= 480; ++y)
    for (int col = 1; col + int(text.size()) - 1 <= 80; ++col)
      for (int ink : {0, 15})
        if (TextAt(planes, y, col, int(text.size()), ink, 16) == text) return true;
  return false;
}

constexpr Place kPal{180, 100};   // a right click at (300, 100)
const std::string kOpen = OpenAt(300, 100);

// Where the Esc of the start-up opens the palette: at the pointer as the
// script's machine starts it, (320, 100), its y snapped to the cell grid.
constexpr Place kStart{180, 96};

TEST_F(VlxRun, ThePaletteIsOnTheScreenAtTheStart) {
  ASSERT_EQ(Run("wait 1\nshot s\n" + std::string(kExit)), 3) << "the palette takes the keys";
  EXPECT_TRUE(PaletteAt(FromDump(Shot("s")), kStart));
}

TEST_F(VlxRun, ThePaletteOpensWhereTheRightClickSaysAndFromTheBottomUp) {
  struct Case {
    int click_x, click_y;
    Place at;
  } cases[] = {{222, 200, {15, 200}}, {223, 200, {180, 200}}, {440, 200, {180, 200}},
               {441, 200, {334, 200}}, {300, 470, {180, 480 - 105}}, {300, 2, {180, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click_x);
    ASSERT_EQ(Run(kClosePalette + OpenAt(c.click_x, c.click_y) + "shot s\npress Esc\nwait 1\nshot t\n" + kExit), 0);
    EXPECT_TRUE(PaletteAt(FromDump(Shot("s")), c.at));
    EXPECT_FALSE(PaletteAt(FromDump(Shot("t")), c.at)) << "Esc closes it";
  }
}

TEST_F(VlxRun, AColourPickKeepsThePaletteOpenAndTheSwatchShowsIt) {
  ASSERT_EQ(Run(kClosePalette + kOpen + PickColour(kPal, 4) + "wait 1\nshot s\n" + PickColour(kPal, 10) +
                "wait 1\nshot t\npress 2\nwait 1\nshot k\npress Esc\nwait 1\nshot u\n" + kExit),
            0);
  auto swatch = [&](const char* shot) { return Pixel(FromDump(Shot(shot)), kPal.x + 8 * kW - 5, kPal.y + 5 * kH - 5); };
  EXPECT_TRUE(PaletteAt(FromDump(Shot("s")), kPal));
  EXPECT_EQ(swatch("s"), 4);
  EXPECT_EQ(swatch("t"), 10);
  EXPECT_EQ(swatch("k"), 2) << "a colour key while the palette is open";
  EXPECT_FALSE(PaletteAt(FromDump(Shot("u")), kPal));
}

TEST_F(VlxRun, AToolPickGivesBackTheScreenUnderThePaletteBeforeTheToolDraws) {
  // A white filled box under where the palette opens next, then a line
  // drawn with the palette's Line tool.
  std::string script = kClosePalette + kOpen + PickTool(kPal, 19) + Click(200, 112) + Click(400, 208) +
                       Click(0, 0, "right") + "wait 1\nshot box\n" + kOpen + "shot over\n" + PickTool(kPal, 16) +
                       Click(104, 400) + Click(504, 400) + Click(504, 400, "right") + Click(0, 0, "right") +
                       "wait 1\nshot s\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  auto box = FromDump(Shot("box")), over = FromDump(Shot("over")), s = FromDump(Shot("s"));
  EXPECT_TRUE(PaletteAt(over, kPal)) << "the palette over the box";
  EXPECT_EQ(Pixel(box, 300, 150), 15);
  for (int x : {200, 300, 398})
    for (int y : {112, 150, 206}) EXPECT_EQ(Pixel(s, x, y), 15) << x << "," << y;
  EXPECT_EQ(Pixel(s, kPal.x - 3, kPal.y + 20), 0) << "the palette's face is gone";
  for (int x = 104; x <= 504; x += 50) EXPECT_EQ(Pixel(s, x, 400), 15) << x;
  EXPECT_EQ(Pixel(s, 300, 401), 0);
}

TEST_F(VlxRun, SnappedFilledBoxesLeaveTheNextCellsFirstPixelExceptAtTheBottom) {
  // Snap is on from the start: 8 across, the cell height (16) down.
  std::string script = kClosePalette + kOpen + PickTool(kPal, 19) + Click(104, 96) + Click(200, 160) +
                       Click(104, 448) + Click(200, 479) + Click(0, 0, "right") + "wait 1\nshot s\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  auto s = FromDump(Shot("s"));
  EXPECT_EQ(Pixel(s, 104, 96), 15);
  EXPECT_EQ(Pixel(s, 199, 159), 15);
  EXPECT_EQ(Pixel(s, 200, 150), 0) << "one short on the right";
  EXPECT_EQ(Pixel(s, 150, 160), 0) << "one short at the bottom";
  EXPECT_EQ(Pixel(s, 199, 479), 15) << "down to the screen's last row";
  EXPECT_EQ(Pixel(s, 200, 479), 0);
}

TEST_F(VlxRun, ACancelledRubberBoxLeavesEveryVisibleByteAsItWas) {
  std::string script = kClosePalette + kOpen + PickTool(kPal, 19) + Click(200, 112) + Click(400, 208) +
                       Click(0, 0, "right") + "wait 1\nshot before\n" + kOpen + PickTool(kPal, 17) +
                       Click(104, 64) + Move(300, 300) + Move(600, 400) + Click(600, 400, "right") +
                       Click(600, 400, "right") + "wait 1\nshot after\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  EXPECT_EQ(VisiblePlanes(FromDump(Shot("after")), 480), VisiblePlanes(FromDump(Shot("before")), 480));
}

TEST_F(VlxRun, PolarEntryOfAnAngleBeyondATurnDrawsTheSameSegment) {
  auto polar = [&](const std::string& answer) {
    std::string script = kClosePalette + kOpen + PickTool(kPal, 16) + Click(320, 240) + "press P\nwait 1\ntype \"" +
                         answer + "\"\npress Enter\nwait 1\npress Enter\nwait 1\npress Esc\nwait 1\n" +
                         Click(320, 240, "right") + Click(320, 240, "right") + "wait 1\nshot s\n" + kExit;
    EXPECT_EQ(Run(script), 0) << answer;
    return VisiblePlanes(FromDump(Shot("s")), 480);
  };
  std::vector<uint8_t> up = polar("100,90");
  auto planes = [&](const std::vector<uint8_t>& v) {
    return [v](int p, uint32_t off) { return v[size_t(p) * 480 * 80 + off]; };
  };
  EXPECT_EQ(Pixel(planes(up), 320, 140), 15) << "100 pixels straight up";
  EXPECT_EQ(Pixel(planes(up), 320, 190), 15);
  EXPECT_EQ(Pixel(planes(up), 320, 139), 0);
  EXPECT_EQ(polar("100,450"), up);
  EXPECT_EQ(polar("100,-270"), up);
}

TEST_F(VlxRun, APolygonStartingAt90HasAVertexStraightAboveItsCentre) {
  // Four sides, starting angle 90, the ratio 1 of the VGA screen.
  std::string script = kClosePalette + kOpen + PickTool(kPal, 22) + "wait 1\ntype \"4\"\npress Tab\ntype \"90\"\n"
                       "press Enter\nwait 1\n" + Click(320, 240) + Move(320, 208) + "wait 1\n" + Click(320, 208) +
                       Click(0, 0, "right") + "wait 1\nshot s\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  auto s = FromDump(Shot("s"));
  // The radius from the centre (320, 240) to the pointer at (320, 208).
  int r = 33;
  EXPECT_EQ(Pixel(s, 320, 240 - r), 15) << "the top vertex";
  EXPECT_EQ(Pixel(s, 320, 240 + r), 15) << "the bottom vertex";
  EXPECT_EQ(Pixel(s, 320 - r, 240), 15);
  EXPECT_EQ(Pixel(s, 320 + r, 240), 15);
  EXPECT_EQ(Pixel(s, 320, 240 - r - 1), 0);
  EXPECT_EQ(Pixel(s, 320, 240), 0);
}

// Every tool of the palette and the Draw menu: a shape drawn, then F10,
// then the tool ended. The picture is as before the tool started.
TEST_F(VlxRun, F10AfterAnyToolGivesBackEveryVisibleByte) {
  struct Case {
    const char* name;
    std::string start, draw, end = Click(600, 400, "right");
  };
  const std::string kDrawMenu = "press Alt+D\nwait 1\n";
  const std::string box = Click(104, 112) + Click(304, 208);
  const Case cases[] = {
      {"line", PickTool(kPal, 16), Click(104, 112) + Click(304, 208) + Click(304, 208, "right")},
      {"box", PickTool(kPal, 17), box},
      {"rounded box", PickTool(kPal, 18), box},
      {"filled box", PickTool(kPal, 19), box},
      {"arc", PickTool(kPal, 20), Click(304, 208) + Click(352, 208) + Click(304, 160)},
      {"circle", PickTool(kPal, 21), Click(304, 208) + Click(352, 208)},
      {"polygon", PickTool(kPal, 22), "wait 1\npress Enter\nwait 1\n" + Click(304, 208) + Move(352, 208) +
                                          "wait 1\n" + Click(352, 208)},
      {"3D button", PickTool(kPal, 30), box},
      // After a curve is drawn one right click is taken before one ends the tool.
      {"open curve", kDrawMenu + "press O\nwait 1\n",
       Click(104, 112) + Click(204, 208) + Click(304, 112) + Click(304, 112, "right") + Click(304, 112),
       Click(600, 400, "right") + Click(600, 400, "right")},
      {"closed curve", kDrawMenu + "press C\nwait 1\n",
       Click(104, 112) + Click(204, 208) + Click(304, 112) + Click(304, 112, "right") + Click(304, 112),
       Click(600, 400, "right") + Click(600, 400, "right")},
      {"scroll bar", kDrawMenu + "press S\nwait 1\n", box},
      {"3D panel", kDrawMenu + "press 3\nwait 1\n", box},
      {"3D frame", kDrawMenu + "press F\nwait 1\n", box},
      {"engraved box", kDrawMenu + "press E\nwait 1\n", box},
  };
  // The VGA keeps its back-up in off-screen memory and an array, the EGA in
  // its second page.
  for (auto [adapter, height] : {std::pair{pc::Adapter::Vga, 480}, std::pair{pc::Adapter::Ega, 350}}) {
    config_.adapter = adapter;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(height));
      bool palette = c.start.rfind(kDrawMenu, 0) != 0;
      std::string script = kClosePalette + "wait 1\nshot before\n" + (palette ? kOpen : "") + c.start + c.draw +
                           "wait 1\nshot drawn\npress F10\nwait 1\n" + c.end + "wait 1\nshot after\n" + kExit;
      ASSERT_EQ(Run(script), 0);
      auto before = VisiblePlanes(FromDump(Shot("before")), height);
      EXPECT_NE(VisiblePlanes(FromDump(Shot("drawn")), height), before) << "something was drawn";
      EXPECT_EQ(VisiblePlanes(FromDump(Shot("after")), height), before);
    }
  }
}

TEST_F(VlxRun, MissingIconsAreReportedAndTriedAgainAtTheNextOpening) {
  for (const char* name : {"Bucket.GMP", "PBrush.GMP", "Zoom.GMP", "ClrWheel.GMP", "Scribble.GMP"})
    std::filesystem::remove(dir_ / "prog" / name);
  ASSERT_EQ(Run("wait 1\nshot msg\npress Enter\nwait 1\nshot pal\n"
                "press Esc\nwait 1\n" + OpenAt(300, 100) + "shot again\npress Enter\nwait 1\npress Esc\n" + kExit),
            0);
  EXPECT_TRUE(Shows(FromDump(Shot("msg")), "File Access Error")) << "the message box";
  EXPECT_TRUE(Shows(FromDump(Shot("msg")), "Cannot find the drawing palette's .GMP files"));
  EXPECT_TRUE(Shows(FromDump(Shot("again")), "File Access Error"));
  auto pal = FromDump(Shot("pal"));
  EXPECT_TRUE(PaletteAt(pal, kStart)) << "the palette works without its pictures";
  // The bucket's cell (tool 25) is plain face; the line tool's icon is there.
  Place p = kStart;
  int left = p.x + (25 - 24) * kW, top = p.y + 2 * kH + kH + kH / 2;
  int ink = 0;
  for (int y = top + 2; y < top + 24; ++y)
    for (int x = left + 4; x < left + 32; ++x) ink += Pixel(pal, x, y) != 7;
  EXPECT_EQ(ink, 0) << "no bucket";
}

TEST_F(VlxRun, ShortOrDamagedIconsAreRefusedLikeMissingOnes) {
  std::string good = Read(dir_ / "prog" / "Zoom.GMP");
  ASSERT_EQ(good.size(), 388u);
  std::string wrong_size = good;
  wrong_size[0] = char(200);   // a width the bytes cannot hold
  for (const std::string& bad : {good.substr(0, 100), wrong_size}) {
    Write(dir_ / "prog" / "Zoom.GMP", bad);
    ASSERT_EQ(Run("wait 1\nshot msg\npress Enter\nwait 1\nshot pal\npress Esc\n" + std::string(kExit)), 0);
    auto pal = FromDump(Shot("pal"));
    EXPECT_TRUE(PaletteAt(pal, kStart));
    EXPECT_TRUE(Shows(FromDump(Shot("msg")), "File Access Error")) << bad.size();
  }
}

TEST_F(VlxRun, TheIconsShowInThePalette) {
  ASSERT_EQ(Run("wait 1\nshot pal\npress Esc\n" + std::string(kExit)), 0);
  auto pal = FromDump(Shot("pal"));
  // Each picture's cell has ink of the picture's own colours on the face.
  for (int id : {23, 24, 25, 26, 27}) {
    int j = (id - 16) % 8, left = kStart.x + j * kW, top = kStart.y + 2 * kH + kH + kH / 2, ink = 0;
    for (int y = top + 2; y < top + 26; ++y)
      for (int x = left + 3; x < left + 35; ++x) ink += Pixel(pal, x, y) != 7;
    EXPECT_GT(ink, 20) << id;
  }
}

}  // namespace
