// Placeholder until the device is built.
#include "pc.h"
#include "private/setup.h"
#include "video.h"

namespace pc {
void SetupVideoBios(const Config&) {}
const uint8_t* RomFont(int) {
  static uint8_t blank[256 * 16] = {};
  return blank;
}
}  // namespace pc
