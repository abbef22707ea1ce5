// INKEY$, BEEP, SOUND, TIMER and END with its exit hooks.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "basic/machine.h"
#include "common/bios_clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/pc.h"
#include "platform/timer.h"

namespace {

using testmachine::SetTickCount;

// Drives the keyboard, speaker, timer and program-end calls of the BASIC runtime on a simulated
// PC, and checks them against the machine's ports, tone log and tick count. Tests that touch the
// machine begin with pc::Reset, so no key, tone or tick carries over. Keys go in as press and
// release, followed by a safe point that lets the machine take them before Inkey asks. Program
// endings run through DOS Exec, whose result is the exit code.
void Type(pc::Key k) {
  pc::KeyEvent(k, true);
  pc::KeyEvent(k, false);
  pc::SafePoint();
}

TEST(Inkey, GivesNothingAPlainKeyOrAnExtendedPairAndNeverWaits) {
  pc::Reset();
  uint32_t t0 = pc::BiosTickCount();
  EXPECT_EQ(basic::Inkey(), "");
  // The unsigned difference allows one tick to fall by chance; more would mean that the empty read
  // had waited.
  EXPECT_LE(pc::BiosTickCount() - t0, 1u);
  Type(0x1E);          // A
  Type(0x3B);          // F1
  Type(pc::kExtended | 0x48);   // grey Up
  Type(0x01);          // Esc
  EXPECT_EQ(basic::Inkey(), "a");
  // The length 2 is needed because the text begins with a NUL, where a plain literal would end.
  EXPECT_EQ(basic::Inkey(), std::string("\0;", 2));
  EXPECT_EQ(basic::Inkey(), std::string("\0H", 2));
  EXPECT_EQ(basic::Inkey(), "\x1b");
  EXPECT_EQ(basic::Inkey(), "");
  // Ctrl+Up and Ctrl+Down, grey or on the keypad, which the old keyboard
  // services drop; grey Enter comes as Enter.
  struct Case {
    pc::Key key;
    std::string want;
  } cases[] = {{pc::kExtended | 0x48, std::string("\0\x8D", 2)}, {0x48, std::string("\0\x8D", 2)},
               {pc::kExtended | 0x50, std::string("\0\x91", 2)}, {0x50, std::string("\0\x91", 2)}};
  for (const Case& c : cases) {
    // Ctrl stays down around the whole keystroke and is released before the check, so the next
    // case does not start with it held.
    pc::KeyEvent(0x1D, true);
    Type(c.key);
    pc::KeyEvent(0x1D, false);
    EXPECT_EQ(basic::Inkey(), c.want) << std::hex << c.key;
  }
  Type(pc::kExtended | 0x1C);
  EXPECT_EQ(basic::Inkey(), "\r");
}

// Characters above 127 are codes, not negative numbers, which would read as
// extended keys.
TEST(Inkey, KeyCodesOfItsTexts) {
  EXPECT_EQ(basic::InkeyCode(""), 0);
  EXPECT_EQ(basic::InkeyCode("a"), 97);
  EXPECT_EQ(basic::InkeyCode("\xE9"), 233);
  // A pair led by NUL gives its second byte negated: H is 72, hence -72.
  EXPECT_EQ(basic::InkeyCode(std::string("\0H", 2)), -72);
  EXPECT_EQ(basic::InkeyCode(std::string("\0\x84", 2)), -132);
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
  // Bits 0 and 1 of port 61h gate timer channel 2 and the speaker, so both must be clear.
  EXPECT_EQ(pc::In(0x61) & 3, 0) << "the speaker is off again";
}

TEST(Speaker, SoundOutOfRangeDoesNothingAndDurationZeroStops) {
  pc::Reset();
  // Each pair breaks one limit and keeps the other value valid, so a failure points at one check.
  const double bad[][2] = {{36, 5}, {32768, 5}, {440, -1}, {440, 65536}};
  for (const auto& b : bad) basic::Sound(b[0], b[1]);
  EXPECT_TRUE(pc::ToneLog().empty());
  // A tone a program left sounding on channel 2 is stopped by SOUND f, 0.
  pc::Out(0x43, 0xB6);
  // The divisor goes in low byte first: 1000h is 4096, a tone of about 291 Hz.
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
  // Two ticks are left in the day, so a sound of five ticks runs past the point where the count
  // returns to 0.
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

TEST(End, EndsTheProgramWithItsCodeAfterItsExitHooksRanLastFirst) {
  pc::Reset();
  static std::vector<int> ran;
  ran.clear();
  struct Case {
    const char* name;
    std::function<int(const std::string&)> entry;
    int code;
  } cases[] = {
      {"ENDS", [](const std::string&) -> int {
         basic::AtExit([] { ran.push_back(1); });
         basic::AtExit([] { ran.push_back(2); });
         // End leaves by unwinding, so no return follows and the lambda has to spell out its int
         // result.
         basic::End(7);
       }, 7},
      {"RETURNS", [](const std::string&) {
         basic::AtExit([] { ran.push_back(3); });
         return 4;
       }, 4},
      {"EXITS", [](const std::string&) {
         basic::AtExit([] { ran.push_back(5); });
         pc::Regs r;
         // AH 4Ch ends the program directly with AL as its code, here 9; the hook must run on this
         // way out too.
         r.ax = 0x4C09;
         pc::Int(0x21, r);
         return 0;
       }, 9},
  };
  for (const Case& c : cases) pc::dos::RegisterProgram(c.name, c.entry);
  for (const Case& c : cases) EXPECT_EQ(pc::dos::Exec(c.name, ""), c.code) << c.name;
  // 2 before 1 shows the reverse order; 3 and 5 appearing once show that one program's hooks do
  // not run again at the end of the next.
  EXPECT_EQ(ran, (std::vector<int>{2, 1, 3, 5}));
  // Outside a program nothing is kept, and END still unwinds.
  basic::AtExit([] { ran.push_back(99); });
  EXPECT_THROW(basic::End(1), pc::dos::ProgramExit);
  EXPECT_EQ(ran.size(), 4u);
}

}  // namespace
