// Signed 16-bit words in byte records, low byte first, as the PC lays out
// its files and memory. Every record with a byte layout packs through these.
#pragma once

#include <cstdint>

namespace routines {

inline void PutWord(uint8_t* p, int v) {
  p[0] = uint8_t(unsigned(v));
  p[1] = uint8_t(unsigned(v) >> 8);
}
inline int16_t GetWord(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

}  // namespace routines
