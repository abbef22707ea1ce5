// What VBDOSVLX and LX2VLX share at start-up and when naming their output.
#pragma once

#include <cstdint>
#include <string>

namespace converters {

// The display code the converters keep in Settings(31), from the MultMonitor
// bit set; the first matching adapter decides. A Hercules-type card alone
// gives kConverterHercules; nothing usable gives 0.
constexpr int16_t kConverterHercules = 2;
int16_t ConverterDisplayCode(uint16_t monitors);

// The text between the last "\" and the last "." of a DOS path
// (all before the last "." with no "\", all after the last "\" with no "."),
// cut to 8 characters: the TYPE name of a record declaration.
std::string ShortBaseName(const std::string& spec);

// The text attribute at the cursor of page 0: the colours a converter gives
// the screen back when it ends.
uint8_t AttributeAtCursor();

// The start both converters make: the display code into Settings(31); on a
// Hercules-type card alone the screen is cleared, `hercules` and "Press any
// key to end." are printed, a key is awaited and the answer is false. Else
// the mouse is found (Settings(73)) and its pointer put at (x, y): true.
bool StartConverter(const char* hercules, int16_t x, int16_t y);

}  // namespace converters
