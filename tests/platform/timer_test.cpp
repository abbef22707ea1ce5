// The clock, the PIT and the speaker: virtual and wall time, the BIOS tick
// and its interrupts, INT 1Ah, counter read-back, port 61h and tones.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <utility>

#include "pc.h"
#include "timer.h"

namespace {

// The tests read two fields in this segment: the tick count at 6Ch and the midnight flag at 70h.
// Reading either with Peek counts as a wait, so it may itself move virtual time on.
constexpr uint16_t kBda = 0x40;
// One tick in microseconds, about 54,925 at the PC's usual 18.2 ticks a second.
constexpr double kTickMicros = 1e6 / pc::kTickHz;

class Timer : public ::testing::Test {
 protected:
  // Tests here replace interrupt vectors or switch to wall time without putting them back, so each
  // one depends on this reset for a fresh start.
  void SetUp() override { pc::Reset(); }
};

// Returns the registers as the INT 1Ah handler left them, so callers read the answer from AL, CX,
// DX or the carry flag of the result.
pc::Regs Clock(uint8_t ah, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ah = ah;
  r.cx = cx;
  r.dx = dx;
  pc::Int(0x1A, r);
  return r;
}

// Function 01h takes the high word in CX and the low word in DX: 0x10FFFF goes in as CX=0x0010,
// DX=0xFFFF.
void SetCount(uint32_t count) { Clock(0x01, uint16_t(count >> 16), uint16_t(count)); }

struct WaitKind {
  const char* name;
  std::function<void()> wait;
};

// Each entry is something a program may spin on. The values read are dropped, because only the
// time that passes during the read matters.
const WaitKind kWaits[] = {
    {"input poll", [] { pc::Idle(pc::IdleKind::InputPoll); }},
    {"tick count low byte", [] { (void)pc::Peek(kBda, 0x6C); }},
    {"tick count dword", [] { (void)pc::PeekD(kBda, 0x6C); }},
    {"midnight flag", [] { (void)pc::Peek(kBda, 0x70); }},
    {"INT 1Ah 00h", [] { Clock(0x00); }},
    {"port 61h", [] { (void)pc::In(0x61); }},
    {"counter 0", [] { (void)pc::In(0x40); }},
};

TEST_F(Timer, EveryKindOfWaitMakesOneVirtualSecondGive18Or19Ticks) {
  for (const WaitKind& k : kWaits) {
    SCOPED_TRACE(k.name);
    pc::Reset();
    uint64_t start = pc::MachineMicros();
    uint32_t first = pc::BiosTickCount();
    int polls = 0;
    // The poll limit turns a stopped clock into a failure instead of a hang. It also means a wait
    // must average at least 10 microseconds to reach one second.
    while (pc::MachineMicros() - start < 1000000 && polls < 100000) {
      k.wait();
      ++polls;
    }
    ASSERT_GE(pc::MachineMicros() - start, 1000000u) << "time did not pass";
    uint32_t ticks = pc::BiosTickCount() - first;
    // A second holds about 18.2 tick periods, so 18 or 19 ticks fall in it depending on where in a
    // period it starts.
    EXPECT_GE(ticks, 18u);
    EXPECT_LE(ticks, 19u);
  }
}

TEST_F(Timer, ALoopReadingOnlyTheTickCountSeesEveryTickInTurn) {
  uint8_t last = pc::Peek(kBda, 0x6C);
  for (int change = 0; change < 40; ++change) {
    int reads = 0;
    uint8_t now;
    while ((now = pc::Peek(kBda, 0x6C)) == last && reads < 1000) ++reads;
    ASSERT_LT(reads, 1000) << "the count stood still";
    // The cast keeps the difference to eight bits, so the step from 0xFF to 0x00 also counts as 1.
    EXPECT_EQ(uint8_t(now - last), 1) << "a tick was skipped";
    last = now;
  }
}

TEST_F(Timer, ADwordReadOfTheCountNeverMixesTwoTicks) {
  // Whichever byte read a tick lands on, a whole-count read sees the count
  // before or after it, never the low byte of one and the high of the next.
  const uint32_t bases[] = {0xFF, 0xFFFF, 0x10FFFF};
  for (uint32_t base : bases)
    for (int phase = 0; phase < 4; ++phase) {
      SCOPED_TRACE(testing::Message() << std::hex << base << " phase " << phase);
      pc::Reset();
      SetCount(base);
      // Each extra read shifts where the first tick falls, so that over the phases it can land on
      // different bytes of the dword read.
      for (int i = 0; i < phase; ++i) (void)pc::Peek(kBda, 0x6C);
      uint32_t last = base;
      for (int i = 0; i < 40; ++i) {
        uint32_t v = pc::PeekD(kBda, 0x6C);
        // From base 0xFF the next count is 0x100; a torn read would give 0x1FF or 0, and both fail
        // here.
        ASSERT_TRUE(v == last || v == last + 1) << std::hex << v << " after " << last;
        last = v;
      }
      // Without this the test would pass even if no tick ever carried into the higher bytes.
      EXPECT_GT(last, base);
    }
}

TEST_F(Timer, AResidentTimerHookThatAvoidsBiosCallsRunsWhileTheForegroundPolls) {
  // The BIOS keyboard service as it polls: an empty buffer is a wait.
  pc::SetVector(0x16, pc::NewBiosHandler([](pc::Regs& r) {
    if (r.ah == 0x01) {
      pc::Idle(pc::IdleKind::InputPoll);
      pc::SetZero(r, true);
    }
  }));
  // A resident program: its INT 16h wrapper marks BIOS calls in progress and
  // its timer hook holds back during them.
  static bool in_bios;
  // Static, so the handlers can use them without capturing them. They outlive the test body, hence
  // the explicit clearing below.
  static int work, ran_in_bios;
  in_bios = false;
  work = ran_in_bios = 0;
  pc::FarPtr old16 = pc::GetVector(0x16);
  // The flag is up exactly while the old handler runs, so a timer interrupt delivered inside that
  // call would find it set.
  pc::SetVector(0x16, pc::NewHandler([old16](pc::Regs& r) {
    in_bios = true;
    pc::CallFar(old16, r);
    in_bios = false;
  }));
  pc::FarPtr old8 = pc::GetVector(0x08);
  // The old handler is chained first, so the count is already updated when the hook looks at the
  // flag.
  pc::SetVector(0x08, pc::NewHandler([old8](pc::Regs& r) {
    pc::CallFar(old8, r);
    if (in_bios)
      ++ran_in_bios;
    else
      ++work;
  }));
  uint32_t first = pc::BiosTickCount();
  for (int i = 0; i < 200; ++i) {
    pc::Regs r;
    r.ah = 0x01;
    pc::Int(0x16, r);
  }
  uint32_t ticks = pc::BiosTickCount() - first;
  EXPECT_GT(ticks, 0u);
  // Time passes only within the keyboard call, yet its ticks must reach the hook after the wrapper
  // has cleared the flag, with none lost or merged.
  EXPECT_EQ(ran_in_bios, 0);
  EXPECT_EQ(uint32_t(work), ticks) << "every tick must give the hook its turn";
}

TEST_F(Timer, EachTickRunsInt1CAndAcknowledgesTheController) {
  static int user_ticks;
  user_ticks = 0;
  pc::SetVector(0x1C, pc::NewHandler([](pc::Regs&) { ++user_ticks; }));
  uint32_t first = pc::BiosTickCount();
  pc::AdvanceTicks(5);
  EXPECT_EQ(pc::BiosTickCount() - first, 5u);
  EXPECT_EQ(user_ticks, 5);
  // Nothing left in service means the timer interrupt was acknowledged; otherwise the controller
  // would hold back further ticks.
  EXPECT_EQ(pc::PicInService(), 0);
  uint64_t t = pc::MachineMicros();
  // Zero and negative counts must return without moving time.
  pc::AdvanceTicks(0);
  pc::AdvanceTicks(-3);
  EXPECT_EQ(pc::MachineMicros(), t);
}

TEST_F(Timer, TicksWithInterruptsOffStayPendingAsOneRequest) {
  uint32_t first = pc::BiosTickCount();
  // The controller keeps one request bit per line, so three ticks with interrupts off leave a
  // single pending request. The count then rises by one and the other two ticks are lost.
  pc::Cli();
  pc::AdvanceTicks(3);
  EXPECT_EQ(pc::BiosTickCount(), first);
  EXPECT_TRUE(pc::IrqPending(0));
  pc::Sti();
  // The pending interrupt is delivered by this point, so the count is checked only after it.
  pc::SafePoint();
  EXPECT_EQ(pc::BiosTickCount(), first + 1);
  EXPECT_FALSE(pc::IrqPending(0));
}

TEST_F(Timer, MidnightWrapsTheCountAndInt1AReportsTheFlagOnce) {
  SetCount(pc::kTicksPerDay - 1);
  pc::AdvanceTicks(1);
  EXPECT_EQ(pc::BiosTickCount(), 0u);
  EXPECT_EQ(pc::Peek(kBda, 0x70), 1);
  // Function 00h returns the flag in AL and clears it, so the second call must report 0. DX may
  // already be 1 because asking for the time is itself a wait.
  pc::Regs r = Clock(0x00);
  EXPECT_EQ(r.cx, 0);
  EXPECT_LE(r.dx, 1);
  EXPECT_NE(r.al, 0);
  EXPECT_EQ(Clock(0x00).al, 0);
  // Setting the count clears a pending flag too.
  SetCount(pc::kTicksPerDay - 1);
  pc::AdvanceTicks(1);
  SetCount(100);
  EXPECT_EQ(Clock(0x00).al, 0);
}

TEST_F(Timer, TheClockStartsAtTheFixedDateAndRunsOnThroughMidnight) {
  // Ten in the morning as a tick count, allowed to be off by one tick.
  EXPECT_NEAR(pc::BiosTickCount() / pc::kTickHz, 10 * 3600.0, 1 / pc::kTickHz);
  // Clock functions 02h to 05h work in BCD, so 0x10 is ten o'clock and 0x19, 0x94 is 1994.
  pc::Regs t = Clock(0x02);
  EXPECT_EQ(t.ch, 0x10);
  EXPECT_EQ(t.cl, 0x00);
  EXPECT_FALSE(pc::Carry(t));
  pc::Regs d = Clock(0x04);
  EXPECT_EQ(d.ch, 0x19);
  EXPECT_EQ(d.cl, 0x94);
  EXPECT_EQ(d.dh, 0x06);
  EXPECT_EQ(d.dl, 0x01);
  // 23:59:58 on 30 June, then a few seconds: 1 July.
  pc::Regs set;
  set.ah = 0x05;
  set.cx = 0x1994;
  set.dx = 0x0630;
  pc::Int(0x1A, set);
  EXPECT_FALSE(pc::Carry(set));
  set.ah = 0x03;
  set.cx = 0x2359;
  set.dh = 0x58;
  pc::Int(0x1A, set);
  EXPECT_FALSE(pc::Carry(set));
  // This is 72 ticks, about 3.95 seconds, so 23:59:58 becomes roughly 00:00:02. The check on the
  // seconds accepts 1 to 3.
  pc::AdvanceTicks(int(4 * pc::kTickHz));
  d = Clock(0x04);
  EXPECT_EQ(d.dh, 0x07);
  EXPECT_EQ(d.dl, 0x01);
  t = Clock(0x02);
  EXPECT_EQ(t.ch, 0x00);
  EXPECT_EQ(t.cl, 0x00);
  EXPECT_GE(t.dh, 0x01);
  EXPECT_LE(t.dh, 0x03);
}

TEST_F(Timer, BadRealTimeClockValuesAreRefused) {
  struct Case {
    uint8_t ah;
    uint16_t cx, dx;
  };
  // In order: hour 24, minute 60, second 60, an hour that is not BCD, month 13, 31 April, day 0, a
  // year that is not BCD, and function 07h, which is answered with carry.
  const Case cases[] = {
      {0x03, 0x2400, 0x0000}, {0x03, 0x1260, 0x0000}, {0x03, 0x1200, 0x6000},
      {0x03, 0x1A00, 0x0000}, {0x05, 0x1994, 0x1301}, {0x05, 0x1994, 0x0431},
      {0x05, 0x1994, 0x0600}, {0x05, 0x19F4, 0x0601}, {0x07, 0x0000, 0x0000},
  };
  pc::Regs before = Clock(0x04);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.ah) << " " << c.cx << " " << c.dx);
    pc::Regs r = Clock(c.ah, c.cx, c.dx);
    EXPECT_TRUE(pc::Carry(r));
  }
  // A refused call must leave nothing half set: the date is unchanged and the hour is still ten.
  pc::Regs after = Clock(0x04);
  EXPECT_EQ(after.cx, before.cx);
  EXPECT_EQ(after.dx, before.dx);
  EXPECT_EQ(Clock(0x02).ch, 0x10);
}

// A control byte with only the channel in its top two bits is the latch command: 0x00 for channel
// 0, 0x80 for channel 2. The frozen count then comes out low byte first.
uint16_t LatchedCount(int ch) {
  pc::Out(0x43, uint8_t(ch << 6));
  // Read in its own statement because C++ does not fix the order in which the two sides of | are
  // evaluated.
  uint8_t lo = pc::In(uint16_t(0x40 + ch));
  return uint16_t(lo | pc::In(uint16_t(0x40 + ch)) << 8);
}

TEST_F(Timer, LatchedCountsRunDownWithMachineTime) {
  constexpr uint16_t kReload = 60000;
  pc::Out(0x43, 0x34);  // channel 0, low then high, rate generator
  pc::Out(0x40, uint8_t(kReload));
  pc::Out(0x40, uint8_t(kReload >> 8));
  uint64_t loaded = pc::MachineMicros();
  EXPECT_EQ(LatchedCount(0), kReload);  // latched before any time passed
  for (int i = 0; i < 3; ++i) pc::Idle(pc::IdleKind::Other);
  // The counter loses one per PIT clock, so 100 microseconds take off about 119. The sum holds
  // only while less than one full reload has run down.
  double expect = kReload - (pc::MachineMicros() - loaded) * pc::kPitHz / 1e6;
  // A second latch before the first is read keeps the first.
  pc::Out(0x43, 0x00);
  for (int i = 0; i < 3; ++i) pc::Idle(pc::IdleKind::Other);
  // This call sends the second latch, yet it must return the count from the first one, before the
  // later idling.
  uint16_t v = LatchedCount(0);
  EXPECT_NEAR(v, expect, 2.0);
  EXPECT_LT(v, kReload);
  // Read-back of the status gives the programmed access and mode.
  pc::Out(0x43, 0xE2);
  // The mask drops the output and null-count bits, leaving the access, mode and BCD bits as
  // programmed.
  EXPECT_EQ(pc::In(0x40) & 0x3F, 0x34);
}

TEST_F(Timer, Port61HoldsItsBitsTogglesRefreshAndShowsChannel2) {
  pc::Out(0x43, 0xB6);
  pc::Out(0x42, 0);
  pc::Out(0x42, 0);  // 65536: the slowest square wave
  // Bit 0 opens channel 2's gate so it counts, while bit 1 stays clear and keeps the speaker
  // silent.
  pc::Out(0x61, 0x01);
  int high = 0, toggles = 0;
  uint8_t last = pc::In(0x61);
  EXPECT_EQ(last & 0x0F, 0x01);
  constexpr int kReads = 320;
  for (int i = 0; i < kReads; ++i) {
    uint8_t b = pc::In(0x61);
    high += (b & 0x20) != 0;
    toggles += ((b ^ last) & 0x10) != 0;
    last = b;
  }
  // Bit 4 must flip on each read, while bit 5 follows a square wave that is high half the time:
  // between 128 and 192 of 320 reads.
  EXPECT_EQ(toggles, kReads);
  EXPECT_GT(high, kReads * 2 / 5);
  EXPECT_LT(high, kReads * 3 / 5);
}

std::vector<std::pair<double, bool>> g_heard;
void Listen(double hz, bool on) { g_heard.push_back({hz, on}); }

TEST_F(Timer, Channel2GatedToTheSpeakerIsALoggedTone) {
  // Two bytes cannot hold 65536, so it is written as 0, 0, which the PIT counts as 65536.
  const uint32_t divisors[] = {476, 1331, 65536};
  for (uint32_t div : divisors) {
    SCOPED_TRACE(div);
    pc::Reset();
    g_heard.clear();
    pc::SetToneSink(Listen);
    pc::Out(0x43, 0xB6);
    pc::Out(0x42, uint8_t(div));
    pc::Out(0x42, uint8_t(div >> 8));
    uint8_t b = pc::In(0x61);
    // Taken after the port read, which may let time pass, so that it matches the moment the
    // speaker is switched on.
    uint64_t on = pc::MachineMicros();
    pc::Out(0x61, b | 3);
    pc::AdvanceTicks(2);
    uint64_t off = pc::MachineMicros();
    pc::Out(0x61, b & ~3);
    ASSERT_EQ(pc::ToneLog().size(), 1u);
    const pc::Tone& t = pc::ToneLog()[0];
    EXPECT_DOUBLE_EQ(t.hz, pc::kPitHz / div);
    EXPECT_EQ(t.start_us, on);
    EXPECT_EQ(t.duration_us, off - on);
    EXPECT_GT(t.duration_us, uint64_t(kTickMicros));
    std::vector<std::pair<double, bool>> heard = {{t.hz, true}, {t.hz, false}};
    EXPECT_EQ(g_heard, heard);
  }
}

TEST_F(Timer, OnlyAGatedPeriodicLoadedChannel2Sounds) {
  struct Case {
    const char* name;
    uint8_t control;
    int count_bytes;  // how much of the count is written
    uint8_t port61;
  };
  // The half-written case must stay last: the code after the loop goes on from the state it
  // leaves.
  const Case cases[] = {
      {"gate only", 0xB6, 2, 0x01},
      {"data only", 0xB6, 2, 0x02},
      {"one-shot mode", 0xB0, 2, 0x03},
      {"count half written", 0xB6, 1, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Reset();
    pc::Out(0x43, c.control);
    if (c.count_bytes >= 1) pc::Out(0x42, 0x10);
    if (c.count_bytes >= 2) pc::Out(0x42, 0x02);
    pc::Out(0x61, c.port61);
    pc::AdvanceTicks(1);
    EXPECT_TRUE(pc::ToneLog().empty());
  }
  // The missing high byte completes the count and the tone starts.
  pc::Out(0x42, 0x02);
  // The bytes 0x10 and 0x02 make 0x0210, or 528, a tone of about 2260 Hz.
  ASSERT_EQ(pc::ToneLog().size(), 1u);
  EXPECT_DOUBLE_EQ(pc::ToneLog()[0].hz, pc::kPitHz / 0x0210);
}

TEST_F(Timer, ANewDivisorWhileSoundingStartsANewTone) {
  pc::Out(0x43, 0xB6);
  pc::Out(0x42, uint8_t(1000));
  pc::Out(0x42, uint8_t(1000 >> 8));
  pc::Out(0x61, 0x03);
  pc::AdvanceTicks(1);
  uint64_t change = pc::MachineMicros();
  pc::Out(0x42, uint8_t(2000));
  pc::Out(0x42, uint8_t(2000 >> 8));
  pc::AdvanceTicks(1);
  // The new count arrives as two byte writes, but must give just one new tone, starting exactly
  // where the first one ends.
  ASSERT_EQ(pc::ToneLog().size(), 2u);
  EXPECT_DOUBLE_EQ(pc::ToneLog()[0].hz, pc::kPitHz / 1000);
  EXPECT_EQ(pc::ToneLog()[0].start_us + pc::ToneLog()[0].duration_us, change);
  EXPECT_DOUBLE_EQ(pc::ToneLog()[1].hz, pc::kPitHz / 2000);
  EXPECT_EQ(pc::ToneLog()[1].start_us, change);
  EXPECT_EQ(pc::ToneLog()[1].duration_us, 0u);  // still sounding
}

TEST_F(Timer, TheBeepIsLoggedWholeAndStopsForTheSinkAfterHalfASecond) {
  g_heard.clear();
  pc::SetToneSink(Listen);
  uint64_t start = pc::MachineMicros();
  pc::Beep();
  ASSERT_EQ(pc::ToneLog().size(), 1u);
  EXPECT_NEAR(pc::ToneLog()[0].hz, 896, 2);
  EXPECT_EQ(pc::ToneLog()[0].start_us, start);
  // The log has the full half second at once, while the sink hears the end only when machine time
  // gets there.
  EXPECT_EQ(pc::ToneLog()[0].duration_us, 500000u);
  EXPECT_EQ(pc::MachineMicros(), start);  // it does not wait
  // Eight ticks are about 0.44 seconds, too early for the end; two more bring it to about 0.55.
  pc::AdvanceTicks(int(0.5 * pc::kTickHz) - 1);
  EXPECT_EQ(g_heard.size(), 1u);
  pc::AdvanceTicks(2);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_FALSE(g_heard[1].second);
}

std::vector<uint64_t> g_waits;
// Under wall time the hook has to sleep for real, or the polling loop could use up its tries
// before a tick came.
void SleepingWait(uint64_t max_us) {
  g_waits.push_back(max_us);
  // Splits microseconds into seconds and nanoseconds: 1,250,000 becomes 1 s and 250,000,000 ns.
  timespec ts{time_t(max_us / 1000000), long(max_us % 1000000) * 1000};
  nanosleep(&ts, nullptr);
}

TEST_F(Timer, UnderWallTimeInputWaitsSleepUntilTheNextTick) {
  pc::SetVirtualTime(false);
  EXPECT_FALSE(pc::VirtualTime());
  g_waits.clear();
  pc::SetWaitHook(SleepingWait);
  uint32_t first = pc::BiosTickCount();
  for (int i = 0; i < 50 && pc::BiosTickCount() == first; ++i) pc::Idle(pc::IdleKind::InputPoll);
  EXPECT_NE(pc::BiosTickCount(), first);
  ASSERT_FALSE(g_waits.empty());
  // A longer sleep would overshoot the next tick; the 2 microseconds leave room for rounding.
  for (uint64_t w : g_waits) EXPECT_LE(w, uint64_t(kTickMicros) + 2);
  // Status and tick reads may be delay loops: they never sleep.
  g_waits.clear();
  for (int i = 0; i < 20; ++i) {
    (void)pc::In(0x61);
    (void)pc::Peek(kBda, 0x6C);
    pc::Idle(pc::IdleKind::PortRead);
  }
  EXPECT_TRUE(g_waits.empty());
}

TEST_F(Timer, UnderWallTimeABusySpellLosesTicksBeyondAFew) {
  pc::SetVirtualTime(false);
  uint64_t t0 = pc::MachineMicros();
  uint32_t first = pc::BiosTickCount();
  const double kSleep = 0.45;  // about eight tick periods
  timespec ts{0, long(kSleep * 1e9)};
  nanosleep(&ts, nullptr);
  pc::Idle(pc::IdleKind::PortRead);
  // Machine time includes the whole sleep; only ticks are dropped.
  EXPECT_GE(pc::MachineMicros() - t0, uint64_t(kSleep * 1e6));
  uint32_t ticks = pc::BiosTickCount() - first;
  EXPECT_GE(ticks, 1u);
  // 0.45 seconds hold 8 whole ticks, so at most 6 may be delivered.
  EXPECT_LT(ticks, uint32_t(kSleep * pc::kTickHz) - 1);
}

TEST_F(Timer, SwitchingTheTimeSourceKeepsMachineTimeGoing) {
  pc::AdvanceTicks(20);
  uint64_t before = pc::MachineMicros();
  pc::SetVirtualTime(false);
  uint64_t wall = pc::MachineMicros();
  // The wall clock must carry on from the virtual time reached, neither stepping back nor jumping
  // a second ahead.
  EXPECT_GE(wall, before);
  EXPECT_LT(wall - before, 1000000u);
  pc::SetVirtualTime(true);
  EXPECT_GE(pc::MachineMicros(), wall);
  // Back on virtual time the clock starts again from the fixed time.
  EXPECT_EQ(Clock(0x02).ch, 0x10);
}

}  // namespace
