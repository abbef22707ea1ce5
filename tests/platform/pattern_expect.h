// What the pattern program's screens must look like, worked out from the
// pattern's definition, the ROM font and the colours the BIOS loads at a mode
// set, never from the renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace pattern {

// A 6-bit DAC level as the 8 bits a screen gets: the six bits, then their
// top two again (0 -> 0, 21 -> 55h, 42 -> AAh, 63 -> FFh).
uint32_t Level8(int six);
uint32_t Rgb(int r6, int g6, int b6);

// The palette registers 0-15 a BIOS mode set leaves.
std::vector<uint8_t> DefaultPalette(int mode);
// The colour (0xFFRRGGBB) a pixel value or text colour shows right after the
// mode set.
uint32_t ColourOf(int mode, int value);

// The picture size of a screen (text: 9-dot cells, 16 lines).
int PictureWidth(int mode);
int PictureHeight(int mode);
// The value (graphics: pixel value; text: the attribute nibble) and colour of
// picture pixel (x, y).
int ExpectedValue(int mode, int x, int y);
uint32_t ExpectedColour(int mode, int x, int y);

}  // namespace pattern
