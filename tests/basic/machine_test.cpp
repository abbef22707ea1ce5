// INKEY$, BEEP, SOUND, TIMER and END with its exit hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/machine.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/timer.h"

namespace {

void SetTickCount(uint32_t ticks) {
  pc::Regs r;
  r.ah = 0x01;
  r.cx = uint16_t(ticks >> 16);
  r.dx = uint16_t(ticks);
  pc::Int(0x1A, r);
}

void Type(pc::Key k) {
  pc::KeyEvent(k, true);
  pc::KeyEvent(k, false);
  pc::SafePoint();
}

TEST(Inkey, GivesNothingAPlainKeyOrAnExtendedPairAndNeverWaits) {
  pc::Reset();
  uint32_t t0 = pc::BiosTickCount();
  EXPECT_EQ(basic::Inkey(), "");
  EXPECT_LE(pc::BiosTickCount() - t0, 1u);
  Type(0x1E);          // A
  Type(0x3B);          // F1
  Type(pc::kExtended | 0x48);   // grey Up
  Type(0x01);          // Esc
  EXPECT_EQ(basic::Inkey(), "a");
  EXPECT_EQ(basic::Inkey(), std::string("\0;", 2));
  EXPECT_EQ(basic::Inkey(), std::string("\0H", 2));
  EXPECT_EQ(basic::Inkey(), "\x1b");
  EXPECT_EQ(basic::Inkey(), "");
}

TEST(Speaker, BeepAndSoundAreLoggedTones) {
  pc::Reset();
  basic::BeepStmt();
  ASSERT_EQ(pc::ToneLog().size(), 1u);
  basic::Sound(440, 9.1);   // about half a second
  ASSERT_EQ(pc::ToneLog().size(), 2u);
  const pc::Tone& t = pc::ToneLog()[1];
  EXPECT_NEAR(t.hz, 440, 0.5);
  double ticks = double(t.duration_us) * pc::kTickHz / 1e6;
  EXPECT_GE(ticks, 9.1 - 1);
  EXPECT_LE(ticks, 9.1 + 1);
  EXPECT_EQ(pc::In(0x61) & 3, 0) << "the speaker is off again";
}

TEST(Speaker, SoundOutOfRangeDoesNothingAndDurationZeroStops) {
  pc::Reset();
  const double bad[][2] = {{36, 5}, {32768, 5}, {440, -1}, {440, 65536}};
  for (const auto& b : bad) basic::Sound(b[0], b[1]);
  EXPECT_TRUE(pc::ToneLog().empty());
  // A tone a program left sounding on channel 2 is stopped by SOUND f, 0.
  pc::Out(0x43, 0xB6);
  pc::Out(0x42, 0x00);
  pc::Out(0x42, 0x10);
  pc::Out(0x61, uint8_t(pc::In(0x61) | 3));
  ASSERT_EQ(pc::ToneLog().size(), 1u);
  basic::Sound(440, 0);
  EXPECT_EQ(pc::In(0x61) & 3, 0);
  EXPECT_GT(pc::ToneLog()[0].duration_us, 0u);
}

TEST(Speaker, ASoundAcrossMidnightEndsOnTime) {
  pc::Reset();
  SetTickCount(pc::kTicksPerDay - 2);
  basic::Sound(1000, 5);
  ASSERT_EQ(pc::ToneLog().size(), 1u);
  double ticks = double(pc::ToneLog()[0].duration_us) * pc::kTickHz / 1e6;
  EXPECT_GE(ticks, 4);
  EXPECT_LE(ticks, 6);
}

TEST(Timer, SecondsSinceMidnightFromTheTickCount) {
  pc::Reset();
  struct Case {
    uint32_t ticks;
    double seconds;
  } cases[] = {{0, 0}, {18, 18 / pc::kTickHz}, {655200, 655200 / pc::kTickHz},
               {pc::kTicksPerDay - 1, (pc::kTicksPerDay - 1) / pc::kTickHz}};
  for (const Case& c : cases) {
    SetTickCount(c.ticks);
    EXPECT_NEAR(basic::Timer(), c.seconds, 1.01 / pc::kTickHz) << c.ticks;
  }
}

TEST(End, RunsTheExitHooksLastFirstOnceAndEndsWithTheCode) {
  pc::Reset();
  std::vector<int> ran;
  basic::AtExit([&] { ran.push_back(1); });
  basic::AtExit([&] { ran.push_back(2); });
  int code = -1;
  try {
    basic::End(7);
  } catch (const pc::dos::ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 7);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  try {
    basic::End(0);
  } catch (const pc::dos::ProgramExit&) {
  }
  EXPECT_EQ(ran.size(), 2u);
}

}  // namespace
