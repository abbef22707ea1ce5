// Text in the BIOS ROM font on the 16-colour planar screen, written straight
// into video memory: at a text cell or at any pixel row, with the cell
// background filled or left as it is. The font and its height are taken from
// the BIOS (the INT 43h vector and 0040:0085) at every call, so a font load
// for 43 or 60 lines takes effect at once.
#pragma once

#include <cstdint>
#include <string>

namespace routines {

// Colors: background * 256 + foreground. Row is a text row from 1, Y a pixel
// row from 0, Col a column from 1. Text past column 80 goes on at column 1 of
// the next cell row.
void GraphicsPrint(int16_t Row, int16_t Col, const std::string& Text, int16_t Colors);
void GraphicsPrintClear(int16_t Row, int16_t Col, const std::string& Text, int16_t Colors);
void GraphicsPrintAtY(int16_t Y, int16_t Col, const std::string& Text, int16_t Colors);
void GraphicsPrintAtYClear(int16_t Y, int16_t Col, const std::string& Text, int16_t Colors);

}  // namespace routines
