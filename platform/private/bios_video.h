// Shared state of the video BIOS (bios_video*.cpp): the adapter profile, the
// mode tables and the small helpers every INT 10h function group uses.
#pragma once

#include <cstdint>

#include "bda.h"
#include "pc.h"
#include "vga_ports.h"
#include "video.h"

namespace pc {

enum class VideoFamily { Vga, Ega, Mcga, Cga, Mda, Hercules };

// What one adapter profile answers and allows.
struct VideoProfile {
  Adapter adapter;
  VideoFamily family;
  bool mono_display;    // a monochrome display is attached
  uint8_t dcc_active;   // 1A00h active display code; 0: the BIOS has no 1A00h
  uint8_t switches;     // 12h/10h CL (EGA/VGA only)
  uint8_t start_mode;   // the mode POST leaves
  uint32_t modes;       // bit n: BIOS mode n can be set
};

// One BIOS mode as the mode set lays it out.
struct ModeSpec {
  uint8_t mode;
  Layout layout;
  uint16_t width, height;  // graphics pixels (text: from the cell height)
  uint8_t cols, rows;
  uint8_t cell;            // graphics character height
  uint16_t segment;
  uint16_t regen;          // bytes of one page (BDA 4Ch)
  uint8_t pages;           // display pages on a full-memory card
  bool mono;               // a monochrome mode (mono CRTC, B000h or 2-plane)
  uint8_t crt_mode_reg;    // BDA 65h: what the CGA/MDA mode register would hold
  uint8_t cga_palette;     // BDA 66h
  uint8_t attr_mode;       // attribute controller mode control default
};

struct BiosVideoState {
  const VideoProfile* profile = nullptr;
  const ModeSpec* spec = nullptr;  // current mode
  int ega_kb = 256;
  int text_scanlines = 400;        // VGA: 200, 350 or 400 for the next text mode set
  int scanlines = 400;             // scan lines of the current text mode
  int rows = 25;                   // text rows of the current screen
  int cell = 16;                   // character height of the current screen
  uint8_t palette[17] = {};        // what the BIOS last put in the palette registers
  uint8_t attr_mode = 0;           // attribute mode control as last written
  uint8_t colour_select = 0;       // attribute colour select as last written
};

BiosVideoState& Bv();

// Constants shared by the BIOS files.
constexpr uint16_t kRomSeg = 0xF000;
constexpr uint16_t kRomSaveTable = 0x8000;   // 7 far pointers
constexpr uint16_t kRomSecondary = 0x8020;   // VGA secondary save pointer table
constexpr uint16_t kRomDcc = 0x8040;         // display combination table
constexpr uint16_t kRomAltFont = 0x8080;     // empty 9-dot supplement (one 0 byte)
constexpr uint16_t kRomParams = 0x8100;      // mode parameter area
constexpr uint16_t kRomFont8 = 0xA000;
constexpr uint16_t kRomFont8Upper = 0xA400;  // characters 128-255 of the 8x8 set
constexpr uint16_t kRomFont14 = 0xA800;
constexpr uint16_t kRomFont16 = 0xB600;

constexpr uint16_t kBdaCrtModeReg = 0x65;
constexpr uint16_t kBdaCgaPalette = 0x66;
constexpr uint16_t kBdaEgaMisc = 0x87;
constexpr uint16_t kBdaEgaSwitches = 0x88;
constexpr uint16_t kBdaVgaFlags = 0x89;
constexpr uint16_t kBdaDccIndex = 0x8A;
constexpr uint16_t kBdaSavePointer = 0xA8;


// Registers of the graphics controller and sequencer the BIOS programs.
constexpr uint8_t kGfxFunction = 3, kGfxReadMap = 4, kGfxMode = 5, kGfxBitMask = 8;
constexpr uint8_t kSeqMapMask = 2;
constexpr uint8_t kAttrModeControl = 0x10, kAttrColourSelect = 0x14;

inline bool IsEgaOrVga(const VideoProfile& p) {
  return p.family == VideoFamily::Vga || p.family == VideoFamily::Ega;
}
inline bool HasDac(const VideoProfile& p) {
  return p.family == VideoFamily::Vga || p.family == VideoFamily::Mcga;
}
inline bool IsText(const ModeSpec& s) { return s.layout == Layout::Text; }

void GfxWrite(uint8_t index, uint8_t value);
void SeqWrite(uint8_t index, uint8_t value);
void CrtcWrite(uint8_t index, uint8_t value);
void AttrWrite(uint8_t index, uint8_t value);

// Palette and DAC (bios_video_palette.cpp).
void LoadModePalette(const ModeSpec& spec);   // registers, overscan, DAC as a mode set loads them
void RecordPalette();                         // into the save area when one is set up
void BiosVideoPalette(Regs& r);               // AH=10h
// The colour the mode set loads into DAC register index, 6 bits each.
void DefaultDac(const ModeSpec& spec, int index, uint8_t rgb[3]);

// Fonts (bios_video_fonts.cpp).
void PlaceRomFonts();                          // the tables into the ROM area
FarPtr RomFontPtr(int height);
void BiosVideoFont(Regs& r);                   // AH=11h

// Drawing (bios_video_draw.cpp).
void BiosVideoDraw(Regs& r);                   // AH=06h-0Eh, 13h
void ClearTextPages(const ModeSpec& spec);
void ClearGraphics(const ModeSpec& spec);
void Teletype(uint8_t ch, uint8_t colour);

// Cursor and screen geometry (bios_video.cpp).
uint16_t RegenFor(const ModeSpec& spec, int rows);   // BDA 4Ch for that many text rows
void SetCursorPos(int page, int row, int col);
void ProgramCursorShape();
// Re-lays the adapter for new text rows and cell height, keeping memory and colours.
void RelayText(int rows, int cell);

}  // namespace pc
