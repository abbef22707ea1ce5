// Mouse routines with and without a driver, the key-held hook, the keyboard
// ring stuffer, ticks and the display-adapter probe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/machine.h"
#include "common/bios_clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "routines/devices.h"

namespace {

using namespace routines;

// Segment of the BIOS data area; the offsets used with it below are fields such as the ring's head
// (1Ah) and tail (1Ch).
constexpr uint16_t kBda = pc::kBdaSeg;
// Keys are given as scan codes. One marked kExtended arrives as two codes, E0h and then the code
// itself, so a single event runs the keyboard interrupt twice.
constexpr pc::Key kA = 0x1E, kB = 0x30, kGreyRight = pc::kExtended | 0x4D;

// Counts the calls that reach INT 33h and answers them as a driver that says
// "no mouse" would (or with the given reset answer).
int g_driver_calls = 0;
// Zeroes the count and takes over the vector, so it has to run after pc::Reset and before the
// calls being counted. The answer is captured by value because the handler outlives this function.
void CountingDriver(uint16_t reset_answer) {
  g_driver_calls = 0;
  pc::SetVector(0x33, pc::NewHandler(
                          [reset_answer](pc::Regs& r) {
                            ++g_driver_calls;
                            // Only the reset call, AX = 0, gets an answer; for other functions the
                            // registers go back as they came.
                            if (r.ax == 0) r.ax = reset_answer;
                          },
                          "counting mouse"));
}

// Runs the routines one after another and collects what they leave in their arguments, so a test
// can check both the driver's call count and the answers.
void CallEveryMouseRoutine(std::vector<int16_t>& outputs) {
  // The start values are nonzero so that a zero afterwards proves the routine wrote it, rather
  // than left the argument alone.
  int16_t x = 7, y = 7, b = 7, s = 7, c = 7, px = 7, py = 7;
  ShowCursor();
  HideCursor();
  MouseState(x, y, b);
  MouseButtonPresses(1, s, c, px, py);
  // The mask has its full 64 bytes; a shorter one is ignored for its length and would prove
  // nothing about the missing driver.
  MousePointerShape(1, 1, std::string(64, '\xFF'));
  Motion(8);
  int16_t m1 = 3, m2 = 4, m3 = 5, m4 = 6;
  MouseCall(m1, m2, m3, m4);
  WaitMouseRelease();
  outputs = {x, y, b, s, c, px, py, m1, m2, m3, m4};
}

TEST(MouseRoutines, WithoutADriverNothingCallsItAndEveryAnswerIsZero) {
  pc::Config c;
  c.mouse = false;
  pc::Reset(c);
  int16_t there = 5;
  InitMouse(there);
  EXPECT_EQ(there, 0);
  // From here on a counting handler stands in the vector: the routines must
  // keep away from it because InitMouse found no mouse.
  CountingDriver(0xFFFF);
  std::vector<int16_t> out;
  CallEveryMouseRoutine(out);
  EXPECT_EQ(g_driver_calls, 0);
  EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0));
}

TEST(MouseRoutines, ADriverThatAnswersAbsentIsAskedOnceAndNeverAgain) {
  pc::Reset();
  CountingDriver(0x0000);
  int16_t there = 5;
  InitMouse(there);
  EXPECT_EQ(there, 0);
  // The one call is InitMouse's own reset; the count must still be one after the other routines
  // have run.
  EXPECT_EQ(g_driver_calls, 1);
  std::vector<int16_t> out;
  CallEveryMouseRoutine(out);
  EXPECT_EQ(g_driver_calls, 1);
}

// The handler would report a mouse if asked, so a count of zero shows that the routines wait for
// InitMouse rather than probe for themselves.
TEST(MouseRoutines, BeforeInitMouseNoRoutineCallsTheDriver) {
  pc::Reset();
  CountingDriver(0xFFFF);
  std::vector<int16_t> out;
  CallEveryMouseRoutine(out);
  EXPECT_EQ(g_driver_calls, 0);
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    // 640 x 480 as the video BIOS records it, so the driver works in pixels.
    pc::Poke(kBda, 0x49, 0x12);
    // 80 columns of 8 pixels give 640. The next two fields hold the last row's number and the
    // character height: (29 + 1) * 16 = 480. They are set before InitMouse so that the driver
    // finds them at its reset.
    pc::PokeW(kBda, 0x4A, 80);
    pc::Poke(kBda, 0x84, 29);
    pc::PokeW(kBda, 0x85, 16);
    int16_t there = 0;
    InitMouse(there);
    ASSERT_EQ(there, -1);
  }
};

TEST_F(Mouse, StatePressesAndTheGeneralCallReachTheDriver) {
  pc::MouseHostMove(100, 50);
  // The host side counts buttons from 0 and MouseButtonPresses from 1, so host button 1 is the
  // routine's button 2. In the state word it is bit 1, value 2.
  pc::MouseHostButton(1, true);
  int16_t x = 0, y = 0, b = 0;
  MouseState(x, y, b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(b, 2);
  int16_t s = 0, count = 0, px = 0, py = 0;
  MouseButtonPresses(2, s, count, px, py);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 50);
  MouseButtonPresses(1, s, count, px, py);   // the left button was never pressed
  EXPECT_EQ(count, 0);
  pc::MouseHostButton(1, false);
  // Horizontal range 200..300 (function 7) through the general call pulls the pointer in.
  int16_t m1 = 7, m2 = 0, m3 = 200, m4 = 300;
  // The arguments travel as AX, BX, CX and DX, so the limits sit in the third and fourth. The
  // pointer at 100 lies left of the range and is moved to its near edge, 200.
  MouseCall(m1, m2, m3, m4);
  MouseState(x, y, b);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(b, 0);
  WaitMouseRelease();   // nothing held: returns
}

TEST_F(Mouse, ShowAndHideFollowTheDriversCounter) {
  ShowCursor();
  EXPECT_TRUE(pc::MousePointer().visible);
  HideCursor();
  EXPECT_FALSE(pc::MousePointer().visible);
}

TEST_F(Mouse, APointerMaskShorterThan64BytesChangesNothing) {
  pc::PointerView before = pc::MousePointer();
  std::string mask(64, '\0');
  // Byte i holds 3i + 1, from 1 up to 190, so no two bytes are equal and a shifted or swapped word
  // shows up.
  for (int i = 0; i < 64; ++i) mask[size_t(i)] = char(i * 3 + 1);
  MousePointerShape(2, 3, mask.substr(0, 63));
  pc::PointerView same = pc::MousePointer();
  EXPECT_EQ(std::vector<uint16_t>(same.screen_mask, same.screen_mask + 16),
            std::vector<uint16_t>(before.screen_mask, before.screen_mask + 16));
  MousePointerShape(2, 3, mask);
  pc::PointerView now = pc::MousePointer();
  EXPECT_EQ(now.hot_x, 2);
  EXPECT_EQ(now.hot_y, 3);
  // Words are little-endian: bytes 1 and 4 make 0401h.
  EXPECT_EQ(now.screen_mask[0], uint16_t(1 | 4 << 8));
  // The cursor mask follows the 32 bytes of the screen mask, so its last word is bytes 62 and 63:
  // 187 and 190, or BEBBh.
  EXPECT_EQ(now.cursor_mask[15], uint16_t(uint8_t(62 * 3 + 1) | uint8_t(63 * 3 + 1) << 8));
}

// ---------------------------------------------------------------------------
// Keyboard.
// ---------------------------------------------------------------------------
void Event(pc::Key k, bool down) {
  // The safe point lets the keyboard interrupt run, so the key has been handled by the time Event
  // returns.
  pc::KeyEvent(k, down);
  pc::SafePoint();
}

// Lists the waiting keys from head to tail without removing them. Equal pointers mean an empty
// ring, so its 16 slots hold at most 15 keys. The limit on n ends the walk even if a bad tail is
// never met.
std::vector<uint16_t> Ring() {
  std::vector<uint16_t> keys;
  uint16_t head = pc::PeekW(kBda, 0x1A), tail = pc::PeekW(kBda, 0x1C);
  for (int n = 0; head != tail && n < 16; ++n) {
    keys.push_back(pc::PeekW(kBda, head));
    // The slots run from 1Eh to 3Ch; stepping past the last one leads back to the first.
    head = uint16_t(head + 2 == 0x3E ? 0x1E : head + 2);
  }
  return keys;
}

TEST(KeysToBuffer, StoresKeysFromTheFirstSlotAndNeverPastTheRing) {
  // A plain character is stored with scan code 0, so "a" becomes 0061h. CHR$(0) and a second byte
  // form one key with that byte as its scan code: ";" is 3Bh, giving 3B00h.
  struct Case {
    std::string keys;
    std::vector<uint16_t> ring;
  } cases[] = {
      {"\x1b", {0x001B}},
      {std::string("\0;", 2), {0x3B00}},
      {std::string("a\0Hb", 4), {0x0061, 0x4800, 0x0062}},
      {std::string("a\0", 2), {0x0061}},   // a lone CHR$(0) at the end is dropped
      {std::string(20, 'x'), std::vector<uint16_t>(15, 0x0078)},
      {std::string(14, 'x') + std::string("\0;", 2),
       [] {
         // Fourteen plain keys leave one slot, which the two-byte key fills. With fifteen before
         // it, as in the next case, the whole pair is dropped.
         std::vector<uint16_t> v(14, 0x0078);
         v.push_back(0x3B00);
         return v;
       }()},
      {std::string(15, 'x') + std::string("\0;", 2), std::vector<uint16_t>(15, 0x0078)},
  };
  for (const Case& c : cases) {
    pc::Reset();
    // Something in the ring already, away from the first slot, and a guard
    // word just past the ring.
    pc::PokeW(kBda, 0x1A, 0x2A);
    pc::PokeW(kBda, 0x1C, 0x2C);
    pc::PokeW(kBda, 0x2A, 0x1177);
    pc::PokeW(kBda, 0x3E, 0xBEEF);
    KeysToBuffer(c.keys);
    EXPECT_EQ(pc::PeekW(kBda, 0x1A), 0x1E) << c.keys.size();
    // Each key moves the tail by 2. Fifteen keys put it at 1Eh + 30 = 3Ch, leaving the last slot
    // unused, since a tail wrapped round to the head would read as empty.
    EXPECT_EQ(pc::PeekW(kBda, 0x1C), 0x1E + 2 * c.ring.size()) << c.keys.size();
    EXPECT_EQ(Ring(), c.ring) << c.keys.size();
    EXPECT_EQ(pc::PeekW(kBda, 0x3E), 0xBEEF);
    // Interrupts must be on again whichever way the routine ended, or typed keys would no longer
    // arrive.
    EXPECT_TRUE(pc::InterruptsEnabled());
  }
}

TEST(KeysToBuffer, AnEmptyTextLeavesTheRingAlone) {
  pc::Reset();
  Event(kA, true);
  KeysToBuffer("");
  EXPECT_EQ(Ring(), std::vector<uint16_t>{0x1E61});
}

TEST(KeysToBuffer, PeekKeyAndInkeyReadTheStuffedKeysInOrder) {
  pc::Reset();
  // The length is passed because the text contains a zero byte, where a plain C string would end.
  // The four bytes make three keys: Esc, F1 and x.
  KeysToBuffer(std::string("\x1b\0;x", 4));
  EXPECT_EQ(PeekKey(), 27);
  EXPECT_EQ(PeekKey(), 27);   // still there
  EXPECT_EQ(basic::Inkey(), "\x1b");
  // An extended key is reported as its negated scan code, 3Bh = 59, which keeps it apart from
  // characters; 0 is left to mean no key.
  EXPECT_EQ(PeekKey(), -59);
  EXPECT_EQ(basic::Inkey(), std::string("\0;", 2));
  EXPECT_EQ(PeekKey(), 'x');
  EXPECT_EQ(basic::Inkey(), "x");
  EXPECT_EQ(PeekKey(), 0);
  EXPECT_EQ(basic::Inkey(), "");
}

TEST(ShiftQueries, ReadTheBiosShiftFlags) {
  struct Case {
    uint8_t flags;
    int16_t alt, shift;
  } cases[] = {
      {0x00, 0, 0}, {0x01, 0, -1}, {0x02, 0, -1}, {0x03, 0, -1},
      {0x08, -1, 0}, {0x0B, -1, -1}, {0x04, 0, 0}, {0xF0, 0, 0},
  };
  pc::Reset();
  for (const Case& c : cases) {
    // The flags byte has right Shift in bit 0, left Shift in bit 1, Ctrl in bit 2 and Alt in bit
    // 3. So 0Bh is Alt with both Shifts, while Ctrl (04h) and the lock bits (F0h) must count as
    // neither.
    pc::Poke(kBda, 0x17, c.flags);
    EXPECT_EQ(AltIsDown(), c.alt) << int(c.flags);
    EXPECT_EQ(ShiftIsDown(), c.shift) << int(c.flags);
  }
}

// Records the key-held flag after the hook has seen each scan code: it sits
// below the hook, between it and the BIOS.
std::vector<int16_t> g_seen;
// Must run before InstallKeyDown: the hook then chains to the spy and the spy to the BIOS, so each
// reading is taken after the hook has dealt with that scan code.
void InstallSpyBelowTheHook() {
  g_seen.clear();
  pc::FarPtr bios = pc::GetVector(0x09);
  pc::SetVector(0x09, pc::NewHandler(
                          [bios](pc::Regs& r) {
                            g_seen.push_back(KeyIsDown());
                            pc::CallFar(bios, r);
                          },
                          "spy"));
}

TEST(KeyDown, FollowsMakeBreakAndPrefixCodes) {
  pc::Reset();
  EXPECT_EQ(KeyIsDown(), 0);
  InstallSpyBelowTheHook();
  InstallKeyDown();
  struct Step {
    pc::Key key;
    bool down;
    std::vector<int16_t> flags;   // after each scan code of the event
  } steps[] = {
      {kA, true, {-1}},
      {kA, true, {-1}},            // a typematic repeat is a press too
      {kB, true, {-1}},
      {kB, false, {0}},            // the release of another key, A still held
      {kA, false, {0}},
      {kGreyRight, true, {0, -1}}, // E0h clears, the make sets
      {kGreyRight, false, {0, 0}},
  };
  // The flag follows the latest scan code and not a set of held keys, which is why letting go of B
  // clears it while A is still down.
  for (const Step& s : steps) {
    g_seen.clear();
    Event(s.key, s.down);
    EXPECT_EQ(g_seen, s.flags) << s.key << (s.down ? " down" : " up");
    EXPECT_EQ(KeyIsDown(), s.flags.back());
  }
  // The keys still reached the BIOS.
  EXPECT_EQ(basic::Inkey(), "a");
}

TEST(KeyDown, ASecondInstallDoesNotChainTheHookToItself) {
  pc::Reset();
  pc::FarPtr bios = pc::GetVector(0x09);
  InstallKeyDown();
  pc::FarPtr hook = pc::GetVector(0x09);
  EXPECT_NE(hook, bios);
  // If this stored the current vector as the one to chain to, the hook would call itself without
  // end at the next key.
  InstallKeyDown();
  EXPECT_EQ(pc::GetVector(0x09), hook);
  Event(kA, true);
  Event(kA, false);
  EXPECT_EQ(basic::Inkey(), "a");
  EXPECT_EQ(basic::Inkey(), "");
  DeInstallKeyDown();
  EXPECT_EQ(pc::GetVector(0x09), bios);
  EXPECT_EQ(KeyIsDown(), 0);
}

TEST(KeyDown, DeInstallLeavesAVectorSomeoneElseTookAndCanBeInstalledAgain) {
  pc::Reset();
  pc::FarPtr bios = pc::GetVector(0x09);
  InstallKeyDown();
  pc::FarPtr hook = pc::GetVector(0x09);
  pc::FarPtr other = pc::NewHandler([hook](pc::Regs& r) { pc::CallFar(hook, r); }, "other");
  pc::SetVector(0x09, other);
  // The vector now belongs to the other handler, which still calls the hook; putting the BIOS back
  // here would cut that handler out.
  DeInstallKeyDown();
  EXPECT_EQ(pc::GetVector(0x09), other);
  // With the hook on top again the removal can go through, which shows that the refused attempt
  // did not lose the saved BIOS vector.
  pc::SetVector(0x09, hook);
  DeInstallKeyDown();
  EXPECT_EQ(pc::GetVector(0x09), bios);
  InstallKeyDown();
  EXPECT_EQ(pc::GetVector(0x09), hook);
  Event(kA, true);
  EXPECT_EQ(KeyIsDown(), -1);
}

TEST(KeyDown, TheHookTakesItselfOutWhenTheProgramEnds) {
  pc::Reset();
  pc::FarPtr bios = pc::GetVector(0x09);
  // Static, so the lambda can use it without a capture and it stays valid for as long as the
  // program is registered.
  static pc::FarPtr during;
  pc::dos::RegisterProgram("HOOKED", [](const std::string& tail) {
    InstallKeyDown();
    InstallKeyDown();
    during = pc::GetVector(0x09);
    // Covers both ways out: ending through basic::End and returning normally. The hook must be
    // gone after either, even though it was installed twice.
    if (tail == "END") basic::End(2);
    return 0;
  });
  for (const char* how : {"", "END"}) {
    during = {};
    pc::dos::Exec("HOOKED", how);
    EXPECT_NE(during, bios) << how;
    EXPECT_EQ(pc::GetVector(0x09), bios) << how;
    Event(kA, true);
    Event(kA, false);
    EXPECT_EQ(basic::Inkey(), "a");
    EXPECT_EQ(basic::Inkey(), "");
  }
}

// ---------------------------------------------------------------------------
// Timer.
// ---------------------------------------------------------------------------
using testmachine::SetTickCount;

TEST(Ticks, TickWaitLastsBetweenTicksLessOneAndTicksPeriods) {
  pc::Reset();
  for (int16_t n : {int16_t(-5), int16_t(0), int16_t(1), int16_t(4)}) {
    uint64_t t0 = pc::MachineMicros();
    TickWait(n);
    // Microseconds times ticks per second, divided by a million, gives the wait in tick periods.
    double periods = double(pc::MachineMicros() - t0) * pc::kTickHz / 1e6;
    int expect = n < 0 ? 0 : n;
    // The wait begins somewhere inside a period, so its first tick can come almost at once: 4
    // ticks last between 3 and 4 periods. The 0.05 is slack for the machine's own time, and a
    // negative count waits like 0.
    EXPECT_LE(periods, expect + 0.05) << n;
    EXPECT_GE(periods, expect == 0 ? 0 : expect - 1) << n;
  }
}

TEST(Ticks, BiosTicksReadsTheCountAndAWaitCrossesMidnight) {
  pc::Reset();
  SetTickCount(pc::kTicksPerDay - 2);
  int32_t before = BiosTicks();
  EXPECT_GE(before, int32_t(pc::kTicksPerDay - 2));
  TickWait(4);
  int32_t after = BiosTicks();
  EXPECT_LT(after, 4);
  // The count returns to 0 at midnight, so a plain subtraction would be negative. From two ticks
  // before midnight to a count of 2 is 4 ticks.
  int32_t gone = TicksElapsed(before, after);
  EXPECT_GE(gone, 3);
  EXPECT_LE(gone, 4);
}

TEST(Ticks, ElapsedTicksAreCountedModuloADay) {
  struct Case {
    int32_t from, to, gone;
  } cases[] = {
      {10, 15, 5},
      {5, 5, 0},
      {int32_t(pc::kTicksPerDay) - 1, 1, 2},
      {int32_t(pc::kTicksPerDay) - 100, 0, 100},
      {0, int32_t(pc::kTicksPerDay) - 1, int32_t(pc::kTicksPerDay) - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TicksElapsed(c.from, c.to), c.gone) << c.from << " " << c.to;
}


// ---------------------------------------------------------------------------
// Display.
// ---------------------------------------------------------------------------
int g_video_calls = 0;
// Unlike the counting mouse driver, this one passes each call on to the BIOS, so the probe under
// test still gets real answers.
void CountVideoCalls() {
  g_video_calls = 0;
  pc::FarPtr bios = pc::GetVector(0x10);
  pc::SetVector(0x10, pc::NewHandler(
                          [bios](pc::Regs& r) {
                            ++g_video_calls;
                            pc::CallFar(bios, r);
                          },
                          "counting video"));
}

pc::Config WithAdapter(pc::Adapter a, int ega_kb = 256) {
  pc::Config c;
  c.adapter = a;
  c.ega_kb = ega_kb;
  return c;
}

TEST(Display, MultMonitorNamesEveryAdapterProfile) {
  struct Case {
    pc::Adapter adapter;
    int16_t bits;
  } cases[] = {
      {pc::Adapter::Vga, kMonVgaColour},
      {pc::Adapter::VgaMono, kMonVgaMono},
      {pc::Adapter::VgaMonoColour, kMonVgaMonoOnColour},
      {pc::Adapter::Ega, kMonEgaColour},
      {pc::Adapter::EgaMono, kMonEgaMono},
      {pc::Adapter::EgaCgaMonitor, kMonEgaCgaMonitor},
      {pc::Adapter::Cga, kMonCga},
      {pc::Adapter::Hercules, kMonHercules},
      {pc::Adapter::Mcga, kMonMcgaColour},
      {pc::Adapter::McgaMono, kMonMcgaMono},
      {pc::Adapter::Mda, 0},
  };
  for (const Case& c : cases) {
    // The reset also drops the answer kept from the previous adapter; without that, later cases
    // would see the first one's bits.
    pc::Reset(WithAdapter(c.adapter));
    EXPECT_EQ(MultMonitor(), c.bits) << int(c.adapter);
  }
}

TEST(Display, MultMonitorKeepsAnAnswerButProbesAgainAfterZero) {
  struct Case {
    pc::Adapter adapter;
    // Zero serves as the mark for no answer yet, so an adapter that yields 0, such as the MDA, is
    // probed on each call.
    bool probes_again;
  } cases[] = {{pc::Adapter::Vga, false}, {pc::Adapter::Ega, false}, {pc::Adapter::Mda, true}};
  for (const Case& c : cases) {
    pc::Reset(WithAdapter(c.adapter));
    // The counter goes in after the reset and before the first probe, so that the probe's calls
    // are counted.
    CountVideoCalls();
    int16_t first = MultMonitor();
    int after_first = g_video_calls;
    EXPECT_GT(after_first, 0);
    EXPECT_EQ(MultMonitor(), first);
    EXPECT_EQ(g_video_calls > after_first, c.probes_again) << int(c.adapter);
  }
}

TEST(Display, EgaMemorySizeCountsSixtyFourKilobyteSteps) {
  struct Case {
    pc::Adapter adapter;
    int kb;
    int16_t size;
  } cases[] = {
      {pc::Adapter::Ega, 64, 1},  {pc::Adapter::Ega, 128, 2}, {pc::Adapter::EgaMono, 256, 4},
      {pc::Adapter::Vga, 256, 4}, {pc::Adapter::Cga, 256, 0}, {pc::Adapter::Hercules, 256, 0},
  };
  for (const Case& c : cases) {
    // The size is kilobytes divided by 64, so 256 gives 4. The CGA and Hercules cases are
    // configured with 256 as well and must still report 0.
    pc::Reset(WithAdapter(c.adapter, c.kb));
    EXPECT_EQ(EgaMemorySize(), c.size) << int(c.adapter) << " " << c.kb;
  }
}

TEST(Display, VideoStateReportsModePageSizeAndRows) {
  struct Case {
    pc::Adapter adapter;
    uint8_t mode;
    // Page sizes are 16-bit BASIC integers, so A000h reads as -24576 and 8000h as -32768; the
    // casts make the expected values wrap the same way.
    int16_t page_size, rows, columns;
  } cases[] = {
      {pc::Adapter::Vga, 0x03, 4096, 25, 80},
      {pc::Adapter::Vga, 0x12, int16_t(0xA000), 30, 80},
      {pc::Adapter::Ega, 0x10, int16_t(0x8000), 25, 80},
      {pc::Adapter::Cga, 0x01, 2048, 25, 40},
  };
  for (const Case& c : cases) {
    pc::Reset(WithAdapter(c.adapter));
    pc::Regs r;
    // Mode numbers fit in AL, which leaves AH at 0, the BIOS function that sets the mode.
    r.ax = c.mode;
    pc::Int(0x10, r);
    // Starting from -1 shows up an output that was not written, above all the page, whose right
    // answer is 0.
    int16_t mode = -1, page = -1, size = -1, rows = -1, cols = -1;
    VideoState(mode, page, size, rows, cols);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(size, c.page_size) << int(c.mode);
    EXPECT_EQ(rows, c.rows) << int(c.mode);
    EXPECT_EQ(cols, c.columns) << int(c.mode);
  }
}

}  // namespace
