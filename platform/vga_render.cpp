// What the monitor shows: the current mode turned into 0xFFRRGGBB pixels at
// native resolution, colours through the palette registers and the DAC as the
// card would send them, text through the ROM font with blink and the cursor,
// and the mouse pointer over it (never in video memory). Also the raw dump.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "mouse.h"
#include "private/vga_state.h"
#include "timer.h"

namespace pc {
namespace {

// Turns the registers and memory held in g_vga and g_vmem into a Frame, or into a dump file and
// back. RenderFrame sets the size, leaves a black picture when the screen is off, and otherwise
// hands the layout to the text, planar or pixel-by-pixel renderer. In graphics layouts memory
// becomes small pixel values first and colours second, so the pointer can be combined with the
// values after the picture is drawn. The renderers write through raw pointers, so the frame must
// have its size before they run.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kMonoNormal = 0xFFAAAAAAu;
constexpr uint32_t kMonoBright = 0xFFFFFFFFu;

// The sixteen colours of a CGA (and of an EGA on a 200-line monitor), with the
// monitor's dark yellow turned brown.
constexpr uint32_t kCgaColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

// Blink rates of the VGA: characters every 32 frames, the cursor every 16, at 70 Hz.
constexpr uint64_t kFrameMicros = 1000000 / 70;

inline uint32_t Rgb8(uint32_t r, uint32_t g, uint32_t b) { return kBlack | r << 16 | g << 8 | b; }
// Widens a 6-bit level to 8 bits by repeating its top two bits at the bottom: 63 becomes 255 and
// 32 becomes 130. A value above 63 would spill into the neighbouring channel in Rgb8.
inline uint32_t Six(uint8_t v) { return uint32_t((v << 2) | (v >> 4)); }

uint32_t DacColour(int index) {
  const DacRegs& d = g_vga.dac;
  const uint8_t* c = d.rgb[uint8_t(index) & d.pel_mask];
  return Rgb8(Six(c[0]), Six(c[1]), Six(c[2]));
}

// The scan lines the mode puts on the monitor.
int ScanLines() {
  const ModeInfo& m = g_vga.mode;
  return m.layout == Layout::Text ? m.rows * m.cell_height : m.height;
}

// A 4-bit pixel or attribute colour through colour plane enable and the palette registers.
uint32_t AttrColour(int value) {
  const Vga& v = g_vga;
  if (v.card == Card::Cga) return kCgaColours[value & 15];
  uint8_t p = v.attr.palette[value & v.attr.color_plane_enable & 15];
  if (v.card == Card::Ega) {
    // Bit 3 gives the level AAh and bit 4 adds 55h, so both together are full white; the
    // multiplication copies the level into all three channels.
    if (v.mono_display)
      return Rgb8(0, 0, 0) | ((p & 0x08 ? 0xAA : 0) + (p & 0x10 ? 0x55 : 0)) * 0x010101u;
    // Bits 0-2 pick the colour and bit 4 moves down to bit 3 as intensity: 14h becomes index 12,
    // light red.
    if (v.cga_monitor || ScanLines() <= 200) return kCgaColours[(p & 7) | ((p & 0x10) >> 1)];
    // Each channel has a strong bit worth AAh and a weak one worth 55h. Here 14h sets strong red
    // and weak green, which gives AA5500, brown.
    auto level = [p](int hi, int lo) { return uint32_t((p >> hi & 1) * 0xAA + (p >> lo & 1) * 0x55); };
    return Rgb8(level(2, 5), level(1, 4), level(0, 3));
  }
  int index = p & 0x3F;
  // With bit 7 set, colour select replaces bits 4-5 of the palette value; its bits 2-3 become
  // index bits 6-7 either way. Palette 07h with colour select 06h gives 67h with the bit set and
  // 47h without it.
  if (v.attr.mode_control & 0x80) index = (p & 0x0F) | (v.attr.color_select & 0x03) << 4;
  index |= (v.attr.color_select & 0x0C) << 4;
  return DacColour(index);
}

// Value 0 is the background, taken from the low four bits of cga_colour; 1 to 3 index a palette
// row, hence the minus one. With cga_colour 30h and mode bit 2 clear, value 2 finds 5 in the
// second row and becomes 13 with the intensity added.
uint32_t CgaColour4(int value) {
  const Vga& v = g_vga;
  if (v.card != Card::Cga) return AttrColour(value);
  if (value == 0) return kCgaColours[v.cga_colour & 15];
  static constexpr int kPalettes[3][3] = {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}};
  int which = (v.cga_mode & 0x04) ? 2 : ((v.cga_colour & 0x20) ? 1 : 0);
  return kCgaColours[kPalettes[which][value - 1] + ((v.cga_colour & 0x10) ? 8 : 0)];
}

// Offset in the plain memory of a byte of the current mode's segment.
uint32_t ModeMem(uint32_t off) {
  // Index 0 of bmem is B0000h and 8000h is B8000h. Offsets wrap at the size of the card's memory,
  // so on a CGA offset 4000h reads the same byte as offset 0.
  uint32_t window = g_vga.mode.segment == 0xB000 ? 0 : 0x8000;
  uint32_t mirror = 0x7FFF;
  if (g_vga.card == Card::Cga) mirror = 0x3FFF;
  if (g_vga.card == Card::Mda) mirror = 0x0FFF;
  if (g_vga.card == Card::Hercules) mirror = 0xFFFF;
  return (window + (off & mirror)) & 0xFFFF;
}

// The sense of the bit differs: on the EGA/VGA class a set bit blanks the screen, while on the
// other cards a set bit turns the picture on.
bool ScreenOff() {
  const Vga& v = g_vga;
  if (VgaClass(v.card)) return v.seq.clocking_mode & 0x20;
  if (v.card == Card::Cga) return !(v.cga_mode & 0x08);
  return !(v.mono_mode & 0x08);
}

int CellWidth() {
  Card c = g_vga.card;
  if (c == Card::Mda || c == Card::Hercules) return 9;
  if (c == Card::Vga) return (g_vga.seq.clocking_mode & 1) ? 8 : 9;
  return 8;
}

// Text width comes from the cell width and not from m.width, so 80 columns of 9 dots make 720
// pixels. RenderText steps by the same CellWidth, and the two must agree or cells would land
// outside their rows.
void PictureSize(int& w, int& h) {
  const ModeInfo& m = g_vga.mode;
  if (m.layout == Layout::Text) {
    w = m.cols * CellWidth();
    h = m.rows * m.cell_height;
  } else {
    w = m.width;
    h = m.height;
  }
}

// ---------------------------------------------------------------------------
// Pixel values and their colours, one layout at a time. The planar path below
// is the fast one; these serve the other layouts and the mouse pointer.
// ---------------------------------------------------------------------------
int PixelValue(int x, int y) {
  const Vga& v = g_vga;
  const ModeInfo& m = v.mode;
  switch (m.layout) {
    case Layout::Planar: {
      // The offset wraps at 64 KiB, so a picture that starts near the end of a plane continues at
      // its beginning.
      uint32_t off = uint32_t(VgaDisplayStart() + y * RowBytes() + x / 8) & 0xFFFF;
      uint32_t w = g_vmem.planes[off & v.plane_mask];
      int bit = 7 - (x & 7), value = 0;
      for (int p = 0; p < 4; ++p) value |= (PlaneOf(w, p) >> bit & 1) << p;
      return value;
    }
    case Layout::Chain4: {
      // The low two bits of the offset choose the plane, but the whole offset still indexes the
      // word: pixel 5 is the byte of plane 1 in word 5.
      uint32_t off = uint32_t(VgaDisplayStart() + y * RowBytes() + x) & 0xFFFF;
      return PlaneOf(g_vmem.planes[off], int(off & 3));
    }
    case Layout::Cga4: {
      uint8_t b = g_vmem.bmem[ModeMem(uint32_t((y & 1) * 0x2000 + (y >> 1) * 80 + x / 4))];
      return b >> (6 - 2 * (x & 3)) & 3;
    }
    case Layout::Cga2: {
      uint8_t b = g_vmem.bmem[ModeMem(uint32_t((y & 1) * 0x2000 + (y >> 1) * 80 + x / 8))];
      return b >> (7 - (x & 7)) & 1;
    }
    case Layout::Hercules: {
      uint32_t page = (v.mono_mode & 0x80) ? 0x8000 : 0;
      uint32_t off = page + uint32_t((y & 3) * 0x2000 + (y >> 2) * 90 + x / 8);
      return g_vmem.bmem[off & 0xFFFF] >> (7 - (x & 7)) & 1;
    }
    case Layout::Text:
      break;
  }
  return 0;
}

uint32_t ValueColour(int value) {
  const Vga& v = g_vga;
  switch (v.mode.layout) {
    case Layout::Chain4: return DacColour(value);
    case Layout::Cga4: return CgaColour4(value);
    case Layout::Cga2:
      // On a CGA the set pixels take the colour in the low four bits of cga_colour, and clear ones
      // stay black.
      if (v.card == Card::Cga) return value ? kCgaColours[v.cga_colour & 15] : kBlack;
      return AttrColour(value);
    case Layout::Hercules: return value ? kMonoBright : kBlack;
    default: return AttrColour(value);
  }
}

// The highest pixel value of the layout, which is also a mask of its bits. RenderByPixel sizes its
// colour list by it, and the pointer uses it to keep or invert a whole pixel.
int ValueBits() {
  switch (g_vga.mode.layout) {
    case Layout::Chain4: return 0xFF;
    case Layout::Cga4: return 3;
    case Layout::Cga2:
    case Layout::Hercules: return 1;
    default: return 0x0F;
  }
}

// For each byte, the eight pixels' bits spread one per nibble (leftmost pixel
// in the lowest nibble), so four planes combine with shifts and ORs.
struct NibbleTable {
  uint32_t spread[256];
  // Built at compile time. Byte 81h becomes 10000001h: its leftmost pixel in nibble 0 and its
  // rightmost in nibble 7.
  constexpr NibbleTable() : spread() {
    for (int b = 0; b < 256; ++b) {
      uint32_t s = 0;
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) s |= 1u << (4 * i);
      spread[b] = s;
    }
  }
};
constexpr NibbleTable kNibbles;

void RenderPlanar(Frame& f) {
  // Two pixels a lookup: each byte of the spread nibbles holds a pixel pair.
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = AttrColour(i);
  uint64_t pairs[256];
  for (int b = 0; b < 256; ++b) {
    // The low nibble is the left pixel because the table puts leftmost pixels lowest. The halves
    // are ordered by the host's byte order so that memcpy puts the left pixel first in memory.
    uint64_t left = colours[b & 15], right = colours[b >> 4];
    pairs[b] = std::endian::native == std::endian::little ? (left | right << 32) : (left << 32 | right);
  }
  const uint32_t* planes = g_vmem.planes;
  const uint32_t mask = g_vga.plane_mask & 0xFFFFu;
  const uint32_t start = VgaDisplayStart();
  // The width must be a multiple of 8, since only whole bytes are drawn; RenderFrame checks this
  // before it calls.
  const int stride = RowBytes(), bytes = f.width / 8;
  uint32_t* out = f.rgba.data();
  for (int y = 0; y < f.height; ++y) {
    uint32_t off = start + uint32_t(y * stride);
    for (int xb = 0; xb < bytes; ++xb, out += 8) {
      uint32_t w = planes[(off + uint32_t(xb)) & mask];
      // Plane p supplies bit p of each nibble, so n holds eight finished 4-bit values, and each of
      // its bytes is one index into pairs.
      uint32_t n = kNibbles.spread[w & 0xFF] | kNibbles.spread[(w >> 8) & 0xFF] << 1 |
                   kNibbles.spread[(w >> 16) & 0xFF] << 2 | kNibbles.spread[w >> 24] << 3;
      uint64_t px[4] = {pairs[n & 0xFF], pairs[(n >> 8) & 0xFF], pairs[(n >> 16) & 0xFF], pairs[n >> 24]};
      std::memcpy(out, px, sizeof px);
    }
  }
}

void RenderByPixel(Frame& f) {
  uint32_t colours[256];
  int bits = ValueBits();
  // Only the entries up to bits are filled; the mask in the loop below keeps the lookup within
  // them.
  for (int i = 0; i <= bits; ++i) colours[i] = ValueColour(i);
  uint32_t* out = f.rgba.data();
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) *out++ = colours[PixelValue(x, y) & bits];
}

bool BlinkEnabled() {
  const Vga& v = g_vga;
  if (VgaClass(v.card)) return v.attr.mode_control & 0x08;
  if (v.card == Card::Cga) return v.cga_mode & 0x20;
  return v.mono_mode & 0x20;
}

bool LineGraphics() {
  const Vga& v = g_vga;
  return VgaClass(v.card) ? (v.attr.mode_control & 0x04) != 0 : true;
}

struct CellColours {
  uint32_t fg, bg;
  bool underline;
};

CellColours TextColours(uint8_t attr, bool blink_on) {
  const Vga& v = g_vga;
  bool blink = BlinkEnabled();
  // The monochrome attribute rules belong to the mono text mode at B000h; an
  // EGA/VGA with a mono monitor in the colour modes goes through its palette.
  if (!VgaClass(v.card) || v.mode.segment == 0xB000) {
    // Monochrome attributes: 70h reverse, 00h/08h/80h/88h nothing, x1h underline.
    CellColours c{kBlack, kBlack, false};
    int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    if (bg == 7 && fg == 0) {
      c.bg = (!blink && (attr & 0x80)) ? kMonoBright : kMonoNormal;
    } else if (fg != 0) {
      c.fg = (attr & 0x08) ? kMonoBright : kMonoNormal;
      c.underline = fg == 1;
    }
    // The off phase hides a character by drawing it in its own background colour, so the
    // background itself does not blink.
    if (blink && (attr & 0x80) && !blink_on) c.fg = c.bg;
    return c;
  }
  int fg = attr & 15, bg = attr >> 4;
  // With blinking on, attribute bit 7 no longer belongs to the background: 9Eh is yellow on colour
  // 1, blinking, instead of yellow on colour 9.
  if (blink) bg &= 7;
  CellColours c{AttrColour(fg), AttrColour(bg), false};
  if (blink && (attr & 0x80) && !blink_on) c.fg = c.bg;
  return c;
}

// Picks the tallest character set that fits the cell, with 8 rows as the least. RenderText leaves
// the cell lines below the glyph blank.
const uint8_t* FontFor(int cell_height, int& glyph_rows) {
  glyph_rows = cell_height >= 16 ? 16 : (cell_height >= 14 ? 14 : 8);
  return RomFont(glyph_rows);
}

void RenderText(Frame& f, const PointerView& pv) {
  const Vga& v = g_vga;
  const ModeInfo& m = v.mode;
  const int cw = CellWidth(), ch = m.cell_height;
  int glyph_rows;
  const uint8_t* font = FontFor(ch, glyph_rows);
  uint64_t frame = MachineMicros() / kFrameMicros;
  bool blink_on = (frame / 16) % 2 == 0;
  bool cursor_on = (frame / 8) % 2 == 0;
  const uint32_t start = VgaDisplayStart();
  // A row length of zero falls back to packed rows, which also keeps the cursor division below
  // from dividing by zero.
  const int stride = RowBytes() > 0 ? RowBytes() : m.cols * 2;
  bool line_graphics = LineGraphics();

  int cursor_row = -1, cursor_col = -1;
  uint8_t cs = v.crtc.reg[kCrtcCursorStart], ce = v.crtc.reg[kCrtcCursorEnd] & 0x1F;
  if (!(cs & 0x20) && cursor_on) {
    // Both registers count characters, so the difference is doubled to bytes. With 160 bytes a
    // row, a difference of 170 gives 340: row 2, column 10. A cursor before the displayed start is
    // negative and is not drawn.
    int off = (int(v.crtc.cursor_location) - int(v.crtc.start_address)) * 2;
    if (off >= 0) {
      cursor_row = off / stride;
      cursor_col = (off % stride) / 2;
    }
  }
  // Bit 5, which hides the cursor, has been tested above; only the scan line number may remain for
  // the comparison with line.
  cs &= 0x1F;
  int pointer_col = -1, pointer_row = -1;
  if (pv.visible && !pv.graphics && ch > 0) {
    pointer_col = pv.x / 8;
    pointer_row = pv.y / ch;
  }

  for (int row = 0; row < m.rows; ++row)
    for (int col = 0; col < m.cols; ++col) {
      uint32_t at = start + uint32_t(row * stride + col * 2);
      uint16_t word = uint16_t(g_vmem.bmem[ModeMem(at)] | g_vmem.bmem[ModeMem(at + 1)] << 8);
      // Only this copy of the cell changes, not video memory. With masks 77FFh and 7700h, the cell
      // 0741h becomes 7041h, the same letter in reverse.
      if (row == pointer_row && col == pointer_col)
        word = uint16_t((word & pv.text_screen_mask) ^ pv.text_cursor_mask);
      uint8_t code = uint8_t(word), attr = uint8_t(word >> 8);
      CellColours c = TextColours(attr, blink_on);
      // For these codes the ninth dot repeats the eighth, so horizontal lines join across cells;
      // other characters get background there.
      bool wide = line_graphics && code >= 0xC0 && code <= 0xDF;
      bool cursor_here = row == cursor_row && col == cursor_col;
      for (int line = 0; line < ch; ++line) {
        uint8_t bits = font && line < glyph_rows ? font[code * glyph_rows + line] : 0;
        if (c.underline && line == ch - 1) bits = 0xFF;
        uint32_t* out = f.rgba.data() + size_t(row * ch + line) * size_t(f.width) + size_t(col * cw);
        if (cursor_here && line >= cs && line <= ce) {
          // The blink bit is removed and the on phase forced, so the cursor stays visible over a
          // character that is blinked off.
          uint32_t cc = TextColours(attr & 0x7F, true).fg;
          for (int x = 0; x < cw; ++x) out[x] = cc;
          continue;
        }
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? c.fg : c.bg;
        if (cw == 9) out[8] = (wide && (bits & 1)) ? c.fg : c.bg;
      }
    }
}

// The graphics pointer: AND the screen mask, XOR the cursor mask, on pixel
// values as the driver did in video memory. On 320-wide modes each pointer
// pixel takes two mask bits (the driver's 640-wide units).
void DrawGraphicsPointer(Frame& f, const PointerView& pv) {
  bool narrow = f.width <= 320;
  int bits = ValueBits();
  int per_row = narrow ? 8 : 16;
  // Mask and hot spot count 640-wide units, so the hot spot is halved on narrow modes. The corner
  // may be negative near the edges, and pixels outside the picture are skipped one by one.
  int x0 = pv.x - (narrow ? pv.hot_x / 2 : pv.hot_x), y0 = pv.y - pv.hot_y;
  for (int r = 0; r < 16; ++r) {
    int y = y0 + r;
    if (y < 0 || y >= f.height) continue;
    for (int k = 0; k < per_row; ++k) {
      int x = x0 + k;
      if (x < 0 || x >= f.width) continue;
      int and_mask, xor_mask;
      if (narrow) {
        int shift = 14 - 2 * k;
        int a = pv.screen_mask[r] >> shift & 3, o = pv.cursor_mask[r] >> shift & 3;
        // With 2-bit pixels each mask pair acts on the pixel value directly; in other layouts the
        // left bit of the pair decides for all bits of the pixel.
        if (bits == 3) {
          and_mask = a;
          xor_mask = o;
        } else {
          and_mask = (a & 2) ? bits : 0;
          xor_mask = (o & 2) ? bits : 0;
        }
      } else {
        and_mask = (pv.screen_mask[r] >> (15 - k) & 1) ? bits : 0;
        xor_mask = (pv.cursor_mask[r] >> (15 - k) & 1) ? bits : 0;
      }
      // The value comes from video memory, since the frame already holds colours. With 2-bit
      // pixels, a value of 2 under masks 3 and 3 becomes 1, its inverse.
      int value = (PixelValue(x, y) & and_mask) ^ xor_mask;
      f.rgba[size_t(y) * size_t(f.width) + size_t(x)] = ValueColour(value & bits);
    }
  }
}

void PutU16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

int GetU16(const std::vector<uint8_t>& in, size_t at) { return in[at] | in[at + 1] << 8; }

constexpr char kDumpMagic[6] = {'P', 'C', 'R', 'A', 'W', '1'};
// 6 magic + 2 mode + 1 layout + 8 sizes + 17 palette + 768 DAC + 4 length bytes; the offsets in
// ReadRawDump depend on this order.
constexpr size_t kDumpHeader = 806;

}  // namespace

// Every character change falls on a cursor step, as 16 is a multiple of 8, so one count covers
// both. Adding 1 keeps text modes apart from the 0 of the others. The divisors must match those in
// RenderText.
uint64_t TextBlinkPhase() {
  if (g_vga.mode.layout != Layout::Text) return 0;
  // The cursor turns every 8 frames, the characters every 16.
  return MachineMicros() / kFrameMicros / 8 + 1;
}

void RenderFrame(Frame& frame) {
  int w, h;
  PictureSize(w, h);
  frame.width = w;
  frame.height = h;
  frame.aspect_height = w * 3 / 4;
  // Every layout below writes each pixel, so only a blanked screen needs a fill.
  frame.rgba.resize(size_t(w) * size_t(h));
  if (ScreenOff()) {
    std::fill(frame.rgba.begin(), frame.rgba.end(), kBlack);
    return;
  }
  PointerView pv = MousePointer();
  switch (g_vga.mode.layout) {
    case Layout::Text:
      // RenderText has already merged its pointer into the cells, so the graphics pointer step is
      // skipped.
      RenderText(frame, pv);
      return;
    case Layout::Planar:
      if (w % 8 == 0)
        RenderPlanar(frame);
      else
        RenderByPixel(frame);
      break;
    default:
      RenderByPixel(frame);
      break;
  }
  if (pv.visible && pv.graphics) DrawGraphicsPointer(frame, pv);
}

bool WriteRawDump(const std::string& path) {
  const Vga& v = g_vga;
  const ModeInfo& m = v.mode;
  std::vector<uint8_t> out(kDumpMagic, kDumpMagic + 6);
  int w, h;
  PictureSize(w, h);
  PutU16(out, m.mode);
  out.push_back(uint8_t(m.layout));
  PutU16(out, w);
  PutU16(out, h);
  PutU16(out, m.cols);
  PutU16(out, m.rows);
  for (int i = 0; i < 17; ++i) out.push_back(VgaPaletteReg(i));
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) out.push_back(v.dac.rgb[i][c]);
  std::vector<uint8_t> data;
  switch (m.layout) {
    case Layout::Planar:
    case Layout::Chain4:
      data.resize(4 * 0x10000);
      for (int p = 0; p < 4; ++p)
        for (uint32_t o = 0; o < 0x10000; ++o) data[size_t(p) * 0x10000 + o] = VgaPlaneByte(p, uint16_t(o));
      break;
    case Layout::Cga4:
    case Layout::Cga2:
      for (uint32_t o = 0; o < 0x4000; ++o) data.push_back(g_vmem.bmem[ModeMem(o)]);
      break;
    case Layout::Hercules:
      data.assign(g_vmem.bmem, g_vmem.bmem + 0x10000);
      break;
    case Layout::Text: {
      uint32_t start = VgaDisplayStart();
      int stride = RowBytes();
      // Copies columns * 2 bytes of each row and steps by the stride, so bytes between the rows
      // stay out of the dump.
      for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols * 2; ++c) data.push_back(g_vmem.bmem[ModeMem(start + uint32_t(r * stride + c))]);
      break;
    }
  }
  uint32_t n = uint32_t(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
  out.insert(out.end(), data.begin(), data.end());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may only be written then.
  return std::fclose(file) == 0 && ok;
}

bool ReadRawDump(const std::string& path, RawDump& dump) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> in;
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, file)) > 0) in.insert(in.end(), buf, buf + got);
  std::fclose(file);
  // The size test comes first, since the later tests and the GetU16 calls index the header
  // unchecked. 5 is the last Layout value.
  if (in.size() < kDumpHeader || std::memcmp(in.data(), kDumpMagic, 6) != 0 || in[8] > 5) return false;
  uint32_t n = uint32_t(in[802] | in[803] << 8 | in[804] << 16 | uint32_t(in[805]) << 24);
  // The length must match exactly, so a truncated file and one with extra bytes are both refused.
  // The caller's dump is still untouched at this point.
  if (in.size() - kDumpHeader != n) return false;
  dump.mode = GetU16(in, 6);
  dump.layout = Layout(in[8]);
  dump.width = GetU16(in, 9);
  dump.height = GetU16(in, 11);
  dump.cols = GetU16(in, 13);
  dump.rows = GetU16(in, 15);
  std::memcpy(dump.palette, in.data() + 17, 17);
  std::memcpy(dump.dac, in.data() + 34, 768);
  dump.data.assign(in.begin() + long(kDumpHeader), in.end());
  return true;
}

}  // namespace pc
