// Shared between the keyboard controller (keyboard.cpp) and the keyboard BIOS
// (keyboard_bios.cpp).
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kPortKbdData = 0x60;
constexpr uint16_t kPortKbdStatus = 0x64;

// Makes the next queued scan code current (and raises IRQ1) once the current
// one has been read and IRQ1 is no longer in service. The BIOS calls it after
// its EOI; the controller calls it at every port access and host event, so a
// program's INT 9 that acknowledges by itself still gets the next byte.
void KeyboardPump();

// Claims vectors 9 and 16h and initialises the keyboard part of the BIOS data area.
void SetupKeyboardBios();

}  // namespace pc
