// The graphics controller: set/reset, rotate and raster operation, bit mask,
// read map and colour compare, and the memory map that decides which part of
// the A0000h-BFFFFh aperture answers.
#include "private/vga_state.h"

namespace pc {

void GfxDerive() {
  GfxRegs& g = g_vga.gfx;
  g.set_reset32 = ExpandPlanes(g.set_reset);
  g.enable_set_reset32 = ExpandPlanes(g.enable_set_reset);
  g.color_compare32 = ExpandPlanes(g.color_compare);
  g.dont_care32 = ExpandPlanes(g.color_dont_care);
  g.bit_mask32 = Replicate(g.bit_mask);
  g.rotate = g.data_rotate & 7;
  g.function = (g.data_rotate >> 3) & 3;
  g.write_mode = g.mode & 3;
  // Write mode 3 came with the VGA; the EGA has none and writes as in mode 0.
  if (g.write_mode == 3 && g_vga.card == Card::Ega) g.write_mode = 0;
  g.read_mode = (g.mode >> 3) & 1;
  g.read_plane = g.read_map_select & 3;
  int map = (g.misc >> 2) & 3;
  if (map != g.memory_map) {
    g.memory_map = map;
    DecodeDerive();
  }
}

namespace {

uint8_t* GfxReg(uint8_t index) {
  GfxRegs& g = g_vga.gfx;
  switch (index) {
    case 0: return &g.set_reset;
    case 1: return &g.enable_set_reset;
    case 2: return &g.color_compare;
    case 3: return &g.data_rotate;
    case 4: return &g.read_map_select;
    case 5: return &g.mode;
    case 6: return &g.misc;
    case 7: return &g.color_dont_care;
    case 8: return &g.bit_mask;
    default: return nullptr;
  }
}

// Bits each register keeps; the rest read back as 0.
constexpr uint8_t kGfxBits[9] = {0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0x7B, 0x0F, 0x0F, 0xFF};

}  // namespace

void SetupGfx() {
  RegisterPort(
      kPortGfxIndex, [](uint16_t) { return g_vga.gfx.index; },
      [](uint16_t, uint8_t v) { g_vga.gfx.index = uint8_t(v & 0x0F); });
  RegisterPort(
      kPortGfxData,
      [](uint16_t) -> uint8_t {
        uint8_t* r = GfxReg(g_vga.gfx.index);
        return r ? *r : 0xFF;
      },
      [](uint16_t, uint8_t v) {
        uint8_t i = g_vga.gfx.index;
        uint8_t* r = GfxReg(i);
        if (!r) return;
        *r = uint8_t(v & kGfxBits[i]);
        GfxDerive();
      });
}

}  // namespace pc
