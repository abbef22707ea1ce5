// The BASIC statements and functions that reached the machine's devices:
// INKEY$ over the BIOS keyboard, BEEP and SOUND through the speaker, TIMER
// from the BIOS tick count, and END with the exit hooks a program registers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace basic {

// INKEY$: "" when no key waits, one character for an ordinary key, CHR$(0) +
// the scan code for an extended one. Never waits.
std::string Inkey();
// The key code the controls act on for an INKEY$ text: the character's code
// (0-255), minus the scan code for an extended key, 0 for "".
int16_t InkeyCode(const std::string& key);

// BEEP: the speaker's short tone.
void BeepStmt();
// SOUND frequency, duration: a tone of frequency Hz (37 to 32767) for
// duration ticks (18.2 a second), waiting until it is over; duration 0 stops
// a tone that is sounding. Values out of range (an "Illegal function call" in
// BASIC) do nothing.
void Sound(double frequency, double duration);

// TIMER: seconds since midnight.
float Timer();

// Registers fn to run when the running program ends, by END, by a DOS exit
// call or by returning from its entry (not when it stays resident); the last
// registered runs first. Outside a program started by exec it is not kept.
void AtExit(std::function<void()> fn);
// END: the program's exit hooks run and the program ends with code.
[[noreturn]] void End(int code = 0);

}  // namespace basic
