// The display adapter as the BIOS programs it and as a front end shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// How video memory is laid out in the current mode.
enum class Layout { Text, Planar, Chain4, Cga4, Cga2, Hercules };

struct ModeInfo {
  int mode = 3;            // BIOS mode number (Hercules graphics: 0x7F by convention here)
  Layout layout = Layout::Text;
  int width = 640, height = 400;   // picture pixels (text: columns*8 x rows*cell)
  int cols = 80, rows = 25;        // text columns and rows
  int cell_height = 16;            // character cell height in scan lines
  uint16_t segment = 0xB800;       // start of page 0
  uint16_t page_bytes = 0x1000;    // bytes of one page (regen length)
  bool mono = false;               // a monochrome display
};

// The adapter. Setting a mode lays out memory, loads the mode's register
// defaults (sequencer, graphics controller, CRTC) and clears memory unless asked not to.
void VgaSetMode(const ModeInfo& mode, bool clear_memory);
const ModeInfo& VgaMode();
// Attribute controller palette registers 0-15 and 16 = overscan; 6-bit DAC.
uint8_t VgaPaletteReg(int index);
void VgaSetPaletteReg(int index, uint8_t value);
void VgaDac(int index, uint8_t& r, uint8_t& g, uint8_t& b);
void VgaSetDac(int index, uint8_t r, uint8_t g, uint8_t b);
// Start address of the displayed page (CRTC 0Ch/0Dh), in bytes from the mode's segment.
uint16_t VgaDisplayStart();
// Plane bytes, for dumps and tests (plane 0-3, offset 0-65535).
uint8_t VgaPlaneByte(int plane, uint16_t offset);

// ROM character sets: 256 glyphs of 8, 14 or 16 rows, one byte a row, bit 7 left.
const uint8_t* RomFont(int height);

// A picture of what the display shows, native resolution, 0xFFRRGGBB pixels,
// with the mouse pointer drawn over it. aspect_height is the height at which a
// 4:3 monitor showed it (350-line modes are stretched to 480).
struct Frame {
  int width = 0, height = 0, aspect_height = 0;
  std::vector<uint32_t> rgba;
};
void RenderFrame(Frame& frame);
// Raw dump: mode, palette registers, DAC, and plane bytes or text cells.
bool WriteRawDump(const std::string& path);
// NAME.png and NAME.raw in folder.
bool WriteShot(const std::string& folder, const std::string& name);
bool WritePng(const std::string& path, const Frame& frame);

}  // namespace pc
