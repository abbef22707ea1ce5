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
// The CRTC itself counts in the mode's units (text and CGA/Hercules words, planar
// bytes, mode 13h double words); these two convert.
// The cursor location (CRTC 0Eh/0Fh) counts characters from the start of text
// memory: page * page_bytes / 2 + row * cols + col.
uint16_t VgaDisplayStart();
void VgaSetDisplayStart(uint16_t byte_offset);
// Plane bytes, for dumps and tests (plane 0-3, offset 0-65535).
uint8_t VgaPlaneByte(int plane, uint16_t offset);

// A count that moves on every change that can alter the picture: a write to
// video memory or to an adapter port (3B0h-3DFh), a mode set, a palette, DAC
// or start-address load. A front end that finds it where it was has no new
// picture to render, save what moves by itself: the text cursor and blinking
// characters (TextBlinkPhase) and the mouse pointer, drawn over the picture.
uint64_t VideoChanges();
void NoteVideoChange();
// Moves whenever the text cursor or the blinking characters turn on or off;
// 0 outside text modes.
uint64_t TextBlinkPhase();

// ROM character sets: 256 glyphs of 8, 14 or 16 rows, one byte a row, bit 7 left.
const uint8_t* RomFont(int height);

// A picture of what the display shows, native resolution, 0xFFRRGGBB pixels,
// with the mouse pointer drawn over it. aspect_height is the height at which a
// 4:3 monitor showed it (350-line modes are stretched to 480).
struct Frame {
  int width = 0, height = 0, aspect_height = 0;
  std::vector<uint32_t> rgba;
};
// aspect_height is width * 3 / 4: 640-wide modes show at 480 lines, 720-wide
// (9-dot text, Hercules) at 540, 320-wide at 240.
void RenderFrame(Frame& frame);
// Raw dump: mode, palette registers, DAC, and plane bytes or text cells.
// Layout, all numbers little-endian:
//   offset 0   6 bytes   "PCRAW1"
//          6   u16       BIOS mode number
//          8   u8        Layout (0 Text, 1 Planar, 2 Chain4, 3 Cga4, 4 Cga2, 5 Hercules)
//          9   u16, u16  picture width, height in pixels (as RenderFrame)
//         13   u16, u16  text columns, rows
//         17   17 bytes  palette registers 0-15, then the overscan register
//         34   768 bytes DAC registers 0-255: red, green, blue (6 bits each)
//        802   u32       N, the number of data bytes that follow
//        806   N bytes   Planar, Chain4: the four planes of 64 KiB, plane 0 first
//                        (mode 13h keeps pixel a in plane a mod 4 at offset a);
//                        Cga4, Cga2: the 16 KiB at B800h; Hercules: the 64 KiB
//                        at B000h (both pages); Text: the visible page's cells,
//                        character then attribute, row by row (columns*rows*2).
bool WriteRawDump(const std::string& path);
struct RawDump {
  int mode = 0;
  Layout layout = Layout::Text;
  int width = 0, height = 0, cols = 0, rows = 0;
  uint8_t palette[17] = {};
  uint8_t dac[768] = {};
  std::vector<uint8_t> data;
};
// Reads a dump written by WriteRawDump; false for a missing, short or foreign file.
bool ReadRawDump(const std::string& path, RawDump& dump);
// NAME.png and NAME.raw in folder.
bool WriteShot(const std::string& folder, const std::string& name);
bool WritePng(const std::string& path, const Frame& frame);

}  // namespace pc
