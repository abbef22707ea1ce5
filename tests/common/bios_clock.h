// Sets the BIOS tick count the way a program does (INT 1Ah, 01h), so that
// tests can start just before midnight or at a chosen phase of a blink.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace testmachine {

inline void SetTickCount(uint32_t ticks) {
  pc::Regs r;
  r.ah = 0x01;
  r.cx = uint16_t(ticks >> 16);
  r.dx = uint16_t(ticks);
  pc::Int(0x1A, r);
}

}  // namespace testmachine
