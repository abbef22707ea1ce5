// Image-buffer sizes per video mode, and the cursor blink of the text controls.
#include <gtest/gtest.h>

#include <cstdint>

#include "formrt/editform_blink.h"
#include "formrt/garraysz.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace {

using namespace formrt;

void BiosMode(int mode) {
  pc::Regs r;
  r.ax = uint16_t(mode);
  pc::Int(0x10, r);
}

TEST(GArraySize, BytesPerModeFollowTheImageLayout) {
  struct Case {
    pc::Adapter adapter;
    int ega_kb;
    int mode;
    int16_t x1, y1, x2, y2;
    int32_t want;
  } cases[] = {
      // 80 bytes x 4 planes x 350 rows + the header.
      {pc::Adapter::Ega, 256, 0x10, 0, 0, 639, 349, 112004},
      // A 64 KB EGA keeps two planes in the 640 x 350 colour mode.
      {pc::Adapter::Ega, 64, 0x10, 0, 0, 639, 349, 56004},
      {pc::Adapter::Ega, 128, 0x10, 0, 0, 639, 349, 112004},
      {pc::Adapter::Vga, 256, 0x12, 0, 0, 7, 0, 8},
      {pc::Adapter::Vga, 256, 0x12, 0, 0, 8, 0, 12},       // a ninth pixel takes a byte per plane
      {pc::Adapter::Vga, 256, 0x12, 10, 20, 10, 20, 8},    // one pixel
      {pc::Adapter::Vga, 256, 0x0D, 0, 0, 319, 199, 32004},
      {pc::Adapter::Vga, 256, 0x0E, 0, 0, 15, 1, 20},
      {pc::Adapter::EgaMono, 256, 0x0F, 0, 0, 639, 349, 56004},
      {pc::Adapter::Vga, 256, 0x04, 0, 0, 3, 0, 5},        // 2 bits a pixel, one plane
      {pc::Adapter::Vga, 256, 0x04, 0, 0, 4, 0, 6},
      {pc::Adapter::Vga, 256, 0x13, 0, 0, 9, 1, 24},       // a byte a pixel
      {pc::Adapter::Vga, 256, 0x03, 0, 0, 7, 0, 5},        // any other mode: 1 bit, 1 plane
      {pc::Adapter::Vga, 256, 0x12, 5, 5, 4, 4, 4},        // nothing inside
      {pc::Adapter::Vga, 256, 0x12, 100, 0, 0, 10, 4},     // inverted width
  };
  for (const Case& c : cases) {
    pc::Config config;
    config.adapter = c.adapter;
    config.ega_kb = c.ega_kb;
    pc::Reset(config);
    BiosMode(c.mode);
    ASSERT_EQ(pc::VgaMode().mode, c.mode);
    EXPECT_EQ(GArraySize(c.x1, c.y1, c.x2, c.y2), c.want)
        << "mode " << c.mode << " " << c.ega_kb << " KB (" << c.x1 << "," << c.y1 << ")-(" << c.x2
        << "," << c.y2 << ")";
  }
}

TEST(GArraySize, HugeRectanglesSaturate) {
  pc::Reset();
  BiosMode(0x13);
  EXPECT_EQ(GArraySize(-32768, -32768, 32767, 32767), INT32_MAX);
}

// ---- Cursor blink --------------------------------------------------------------
class Blink : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    BiosMode(0x12);
    // Only the test moves the clock.
    pc::SetTickReadHook(nullptr);
  }
  // Pixels of the 8-wide bar at (X, Y) of the given height that are lit.
  static int LitInBar(int x, int y, int height) {
    int n = 0;
    for (int r = y - height; r <= y - 1; ++r)
      for (int c = x; c <= x + 7; ++c) n += routines::GetPixelColor(int16_t(c), int16_t(r)) != 0;
    return n;
  }
  static int LitAround(int x, int y, int height) {
    int n = 0;
    for (int r = y - height - 2; r <= y + 1; ++r)
      for (int c = x - 2; c <= x + 9; ++c) n += routines::GetPixelColor(int16_t(c), int16_t(r)) != 0;
    return n;
  }
};

TEST_F(Blink, ForcedToggleFlipsStateAndTheNextRegularCallTogglesAtOnce) {
  int16_t state = 0;
  BlinkCursor(40, 100, 14, state, -1);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(LitInBar(40, 100, 14), 8 * 14);
  EXPECT_EQ(LitAround(40, 100, 14), 8 * 14);   // nothing outside the bar
  BlinkCursor(40, 100, 14, state, 4);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(LitAround(40, 100, 14), 0);        // XOR took it away again
}

TEST_F(Blink, RegularRateTogglesOnceEachTimeTheCountWraps) {
  int16_t state = 0;
  int rate = 4;
  // Bring the phase to a known place: 0 after a wrap.
  while (routines::BiosTicks() % rate != rate - 1) pc::AdvanceTicks(1);
  BlinkCursor(8, 50, 2, state, int16_t(rate));
  int toggles = 0;
  int16_t last = state;
  for (int tick = 0; tick < 3 * rate; ++tick) {
    pc::AdvanceTicks(1);
    BlinkCursor(8, 50, 2, state, int16_t(rate));
    BlinkCursor(8, 50, 2, state, int16_t(rate));   // a second poll in the same tick does nothing
    if (state != last) {
      ++toggles;
      EXPECT_EQ(routines::BiosTicks() % rate, 0) << "toggled away from the wrap";
      last = state;
    }
  }
  EXPECT_EQ(toggles, 3);
  EXPECT_EQ(LitInBar(8, 50, 2), state ? 16 : 0);
}

TEST_F(Blink, CursorColourWordDecidesTheOperation) {
  // On a white field the engine uses XOR 15, so the bar shows black there.
  routines::FillRectG(0, 0, 30, 30, 15);
  CursorColorOp() = routines::kOpXor | 15;
  int16_t state = 0;
  BlinkCursor(8, 20, 4, state, -1);
  EXPECT_EQ(routines::GetPixelColor(8, 19), 0);
  EXPECT_EQ(routines::GetPixelColor(15, 16), 0);
  EXPECT_EQ(routines::GetPixelColor(16, 16), 15);
  EXPECT_EQ(routines::GetPixelColor(8, 15), 15);
}

TEST_F(Blink, TheFirstCallShowsTheCursorAndAnyOnValueTurnsOff) {
  int16_t state = 0;
  BlinkCursor(8, 50, 2, state, 4);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(LitInBar(8, 50, 2), 16);
  int16_t on = 1;   // a caller's plain "true"
  BlinkCursor(8, 50, 2, on, -1);
  EXPECT_EQ(on, 0);
}

TEST_F(Blink, RateZeroNeverToggles) {
  int16_t state = 0;
  for (int i = 0; i < 20; ++i) {
    pc::AdvanceTicks(1);
    BlinkCursor(8, 50, 2, state, 0);
  }
  EXPECT_EQ(state, 0);
  EXPECT_EQ(LitAround(8, 50, 2), 0);
}

}  // namespace
