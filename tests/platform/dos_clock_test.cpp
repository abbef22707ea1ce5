// The DOS date and time (INT 21h 2Ah-2Dh): the machine's calendar and clock
// as programs and BASIC's DATE$ and TIME$ read and set them.
#include <gtest/gtest.h>

#include <string>

#include "dos.h"
#include "pc.h"
#include "timer.h"

namespace {

// Reads and sets the calendar and clock through INT 21h, as a program would. Dos puts the function
// number in AH, raises the interrupt and returns the registers it left; the Get and Set helpers
// unpack and pack those registers for the tests. The clock belongs to the shared machine, so each
// test resets it first. The last test uses the same entry to check how the dispatcher treats a
// function that is replaced during its own call.
pc::Regs Dos(uint8_t ah, pc::Regs r = {}) {
  r.ah = ah;
  pc::Int(0x21, r);
  return r;
}

struct Date {
  int year, month, day, weekday;
};
Date GetDate() {
  pc::Regs r = Dos(0x2A);
  return {r.cx, r.dh, r.dl, r.al};
}

struct Time {
  int hour, minute, second, hundredths;
};
Time GetTime() {
  pc::Regs r = Dos(0x2C);
  return {r.ch, r.cl, r.dh, r.dl};
}

// Returns AL: 0 when the date was accepted, FFh when it was refused.
uint8_t SetDate(int year, int month, int day) {
  pc::Regs r;
  r.cx = uint16_t(year);
  r.dh = uint8_t(month);
  r.dl = uint8_t(day);
  return Dos(0x2B, r).al;
}

uint8_t SetTime(int hour, int minute, int second, int hundredths) {
  pc::Regs r;
  r.ch = uint8_t(hour);
  r.cl = uint8_t(minute);
  r.dh = uint8_t(second);
  r.dl = uint8_t(hundredths);
  return Dos(0x2D, r).al;
}

TEST(DosClock, AFreshMachineStartsAtTheFixedDateAndTime) {
  pc::Reset();
  Date d = GetDate();
  EXPECT_EQ(d.year, 1994);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.weekday, 3) << "a Wednesday";
  Time t = GetTime();
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_LT(t.hundredths, 20);
}

TEST(DosClock, SetValuesReadBackAndBadOnesAreRefused) {
  pc::Reset();
  EXPECT_EQ(SetDate(2000, 2, 29), 0);
  Date d = GetDate();
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.weekday, 2);
  EXPECT_EQ(SetTime(13, 45, 30, 50), 0);
  Time t = GetTime();
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 30);
  // The clock moves in ticks of about 5.5 hundredths, so the value read back is checked as a range
  // and not for equality.
  EXPECT_GE(t.hundredths, 50);
  EXPECT_LT(t.hundredths, 70);

  // Each row breaks one rule: no leap day in 1999, years before 1980, years after 2099, month 13,
  // a 31st of April, day 0.
  const int bad_dates[][3] = {{1999, 2, 29}, {1979, 12, 31}, {2100, 1, 1}, {2000, 13, 1}, {2000, 4, 31}, {2000, 1, 0}};
  for (const auto& b : bad_dates) EXPECT_EQ(SetDate(b[0], b[1], b[2]), 0xFF) << b[0] << "-" << b[1] << "-" << b[2];
  const int bad_times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 100}};
  for (const auto& b : bad_times) EXPECT_EQ(SetTime(b[0], b[1], b[2], b[3]), 0xFF) << b[0] << ":" << b[1];
  d = GetDate();
  EXPECT_EQ(d.day, 29) << "a refused date changes nothing";
  EXPECT_EQ(GetTime().hour, 13) << "a refused time changes nothing";
}

TEST(DosClock, MidnightMovesTheDateOn) {
  pc::Reset();
  ASSERT_EQ(SetDate(2000, 2, 29), 0);
  ASSERT_EQ(SetTime(23, 59, 59, 50), 0);
  // The clock stands half a second before midnight, so 1.1 seconds carry it to about 00:00:00.6.
  // 2000 is a leap year, so the day after 29 February is 1 March.
  pc::AdvanceTicks(20);   // about 1.1 seconds
  Time t = GetTime();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  Date d = GetDate();
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.weekday, 3);
}

}  // namespace

namespace {

// The dispatcher: a function that replaces itself while it runs (a program
// taking over a DOS function from inside it) finishes as itself.
TEST(DosDispatcher, AFunctionMayReplaceItselfWhileItRuns) {
  pc::Reset();
  // The captured string lives in the running function object. Replacing the table entry must not
  // destroy that object before the call returns, or tag.size() would read a dead string.
  pc::dos::RegisterFunction(0xF0, [tag = std::string(200, 'x')](pc::Regs& r) {
    pc::dos::RegisterFunction(0xF0, [](pc::Regs& q) { q.bx = 1; });
    r.bx = uint16_t(tag.size());
  });
  pc::Regs r = Dos(0xF0);
  EXPECT_EQ(r.bx, 200);
  r = Dos(0xF0);
  EXPECT_EQ(r.bx, 1);
}

}  // namespace
