// The video aperture A0000h-BFFFFh. Planar reads load the four latches and
// answer in read mode 0 or 1; planar writes run the graphics controller's
// pipeline (rotate, set/reset, raster operation, bit mask) and land in the
// planes the map mask enables. Text, CGA and Hercules memory are plain bytes.
#include "private/vga_state.h"

namespace pc {
namespace {

inline uint32_t Alu(uint32_t data, uint32_t latch, int function) {
  switch (function) {
    case 1: return data & latch;
    case 2: return data | latch;
    case 3: return data ^ latch;
    default: return data;
  }
}

inline uint8_t Rotate(uint8_t v, int n) { return n ? uint8_t((v >> n) | (v << (8 - n))) : v; }

inline uint8_t PlanarRead(uint32_t off) {
  Vga& v = g_vga;
  int plane = v.seq.chain4 ? int(off & 3) : v.gfx.read_plane;
  v.latch = g_vmem.planes[off & v.plane_mask];
  if (v.gfx.read_mode == 0) return PlaneOf(v.latch, plane);
  uint32_t x = (v.latch ^ v.gfx.color_compare32) & v.gfx.dont_care32;
  x |= x >> 16;
  x |= x >> 8;
  return uint8_t(~x);
}

inline void PlanarWrite(uint32_t off, uint8_t cpu) {
  Vga& v = g_vga;
  const GfxRegs& g = v.gfx;
  uint32_t enable = v.seq.map_mask32;
  if (v.seq.chain4) enable &= 0xFFu << (8 * (off & 3));
  uint32_t data;
  if (g.write_mode == 0 && (g.rotate | g.function) == 0 && g.enable_set_reset32 == 0 && g.bit_mask32 == ~0u) {
    // The common case of block copies and image loads: the byte goes to every enabled plane as it is.
    uint32_t& word = g_vmem.planes[off & v.plane_mask];
    word = (word & ~enable) | (Replicate(cpu) & enable);
    return;
  }
  switch (g.write_mode) {
    case 1:
      data = v.latch;
      break;
    case 2:
      data = Alu(ExpandPlanes(cpu), v.latch, g.function);
      data = (data & g.bit_mask32) | (v.latch & ~g.bit_mask32);
      break;
    case 3: {
      uint32_t mask = Replicate(uint8_t(Rotate(cpu, g.rotate) & g.bit_mask));
      data = Alu(g.set_reset32, v.latch, g.function);
      data = (data & mask) | (v.latch & ~mask);
      break;
    }
    default:
      data = Replicate(Rotate(cpu, g.rotate));
      data = (data & ~g.enable_set_reset32) | (g.set_reset32 & g.enable_set_reset32);
      data = Alu(data, v.latch, g.function);
      data = (data & g.bit_mask32) | (v.latch & ~g.bit_mask32);
      break;
  }
  uint32_t& word = g_vmem.planes[off & v.plane_mask];
  word = (word & ~enable) | (data & enable);
}

uint8_t ApertureRead(uint32_t a) {
  const Vga& v = g_vga;
  if (a <= v.a_last) return v.a_window ? PlanarRead((a - 0xA0000) & 0xFFFF) : 0xFF;
  if (a >= v.b_first && a <= v.b_last) return g_vmem.bmem[BIndex(a - 0xB0000)];
  return 0xFF;
}

void ApertureWrite(uint32_t a, uint8_t value) {
  const Vga& v = g_vga;
  NoteVideoChange();
  if (a <= v.a_last) {
    if (v.a_window) PlanarWrite((a - 0xA0000) & 0xFFFF, value);
  } else if (a >= v.b_first && a <= v.b_last) {
    g_vmem.bmem[BIndex(a - 0xB0000)] = value;
  }
}

// A stretch of writes: the plain planar case with the registers looked at
// once; every other case byte by byte.
void ApertureWriteBlock(uint32_t a, const uint8_t* bytes, uint32_t n) {
  const Vga& v = g_vga;
  NoteVideoChange();
  const GfxRegs& g = v.gfx;
  bool plain = a + n - 1 <= v.a_last && v.a_window && !v.seq.chain4 && g.write_mode == 0 &&
               (g.rotate | g.function) == 0 && g.enable_set_reset32 == 0 && g.bit_mask32 == ~0u;
  if (!plain) {
    for (uint32_t i = 0; i < n; ++i) ApertureWrite(a + i, bytes[i]);
    return;
  }
  const uint32_t enable = v.seq.map_mask32, mask = v.plane_mask;
  uint32_t off = (a - 0xA0000) & 0xFFFF;
  for (uint32_t i = 0; i < n; ++i, off = (off + 1) & 0xFFFF) {
    uint32_t& word = g_vmem.planes[off & mask];
    word = (word & ~enable) | (Replicate(bytes[i]) & enable);
  }
}

// A stretch of reads: read mode 0 of one plane with the registers looked at
// once (the latches end up holding the last byte's planes, as after single
// reads); every other case byte by byte.
void ApertureReadBlock(uint32_t a, uint8_t* bytes, uint32_t n) {
  Vga& v = g_vga;
  bool plain = a + n - 1 <= v.a_last && v.a_window && !v.seq.chain4 && v.gfx.read_mode == 0;
  if (!plain || n == 0) {
    for (uint32_t i = 0; i < n; ++i) bytes[i] = ApertureRead(a + i);
    return;
  }
  const int plane = v.gfx.read_plane;
  const uint32_t mask = v.plane_mask;
  uint32_t off = (a - 0xA0000) & 0xFFFF;
  for (uint32_t i = 0; i < n; ++i, off = (off + 1) & 0xFFFF) {
    v.latch = g_vmem.planes[off & mask];
    bytes[i] = PlaneOf(v.latch, plane);
  }
}

}  // namespace

void SetupVgaMemory() {
  MapMemory(0xA0000, 0xBFFFF, ApertureRead, ApertureWrite, ApertureWriteBlock, ApertureReadBlock);
}

uint8_t VgaPlaneByte(int plane, uint16_t offset) {
  return PlaneOf(g_vmem.planes[offset & g_vga.plane_mask], plane & 3);
}

}  // namespace pc
