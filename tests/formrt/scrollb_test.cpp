// Scroll bars driven as a caller drives them: the mouse and the clock are
// scripted, the controller is called once per poll, and the screen and the
// mouse driver are looked at afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bios_clock.h"
#include "formrt/scrollb.h"
#include "formrt/settings.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/planar_fixture.h"

namespace {

using namespace formrt;
using routines::GetPixelColor;

constexpr int16_t kLight = 15, kFace = 7, kDark = 8, kTrough = 3, kHighlight = 12;

std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
const std::string kRight = Ext(0x4D), kLeft = Ext(0x4B), kUp = Ext(0x48), kDown = Ext(0x50),
                  kEnd = Ext(0x4F), kHome = Ext(0x47), kPgUp = Ext(0x49), kPgDn = Ext(0x51),
                  kCtrlLeft = Ext(0x73), kCtrlRight = Ext(0x74), kCtrlUp = Ext(0x8D),
                  kCtrlDown = Ext(0x91);

int PixelOf(const std::vector<uint8_t>& planes, int x, int y) {
  size_t off = size_t(y) * 80 + size_t(x) / 8;
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((planes[size_t(p) * 0x10000 + off] >> (7 - x % 8)) & 1) << p;
  return c;
}

std::vector<int> Region(int x1, int y1, int x2, int y2) {
  std::vector<int> v;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) v.push_back(GetPixelColor(int16_t(x), int16_t(y)));
  return v;
}

using planartest::Planes;
using planartest::Snapshot;

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    pc::Regs r;
    r.ax = 0x12;
    pc::Int(0x10, r);
    pc::SetTickReadHook(nullptr);   // only the script moves the clock
    Settings()[slot::kScreenWidth] = 640;
    Settings()[slot::kScreenHeight] = 480;
    Settings()[slot::kTroughPaging] = kHighlight;
    int16_t there = 0;
    routines::InitMouse(there);
    ASSERT_NE(there, 0);
    routines::ShowCursor();
  }

  // A horizontal bar of 300 pixels: 250 pixels of travel for 0-100.
  ScrollBarInfo MakeH(int32_t value = 0) {
    ScrollBarInfo b;
    b.X1 = 100, b.Y1 = 100, b.X2 = 399, b.Y2 = 116;
    return Finish(b, value, false);
  }
  ScrollBarInfo MakeV(int32_t value = 0) {
    ScrollBarInfo b;
    b.X1 = 500, b.Y1 = 100, b.X2 = 516, b.Y2 = 399;
    return Finish(b, value, true);
  }
  ScrollBarInfo Finish(ScrollBarInfo b, int32_t value, bool vertical) {
    int16_t orient = vertical ? -1 : 0;   // above 0 would leave the thumb out
    DrawScrollBar(b.X1, b.Y1, b.X2, b.Y2, orient, kLight, kFace, kDark, kTrough);
    b.Min = 0, b.Max = 100;
    b.Ratio = float(vertical ? ScrollRatio(b.Y1, b.Y2, b.Min, b.Max)
                             : ScrollRatio(b.X1, b.X2, b.Min, b.Max));
    b.LargeChange = 10, b.SmallChange = 1, b.State = 1;
    b.Thumb = int16_t(vertical ? b.Y1 + 16 : b.X1 + 16);
    GetScrollColors(b, vertical);
    vertical_ = vertical;
    if (value != 0) {
      // Place the thumb and draw it there, as the field display does.
      b.Value = value;
      Poll(b, "", 1);
      if (vertical)
        MoveThumbV(b.X1, b.Thumb, b.X2, int16_t(b.Y1 + 16));
      else
        MoveThumbH(b.Thumb, b.Y1, int16_t(b.X1 + 16), b.Y2);
    }
    return b;
  }

  // One poll as a form's loop makes it: read the driver, call the control.
  int16_t Poll(ScrollBarInfo& b, std::string key = "", int16_t init = 0) {
    int16_t x, y, buttons;
    routines::MouseState(x, y, buttons);
    int16_t button = int16_t(buttons & 1);
    if (vertical_)
      ScrollBarV(button, x, y, key, b, init);
    else
      ScrollBarH(button, x, y, key, b, init);
    return button;
  }
  static void Mouse(int x, int y, bool down) {
    pc::MouseHostMove(x, y);
    pc::MouseHostButton(0, down);
  }
  static void Where(int16_t& x, int16_t& y) {
    int16_t b;
    routines::MouseState(x, y, b);
  }

  bool vertical_ = false;
};

// ---- The record -----------------------------------------------------------------
TEST(ScrollBarRecord, PacksToTwentyOneWordsInOrder) {
  ScrollBarInfo b;
  b.X1 = 1, b.Y1 = -2, b.X2 = 0x1234, b.Y2 = 4, b.Thumb = 5, b.LargeChange = 6, b.SmallChange = 7;
  b.Value = -100000, b.Ratio = 0.25f, b.Min = -1.5, b.Max = 1e6, b.State = 3, b.Focus = -1;
  auto bytes = PackScrollBarInfo(b);
  ASSERT_EQ(bytes.size(), 42u);
  EXPECT_EQ(bytes[4], 0x34);
  EXPECT_EQ(bytes[5], 0x12);
  EXPECT_EQ(bytes[2], 0xFE);
  EXPECT_EQ(bytes[3], 0xFF);
  uint32_t value = uint32_t(bytes[14] | bytes[15] << 8 | bytes[16] << 16 | uint32_t(bytes[17]) << 24);
  EXPECT_EQ(int32_t(value), -100000);
  EXPECT_EQ(bytes[21], 0x3E);   // 0.25f = 3E800000h
  EXPECT_EQ(bytes[20], 0x80);
  EXPECT_EQ(bytes[29], 0xBF);   // -1.5 = BFF8000000000000h
  EXPECT_EQ(bytes[28], 0xF8);
  EXPECT_EQ(bytes[38], 3);
  EXPECT_EQ(bytes[40], 0xFF);
  EXPECT_EQ(bytes[41], 0xFF);
  ScrollBarInfo back = UnpackScrollBarInfo(bytes.data());
  EXPECT_EQ(PackScrollBarInfo(back), bytes);
  EXPECT_EQ(back.X2, 0x1234);
  EXPECT_EQ(back.Value, -100000);
  EXPECT_EQ(back.Max, 1e6);
  EXPECT_EQ(back.Focus, -1);
}

// ---- Ratio ------------------------------------------------------------------------
TEST(ScrollRatioTest, DividesTheRangeByTheThumbTravelAndStaysFinite) {
  struct Case {
    int16_t low, high;
    double mn, mx, want;
  } cases[] = {
      {0, 299, 0, 250, 1.0},
      {100, 399, 0, 100, 0.4},
      {100, 399, -50, 50, 0.4},
      {0, 49, 0, 10, 10.0},     // no travel: counted as one pixel
      {0, 20, 0, 10, 10.0},     // shorter than the buttons and the thumb
      {20, 0, 0, 10, 10.0},     // ends exchanged
      {0, 299, 5, 5, 0.0},
  };
  for (const Case& c : cases) {
    double r = ScrollRatio(c.low, c.high, c.mn, c.mx);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_DOUBLE_EQ(r, c.want) << c.low << "-" << c.high << " " << c.mn << ".." << c.mx;
  }
}

TEST_F(Bars, ShortBarsAndEmptyRangesKeepTheThumbAtTheLowEnd) {
  struct Case {
    int16_t x2;
    double mn, mx;
    int32_t value;
  } cases[] = {{139, 0, 100, 50}, {148, 0, 100, 100}, {399, 7, 7, 7}, {399, 7, 7, 1000}};
  for (const Case& c : cases) {
    ScrollBarInfo b;
    b.X1 = 100, b.Y1 = 200, b.X2 = c.x2, b.Y2 = 216;
    int16_t orient = 0;
    DrawScrollBar(b.X1, b.Y1, b.X2, b.Y2, orient, kLight, kFace, kDark, kTrough);
    b.Min = c.mn, b.Max = c.mx, b.Value = c.value, b.LargeChange = 10, b.SmallChange = 1;
    b.Ratio = float(ScrollRatio(b.X1, b.X2, b.Min, b.Max));
    b.Thumb = 116;
    GetScrollColors(b, 0);
    Poll(b, "", 1);
    EXPECT_EQ(b.Thumb, 116);
    for (const std::string& k : {kEnd, kRight, kPgDn, kHome}) {
      Poll(b, k);
      EXPECT_GE(b.Value, std::lround(c.mn));
      EXPECT_LE(b.Value, std::lround(c.mx));
      EXPECT_EQ(b.Thumb, 116) << "x2 " << c.x2;
    }
    // A dragged thumb comes back to the low end when it is let go.
    Mouse(120, 208, true);
    Poll(b);
    Mouse(300, 208, true);
    Poll(b);
    Mouse(300, 208, false);
    Poll(b);
    Poll(b);
    EXPECT_EQ(b.Thumb, 116) << "x2 " << c.x2;
    EXPECT_GE(b.Value, std::lround(c.mn));
    EXPECT_LE(b.Value, std::lround(c.mx));
  }
}

// ---- Painters --------------------------------------------------------------------
TEST_F(Bars, DrawnBarReadsBackItsColoursAndTheHighlightRule) {
  struct Case {
    int16_t setting, want;
  } cases[] = {{12, 12}, {1, 1}, {15, 15}, {16, kTrough}, {200, kTrough}, {0, kDark}, {-4, kDark}};
  for (bool vertical : {false, true}) {
    for (const Case& c : cases) {
      ScrollBarInfo b = vertical ? MakeV(60) : MakeH(60);
      // Forget what the painter set: the colours must come from the screen.
      ScrollColors() = ScrollColours{};
      Settings()[slot::kTroughPaging] = c.setting;
      GetScrollColors(b, vertical);
      const ScrollColours& col = ScrollColors();
      EXPECT_EQ(col.Light, kLight);
      EXPECT_EQ(col.Face, kFace);
      EXPECT_EQ(col.Dark, kDark);
      EXPECT_EQ(col.Trough, kTrough);
      EXPECT_EQ(col.Highlight, c.want) << "slot " << c.setting << (vertical ? " vertical" : "");
    }
  }
}

TEST_F(Bars, OrientAboveZeroDrawsNoThumbAndIsReducedByTen) {
  struct Case {
    int16_t orient, after;
    bool vertical;
  } cases[] = {{10, 0, false}, {11, 1, true}, {0, 0, false}, {1, -9, true}, {-1, -1, true}};
  for (const Case& c : cases) {
    routines::FillRectG(0, 0, 639, 479, 0);
    int16_t orient = c.orient;
    int16_t x2 = c.vertical ? 116 : 399, y2 = c.vertical ? 399 : 116;
    DrawScrollBar(100, 100, x2, y2, orient, kLight, kFace, kDark, kTrough);
    EXPECT_EQ(orient, c.after);
    bool thumb = c.orient <= 0;
    // The middle of where a thumb would be: its face, or the trough.
    int x = c.vertical ? 108 : 124, y = c.vertical ? 124 : 108;
    EXPECT_EQ(GetPixelColor(int16_t(x), int16_t(y)), thumb ? kFace : kTrough) << c.orient;
    // The far end carries the other arrow button, in its face colour.
    int fx = c.vertical ? 104 : 392, fy = c.vertical ? 392 : 104;
    EXPECT_EQ(GetPixelColor(int16_t(fx), int16_t(fy)), kFace) << c.orient;
    EXPECT_EQ(GetPixelColor(100, 100), 0);   // black outline
  }
}

TEST_F(Bars, RaisedFaceBandsForBevelOneAndTwo) {
  struct Probe {
    int dx, dy;      // from (X1, Y1); negative counts from (X2, Y2)
    int16_t want;
  };
  struct Case {
    int16_t bevel;
    std::vector<Probe> probes;
  } cases[] = {
      {1, {{0, 0, 0}, {1, 1, kLight}, {1, -2, kLight}, {1, -1, kDark}, {2, -2, kDark},
           {-2, 1, kLight}, {-2, 2, kDark}, {-1, 1, kDark}, {2, 2, kFace}, {-3, -3, kFace},
           {-1, -1, kDark}}},
      {2, {{0, 0, 0}, {2, 2, kLight}, {1, -1, kDark}, {1, -2, kLight}, {2, -2, kDark},
           {2, -3, kLight}, {-2, 2, kDark}, {-2, 1, kLight}, {-3, 2, kLight}, {3, 3, kFace},
           {-3, -3, kFace}, {-2, -3, kDark}}},
  };
  const int x1 = 40, y1 = 40, x2 = 60, y2 = 56;
  for (const Case& c : cases) {
    routines::FillRectG(0, 0, 100, 100, 5);
    Draw3DFace(x1, y1, x2, y2, c.bevel, kFace, kDark, kLight);
    for (const Probe& p : c.probes) {
      int x = p.dx >= 0 ? x1 + p.dx : x2 + p.dx;
      int y = p.dy >= 0 ? y1 + p.dy : y2 + p.dy;
      EXPECT_EQ(GetPixelColor(int16_t(x), int16_t(y)), p.want)
          << "bevel " << c.bevel << " at " << p.dx << "," << p.dy;
    }
    EXPECT_EQ(GetPixelColor(x2 + 1, y2), 5);   // nothing outside the box
  }
}

TEST_F(Bars, ArrowGlyphShapesAndTheMinimumSize) {
  struct Case {
    int16_t size, direction, after;
    int dx, dy;       // a pixel that must be black, from the tip
    int ox, oy;       // one that must not
  } cases[] = {
      {5, 1, 7, 0, 1, 0, 2},      // size 7: u 1, h 0: tip line 0..+1 across
      {5, 1, 7, 6, -1, 7, 0},     // the box reaches 6 along, -1..+2 across
      {5, 1, 7, 3, 4, 3, 5},      // line at 3 along spans -3..+4
      {5, 3, 7, -6, 2, -7, 0},    // pointing right runs toward smaller x
      {5, 2, 7, 1, 0, 2, 0},      // pointing up: "across" is x
      {5, 4, 7, 4, -3, 5, -3},    // pointing down runs toward smaller y
      {14, 1, 14, 0, 0, 0, -1},   // u 2, h 1: tip line 0..+1
      {14, 1, 14, 3, -6, 3, -7},
      {14, 1, 14, 6, 3, 6, 4},
  };
  for (const Case& c : cases) {
    routines::FillRectG(0, 0, 100, 100, 7);
    int16_t size = c.size;
    DrawArrowGlyph(50, 50, size, c.direction);
    EXPECT_EQ(size, c.after);
    EXPECT_EQ(GetPixelColor(int16_t(50 + c.dx), int16_t(50 + c.dy)), 0)
        << "size " << c.size << " dir " << c.direction << " at " << c.dx << "," << c.dy;
    EXPECT_EQ(GetPixelColor(int16_t(50 + c.ox), int16_t(50 + c.oy)), 7)
        << "size " << c.size << " dir " << c.direction << " at " << c.ox << "," << c.oy;
  }
}

TEST_F(Bars, PressedArrowButtonsComeBackExactlyWhenReleased) {
  for (bool vertical : {false, true}) {
    if (vertical)
      MakeV();
    else
      MakeH();
    Planes before = Snapshot();
    if (vertical)
      ArrowButtonV(501, 100, 515, 115, 1);
    else
      ArrowButtonH(100, 101, 115, 115, 1);
    Planes pressed = Snapshot();
    EXPECT_NE(pressed, before);
    // The glyph moved two pixels right and down: the tip is there now.
    if (vertical) {
      EXPECT_EQ(PixelOf(before, 507, 104), 0) << "drawn tip";
      EXPECT_EQ(PixelOf(pressed, 507, 104), kFace);
      EXPECT_EQ(PixelOf(pressed, 509, 106), 0);
      EXPECT_EQ(PixelOf(pressed, 502, 110), kDark);   // shading down the left
    } else {
      EXPECT_EQ(PixelOf(before, 103, 107), 0) << "drawn tip";
      EXPECT_EQ(PixelOf(pressed, 103, 107), kFace);
      EXPECT_EQ(PixelOf(pressed, 105, 109), 0);
      EXPECT_EQ(PixelOf(pressed, 101, 110), kDark);   // shading down the left
    }
    if (vertical)
      ArrowButtonV(501, 100, 515, 115, 2);
    else
      ArrowButtonH(100, 101, 115, 115, 2);
    EXPECT_EQ(Snapshot(), before) << (vertical ? "vertical" : "horizontal");
  }
}

// ---- Controllers ----------------------------------------------------------------
// A held arrow steps at the press, after more than three ticks, then each tick,
// and stops at the release, which redraws the button raised.
TEST_F(Bars, HeldArrowRepeatsAtTThenTPlusFourThenEveryTick) {
  for (bool vertical : {false, true}) {
    ScrollBarInfo b = vertical ? MakeV(20) : MakeH(20);
    std::vector<int> before = vertical ? Region(501, 383, 515, 399) : Region(383, 101, 399, 115);
    int ax = vertical ? 508 : 390, ay = vertical ? 390 : 108;   // the high-end arrow
    Mouse(ax, ay, true);
    uint32_t t0 = pc::BiosTickCount();
    std::vector<int> steps;
    int32_t last = b.Value;
    for (int tick = 0; tick <= 8; ++tick) {
      for (int again = 0; again < 2; ++again) {   // two polls in every tick
        Poll(b);
        if (b.Value != last) {
          EXPECT_EQ(b.Value, last + 1);
          steps.push_back(int(pc::BiosTickCount() - t0));
          last = b.Value;
        }
      }
      // The pointer is held where it went down.
      pc::MouseHostMove(10, 10);
      int16_t x, y;
      Where(x, y);
      EXPECT_EQ(x, ax);
      EXPECT_EQ(y, ay);
      pc::AdvanceTicks(1);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 4, 5, 6, 7, 8})) << (vertical ? "vertical" : "horizontal");
    Mouse(ax, ay, false);
    Poll(b);
    int32_t released = b.Value;
    pc::AdvanceTicks(5);
    Poll(b);
    EXPECT_EQ(b.Value, released);
    // Released and raised again, as it was drawn.
    EXPECT_EQ(vertical ? Region(501, 383, 515, 399) : Region(383, 101, 399, 115), before);
    // The pointer roams the whole screen again.
    pc::MouseHostMove(639, 479);
    int16_t x, y;
    Where(x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
  }
}

// The tick count starts again from 0 at midnight; a held arrow keeps its pace.
TEST_F(Bars, HeldArrowKeepsRepeatingAcrossMidnight) {
  ScrollBarInfo b = MakeH(20);
  testmachine::SetTickCount(pc::kTicksPerDay - 2);   // two ticks before the day ends
  Mouse(390, 108, true);
  std::vector<int> steps;
  int32_t last = b.Value;
  for (int tick = 0; tick <= 7; ++tick) {
    Poll(b);
    if (b.Value != last) {
      steps.push_back(tick);
      last = b.Value;
    }
    pc::AdvanceTicks(1);
  }
  EXPECT_LT(pc::BiosTickCount(), 10u);   // the day did end
  EXPECT_EQ(steps, (std::vector<int>{0, 4, 5, 6, 7}));
  Mouse(390, 108, false);
  Poll(b);
}

TEST_F(Bars, PagingStepsTowardThePointerAndStopsAtItsValue) {
  ScrollBarInfo b = MakeH(0);
  b.LargeChange = 25;
  // x 300: target (300 - 100 - 24) * 0.4 = 70.4, so 70; the last page is cut there.
  Mouse(300, 108, true);
  std::vector<int32_t> values;
  uint32_t t0 = pc::BiosTickCount();
  std::vector<int> when;
  int32_t last = b.Value;
  bool highlighted = false;
  for (int tick = 0; tick < 16; ++tick) {
    Poll(b);
    if (b.Value != last) {
      values.push_back(b.Value);
      when.push_back(int(pc::BiosTickCount() - t0));
      last = b.Value;
    }
    if (GetPixelColor(380, 108) == kHighlight) highlighted = true;
    pc::AdvanceTicks(1);
  }
  EXPECT_EQ(values, (std::vector<int32_t>{25, 50, 70}));
  EXPECT_EQ(when, (std::vector<int>{0, 4, 5}));
  EXPECT_TRUE(highlighted);
  Mouse(300, 108, false);
  Poll(b);
  EXPECT_EQ(b.Value, 70);
  EXPECT_EQ(GetPixelColor(380, 108), kTrough);   // the highlight went with the release
  EXPECT_EQ(b.Thumb, 116 + 175);
}

TEST_F(Bars, PagingOneSideBlocksTheOther) {
  ScrollBarInfo b = MakeH(50);   // thumb at 116 + 125 = 241
  ASSERT_EQ(b.Thumb, 241);
  Mouse(150, 108, true);         // below: target (150 - 124) * 0.4 = 10.4
  Poll(b);
  EXPECT_EQ(b.Value, 40);
  EXPECT_EQ(GetPixelColor(120, 108), kHighlight);
  pc::MouseHostMove(380, 108);   // still held, now above the thumb
  for (int tick = 0; tick < 8; ++tick) {
    pc::AdvanceTicks(1);
    Poll(b);
    EXPECT_LE(b.Value, 40);
  }
  Mouse(380, 108, false);
  Poll(b);
  // A fresh press above pages up.
  Mouse(380, 108, true);
  Poll(b);
  EXPECT_EQ(b.Value, 50);
  Mouse(380, 108, false);
  Poll(b);
}

TEST_F(Bars, DraggedThumbIsKeptInsideByThePointerRange) {
  for (bool vertical : {false, true}) {
    ScrollBarInfo b = vertical ? MakeV(0) : MakeH(0);
    int across = vertical ? 508 : 108;
    auto at = [&](int along) {
      if (vertical)
        Mouse(across, along, true);
      else
        Mouse(along, across, true);
    };
    at(116 + 5);   // on the thumb, 5 pixels in
    Poll(b);
    struct Step {
      int along;
      int16_t thumb;
      int32_t value;
    } steps[] = {{0, 116, 0}, {200, 195, 32}, {639, 366, 100}, {300, 295, 72}, {1, 116, 0}};
    for (const Step& s : steps) {
      at(s.along);
      Poll(b);
      EXPECT_EQ(b.Thumb, s.thumb) << "to " << s.along;
      EXPECT_EQ(b.Value, s.value) << "to " << s.along;
      // The other axis is locked where the press was.
      int16_t x, y;
      Where(x, y);
      EXPECT_EQ(vertical ? x : y, across);
      EXPECT_EQ(vertical ? y : x, s.thumb + 5) << "pointer range, to " << s.along;
    }
    at(300);
    Poll(b);
    if (vertical)
      Mouse(across, 300, false);
    else
      Mouse(300, across, false);
    Poll(b);
    for (auto [hx, hy] : {std::pair{0, 0}, std::pair{639, 479}}) {
      pc::MouseHostMove(hx, hy);
      int16_t x, y;
      Where(x, y);
      EXPECT_EQ(x, hx);
      EXPECT_EQ(y, hy);
    }
  }
}

// The thumb follows the value; the ratio is a single, so 51 / 0.4 comes out
// just under 127.5 and rounds down.
TEST_F(Bars, KeysStepPageAndJumpToTheEnds) {
  struct Case {
    bool vertical;
    int32_t start;
    std::string key;
    int32_t want;
    int16_t thumb;
  } cases[] = {
      {false, 50, kRight, 51, 243},     {false, 50, kLeft, 49, 238},
      {false, 50, kPgDn, 60, 266},      {false, 50, kPgUp, 40, 216},
      {false, 50, kCtrlRight, 60, 266}, {false, 50, kCtrlLeft, 40, 216},
      {false, 50, kCtrlDown, 60, 266},  {false, 50, kCtrlUp, 40, 216},
      {false, 50, kEnd, 100, 366},      {false, 50, kHome, 0, 116},
      {false, 95, kPgDn, 100, 366},     {false, 3, kPgUp, 0, 116},
      {false, 50, kUp, 50, 241},        {false, 50, "x", 50, 241},
      {true, 50, kDown, 51, 243},       {true, 50, kUp, 49, 238},
      {true, 50, kRight, 50, 241},      {true, 50, kEnd, 100, 366},
      {true, 50, kHome, 0, 116},        {true, 50, kCtrlDown, 60, 266},
  };
  for (const Case& c : cases) {
    ScrollBarInfo b = c.vertical ? MakeV(c.start) : MakeH(c.start);
    Poll(b, c.key);
    EXPECT_EQ(b.Value, c.want) << (c.vertical ? "V " : "H ") << c.start << " key "
                               << int(uint8_t(c.key.back()));
    EXPECT_EQ(b.Thumb, c.thumb) << (c.vertical ? "V " : "H ") << c.start << " key "
                                << int(uint8_t(c.key.back()));
  }
}

TEST_F(Bars, EndAndHomeAreClampedToTheRange) {
  ScrollBarInfo b = MakeH(0);
  b.Min = -40000, b.Max = 40000;
  b.Ratio = float(ScrollRatio(b.X1, b.X2, b.Min, b.Max));
  Poll(b, kEnd);
  EXPECT_EQ(b.Value, 32767);
  Poll(b, kHome);
  EXPECT_EQ(b.Value, -32768);
  b.Min = 10, b.Max = 20;
  b.Ratio = float(ScrollRatio(b.X1, b.X2, b.Min, b.Max));
  Poll(b, kEnd);
  EXPECT_EQ(b.Value, 20);
  Poll(b, kHome);
  EXPECT_EQ(b.Value, 10);
}

TEST_F(Bars, ClickOutsideReportsThousandAndLeavesTheBar) {
  struct Case {
    int x, y;
  } cases[] = {{99, 108}, {400, 108}, {200, 99}, {200, 117}, {0, 0}};
  for (const Case& c : cases) {
    ScrollBarInfo b = MakeH(30);
    b.Focus = -1;
    Poll(b);   // idle: the thumb shows its blink pattern
    int16_t thumb = b.Thumb;
    Mouse(c.x, c.y, true);
    EXPECT_EQ(Poll(b), kClickOutside) << c.x << "," << c.y;
    EXPECT_EQ(b.Value, 30);
    EXPECT_EQ(b.Thumb, thumb);
    // The blink pattern is gone: the face is plain.
    for (int x = thumb + 2; x <= thumb + 13; ++x)
      for (int y = 102; y <= 113; ++y) ASSERT_EQ(GetPixelColor(int16_t(x), int16_t(y)), kFace);
    Mouse(c.x, c.y, false);
    Poll(b);
  }
}

TEST_F(Bars, FocusedIdleThumbBlinksACheckerEveryNineTicks) {
  for (bool vertical : {false, true}) {
    ScrollBarInfo b = vertical ? MakeV(40) : MakeH(40);
    b.Focus = 1;
    auto checkered = [&](int16_t on) {
      for (int i = 2; i <= 13; ++i)
        for (int j = 2; j <= 13; ++j) {
          int along = b.Thumb + i;
          int across = (vertical ? b.X1 : b.Y1) + j;
          int x = vertical ? across : along, y = vertical ? along : across;
          int want = (i + j) % 2 ? on : kFace;
          if (GetPixelColor(int16_t(x), int16_t(y)) != want) return false;
        }
      return true;
    };
    Poll(b);
    EXPECT_TRUE(checkered(kDark));
    std::vector<int> flips;
    bool on = true;
    for (int tick = 1; tick <= 25; ++tick) {
      pc::AdvanceTicks(1);
      Poll(b);
      bool now = checkered(kDark);
      if (now != on) {
        flips.push_back(tick);
        on = now;
        if (!now) {
          EXPECT_TRUE(checkered(kFace));   // plain face between
        }
      }
    }
    EXPECT_EQ(flips, (std::vector<int>{10, 20})) << (vertical ? "vertical" : "horizontal");
  }
}

TEST_F(Bars, InitPlacesTheThumbFromTheValue) {
  struct Case {
    int32_t value;
    int16_t thumb;
  } cases[] = {{0, 116}, {100, 366}, {1, 118}, {50, 241}, {-20, 116}, {500, 366}};
  for (const Case& c : cases) {
    ScrollBarInfo b = MakeH();
    b.Value = c.value;
    Poll(b, "", 1);
    EXPECT_EQ(b.Thumb, c.thumb) << c.value;
    EXPECT_EQ(b.Value, c.value);   // Init only places the thumb
  }
}

// A caller that never placed the thumb: the first poll draws it, and nothing
// outside the bar changes.
TEST_F(Bars, AnUnplacedThumbIsDrawnWithoutPaintingOutsideTheBar) {
  for (bool vertical : {false, true}) {
    routines::FillRectG(0, 0, 639, 479, 5);
    ScrollBarInfo b = vertical ? MakeV() : MakeH();
    b.Value = 50;
    b.Thumb = 0;
    Planes before = Snapshot();
    Poll(b);
    EXPECT_EQ(b.Thumb, 241);
    int changed_outside = 0, x2 = b.X2, y2 = b.Y2;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if ((x < b.X1 || x > x2 || y < b.Y1 || y > y2) && PixelOf(before, x, y) != GetPixelColor(int16_t(x), int16_t(y)))
          ++changed_outside;
    EXPECT_EQ(changed_outside, 0) << (vertical ? "vertical" : "horizontal");
    // The thumb is drawn where it now stands: its outline is black.
    EXPECT_EQ(vertical ? GetPixelColor(508, 241) : GetPixelColor(241, 108), 0);
  }
}

TEST_F(Bars, ControllersLeaveThePointerShown) {
  ScrollBarInfo b = MakeH(10);
  Mouse(390, 108, true);
  Poll(b);
  EXPECT_TRUE(pc::MousePointer().visible);
  Mouse(390, 108, false);
  Poll(b, kPgDn);
  EXPECT_TRUE(pc::MousePointer().visible);
}

}  // namespace
