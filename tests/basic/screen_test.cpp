// SCREEN, COLOR, CLS, LOCATE and PRINT over the video BIOS.
#include <gtest/gtest.h>

#include "basic/screen.h"
#include "platform/pc.h"
#include "platform/video.h"

namespace {

// Checks the BASIC screen statements by what they leave in the simulated machine: text memory, the
// BIOS data area, the palette and the VGA planes. Each test starts on a freshly reset machine, and
// the one for a lesser adapter resets it again with its own settings. Text cells are read straight
// from the colour text segment as 80-column rows of character and attribute pairs, with rows and
// columns counted from 1 as LOCATE does.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::Reset(); }
  static uint8_t TextByte(int row, int col, int attr) {
    return pc::Peek(0xB800, uint16_t(((row - 1) * 80 + (col - 1)) * 2 + attr));
  }
};

TEST_F(ScreenTest, Screen12MapsColoursStraightToTheDac) {
  ASSERT_TRUE(basic::Screen(12));
  EXPECT_EQ(pc::Peek(pc::kBdaSeg, 0x49), 0x12);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::VgaPaletteReg(i), i) << i;
  uint8_t r, g, b;
  pc::VgaDac(6, r, g, b);
  EXPECT_EQ(r, 42);
  EXPECT_EQ(g, 21);
  EXPECT_EQ(b, 0);
  pc::VgaDac(15, r, g, b);
  // 189 is three times 63, so each of the three six-bit parts is at its maximum.
  EXPECT_EQ(r + g + b, 189);
}

TEST_F(ScreenTest, ModesTheAdapterLacksAreRefused) {
  pc::Config c;
  c.adapter = pc::Adapter::Ega;
  pc::Reset(c);
  EXPECT_TRUE(basic::Screen(9));
  EXPECT_FALSE(basic::Screen(12));
  EXPECT_FALSE(basic::Screen(5));
}

TEST_F(ScreenTest, PrintWritesAtTheCursorInTheCurrentColours) {
  ASSERT_TRUE(basic::Screen(0));
  // Foreground 14 and background 1 make the attribute 1 * 16 + 14 = 1Eh.
  basic::Color(14, 1);
  basic::Locate(3, 78);
  basic::Print("ABC");
  EXPECT_EQ(TextByte(3, 78, 0), 'A');
  EXPECT_EQ(TextByte(3, 78, 1), 0x1E);
  EXPECT_EQ(TextByte(3, 80, 0), 'C');
  EXPECT_EQ(basic::CsrLin(), 4);  // the full line's wrap is its line end
  // The 80 digits fill row 4, the X wraps to row 5, and the line end moves the cursor to row 6.
  basic::Print("12345678901234567890123456789012345678901234567890123456789012345678901234567890X");
  EXPECT_EQ(TextByte(5, 1, 0), 'X');
  EXPECT_EQ(basic::CsrLin(), 6);
  EXPECT_EQ(basic::Pos(), 1);
  // The second argument keeps the cursor behind the text instead of ending the line.
  basic::Print("x", true);
  EXPECT_EQ(basic::Pos(), 2);
  basic::Locate(99, 1);  // off the screen: ignored
  EXPECT_EQ(basic::CsrLin(), 6);
  basic::Cls();
  EXPECT_EQ(TextByte(3, 78, 0), ' ');
  EXPECT_EQ(TextByte(3, 78, 1), 0x1E);
  EXPECT_EQ(basic::CsrLin(), 1);
}

TEST_F(ScreenTest, PrintOnTheGraphicsScreenUsesTheForeground) {
  ASSERT_TRUE(basic::Screen(12));
  basic::Color(4);
  basic::Locate(1, 1);
  basic::Print(std::string(1, char(219)), true);  // a full block
  // Every pixel of the first cell is colour 4: planes 0 and 1 clear, plane 2 set.
  EXPECT_EQ(pc::VgaPlaneByte(2, 0), 0xFF);
  EXPECT_EQ(pc::VgaPlaneByte(0, 0), 0x00);
  // Offset 80 * 15 is the last of the 16 pixel rows in the first cell.
  EXPECT_EQ(pc::VgaPlaneByte(2, 80 * 15), 0xFF);
}

}  // namespace
