// The clock: the PIT's channel 0 ticks at 18.2065 Hz into the BIOS tick count,
// channel 2 drives the speaker. Headless runs keep virtual time.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

constexpr double kPitHz = 1193182.0;           // the PIT's input clock
constexpr double kTickHz = kPitHz / 65536.0;
constexpr uint32_t kTicksPerDay = 0x1800B0;    // the BIOS count wraps to 0 here

// BIOS tick count (0040:006C), read without letting time pass (for the host
// side and tests; a program that polls the count reads 0040:006C, where time
// does pass).
uint32_t BiosTickCount();
// n ticks pass now: each raises IRQ0 and is delivered (with interrupts
// disabled they stay pending, one request as on a PC). n <= 0 does nothing.
void AdvanceTicks(int n);
// Machine time in microseconds since power-on (virtual or wall).
uint64_t MachineMicros();

// Virtual time (on) advances by a small fixed step whenever the program waits
// and by AdvanceTicks; wall time (off) follows the host's monotonic clock.
// Power-on chooses virtual unless the settings say otherwise (virtual_time
// off, or the sdl front end); the front end switches when it starts. Machine
// time goes on from where it was; the real-time clock and the BIOS tick count
// start again from the new source (the fixed start, 1 June 1994 10:00:00,
// under virtual time; the host's local time under wall time).
void SetVirtualTime(bool on);
bool VirtualTime();
// Under wall time, an input wait with no interrupt pending calls wait(max_us):
// the front end sleeps until a host event arrives or max_us (the time to the
// next tick) has gone by. nullptr removes it. Power-on removes it.
void SetWaitHook(void (*wait)(uint64_t max_us));

// A tone of the speaker: PIT channel 2 gated to the speaker, or a BIOS beep.
struct Tone {
  double hz = 0;            // frequency of the square wave
  uint64_t start_us = 0;    // machine time it started
  uint64_t duration_us = 0; // filled in when it stops (0 while sounding)
};
// Every tone since power-on, in the order they started.
const std::vector<Tone>& ToneLog();
// The front end that plays tones is told of each change: (hz, true) when a
// tone starts, (hz, false) when it stops. Power-on removes it.
void SetToneSink(void (*sink)(double hz, bool on));
// The BIOS beep (about 896 Hz for half a second), as INT 10h teletype of BEL
// does. It is logged with its full duration at once and does not wait; the
// sink hears it stop when half a second of machine time has passed.
void Beep();

}  // namespace pc
