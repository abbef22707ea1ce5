// GARRAYSZ: the image-buffer size of a rectangle. The layout per mode follows
// what the graphics runtime's image capture writes: bits per pixel and the
// number of bit planes it stores.
#include "garraysz.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/pc.h"
#include "routines/devices.h"

namespace formrt {
namespace {

struct ImageLayout {
  int bits;
  int planes;
};

ImageLayout LayoutOf(int mode) {
  switch (mode) {
    case 4: return {2, 1};
    case 13: case 14: case 18: return {1, 4};
    case 15: return {1, 2};
    // 640 x 350 colour: a 64 KB EGA keeps only two planes' worth per pixel.
    case 16: return {1, routines::EgaMemorySize() > 1 ? 4 : 2};
    case 19: return {8, 1};
    default: return {1, 1};
  }
}

int CurrentMode() {
  pc::Regs r;
  r.ah = 0x0F;
  pc::Int(0x10, r);
  return r.al & 0x7F;  // bit 7 only says the screen was kept at the mode set
}

}  // namespace

int32_t GArraySize(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  ImageLayout l = LayoutOf(CurrentMode());
  int64_t width = std::max<int64_t>(int64_t(X2) - X1 + 1, 0);
  int64_t height = std::max<int64_t>(int64_t(Y2) - Y1 + 1, 0);
  int64_t bytes = (width * l.bits + 7) / 8 * l.planes * height + 4;
  return int32_t(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
}

}  // namespace formrt
