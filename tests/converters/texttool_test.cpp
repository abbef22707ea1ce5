// The text screen toolkit on the emulated adapters: display detection, frames,
// boxes, save and restore, printing at the cursor, the scrolls, colour
// conversion and the mouse window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/texttool.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "text_fixture.h"

namespace {

using namespace converters;
using namespace texttest;

struct Profile {
  pc::Adapter adapter;
  int16_t code;
  uint16_t segment;
  // The status port to watch before touching video memory, or 0 for an adapter that needs no
  // waiting.
  uint16_t snow;
};

TEST(TextMonitorType, EveryAdapterProfileGetsItsCodeSegmentAndSnowPort) {
  const Profile table[] = {
      {pc::Adapter::Mda, 1, 0xB000, 0},          {pc::Adapter::Hercules, 2, 0xB000, 0},
      {pc::Adapter::Cga, 3, 0xB800, 0x3DA},      {pc::Adapter::EgaMono, 4, 0xB000, 0},
      {pc::Adapter::Ega, 5, 0xB800, 0},          {pc::Adapter::VgaMono, 6, 0xB000, 0},
      {pc::Adapter::Vga, 7, 0xB800, 0},          {pc::Adapter::McgaMono, 8, 0xB800, 0},
      {pc::Adapter::Mcga, 9, 0xB800, 0},         {pc::Adapter::EgaCgaMonitor, 10, 0xB800, 0},
      {pc::Adapter::VgaMonoColour, 11, 0xB800, 0},
  };
  for (const Profile& p : table) {
    Boot(p.adapter);
    // 0 means not yet detected. The code outlives a Boot, so without this the second adapter would
    // get the answer for the first.
    MonitorCode = 0;
    EXPECT_EQ(TextMonitorType(), p.code) << int(p.adapter);
    EXPECT_EQ(VideoSegment, p.segment) << int(p.adapter);
    EXPECT_EQ(SnowPort, p.snow) << int(p.adapter);
    // Kept: a second call answers from the state.
    MonitorCode = 99;
    EXPECT_EQ(TextMonitorType(), 99);
  }
  // Leaves no made-up 99 behind; the next test that asks must detect its own adapter.
  MonitorCode = 0;
}

class TextTool : public ::testing::Test {
 protected:
  void SetUp() override {
    Boot();
    // A known character and colour in each cell of page 0, so that a cell a routine should have
    // left alone can be told from one it wrote.
    Fill(0, '.', 0x1E);
  }
};

// Frame characters: corners and the sides of a 3 by 4 box at (2,2).
struct FrameCase {
  int16_t style;
  uint8_t h, v, tl, tr, bl, br;
};

// Styles 1 to 4 choose a set of line characters: single, double, double across with single sides,
// and single across with double sides. Another value, such as 219, is itself the character for all
// sides and corners.
TEST_F(TextTool, FrameStylesDrawTheirCharactersAndOtherValuesThemselves) {
  const FrameCase table[] = {{1, 196, 179, 218, 191, 192, 217},
                             {2, 205, 186, 201, 187, 200, 188},
                             {3, 205, 179, 213, 184, 212, 190},
                             {4, 196, 186, 214, 183, 211, 189},
                             {219, 219, 219, 219, 219, 219, 219}};
  for (const FrameCase& f : table) {
    Fill(0, '.', 0x1E);
    TextFrame(2, 2, 4, 5, f.style, 0x70);
    // Reads columns 1 to 6 round a frame in columns 2 to 5, so a frame one cell too wide or
    // shifted shows in the dots at either end.
    EXPECT_EQ(Row(2, 1, 6), (std::string{'.', char(f.tl), char(f.h), char(f.h), char(f.tr), '.'})) << f.style;
    EXPECT_EQ(Row(3, 1, 6), (std::string{'.', char(f.v), '.', '.', char(f.v), '.'})) << f.style;
    EXPECT_EQ(Row(4, 1, 6), (std::string{'.', char(f.bl), char(f.h), char(f.h), char(f.br), '.'})) << f.style;
    EXPECT_EQ(At(2, 2), 0x70);
    EXPECT_EQ(At(3, 3), 0x1E);   // inside untouched
    EXPECT_EQ(At(2, 6), 0x1E);
  }
}

TEST_F(TextTool, Colour255KeepsTheAttributesOnTheScreen) {
  // Row 3 gets the column number as its attribute, so a kept colour can be traced to its cell:
  // column 3 must still read 3 after the frame is drawn over it.
  for (int c = 1; c <= 80; ++c) pc::Poke(0xB800, uint16_t(CellOff(3, c) + 1), uint8_t(c));
  TextFrame(2, 3, 4, 8, 1, 255);
  EXPECT_EQ(Ch(3, 3), 179);
  EXPECT_EQ(At(3, 3), 3);
  EXPECT_EQ(At(2, 4), 0x1E);
  // The low byte of -1 is 255, so it keeps the colours just as 255 does.
  TextFrame(6, 3, 8, 8, 2, -1);
  EXPECT_EQ(Ch(6, 3), 201);
  EXPECT_EQ(At(6, 3), 0x1E);
  TextClearBox(3, 10, 3, 20, 255);
  for (int c = 10; c <= 20; ++c) {
    EXPECT_EQ(Ch(3, c), ' ');
    EXPECT_EQ(At(3, c), c);
  }
  EXPECT_EQ(Ch(3, 21), '.');
  TextClearBox(10, 10, 11, 11, 0x4F);
  EXPECT_EQ(Ch(10, 10), ' ');
  EXPECT_EQ(At(11, 11), 0x4F);
  EXPECT_EQ(At(11, 12), 0x1E);
  TextColorBox(12, 1, 12, 2, 0x1234);   // low byte only
  EXPECT_EQ(At(12, 1), 0x34);
  EXPECT_EQ(Ch(12, 1), '.');
}

TEST_F(TextTool, BoxesAtTheEdgesClipToThePage) {
  // Row 26 would start at offset 4000, while page 1 starts at 4096. Without clipping, row 26,
  // column 79 would fall on offset 4156, which is row 1, column 31 of page 1, and spoil the #
  // characters there.
  Fill(1, '#', 0x07);
  TextFrame(24, 78, 26, 82, 1, 0x70);
  TextClearBox(25, 79, 27, 85, 0x40);
  TextColorBox(0, 0, 1, 1, 0x22);
  EXPECT_EQ(Ch(24, 78), 218);
  // The right corner would be at column 82, so column 80 holds a piece of the top line; clipping
  // must not pull the corner in to the edge.
  EXPECT_EQ(Ch(24, 80), 196);
  EXPECT_EQ(Ch(25, 80), ' ');
  EXPECT_EQ(At(1, 1), 0x22);
  // Nothing ran past the last row into the next page or wrapped a row.
  EXPECT_EQ(Row(1, 1, 80, 1), std::string(80, '#'));
  // Column 81 of row 24 has the same address as column 1 of row 25, so a frame that wrapped would
  // have overwritten this dot.
  EXPECT_EQ(Ch(25, 1), '.');
  EXPECT_EQ(Ch(26 - 1, 77), '.');
}

TEST(TextColours, AttributesAndColourPairsConvertBothWays) {
  // Foreground 20 is colour 4 plus 16 for blinking, which becomes bit 7. The background keeps
  // three bits, so 9 turns into 1: 0x80 + 0x10 + 0x04 = 0x94. That is why 1 and not 9 comes back
  // below.
  EXPECT_EQ(AttrFromColors(20, 9), 0x94);
  int16_t fg = 0, bg = 0;
  ColorsFromAttr(0x94, fg, bg);
  EXPECT_EQ(fg, 20);
  EXPECT_EQ(bg, 1);
  for (int a = 0; a < 256; ++a) {
    ColorsFromAttr(int16_t(a), fg, bg);
    EXPECT_EQ(AttrFromColors(fg, bg), a);
  }
  EXPECT_EQ(BoxCellCount(1, 1, 25, 80), 2000);
  EXPECT_EQ(BoxCellCount(1, 1, 1, 256), 0);   // 256 columns are 0 modulo 256
  EXPECT_EQ(BoxCellCount(5, 5, 5, 5), 1);
}

TEST_F(TextTool, PrintFastRunsOnIntoTheNextRowAndLeavesTheCursor) {
  // SetCursor counts from 0 and Row from 1, so the text starts at row 11, column 79. Two letters
  // fit there and three go on in row 12.
  SetCursor(10, 78);
  TextPrintFast("ABCDE", 0x4E);
  EXPECT_EQ(Row(11, 78, 3), ".AB");
  EXPECT_EQ(Row(12, 1, 4), "CDE.");
  EXPECT_EQ(At(12, 3), 0x4E);
  int r = 0, c = 0;
  CursorAt(r, c);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(c, 78);
  TextPrintFast("xy", 255);
  EXPECT_EQ(Row(11, 79, 2), "xy");
  EXPECT_EQ(At(11, 79), 0x4E);   // the colour of the first print stays
  // The end of the screen is the end of the text.
  Fill(1, '#', 0x07);
  // Row 25, column 79: two cells are left, so 345 is dropped without scrolling or wrapping to the
  // top.
  SetCursor(24, 78);
  TextPrintFast("12345", 0x07);
  EXPECT_EQ(Row(25, 79, 2), "12");
  EXPECT_EQ(Row(1, 1, 4, 1), "####");
  TextPrintFast("", 0x07);
  EXPECT_EQ(Row(25, 79, 2), "12");
}

TEST_F(TextTool, SaveAndRestoreOnPageZeroAndOnTheActivePage) {
  Pattern(0);
  Pattern(1);
  std::string before0 = Screen(0), before1 = Screen(1);
  std::vector<int16_t> buf(size_t(BoxCellCount(3, 4, 6, 20)));
  TextSaveBoxRaw(3, 4, 6, 20, buf);
  EXPECT_EQ(uint16_t(buf[0]), pc::PeekW(0xB800, CellOff(3, 4)));
  // The box is 17 columns wide and saved row by row without gaps, so index 17 is the first cell of
  // its second row.
  EXPECT_EQ(uint16_t(buf[17]), pc::PeekW(0xB800, CellOff(4, 4)));
  TextClearBox(1, 1, 25, 80, 0x07);
  TextRestoreBoxRaw(3, 4, 6, 20, buf);
  EXPECT_EQ(pc::PeekW(0xB800, CellOff(6, 20)), uint16_t(buf.back()));
  EXPECT_EQ(Ch(6, 21), ' ');

  SelectPage(1);
  // The clear above wiped page 0. It needs its pattern back before it can be compared with
  // before0.
  Pattern(0);
  std::vector<int16_t> act(size_t(BoxCellCount(2, 2, 5, 9)));
  TextSaveBox(2, 2, 5, 9, act);
  // Recolours all of page 1, so that cells the restore brings back differ from those it must leave
  // at 0x70.
  TextColorBoxActive(1, 1, 25, 80, 0x70);
  EXPECT_EQ(At(1, 1, 1), 0x70);
  EXPECT_EQ(Screen(0), before0);   // the active-page routines keep off page 0
  TextRestoreBox(2, 2, 5, 9, act);
  // Screen gives two bytes a cell in screen order, so a cell's offset in page 0 is also its place
  // in the string. 16 bytes are the eight columns 2 to 9.
  EXPECT_EQ(Screen(1).substr(size_t(CellOff(2, 2)), 16), before1.substr(size_t(CellOff(2, 2)), 16));
  EXPECT_EQ(Screen(1).substr(size_t(CellOff(5, 2)), 16), before1.substr(size_t(CellOff(5, 2)), 16));
  EXPECT_EQ(At(5, 10, 1), 0x70);

  // A wide buffer: each row takes 3 cells, rows 10 cells apart.
  std::vector<int16_t> wide(30);
  // The letter tells the index: row 2 of the box must start at cell 10, k, and row 3 at cell 20,
  // u. Rows taken 3 cells apart would give def and ghi.
  for (int i = 0; i < 30; ++i) wide[size_t(i)] = int16_t(('a' + i % 26) | 0x1700);
  TextRestoreWide(10, 10, 12, 12, 10, wide);
  EXPECT_EQ(Row(10, 10, 3, 1), "abc");
  EXPECT_EQ(Row(11, 10, 3, 1), "klm");
  EXPECT_EQ(Row(12, 10, 3, 1), "uvw");
  // A short buffer gives only the cells it holds.
  std::vector<int16_t> shortbuf(2, int16_t('Q' | 0x0700));
  TextRestoreBox(20, 1, 20, 5, shortbuf);
  EXPECT_EQ(Row(20, 1, 3, 1).substr(0, 2), "QQ");
  EXPECT_NE(Ch(20, 3, 1), 'Q');
}

TEST_F(TextTool, ScrollsMoveTheBoxAndBlankTheVacatedCharacters) {
  Pattern(0);
  std::string before = Screen(0);
  // cell reads the snapshot from before the scroll and now reads the screen as it stands; each
  // gives character and attribute together, so a moved cell must bring its colour along.
  auto cell = [&](int r, int c) { return before.substr(size_t(((r - 1) * 80 + c - 1) * 2), 2); };
  auto now = [&](int r, int c) { return Screen(0).substr(size_t(((r - 1) * 80 + c - 1) * 2), 2); };
  // Five rows moved up by two: rows 5-7 take the cells of 7-9, and rows 8 and 9 lose their
  // characters but keep the attributes they had.
  TextScrollUp(5, 10, 9, 20, 2, 0);
  EXPECT_EQ(now(5, 10), cell(7, 10));
  EXPECT_EQ(now(7, 20), cell(9, 20));
  EXPECT_EQ(Ch(8, 10), ' ');
  EXPECT_EQ(At(9, 20), uint8_t(cell(9, 20)[1]));   // attributes kept
  EXPECT_EQ(now(5, 21), cell(5, 21));

  Pattern(0);
  TextScrollDown(5, 10, 9, 20, 1, 255);
  EXPECT_EQ(now(9, 15), cell(8, 15));
  EXPECT_EQ(Ch(5, 15), ' ');
  Pattern(0);
  // Moved left by three, column 10 takes column 13 and columns 18-20 are blanked. The scroll to
  // the right below is the mirror image and blanks columns 10-12.
  TextScrollLeft(5, 10, 9, 20, 3, 0);
  EXPECT_EQ(now(6, 10), cell(6, 13));
  EXPECT_EQ(Row(6, 18, 3), "   ");
  Pattern(0);
  TextScrollRight(5, 10, 9, 20, 3, 0);
  EXPECT_EQ(now(6, 20), cell(6, 17));
  EXPECT_EQ(Row(6, 10, 3), "   ");
  Pattern(0);
  TextScrollUp(5, 10, 9, 20, 0, 0);
  EXPECT_EQ(Screen(0), before);
  // A distance equal to the height of the box leaves no row to move, so the whole box is blanked
  // and the row above it stays.
  TextScrollUp(5, 10, 9, 20, 5, 0);
  for (int r = 5; r <= 9; ++r) EXPECT_EQ(Row(r, 10, 11), std::string(11, ' '));
  EXPECT_EQ(now(4, 10), cell(4, 10));
  // Page 1 by number, page 0 untouched.
  Pattern(0);
  Pattern(1);
  TextScrollUp(1, 1, 25, 80, 1, 1);
  EXPECT_EQ(Screen(0), before);
  EXPECT_EQ(Row(25, 1, 80, 1), std::string(80, ' '));
}

// Counts the reads of the CGA status port; it toggles the retrace bit on
// every read, as a card scanning lines would.
int g_status_reads = 0;
void CountStatusReads() {
  g_status_reads = 0;
  // Bit 0 is 1 on the first read, 0 on the second and so on. A fixed value would keep a loop that
  // waits for the other state from ever ending.
  pc::RegisterPort(0x3DA, [](uint16_t) {
    ++g_status_reads;
    return uint8_t(g_status_reads & 1);
  }, nullptr);
}

TEST(TextSnow, OnACgaEveryCellAccessWaitsForTheRetraceAndNowhereElse) {
  Boot(pc::Adapter::Cga);
  MonitorCode = 0;
  ASSERT_EQ(TextMonitorType(), 3);
  CountStatusReads();
  TextClearBox(1, 1, 1, 10, 0x07);
  int per_ten = g_status_reads;
  EXPECT_GE(per_ten, 20);   // at least one read out of and one into a retrace per cell
  EXPECT_EQ(Ch(1, 10), ' ');
  g_status_reads = 0;
  TextClearBox(1, 1, 1, 20, 0x07);
  // Twice the cells may cost at most twice the reads, with two to spare for the state the bit was
  // in at the start; the waiting must be per cell.
  EXPECT_GE(g_status_reads, 40);
  EXPECT_LE(g_status_reads, 2 * per_ten + 2);
  // Interrupts must be on again when the routine returns, whatever it did with them while it
  // waited.
  EXPECT_TRUE(pc::InterruptsEnabled());

  Boot(pc::Adapter::Vga);
  MonitorCode = 0;
  ASSERT_EQ(TextMonitorType(), 7);
  CountStatusReads();
  TextClearBox(1, 1, 1, 10, 0x07);
  EXPECT_EQ(g_status_reads, 0);
  MonitorCode = 0;
}

TEST(TextMouse, TheWindowHoldsThePointerInsideTheBox) {
  Boot();
  // Rows and columns from 1 become driver units of 8 counted from 0: columns 10-20 are x 72 to 152
  // and rows 5-8 are y 32 to 56. The two host moves below aim at opposite corners of the screen
  // and must stop at these limits.
  MouseTextWindow(5, 10, 8, 20);
  routines::ShowCursor();
  pc::MouseHostMove(0, 0);
  int16_t x = 0, y = 0, b = 0;
  routines::MouseState(x, y, b);
  EXPECT_EQ(x, 9 * 8);
  EXPECT_EQ(y, 4 * 8);
  pc::MouseHostMove(639, 399);
  routines::MouseState(x, y, b);
  EXPECT_EQ(x, 19 * 8);
  EXPECT_EQ(y, 7 * 8);
  EXPECT_EQ(MouseUnitsPerCol(), 8);
  EXPECT_EQ(MouseUnitsPerRow(), 8);
  MonitorCode = 0;
}

TEST(TextMouse, WithoutAMouseTheWindowCallsNothing) {
  Boot(pc::Adapter::Vga, false);
  MouseTextWindow(5, 10, 8, 20);   // must not reach a driver that is not there
  // Preset to 1 so that the 0 expected in x must come from MouseState.
  int16_t x = 1, y = 1, b = 1;
  routines::MouseState(x, y, b);
  EXPECT_EQ(x, 0);
  MonitorCode = 0;
}

}  // namespace
