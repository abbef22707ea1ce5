// The display adapter's state, shared by the register groups, the memory
// path and the renderer. One record holds every register; values the memory
// path needs per byte are derived when a register is written, never per access.
#pragma once

#include <cstdint>

#include "pc.h"
#include "video.h"
#include "vga_ports.h"

namespace pc {

// Which card the profile is; the setting's finer shades (which monitor, which
// CRTC) are kept beside it.
enum class Card { Vga, Ega, Mcga, Cga, Hercules, Mda };

struct SeqRegs {
  uint8_t index = 0;
  uint8_t reset = 3;             // 00h synchronous/asynchronous reset
  uint8_t clocking_mode = 0;     // 01h bit 0: 8-dot characters, bit 3: half dot clock
  uint8_t map_mask = 0x0F;       // 02h planes a CPU write reaches
  uint8_t char_map_select = 0;   // 03h
  uint8_t memory_mode = 2;       // 04h bit 2: odd/even off, bit 3: chain-4
  // Derived.
  uint32_t map_mask32 = 0xFFFFFFFF;  // map mask, one byte per plane
  bool chain4 = false;
};

struct GfxRegs {
  uint8_t index = 0;
  uint8_t set_reset = 0;         // 00h
  uint8_t enable_set_reset = 0;  // 01h
  uint8_t color_compare = 0;     // 02h
  uint8_t data_rotate = 0;       // 03h bits 0-2 rotate count, 3-4 function select
  uint8_t read_map_select = 0;   // 04h
  uint8_t mode = 0;              // 05h bits 0-1 write mode, bit 3 read mode, bit 4 odd/even
  uint8_t misc = 5;              // 06h bit 0 graphics, bits 2-3 memory map select
  uint8_t color_dont_care = 0x0F;  // 07h
  uint8_t bit_mask = 0xFF;       // 08h
  // Derived.
  uint32_t set_reset32 = 0, enable_set_reset32 = 0, color_compare32 = 0, dont_care32 = 0;
  uint32_t bit_mask32 = 0xFFFFFFFF;
  int rotate = 0, function = 0, write_mode = 0, read_mode = 0, read_plane = 0, memory_map = 1;
};

struct AttrRegs {
  uint8_t index = 0x20;          // bits 0-4 register, bit 5 palette address source
  bool data_next = false;        // the index/data flip-flop: false = next write is an index
  uint8_t palette[16] = {};      // 00h-0Fh
  uint8_t mode_control = 0;      // 10h bit 0 graphics, 1 mono, 2 line graphics, 3 blink,
                                 //     6 256-colour, 7 palette bits 5-4 select
  uint8_t overscan = 0;          // 11h
  uint8_t color_plane_enable = 0x0F;  // 12h
  uint8_t horiz_pel_panning = 0;      // 13h
  uint8_t color_select = 0;           // 14h
};

struct DacRegs {
  uint8_t pel_mask = 0xFF;       // 3C6h
  uint8_t read_index = 0;        // 3C7h
  uint8_t write_index = 0;       // 3C8h
  int read_component = 0, write_component = 0;
  bool last_was_read = false;    // 3C7h reads back the direction of the last index write
  uint8_t pending[3] = {};       // a colour is stored once all three parts are written
  uint8_t rgb[256][3] = {};
};

struct CrtcRegs {
  uint8_t index = 0;
  uint8_t reg[0x19] = {};        // 00h-18h
  // Derived.
  uint16_t start_address = 0;    // 0Ch/0Dh, in the mode's address units
  uint16_t cursor_location = 0;  // 0Eh/0Fh, in characters
};

struct Vga {
  Card card = Card::Vga;
  bool mono_display = false;     // the monitor is monochrome
  bool cga_monitor = false;      // EGA with a 200-line colour monitor
  uint16_t plane_mask = 0xFFFF;  // EGA with less memory: plane offsets wrap
  ModeInfo mode;
  SeqRegs seq;
  GfxRegs gfx;
  AttrRegs attr;
  DacRegs dac;
  CrtcRegs crtc;
  uint8_t misc_output = 0x67;    // bit 0: CRTC and status at 3Dxh (1) or 3Bxh (0)
  uint8_t cga_mode = 0x29;       // 3D8h
  uint8_t cga_colour = 0x30;     // 3D9h
  uint8_t mono_mode = 0x28;      // 3B8h bit 1 graphics, bit 3 video on, bit 7 page 1 shown
  uint8_t herc_config = 0x03;    // 3BFh
  uint32_t latch = 0;            // one byte per plane, loaded by every planar read
  uint32_t status_reads = 0;
  // Derived decoding of the video aperture.
  bool a_window = false;         // A0000h-AFFFFh (or -BFFFFh) goes to the planes
  uint32_t a_last = 0xAFFFF;
  uint32_t b_first = 0xB8000, b_last = 0xBFFFF;  // the plain-memory window (text, CGA, Hercules)
  uint32_t b_mirror = 0x7FFF;    // offsets inside the window repeat past the card's memory
};

// Display memory: four planes interleaved as one 32-bit word per offset (plane
// p in byte p), so the write pipeline works on all planes at once; and the
// plain memory behind B0000h-BFFFFh for text, CGA and Hercules layouts.
struct VgaMemory {
  uint32_t planes[0x10000];
  uint8_t bmem[0x10000];
};

extern Vga g_vga;
extern VgaMemory g_vmem;

inline uint32_t Replicate(uint8_t b) { return uint32_t(b) * 0x01010101u; }
// Expands the low four bits of v to FFh/00h per plane byte.
inline uint32_t ExpandPlanes(uint8_t v) {
  return (v & 1 ? 0x000000FFu : 0) | (v & 2 ? 0x0000FF00u : 0) | (v & 4 ? 0x00FF0000u : 0) |
         (v & 8 ? 0xFF000000u : 0);
}
inline uint8_t PlaneOf(uint32_t word, int plane) { return uint8_t(word >> (8 * plane)); }

inline bool VgaClass(Card c) { return c == Card::Vga || c == Card::Ega || c == Card::Mcga; }
inline bool HasDac(Card c) { return c == Card::Vga || c == Card::Mcga; }
// EGA/VGA: the CRTC and status port sit at 3Dxh or 3Bxh as misc output bit 0 says.
inline bool ColourIo() {
  if (VgaClass(g_vga.card)) return g_vga.misc_output & 1;
  return g_vga.card == Card::Cga;
}
// Index into the plain memory for an offset from B0000h, as the card decodes it.
inline uint32_t BIndex(uint32_t from_b0000) {
  uint32_t window = g_vga.b_first - 0xB0000;
  return window + ((from_b0000 - window) & g_vga.b_mirror);
}

// Address units of the CRTC start address and stride: bytes, words or double words.
int CrtcUnit();
// Row stride in CPU bytes.
int RowBytes();

// Register groups: each claims its ports; SetMode* load a mode's defaults.
void SetupSeq();
void SetupGfx();
void SetupAttr();
void SetupDac();
void SetupCrtc();
void SetupVgaMemory();
void SeqDerive();
void GfxDerive();
void CrtcDerive();
void DecodeDerive();
void StatusReadReset();

}  // namespace pc
