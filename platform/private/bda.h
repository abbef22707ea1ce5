// The BIOS data area (segment 0040h): the offsets more than one part of the
// machine reads or writes. Values only one device keeps stay in that device.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kBdaLptBase = 0x08;      // three printer port base words
constexpr uint16_t kBdaEquipment = 0x10;    // INT 11h; bits 4-5 display, 14-15 printers
constexpr uint16_t kBdaMemoryKb = 0x13;     // INT 12h
constexpr uint16_t kBdaKbdHead = 0x1A;      // keyboard ring: next key to take
constexpr uint16_t kBdaKbdTail = 0x1C;      // keyboard ring: next free slot
constexpr uint16_t kBdaKbdRingFirst = 0x1E; // the ring itself, 16 words to 3Dh
constexpr uint16_t kBdaKbdRingEnd = 0x3E;
constexpr uint16_t kBdaMode = 0x49;         // current video mode
constexpr uint16_t kBdaCols = 0x4A;         // text columns (word)
constexpr uint16_t kBdaRegen = 0x4C;        // bytes of one page (word)
constexpr uint16_t kBdaPageStart = 0x4E;    // offset of the active page (word)
constexpr uint16_t kBdaCursorPos = 0x50;    // 8 words: row in the high byte, column in the low
constexpr uint16_t kBdaCursorShape = 0x60;
constexpr uint16_t kBdaPage = 0x62;         // active display page
constexpr uint16_t kBdaCrtc = 0x63;         // CRTC index port (word)
constexpr uint16_t kBdaTickCount = 0x6C;    // dword, ticks since midnight
constexpr uint16_t kBdaMidnight = 0x70;     // set when the tick count wraps
constexpr uint16_t kBdaKbdBufStart = 0x80;  // ring bounds a program may move (words)
constexpr uint16_t kBdaKbdBufEnd = 0x82;
constexpr uint16_t kBdaRows = 0x84;         // text rows less one (EGA/VGA BIOS)
constexpr uint16_t kBdaCharHeight = 0x85;   // character cell height (word)

}  // namespace pc
