// The INT 33h driver: counters, limits, positions in driver units per mode,
// pointer shapes, and the host side that feeds it.
#include <gtest/gtest.h>

#include "mouse.h"
#include "pc.h"

namespace {

struct Answer {
  uint16_t ax, bx, cx, dx;
};

Answer Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.es = es;
  pc::Int(0x33, r);
  return {r.ax, r.bx, r.cx, r.dx};
}

// The screen as the video BIOS leaves it in the data area.
void SetBdaMode(uint8_t mode, uint16_t cols, uint8_t rows, uint16_t cell) {
  pc::Poke(pc::kBdaSeg, 0x49, mode);
  pc::PokeW(pc::kBdaSeg, 0x4A, cols);
  pc::Poke(pc::kBdaSeg, 0x84, uint8_t(rows - 1));
  pc::PokeW(pc::kBdaSeg, 0x85, cell);
}

void SetVga640x480() { SetBdaMode(0x12, 80, 30, 16); }

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    SetVga640x480();
  }
};

TEST(MouseDriver, NoDriverLeavesVectorSegmentZeroAndIntUnanswered) {
  pc::Config c;
  c.mouse = false;
  pc::Reset(c);
  EXPECT_EQ(pc::GetVector(0x33).seg, 0);
  EXPECT_EQ(Call(0x0000).ax, 0x0000);  // nobody turns AX into FFFFh
  pc::MouseHostMove(10, 10);
  pc::MouseHostButton(0, true);
  EXPECT_FALSE(pc::MousePointer().visible);
}

TEST_F(Mouse, ResetAnswersPresentWithThreeButtonsAndCentresPerMode) {
  struct Case {
    uint8_t mode;
    uint16_t cols;
    uint8_t rows;
    uint16_t cell;
    uint16_t x, y, max_x, max_y;
  } cases[] = {
      {0x12, 80, 30, 16, 320, 240, 639, 479},
      {0x10, 80, 25, 14, 320, 175, 639, 349},
      {0x13, 40, 25, 8, 320, 100, 638, 199},   // x doubled, so it is always even
      {0x0D, 40, 25, 8, 320, 100, 638, 199},
      {0x03, 80, 25, 16, 320, 96, 632, 192},   // text: whole 8-unit cells
      {0x03, 80, 50, 8, 320, 200, 632, 392},
      {0x01, 40, 25, 8, 320, 96, 624, 192},    // 40 columns: 16 units a column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " rows " << int(c.rows));
    SetBdaMode(c.mode, c.cols, c.rows, c.cell);
    Answer a = Call(0x0000);
    EXPECT_EQ(a.ax, 0xFFFF);
    EXPECT_EQ(a.bx, 3);
    Answer s = Call(0x0003);
    EXPECT_EQ(s.dx, c.y);
    EXPECT_EQ(s.cx, c.x);
    // Pushing the pointer far out shows the limits the reset gave.
    Call(0x0004, 0, 30000, 30000);
    s = Call(0x0003);
    EXPECT_EQ(s.cx, c.max_x);
    EXPECT_EQ(s.dx, c.max_y);
    Call(0x0004, 0, uint16_t(-5), uint16_t(-5));
    s = Call(0x0003);
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.dx, 0);
  }
}

TEST_F(Mouse, ShowHideCounter) {
  struct Case {
    const char* calls;  // s show, h hide, r reset
    bool visible;
  } cases[] = {
      {"r", false},       // reset hides
      {"rs", true},
      {"rhhs", false},    // hide twice, show once: still hidden
      {"rhhss", false},   // the reset's -1 still counts
      {"rhhsss", true},
      {"rsss", true},     // show when shown stays at 0 ...
      {"rsssh", false},   // ... so one hide hides
      {"rsrs", true},
      {"rshr", false},
      {"s", false},       // never reset: no pointer to show
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    pc::Reset();
    SetVga640x480();
    for (const char* p = c.calls; *p; ++p)
      Call(*p == 's' ? 0x0001 : *p == 'h' ? 0x0002 : 0x0000);
    EXPECT_EQ(pc::MousePointer().visible, c.visible);
  }
}

TEST_F(Mouse, LimitsSwapAndPullThePointerIn) {
  Call(0x0000);
  Call(0x0004, 0, 600, 400);
  Call(0x0007, 0, 200, 100);  // min > max: the driver swaps them
  Answer s = Call(0x0003);
  EXPECT_EQ(s.cx, 200);       // moved into range at once
  EXPECT_EQ(s.dx, 400);
  Call(0x0008, 0, 50, 10);
  s = Call(0x0003);
  EXPECT_EQ(s.dx, 50);
  Call(0x0004, 0, 0, 0);      // below the minimum
  s = Call(0x0003);
  EXPECT_EQ(s.cx, 100);
  EXPECT_EQ(s.dx, 10);
  Call(0x0004, 0, 150, 30);   // inside stays where it is put
  s = Call(0x0003);
  EXPECT_EQ(s.cx, 150);
  EXPECT_EQ(s.dx, 30);
  // A single point pins the pointer; the host cannot move it away.
  Call(0x0007, 0, 77, 77);
  Call(0x0008, 0, 88, 88);
  pc::MouseHostMove(500, 300);
  s = Call(0x0003);
  EXPECT_EQ(s.cx, 77);
  EXPECT_EQ(s.dx, 88);
  // Reset gives the whole screen back.
  Call(0x0000);
  pc::MouseHostMove(639, 479);
  s = Call(0x0003);
  EXPECT_EQ(s.cx, 639);
  EXPECT_EQ(s.dx, 479);
}

TEST_F(Mouse, HostPositionIsClippedToLimitsBeforeAnyReset) {
  // Limits come from the mode when they are first needed.
  pc::MouseHostMove(5000, 5000);
  Answer s = Call(0x0003);
  EXPECT_EQ(s.cx, 639);
  EXPECT_EQ(s.dx, 479);
}

TEST_F(Mouse, PressAndReleaseCountsAndLastPositions) {
  Call(0x0000);
  pc::MouseHostMove(10, 20);
  pc::MouseHostButton(0, true);
  pc::MouseHostButton(0, true);   // already down: no second press
  pc::MouseHostMove(30, 40);
  pc::MouseHostButton(0, false);
  pc::MouseHostMove(50, 60);
  pc::MouseHostButton(0, true);
  pc::MouseHostButton(1, true);

  Answer left = Call(0x0005, 0);
  EXPECT_EQ(left.ax, 3);          // left and right are down now
  EXPECT_EQ(left.bx, 2);
  EXPECT_EQ(left.cx, 50);         // where the last press happened
  EXPECT_EQ(left.dx, 60);
  left = Call(0x0005, 0);
  EXPECT_EQ(left.bx, 0);          // reading the count clears it
  EXPECT_EQ(left.cx, 50);         // the position stays

  Answer rel = Call(0x0006, 0);
  EXPECT_EQ(rel.bx, 1);
  EXPECT_EQ(rel.cx, 30);
  EXPECT_EQ(rel.dx, 40);
  EXPECT_EQ(Call(0x0006, 0).bx, 0);

  Answer right = Call(0x0005, 1);
  EXPECT_EQ(right.bx, 1);
  EXPECT_EQ(right.cx, 50);
  EXPECT_EQ(Call(0x0005, 2).bx, 0);  // middle never pressed

  pc::MouseHostButton(2, true);
  EXPECT_EQ(Call(0x0003).bx, 7);
  Answer bad = Call(0x0005, 9);      // no such button: nothing counted
  EXPECT_EQ(bad.ax, 7);
  EXPECT_EQ(bad.bx, 0);

  Call(0x0000);                      // reset clears the counters
  EXPECT_EQ(Call(0x0006, 0).bx, 0);
  EXPECT_EQ(Call(0x0005, 2).bx, 0);
}

TEST_F(Mouse, TextModeUsesEightUnitCells) {
  struct Case {
    uint16_t cols;
    uint8_t rows;
    uint16_t cell;
    int px, py;       // host picture pixel
    uint16_t x, y;    // driver position
    int view_x, view_y;
  } cases[] = {
      {80, 25, 16, 0, 0, 0, 0, 0, 0},
      {80, 25, 16, 7, 15, 0, 0, 0, 0},
      {80, 25, 16, 8, 16, 8, 8, 8, 16},
      {80, 25, 16, 639, 399, 632, 192, 632, 384},
      {80, 43, 8, 100, 100, 96, 96, 96, 96},
      {80, 25, 14, 27, 29, 24, 16, 24, 28},
      {40, 25, 8, 12, 9, 16, 8, 8, 8},   // column 1 of 40 is 16 units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << "x" << int(c.rows) << " at " << c.px << "," << c.py);
    SetBdaMode(c.cols == 40 ? 0x01 : 0x03, c.cols, c.rows, c.cell);
    Call(0x0000);
    Call(0x0001);
    pc::MouseHostMove(c.px, c.py);
    Answer s = Call(0x0003);
    EXPECT_EQ(s.cx, c.x);
    EXPECT_EQ(s.dx, c.y);
    pc::PointerView v = pc::MousePointer();
    EXPECT_TRUE(v.visible);
    EXPECT_FALSE(v.graphics);
    EXPECT_EQ(v.x, c.view_x);
    EXPECT_EQ(v.y, c.view_y);
  }
  // A position set between cells is reported as the cell it lies in.
  SetBdaMode(0x03, 80, 25, 16);
  Call(0x0000);
  Call(0x0004, 0, 83, 21);
  Answer s = Call(0x0003);
  EXPECT_EQ(s.cx, 80);
  EXPECT_EQ(s.dx, 16);
}

TEST_F(Mouse, GraphicsModesScaleToThe640Screen) {
  struct Case {
    uint8_t mode;
    uint16_t cols;
    int px, py;
    uint16_t x, y;
  } cases[] = {
      {0x12, 80, 123, 456, 123, 456},
      {0x10, 80, 639, 349, 639, 349},
      {0x13, 40, 159, 100, 318, 100},
      {0x04, 40, 319, 199, 638, 199},
      {0x06, 80, 601, 150, 601, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
    SetBdaMode(c.mode, c.cols, 25, 8);
    Call(0x0000);
    Call(0x0001);
    pc::MouseHostMove(c.px, c.py);
    Answer s = Call(0x0003);
    EXPECT_EQ(s.cx, c.x);
    EXPECT_EQ(s.dx, c.y);
    pc::PointerView v = pc::MousePointer();
    EXPECT_TRUE(v.graphics);
    EXPECT_EQ(v.x, c.px);  // back in picture pixels for the front end
    EXPECT_EQ(v.y, c.py);
  }
}

TEST_F(Mouse, GraphicsPointerShapeIsReadFromEsDx) {
  uint8_t bytes[64];
  for (int i = 0; i < 64; ++i) bytes[i] = uint8_t(i * 7 + 3);
  pc::WriteBlock(0x2345, 0x0100, bytes);
  Call(0x0000);
  Call(0x0009, uint16_t(-2), 5, 0x0100, 0x2345);
  pc::PointerView v = pc::MousePointer();
  EXPECT_EQ(v.hot_x, -2);
  EXPECT_EQ(v.hot_y, 5);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(v.screen_mask[i], bytes[2 * i] | bytes[2 * i + 1] << 8) << i;
    EXPECT_EQ(v.cursor_mask[i], bytes[32 + 2 * i] | bytes[33 + 2 * i] << 8) << i;
  }
  // Reset brings the default arrow back.
  Call(0x0000);
  v = pc::MousePointer();
  EXPECT_NE(v.screen_mask[0], bytes[0] | bytes[1] << 8);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.screen_mask[i] & v.cursor_mask[i], 0) << i;
}

TEST_F(Mouse, TextPointerMasks) {
  SetBdaMode(0x03, 80, 25, 16);
  Call(0x0000);
  Call(0x000A, 0, 0x00FF, 0x4E00);
  pc::PointerView v = pc::MousePointer();
  EXPECT_EQ(v.text_screen_mask, 0x00FF);
  EXPECT_EQ(v.text_cursor_mask, 0x4E00);
  Call(0x0000);
  v = pc::MousePointer();
  EXPECT_EQ(v.text_screen_mask, 0x77FF);
  EXPECT_EQ(v.text_cursor_mask, 0x7700);
}

TEST_F(Mouse, MotionCountersFollowTheMickeyRatio) {
  Call(0x0000);
  pc::MouseHostMove(100, 100);
  Call(0x000B);  // the first move from the centre counts too; start clean
  pc::MouseHostMove(116, 108);
  Answer m = Call(0x000B);
  EXPECT_EQ(m.cx, 16);        // 8 mickeys per 8 pixels across
  EXPECT_EQ(m.dx, 16);        // 16 per 8 down
  m = Call(0x000B);
  EXPECT_EQ(m.cx, 0);         // cleared by reading
  EXPECT_EQ(m.dx, 0);
  pc::MouseHostMove(100, 100);
  m = Call(0x000B);
  EXPECT_EQ(int16_t(m.cx), -16);
  EXPECT_EQ(int16_t(m.dx), -16);

  Call(0x000F, 0, 5, 5);      // the sensitivity VLX hands over by default
  for (int i = 1; i <= 8; ++i) pc::MouseHostMove(100 + i, 100);
  m = Call(0x000B);
  EXPECT_EQ(m.cx, 5);         // one-pixel steps add up, no eighth is lost
  Call(0x000F, 0, 0, 0);      // a zero ratio keeps the old one
  pc::MouseHostMove(116, 100);
  EXPECT_EQ(Call(0x000B).cx, 5);
  // Motion is counted even where the limits stop the pointer.
  Call(0x0007, 0, 116, 116);
  pc::MouseHostMove(132, 100);
  EXPECT_EQ(Call(0x000B).cx, 10);
  EXPECT_EQ(Call(0x0003).cx, 116);
}

TEST_F(Mouse, SensitivityIsKeptAndVersionAnswers) {
  Answer s = Call(0x001B);
  EXPECT_EQ(s.bx, 50);
  EXPECT_EQ(s.cx, 50);
  EXPECT_EQ(s.dx, 50);
  Call(0x001A, 20, 70, 300);
  s = Call(0x001B);
  EXPECT_EQ(s.bx, 20);
  EXPECT_EQ(s.cx, 70);
  EXPECT_EQ(s.dx, 100);       // above the range: clipped
  Answer v = Call(0x0024);
  EXPECT_GE(v.bx >> 8, 6);    // a driver new enough for functions 1Ah-24h
  Answer r = Call(0x0021);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 3);
  EXPECT_FALSE(pc::MousePointer().visible);
  Answer odd = Call(0x0077, 1, 2, 3);  // not a driver function: untouched
  EXPECT_EQ(odd.ax, 0x0077);
  EXPECT_EQ(odd.bx, 1);
  EXPECT_EQ(odd.cx, 2);
  EXPECT_EQ(odd.dx, 3);
}

// The front end delivers pending host input when the program polls the mouse.
int g_poll_calls = 0;
int g_idle_calls = 0;
void DeliverMove() {
  ++g_poll_calls;
  if (g_poll_calls == 1) pc::MouseHostMove(200, 300);
  if (g_poll_calls == 3) pc::MouseHostButton(1, true);
}
void CountIdle(pc::IdleKind kind) {
  if (kind == pc::IdleKind::InputPoll) ++g_idle_calls;
}

TEST_F(Mouse, PollingDeliversHostInputAndIdlesWhenNothingCame) {
  Call(0x0000);
  g_poll_calls = g_idle_calls = 0;
  pc::SetInputPollHook(DeliverMove);
  pc::SetIdleHook(CountIdle);
  Answer s = Call(0x0003);
  EXPECT_EQ(s.cx, 200);       // the move arrived within this very call
  EXPECT_EQ(s.dx, 300);
  EXPECT_EQ(g_idle_calls, 0);
  Call(0x0003);               // nothing new: time passes
  EXPECT_EQ(g_idle_calls, 1);
  EXPECT_EQ(Call(0x0005, 1).bx, 1);
  EXPECT_EQ(g_idle_calls, 1);
  Call(0x000B);
  Call(0x0006, 1);
  EXPECT_EQ(g_idle_calls, 3);
  // Functions that do not read the mouse are no polls.
  Call(0x0001);
  Call(0x0004, 0, 1, 1);
  EXPECT_EQ(g_poll_calls, 5);
}

}  // namespace
