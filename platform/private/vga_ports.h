// The adapter's I/O ports and the CRT controller's register numbers, shared
// by the adapter (vga*.cpp) and the video BIOS that programs it.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kPortAttr = 0x3C0;          // attribute controller index/data (write), index (read)
constexpr uint16_t kPortAttrRead = 0x3C1;      // attribute controller data (read)
constexpr uint16_t kPortMiscWrite = 0x3C2;     // misc output (write), input status 0 (read)
constexpr uint16_t kPortSeqIndex = 0x3C4;
constexpr uint16_t kPortSeqData = 0x3C5;
constexpr uint16_t kPortDacMask = 0x3C6;
constexpr uint16_t kPortDacReadIndex = 0x3C7;  // write: read index; read: DAC state
constexpr uint16_t kPortDacWriteIndex = 0x3C8;
constexpr uint16_t kPortDacData = 0x3C9;
constexpr uint16_t kPortMiscRead = 0x3CC;
constexpr uint16_t kPortGfxIndex = 0x3CE;
constexpr uint16_t kPortGfxData = 0x3CF;
constexpr uint16_t kPortMonoCrtcIndex = 0x3B4;
constexpr uint16_t kPortMonoCrtcData = 0x3B5;
constexpr uint16_t kPortMonoMode = 0x3B8;      // MDA/Hercules display mode control
constexpr uint16_t kPortMonoStatus = 0x3BA;
constexpr uint16_t kPortHercConfig = 0x3BF;
constexpr uint16_t kPortColourCrtcIndex = 0x3D4;
constexpr uint16_t kPortColourCrtcData = 0x3D5;
constexpr uint16_t kPortCgaMode = 0x3D8;
constexpr uint16_t kPortCgaColour = 0x3D9;
constexpr uint16_t kPortColourStatus = 0x3DA;

// CRT controller registers.
constexpr uint8_t kCrtcCursorStart = 0x0A;  // bit 5 cursor off, bits 0-4 first scan line
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcStartHigh = 0x0C;    // display start, in the mode's address units
constexpr uint8_t kCrtcStartLow = 0x0D;
constexpr uint8_t kCrtcCursorHigh = 0x0E;   // cursor location, in characters
constexpr uint8_t kCrtcCursorLow = 0x0F;
constexpr uint8_t kCrtcOffset = 0x13;       // row stride in units of 2 addresses

}  // namespace pc
