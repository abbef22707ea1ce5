// Graphics text. Each glyph row is one or two writes in write mode 2: the
// background through bit mask FFh (filled variants), then the foreground
// through the glyph byte as the mask, each after a latch read so that the
// raster operation in force combines with what is on the screen.
#include "gtext.h"

#include "egadraw.h"

namespace routines {
namespace {

constexpr uint16_t kBdaCharHeight = 0x85;
constexpr uint8_t kFontVector = 0x43;
constexpr int kMaxCharHeight = 32;   // the most rows a character generator has

void Print(uint16_t start, const std::string& text, int16_t col, int16_t colors, bool filled) {
  if (text.empty()) return;
  pc::FarPtr font = pc::PeekFar(0, kFontVector * 4);
  int height = pc::PeekW(pc::kBdaSeg, kBdaCharHeight);
  if (height > kMaxCharHeight) height = kMaxCharHeight;
  uint8_t bg = uint8_t((colors >> 8) & 0x0F), fg = uint8_t(colors & 0x0F);
  uint16_t seg = GfxState->ActiveSeg;
  SeqReg(kSeqMapMask, 0x0F);
  GfxReg(kGfxMode, 2);
  uint16_t cell = start;
  int column = col;
  for (unsigned char c : text) {
    uint16_t glyph = uint16_t(font.off + c * height);
    uint16_t off = cell;
    for (int row = 0; row < height; ++row, off = uint16_t(off + kRowBytes)) {
      if (filled) {
        GfxReg(kGfxBitMask, 0xFF);
        (void)pc::Peek(seg, off);
        pc::Poke(seg, off, bg);
      }
      GfxReg(kGfxBitMask, pc::Peek(font.seg, uint16_t(glyph + row)));
      (void)pc::Peek(seg, off);
      pc::Poke(seg, off, fg);
    }
    ++cell;
    if (++column > kRowBytes) {
      // Past column 80: column 1 of the next cell row.
      column = 1;
      cell = uint16_t(cell - kRowBytes + kRowBytes * height);
    }
  }
  GfxReg(kGfxBitMask, 0xFF);
  GfxReg(kGfxMode, 0);
  GfxReg(kGfxDataRotate, 0);
  GfxReg(kGfxDontCare, 0x0F);
}

uint16_t CellStart(int16_t Row, int16_t Col) {
  int height = pc::PeekW(pc::kBdaSeg, kBdaCharHeight);
  if (height > kMaxCharHeight) height = kMaxCharHeight;
  return uint16_t((Row - 1) * kRowBytes * height + Col - 1);
}

uint16_t PixelStart(int16_t Y, int16_t Col) { return uint16_t(Y * kRowBytes + Col - 1); }

}  // namespace

void GraphicsPrint(int16_t Row, int16_t Col, const std::string& Text, int16_t Colors) {
  Print(CellStart(Row, Col), Text, Col, Colors, true);
}
void GraphicsPrintClear(int16_t Row, int16_t Col, const std::string& Text, int16_t Colors) {
  Print(CellStart(Row, Col), Text, Col, Colors, false);
}
void GraphicsPrintAtY(int16_t Y, int16_t Col, const std::string& Text, int16_t Colors) {
  Print(PixelStart(Y, Col), Text, Col, Colors, true);
}
void GraphicsPrintAtYClear(int16_t Y, int16_t Col, const std::string& Text, int16_t Colors) {
  Print(PixelStart(Y, Col), Text, Col, Colors, false);
}

}  // namespace routines
