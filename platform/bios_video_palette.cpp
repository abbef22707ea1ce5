// The video BIOS's colours: the palette register and DAC values a mode set
// loads, INT 10h AH=10h, and the recording of every palette change into the
// dynamic save area that entry 1 of the save pointer table (0040:00A8) names.
#include <algorithm>

#include "private/bios_video.h"

namespace pc {
namespace {

// Palette registers 0-15 per mode family. 350/400/480-line displays take
// rgbRGB values (6 is brown, 14h; 8-15 the bright colours 38h-3Fh); a
// 200-line display reads bit 4 as intensity, so the 200-line modes use
// 10h-17h for the bright half.
constexpr uint8_t kPalEga16[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                   0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t kPalCga16[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                   0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr uint8_t kPalCga4[16] = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                                  0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr uint8_t kPalCga2[16] = {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                  0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
constexpr uint8_t kPalMonoText[16] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                      0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr uint8_t kPalMonoGfx[16] = {0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00,
                                     0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};
constexpr uint8_t kPal2Colour[16] = {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                     0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
constexpr uint8_t kPalIdentity[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

bool Is200Line(const ModeSpec& spec) {
  if (IsText(spec)) return Bv().scanlines <= 200;
  return spec.height == 200 && spec.mode != 0x13;
}

const uint8_t* PaletteFor(const ModeSpec& spec) {
  switch (spec.mode) {
    case 0x04:
    case 0x05:
      return kPalCga4;
    case 0x06:
      return kPalCga2;
    case 0x07:
      return kPalMonoText;
    case 0x0F:
      return kPalMonoGfx;
    case 0x11:
      return kPal2Colour;
    case 0x13:
      return kPalIdentity;
    default:
      return Is200Line(spec) ? kPalCga16 : kPalEga16;
  }
}

// The standard VGA 256-colour table: the 16 CGA colours, a 16-step grey
// ramp, then nine 24-entry hue wheels (high, medium and low saturation at
// three brightnesses), then eight black entries.
constexpr uint8_t kCga16[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                   {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                   {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
constexpr uint8_t kGrey16[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
constexpr uint8_t kWheelLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
// The wheel runs blue, magenta, red, yellow, green, cyan and back to blue;
// each entry names a level (0 lowest, 4 highest) for red, green and blue.
constexpr uint8_t kWheel[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

void Standard256(int i, uint8_t rgb[3]) {
  if (i < 16) {
    std::copy(kCga16[i], kCga16[i] + 3, rgb);
  } else if (i < 32) {
    rgb[0] = rgb[1] = rgb[2] = kGrey16[i - 16];
  } else if (i < 248) {
    const uint8_t* levels = kWheelLevels[(i - 32) / 24];
    const uint8_t* w = kWheel[(i - 32) % 24];
    for (int c = 0; c < 3; ++c) rgb[c] = levels[w[c]];
  } else {
    rgb[0] = rgb[1] = rgb[2] = 0;
  }
}

uint8_t GreyOf(const uint8_t rgb[3]) {
  return uint8_t(std::min(63, (30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2] + 50) / 100));
}

bool Summing() {
  const VideoProfile& p = *Bv().profile;
  if (p.family == VideoFamily::Vga) return Peek(kBdaSeg, kBdaVgaFlags) & 0x02;
  return p.family == VideoFamily::Mcga && p.mono_display;
}

void SetDac(int index, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t rgb[3] = {uint8_t(r & 0x3F), uint8_t(g & 0x3F), uint8_t(b & 0x3F)};
  if (Summing()) rgb[0] = rgb[1] = rgb[2] = GreyOf(rgb);
  VgaSetDac(index, rgb[0], rgb[1], rgb[2]);
}

void SetPaletteReg(int index, uint8_t value) {
  value &= 0x3F;
  Bv().palette[index] = value;
  VgaSetPaletteReg(index, value);
}

bool PaletteRegsExist() { return IsEgaOrVga(*Bv().profile); }
bool IsVga() { return Bv().profile->family == VideoFamily::Vga; }

}  // namespace

// What a mode set loads into the DAC (6 bits a component): in the 256-colour
// mode the standard table. In every other mode the first 64 registers hold
// the colours the palette register values name, so that the default palette
// shows the 16 EGA colours: DAC n is the rgbRGB colour of n (bits 2/5 red,
// 1/4 green, 0/3 blue, primary 42 and secondary 21) on 350/400/480-line
// screens; on 200-line screens bits 0-2 are the colour, bit 4 intensity
// (+21 on every component) and colour 6 is brown (yellow, 16h, is not); in the monochrome modes
// bit 3 is video (42) and bit 4 intensity (21), grey. Registers 64-255 hold
// the standard table's entries there.
void DefaultDac(const ModeSpec& spec, int index, uint8_t rgb[3]) {
  if (spec.mode == 0x13 || index >= 64) {
    Standard256(index, rgb);
    return;
  }
  int n = index;
  if (spec.mode == 0x07 || spec.mode == 0x0F) {
    uint8_t v = uint8_t(((n & 0x08) ? 42 : 0) + ((n & 0x10) ? 21 : 0));
    rgb[0] = rgb[1] = rgb[2] = v;
  } else if (Is200Line(spec)) {
    uint8_t i = (n & 0x10) ? 21 : 0;
    rgb[0] = uint8_t(((n & 4) ? 42 : 0) + i);
    rgb[1] = uint8_t(((n & 2) ? ((n & 0x17) == 6 ? 21 : 42) : 0) + i);
    rgb[2] = uint8_t(((n & 1) ? 42 : 0) + i);
  } else {
    rgb[0] = uint8_t(((n & 4) ? 42 : 0) + ((n & 0x20) ? 21 : 0));
    rgb[1] = uint8_t(((n & 2) ? 42 : 0) + ((n & 0x10) ? 21 : 0));
    rgb[2] = uint8_t(((n & 1) ? 42 : 0) + ((n & 0x08) ? 21 : 0));
  }
}

void LoadModePalette(const ModeSpec& spec) {
  const uint8_t* pal = PaletteFor(spec);
  for (int i = 0; i < 16; ++i) SetPaletteReg(i, pal[i]);
  SetPaletteReg(16, 0);
  if (!HasDac(*Bv().profile)) return;
  Out(kPortDacMask, 0xFF);
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    DefaultDac(spec, i, rgb);
    SetDac(i, rgb[0], rgb[1], rgb[2]);
  }
}

// The pointer is read afresh each time: a resident program may have pointed
// 0040:00A8 at its own copy of the table since the last call.
void RecordPalette() {
  if (!PaletteRegsExist()) return;
  FarPtr table = PeekFar(kBdaSeg, kBdaSavePointer);
  if (table == FarPtr{}) return;
  FarPtr area = PeekFar(table.seg, uint16_t(table.off + 4));
  if (area == FarPtr{}) return;
  WriteBlock(area.seg, area.off, Bv().palette);
}

void BiosVideoPalette(Regs& r) {
  BiosVideoState& s = Bv();
  bool regs = PaletteRegsExist();
  bool dac = HasDac(*s.profile);
  switch (r.al) {
    case 0x00:
      if (!regs || r.bl > 15) return;
      SetPaletteReg(r.bl, r.bh);
      RecordPalette();
      break;
    case 0x01:
      if (!regs) return;
      SetPaletteReg(16, r.bh);
      RecordPalette();
      break;
    case 0x02:
      if (!regs) return;
      for (int i = 0; i < 17; ++i) SetPaletteReg(i, Peek(r.es, uint16_t(r.dx + i)));
      RecordPalette();
      break;
    case 0x03:
      if (!regs || r.bl > 1) return;
      s.attr_mode = uint8_t(r.bl ? s.attr_mode | 0x08 : s.attr_mode & ~0x08);
      AttrWrite(kAttrModeControl, s.attr_mode);
      Poke(kBdaSeg, kBdaCrtModeReg,
           uint8_t(r.bl ? Peek(kBdaSeg, kBdaCrtModeReg) | 0x20 : Peek(kBdaSeg, kBdaCrtModeReg) & ~0x20));
      break;
    case 0x07:
      if (IsVga() && r.bl <= 15) r.bh = VgaPaletteReg(r.bl);
      break;
    case 0x08:
      if (IsVga()) r.bh = VgaPaletteReg(16);
      break;
    case 0x09:
      if (IsVga())
        for (int i = 0; i < 17; ++i) Poke(r.es, uint16_t(r.dx + i), VgaPaletteReg(i));
      break;
    case 0x10:
      if (dac && r.bx < 256) SetDac(r.bx, r.dh, r.ch, r.cl);
      break;
    case 0x12:
      if (!dac || r.bx >= 256) return;
      for (int i = 0; i < std::min<int>(r.cx, 256 - r.bx); ++i) {
        uint16_t at = uint16_t(r.dx + 3 * i);
        SetDac(r.bx + i, Peek(r.es, at), Peek(r.es, uint16_t(at + 1)), Peek(r.es, uint16_t(at + 2)));
      }
      break;
    case 0x13:
      if (!IsVga()) return;
      if (r.bl == 0 && r.bh <= 1) {
        s.attr_mode = uint8_t(r.bh ? s.attr_mode | 0x80 : s.attr_mode & ~0x80);
        AttrWrite(kAttrModeControl, s.attr_mode);
      } else if (r.bl == 1) {
        s.colour_select = (s.attr_mode & 0x80) ? uint8_t(r.bh & 0x0F) : uint8_t((r.bh & 3) << 2);
        AttrWrite(kAttrColourSelect, s.colour_select);
      }
      break;
    case 0x15:
      if (dac && r.bx < 256) VgaDac(r.bx, r.dh, r.ch, r.cl);
      break;
    case 0x17:
      if (!dac || r.bx >= 256) return;
      for (int i = 0; i < std::min<int>(r.cx, 256 - r.bx); ++i) {
        uint8_t rgb[3];
        VgaDac(r.bx + i, rgb[0], rgb[1], rgb[2]);
        for (int c = 0; c < 3; ++c) Poke(r.es, uint16_t(r.dx + 3 * i + c), rgb[c]);
      }
      break;
    case 0x18:
      if (dac) Out(kPortDacMask, r.bl);
      break;
    case 0x19:
      if (dac) r.bl = In(kPortDacMask);
      break;
    case 0x1A:
      if (!IsVga()) return;
      r.bl = (s.attr_mode & 0x80) ? 1 : 0;
      r.bh = (s.attr_mode & 0x80) ? uint8_t(s.colour_select & 0x0F) : uint8_t((s.colour_select >> 2) & 3);
      break;
    case 0x1B:
      if (!dac || r.bx >= 256) return;
      for (int i = 0; i < std::min<int>(r.cx, 256 - r.bx); ++i) {
        uint8_t rgb[3];
        VgaDac(r.bx + i, rgb[0], rgb[1], rgb[2]);
        uint8_t g = GreyOf(rgb);
        VgaSetDac(r.bx + i, g, g, g);
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
