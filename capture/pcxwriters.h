// PCX writers for the graphics screens the 16-colour writer of the routine
// library cannot read: CGA, Hercules and the 256-colour mode. Each writes the
// whole screen of its adapter as one file; 0 when the file is written and
// closed, -1 on any failure, and then no file of that name is left behind
// (an older file of the name stays as it was). They leave the error latch
// alone: the result is their only report.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

// CGA modes 4 and 5 (320 x 200, 2 bits a pixel) or mode 6 (640 x 200, 1 bit),
// chosen by the current video mode; interleaved banks at B800h.
int16_t SavePcxCga(const std::string& Name);
// Hercules graphics, 720 x 348 of four interleaved banks at B000h, written as 350 rows.
int16_t SavePcxHerc(const std::string& Name);
// Mode 13h, 320 x 200 at A000h, a byte a pixel, with the DAC's 256 colours at the end.
int16_t SavePcx256(const std::string& Name);

}  // namespace capture
