// The text widgets driven by keys in the BIOS ring and by scripted mouse
// input, and the DOS path splitter over a DOS drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "basic/machine.h"
#include "converters/filespec.h"
#include "converters/texttool.h"
#include "converters/textwidgets.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "text_fixture.h"

namespace {

using namespace converters;
using namespace texttest;

// The leading zero byte marks an extended key, and it is built with std::string(1, '\0') because a
// plain literal would end at that zero. The widgets hand such a key back as the negative of its
// scan code, so kF1 comes out as -0x3B.
std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
const std::string kDown = Ext(0x50), kUp = Ext(0x48), kLeft = Ext(0x4B), kRight = Ext(0x4D);
const std::string kHome = Ext(0x47), kEnd = Ext(0x4F), kDel = Ext(0x53), kIns = Ext(0x52);
const std::string kAltC = Ext(0x2E), kAltR = Ext(0x13), kPgDn = Ext(0x51), kF1 = Ext(0x3B);

// ---- SplitFileSpec -------------------------------------------------------------

class SplitSpec : public testmachine::TempMachine {};

// A spec without a drive is completed from the current drive, and one without a folder from that
// drive's current folder, so the result depends on the directory change made first. CUST gives C:
// and \FORMS\, while D:ONE.BAS gives the root because the change touched only C:.
TEST_F(SplitSpec, EveryPieceOfAPathAndTheCurrentPlaceForTheMissingOnes) {
  std::filesystem::create_directories(c_ / "FORMS");
  routines::ChangeDirectory("\\FORMS");
  struct Case {
    const char *spec, *drive, *path, *name, *ext;
  };
  const Case table[] = {
      {"C:\\FORMS\\CUST.FRM", "C:", "\\FORMS\\", "CUST", ".FRM"},
      {"CUST", "C:", "\\FORMS\\", "CUST", ""},
      {"A:X.Y.Z", "A:", "\\", "X", ".Y.Z"},   // A: has no folder: the failed query gives the root
      {"C:\\", "C:", "\\", "", ""},
      {"D:ONE.BAS", "D:", "\\", "ONE", ".BAS"},
      {"\\SUB\\", "C:", "\\SUB\\", "", ""},
      {"NAME.", "C:", "\\FORMS\\", "NAME", "."},
      {"", "", "", "", ""},
  };
  for (const Case& c : table) {
    // The question marks make an output that was left unwritten visible, since several expected
    // pieces are empty strings.
    std::string d = "?", p = "?", n = "?", e = "?";
    SplitFileSpec(c.spec, d, p, n, e);
    EXPECT_EQ(d, c.drive) << c.spec;
    EXPECT_EQ(p, c.path) << c.spec;
    EXPECT_EQ(n, c.name) << c.spec;
    EXPECT_EQ(e, c.ext) << c.spec;
  }
  // In the root the current folder is already a lone backslash, so the path must come out as one
  // backslash and not have a second one joined to it.
  routines::ChangeDirectory("\\");
  std::string d, p, n, e;
  SplitFileSpec("CUST", d, p, n, e);
  EXPECT_EQ(p, "\\");
}

// ---- TextListMenu ------------------------------------------------------------

class ListMenu : public ::testing::Test {
 protected:
  void SetUp() override { Start(""); }
  // Item i stands at index i, with a filler at index 0, to match the first index of 1 that Run
  // passes. The dots filled in here let the later checks tell cells the menu painted from cells it
  // left alone.
  void Start(const std::string& script) {
    Boot(pc::Adapter::Vga, true, script);
    Fill(0, '.', 0x07);
    items = {"unused"};
    for (int i = 1; i <= 7; ++i) items.push_back("Item" + std::to_string(i));
  }
  // The keys must be in the buffer before the call, because the menu returns only once something
  // ends it. Row and col go in as the place of the list and come back as the clicked cell after a
  // mouse ending, so they are set again for each call. The layout is 3 rows by 2 columns with 2
  // cells between.
  void Run(const std::string& keys) {
    if (!keys.empty()) routines::KeysToBuffer(keys);
    row = 5;
    col = 10;
    TextListMenu(items, 1, current, top, count, key, 0x07, 0x70, 3, 2, 2, row, col);
  }
  std::vector<std::string> items;
  int16_t current = 1, top = 1, count = 7, key = 0, row = 5, col = 10;
};

// A page shows six items from top onwards, and the page moves by a column of three. Down from 6
// with top 1 reaches 7, which is off the page, so top becomes 4. Right from 5 would be 8 and is
// held to 7; Left from 2 would be -1 and is held to 1.
TEST_F(ListMenu, SevenItemsInTwoColumnsOfThreeMoveAndTurnThePage) {
  struct Case {
    int16_t current, top;
    std::string keys;
    int16_t want_current, want_top;
  };
  const Case table[] = {
      {6, 1, kDown, 7, 4},  {2, 1, kRight, 5, 1}, {5, 1, kRight, 7, 4},  {2, 1, kLeft, 1, 1},
      {7, 4, kDown, 7, 4},  {1, 1, kUp, 1, 1},    {7, 4, kUp + kUp + kUp + kUp, 3, 1},
      {5, 3, kLeft, 2, 1},  // Top is first moved back to the head of its column
  };
  for (const Case& c : table) {
    current = c.current;
    top = c.top;
    // The closing x has no meaning to the list, so it ends the call. Getting it back as the key
    // also shows that no earlier key of the string ended the menu.
    Run(c.keys + "x");
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(current, c.want_current) << c.current << " " << c.keys.size();
    EXPECT_EQ(top, c.want_top) << c.current;
  }
}

TEST_F(ListMenu, ThePageShowsTheItemsDownTheColumnsWithTheCurrentOneHighlighted) {
  current = 2;
  Run("\r");
  EXPECT_EQ(key, 13);
  // The gap between the columns is the caller's.
  EXPECT_EQ(Row(5, 10, 13), "Item1..Item4.");
  EXPECT_EQ(Row(6, 10, 12), "Item2..Item5");
  EXPECT_EQ(Row(7, 10, 12), "Item3..Item6");
  EXPECT_EQ(At(6, 10), 0x70);
  EXPECT_EQ(At(6, 14), 0x70);
  EXPECT_EQ(At(5, 10), 0x07);
  current = 6;
  // Down from 6 turns the page to top 4, which puts Item7 at the head of the second column. That
  // column starts at 10 + 5 + 2 = 17, the cell whose highlight is checked below.
  Run(kDown + "\r");
  EXPECT_EQ(Row(5, 10, 12), "Item4..Item7");
  EXPECT_EQ(Row(6, 10, 12), "Item5..     ");   // places after the last item are blank
  EXPECT_EQ(At(5, 17), 0x70);
  // Extended keys of no meaning to the list go back to the caller.
  Run(kPgDn);
  // The negative sign keeps an extended key apart from a character: 0x51 alone would be the letter
  // Q.
  EXPECT_EQ(key, -0x51);
  Run(kF1);
  EXPECT_EQ(key, -0x3B);
}

// Pixel of the pointer for a text cell, checked against the driver's own cell.
void PointAt(int row, int col, int& x, int& y) {
  // Cells count from 1 and pixels from 0, with 8 by 16 pixels to a cell. Cell (6, 17) gives x =
  // 128 and y = 80, the same point the click scripts move to.
  x = (col - 1) * 8;
  y = (row - 1) * 16;
}

TEST_F(ListMenu, ClicksOnItemsSelectAndOutsideReturnTheButtonWithThePointerCell) {
  int x, y;
  PointAt(6, 17, x, y);   // Item5
  pc::MouseHostMove(x, y);
  int16_t r = 0, c = 0, b = 0;
  // The driver's own idea of the cell is asserted first, because the menu results below mean
  // nothing if the pixel conversion is off.
  MouseCell(r, c, b);
  ASSERT_EQ(r, 6);
  ASSERT_EQ(c, 17);
  // The host numbers the buttons 0 left, 1 right and 2 middle, and the menu returns 1000 plus that
  // number. The button is already down when the menu starts, so the call ends without a key in the
  // buffer.
  pc::MouseHostButton(1, true);   // right: ends with 1001 and the cell
  Run("");
  EXPECT_EQ(key, 1001);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(col, 17);
  pc::MouseHostButton(1, false);
  PointAt(8, 10, x, y);   // below the list
  pc::MouseHostMove(x, y);
  pc::MouseHostButton(0, true);
  Run("");
  EXPECT_EQ(key, 1000);
  EXPECT_EQ(row, 8);
  pc::MouseHostButton(0, false);
  // The first column of items fills cells 10 to 14 and the second starts at 17, so column 15
  // belongs to no item and the press is returned as an outside one.
  PointAt(5, 15, x, y);   // in the gap between the columns
  pc::MouseHostMove(x, y);
  pc::MouseHostButton(2, true);
  Run("");
  EXPECT_EQ(key, 1002);
}

// The text put between the clicks decides how far apart they are. The final q is there to end the
// menu when the two clicks are taken as separate, as the call would otherwise go on waiting.
std::string ClickScript(const std::string& between) {
  // The first click comes well after the list was entered.
  return "wait 12\nmove 128 80\nclick left\n" + between + "\nclick left\nwait 12\ntype \"q\"\n";
}

// Two ticks between the clicks lie within the limit and give 1003. Twelve ticks make two single
// clicks, which only select Item5, and the call then ends on the typed q.
TEST(ListMenuClicks, ASecondClickWithinEightTicksIsADoubleClick) {
  struct Case {
    std::string between;
    int16_t key;
  };
  const Case table[] = {{"wait 2", 1003}, {"wait 12", 'q'}};
  for (const Case& c : table) {
    Boot(pc::Adapter::Vga, true, ClickScript(c.between));
    std::vector<std::string> items = {"Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7"};
    int16_t current = 1, top = 1, count = 7, key = 0, row = 5, col = 10;
    // The first index is 0 here because this list has no filler in front of Item1.
    TextListMenu(items, 0, current, top, count, key, 0x07, 0x70, 3, 2, 2, row, col);
    EXPECT_EQ(key, c.key) << c.between;
    EXPECT_EQ(current, 5);   // cell (6,17): Item5
  }
}

// The button stays down over several looks at the mouse. If each look counted as a new click, the
// second would fall within the double-click limit and return 1003 instead of the q.
TEST(ListMenuClicks, APressHeldDownFromTheFirstClickGivesNothing) {
  Boot(pc::Adapter::Vga, true, "wait 12\nmove 128 80\nmousedown left\nwait 3\nmouseup left\ntype \"q\"\n");
  std::vector<std::string> items = {"Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7"};
  int16_t current = 1, top = 1, count = 7, key = 0, row = 5, col = 10;
  TextListMenu(items, 0, current, top, count, key, 0x07, 0x70, 3, 2, 2, row, col);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(current, 5);
}

// ---- TextLineEditor ------------------------------------------------------------

class LineEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    Boot();
    Fill(0, '.', 0x07);
    Shape(6, 7);   // overtype
  }
  // BIOS video function 1 takes the first scan line of the cursor in CH and the last in CL;
  // function 3, used by GetShape, returns them in the same registers.
  static void Shape(int start, int end) {
    pc::Regs r;
    r.ah = 0x01;
    r.ch = uint8_t(start);
    r.cl = uint8_t(end);
    pc::Int(0x10, r);
  }
  static std::pair<int, int> GetShape() {
    pc::Regs r;
    r.ah = 0x03;
    pc::Int(0x10, r);
    return {r.ch, r.cl};
  }
  // Row and col are set afresh because a mouse press outside the field overwrites them. The cursor
  // is left to the caller, as it is both the starting column and a result.
  void Edit(const std::string& keys, int16_t numeric = 0, int16_t upper = 0) {
    routines::KeysToBuffer(keys);
    row = 4;
    col = 20;
    TextLineEditor(text, length, key, numeric, upper, 0x1F, 0x70, row, col, cursor);
  }
  std::string text = "abc     ";
  int16_t length = 0, key = 0, row = 4, col = 20, cursor = 20;
};

TEST_F(LineEditor, OvertypeInsertAndTheEndingKeys) {
  // X and Y replace a and b, which leaves the cursor at 20 + 2 = 22. The length of 3 leaves out
  // the trailing blanks, while the text keeps its full width of 8.
  Edit("XY\r");
  EXPECT_EQ(text, "XYc     ");
  EXPECT_EQ(key, 13);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(cursor, 22);
  EXPECT_EQ(Row(4, 20, 8), "XYc     ");
  EXPECT_EQ(At(4, 20), 0x1F);   // the leave colour on every cell
  EXPECT_EQ(At(4, 27), 0x1F);
  EXPECT_EQ(At(4, 28), 0x07);
  EXPECT_EQ(GetShape(), (std::pair<int, int>{6, 7}));   // shape given back

  Shape(3, 7);   // insert
  text = "abcdefgh";
  cursor = 21;
  Edit("Z\x1b");
  EXPECT_EQ(text, "aZbcdefg");   // the last character falls out
  EXPECT_EQ(key, 27);
  EXPECT_EQ(GetShape(), (std::pair<int, int>{3, 7}));
  Shape(6, 7);
  text = "abcdefgh";
  cursor = 20;
  // The Ins key switches from overtype to insert during the edit, so Z pushes the text right
  // instead of replacing the a.
  Edit(kIns + "Z\t");
  EXPECT_EQ(text, "Zabcdefg");
  EXPECT_EQ(key, 9);
}

// The cursor values are screen columns, not offsets: the field of 8 covers columns 20 to 27. For
// the first row End goes to 23, just after abc, and typing d moves on to 24. Alt-C empties the
// field and goes back to 20, whereas Alt-R restores the text and leaves the cursor where it was.
TEST_F(LineEditor, MovingDeletingAndTheAltKeys) {
  struct Case {
    std::string start, keys;
    int16_t cursor;
    std::string want;
    int16_t key, cursor_out;
  };
  const Case table[] = {
      {"abc     ", kEnd + "d\r", 20, "abcd    ", 13, 24},
      {"abcdefgh", kEnd + "\r", 20, "abcdefgh", 13, 27},   // full field: End is the last cell
      {"abcdef  ", kDel + "\r", 21, "acdef   ", 13, 21},
      {"abcdef  ", "\b\r", 22, "acdef   ", 13, 21},
      {"abcdef  ", "\b", 20, "abcdef  ", 8, 20},           // first cell: ends, nothing changed
      {"abcdef  ", kAltC + "z\r", 24, "z       ", 13, 21},
      {"abcdef  ", "xyz" + kAltR + "\r", 20, "abcdef  ", 13, 23},
      {"abcdef  ", kHome + kLeft, 25, "abcdef  ", -0x4B, 20},
      {"abcdef  ", kRight, 27, "abcdef  ", -0x4D, 27},
      {"abcdef  ", kF1, 30, "abcdef  ", -0x3B, 27},        // start kept within the field
      {"abcdef  ", "12", 26, "abcdef12", '2', 27},          // the last cell ends the edit
  };
  for (const Case& c : table) {
    text = c.start;
    cursor = c.cursor;
    Edit(c.keys);
    EXPECT_EQ(text, c.want) << c.start << " " << c.keys.size();
    EXPECT_EQ(key, c.key) << c.want;
    EXPECT_EQ(cursor, c.cursor_out) << c.want;
  }
}

// The numeric filter drops the letter a and the blank but lets 7, e and the minus sign through.
// With -1 instead of 1 neither filter acts. The upper-case filter also changes text already in the
// field: ab with cd typed after it becomes ABCD.
TEST_F(LineEditor, NumericAndUpperCaseFiltersTakeOnlyTheValueOne) {
  text = "     ";
  cursor = 20;
  Edit("a 7e-\r", 1);
  EXPECT_EQ(text, "7e-  ");
  text = "     ";
  cursor = 20;
  Edit("a 7\r", -1);
  EXPECT_EQ(text, "a 7  ");
  text = "ab   ";
  cursor = 22;
  Edit("cd\r", 0, 1);
  EXPECT_EQ(text, "ABCD ");
  text = "ab   ";
  cursor = 22;
  Edit("cd\r", 0, -1);
  EXPECT_EQ(text, "abcd ");
  Fill(0, '.', 0x07);
  text.clear();
  key = 77;
  Edit("x");
  EXPECT_EQ(key, 77);   // an empty field returns at once
  EXPECT_EQ(Ch(4, 20), '.');
  // The x is still waiting in the buffer, which shows the editor returned without reading a key.
  EXPECT_EQ(basic::Inkey(), "x");
}

TEST(LineEditorMouse, APressOnTheFieldMovesTheCursorAndElsewhereEndsTheEdit) {
  // Cell (4, 23) of the field, then (10, 40) outside it.
  Boot(pc::Adapter::Vga, true, "move 176 48\nclick left\ntype \"Q\"\nmove 312 144\nclick left\n");
  std::string text = "abc     ";
  int16_t length = 0, key = 0, row = 4, col = 20, cursor = 20;
  TextLineEditor(text, length, key, 0, 0, 0x1F, 0x70, row, col, cursor);
  // The outside press ends the edit with the code for the left button, and row and col now hold
  // the clicked cell instead of the place of the field.
  EXPECT_EQ(key, 1000);
  EXPECT_EQ(row, 10);
  EXPECT_EQ(col, 40);
  EXPECT_EQ(text, "abcQ    ");
  EXPECT_EQ(cursor, 24);
  EXPECT_EQ(length, 4);
}

// ---- MouseClickedArea ------------------------------------------------------------

TEST(ClickedArea, TheLaterOfOverlappingRecordsWinsAndNegativeCodesGiveTheRecord) {
  Boot();
  // Each record holds the top row, left column, bottom row and right column, then a code. A code
  // of zero or more is not needed here beyond 501, which is returned as it is; the negative codes
  // -1 and -7 return the record numbers 2 and 3, counted from 1.
  std::vector<TextHitArea> areas = {{1, 1, 10, 40, 501}, {5, 5, 6, 10, -1}, {20, 1, 20, 80, -7}};
  int16_t row = 0, col = 0, button = 9, hit = 9;
  pc::MouseHostMove((6 - 1) * 8, (5 - 1) * 16);   // cell (5, 6): in records 1 and 2
  MouseClickedArea(areas, 3, row, col, button, hit);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 6);
  EXPECT_EQ(button, 9);   // no button down: both kept
  EXPECT_EQ(hit, 9);
  pc::MouseHostButton(0, true);
  MouseClickedArea(areas, 3, row, col, button, hit);
  EXPECT_EQ(button, 1);
  EXPECT_EQ(hit, 2);
  // With a count of 1 the second record is not looked at, so the same cell now gives the code of
  // the first.
  MouseClickedArea(areas, 1, row, col, button, hit);
  EXPECT_EQ(hit, 501);
  pc::MouseHostButton(0, false);
  pc::MouseHostButton(1, true);
  pc::MouseHostMove(0, (20 - 1) * 16);
  MouseClickedArea(areas, 3, row, col, button, hit);
  EXPECT_EQ(button, 2);
  EXPECT_EQ(hit, 3);
  // Row 15 lies in none of the records, so hit becomes 0 while the button is still down.
  pc::MouseHostMove(0, (15 - 1) * 16);
  MouseClickedArea(areas, 9, row, col, button, hit);   // a count beyond the table is held to it
  EXPECT_EQ(hit, 0);
  MouseMoveTo(80, 40);
  int16_t x = 0, y = 0, b = 0;
  routines::MouseState(x, y, b);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 40);
}

}  // namespace
