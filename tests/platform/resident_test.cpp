// A resident program's timer hook keeps away from BIOS calls in progress; the
// foreground polling the keyboard must still leave it turns.
#include <gtest/gtest.h>

#include "pc.h"

namespace {

TEST(Resident, TimerHookGetsTurnsWhileTheForegroundPollsTheKeyboard) {
  pc::Reset();
  bool in_bios = false;
  int turns = 0, ticks = 0;
  pc::FarPtr old16 = pc::GetVector(0x16), old8 = pc::GetVector(0x08);
  pc::SetVector(0x16, pc::NewHandler([&, old16](pc::Regs& r) {
    in_bios = true;
    pc::CallFar(old16, r);
    in_bios = false;
  }));
  pc::SetVector(0x08, pc::NewHandler([&, old8](pc::Regs& r) {
    pc::CallFar(old8, r);
    ++ticks;
    if (!in_bios) ++turns;
  }));
  for (int i = 0; i < 2000; ++i) {
    pc::Regs r;
    r.ah = 0x01;
    pc::Int(0x16, r);
    ASSERT_TRUE(r.flags & pc::kFlagZF);  // no key
  }
  EXPECT_GT(ticks, 50);
  EXPECT_EQ(turns, ticks);
}

}  // namespace
