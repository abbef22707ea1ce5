// The 8253/8254 programmable interval timer and port 61h. Counters are not
// stepped: each read computes the count from machine time since the count was
// loaded, so reads agree with the tick and with each other. Channel 0 keeps
// the BIOS tick rate whatever a program loads into it (only its read-back
// changes); channel 2, gated to the speaker through port 61h, makes tones.
#include "pc.h"
#include "private/timer_private.h"
#include "timer.h"

namespace pc {
namespace {

constexpr uint16_t kPortCounter0 = 0x40;   // 40h-42h: counters 0-2
constexpr uint16_t kPortControl = 0x43;    // mode/command register
constexpr uint16_t kPortSystemB = 0x61;    // speaker gate and data, refresh, out2

constexpr uint8_t kGate2 = 0x01;           // port 61h: channel 2 gate
constexpr uint8_t kSpeakerData = 0x02;     // port 61h: channel 2 output reaches the speaker
constexpr uint8_t kRefresh = 0x10;         // port 61h: toggles with memory refresh
constexpr uint8_t kOut2 = 0x20;            // port 61h: channel 2 output
constexpr uint8_t kSystemBWritable = 0x0F;

constexpr uint8_t kAccessLatch = 0, kAccessLow = 1, kAccessHigh = 2, kAccessWord = 3;
constexpr uint64_t kRefreshClocks = 18;    // about 15 us, the refresh request period
constexpr uint32_t kBeepDivisor = 1331;    // what the BIOS leaves in channel 2

struct Counter {
  uint8_t mode = 3;         // 0-5 (6 and 7 are read as 2 and 3)
  uint8_t access = 3;       // 1 low byte, 2 high byte, 3 low then high
  bool bcd = false;         // kept for the status byte; counting stays binary
  uint32_t reload = 65536;  // 1..65536 (a written 0 means 65536)
  bool counting = false;    // a count was loaded after the last control word
  uint64_t start = 0;       // clock the count was loaded (or the gate restarted it)
  bool gate = true;
  uint64_t paused = 0;      // clocks counted when the gate went low
  bool write_high = false;  // the next byte of a low/high pair is the high one
  uint8_t write_low = 0;
  bool read_high = false;
  bool latched = false;
  uint16_t latch = 0;
  bool status_latched = false;
  uint8_t status = 0;
};

Counter g_counter[3];
uint8_t g_system_b = 0;
bool g_refresh = false;

uint64_t Elapsed(const Counter& c) {
  if (!c.counting) return 0;
  return c.gate ? MachineClocks() - c.start : c.paused;
}

uint16_t Value(const Counter& c) {
  uint64_t e = Elapsed(c);
  uint64_t r = c.reload;
  switch (c.mode) {
    case 2:
      return uint16_t(r - e % r);
    case 3: {  // twice down by two in each period
      uint64_t half = (r + 1) / 2;
      uint64_t p = e % r;
      if (p >= half) p -= half;
      return uint16_t(r - 2 * p);
    }
    default:  // one-shot modes run on past zero
      return uint16_t(r - e);
  }
}

bool Output(const Counter& c) {
  if (!c.counting) return c.mode != 0;
  uint64_t e = Elapsed(c);
  uint64_t r = c.reload;
  switch (c.mode) {
    case 2:
      return !c.gate || e % r != r - 1;
    case 3:
      return !c.gate || e % r < (r + 1) / 2;
    case 4:
    case 5:
      return e != r;
    default:
      return e >= r;
  }
}

uint8_t StatusByte(const Counter& c) {
  return uint8_t((Output(c) ? 0x80 : 0) | (c.counting ? 0 : 0x40) | c.access << 4 | c.mode << 1 |
                 (c.bcd ? 1 : 0));
}

void Latch(Counter& c) {
  if (c.latched) return;  // a second latch before the read keeps the first
  c.latched = true;
  c.latch = Value(c);
}

// Channel 2 sounds when it is gated, its output reaches the speaker and it
// runs a periodic mode.
void UpdateSpeaker() {
  const Counter& c = g_counter[2];
  bool on = (g_system_b & (kGate2 | kSpeakerData)) == (kGate2 | kSpeakerData) && c.counting &&
            (c.mode == 2 || c.mode == 3);
  SpeakerFromPit(on, on ? kPitHz / c.reload : 0);
}

void SetGate(Counter& c, bool on) {
  if (on == c.gate) return;
  uint64_t now = MachineClocks();
  if (!on) {
    c.paused = c.counting ? now - c.start : 0;
  } else if (c.mode == 1 || c.mode == 2 || c.mode == 3 || c.mode == 5) {
    c.start = now;  // a rising gate restarts the periodic and triggered modes
  } else {
    c.start = now - c.paused;
  }
  c.gate = on;
}

void Load(int ch, uint32_t n) {
  Counter& c = g_counter[ch];
  c.reload = n ? n : 65536;
  c.counting = true;
  c.start = MachineClocks();
  c.paused = 0;
  if (ch == 2) UpdateSpeaker();
}

void WriteCounter(uint16_t port, uint8_t v) {
  int ch = port - kPortCounter0;
  Counter& c = g_counter[ch];
  switch (c.access) {
    case kAccessLow:
      Load(ch, v);
      break;
    case kAccessHigh:
      Load(ch, uint32_t(v) << 8);
      break;
    default:
      if (!c.write_high) {
        c.write_low = v;
        c.write_high = true;
      } else {
        c.write_high = false;
        Load(ch, c.write_low | uint32_t(v) << 8);
      }
      break;
  }
}

uint8_t ReadCounter(uint16_t port) {
  Idle(IdleKind::PortRead);
  Counter& c = g_counter[port - kPortCounter0];
  if (c.status_latched) {
    c.status_latched = false;
    return c.status;
  }
  uint16_t v = c.latched ? c.latch : Value(c);
  bool high;
  if (c.access == kAccessWord) {
    high = c.read_high;
    c.read_high = !c.read_high;
  } else {
    high = c.access == kAccessHigh;
  }
  if (c.latched && (c.access != kAccessWord || high)) c.latched = false;
  return high ? uint8_t(v >> 8) : uint8_t(v);
}

void WriteControl(uint8_t v) {
  int sel = v >> 6;
  if (sel == 3) {  // read-back: bit 5 low latches counts, bit 4 low latches status
    for (int ch = 0; ch < 3; ++ch) {
      if (!(v & (2 << ch))) continue;
      Counter& c = g_counter[ch];
      if (!(v & 0x20)) Latch(c);
      if (!(v & 0x10) && !c.status_latched) {
        c.status_latched = true;
        c.status = StatusByte(c);
      }
    }
    return;
  }
  Counter& c = g_counter[sel];
  uint8_t access = (v >> 4) & 3;
  if (access == kAccessLatch) {
    Latch(c);
    return;
  }
  c.access = access;
  c.mode = (v >> 1) & 7;
  if (c.mode >= 6) c.mode -= 4;
  c.bcd = v & 1;
  c.counting = false;  // the counter waits for its new count
  c.write_high = c.read_high = false;
  c.latched = c.status_latched = false;
  if (sel == 2) UpdateSpeaker();
}

uint8_t ReadSystemB(uint16_t) {
  Idle(IdleKind::PortRead);
  // Under virtual time a read stands for many refresh periods, so the bit
  // simply flips on each read: a loop waiting for it to change sees it change.
  if (VirtualTime())
    g_refresh = !g_refresh;
  else
    g_refresh = (MachineClocks() / kRefreshClocks) & 1;
  return uint8_t((g_system_b & kSystemBWritable) | (g_refresh ? kRefresh : 0) |
                 (Output(g_counter[2]) ? kOut2 : 0));
}

void WriteSystemB(uint16_t, uint8_t v) {
  g_system_b = v & kSystemBWritable;
  SetGate(g_counter[2], v & kGate2);
  UpdateSpeaker();
}

}  // namespace

void SetupPit() {
  // As the BIOS leaves them: channel 0 the tick (square wave, 65536),
  // channel 1 the refresh request, channel 2 loaded with the beep's divisor.
  const uint8_t modes[3] = {3, 2, 3};
  const uint32_t counts[3] = {65536, kRefreshClocks, kBeepDivisor};
  for (int ch = 0; ch < 3; ++ch) {
    g_counter[ch] = Counter{};
    g_counter[ch].mode = modes[ch];
    g_counter[ch].reload = counts[ch];
    g_counter[ch].counting = true;
    g_counter[ch].start = 0;
  }
  g_counter[2].gate = false;
  g_system_b = 0;
  g_refresh = false;
  for (uint16_t p = kPortCounter0; p < kPortControl; ++p) RegisterPort(p, ReadCounter, WriteCounter);
  RegisterPort(kPortControl, nullptr, [](uint16_t, uint8_t v) { WriteControl(v); });
  RegisterPort(kPortSystemB, ReadSystemB, WriteSystemB);
}

}  // namespace pc
