// The DOS date and time (INT 21h 2Ah-2Dh). The time of day is the BIOS tick
// count, as DOS's clock device keeps it; the date is the real-time clock's.
// Setting either sets the BIOS side too, so both stay in step across midnight.
#include "dos.h"
#include "private/bda.h"
#include "private/setup.h"
#include "timer.h"

namespace pc::dos {
namespace {

constexpr uint64_t kPitClock = 1193182;
constexpr uint64_t kTickPit = 65536;         // PIT clocks of one tick
constexpr uint64_t kCentisPerDay = 8640000;
constexpr uint8_t kRefused = 0xFF;

uint8_t ToBcd(int v) { return uint8_t((v / 10 % 10) << 4 | v % 10); }
int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 15); }

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// 0 Sunday .. 6 Saturday (Sakamoto's method).
int Weekday(int y, int m, int d) {
  static constexpr int kOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + kOffset[m - 1] + d) % 7;
}

// A tick count stands for a span of 1/18.2 s; the time of day is read at the
// middle of it, so a time that was set reads back as itself, not a tick early.
uint64_t CentisOfTicks(uint32_t ticks) {
  return (2 * uint64_t(ticks) + 1) * kTickPit * 100 / (2 * kPitClock);
}
// The first tick count whose span starts at or after the time.
uint32_t TicksOfCentis(uint64_t centis) {
  return uint32_t((centis * kPitClock + kTickPit * 100 - 1) / (kTickPit * 100));
}

void GetDate(Regs& r) {
  Regs q;
  q.ah = 0x04;
  Int(0x1A, q);
  int year = FromBcd(q.ch) * 100 + FromBcd(q.cl), month = FromBcd(q.dh), day = FromBcd(q.dl);
  r.cx = uint16_t(year);
  r.dh = uint8_t(month);
  r.dl = uint8_t(day);
  r.al = uint8_t(month >= 1 && month <= 12 ? Weekday(year, month, day) : 0);
}

void SetDate(Regs& r) {
  int year = r.cx, month = r.dh, day = r.dl;
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    r.al = kRefused;
    return;
  }
  Regs q;
  q.ah = 0x05;
  q.ch = ToBcd(year / 100);
  q.cl = ToBcd(year % 100);
  q.dh = ToBcd(month);
  q.dl = ToBcd(day);
  Int(0x1A, q);
  r.al = Carry(q) ? kRefused : 0;
}

void GetTime(Regs& r) {
  // A program that polls the time is waiting for it to change: this read
  // of the tick count lets time pass, as every such read does.
  uint64_t centis = CentisOfTicks(PeekD(kBdaSeg, kBdaTickCount)) % kCentisPerDay;
  r.ch = uint8_t(centis / 360000);
  r.cl = uint8_t(centis / 6000 % 60);
  r.dh = uint8_t(centis / 100 % 60);
  r.dl = uint8_t(centis % 100);
}

void SetTime(Regs& r) {
  if (r.ch > 23 || r.cl > 59 || r.dh > 59 || r.dl > 99) {
    r.al = kRefused;
    return;
  }
  uint64_t centis = ((uint64_t(r.ch) * 60 + r.cl) * 60 + r.dh) * 100 + r.dl;
  uint32_t ticks = TicksOfCentis(centis);
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  Regs q;
  q.ah = 0x01;
  q.cx = uint16_t(ticks >> 16);
  q.dx = uint16_t(ticks);
  Int(0x1A, q);
  Regs c;
  c.ah = 0x03;
  c.ch = ToBcd(r.ch);
  c.cl = ToBcd(r.cl);
  c.dh = ToBcd(r.dh);
  Int(0x1A, c);
  r.al = 0;
}

}  // namespace
}  // namespace pc::dos

namespace pc {

void SetupDosClock(const Config&) {
  dos::RegisterFunction(0x2A, dos::GetDate);
  dos::RegisterFunction(0x2B, dos::SetDate);
  dos::RegisterFunction(0x2C, dos::GetTime);
  dos::RegisterFunction(0x2D, dos::SetTime);
}

}  // namespace pc
