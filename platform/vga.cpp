// Placeholder until the device is built.
#include "pc.h"
#include "private/setup.h"
#include "video.h"

namespace pc {
void SetupVideo(const Config&) {}
void VgaSetMode(const ModeInfo&, bool) {}
const ModeInfo& VgaMode() {
  static ModeInfo m;
  return m;
}
uint8_t VgaPaletteReg(int) { return 0; }
void VgaSetPaletteReg(int, uint8_t) {}
void VgaDac(int, uint8_t& r, uint8_t& g, uint8_t& b) { r = g = b = 0; }
void VgaSetDac(int, uint8_t, uint8_t, uint8_t) {}
uint16_t VgaDisplayStart() { return 0; }
uint8_t VgaPlaneByte(int, uint16_t) { return 0; }
void RenderFrame(Frame& f) { f = Frame{}; }
bool WriteRawDump(const std::string&) { return false; }
}  // namespace pc
