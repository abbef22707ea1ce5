// GARRAYSZ: how many bytes a screen rectangle takes in the graphics-image
// layout of the current video mode, so that callers size the buffers they
// save screen areas into.
#pragma once

#include <cstdint>

namespace formrt {

// Bytes for the rectangle (X1, Y1)-(X2, Y2), inclusive, in the BIOS's current
// mode: the 4-byte header plus whole bytes per plane row. An empty or inverted
// extent counts as no pixels (4 bytes); a size beyond a long saturates.
int32_t GArraySize(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

}  // namespace formrt
