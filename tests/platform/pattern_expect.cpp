#include "pattern_expect.h"

#include "pattern_program.h"
#include "video.h"

namespace pattern {
namespace {

// The sixteen colours of the 16-colour modes as 6-bit DAC levels.
constexpr int kEga16[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                               {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                               {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                               {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// The VGA's 256-colour table: the 16 colours, a grey ramp, then nine hue
// wheels of 24 (three saturations at each of three brightnesses), then black.
constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
constexpr int kWheelLevels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

uint32_t Vga256(int i) {
  if (i < 16) return Rgb(kEga16[i][0], kEga16[i][1], kEga16[i][2]);
  if (i < 32) return Rgb(kGreys[i - 16], kGreys[i - 16], kGreys[i - 16]);
  if (i >= 248) return Rgb(0, 0, 0);
  const int* level = kWheelLevels[(i - 32) / 24];
  // Around the wheel from blue: red rises, blue falls, green rises, red
  // falls, blue rises, green falls; four steps each.
  int k = (i - 32) % 24, t = k % 4, r = 0, g = 0, b = 0;
  switch (k / 4) {
    case 0: r = t, g = 0, b = 4; break;
    case 1: r = 4, g = 0, b = 4 - t; break;
    case 2: r = 4, g = t, b = 0; break;
    case 3: r = 4 - t, g = 4, b = 0; break;
    case 4: r = 0, g = 4, b = t; break;
    default: r = 0, g = 4 - t, b = 4; break;
  }
  return Rgb(level[r], level[g], level[b]);
}

bool GlyphBit(int height, uint8_t code, int line, int dot) {
  return pc::RomFont(height)[code * height + line] & (0x80 >> dot);
}

}  // namespace

uint32_t Level8(int six) { return uint32_t(six << 2 | six >> 4); }
uint32_t Rgb(int r6, int g6, int b6) {
  return 0xFF000000u | Level8(r6) << 16 | Level8(g6) << 8 | Level8(b6);
}

std::vector<uint8_t> DefaultPalette(int mode) {
  switch (mode) {
    case 0x13: return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    case 0x04:
      return {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
              0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    default:
      return {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  }
}

uint32_t ColourOf(int mode, int value) {
  if (mode == 0x13) return Vga256(value & 0xFF);
  // Mode 4's default is the bright palette 1 over black.
  if (mode == 0x04) {
    constexpr int kBright1[4] = {0, 11, 13, 15};
    const int* c = kEga16[kBright1[value & 3]];
    return Rgb(c[0], c[1], c[2]);
  }
  const int* c = kEga16[value & 15];
  return Rgb(c[0], c[1], c[2]);
}

int PictureWidth(int mode) { return mode == 0x03 ? kTextCols * 9 : Width(mode); }
int PictureHeight(int mode) { return mode == 0x03 ? kTextRows * 16 : Height(mode); }

int ExpectedValue(int mode, int x, int y) {
  if (mode == 0x03) {
    int col = x / 9, dot = x % 9, row = y / 16, line = y % 16;
    uint8_t code = TextChar(col, row), attr = TextAttr(col, row);
    // The ninth dot repeats the eighth for the line-drawing characters only.
    bool on = dot < 8 ? GlyphBit(16, code, line, dot)
                      : code >= 0xC0 && code <= 0xDF && GlyphBit(16, code, line, 7);
    return on ? attr & 15 : attr >> 4;
  }
  int cell = CellHeight(mode);
  if (y < cell) {
    int col = x / 8;
    return GlyphBit(cell, CharCode(mode, col), y, x % 8) ? CharColour(mode, col) : 0;
  }
  return PixelValue(mode, x, y);
}

uint32_t ExpectedColour(int mode, int x, int y) { return ColourOf(mode, ExpectedValue(mode, x, y)); }

}  // namespace pattern
