// The colour DAC of the VGA and MCGA: 256 colours of three 6-bit parts, read
// and written through auto-incrementing indices, and the pixel mask.
#include "private/vga_state.h"

namespace pc {

void SetupDac() {
  RegisterPort(
      kPortDacMask, [](uint16_t) { return g_vga.dac.pel_mask; },
      [](uint16_t, uint8_t v) { g_vga.dac.pel_mask = v; });
  // Reads give the direction rather than the index: 3 if the read index was set last, 0 if the
  // write index was.
  RegisterPort(
      kPortDacReadIndex, [](uint16_t) -> uint8_t { return g_vga.dac.last_was_read ? 0x03 : 0x00; },
      [](uint16_t, uint8_t v) {
        DacRegs& d = g_vga.dac;
        d.read_index = v;
        d.read_component = 0;
        d.last_was_read = true;
      });
  RegisterPort(
      kPortDacWriteIndex, [](uint16_t) { return g_vga.dac.write_index; },
      [](uint16_t, uint8_t v) {
        DacRegs& d = g_vga.dac;
        d.write_index = v;
        d.write_component = 0;
        d.last_was_read = false;
      });
  RegisterPort(
      kPortDacData,
      [](uint16_t) -> uint8_t {
        DacRegs& d = g_vga.dac;
        uint8_t v = d.rgb[d.read_index][d.read_component];
        // After the third part the index moves on: with read index 5 set, the fourth read returns
        // the red of entry 6.
        if (++d.read_component == 3) {
          d.read_component = 0;
          ++d.read_index;
        }
        return v;
      },
      [](uint16_t, uint8_t v) {
        DacRegs& d = g_vga.dac;
        // Parts wait here until the third arrives, so a half-sent colour never reaches the table;
        // setting the write index again drops it.
        d.pending[d.write_component] = uint8_t(v & 0x3F);
        if (++d.write_component == 3) {
          d.write_component = 0;
          for (int i = 0; i < 3; ++i) d.rgb[d.write_index][i] = d.pending[i];
          ++d.write_index;
        }
      });
}

// The parts come back as stored, 0 to 63, not scaled to 8 bits; an index outside the table gives
// black.
void VgaDac(int index, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (index < 0 || index > 255) {
    r = g = b = 0;
    return;
  }
  const uint8_t* c = g_vga.dac.rgb[index];
  r = c[0];
  g = c[1];
  b = c[2];
}

// Writes the table directly, leaving the port indices and any half-sent colour alone. Higher bits
// are cut, not scaled: 64 becomes 0.
void VgaSetDac(int index, uint8_t r, uint8_t g, uint8_t b) {
  if (index < 0 || index > 255) return;
  NoteVideoChange();
  uint8_t* c = g_vga.dac.rgb[index];
  c[0] = uint8_t(r & 0x3F);
  c[1] = uint8_t(g & 0x3F);
  c[2] = uint8_t(b & 0x3F);
}

}  // namespace pc
