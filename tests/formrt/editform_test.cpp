// The data-entry engine over a two-page form on a 640x350 screen of 25 rows:
// every kind of field filled in by keys typed on the emulated keyboard and by
// the emulated mouse, one EditFormG call per poll, with the cursor column,
// the key handed back and the packed record checked after each step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ega_screen.h"
#include "common/field_records.h"
#include "formrt/editform.h"
#include "formrt/editform_engine.h"
#include "formrt/fields.h"
#include "formrt/scrollb.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "formrt/vlxcalc.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/planar_fixture.h"
#include "routines/numfmt.h"

namespace {

using namespace formrt;

constexpr int kCell = 14;
// Bytes of one plane: 80 bytes of 8 pixels a line, 28000 in all. Plane p of a Screen() copy
// therefore starts at p * 28000.
constexpr int kScreenBytes = 80 * 350;
constexpr int16_t kPicture = 1;   // the form's background colour
constexpr int16_t kText = 15;     // the fields' text colour

// Elements of the fixture form.
enum : int {
  // The numbers are the indices of fld and the first index of form. Element 0 is page 1's header,
  // so fields count from 1; kCheck comes out as 11, the last field of page 1, and 12 is the header
  // of page 2.
  kName = 1, kCount, kDate, kPhoneNo, kFlag, kFruit, kNotes, kLong, kBar, kOkButton, kCheck,
  kPage2 = 12, kOther, kAButton, kElements
};

int Pixel(int x, int y) { return routines::GetPixelColor(int16_t(x), int16_t(y)); }

// The visible screen, all four planes.
std::vector<uint8_t> Screen() { return planartest::VisiblePlanes(kScreenBytes); }
// The screen without the scan lines of one text row.
std::vector<uint8_t> ScreenWithoutRow(int row) {
  // Blanks one row in each plane copy, so that a field's own changing text and blinking cursor
  // don't upset a comparison of the rest. Row 4 is bytes 3360 to 4479 of a plane.
  auto v = Screen();
  for (int p = 0; p < 4; ++p)
    for (int i = (row - 1) * kCell * 80; i < row * kCell * 80; ++i) v[size_t(p * kScreenBytes + i)] = 0;
  return v;
}

// The colours of n text cells from (row, col).
std::vector<int> Cells(int row, int col, int n) { return planartest::CellColours(row, col, n, kCell); }
// Draws the text on row 25 as a sample, reads its colours back and repaints the row in the form's
// background, so later whole-screen comparisons still hold. The high byte of colours is the
// background and the low byte the text: 0x0700 is colour 0 on 7. Nothing a test still needs may
// stand on row 25.
std::vector<int> Reference(const std::string& text, int16_t colours) {
  routines::FillRectG(0, 24 * kCell, 639, 349, int16_t(colours >> 8));
  routines::GraphicsPrint(25, 1, text, colours);
  auto v = Cells(25, 1, int(text.size()));
  routines::FillRectG(0, 24 * kCell, 639, 349, kPicture);
  return v;
}

// Runs safe points until the emulated keyboard has delivered what it was given. The limit of 64
// lets a keyboard that stays busy fail the test instead of hanging it.
void Pump() {
  for (int i = 0; i < 64 && pc::KeyboardBusy(); ++i) pc::SafePoint();
}
// Each press or release is pumped through before the next one is sent, which keeps their order.
void Down(pc::Key k, bool down) {
  pc::KeyEvent(k, down);
  Pump();
}
// A named key (see keyboard.h), with Shift or Ctrl held around it.
void Tap(const std::string& name, pc::Key modifier = 0) {
  // Modifiers go down before the key and come up after it in reverse order. The key is already up
  // when Tap returns, so the next poll finds it in the buffer but no longer held; the tests of
  // buttons and regions depend on that.
  pc::Key k = 0;
  bool shift = false;
  ASSERT_TRUE(pc::KeyFromName(name, k, shift)) << name;
  if (modifier) Down(modifier, true);
  if (shift) Down(0x2A, true);
  Down(k, true);
  Down(k, false);
  if (shift) Down(0x2A, false);
  if (modifier) Down(modifier, false);
}
void TypeChar(char c) {
  pc::Key k = 0;
  bool shift = false;
  // An ASSERT in a helper like this ends just the helper: the test goes on with the failure
  // recorded.
  ASSERT_TRUE(pc::KeysForChar(c, k, shift)) << c;
  if (shift) Down(0x2A, true);
  Down(k, true);
  Down(k, false);
  if (shift) Down(0x2A, false);
}
constexpr pc::Key kShift = 0x2A, kCtrl = 0x1D;

using testfields::Header;
// at is the field's first byte in the packed record, counted from 1, and len the bytes it takes
// there; Record() reads them back from Fields and StorLen.
FieldInfoG Text(int type, int row, int lcol, int rcol, int at, int len) {
  return testfields::Placed(type, row, lcol, rcol, at, len, kText);
}
// Controls placed by pixel reuse the text layout: x1 and x2 go where the columns go, y1 in the
// row, and y2 in ScratchI. For other field types ScratchI means something else, such as the first
// character shown by the scrolling text.
FieldInfoG Pixels(int type, int x1, int y1, int x2, int y2, int at, int len) {
  FieldInfoG f = Text(type, y1, x1, x2, at, len);
  f.ScratchI = int16_t(y2);
  return f;
}

// Holds what a calling program would keep between calls of the engine: the field table, the texts,
// the form state and the action code. A test puts keys or mouse events into the emulated machine,
// calls Poll, and then reads frm, form and the screen. Input has no effect on the form until a
// poll looks at it.
class EditForm : public ::testing::Test {
 protected:
  FieldArray fld;
  FormStrArray form{kElements, 1};
  FormInfoG frm;
  // 1 asks the engine to set up the page at frm.StartEl; the poll that does so turns it into 3,
  // the running state. The engine itself sets 1 again when it moves to another page.
  int16_t action = 1;

  // Some tests call this again inside a loop, so it rebuilds each piece of state a case may have
  // changed, the global choice list included, and doesn't count on a new fixture object.
  void SetUp() override {
    frm = FormInfoG{};
    action = 1;
    form = FormStrArray(kElements, 1);
    auto& s = testmachine::StartEgaScreen(kCell);
    s[slot::kSaveSegment] = int16_t(0xA800);
    s[slot::kHelpOutline] = 0;
    s[slot::kHelpFill] = 7;
    s[slot::kFrameLight] = 15;
    s[slot::kFrameDark] = 8;
    testmachine::SetListSlots(s);
    s[slot::kChoiceRows] = 5;
    int16_t there = 0;
    routines::InitMouse(there);
    routines::HideCursor();
    pc::MouseHostMove(630, 5);

    fld.assign(kElements, FieldInfoG{});
    // Eleven fields on this page and a record of 82 bytes. The record serves both pages: kOther on
    // page 2 starts at byte 73 and its 10 bytes end at 82.
    fld[0] = Header(11, 82);
    fld[kName] = Text(kString, 3, 20, 29, 1, 10);
    fld[kCount] = Text(kInteger, 4, 20, 24, 11, 2);
    // LowRange stays 0 from the blank entry, so 0 to 1000 is accepted. The five columns have room
    // for 5000, which the range tests use.
    fld[kCount].HiRange = 1000;
    fld[kDate] = Text(kUSDate, 5, 20, 29, 13, 2);
    fld[kDate].LowRange = routines::DateToDays("01-01-1980");
    fld[kDate].HiRange = routines::DateToDays("12-31-2030");
    // Fourteen columns on the screen but ten bytes in the record: brackets, space and dash are not
    // stored.
    fld[kPhoneNo] = Text(kPhone, 6, 20, 33, 15, 10);
    fld[kFlag] = Text(kLogic, 7, 20, 20, 25, 1);
    // The two characters the field can hold, Y and N. The space bar swaps them and typing one of
    // them sets it.
    fld[kFlag].RelFile = "Y N     ";
    fld[kFruit] = Text(kList, 8, 20, 29, 26, 10);
    fld[kNotes] = Text(kMulti, 10, 20, 49, 36, 4);
    fld[kNotes].ScratchI = 12;
    fld[kLong] = Text(kScroll, 14, 20, 29, 40, 30);
    // The window of ten columns starts at character 1 of the 30.
    fld[kLong].ScratchI = 1;
    fld[kBar] = Pixels(kHScroll, 160, 214, 400, 229, 70, 2);
    fld[kBar].RelHandle = 176;
    fld[kBar].HiRange = 100;
    // Must agree with the text "10" put into form below; the first test expects 10 in the record
    // after set-up.
    fld[kBar].Value = 10;
    fld[kBar].RelFld = 10;
    fld[kBar].Indexed = 1;
    // A button stores nothing. With a length of 0 it can name byte 72, which belongs to the check
    // box after it.
    fld[kOkButton] = Pixels(kButton, 160, 250, 260, 280, 72, 0);
    fld[kOkButton].Value = 13;
    fld[kCheck] = Pixels(kMouse, 300, 250, 316, 266, 72, 1);
    // -1 makes the region a check box whose text goes between X and blank. With 0 it is a plain
    // region that hands back its Value, as a later test sets it.
    fld[kCheck].LowRange = -1;
    fld[kCheck].RelFld = 15;
    fld[kCheck].Decimals = 14;
    fld[kPage2] = Header(2, 0);
    fld[kOther] = Text(kString, 3, 20, 29, 73, 10);
    fld[kAButton] = Pixels(kButton, 160, 100, 260, 130, 83, 0);
    fld[kAButton].Value = 'A';

    form(kCount, 0) = "    0";
    form(kBar, 0) = "10";
    form(kCheck, 0) = " ";
    // Element (0, 0) names the field the list belongs to, here 6 for kFruit, and the choices
    // follow it. The array is global, so a test that changes it relies on the next SetUp to put it
    // back.
    StrArray2& ch = ChoiceStr();
    ch = StrArray2(5, 1);
    ch(0, 0) = "6";
    ch(1, 0) = "Apple";
    ch(2, 0) = "Banana";
    ch(3, 0) = "Cherry";
    DrawPage1();
  }

  // Draws the fixed parts of the page, which the test supplies in place of a program. The
  // coordinates must match those of kBar, kOkButton and kCheck in fld, because the tests read
  // pixels at these places.
  void DrawPage1() {
    routines::FillRectG(0, 0, 639, 349, kPicture);
    int16_t orient = 0;
    DrawScrollBar(160, 214, 400, 229, orient, 15, 7, 8, 3);
    Draw3DPanel(160, 250, 260, 280, 2, 7, 8, 15);
    routines::DrawBox(300, 250, 316, 266, 15);
  }
  // A test that changes page calls this after the engine has set action to 1 and before the next
  // poll, which sets up the new page.
  void DrawPage2() {
    routines::FillRectG(0, 0, 639, 349, kPicture);
    Draw3DPanel(160, 100, 260, 130, 2, 7, 8, 15);
  }

  void Poll() { EditFormG(form, fld, frm, action); }
  // Polls until the engine has taken every key given to it.
  void PollKeys(int polls = 1) {
    for (int i = 0; i < polls; ++i) Poll();
  }
  void Type(const std::string& s) {
    // One poll a character. Typing the character that fills a field can thus move to the next
    // field before the following character is sent.
    for (char c : s) {
      TypeChar(c);
      Poll();
    }
  }
  void Key(const std::string& name, pc::Key modifier = 0) {
    Tap(name, modifier);
    Poll();
  }
  // Starts data entry and steps to field el with Tab.
  void Start(int el = kName) {
    // The first poll sets up the page and stands on the first field; each Tab then moves one field
    // on, so Start(kDate) takes two. Protected fields are stepped over, and the check after the
    // loop catches a target that was passed. The fields on the way must hold values that can be
    // left, or the loop stops as stuck.
    Poll();
    ASSERT_EQ(action, 3);
    while (frm.FldNo < el) {
      int before = frm.FldNo;
      Key("Tab");
      if (frm.FldNo == before) Poll();  // a hosted control takes one poll more
      ASSERT_NE(frm.FldNo, before) << "stuck at " << before;
    }
    ASSERT_EQ(frm.FldNo, el);
    Poll();  // enter it
  }
  std::string Record(int el) const {
    // Fields counts from 1 and substr from 0. For kCount, bytes 11 and 12 of the record are
    // offsets 10 and 11. The result is what was packed when a field was last left or set up, not
    // what is being typed.
    const FieldInfoG& f = fld[size_t(el)];
    return form(0, 0).substr(size_t(f.Fields - 1), size_t(f.StorLen));
  }
  int16_t RecordInt(int el) const {
    // Integers are stored low byte first: 12 is the bytes 0C 00.
    std::string b = Record(el);
    return int16_t(uint8_t(b[0]) | (uint8_t(b[1]) << 8));
  }
  void MouseAt(int x, int y) { pc::MouseHostMove(x, y); }
  void Button(bool down) { pc::MouseHostButton(0, down); }
};

// One poll pads the texts to their field widths, gives the blank date and phone their separators
// and packs the record. A blank date packs as kBlankInt, which keeps it apart from a real day
// number, while the count's 0 packs as 0.
TEST_F(EditForm, InitialisationPadsPacksAndEntersTheFirstField) {
  Poll();
  EXPECT_EQ(action, 3);
  EXPECT_EQ(frm.FldNo, kName);
  EXPECT_EQ(frm.PrevFld, kName);
  EXPECT_EQ(frm.CurCol, 1);
  EXPECT_EQ(frm.RecChanged, 0);
  EXPECT_EQ(form(0, 0).size(), 82u);
  EXPECT_EQ(form(kName, 0), std::string(10, ' '));
  EXPECT_EQ(form(kDate, 0), "  -  -19  ");
  EXPECT_EQ(form(kPhoneNo, 0), "(   )    -    ");
  EXPECT_EQ(form(kBar, 0).size(), 6u);
  EXPECT_EQ(RecordInt(kCount), 0);
  EXPECT_EQ(RecordInt(kDate), kBlankInt);
  EXPECT_EQ(RecordInt(kBar), 10);
  EXPECT_EQ(Cells(4, 20, 5), Reference("    0", int16_t(kPicture << 8 | kText)));
}

// Two characters and eight more fill the ten columns, and the tenth moves on to the next field.
// The record is checked after that, since leaving the field is what packs it.
TEST_F(EditForm, TypingFillsAStringFieldAndTheLastPositionMovesOn) {
  Start();
  Type("Hi");
  EXPECT_EQ(frm.CurCol, 3);
  EXPECT_EQ(frm.KeyCode, 'i');
  EXPECT_EQ(frm.FldEdited, -1);
  EXPECT_EQ(form(kName, 0), "Hi        ");
  Type("abcdefgh");
  EXPECT_EQ(frm.FldNo, kCount);
  EXPECT_EQ(Record(kName), "Hiabcdefgh");
  EXPECT_EQ(frm.RecChanged, -1);
  EXPECT_EQ(Cells(3, 20, 10), Reference("Hiabcdefgh", int16_t(kPicture << 8 | kText)));
}

// Traced: Home and X turn abcd into Xbcd; Y inserted at column 2 gives XYbcd with the cursor on b;
// Del takes the b and Backspace the Y, leaving Xcd. End goes to column 4, just after the text.
// With insert off again, Backspace still removes the d and ends in column 3.
TEST_F(EditForm, EditingKeysInInsertAndOvertype) {
  Start();
  Type("abcd");
  Key("Home");
  EXPECT_EQ(frm.CurCol, 1);
  Type("X");  // overtype
  EXPECT_EQ(form(kName, 0), "Xbcd      ");
  Key("Ins");
  EXPECT_EQ(frm.InsMode, -1);
  Type("Y");
  EXPECT_EQ(form(kName, 0), "XYbcd     ");
  Key("Del");
  EXPECT_EQ(form(kName, 0), "XYcd      ");
  Key("Backspace");
  EXPECT_EQ(frm.CurCol, 2);
  EXPECT_EQ(form(kName, 0), "Xcd       ");
  Key("End");
  EXPECT_EQ(frm.CurCol, 4);
  Key("Ins");
  Key("Backspace");
  EXPECT_EQ(form(kName, 0), "Xc        ");
  EXPECT_EQ(frm.CurCol, 3);
}

// The 0 shown on entry gives way to the first digit, so typing 12 does not give 012. While it is
// edited the text stands at the left; on leaving it is right-aligned in its five columns and
// packed.
TEST_F(EditForm, TheFirstKeyBlanksANumberFieldAndLeavingFormatsIt) {
  Start(kCount);
  EXPECT_EQ(form(kCount, 0), "    0");
  Type("1");
  EXPECT_EQ(form(kCount, 0), "1    ");
  Type("2");
  EXPECT_EQ(form(kCount, 0), "12   ");
  EXPECT_EQ(frm.CurCol, 3);
  Type("x");  // not a number key: nothing changes, the caller gets it
  EXPECT_EQ(frm.KeyCode, 'x');
  EXPECT_EQ(form(kCount, 0), "12   ");
  Key("Tab");
  EXPECT_EQ(frm.FldNo, kDate);
  EXPECT_EQ(form(kCount, 0), "   12");
  EXPECT_EQ(RecordInt(kCount), 12);
  EXPECT_EQ(Cells(4, 20, 5), Reference("   12", int16_t(kPicture << 8 | kText)));
}

TEST_F(EditForm, EscOnABadValueShowsTheErrorThenASecondEscReachesTheCaller) {
  Start(kCount);
  Poll();
  // Row 4 is left out because the typed text and the cursor change it. The error box must come and
  // go without marking any other row.
  const auto before = ScreenWithoutRow(4);
  const size_t tones = pc::ToneLog().size();
  Type("5000");
  Key("Esc");
  EXPECT_EQ(frm.KeyCode, 0);
  EXPECT_EQ(frm.FldNo, kCount);
  EXPECT_EQ(frm.CurCol, 1);
  EXPECT_EQ(form(kCount, 0), "    0");
  EXPECT_EQ(RecordInt(kCount), 0);
  EXPECT_EQ(pc::ToneLog().size(), tones + 1);
  // The box sits two rows below the field, 34 columns wide at column 23.
  const std::string line1 = "Value out of range!  \xC4\xC4\xC4\x10(5000 )", line2 = "Valid range:  0 ..  1000";
  EXPECT_EQ(Cells(7, 24, int(line1.size())), Reference(line1, 0x0700));
  EXPECT_EQ(Cells(8, 24, int(line2.size())), Reference(line2, 0x0700));
  // The first Esc was used up by the refusal, which put the old text back. Now the value is good,
  // so this one takes the box away and is handed on as 27.
  Key("Esc");
  EXPECT_EQ(frm.KeyCode, 27);
  EXPECT_EQ(frm.FldNo, kCount);
  EXPECT_EQ(ScreenWithoutRow(4), before);
}

// Columns 3 and 6 are separators and 7 and 8 the century. Typing over column 2 goes to 4, and over
// column 5 straight to 9. Left does enter the century: from column 8, typing 99 changes the 9 of
// 19 to 9 and puts 9 in the first year column, ending in column 10.
TEST_F(EditForm, DateColumnsJumpOverSeparatorsAndTheCentury) {
  Start(kDate);
  struct Step {
    char key;
    int col;
  } steps[] = {{'0', 2}, {'3', 4}, {'1', 5}, {'5', 9}, {'8', 10}};
  for (const Step& s : steps) {
    Type(std::string(1, s.key));
    EXPECT_EQ(frm.CurCol, s.col) << s.key;
  }
  EXPECT_EQ(form(kDate, 0), "03-15-198 ");
  Key("Left");
  EXPECT_EQ(frm.CurCol, 9);
  Key("Left");
  EXPECT_EQ(frm.CurCol, 8);
  Type("99");
  EXPECT_EQ(frm.CurCol, 10);
  Type("0");  // the last position: on to the next field
  EXPECT_EQ(frm.FldNo, kPhoneNo);
  EXPECT_EQ(form(kDate, 0), "03-15-1990");
  EXPECT_EQ(RecordInt(kDate), routines::DateToDays("03-15-1990"));
}

TEST_F(EditForm, ARefusedDateLeavesRecordAndTextAsTheyWereAndDoesNotTrap) {
  Start(kDate);
  Type("02309");
  EXPECT_EQ(form(kDate, 0), "02-30-199 ");
  Type("0");  // complete: the field is left and refuses it
  EXPECT_EQ(frm.FldNo, kDate);
  EXPECT_EQ(frm.KeyCode, 0);
  EXPECT_EQ(form(kDate, 0), "  -  -19  ");
  EXPECT_EQ(RecordInt(kDate), kBlankInt);
  // The bracket after \x10 also ends the hex escape. A digit or a letter from A to F there would
  // be read as part of the character code.
  const std::string line1 = "Invalid Date!  \xC4\xC4\xC4\x10(02-30-1990)",
                    line2 = "Valid range: 01-01-1980 .. 12-31-2030";
  // Here the second line is the longer, with 37 characters: the width is 39, k is 40 - 19 = 21 and
  // the text starts in column 22.
  const int width = int(line2.size()) + 2, k = 40 - width / 2;
  EXPECT_EQ(Cells(8, k + 1, int(line1.size())), Reference(line1, 0x0700));
  EXPECT_EQ(Cells(9, k + 1, int(line2.size())), Reference(line2, 0x0700));
  // The refusal put the blank date back, and a blank date may be left although it lies outside the
  // range.
  Key("Tab");
  EXPECT_EQ(frm.FldNo, kPhoneNo);
  EXPECT_EQ(RecordInt(kDate), kBlankInt);
}

// Column 1 is the fixed opening bracket, so column 2 is the first that can be edited, and Left
// from it leads to the field before. The tenth digit fills the last position and moves on.
TEST_F(EditForm, PhoneStartsInColumnTwoAndLeftFromThereGoesBack) {
  Start(kPhoneNo);
  EXPECT_EQ(frm.CurCol, 2);
  Type("5551234567");
  EXPECT_EQ(frm.FldNo, kFlag);
  EXPECT_EQ(Record(kPhoneNo), "5551234567");
  EXPECT_EQ(form(kPhoneNo, 0), "(555) 123-4567");
  Key("Tab", kShift);  // back to the phone field
  EXPECT_EQ(frm.FldNo, kPhoneNo);
  Poll();
  EXPECT_EQ(frm.CurCol, 2);
  Key("Left");
  EXPECT_EQ(frm.FldNo, kDate);
}

TEST_F(EditForm, LogicSpaceTogglesInPlaceAndItsCharactersMoveOn) {
  Start(kFlag);
  // The field starts blank; giving it a letter makes the first swap predictable. The lower-case y
  // further down is taken as Y.
  form(kFlag, 0) = "N";
  Type(" ");
  EXPECT_EQ(form(kFlag, 0), "Y");
  EXPECT_EQ(frm.CurCol, 1);
  EXPECT_EQ(frm.FldNo, kFlag);
  Type(" ");
  EXPECT_EQ(form(kFlag, 0), "N");
  Type("q");  // neither character
  EXPECT_EQ(form(kFlag, 0), "N");
  EXPECT_EQ(frm.FldNo, kFlag);
  Type("y");
  EXPECT_EQ(form(kFlag, 0), "Y");
  EXPECT_EQ(frm.FldNo, kFruit);
  EXPECT_EQ(Record(kFlag), "Y");
}

TEST_F(EditForm, ALetterOpensTheListAsItsFirstKeyAheadOfWaitingKeys) {
  Start(kFruit);
  // B and C typed before the engine looks: B opens the list and must still
  // come before C.
  TypeChar('B');
  // Both keys are waiting when the poll runs. It opens the list and puts B back at the head of the
  // buffer, so two keys are still counted. The list then goes to Banana for B and to Cherry for C,
  // and Enter takes Cherry; the other order would end on Banana.
  TypeChar('C');
  Poll();
  EXPECT_EQ(frm.ListOpen, -1);
  EXPECT_EQ(routines::PeekKey(), 'B');
  EXPECT_EQ(pc::KeyBufferCount(), 2);
  PollKeys(3);
  Key("Enter");
  EXPECT_EQ(frm.ListOpen, 0);
  EXPECT_EQ(form(kFruit, 0), "Cherry    ");
  EXPECT_EQ(frm.FldNo, kNotes);
  EXPECT_EQ(Record(kFruit), "Cherry    ");
}

TEST_F(EditForm, ListChoiceByEnterAndEscKeepsTheText) {
  Start(kFruit);
  const auto before = Screen();
  Key("Enter");
  EXPECT_EQ(frm.ListOpen, -1);
  EXPECT_EQ(frm.KeyCode, 0);
  Poll();  // the list opens on the current choice
  Key("Down");
  Key("Esc");
  EXPECT_EQ(frm.ListOpen, 0);
  // The list used the Esc itself, so the caller gets 0 and doesn't take it as a wish to leave the
  // form.
  EXPECT_EQ(frm.KeyCode, 0);
  EXPECT_EQ(frm.FldNo, kFruit);
  EXPECT_EQ(form(kFruit, 0), std::string(10, ' '));
  Poll();
  EXPECT_EQ(Screen(), before);
  Key("Enter");
  Poll();
  // The list starts on Apple, its first choice, so one Down reaches Banana.
  Key("Down");
  Key("Enter");
  EXPECT_EQ(form(kFruit, 0), "Banana    ");
  EXPECT_EQ(frm.FldNo, kNotes);
}

TEST_F(EditForm, AListFieldWithoutAListMovesOn) {
  // No field has number 99, so kFruit finds no list, and Enter acts as it does in a plain field.
  ChoiceStr()(0, 0) = "99";
  Start(kFruit);
  Key("Enter");
  EXPECT_EQ(frm.ListOpen, 0);
  EXPECT_EQ(frm.FldNo, kNotes);
}

TEST_F(EditForm, NotesFieldCollectsItsLinesOnTab) {
  Start(kNotes);
  Type("ab");
  Key("Tab");
  Poll();
  EXPECT_EQ(frm.FldNo, kLong);
  // The notes' text is gathered from the editor when the field is left, with character 20 closing
  // the line.
  EXPECT_EQ(form(kNotes, 0), std::string("ab") + char(20));
}

TEST_F(EditForm, ScrollingTextTakesKeysAndEnterMovesOn) {
  Start(kLong);
  Type("xyz");
  Key("Enter");
  EXPECT_EQ(frm.FldNo, kBar);
  EXPECT_EQ(Record(kLong), "xyz" + std::string(27, ' '));
}

TEST_F(EditForm, ScrollBarValueByKeysIsPackedOnTab) {
  Start(kBar);
  // Each Right adds 1, taking the bar from 10 to 12. Value and text follow at once; the record
  // waits for Tab.
  Key("Right");
  Key("Right");
  EXPECT_EQ(fld[kBar].Value, 12);
  EXPECT_EQ(form(kBar, 0), "12");
  Key("Tab");
  EXPECT_EQ(frm.FldNo, kOkButton);
  EXPECT_EQ(RecordInt(kBar), 12);
}

TEST_F(EditForm, AButtonWithValue13ClickedGives13OnRelease) {
  Start(kOkButton);
  MouseAt(200, 265);
  Button(true);
  Poll();  // the press is counted
  EXPECT_EQ(frm.KeyCode, 0);
  Poll();  // held: the button goes down
  EXPECT_EQ(Pixel(161, 265), 0);  // PressButton's outline
  Button(false);
  Poll();
  EXPECT_EQ(frm.KeyCode, 13);
  EXPECT_EQ(frm.FldNo, kOkButton);
}

// Each click takes three polls: the first moves from the button to the box, the second presses it
// and the release toggles it. The fill is an XOR with 15, so a second click restores the original
// pixel. Shift+Tab comes before each look at the record because leaving the box packs it.
TEST_F(EditForm, ACheckBoxClickedTwiceGoesXThenBlank) {
  Start(kOkButton);
  const int inside_x = 308, inside_y = 258;
  const int plain = Pixel(inside_x, inside_y);
  auto click = [&] {
    MouseAt(inside_x, inside_y);
    Button(true);
    Poll();
    Poll();
    Button(false);
    Poll();
  };
  click();
  EXPECT_EQ(frm.FldNo, kCheck);
  EXPECT_EQ(form(kCheck, 0), "X");
  EXPECT_EQ(Pixel(inside_x, inside_y), plain ^ 15);
  Key("Tab", kShift);
  EXPECT_EQ(Record(kCheck), "X");
  click();  // from the button again: onto the box and pressed in one hold
  EXPECT_EQ(frm.FldNo, kCheck);
  EXPECT_EQ(form(kCheck, 0), " ");
  EXPECT_EQ(Pixel(inside_x, inside_y), plain);
  Key("Tab", kShift);
  EXPECT_EQ(Record(kCheck), " ");
}

TEST_F(EditForm, EnterOnARegionHoldsItUntilTheKeyIsUp) {
  Start(kCheck);
  Tap("Enter");
  Poll();
  // While a region is held the caller gets its element number plus 255, here 11 + 255 = 266, which
  // is beyond any character code.
  EXPECT_EQ(frm.KeyCode, kCheck + 255);
  Poll();  // no key is down any more: released and toggled
  EXPECT_EQ(form(kCheck, 0), "X");
}

TEST_F(EditForm, ClicksMoveToAFieldAndPlaceTheCursor) {
  Start();
  MouseAt((22 - 1) * 8 + 3, (6 - 1) * kCell + 5);  // the phone field, column 3
  Button(true);
  Poll();
  Button(false);
  EXPECT_EQ(frm.FldNo, kPhoneNo);
  Poll();
  // The click that enters a field doesn't place the cursor, which goes to the field's first
  // position. A click in the field already current does: screen column 25 is position 25 - 20 + 1
  // = 6, a separator, so the cursor lands on 7.
  EXPECT_EQ(frm.CurCol, 2);
  MouseAt((25 - 1) * 8 + 3, (6 - 1) * kCell + 5);
  Button(true);
  Poll();
  Button(false);
  EXPECT_EQ(frm.CurCol, 7);  // column 6 is a fixed separator: stepped over
  fld[kName].Protected = -1;
  MouseAt((21 - 1) * 8 + 3, (3 - 1) * kCell + 5);
  Button(true);
  Poll();
  Button(false);
  EXPECT_EQ(frm.FldNo, kPhoneNo);
}

TEST_F(EditForm, UpAndDownByGeometry) {
  Start(kCount);
  Key("Up");
  EXPECT_EQ(frm.FldNo, kName);
  Poll();
  Key("Down");
  EXPECT_EQ(frm.FldNo, kCount);
  Poll();
  Key("Down");
  EXPECT_EQ(frm.FldNo, kDate);
}

// When the engine moves to another page it sets action to 1, StartEl to that page's header and
// FldNo to the field to enter, then returns so that the caller can draw the page. PgUp from page 2
// comes back to the last field of page 1. PrevFld is 0 when the current field is to be entered
// afresh.
TEST_F(EditForm, TabOnTheLastFieldOfAPageChainsToTheNext) {
  Start(kCheck);
  Key("Tab");
  EXPECT_EQ(action, 1);
  EXPECT_EQ(frm.StartEl, kPage2);
  EXPECT_EQ(frm.FldNo, kOther);
  DrawPage2();
  Poll();
  EXPECT_EQ(action, 3);
  EXPECT_EQ(frm.PrevFld, kOther);
  Type("p2");
  Key("Tab");
  EXPECT_EQ(frm.FldNo, kAButton);
  EXPECT_EQ(Record(kOther), "p2        ");
  Poll();
  Key("Tab");  // the last field of the last page: stays and is entered afresh
  EXPECT_EQ(action, 3);
  EXPECT_EQ(frm.FldNo, kAButton);
  EXPECT_EQ(frm.PrevFld, 0);
  Poll();
  EXPECT_EQ(frm.PrevFld, kAButton);
  Key("PgUp");
  EXPECT_EQ(action, 1);
  EXPECT_EQ(frm.StartEl, 0);
  EXPECT_EQ(frm.FldNo, kCheck);
}

TEST_F(EditForm, ShiftTabOnTheFirstFieldReentersIt) {
  Start();
  Key("Tab", kShift);
  EXPECT_EQ(action, 3);
  EXPECT_EQ(frm.FldNo, kName);
  EXPECT_EQ(frm.PrevFld, 0);
  Poll();
  EXPECT_EQ(frm.PrevFld, kName);
}

// With kCheck and both fields of page 2 protected, Tab on the button has nowhere to go. The polls
// after it check that the engine stays put and doesn't swing between two pages.
TEST_F(EditForm, APageOfProtectedFieldsIsNotEnteredBackAndForth) {
  fld[kOther].Protected = 1;
  fld[kAButton].Protected = 1;
  fld[kCheck].Protected = 1;  // the last field of page 1 too
  Start(kOkButton);
  Key("Tab");
  for (int i = 0; i < 6; ++i) {
    EXPECT_NE(action, 1) << i;
    EXPECT_EQ(frm.StartEl, 0);
    Poll();
  }
  EXPECT_EQ(frm.FldNo, kOkButton);
}

TEST_F(EditForm, HelpWithoutAHelpColumnAndTheBoxGoesWithTheNextLeave) {
  Start();
  const auto before = ScreenWithoutRow(3);
  Key("F1");
  const std::string text = "No help for this field.";
  // The message has 23 characters, so its box is 25 wide and starts at 40 - 12 = 28, with the text
  // one column further.
  EXPECT_EQ(Cells(6, 29, int(text.size())), Reference(text, 0x0700));
  const auto shown = Screen();
  Key("F1");
  EXPECT_EQ(Screen(), shown);
  Key("Tab");
  Poll();
  action = -3;  // the cursor off, as it was not in the same place before
  Poll();
  EXPECT_EQ(ScreenWithoutRow(3), before);
}

// Letters differ from their lower case by 32, but so do other pairs: '!' is 33 and 'A' 65, '[' is
// 91 and '{' 123. A plain add of 32 would press the button in those two cases.
TEST_F(EditForm, HotKeysPressButtonsAndTheLowerCaseAliasIsForLettersOnly) {
  struct Case {
    int16_t value;
    char typed;
    bool presses;
  } cases[] = {{'A', 'A', true}, {'A', 'a', true}, {'!', 'A', false}, {'[', '{', false}, {'a', 'a', true}};
  for (const Case& c : cases) {
    SetUp();
    fld[kOkButton].Value = c.value;
    Start(kOkButton);
    Type(std::string(1, c.typed));
    if (c.presses) {
      EXPECT_EQ(frm.KeyCode, 0) << c.value << " " << c.typed;
      Poll();  // the key is up: released, and its Value comes back
      EXPECT_EQ(frm.KeyCode, c.value) << c.value << " " << c.typed;
    } else {
      EXPECT_EQ(frm.KeyCode, uint8_t(c.typed)) << c.value << " " << c.typed;
    }
    EXPECT_EQ(frm.FldNo, kOkButton);
  }
}

// A good value is packed before Esc reaches the caller, so a program that stops on 27 finds the
// record complete.
TEST_F(EditForm, EscInATextFieldIsLeftToTheCaller) {
  Start();
  Type("ok");
  Key("Esc");
  EXPECT_EQ(frm.KeyCode, 27);
  EXPECT_EQ(Record(kName), "ok        ");
  EXPECT_EQ(frm.FldNo, kName);
}


TEST_F(EditForm, ScrollingTextEndsAtItsEdges) {
  // Characters 21 to 30 fill the ten columns. Eight Rights go from column 1 to 9, and the ninth
  // reaches the last position and moves on without scrolling.
  fld[kLong].ScratchI = 21;  // the window shows the text's last ten characters
  Start(kLong);
  for (int i = 1; i <= 8; ++i) {
    Key("Right");
    ASSERT_EQ(frm.FldNo, kLong) << i;
  }
  Key("Right");  // onto the text's last position: on to the next field
  EXPECT_EQ(frm.FldNo, kBar);
  EXPECT_EQ(fld[kLong].ScratchI, 21);

  SetUp();
  Start(kLong);
  Key("Left");
  EXPECT_EQ(frm.FldNo, kLong);
  Key("Left");
  EXPECT_EQ(frm.FldNo, kNotes);
}

TEST_F(EditForm, HelpForAFieldInTheLowerHalfGoesNearTheTop) {
  Start(kOkButton);
  Key("F1");
  const std::string text = "No help for this field.";
  EXPECT_EQ(Cells(6, 29, int(text.size())), Reference(text, 0x0700));
}

TEST_F(EditForm, HelpTextFromTheHelpColumn) {
  // Column 1 of form holds the help texts. The new array drops the texts SetUp stored, so the
  // count's 0 is put back.
  form = FormStrArray(kElements, 2);
  form(kCount, 0) = "    0";
  form(kCount, 1) = "How many";
  Start(kCount);
  Key("F1");
  EXPECT_EQ(Cells(7, 36, 8), Reference("How many", 0x0700));
}

// The pixel read lies one column inside the button's left edge, on the focus ring. -2 stays in
// action after the poll, and the caller sets 2 to go on, which brings the ring back and action to
// 3.
TEST_F(EditForm, ActionMinus2TakesTheButtonsHighlightAway) {
  const int before = Pixel(161, 265);
  Start(kOkButton);
  EXPECT_EQ(Pixel(161, 265), 0);  // the focus ring
  action = -2;
  Poll();
  EXPECT_EQ(action, -2);
  EXPECT_EQ(Pixel(161, 265), before);
  action = 2;  // entered afresh: highlighted again
  Poll();
  EXPECT_EQ(action, 3);
  EXPECT_EQ(Pixel(161, 265), 0);
}

// A form whose second field is worked out from the first.
TEST_F(EditForm, LeavingAFieldRecalculatesAndRedrawsItsDependants) {
  fld.assign(3, FieldInfoG{});
  fld[0] = Header(2, 4);
  fld[1] = Text(kInteger, 3, 20, 24, 1, 2);
  fld[1].FldName = "A       ";
  fld[1].HiRange = 1000;
  fld[2] = Text(kInteger, 5, 20, 24, 3, 2);
  fld[2].FldName = "B       ";
  fld[2].HiRange = 1000;
  fld[2].Protected = 1;
  // Column 2 of form holds the formulas, in the form Tokenize leaves them. Field B is protected,
  // so its text and record bytes can come just from the formula: 21 * 2 = 42, right-aligned like a
  // typed number.
  form = FormStrArray(3, 3);
  std::string calc = "A*2";
  Tokenize(calc, fld);
  form(2, 2) = calc;
  Start();
  Type("21");
  Key("Tab");
  EXPECT_EQ(RecordInt(2), 42);
  EXPECT_EQ(form(2, 0), "   42");
  EXPECT_EQ(Cells(5, 20, 5), Reference("   42", int16_t(kPicture << 8 | kText)));
}


TEST_F(EditForm, NotesFieldHandsEscBackAfterTheEditorAndUpLeavesFromItsFirstLine) {
  Start(kNotes);
  Type("a");
  // The editor's keys are reported one poll late: the poll after a gives 0, the one after Esc
  // gives a, and a third gives 27.
  EXPECT_EQ(frm.KeyCode, 0);  // the caller sees each key a poll later
  Key("Esc");
  EXPECT_EQ(frm.KeyCode, 'a');
  Poll();
  EXPECT_EQ(frm.KeyCode, 27);
  EXPECT_EQ(frm.FldNo, kNotes);
  EXPECT_EQ(form(kNotes, 0), std::string("a") + char(20));
  Poll();  // entered afresh
  Poll();
  Key("Up");
  EXPECT_EQ(frm.FldNo, kFruit);
}

// A click on the logic field that is already current works like the space bar, and one on the
// current list field like Enter, which opens the list.
TEST_F(EditForm, ClicksOnTheCurrentListAndLogicFieldActAsKeys) {
  Start(kFlag);
  form(kFlag, 0) = "N";
  MouseAt((20 - 1) * 8 + 2, (7 - 1) * kCell + 4);
  Button(true);
  Poll();
  Button(false);
  EXPECT_EQ(form(kFlag, 0), "Y");
  EXPECT_EQ(frm.FldNo, kFlag);
  Key("Tab");
  Poll();
  MouseAt((22 - 1) * 8 + 2, (8 - 1) * kCell + 4);
  Button(true);
  Poll();
  Button(false);
  EXPECT_EQ(frm.ListOpen, -1);
}

TEST_F(EditForm, AClickOutsideTheScrollingTextMovesToTheFieldClicked) {
  Start(kLong);
  Poll();
  MouseAt((21 - 1) * 8 + 2, (3 - 1) * kCell + 4);  // the name field
  Button(true);
  Poll();
  Button(false);
  Poll();
  EXPECT_EQ(frm.FldNo, kName);
}

// The point lies in row 24, where no field is. The click still puts the current field through the
// check made on leaving, so 5000 is refused and the old text comes back.
TEST_F(EditForm, AClickOffTheFormRechecksTheCurrentField) {
  Start(kCount);
  Type("5000");
  MouseAt(600, 330);
  Button(true);
  Poll();
  Button(false);
  EXPECT_EQ(frm.FldNo, kCount);
  EXPECT_EQ(frm.KeyCode, 0);
  EXPECT_EQ(form(kCount, 0), "    0");  // refused, as on leaving
}

TEST_F(EditForm, AClickOffTheScrollBarMovesToTheFieldClicked) {
  Start(kBar);
  MouseAt((21 - 1) * 8 + 2, (3 - 1) * kCell + 4);  // the name field
  Button(true);
  Poll();
  Button(false);
  EXPECT_EQ(frm.FldNo, kName);
  EXPECT_EQ(RecordInt(kBar), 10);
}

TEST_F(EditForm, CtrlHomeAndCtrlEndGoToThePagesEnds) {
  Start(kCount);
  Key("End", kCtrl);
  EXPECT_EQ(frm.FldNo, kCheck);
  Poll();
  Key("Home", kCtrl);
  EXPECT_EQ(frm.FldNo, kName);
  Poll();
  Key("PgDn");
  EXPECT_EQ(action, 1);
  EXPECT_EQ(frm.StartEl, kPage2);
}

TEST_F(EditForm, APlainRegionHeldByTheMouseFillsThenGivesItsValue) {
  fld[kCheck].LowRange = 0;
  // A length of 0 keeps the region out of the record. Its Value goes to the caller on release and
  // its text stays blank, unlike the check box.
  fld[kCheck].StorLen = 0;
  fld[kCheck].Value = 'Z';
  Start(kOkButton);
  const int plain = Pixel(308, 258);
  MouseAt(308, 258);
  Button(true);
  Poll();  // onto the region
  EXPECT_EQ(frm.FldNo, kCheck);
  Poll();  // held down
  EXPECT_EQ(frm.KeyCode, kCheck + 255);
  EXPECT_EQ(Pixel(308, 258), plain ^ 15);
  Button(false);
  Poll();
  EXPECT_EQ(frm.KeyCode, 'Z');
  EXPECT_EQ(Pixel(308, 258), plain);
  EXPECT_EQ(form(kCheck, 0), " ");
}

// Covers a header with no fields, a field count larger than the array, and a start element past
// the array or on a field in place of a header. The engine has to bring StartEl back inside the
// array and still hand keys on, so that a caller waiting for Esc can finish.
TEST(EditFormInput, FormsWithoutFieldsOrWithABadPageStillPassKeys) {
  struct Case {
    const char* name;
    FieldArray fld;
    int16_t start;
  } cases[] = {
      {"header only", {Header(0, 0)}, 0},
      {"fields beyond the array", {Header(9, 4)}, 0},
      {"start beyond the array", {Header(1, 2), Text(kString, 3, 20, 21, 1, 2)}, 40},
      {"start on a field", {Header(1, 2), Text(kString, 3, 20, 21, 1, 2)}, 1},
  };
  for (Case& c : cases) {
    pc::Reset();
    pc::Regs r;
    // BIOS video function 0 with mode 10h, the 640x350 16-colour screen. This test doesn't use the
    // fixture, so it sets the mode itself.
    r.ax = 0x0010;
    pc::Int(0x10, r);
    FormStrArray form(int(c.fld.size()), 1);
    FormInfoG frm;
    frm.StartEl = c.start;
    int16_t action = 1;
    EditFormG(form, c.fld, frm, action);
    Tap("Esc");
    for (int i = 0; i < 3 && frm.KeyCode != 27; ++i) EditFormG(form, c.fld, frm, action);
    EXPECT_EQ(frm.KeyCode, 27) << c.name;
    EXPECT_GE(frm.StartEl, 0) << c.name;
    EXPECT_LT(size_t(frm.StartEl), c.fld.size()) << c.name;
  }
}

// Presses the scrolling text input or a scroll bar took stay theirs: leaving
// the control with Tab does not pull the cursor back to it.
TEST_F(EditForm, PressesInsideAControlStayWithIt) {
  struct Case {
    int field, x, y;
  } cases[] = {
      {kLong, (23 - 1) * 8 + 2, (14 - 1) * kCell + 4},   // inside the scrolling text
      {kBar, 395, 220},                                   // the bar's high arrow
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    SetUp();
    fld[kBar].Protected = k.field == kLong;   // Tab then goes straight to the button
    Start(int16_t(k.field));
    Poll();
    MouseAt(k.x, k.y);
    Button(true);
    Poll();
    Button(false);
    Poll();
    Poll();
    ASSERT_EQ(frm.FldNo, k.field);
    Key("Tab");
    Poll();
    // A press left over from the control would show up in these extra polls as a jump back to it.
    for (int i = 0; i < 4; ++i) Poll();
    EXPECT_EQ(frm.FldNo, kOkButton);
  }
}

// A click on another field and a key in the same poll: the old field is left
// (formatted and packed) and the key goes to the new one.
TEST_F(EditForm, AClickWithAKeyInOnePollLeavesTheOldFieldFirst) {
  Start(kCount);
  Type("12");
  ASSERT_EQ(form(kCount, 0), "12   ");
  MouseAt((22 - 1) * 8 + 3, (3 - 1) * kCell + 5);   // the name field
  Button(true);
  TypeChar('x');
  // The press and the x are both waiting at this one poll. Were the key handled first it would go
  // to the count field, and were the field changed without leaving it, 12 would stay unformatted
  // and unpacked.
  Poll();
  Button(false);
  Poll();
  Poll();
  EXPECT_EQ(frm.FldNo, kName);
  EXPECT_EQ(form(kCount, 0), "   12");
  EXPECT_EQ(RecordInt(kCount), 12);
  EXPECT_EQ(frm.RecChanged, -1);
  EXPECT_NE(form(kName, 0).find('x'), std::string::npos) << "the key reached the new field";
}

TEST_F(EditForm, ChoiceListNamesCompareAsNumbers) {
  // Cut to a whole number this would be 6 and match kFruit, so the comparison has to keep the
  // fraction.
  ChoiceStr()(0, 0) = "6.5";
  Start(kFruit);
  Key("Enter");
  Poll();
  EXPECT_EQ(frm.ListOpen, 0) << "6.5 is not element 6";
}

// The cursor over every background colour a field can have: XOR 15 shows it
// white, and over white (where XOR 15 would change nothing) it shows black.
TEST_F(EditForm, TheCursorShowsOnEveryBackgroundAndGoesWithoutATrace) {
  const int x0 = (fld[kName].LCol - 1) * 8, y0 = (fld[kName].Row - 1) * kCell;
  for (int16_t bg = 0; bg < 16; ++bg) {
    // SetUp paints the page in its usual colour, so the fill with bg must follow it and come
    // before the first poll, when the engine first draws on the screen.
    SetUp();
    routines::FillRectG(0, 0, 639, 349, bg);
    // A reference to the engine's own cursor state, so the loop below sees each change the polls
    // make. The test just reads it.
    const detail::EngineCursor& cur = detail::Cursor();
    // Polls with time passing until the blink has the bar where it wants it.
    auto poll_until = [&](bool shown) {
      for (int i = 0; i < 2000 && (cur.shown != 0) != shown; ++i) Poll();
      return (cur.shown != 0) == shown;
    };
    ASSERT_TRUE(poll_until(true)) << "background " << bg;
    ASSERT_EQ(frm.FldNo, kName);
    // The bar fills the bottom rows of the cell, as high as the insert mode
    // makes it.
    const int seen = bg == 15 ? 0 : 15, bar_top = y0 + kCell - cur.height;
    ASSERT_GE(cur.height, 2);
    for (int y = y0; y < y0 + kCell; ++y)
      for (int x = x0; x < x0 + 8; ++x)
        ASSERT_EQ(Pixel(x, y), y >= bar_top ? seen : bg) << "background " << bg << " at " << x << "," << y;
    const auto elsewhere = ScreenWithoutRow(fld[kName].Row);
    ASSERT_TRUE(poll_until(false)) << "background " << bg;
    // Off again: the field's row is the plain background in every plane, and
    // nothing else moved.
    const auto off = Screen();
    // A plain background has each plane uniform: for colour 5, binary 0101, planes 0 and 2 are all
    // FF and planes 1 and 3 all 00. The name field is blank, so its text adds no pixels.
    for (int p = 0; p < 4; ++p)
      for (int i = y0 * 80; i < (y0 + kCell) * 80; ++i)
        ASSERT_EQ(off[size_t(p * kScreenBytes + i)], (bg >> p & 1) ? 0xFF : 0x00)
            << "background " << bg << " plane " << p << " byte " << i;
    EXPECT_EQ(ScreenWithoutRow(fld[kName].Row), elsewhere) << "background " << bg;
  }
}

}  // namespace
