// The machine's clock: the time model (virtual or wall), the timer tick that
// channel 0 raises on IRQ0, the BIOS INT 8 that counts it into 0040:006C, and
// INT 1Ah with the tick count and the real-time clock.
//
// Machine time is kept in PIT clocks so that tick boundaries fall exactly on
// multiples of 65536 and the counters of pit.cpp read back consistently.
#include "timer.h"

#include <ctime>

#include "pc.h"
#include "private/bda.h"
#include "private/setup.h"
#include "private/timer_private.h"

namespace pc {
namespace {

constexpr uint64_t kTickClocks = 65536;
// One wait of the program under virtual time: small enough that a tick takes
// many polls (programs that compare counts see every value), large enough
// that a second of waiting costs only a few hundred polls.
constexpr uint64_t kStepClocks = kTickClocks / 16;
// A program that kept the machine busy for long loses ticks beyond these, as
// a PC whose interrupts were off for long did.
constexpr uint64_t kMaxCatchUp = 4;
// An input poll that follows the previous wait within this much host time is
// part of a loop that does nothing but wait, so the front end may sleep; a
// loop that works between its polls is left to run at full speed.
constexpr uint64_t kTightLoopNs = 100000;

constexpr uint32_t kLinearTickCount = Linear(kBdaSeg, kBdaTickCount);
constexpr uint8_t kVectorTimer = 0x08;
constexpr uint8_t kVectorUserTick = 0x1C;
constexpr uint8_t kVectorClock = 0x1A;
constexpr uint8_t kEoi = 0x20;

// Virtual runs start on a fixed date and time so that they are repeatable.
constexpr int kStartYear = 1994, kStartMonth = 6, kStartDay = 1;
constexpr int kStartSecondOfDay = 10 * 3600;

bool g_virtual = true;
uint64_t g_clocks = 0;          // virtual time; under wall time, the time at g_origin_ns
uint64_t g_origin_ns = 0;       // host time at which wall time stood at g_clocks
uint64_t g_ticks_raised = 0;    // tick boundaries already turned into IRQ0
bool g_updating = false;        // a time update is running: tick reads inside it wait no more
uint64_t g_last_idle_ns = 0;    // host time the last wait ended
void (*g_wait)(uint64_t) = nullptr;
int64_t g_rtc_start = 0;        // real-time clock at power-on (virtual), local seconds since 1970
int64_t g_rtc_offset = 0;       // what INT 1Ah 03h/05h moved the real-time clock by

uint64_t HostNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint64_t MulDiv(uint64_t a, uint64_t mul, uint64_t div) {
  return uint64_t((unsigned __int128)a * mul / div);
}

constexpr uint64_t kPitClock = 1193182;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month, day;
};
Civil CivilFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = int(doy - (153 * mp + 2) / 5 + 1);
  int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

int64_t HostLocalSeconds() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// The real-time clock now, in local seconds since 1970.
int64_t RtcNow() {
  int64_t base = g_virtual ? g_rtc_start + int64_t(MachineMicros() / 1000000) : HostLocalSeconds();
  return base + g_rtc_offset;
}

uint8_t ToBcd(int v) { return uint8_t(((v / 10) % 10) << 4 | (v % 10)); }
// -1 when b is not two BCD digits.
int FromBcd(uint8_t b) {
  if ((b >> 4) > 9 || (b & 15) > 9) return -1;
  return (b >> 4) * 10 + (b & 15);
}

uint32_t RawTickCount() {
  const uint8_t* a = RawArena() + kLinearTickCount;
  return uint32_t(a[0]) | uint32_t(a[1]) << 8 | uint32_t(a[2]) << 16 | uint32_t(a[3]) << 24;
}

// Raises IRQ0 for every tick boundary machine time has passed, delivering each
// so that every tick is counted (unless interrupts are off, when they merge
// into one pending request).
void RaiseDueTicks() {
  uint64_t due = MachineClocks() / kTickClocks;
  if (due > g_ticks_raised + kMaxCatchUp) g_ticks_raised = due - kMaxCatchUp;
  while (g_ticks_raised < due) {
    ++g_ticks_raised;
    RaiseIrq(0);
    SafePoint();
  }
  SpeakerClock();
}

void Step() {
  if (g_virtual) g_clocks += kStepClocks;
}

struct Updating {
  bool saved = g_updating;
  Updating() { g_updating = true; }
  ~Updating() { g_updating = saved; }
};

bool AnyIrqPending() {
  for (int irq = 0; irq < 8; ++irq)
    if (IrqPending(irq)) return true;
  return false;
}

void IdleHook(IdleKind kind) {
  if (g_updating) return;
  Updating guard;
  uint64_t host = HostNs();
  bool tight = host - g_last_idle_ns < kTightLoopNs;
  Step();
  RaiseDueTicks();
  // Only input waits sleep: a status or tick poll may be a short delay loop
  // that must not take a tick per read.
  if (!g_virtual && g_wait && tight && (kind == IdleKind::InputPoll || kind == IdleKind::Other) &&
      !AnyIrqPending()) {
    uint64_t now = MachineClocks();
    uint64_t next = (now / kTickClocks + 1) * kTickClocks;
    g_wait(MulDiv(next - now, 1000000, kPitClock) + 1);
    RaiseDueTicks();
  }
  g_last_idle_ns = HostNs();
}

void TickReadHook() {
  if (g_updating) return;
  Updating guard;
  Step();
  RaiseDueTicks();
}

// The BIOS timer interrupt: counts the tick, wraps the count at midnight,
// gives INT 1Ch its turn, then acknowledges the controller.
void BiosTimer(Regs&) {
  uint32_t count = RawTickCount() + 1;
  if (count >= kTicksPerDay) {
    count = 0;
    Poke(kBdaSeg, kBdaMidnight, 1);
  }
  PokeD(kBdaSeg, kBdaTickCount, count);
  Regs r;
  Int(kVectorUserTick, r);
  Out(kPortPicCommand, kEoi);
}

void SetRtc(int64_t when) { g_rtc_offset += when - RtcNow(); }

void BiosClock(Regs& r) {
  switch (r.ah) {
    case 0x00: {  // read the tick count; the midnight flag comes back once
      TickReadHook();
      uint32_t count = RawTickCount();
      r.cx = uint16_t(count >> 16);
      r.dx = uint16_t(count);
      r.al = RawArena()[Linear(kBdaSeg, kBdaMidnight)];
      Poke(kBdaSeg, kBdaMidnight, 0);
      break;
    }
    case 0x01:  // set the tick count
      PokeD(kBdaSeg, kBdaTickCount, uint32_t(r.cx) << 16 | r.dx);
      Poke(kBdaSeg, kBdaMidnight, 0);
      break;
    case 0x02: {  // real-time clock time in BCD
      TickReadHook();
      int64_t s = RtcNow() % 86400;
      if (s < 0) s += 86400;
      r.ch = ToBcd(int(s / 3600));
      r.cl = ToBcd(int(s / 60 % 60));
      r.dh = ToBcd(int(s % 60));
      r.dl = 0;
      SetCarry(r, false);
      break;
    }
    case 0x03: {  // set the real-time clock time
      int h = FromBcd(r.ch), m = FromBcd(r.cl), s = FromBcd(r.dh);
      if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) {
        SetCarry(r, true);
        break;
      }
      int64_t now = RtcNow();
      int64_t day = now >= 0 ? now / 86400 : (now - 86399) / 86400;
      SetRtc(day * 86400 + h * 3600 + m * 60 + s);
      SetCarry(r, false);
      break;
    }
    case 0x04: {  // real-time clock date in BCD
      int64_t now = RtcNow();
      Civil c = CivilFromDays(now >= 0 ? now / 86400 : (now - 86399) / 86400);
      r.ch = ToBcd(int(c.year / 100));
      r.cl = ToBcd(int(c.year % 100));
      r.dh = ToBcd(c.month);
      r.dl = ToBcd(c.day);
      SetCarry(r, false);
      break;
    }
    case 0x05: {  // set the real-time clock date
      int cent = FromBcd(r.ch), yy = FromBcd(r.cl), mon = FromBcd(r.dh), day = FromBcd(r.dl);
      if (cent < 0 || yy < 0 || mon < 1 || mon > 12 || day < 1 || day > 31) {
        SetCarry(r, true);
        break;
      }
      int64_t year = cent * 100 + yy;
      // A day past the month's end (31 April) is refused rather than rolled on.
      if (CivilFromDays(DaysFromCivil(year, mon, day)).month != mon) {
        SetCarry(r, true);
        break;
      }
      int64_t now = RtcNow();
      int64_t sod = now % 86400;
      if (sod < 0) sod += 86400;
      SetRtc(DaysFromCivil(year, mon, day) * 86400 + sod);
      SetCarry(r, false);
      break;
    }
    default:  // alarms and the rest are not fitted
      SetCarry(r, true);
      break;
  }
}

// The real-time clock starts from the time source (the fixed start under
// virtual time, the host's clock otherwise) and the BIOS start-up sets the
// tick count from it.
void StartClock() {
  g_rtc_offset = 0;
  g_rtc_start = DaysFromCivil(kStartYear, kStartMonth, kStartDay) * 86400 + kStartSecondOfDay -
                int64_t(MachineMicros() / 1000000);
  int64_t sod = RtcNow() % 86400;
  if (sod < 0) sod += 86400;
  PokeD(kBdaSeg, kBdaTickCount, uint32_t(double(sod) * kTickHz));
  Poke(kBdaSeg, kBdaMidnight, 0);
}

}  // namespace

uint64_t MachineClocks() {
  if (g_virtual) return g_clocks;
  return g_clocks + MulDiv(HostNs() - g_origin_ns, kPitClock, 1000000000u);
}

uint64_t MachineMicros() { return MulDiv(MachineClocks(), 1000000, kPitClock); }

uint32_t BiosTickCount() { return RawTickCount(); }

void SetVirtualTime(bool on) {
  if (on == g_virtual) return;
  uint64_t now = MachineClocks();
  g_virtual = on;
  g_clocks = now;
  g_origin_ns = HostNs();
  StartClock();
}

bool VirtualTime() { return g_virtual; }

void SetWaitHook(void (*wait)(uint64_t)) { g_wait = wait; }

void AdvanceTicks(int n) {
  if (n <= 0) return;
  Updating guard;
  for (int i = 0; i < n; ++i) {
    uint64_t now = MachineClocks();
    uint64_t next = (now / kTickClocks + 1) * kTickClocks;
    g_clocks += next - now;   // under wall time this moves the whole clock on
    RaiseDueTicks();
  }
}

void SetupTimer(const Config& c) {
  g_virtual = c.virtual_time && c.frontend != "sdl";
  g_clocks = 0;
  g_origin_ns = HostNs();
  g_ticks_raised = 0;
  g_updating = false;
  g_last_idle_ns = 0;
  g_wait = nullptr;
  StartClock();
  SetVector(kVectorTimer, NewBiosHandler(BiosTimer, "bios timer"));
  SetVector(kVectorClock, NewBiosHandler(BiosClock, "bios clock"));
  SetIdleHook(IdleHook);
  SetTickReadHook(TickReadHook);
  SetupPit();
  SetupSpeaker();
}

}  // namespace pc
