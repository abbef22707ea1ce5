// Screen printing: the graphics screen that is showing, dot for pixel, on a
// 9-pin dot-matrix printer or a PCL laser printer, and texts to a printer
// port. Everything goes out one byte at a time through the BIOS printer
// service, and every byte's status is checked.
#pragma once

#include <cstdint>
#include <string>

namespace routines {

// Res$ of exactly three characters ("075", "100", "150", "300") prints PCL
// raster graphics at that resolution, anything else the dot-matrix printer.
// LptAndInvert: low byte the port (1 = LPT1), high byte not 0 prints
// inverted; it becomes -1 when the printer reports a fault. Tiled not 0 prints
// colours as textures. XScale and YScale (below 1 taken as 1) stretch rotated
// PCL only. Landscape not 0 turns the page a quarter turn. A screen mode that
// cannot be printed sends nothing and leaves LptAndInvert alone.
void PrintScreenGraphics(const std::string& ResStr, int16_t& LptAndInvert, const int16_t& Tiled,
                         const int16_t& XScale, const int16_t& YScale, const int16_t& Landscape);

// Sends the bytes of Text$ to port LptNo (1 = LPT1). Result is -1 when every
// byte went out (also for an empty text), otherwise the number of bytes that
// went out before the one the printer refused twice. A text can hold more
// bytes than an INTEGER counts, so the count is a LONG.
void PrinterSendStr(const int16_t& LptNo, const std::string& TextStr, int32_t& Result);

}  // namespace routines
