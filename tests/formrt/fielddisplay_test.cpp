// The field display and screen helpers on a 640x350 screen of 25 rows of
// 14-pixel cells: fields drawn over a painted picture in colours read back
// from it, the help box's geometry and the exact return of what it covered,
// the pressed and raised push button, and the two-colour frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ega_screen.h"
#include "common/field_records.h"
#include "formrt/editform.h"
#include "formrt/fields.h"
#include "formrt/scrollb.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/planar_fixture.h"

namespace {

using namespace formrt;

constexpr int kCell = 14;
constexpr int16_t kInk = 1, kFill = 7;
// Bytes in one plane of the visible screen: 640 pixels at 8 to a byte make 80 bytes a line.
constexpr int kScreenBytes = 80 * 350;

int Pixel(int x, int y) { return routines::GetPixelColor(int16_t(x), int16_t(y)); }

// The visible screen, all four planes.
std::vector<uint8_t> Screen() { return planartest::VisiblePlanes(kScreenBytes); }

// The colours of n text cells from (row, col).
std::vector<int> Cells(int row, int col, int n) { return planartest::CellColours(row, col, n, kCell); }

// What GraphicsPrint draws for text on a plain background, drawn at row 25
// and read back there.
std::vector<int> Reference(const std::string& text, int16_t colours) {
  // The background is the high byte of colours and the ink the low byte, so 0x020E is ink 14 on
  // colour 2. This paints over the bottom row of the visible screen, so anything a test wants from
  // there, or a copy of the whole screen, must be read before the call.
  routines::FillRectG(0, 24 * kCell, 639, 349, int16_t(colours >> 8));
  routines::GraphicsPrint(25, 1, text, colours);
  return Cells(25, 1, int(text.size()));
}

// Takes all the DOS memory there is, so far-memory checks fail.
struct AllMemory {
  // Stays 0 when nothing was allocated, which tells the destructor to free nothing.
  uint16_t seg = 0;
  AllMemory() {
    pc::Regs r;
    r.ah = 0x48;
    // No DOS machine has this many paragraphs free, so the request is expected to fail with the
    // carry flag set and the size of the largest free block in BX. The second request then asks
    // for exactly that size.
    r.bx = 0xFFFF;
    pc::Int(0x21, r);
    if (!pc::Carry(r)) {
      seg = r.ax;
      return;
    }
    uint16_t largest = r.bx;
    pc::Regs a;
    a.ah = 0x48;
    a.bx = largest;
    pc::Int(0x21, a);
    if (!pc::Carry(a)) seg = a.ax;
  }
  // Gives the block back at the end of the scope, so a test keeps the object in an inner block
  // around just the calls that must find no memory.
  ~AllMemory() {
    if (!seg) return;
    pc::Regs f;
    f.ah = 0x49;
    f.es = seg;
    pc::Int(0x21, f);
  }
};

class FieldDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = testmachine::StartEgaScreen(kCell);
    // Segment A800 begins 32768 bytes into the EGA memory at A000, past the 28000 bytes that the
    // visible screen takes in each plane.
    s[slot::kSaveSegment] = int16_t(0xA800);
    s[slot::kHelpSaveInArray] = 0;
    s[slot::kHelpOutline] = kInk;
    s[slot::kHelpFill] = kFill;
    s[slot::kFrameLight] = 15;
    s[slot::kFrameDark] = 8;
    int16_t there = 0;
    routines::InitMouse(there);
    // The pointer is hidden and moved to the bottom right corner so that its shape does not mix
    // with the pixels the tests read.
    routines::HideCursor();
    pc::MouseHostMove(630, 340);
    // A picture with something in every byte for the helpers to cover.
    for (int y = 0; y < 350; ++y) routines::DrawLine(0, int16_t(y), 639, int16_t(y), int16_t(y % 11 + 2));
  }
};

// ---- ShowHelpBox ------------------------------------------------------------------

TEST_F(FieldDisplay, HelpBoxNearTheBottomGoesAboveItsRow) {
  std::string text = "one\rtwo\rthree";
  int16_t row = 22;
  ShowHelpBox(text, row);
  // The box takes its text lines and two rows more, here five. From row 22 it would reach row 26
  // of 25, so it moves up to 22 - 2 - 5 = 15 and ends at row 19. The new row is written back to
  // the caller's variable.
  EXPECT_EQ(row, 15);
  // Widest line 5, box 7 wide at column 37, text from column 38.
  const int x1 = 37 * 8, x2 = (37 + 6) * 8, y1 = kCell * 14, y2 = kCell * 19 - 4;
  const int16_t colours = int16_t(kFill << 8 | kInk);
  const auto one = Cells(16, 38, 5), two = Cells(17, 38, 5), three = Cells(18, 38, 5);
  EXPECT_EQ(one, Reference("one  ", colours));
  EXPECT_EQ(two, Reference("two  ", colours));
  EXPECT_EQ(three, Reference("three", colours));
  EXPECT_EQ(Pixel(x1, y1), 15);           // raised outer frame: light top
  EXPECT_EQ(Pixel(x2, y1 + 20), 8);       // dark right
  EXPECT_EQ(Pixel(x1 - 10, y1 + 20), kFill);
  EXPECT_EQ(Pixel(x1 - 9, y1 + 20), 8);   // sunken inner frame: dark left
  EXPECT_EQ(Pixel(x1 - 8, y1 + 20), kInk);
  EXPECT_EQ(Pixel(x2 + 3, y2 + 3), 0);    // shadow
  EXPECT_EQ(Pixel(x1 - 13, y1 + 20), (y1 + 20) % 11 + 2);
}

TEST_F(FieldDisplay, HelpBoxGeometry) {
  // The width is the longest line plus one column on each side. The 70 letters are cut into 58 and
  // 12, giving 60; the long sentence breaks at the blank after its 55th character, giving 57. Of
  // twelve lines only ten are shown, so L10 is the last and the width is 3 + 2 = 5.
  struct Case {
    std::string text;
    int16_t row;
    int lines, width;   // expected
    std::string last_line;
  } cases[] = {
      {"No help for this field.", 5, 1, 25, "No help for this field."},
      {"L1\rL2\rL3\rL4\rL5\rL6\rL7\rL8\rL9\rL10\rL11\rL12", 2, 10, 5, "L10"},
      {std::string(70, 'A'), 3, 2, 60, std::string(12, 'A')},   // no blank: cut at 58
      {"alpha beta gamma", 4, 1, 18, "alpha beta gamma"},
      {"a few words that will not fit on one line of the box so they wrap here", 6, 2, 57,
       "they wrap here"},
  };
  for (const Case& c : cases) {
    // The box of the case before is still on the screen, and the checks just outside the new box
    // need the plain picture.
    SetUp();
    std::string text = c.text;
    int16_t row = c.row;
    ShowHelpBox(text, row);
    ASSERT_EQ(row, c.row) << c.text;
    // The box is centred on column 40: a width of 25 gives k = 40 - 12 = 28, so x1 is 224 and x2
    // is 52 * 8 = 416. Text starts one column in and one row below the top of the box.
    const int k = 40 - c.width / 2, x1 = k * 8, x2 = (k + c.width - 1) * 8;
    const int y1 = kCell * (row - 1), y2 = kCell * (row + c.lines + 1) - 4;
    EXPECT_EQ(Pixel(x1 - 12, y1 + 5), 15) << c.text;
    EXPECT_EQ(Pixel(x1 - 13, y1 + 5), (y1 + 5) % 11 + 2) << c.text;
    EXPECT_EQ(Pixel(x2, y1 + 5), 8) << c.text;
    EXPECT_EQ(Pixel(x2 + 1, y1 + 5), (y1 + 5) % 11 + 2) << c.text;
    EXPECT_EQ(Pixel(x1, y2), 8) << c.text;
    EXPECT_EQ(Pixel(x1, y2 + 1), 0) << c.text;
    const auto last = Cells(row + c.lines, k + 1, int(c.last_line.size()));
    EXPECT_EQ(last, Reference(c.last_line, int16_t(kFill << 8 | kInk))) << c.text;
  }
  // The first case once more with its place written out as numbers, so that a mistake in the
  // formulas above cannot hide: row 6, column 29, 23 characters.
  std::string no_help = "No help for this field.";
  int16_t row = 5;
  SetUp();
  ShowHelpBox(no_help, row);
  EXPECT_EQ(Cells(6, 29, 23), Reference(no_help, int16_t(kFill << 8 | kInk)));
}

TEST_F(FieldDisplay, HelpBoxAtTheTopStaysOnTheScreen) {
  std::string text = std::string(5, 'x') + "\r" + std::string(5, 'y');
  int16_t row = 24;   // does not fit below, and above would be row 18
  ShowHelpBox(text, row);
  EXPECT_EQ(row, 18);
  // Empty text takes the box down, so the next one is drawn on the restored picture.
  std::string none;
  ShowHelpBox(none, row);
  Settings()[slot::kTextLines] = 4;
  row = 2;            // 2 - 2 - 4 would leave the screen
  ShowHelpBox(text, row);
  // The row is held at 1 where the sum would give -4, and the text then begins on row 2.
  EXPECT_EQ(row, 1);
  EXPECT_EQ(Cells(2, 38, 5), Reference("xxxxx", int16_t(kFill << 8 | kInk)));
}

TEST_F(FieldDisplay, RemovingTheHelpBoxGivesTheScreenBackOnce) {
  // Both places for the saved picture must behave alike, so the whole sequence runs once with
  // each.
  for (int16_t in_array : {0, 1}) {
    SetUp();
    Settings()[slot::kHelpSaveInArray] = in_array;
    const auto before = Screen();
    std::string text = "Some help\rover two lines";
    int16_t row = 8;
    ShowHelpBox(text, row);
    EXPECT_NE(Screen(), before) << in_array;
    std::string none;
    ShowHelpBox(none, row);
    EXPECT_EQ(Screen(), before) << in_array;
    // This rectangle overlaps the place where the box was. Removing a box that is already gone
    // must leave it alone; putting the old picture back a second time would wipe out newer
    // drawing.
    routines::FillRectG(200, 100, 400, 180, 5);
    const auto scribbled = Screen();
    ShowHelpBox(none, row);
    EXPECT_EQ(Screen(), scribbled) << in_array;
  }
}

TEST_F(FieldDisplay, HelpTextIsCutTo350Characters) {
  std::string text(400, 'w');
  int16_t row = 3;
  ShowHelpBox(text, row);
  // The caller's own string is shortened, since the text is passed by reference.
  EXPECT_EQ(text.size(), 350u);
}

TEST_F(FieldDisplay, HelpBoxWithoutFarMemoryBeepsAndShowsNothing) {
  // With this setting the covered picture needs DOS memory, which the hog below has taken.
  Settings()[slot::kHelpSaveInArray] = 1;
  const auto before = Screen();
  const size_t tones = pc::ToneLog().size();
  {
    AllMemory hog;
    std::string text = "help";
    int16_t row = 5;
    ShowHelpBox(text, row);
    EXPECT_EQ(pc::ToneLog().size(), tones + 1);
    EXPECT_EQ(Screen(), before);
    // Nothing was saved when the box failed to open, so removing it must not write to the screen
    // either.
    std::string none;
    ShowHelpBox(none, row);
    EXPECT_EQ(Screen(), before);
  }
}

// ---- DrawBevelFrame, PressButton, ReleaseButton ---------------------------------------

TEST_F(FieldDisplay, BevelFrameColoursBySwap) {
  // Any value other than 0 swaps the colours, which is why both -1 and 1 are tried. With 0 the top
  // and left are dark and the frame looks sunken; otherwise they are light and it looks raised.
  struct Case {
    int16_t swap;
    int top_left, bottom_right;
  } cases[] = {{0, 8, 15}, {-1, 15, 8}, {1, 15, 8}};
  for (const Case& c : cases) {
    DrawBevelFrame(100, 50, 200, 90, c.swap);
    EXPECT_EQ(Pixel(150, 50), c.top_left) << c.swap;
    EXPECT_EQ(Pixel(100, 70), c.top_left) << c.swap;
    EXPECT_EQ(Pixel(200, 70), c.bottom_right) << c.swap;
    EXPECT_EQ(Pixel(150, 90), c.bottom_right) << c.swap;
    EXPECT_EQ(Pixel(150, 70), 70 % 11 + 2) << c.swap;
  }
}

TEST_F(FieldDisplay, PressedButtonShiftsItsFaceAndReleaseRaisesIt) {
  const int16_t X1 = 101, Y1 = 101, X2 = 179, Y2 = 129;
  // The panel reaches one pixel beyond the button on each side, and the label falls inside the
  // face, so a shifted face can be told from one that stayed put.
  Draw3DPanel(100, 100, 180, 130, 2, 7, 8, 15);
  routines::GraphicsPrint(9, 15, "OK", 0x0701);
  // Sampled from the raised button before it is pressed, so the later checks compare with what the
  // panel really drew.
  const int face = Pixel(X1 + 4, Y1 + 4), dark = Pixel(X2 - 1, Y2 - 2), light = Pixel(X1 + 1, Y1 + 2);
  std::vector<std::vector<int>> original;
  for (int y = Y1 + 3; y <= Y2 - 3; ++y) {
    original.emplace_back();
    for (int x = X1 + 3; x <= X2 - 3; ++x) original.back().push_back(Pixel(x, y));
  }
  // One element stands for no saved face. PressButton must enlarge the array, and ReleaseButton
  // needs that same array to restore the face.
  std::vector<int16_t> save(1);
  PressButton(X1, Y1, X2, Y2, save);
  ASSERT_GT(save.size(), 1u);
  EXPECT_EQ(Pixel(X1, Y1 + 10), 0);
  EXPECT_EQ(Pixel(X2, Y1 + 10), 0);
  // The face moves two pixels right and down: the block from 104,104 to 176,126 is found again
  // from 106,106 to 178,128, still inside the outline.
  for (size_t dy = 0; dy < original.size() && dy + Y1 + 5 < size_t(Y2); ++dy)
    for (size_t dx = 0; dx < original[dy].size() && dx + X1 + 5 < size_t(X2); ++dx)
      ASSERT_EQ(Pixel(int(X1 + 5 + dx), int(Y1 + 5 + dy)), original[dy][dx]) << dx << "," << dy;
  // The strip uncovered by the shift is filled with the face colour, while the top and left edges
  // turn dark.
  EXPECT_EQ(Pixel(X1 + 3, Y1 + 20), face);
  EXPECT_EQ(Pixel(X1 + 30, Y1 + 3), face);
  EXPECT_EQ(Pixel(X1 + 1, Y1 + 20), dark);
  EXPECT_EQ(Pixel(X1 + 30, Y1 + 1), dark);

  ReleaseButton(X1, Y1, X2, Y2, save);
  // Release puts the saved face back in its first place, so each pixel must match its value from
  // before the press.
  for (size_t dy = 0; dy < original.size(); ++dy)
    for (size_t dx = 0; dx < original[dy].size(); ++dx)
      ASSERT_EQ(Pixel(int(X1 + 3 + dx), int(Y1 + 3 + dy)), original[dy][dx]) << dx << "," << dy;
  EXPECT_EQ(Pixel(X1 + 30, Y2 - 1), dark);
  EXPECT_EQ(Pixel(X2 - 1, Y1 + 20), dark);
  EXPECT_EQ(Pixel(X1 + 30, Y1 + 1), light);
  EXPECT_EQ(Pixel(X1 + 2, Y1 + 20), light);
  EXPECT_EQ(Pixel(X1, Y1 + 10), 0);   // the outline stays
}

TEST_F(FieldDisplay, ButtonWithoutRoomForItsFaceIsNotDrawn) {
  Draw3DPanel(100, 100, 180, 130, 2, 7, 8, 15);
  const auto before = Screen();
  // Starts large so that the size of 1 checked below must come from PressButton. That size tells
  // ReleaseButton that there is no face to put back, and it then draws nothing.
  std::vector<int16_t> save(40);
  {
    AllMemory hog;
    PressButton(101, 101, 179, 129, save);
  }
  EXPECT_EQ(save.size(), 1u);
  EXPECT_EQ(Screen(), before);
  ReleaseButton(101, 101, 179, 129, save);
  EXPECT_EQ(Screen(), before);
}

// ---- DisplayFields -------------------------------------------------------------

using testfields::Header;
// The text length comes from the columns, both ends included: 10 to 19 gives 10. A test whose text
// is longer than its place on the screen sets StorLen afterwards.
FieldInfoG TextField(int type, int row, int lcol, int rcol, int colour, int at) {
  return testfields::Placed(type, row, lcol, rcol, at, rcol - lcol + 1, colour);
}

TEST_F(FieldDisplay, AllFieldsOfAllPagesInColoursReadFromThePicture) {
  // The last argument of each field is where its text starts in the record, so the texts follow
  // one another: 1 + 10 = 11, then 11 + 5 = 16, and the last ends at 20, the length given to the
  // first header.
  FieldArray fld = {Header(2, 20), TextField(kString, 3, 10, 19, 14, 1), TextField(kString, 5, 30, 34, 12, 11),
                    Header(1, 0), TextField(kUCase, 8, 40, 44, 15, 16)};
  // Rows of the form go by field number, headers included, so rows 0 and 3 have no text to show.
  FormStrArray form(5, 1);
  form(1, 0) = "Hello     ";
  form(2, 0) = "ab   ";
  form(4, 0) = "PAGE2";
  // Each field sits on a patch of its own colour.
  routines::FillRectG(8 * 8, 2 * kCell - 1, 20 * 8, 3 * kCell, 2);
  routines::FillRectG(28 * 8, 4 * kCell - 1, 35 * 8, 5 * kCell, 3);
  routines::FillRectG(38 * 8, 7 * kCell - 1, 45 * 8, 8 * kCell, 4);
  // A range of 0 to 0 asks for all fields, and the call writes back the range it used, here 1 to
  // 4.
  int first = 0, last = 0;
  DisplayFields(first, last, form, fld);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 4);
  const auto hello = Cells(3, 10, 10), ab = Cells(5, 30, 5), page2 = Cells(8, 40, 5);
  // The high byte is the colour of the patch under the field and the low byte the field's own:
  // 0x020E is ink 14 on patch 2.
  EXPECT_EQ(hello, Reference("Hello     ", 0x020E));
  EXPECT_EQ(ab, Reference("ab   ", 0x030C));
  EXPECT_EQ(page2, Reference("PAGE2", 0x040F));
}

TEST_F(FieldDisplay, RangeIsWrittenBackAndHeadersSkipped) {
  FieldArray fld = {Header(1, 5), TextField(kString, 3, 10, 14, 14, 1), Header(1, 0), TextField(kString, 6, 10, 14, 14, 6)};
  FormStrArray form(4, 1);
  form(1, 0) = "11111";
  form(2, 0) = "HEADR";
  form(3, 0) = "33333";
  const auto before = Cells(6, 10, 5);
  // The start is raised to 1, but the end stays at 2 although that element is a header, whose text
  // HEADR is not a field to draw.
  int first = -4, last = 2;
  DisplayFields(first, last, form, fld);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(Cells(6, 10, 5), before);  // element 3 is outside the range
}

TEST_F(FieldDisplay, CheckBoxFollowsItsText) {
  FieldInfoG box;
  // For this type the four places are pixels, not text cells: left 200, top 150, right 214 and
  // bottom 164, with 207,157 in the middle.
  box.FType = kMouse;
  box.LCol = 200;
  box.Row = 150;
  box.RCol = 214;
  box.ScratchI = 164;
  box.RelFld = 9;
  // LowRange holds what is on the screen: -1 for an empty box, -2 for a checked one. A value of 0
  // means the region has no box at all.
  box.LowRange = -1;
  FieldArray fld = {Header(1, 1), box};
  FormStrArray form(2, 1);
  routines::FillRectG(190, 140, 230, 175, 6);
  auto draw = [&] {
    int a = 1, b = 1;
    DisplayFields(a, b, form, fld);
  };
  // The mark is combined with the background by exclusive or, 6 ^ 9 = 15, so drawing it twice
  // would erase it. Each state is therefore shown twice in a row: the second call must see from
  // LowRange that the box is already right and leave it.
  struct Step {
    std::string text;
    double low;
    int inside;
  } steps[] = {{"X", -2, 6 ^ 9}, {"X", -2, 6 ^ 9}, {" ", -1, 6}, {" ", -1, 6}};
  for (const Step& s : steps) {
    form(1, 0) = s.text;
    draw();
    EXPECT_EQ(fld[1].LowRange, s.low) << "'" << s.text << "'";
    EXPECT_EQ(Pixel(207, 157), s.inside) << "'" << s.text << "'";
    EXPECT_EQ(Pixel(200, 150), 6);  // the box's own edge is the picture's
  }
  fld[1].LowRange = 0;  // a plain region draws nothing
  form(1, 0) = "X";
  const auto before = Screen();
  draw();
  EXPECT_EQ(Screen(), before);
}

TEST_F(FieldDisplay, ScrollingTextShowsFromItsFirstVisibleCharacter) {
  FieldInfoG f = TextField(kScroll, 4, 10, 19, 14, 1);
  f.StorLen = 30;
  // The first visible character, counted from 1: the seventh letter is g, and ten columns show g
  // to p.
  f.ScratchI = 7;
  FieldArray fld = {Header(1, 30), f};
  FormStrArray form(2, 1);
  form(1, 0) = "abcdefghijklmnopqrstuvwxyz";
  routines::FillRectG(0, 3 * kCell - 1, 639, 4 * kCell, 2);
  int a = 1, b = 1;
  DisplayFields(a, b, form, fld);
  // The 26 letters are filled up to the stored length of 30 in the form itself, not just on the
  // screen.
  EXPECT_EQ(form(1, 0).size(), 30u);
  EXPECT_EQ(Cells(4, 10, 10), Reference("ghijklmnop", 0x020E));
}

TEST_F(FieldDisplay, NotesFieldDrawsItsTextWithoutACursor) {
  FieldInfoG f = TextField(kMulti, 4, 10, 29, 14, 1);
  // The last row of the field, so it covers rows 4 to 6.
  f.ScratchI = 6;
  FieldArray fld = {Header(1, 4), f};
  FormStrArray form(2, 1);
  // Character 20 ends a line. Two lines of text leave the third row blank, and every row is
  // compared over its full 20 columns, so leftover picture or a cursor would show as a difference.
  form(1, 0) = std::string("first line") + char(20) + "second" + char(20);
  routines::FillRectG(0, 3 * kCell - 1, 639, 6 * kCell, 2);
  int a = 1, b = 1;
  DisplayFields(a, b, form, fld);
  auto line1 = Cells(4, 10, 20), line2 = Cells(5, 10, 20), line3 = Cells(6, 10, 20);
  EXPECT_EQ(line1, Reference("first line          ", 0x020E));
  EXPECT_EQ(line2, Reference("second              ", 0x020E));
  EXPECT_EQ(line3, Reference(std::string(20, ' '), 0x020E));
}

TEST_F(FieldDisplay, ScrollBarThumbMovesToTheValue) {
  int16_t orient = 0;
  // Draws the bar that the field below describes with the same corners; DisplayFields is then
  // expected to move only the thumb.
  DrawScrollBar(100, 300, 400, 315, orient, 15, 7, 8, 3);
  FieldInfoG f;
  f.FType = kHScroll;
  f.LCol = 100;
  f.Row = 300;
  f.RCol = 400;
  f.ScratchI = 315;
  // The thumb's left edge in pixels. DisplayFields uses it to find the old thumb and writes the
  // new place back, so it has to match what is on the screen.
  f.RelHandle = 116;
  f.LowRange = 0;
  f.HiRange = 100;
  f.Value = 75;
  FieldArray fld = {Header(1, 2), f};
  FormStrArray form(2, 1);
  const int trough_before = Pixel(300, 303);
  ASSERT_EQ(trough_before, 3);
  int a = 1, b = 1;
  DisplayFields(a, b, form, fld);
  const int16_t thumb = fld[1].RelHandle;
  // Loose limits: the thumb must have moved clear of its old place without passing the end of its
  // travel.
  EXPECT_GT(thumb, 116 + 17);
  EXPECT_LE(thumb, 400 - 32);
  EXPECT_EQ(Pixel(thumb + 8, 305), 7);     // the thumb's face is there now
  EXPECT_EQ(Pixel(116 + 8, 305), 3);       // and the trough where it was
  // The same value again leaves the thumb where it is.
  DisplayFields(a, b, form, fld);
  EXPECT_EQ(fld[1].RelHandle, thumb);
  // A value above the range stops where the bar itself keeps its thumb.
  fld[1].Value = 200;
  DisplayFields(a, b, form, fld);
  // The furthest place for the thumb is 400 - 33 = 367, though the value 200 is twice the upper
  // end of the range.
  EXPECT_EQ(fld[1].RelHandle, 400 - 33);
}

}  // namespace
