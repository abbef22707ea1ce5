// Placeholder until the video BIOS is built.
#include "pc.h"
#include "private/rom_fonts.h"
#include "private/setup.h"
#include "video.h"

namespace pc {
void SetupVideoBios(const Config&) {}
const uint8_t* RomFont(int height) {
  if (height <= 8) return kRomFont8x8;
  if (height <= 14) return kRomFont8x14;
  return kRomFont8x16;
}
}  // namespace pc
