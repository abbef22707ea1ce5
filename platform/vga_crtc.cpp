// The CRT controller: display start, row stride, cursor shape and place. It
// answers at 3B4h/3B5h or 3D4h/3D5h, whichever the card (or, on EGA/VGA, misc
// output bit 0) puts it at.
#include "private/vga_state.h"

namespace pc {

void CrtcDerive() {
  CrtcRegs& c = g_vga.crtc;
  c.start_address = uint16_t(c.reg[kCrtcStartHigh] << 8 | c.reg[kCrtcStartLow]);
  c.cursor_location = uint16_t(c.reg[kCrtcCursorHigh] << 8 | c.reg[kCrtcCursorLow]);
}

namespace {

bool Answers(bool colour_port) {
  Card k = g_vga.card;
  if (VgaClass(k)) return colour_port == ColourIo();
  return colour_port == (k == Card::Cga);
}

void RegisterCrtcPair(uint16_t index_port, uint16_t data_port, bool colour) {
  if (!Answers(colour) && !VgaClass(g_vga.card)) return;
  RegisterPort(
      index_port,
      [colour](uint16_t) -> uint8_t { return Answers(colour) ? g_vga.crtc.index : 0xFF; },
      [colour](uint16_t, uint8_t v) {
        if (Answers(colour)) g_vga.crtc.index = uint8_t(v & 0x1F);
      });
  RegisterPort(
      data_port,
      [colour](uint16_t) -> uint8_t {
        const CrtcRegs& c = g_vga.crtc;
        if (!Answers(colour) || c.index >= sizeof c.reg) return 0xFF;
        return c.reg[c.index];
      },
      [colour](uint16_t, uint8_t v) {
        CrtcRegs& c = g_vga.crtc;
        if (!Answers(colour) || c.index >= sizeof c.reg) return;
        c.reg[c.index] = v;
        CrtcDerive();
      });
}

}  // namespace

void SetupCrtc() {
  RegisterCrtcPair(kPortMonoCrtcIndex, kPortMonoCrtcData, false);
  RegisterCrtcPair(kPortColourCrtcIndex, kPortColourCrtcData, true);
}

}  // namespace pc
