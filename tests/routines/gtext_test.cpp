// Graphics text: glyph cells from the BIOS font at INT 43h and the height at
// 0040:0085, filled and transparent backgrounds, the wrap past column 80, the
// raster operation in force, and the controller state left behind.
#include <gtest/gtest.h>

#include <string>

#include "planar_fixture.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace {

using namespace planartest;
using namespace routines;

using Text = Planar;

int Height() { return pc::PeekW(0x40, 0x85); }
uint8_t GlyphRow(unsigned char c, int row) {
  pc::FarPtr f = pc::PeekFar(0, 0x43 * 4);
  return pc::Peek(f.seg, uint16_t(f.off + c * Height() + row));
}

// Expects the cell whose top-left pixel is (x, y) to show character c in fg
// on bg (bg < 0: the pixels between the strokes are those in `under`).
void ExpectCell(int x, int y, unsigned char c, int fg, int bg, const Planes* under = nullptr) {
  for (int r = 0; r < Height(); ++r) {
    uint8_t bits = GlyphRow(c, r);
    for (int i = 0; i < 8; ++i) {
      int want = (bits >> (7 - i)) & 1 ? fg : bg >= 0 ? bg : PixelIn(*under, x + i, y + r);
      ASSERT_EQ(Pixel(x + i, y + r), want) << "char " << int(c) << " at " << x + i << "," << y + r;
    }
  }
}

TEST_F(Text, CellsAndColours) {
  ASSERT_EQ(Height(), 16);
  ASSERT_NE(GlyphRow('A', 5), 0);   // the ROM font is really there
  GraphicsPrint(3, 10, "Ab", 0x0F01);
  ExpectCell(9 * 8, 32, 'A', 1, 15);
  ExpectCell(10 * 8, 32, 'b', 1, 15);
  EXPECT_EQ(Lit(0, 0, 639, 31), PixelSet{});
  EXPECT_EQ(Lit(0, 48, 639, 100), PixelSet{});
}

TEST_F(Text, WrapPastColumn80) {
  GraphicsPrint(1, 79, "WXYZ", 0x0200 | 14);
  ExpectCell(78 * 8, 0, 'W', 14, 2);
  ExpectCell(79 * 8, 0, 'X', 14, 2);
  ExpectCell(0, 16, 'Y', 14, 2);
  ExpectCell(8, 16, 'Z', 14, 2);
  EXPECT_EQ(Lit(16, 16, 639, 31), PixelSet{});
  // A long text wraps as often as it needs.
  GraphicsPrintAtY(100, 1, std::string(170, '#'), 0x0300 | 4);
  ExpectCell(79 * 8, 100, '#', 4, 3);
  ExpectCell(79 * 8, 116, '#', 4, 3);
  ExpectCell(9 * 8, 132, '#', 4, 3);
  EXPECT_EQ(Pixel(10 * 8, 132), 0);
}

TEST_F(Text, AtYMatchesRowWithHeight14) {
  pc::Reset();
  BiosMode(0x10);
  ASSERT_EQ(Height(), 14);
  GraphicsPrint(2, 5, "Row two", 0x0104);
  Planes by_row = Snapshot();
  pc::Reset();
  BiosMode(0x10);
  GraphicsPrintAtY(14, 5, "Row two", 0x0104);
  EXPECT_EQ(Snapshot(), by_row);
  ExpectCell(4 * 8, 14, 'R', 4, 1);
}

TEST_F(Text, TransparentKeepsWhatIsUnder) {
  Scribble(38400);
  Planes under = Snapshot();
  GraphicsPrintClear(5, 40, "Hi", 0x0F0C);
  ExpectCell(39 * 8, 64, 'H', 12, -1, &under);
  ExpectCell(40 * 8, 64, 'i', 12, -1, &under);
  GraphicsPrintAtYClear(7, 1, "Q", 10);
  ExpectCell(0, 7, 'Q', 10, -1, &under);
}

TEST_F(Text, ThroughTheRasterOperation) {
  Scribble(38400);
  Planes under = Snapshot();
  GfxWrite(3, 0x18);   // XOR
  GraphicsPrint(1, 1, "M", 0x0506);
  for (int r = 0; r < 16; ++r) {
    uint8_t bits = GlyphRow('M', r);
    for (int i = 0; i < 8; ++i)
      ASSERT_EQ(Pixel(i, r), PixelIn(under, i, r) ^ 5 ^ ((bits >> (7 - i)) & 1 ? 6 : 0));
  }
  // The controller is back in its defaults, the XOR included.
  EXPECT_EQ(GfxRead(3), 0);
  EXPECT_EQ(GfxRead(5) & 3, 0);
  EXPECT_EQ(GfxRead(8), 0xFF);
  EXPECT_EQ(GfxRead(7), 0x0F);
}

TEST_F(Text, FontAndHeightReadAtEveryCall) {
  // A font of our own, 8 rows a glyph, at 5000:0100.
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) pc::Poke(0x5000, uint16_t(0x100 + c * 8 + r), uint8_t(r == c % 8 ? 0xFF : 0x81));
  pc::PokeFar(0, 0x43 * 4, pc::FarPtr{0x5000, 0x100});
  pc::PokeW(0x40, 0x85, 8);
  GraphicsPrint(2, 1, "\x03", 0x0009);
  ExpectCell(0, 8, 3, 9, 0);
  EXPECT_EQ(Pixel(0, 8 + 3), 9);
  EXPECT_EQ(Pixel(4, 8 + 3), 9);
  EXPECT_EQ(Pixel(4, 8 + 2), 0);
  EXPECT_EQ(Lit(0, 16, 639, 40), PixelSet{});
}

TEST_F(Text, EmptyTextDrawsNothing) {
  Scribble(38400);
  Planes before = Snapshot();
  GraphicsPrint(1, 1, "", 0x0F0F);
  GraphicsPrintAtYClear(0, 1, "", 0x0F0F);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Text, ActivePage) {
  SetActivePage(1);
  GraphicsPrint(1, 1, "P", 0x0007);
  SetActivePage(0);
  EXPECT_EQ(Lit(0, 0, 639, 400), PixelSet{});   // page 1 starts at row 409.6
  for (int r = 0; r < 16; ++r) EXPECT_EQ(pc::VgaPlaneByte(0, uint16_t(0x8000 + r * 80)), GlyphRow('P', r));
}

TEST_F(Text, BogusHeightStaysInVideoMemory) {
  pc::PokeW(0x40, 0x85, 0xFFFF);
  GraphicsPrint(300, 79, "xyz", 0x0F01);
  GraphicsPrintAtY(-5, -3, "xyz", 0x0F01);
  EXPECT_EQ(GfxRead(8), 0xFF);
}

}  // namespace
