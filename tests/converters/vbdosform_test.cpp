// The VB-DOS form reader: the line grammar, the property tables with their
// carry-over, the reading of the lines up to the unindented END, the screen
// mode chosen in advance and the block scan with frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "converters/startup.h"
#include "converters/vbdosform.h"
#include "formrt/settings.h"
#include "routines/dosfile.h"

namespace {

using namespace converters;
using namespace std::string_literals;

// The search for the first capital N finds the end of BEGIN however far the line is indented. What
// follows splits at blanks into the kind and the name, with the surplus blanks removed.
TEST(VbGrammar, SplitBeginLineTakesKindAndNameAfterTheFirstCapitalN) {
  struct Case {
    std::string line, kind, name;
  } cases[] = {
      {"BEGIN Form Form1", "Form", "Form1"},
      {"\t\tBEGIN CommandButton  cmdOK  ", "CommandButton", "cmdOK"},
      {"\tBEGIN Label", "Label", ""},
      {"\tBEGIN", "", ""},
      {"\tBEGIN   ", "", ""},
      {"no capital here", "", ""},
  };
  for (const auto& c : cases) {
    // Both outputs start with old text to show that a line lacking a kind or a name empties them
    // and does not leave the values of the block before.
    std::string kind = "old", name = "old";
    SplitBeginLine(c.line, kind, name);
    EXPECT_EQ(kind, c.kind) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
  }
}

// Each function gives 0 for the other's form of value: EqualsValue finds no number at the start of
// Char(15), and CharUnits finds no parentheses in a plain 3. Halves go to the even neighbour, so
// 2.5 becomes 2 and 3.5 becomes 4, and 99999 is held to the 16-bit limit of 32767.
TEST(VbGrammar, NumbersAfterTheEqualsSignAndInParenthesesAreRoundedHalvesToEven) {
  struct Case {
    std::string line;
    int16_t equals, parens;
  } cases[] = {
      {"\tTabIndex     = 3", 3, 0},
      {"\tEnabled      = -1", -1, 0},
      {"\tLeft         = Char(15)", 0, 15},
      {"\tBackColor    = QBColor(7)", 0, 7},
      {"\tHeight       = Char(2.5)", 0, 2},
      {"\tHeight       = Char(3.5)", 0, 4},
      {"\tMax          = 2.5", 2, 0},
      {"\tMax          = 99999", 32767, 0},
      {"\tWidth        = Char(-4)", 0, -4},
      {"\tNoValue", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsValue(c.line), c.equals) << c.line;
    EXPECT_EQ(CharUnits(c.line), c.parens) << c.line;
  }
}

// The last character is dropped as the closing quote, and quotes further in are kept. When the
// opening quote is also the last character, the result is empty.
TEST(VbGrammar, QuotedValueIsTheTextAfterTheFirstQuoteLessTheLineEnd) {
  EXPECT_EQ(QuotedValue("\tCaption      = \"Form1\""), "Form1");
  EXPECT_EQ(QuotedValue("\tCaption      = \"\""), "");
  EXPECT_EQ(QuotedValue("\tCaption      = \"Say \"hi\"\""), "Say \"hi\"");
  EXPECT_EQ(QuotedValue("\tTag = \""), "");
}

TEST(VbGrammar, LevelCountsTabsAndFastLoadIsFourBytes) {
  EXPECT_EQ(BlockLevel("BEGIN Form F"), 0);
  EXPECT_EQ(BlockLevel("\t\tBEGIN TextBox T"), 2);
  // The length is given because the mark contains a zero byte, at which a plain literal would
  // stop. Three bytes of it are too few to be recognised.
  EXPECT_TRUE(IsFastLoad(std::string("\xFC\x08\x01\x00\x0E", 5)));
  EXPECT_FALSE(IsFastLoad(std::string("\xFC\x08\x01", 3)));
  EXPECT_FALSE(IsFastLoad("Version 1.00"));
}

TEST(VbProperties, FormPlacesItselfFromCellOneAndIgnoresTheButtons) {
  VbFormProps f;
  for (const char* line : {"\tBackColor    = QBColor(1)", "\tBorderStyle  = 2", "\tCaption      = \"&Main\"",
                           "\tForeColor    = QBColor(14)", "\tMaxButton    = -1", "\tHeight       = Char(17)",
                           "\tLeft         = Char(15)", "\tTop          = Char(3)", "\tWidth        = Char(63)",
                           "\tWindowState  = 0"})
    ReadFormProperty(line, f);
  EXPECT_EQ(f.BackColor, 1);
  EXPECT_EQ(f.BorderStyle, 2);
  EXPECT_EQ(f.Caption, "&Main");   // only a control's caption loses its ampersand
  EXPECT_EQ(f.ForeColor, 14);
  EXPECT_EQ(f.Height, 17);
  // The file counts cells from 0 and the screen from 1, so Left 15 becomes 16 and Top 3 becomes 4.
  // Height and Width are sizes and stay as read.
  EXPECT_EQ(f.Left, 16);
  EXPECT_EQ(f.Top, 4);
  EXPECT_EQ(f.Width, 63);
}

// The position of a control is added up from the form, the frame and its own line, so the form and
// frame offsets must be in the state before the lines are read.
TEST(VbProperties, ControlLinesMatchByContainedNameInTableOrder) {
  VbState st;
  st.Form.Left = 16;
  st.Form.Top = 4;
  st.FrameCol = 3;
  st.FrameRow = 2;
  for (const char* line : {"\t\tCaption      = \"&Save && &Quit\"", "\t\tTabIndex     = 4", "\t\tTabStop      = 0",
                           "\t\tLeft         = Char(5)", "\t\tTop          = Char(1)", "\t\tMaxLength    = 12",
                           "\t\tMin          = -3", "\t\tMultiLine    = -1", "\t\tAlignment    = 2",
                           "\t\tVisible      = 0", "\t\tAttached     = -1", "\t\tLargeChange  = 10"})
    ReadControlProperty(line, st);
  // This is a reference, so the checks after the later Width line see the updated state and not a
  // copy taken here.
  const VbControlProps& c = st.Control;
  EXPECT_EQ(c.Caption, "Save && &Quit");
  // TabIndex counts from 0 and the records from 1, hence 4 becomes 5.
  EXPECT_EQ(c.RecordNo, 5);
  EXPECT_EQ(c.Left, 16 + 5 + 3 + 1);
  EXPECT_EQ(c.Top, 4 + 1 + 2 + 1);
  EXPECT_EQ(c.Max, 12) << "MaxLength reads as Max";
  EXPECT_EQ(c.Min, -3);
  EXPECT_EQ(c.MultiLine, -1);
  EXPECT_EQ(c.Alignment, 2);
  EXPECT_EQ(c.Visible, 0);
  EXPECT_EQ(c.Attached, -1);
  EXPECT_EQ(c.LargeChange, 10);
  // The next control's block without these lines keeps them.
  ReadControlProperty("\t\tWidth        = Char(9)", st);
  EXPECT_EQ(c.RecordNo, 5);
  EXPECT_EQ(c.Caption, "Save && &Quit");
  EXPECT_EQ(c.Width, 9);
}

class VbLines : public testmachine::TempMachine {
 protected:
  // The bytes go through a real file on the temporary C: drive, because the reader takes a DOS
  // handle. The error check after opening keeps a failed open from looking like an empty form.
  std::vector<std::string> Read(const std::string& bytes) {
    PutFile(c_ / "F.FRM", bytes);
    int16_t h = 0;
    routines::FileOpenRead("C:\\F.FRM", h);
    EXPECT_EQ(routines::DOSError(), 0);
    std::vector<std::string> lines = ReadVbLines(h);
    routines::FileClose(h);
    return lines;
  }
};

// A tab before END means an inner block, so reading goes on past it. Blanks and zero bytes round
// the word do not count as indentation, and the line is still stored with them. The five elements
// are the unused one at index 0 and four lines; the code after END is not read.
TEST_F(VbLines, ReadingStopsAfterTheFirstUnindentedEnd) {
  auto lines = Read("BEGIN Form F\r\n\tBEGIN TextBox T\r\n\tEND\r\n \0END \0\r\nSUB X\r\nEND SUB\r\nEND\r\n"s);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "BEGIN Form F");
  EXPECT_EQ(lines[3], "\tEND");
  EXPECT_EQ(lines[4], std::string(" \0END \0", 7));
  EXPECT_EQ(routines::DOSError(), 0);
}

TEST_F(VbLines, EndOfFileAndTheLineLimitEndTheReadingToo) {
  // The last line has no line end, and it must still be returned when the file runs out.
  auto lines = Read("BEGIN Form F\r\n\tCaption = \"x\"");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "\tCaption = \"x\"");
  std::string many;
  for (int i = 0; i < 2100; ++i) many += "\tTag = \"\"\r\n";
  // The 2100 lines exceed the limit, so the result holds kVbMaxLines lines plus the unused element
  // 0.
  EXPECT_EQ(Read(many).size(), size_t(kVbMaxLines + 1));
  // A line longer than the buffer arrives in pieces, none of them lost.
  std::string longline(1500, 'x');
  auto parts = Read(longline + "\r\nEND\r\n");
  // The four elements are the unused first one, the two pieces of the long line and END.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[1] + parts[2], longline);
}

// Options 1, 2, 3 and 4 stand for 25, 43, 30 and 60 lines, so their numbers do not follow the line
// counts. On display 8 a bottom row of 30 takes option 3, but 36 needs the 43 lines of option 2.
// Display 5 goes straight from 25 to 43, and 0 means no mode is tall enough.
TEST(VbMode, ThePreselectedOptionIsTheFirstModeTheBottomRowFits) {
  struct Case {
    int16_t display, bottom, option;
  } cases[] = {
      {5, 25, 1}, {5, 26, 2}, {5, 43, 2}, {5, 44, 0},
      {8, 25, 1}, {8, 30, 3}, {8, 36, 2}, {8, 43, 2}, {8, 44, 4}, {8, 60, 4}, {8, 61, 0},
      {7, 30, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(PreselectMode(c.display, c.bottom), c.option) << c.display << " " << c.bottom;
}

// The scan with the mode chosen in advance, on a fresh machine.
int16_t Preselected(int16_t display, int16_t bottom) { return PreselectMode(display, bottom); }
// A chooser that returns 0 stands for the user giving up, which makes the scan stop without
// painting.
int16_t Refused(int16_t, int16_t) { return 0; }

// The scan expects its lines from index 1, as ReadVbLines delivers them, so the vector starts with
// one empty element.
std::vector<std::string> Lines(std::initializer_list<const char*> text) {
  std::vector<std::string> v(1);
  for (const char* t : text) v.push_back(t);
  return v;
}

// Inner lies two levels deep inside the frame and Outer one level deep beside it. Outer leaves out
// its Top, Height and Width on purpose, to show which values carry over.
const std::vector<std::string> kFramed = Lines({
    "BEGIN Form Main", "\tHeight       = Char(20)", "\tLeft         = Char(2)", "\tTop          = Char(1)",
    "\tWidth        = Char(60)", "\tBEGIN Frame Fra1", "\t\tHeight       = Char(8)", "\t\tLeft         = Char(10)",
    "\t\tTop          = Char(4)", "\t\tWidth        = Char(30)", "\t\tBEGIN TextBox Inner", "\t\t\tBorderStyle  = 0",
    "\t\t\tHeight       = Char(1)", "\t\t\tLeft         = Char(2)", "\t\t\tTabIndex     = 0",
    "\t\t\tTop          = Char(1)", "\t\t\tWidth        = Char(10)", "\t\tEND", "\tEND", "\tBEGIN TextBox Outer",
    "\t\tLeft         = Char(2)", "\t\tTabIndex     = 1", "\tEND", "END"});

TEST(VbScan, ControlsInsideAFrameArePlacedFromItAndALevelOneBlockResetsTheOffsets) {
  pc::Reset();
  // The display code must be set after the reset and before the scan, since it is what the chooser
  // is given.
  formrt::Settings()[formrt::slot::kDisplayCode] = 8;
  VbState st;
  ASSERT_TRUE(ScanVbForm(kFramed, st, Preselected));
  EXPECT_EQ(st.Form.Left, 3);
  EXPECT_EQ(st.Form.Top, 2);
  // The form runs from row 2 for 20 rows and ends at row 21, which fits the first option with 25
  // lines.
  EXPECT_EQ(st.TextLines, 25);
  EXPECT_EQ(st.CellHeight, 14);
  // The frame lies at column 3 + 10 + 1 = 14, row 2 + 4 + 1 = 7.
  const formrt::FieldInfoG& inner = st.Records[1];
  EXPECT_EQ(inner.FType, formrt::kString);
  EXPECT_EQ(inner.LCol, 14 + 2 + 1);   // the frame's column less the form's, added in
  EXPECT_EQ(inner.Row, 7 + 1 + 1);
  EXPECT_EQ(inner.FldName, "Inner   ");
  const formrt::FieldInfoG& outer = st.Records[2];
  // The frame's offset no longer applies: with it added the column would be 17, but a block at
  // level one is placed from the form alone, giving 6.
  EXPECT_EQ(outer.LCol, 3 + 2 + 1);
  EXPECT_EQ(outer.Row, inner.Row) << "a Top left out keeps the row the control before was placed at";
}

TEST(VbScan, AFormBlockEndsAtTheFirstBlockInsideIt) {
  pc::Reset();
  formrt::Settings()[formrt::slot::kDisplayCode] = 5;
  VbState st;
  // These values differ from what the text box carries, so a property line credited to the wrong
  // block would show up as a width of 7 or a height of 1.
  st.Form.Width = 50, st.Form.Height = 10;   // left from a form before
  ASSERT_TRUE(ScanVbForm(Lines({"BEGIN Form Bare", "\tBEGIN TextBox T", "\t\tHeight       = Char(1)",
                                "\t\tLeft         = Char(3)", "\t\tTabIndex     = 0", "\t\tTop          = Char(2)",
                                "\t\tWidth        = Char(7)", "\tEND", "END"}),
                         st, Preselected));
  EXPECT_EQ(st.Form.Width, 50) << "the text box's lines are not the form's";
  EXPECT_EQ(st.Form.Height, 10);
  EXPECT_EQ(st.Form.Left, 1);
  EXPECT_EQ(st.Records[1].LCol, 1 + 3 + 1);
  EXPECT_EQ(st.Records[1].Row, 1 + 2 + 1);
  EXPECT_EQ(st.Records[1].StorLen, 7);
}

TEST(VbScan, AnAbandonedFormPaintsNothingAndABlockWithoutAKindIsPassedOver) {
  pc::Reset();
  formrt::Settings()[formrt::slot::kDisplayCode] = 8;
  VbState st;
  EXPECT_FALSE(ScanVbForm(kFramed, st, Refused));
  // A right column of 0 marks a record that no control has filled.
  EXPECT_EQ(st.Records[1].RCol, 0);
  VbState lone;
  EXPECT_FALSE(ScanVbForm(Lines({"\tBEGIN", "\tBEGIN TextBox T", "\t\tTabIndex = 0", "\tEND", "END"}), lone,
                          Preselected))
      << "controls with no form before them are not painted";
  EXPECT_EQ(lone.Records[1].RCol, 0);
}

}  // namespace

namespace {

// Function 9 writes the character with its attribute at the cursor and does not move it, so each
// round overwrites the same cell and the read that follows looks at what was just written.
TEST(VbStart, TheColoursAtTheCursorAreReadForTheEnd) {
  pc::Reset();
  pc::Regs r;
  r.ax = 0x0003;
  pc::Int(0x10, r);
  for (uint8_t attr : {uint8_t(0x1E), uint8_t(0x70), uint8_t(0x07)}) {
    pc::Regs w;
    w.ah = 0x09;
    w.al = 'A';
    w.bh = 0;
    w.bl = attr;
    w.cx = 1;
    pc::Int(0x10, w);
    EXPECT_EQ(converters::AttributeAtCursor(), attr);
  }
}

}  // namespace
