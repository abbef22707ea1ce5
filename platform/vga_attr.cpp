// The attribute controller: the sixteen palette registers between pixel
// values and colours, the mode control (blink, line graphics, 256 colours),
// overscan, colour plane enable and colour select. One port takes index and
// data in turn; reading the status port puts the flip-flop back to "index".
#include "private/vga_state.h"

namespace pc {

void StatusReadReset() { g_vga.attr.data_next = false; }

namespace {

uint8_t* AttrReg(uint8_t index, uint8_t& keep) {
  AttrRegs& a = g_vga.attr;
  index &= 0x1F;
  keep = 0xFF;
  if (index < 16) {
    keep = 0x3F;
    return &a.palette[index];
  }
  switch (index) {
    case 0x10: keep = 0xEF; return &a.mode_control;
    case 0x11: return &a.overscan;
    case 0x12: keep = 0x3F; return &a.color_plane_enable;
    case 0x13: keep = 0x0F; return &a.horiz_pel_panning;
    case 0x14: keep = 0x0F; return &a.color_select;
    default: return nullptr;
  }
}

}  // namespace

void SetupAttr() {
  RegisterPort(
      kPortAttr, [](uint16_t) { return g_vga.attr.index; },
      [](uint16_t, uint8_t v) {
        AttrRegs& a = g_vga.attr;
        if (!a.data_next) {
          a.index = uint8_t(v & 0x3F);
        } else {
          uint8_t keep;
          if (uint8_t* r = AttrReg(a.index, keep)) *r = uint8_t(v & keep);
        }
        a.data_next = !a.data_next;
      });
  RegisterPort(
      kPortAttrRead,
      [](uint16_t) -> uint8_t {
        uint8_t keep;
        uint8_t* r = AttrReg(g_vga.attr.index, keep);
        return r ? *r : 0;
      },
      nullptr);
}

uint8_t VgaPaletteReg(int index) {
  if (index < 0 || index > 16) return 0;
  return index == 16 ? g_vga.attr.overscan : g_vga.attr.palette[index];
}

void VgaSetPaletteReg(int index, uint8_t value) {
  if (index < 0 || index > 16) return;
  NoteVideoChange();
  if (index == 16)
    g_vga.attr.overscan = value;
  else
    g_vga.attr.palette[index] = uint8_t(value & 0x3F);
}

}  // namespace pc
