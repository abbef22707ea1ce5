// The drawing program of the video acceptance tests (see pattern_program.h).
// It reaches the screen only as a DOS program would: INT 10h, INT 16h, the
// adapter's ports and the video memory in the address space.
#include "pattern_program.h"

#include <string>

#include "dos.h"
#include "pc.h"

namespace pattern {
namespace {

constexpr uint16_t kSeqIndex = 0x3C4, kSeqData = 0x3C5;
constexpr uint16_t kGfxIndex = 0x3CE, kGfxData = 0x3CF;
constexpr uint8_t kSeqMapMask = 0x02;
constexpr uint8_t kGfxMode = 0x05, kGfxBitMask = 0x08;
constexpr uint16_t kGraphicsSeg = 0xA000, kColourSeg = 0xB800;

void Bios(uint8_t ah, uint8_t al, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ah = ah;
  r.al = al;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::Int(0x10, r);
}

void SetMode(int mode) { Bios(0x00, uint8_t(mode)); }

// One character through the BIOS at a text cell of page 0.
void BiosChar(int row, int col, uint8_t code, uint8_t colour) {
  Bios(0x02, 0, 0, 0, uint16_t(row << 8 | col));
  Bios(0x09, code, colour, 1);
}

void WaitKey() {
  pc::Regs r;
  r.ah = 0x00;
  pc::Int(0x16, r);
}

int Cols(int mode) { return Width(mode) / 8; }

void DrawPlanesByMapMask(int mode, int first_row) {
  const int bytes = Width(mode) / 8;
  for (int plane = 0; plane < 4; ++plane) {
    pc::Out(kSeqIndex, kSeqMapMask);
    pc::Out(kSeqData, uint8_t(1 << plane));
    for (int y = first_row; y < Height(mode); ++y)
      for (int xb = 0; xb < bytes; ++xb) {
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i)
          if (PixelValue(mode, xb * 8 + i, y) >> plane & 1) b |= uint8_t(0x80 >> i);
        pc::Poke(kGraphicsSeg, uint16_t(y * bytes + xb), b);
      }
  }
  pc::Out(kSeqIndex, kSeqMapMask);
  pc::Out(kSeqData, 0x0F);
}

// Write mode 2: the written byte is the colour, the bit mask picks the pixel,
// and the latches (loaded by the read) keep the byte's other pixels.
void DrawPlanesByWriteMode2(int mode, int first_row) {
  const int bytes = Width(mode) / 8;
  pc::Out(kGfxIndex, kGfxMode);
  pc::Out(kGfxData, 0x02);
  pc::Out(kGfxIndex, kGfxBitMask);
  for (int y = first_row; y < Height(mode); ++y)
    for (int x = 0; x < Width(mode); ++x) {
      uint16_t at = uint16_t(y * bytes + x / 8);
      pc::Out(kGfxData, uint8_t(0x80 >> (x & 7)));
      pc::Peek(kGraphicsSeg, at);
      pc::Poke(kGraphicsSeg, at, uint8_t(PixelValue(mode, x, y)));
    }
  pc::Out(kGfxData, 0xFF);
  pc::Out(kGfxIndex, kGfxMode);
  pc::Out(kGfxData, 0x00);
}

void DrawBytes256(int mode, int first_row) {
  for (int y = first_row; y < Height(mode); ++y)
    for (int x = 0; x < Width(mode); ++x)
      pc::Poke(kGraphicsSeg, uint16_t(y * Width(mode) + x), uint8_t(PixelValue(mode, x, y)));
}

// CGA: even rows in the first bank, odd rows 2000h on, four pixels a byte,
// the leftmost in the top bits.
void DrawCgaBanks(int mode, int first_row) {
  for (int y = first_row; y < Height(mode); ++y)
    for (int xb = 0; xb < Width(mode) / 4; ++xb) {
      uint8_t b = 0;
      for (int i = 0; i < 4; ++i) b |= uint8_t((PixelValue(mode, xb * 4 + i, y) & 3) << (6 - 2 * i));
      pc::Poke(kColourSeg, uint16_t((y & 1) * 0x2000 + (y >> 1) * 80 + xb), b);
    }
}

void DrawGraphics(int mode) {
  SetMode(mode);
  for (int col = 0; col < Cols(mode); ++col) BiosChar(0, col, CharCode(mode, col), CharColour(mode, col));
  const int first = CellHeight(mode);
  for (int y = first; y < first + kBiosPixelRows; ++y)
    for (int x = 0; x < Width(mode); ++x)
      Bios(0x0C, uint8_t(PixelValue(mode, x, y)), 0, uint16_t(x), uint16_t(y));
  const int rest = first + kBiosPixelRows;
  switch (mode) {
    case 0x12: DrawPlanesByMapMask(mode, rest); break;
    case 0x10: DrawPlanesByWriteMode2(mode, rest); break;
    case 0x13: DrawBytes256(mode, rest); break;
    case 0x04: DrawCgaBanks(mode, rest); break;
    default: break;
  }
}

void DrawText() {
  SetMode(0x03);
  Bios(0x01, 0, 0, 0x2000);  // no cursor
  for (int row = 0; row < kTextRows - 1; ++row)
    for (int col = 0; col < kTextCols; ++col)
      pc::PokeW(kColourSeg, uint16_t((row * kTextCols + col) * 2),
                uint16_t(TextChar(col, row) | TextAttr(col, row) << 8));
  for (int col = 0; col < kTextCols; ++col)
    BiosChar(kTextRows - 1, col, TextChar(col, kTextRows - 1), TextAttr(col, kTextRows - 1));
}

void Draw(int mode) {
  if (mode == 0x03)
    DrawText();
  else
    DrawGraphics(mode);
}

// The one mode a command tail names, -1 for none, -2 for one we do not draw.
int ModeFromTail(const std::string& tail) {
  size_t a = tail.find_first_not_of(' ');
  if (a == std::string::npos) return -1;
  size_t b = tail.find_last_not_of(' ');
  std::string word = tail.substr(a, b - a + 1);
  if (word.size() > 2) return -2;
  int mode = 0;
  for (char c : word) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                               : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (d < 0) return -2;
    mode = mode * 16 + d;
  }
  for (const Screen& s : kScreens)
    if (s.mode == mode) return mode;
  return -2;
}

int Run(const std::string& tail) {
  int only = ModeFromTail(tail);
  if (only == -2) return 1;
  if (only >= 0) {
    Draw(only);
    for (;;) WaitKey();
  }
  for (const Screen& s : kScreens) {
    Draw(s.mode);
    WaitKey();
  }
  return 0;
}

}  // namespace

int CellHeight(int mode) {
  switch (mode) {
    case 0x12: return 16;
    case 0x10: return 14;
    default: return 8;
  }
}

int Width(int mode) { return (mode == 0x13 || mode == 0x04) ? 320 : 640; }

int Height(int mode) {
  switch (mode) {
    case 0x12: return 480;
    case 0x10: return 350;
    default: return 200;
  }
}

uint8_t CharCode(int, int col) { return uint8_t(0x30 + col); }

uint8_t CharColour(int mode, int col) {
  switch (mode) {
    case 0x13: return uint8_t(0x20 + col * 5);
    case 0x04: return uint8_t(1 + col % 3);
    default: return uint8_t(1 + col % 15);
  }
}

// Neighbouring pixels differ and no short period repeats, so a slip of a
// pixel, a plane or a row shows.
int PixelValue(int mode, int x, int y) {
  switch (mode) {
    case 0x13: return (x + 3 * y + (x >> 6) * 17) & 0xFF;
    case 0x04: return (x + 3 * y + (x >> 4)) & 3;
    default: return (3 * x + 7 * y + (x >> 5) + (y >> 4)) & 15;
  }
}

uint8_t TextChar(int col, int row) { return uint8_t(row * kTextCols + col); }

uint8_t TextAttr(int col, int row) {
  int fg = (col + row) & 15, bg = (row / 3 + col / 10) & 7;
  return uint8_t(bg << 4 | fg);
}

void Register() { pc::dos::RegisterProgram(kProgramName, Run); }

}  // namespace pattern
