// The clock: the PIT's channel 0 ticks at 18.2065 Hz into the BIOS tick count,
// channel 2 drives the speaker. Headless runs keep virtual time.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

constexpr double kTickHz = 1193182.0 / 65536.0;

// BIOS tick count (0040:006C).
uint32_t BiosTickCount();
// Virtual time: n ticks pass now (each raises IRQ0 and is delivered).
void AdvanceTicks(int n);
// Machine time in microseconds since power-on (virtual or wall).
uint64_t MachineMicros();

// A tone of the speaker: PIT channel 2 gated to the speaker, or a BIOS beep.
struct Tone {
  double hz = 0;            // 0: the speaker stopped
  uint64_t start_us = 0;    // machine time it started
  uint64_t duration_us = 0; // filled in when it stops (0 while sounding)
};
const std::vector<Tone>& ToneLog();
// The front end that plays tones is told of each change.
void SetToneSink(void (*sink)(double hz, bool on));
// The BIOS beep (about 896 Hz for half a second), as INT 10h teletype of BEL does.
void Beep();

}  // namespace pc
