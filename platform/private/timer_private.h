// Shared by the clock, the PIT and the speaker (timer.cpp, pit.cpp, speaker.cpp).
#pragma once

#include <cstdint>

namespace pc {

// Machine time in PIT input clocks (1193182 a second) since power-on.
uint64_t MachineClocks();

// Power-on of the counters and port 61h, and of the speaker's log.
void SetupPit();
void SetupSpeaker();

// Channel 2 gated to the speaker starts (on) or stops a square wave of hz.
void SpeakerFromPit(bool on, double hz);
// Time has moved: a beep whose half second is over stops.
void SpeakerClock();

}  // namespace pc
