// The VB-DOS control painter: the record each kind of control becomes, the
// rules that skip a control, the pixels of the two looks, the label's lines,
// the compaction of the records and the three files of a form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "converters/vbdosform.h"
#include "converters/vbdospaint.h"
#include "designer/formdef.h"
#include "designer/screen_text.h"
#include "formrt/settings.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "routines/egadraw.h"

namespace {

using namespace converters;
using formrt::FieldInfoG;

// A fresh VGA machine in the 30-line mode with a form of 80 x 30 cells at the
// top left, grey (7) on which controls are drawn in black, light grey (7)
// control backgrounds and blue (1) text.
VbState FreshForm(bool text_look = false) {
  // The machine is reset before the mode is set, so nothing painted by an earlier case remains.
  // The control starts at row 5, column 10, one cell high and 20 wide, and takes record 1; callers
  // change only what their case is about. The form is described here but not painted.
  pc::Reset();
  VbState st;
  EXPECT_TRUE(SetVbScreenMode(3, st));
  st.Form.Top = 1;
  st.Form.Left = 1;
  st.Form.Width = 80;
  st.Form.Height = 30;
  st.Form.BackColor = 7;
  st.Form.ForeColor = 0;
  st.Options.EmulateText = text_look;
  VbControlProps& c = st.Control;
  c.Top = 5, c.Left = 10, c.Height = 1, c.Width = 20;
  c.BackColor = 7, c.ForeColor = 1, c.Visible = -1, c.RecordNo = 1;
  return st;
}

int Px(int x, int y) { return routines::GetPixelColor(int16_t(x), int16_t(y)); }

// The first fields set up the control and the later ones give the expected record. Row, lcol, rcol
// and scratch are in cells for text fields and check marks but in pixels for buttons, scroll bars
// and mouse regions.
struct KindCase {
  const char* kind;
  int border, multiline, height;
  bool fixed, text;
  int ftype, row, lcol, rcol, storlen, scratch;
};

// L is 8 * 9 = 72, T is 16 * 4 = 64 and Rt is 72 + 160 - 1 = 231. A border takes one cell at each
// side, so the 20 cells from 10 to 29 shrink to 11 to 28. A bordered multi-line box of height 5
// from row 5 keeps rows 6 to 8, with the last row in ScratchI.
TEST(VbRecords, EachKindOfControlBecomesItsFieldRecord) {
  // R 5, K 10, W 20 in 16-pixel cells: L 72, T 64, Rt 231.
  const KindCase cases[] = {
      {"TextBox", 1, 0, 1, true, false, formrt::kString, 5, 11, 28, 19, 1},
      {"TextBox", 0, 0, 1, true, false, formrt::kString, 5, 10, 29, 20, 1},
      {"TextBox", 0, 0, 1, false, false, formrt::kScroll, 5, 10, 29, 40, 1},
      {"TextBox", 1, -1, 5, true, false, formrt::kMulti, 6, 11, 28, 4, 8},
      {"TextBox", 0, -1, 2, true, false, formrt::kMulti, 5, 10, 29, 4, 6},
      {"TextBox", 1, 0, 3, true, false, formrt::kString, 6, 11, 28, 19, 1},
      {"CheckBox", 0, 0, 3, true, false, formrt::kLogic, 6, 11, 11, 1, 0},
      {"OptionButton", 0, 0, 1, true, true, formrt::kLogic, 5, 11, 11, 1, 0},
      {"CommandButton", 0, 0, 3, true, false, formrt::kButton, 72, 75, 227, 0, 103},
      {"CommandButton", 0, 0, 1, true, false, formrt::kButton, 64, 75, 227, 0, 79},
      {"ComboBox", 0, 0, 1, true, false, formrt::kList, 5, 11, 27, 17, 0},
      {"DriveListBox", 0, 0, 1, true, true, formrt::kList, 5, 11, 27, 17, 0},
      {"HScrollBar", 0, 0, 1, true, false, formrt::kHScroll, 64, 72, 232, 2, 80},
      {"VScrollBar", 0, 0, 6, true, false, formrt::kVScroll, 64, 72, 232, 2, 160},
      {"ListBox", 0, 0, 6, true, false, formrt::kMouse, 79, 79, 224, 18, 144},
      {"FileListBox", 0, 0, 6, true, true, formrt::kMouse, 64, 72, 231, 18, 159},
      {"PictureBox", 1, 0, 6, true, false, formrt::kMouse, 80, 79, 223, 0, 159},
      {"PictureBox", 0, 0, 6, true, true, formrt::kMouse, 64, 72, 231, 0, 159},
  };
  for (const auto& k : cases) {
    // A new state for each row is needed because properties carry over from control to control.
    VbState st = FreshForm(k.text);
    st.Options.FixedStrings = k.fixed;
    st.Control.BorderStyle = int16_t(k.border);
    st.Control.MultiLine = int16_t(k.multiline);
    st.Control.Height = int16_t(k.height);
    st.Control.Min = 3, st.Control.Max = 90, st.Control.SmallChange = 2, st.Control.LargeChange = 9;
    PaintVbControl(k.kind, "CustomerName", st);
    const FieldInfoG& r = st.Records[1];
    SCOPED_TRACE(std::string(k.kind) + " border " + std::to_string(k.border) + " height " + std::to_string(k.height));
    EXPECT_EQ(r.FType, k.ftype);
    EXPECT_EQ(r.Row, k.row);
    EXPECT_EQ(r.LCol, k.lcol);
    EXPECT_EQ(r.RCol, k.rcol);
    EXPECT_EQ(r.StorLen, k.storlen);
    EXPECT_EQ(r.ScratchI, k.scratch);
    // A mouse region stores no data of its own, so its name is eight blanks. Other kinds keep the
    // first eight characters, which cuts CustomerName to Customer.
    bool region = k.ftype == formrt::kMouse;
    EXPECT_EQ(r.FldName, region ? "        " : "Customer");
    if (k.ftype == formrt::kString || k.ftype == formrt::kScroll || k.ftype == formrt::kMulti) {
      EXPECT_EQ(r.Value, 1);
    }
    if (k.ftype == formrt::kLogic) {
      // The mark that shows a set field travels in RelFile, padded to eight characters: an X for a
      // check box and character 7 for an option button.
      EXPECT_EQ(r.RelFile, std::string(std::string(k.kind) == "CheckBox" ? "X" : "\x07") + "       ");
    }
    if (k.ftype == formrt::kButton) {
      EXPECT_EQ(r.Value, 255);
    }
    // A scroll bar reuses fields meant for other things: RelFld holds the large change, Indexed
    // the small one and Value starts at the minimum. RelHandle is the pixel just past the first
    // arrow, 16 pixels from the start of the bar.
    if (k.ftype == formrt::kHScroll || k.ftype == formrt::kVScroll) {
      EXPECT_EQ(r.LowRange, 3);
      EXPECT_EQ(r.HiRange, 90);
      EXPECT_EQ(r.RelFld, 9);
      EXPECT_EQ(r.Indexed, 2);
      EXPECT_EQ(r.Value, 3);
      EXPECT_EQ(r.RelHandle, k.ftype == formrt::kHScroll ? 72 + 16 : 64 + 16);
    }
    if (region) {
      bool picture = std::string(k.kind) == "PictureBox";
      EXPECT_EQ(r.Decimals, picture || !k.text ? 14 : 7);
      EXPECT_EQ(r.Value, picture ? 255 : 0);
    }
  }
}

// The offsets scale with the cell. With 8-pixel cells the button of height 3 covers pixels 32 to
// 55 and its record is half a cell shorter at both ends, 36 to 51. With 14-pixel cells the same
// rows cover 56 to 97, and the record holds 63 to 90.
TEST(VbRecords, PixelRecordsFollowTheCellHeightOfTheMode) {
  struct Case {
    int16_t option;
    const char* kind;
    int16_t row, scratch;
  } cases[] = {
      {2, "CommandButton", 8 * 5 - 4, 8 * 7 - 4 - 1}, {2, "ListBox", 32 + 7, 55 + 1 - 8},
      {1, "CommandButton", 14 * 5 - 7, 14 * 7 - 7 - 1}, {1, "VScrollBar", 14 * 4, 14 * 7},
  };
  for (const auto& c : cases) {
    VbState st = FreshForm();
    ASSERT_TRUE(SetVbScreenMode(c.option, st));
    EXPECT_EQ(st.CellHeight, c.option == 2 ? 8 : 14);
    EXPECT_EQ(st.TextLines, c.option == 2 ? 43 : 25);
    EXPECT_EQ(formrt::Settings()[formrt::slot::kCellHeight], st.CellHeight);
    // The form is cut to 25 rows so that it fits the shorter of the two modes as well.
    st.Form.Height = 25;
    st.Control.Height = 3;
    PaintVbControl(c.kind, "X", st);
    EXPECT_EQ(st.Records[1].Row, c.row) << c.kind << " " << c.option;
    EXPECT_EQ(st.Records[1].ScratchI, c.scratch) << c.kind << " " << c.option;
  }
}

TEST(VbRecords, FramesLabelsAndOtherKindsHaveNoRecord) {
  for (const char* kind : {"Frame", "Label", "Timer", "Menu"}) {
    VbState st = FreshForm();
    st.Control.Height = 3;
    PaintVbControl(kind, "Thing", st);
    // A zero right column means the record is still free, so these kinds leave no gap to be stored
    // in the form.
    EXPECT_EQ(st.Records[1].RCol, 0) << kind;
    EXPECT_EQ(st.Records[1].FType, 0) << kind;
  }
}

// A bar needs two different ends. Normally the upper one is raised, so 5 to 5 becomes 5 to 6. At
// 32767 there is no larger 16-bit value, so the lower end drops to 32766 instead.
TEST(VbRecords, AScrollBarWithMinEqualToMaxGetsARangeOfOne) {
  struct Case {
    int16_t min, max;
    double low, high;
  } cases[] = {{5, 5, 5, 6}, {32767, 32767, 32766, 32767}, {0, 100, 0, 100}};
  for (const auto& c : cases) {
    VbState st = FreshForm();
    st.Control.Min = c.min, st.Control.Max = c.max;
    PaintVbControl("HScrollBar", "Bar", st);
    EXPECT_EQ(st.Records[1].LowRange, c.low);
    EXPECT_EQ(st.Records[1].HiRange, c.high);
    EXPECT_EQ(st.Control.Max, c.max) << "the control's own properties stay";
  }
}

// The form covers rows 3 to 12 and columns 5 to 44. The horizontal bar goes to row 12, pixel 176,
// and spans columns 6 to 43, leaving the corners free. The vertical bar goes to column 44, pixel
// 344, and spans rows 4 to 11. The control's own Top and Left play no part.
TEST(VbRecords, AnAttachedScrollBarMovesOntoTheFormsBorder) {
  VbState st = FreshForm();
  st.Form.Top = 3, st.Form.Left = 5, st.Form.Width = 40, st.Form.Height = 10;
  st.Control.Attached = -1;
  PaintVbControl("HScrollBar", "H", st);
  EXPECT_EQ(st.Records[1].Row, 16 * (12 - 1));
  EXPECT_EQ(st.Records[1].LCol, 8 * 5);
  EXPECT_EQ(st.Records[1].RCol, 8 * (6 + 38 - 1));
  // The second bar gets its own record, as it would otherwise overwrite the one just checked.
  st.Control.RecordNo = 2;
  st.Control.Width = 1;
  PaintVbControl("VScrollBar", "V", st);
  EXPECT_EQ(st.Records[2].LCol, 8 * (44 - 1));
  EXPECT_EQ(st.Records[2].Row, 16 * 3);
  EXPECT_EQ(st.Records[2].ScratchI, 16 * (4 + 8 - 1));
}

// The limits are inclusive: a control from column 61 with 20 cells ends at 80 and fits, while one
// from 62 would end at 81. From row 30, two rows would need row 31, which the 30-line mode does
// not have.
TEST(VbRecords, ControlsOutsideTheFormOrScreenAndHiddenOnesAreSkipped) {
  struct Case {
    const char* what;
    int top, left, height, width, visible;
    bool ignore_invisible;
    bool painted;
  } cases[] = {
      {"fits", 5, 10, 1, 20, -1, false, true},
      {"right edge", 5, 61, 1, 20, -1, false, true},
      {"past the right", 5, 62, 1, 20, -1, false, false},
      {"past the bottom", 30, 10, 2, 20, -1, false, false},
      {"below the lines", 31, 10, 1, 20, -1, false, false},
      {"hidden, kept", 5, 10, 1, 20, 0, false, true},
      {"hidden, ignored", 5, 10, 1, 20, 0, true, false},
      {"no width", 5, 10, 1, 0, -1, false, false},
      {"negative height", 5, 10, -3, 20, -1, false, false},
      {"left of the screen", 5, -2, 1, 20, -1, false, false},
  };
  for (const auto& c : cases) {
    VbState st = FreshForm();
    st.Form.Height = 30;
    st.Control.Top = int16_t(c.top), st.Control.Left = int16_t(c.left);
    st.Control.Height = int16_t(c.height), st.Control.Width = int16_t(c.width);
    st.Control.Visible = int16_t(c.visible);
    // Colour 4 differs from the black of the unpainted screen, so one pixel at the control's
    // corner tells whether it was drawn.
    st.Control.BackColor = 4;
    st.Options.IgnoreInvisible = c.ignore_invisible;
    PaintVbControl("TextBox", "T", st);
    // The record and the pixels must agree: a skipped control leaves neither.
    EXPECT_EQ(st.Records[1].RCol != 0, c.painted) << c.what;
    if (c.painted) {
      EXPECT_EQ(Px(8 * (c.left - 1), 16 * (c.top - 1)), 4) << c.what;
    }
  }
  // Unsupported kinds go when asked to.
  VbState st = FreshForm();
  st.Options.IgnoreUnsupported = true;
  st.Control.Height = 6;
  PaintVbControl("ListBox", "L", st);
  PaintVbControl("PictureBox", "P", st);
  EXPECT_EQ(st.Records[1].RCol, 0);
  // The form was not painted, so the screen is still black and colour 0 here means the controls
  // drew nothing.
  EXPECT_EQ(Px(72 + 20, 64 + 20), 0) << "nothing painted";
}

// Records 1 to 200 can hold a field, so 0 and 201 are the nearest numbers outside. The control
// must still appear on the screen, and all the records are searched to show that none was written
// by a wrapped or clipped index.
TEST(VbRecords, ATabIndexBeyondTheRecordsPaintsTheControlWithoutAField) {
  for (int16_t record : {int16_t(0), int16_t(201), int16_t(-5), int16_t(32767)}) {
    VbState st = FreshForm();
    st.Control.RecordNo = record;
    st.Control.BackColor = 4;
    PaintVbControl("TextBox", "T", st);
    for (const FieldInfoG& r : st.Records) EXPECT_EQ(r.RCol, 0) << record;
    EXPECT_EQ(Px(72, 64), 4) << record;
  }
}

// The light shade is the background with its bright bit switched: 1 gives 9 and 9 gives 1.
// Background 8 is the exception, as switching would give black, and it gets 7. The dark shade is
// 8, except on 0 and 8 where it is 0.
TEST(VbPaint, ShadeColorsGiveTheLightAndDarkOfABackground) {
  struct Case {
    int16_t back, light, dark;
  } cases[] = {{0, 8, 0}, {8, 7, 0}, {1, 9, 8}, {7, 15, 8}, {9, 1, 8}, {15, 7, 8}};
  for (const auto& c : cases) {
    int16_t l = -1, d = -1;
    ShadeColors(c.back, l, d);
    EXPECT_EQ(l, c.light) << c.back;
    EXPECT_EQ(d, c.dark) << c.back;
  }
}

// Three sources of colour meet here: the field has the control's background 2, the outline the
// form's ink 14, and the shaded edges 11 and 8 come from the form's background 3. Distinct values
// show which source each pixel took.
TEST(VbPaint, GraphicsTextBoxIsAFieldWithAnOutlineAndSunkenEdges) {
  VbState st = FreshForm();
  st.Form.BackColor = 3;   // light 11, dark 8
  st.Form.ForeColor = 14;
  st.Control.BorderStyle = 1;
  st.Control.BackColor = 2;
  PaintVbControl("TextBox", "T", st);
  const int L = 72, T = 64, Rt = 231, ch = 16;
  // Going outwards on the left, the field starts at L + 8 = 80, the outline is at 79 and the shade
  // at 78. On the right the same steps are 223, 224 and 225. Above and below, the outline and
  // shade lie outside the control's own row, at 63 and 62 and at 80 and 81.
  EXPECT_EQ(Px(L + 8, T), 2);
  EXPECT_EQ(Px(Rt - 8, T + ch - 1), 2);
  EXPECT_EQ(Px(L + 7, T - 1), 14);
  EXPECT_EQ(Px(Rt - 7, T + ch), 14);
  EXPECT_EQ(Px(L + 6, T + 4), 8) << "left edge dark";
  EXPECT_EQ(Px(L + 30, T - 2), 8) << "top edge dark";
  EXPECT_EQ(Px(Rt - 6, T + 4), 11) << "right edge light";
  EXPECT_EQ(Px(L + 30, T + ch + 1), 11) << "bottom edge light";
}

// Whether the cell (row, col) of 16-pixel cells shows character c in fg on bg.
bool CellIs(int row, int col, uint8_t c, int fg, int bg) {
  // The font has 16 bytes for each character, one for each pixel row, and the highest bit is the
  // leftmost pixel. All 128 pixels are compared, so both the character and its two colours must
  // match.
  const uint8_t* font = pc::RomFont(16);
  for (int y = 0; y < 16; ++y)
    for (int b = 0; b < 8; ++b) {
      bool ink = font[c * 16 + y] & (0x80 >> b);
      if (Px((col - 1) * 8 + b, (row - 1) * 16 + y) != (ink ? fg : bg)) return false;
    }
  return true;
}

TEST(VbPaint, CharFramesShadeTheirRightAndBottomSides) {
  FreshForm();
  // The colours are packed with the background in the high byte and the ink in the low one, so
  // 0x010E is 14 on 1. Variables are used because the routine can write the colours back.
  int16_t r = 3, c = 5, h = 4, w = 10, style = 1, colours = 0x010E;
  DrawCharFrame(r, c, h, w, style, colours);
  EXPECT_TRUE(CellIs(3, 5, 218, 14, 1));
  EXPECT_TRUE(CellIs(3, 6, 196, 14, 1));
  // The frame covers columns 5 to 14 and rows 3 to 6. The corners at the right belong to the
  // shaded side, which on background 1 is drawn in 9, while the left and top keep the caller's
  // ink.
  EXPECT_TRUE(CellIs(3, 14, 191, 9, 1)) << "top-right corner in the shade";
  EXPECT_TRUE(CellIs(4, 5, 179, 14, 1));
  EXPECT_TRUE(CellIs(4, 9, ' ', 14, 1));
  EXPECT_TRUE(CellIs(4, 14, 179, 9, 1));
  EXPECT_TRUE(CellIs(6, 5, 192, 14, 1));
  EXPECT_TRUE(CellIs(6, 6, 196, 9, 1));
  EXPECT_TRUE(CellIs(6, 14, 217, 9, 1));
  EXPECT_EQ(colours, 0x010E);

  // A black background turns the caller's colours into grey on black.
  int16_t r2 = 10, black = 0x0000, style3 = 3;
  DrawCharFrame(r2, c, h, w, style3, black);
  // The change is written back to the caller, so anything drawn with the same variable afterwards
  // also uses 8 on 0.
  EXPECT_EQ(black, 8);
  EXPECT_TRUE(CellIs(10, 5, 201, 8, 0));
  EXPECT_TRUE(CellIs(10, 14, 187, 7, 0));

  // Above 4 there is no shade; 0 (MOD 8) draws blanks.
  int16_t r3 = 16, style11 = 11, green = 0x0200 + 15;
  DrawCharFrame(r3, c, h, w, style11, green);
  EXPECT_TRUE(CellIs(16, 14, 187, 15, 2));
  EXPECT_TRUE(CellIs(19, 14, 188, 15, 2));
  int16_t r4 = 22, style8 = 8, red = 0x0400;
  DrawCharFrame(r4, c, h, w, style8, red);
  EXPECT_TRUE(CellIs(22, 5, ' ', 0, 4));
  EXPECT_TRUE(CellIs(25, 14, ' ', 0, 4));
}

// The text of a row of cells in blue ink.
std::string TextOf(int row, int col, int len) {
  // The row is turned into pixels while the column stays in cells, as the reader expects. The last
  // two arguments are the ink, 1 as set by FreshForm, and the cell height of 16.
  return screentext::TextAt(screentext::Live(), (row - 1) * 16, col, len, 1, 16);
}

// A question mark in an expected row stands for a cell that is not compared. In 10 cells, The
// quick brown fox breaks at the blank after quick, and two blanks in a row are kept. A caption
// with no blank is cut at the width, and what exceeds the height is dropped: UVWXY does not appear
// with two rows.
TEST(VbPaint, LabelCaptionsWrapAtBlanksAndAlign) {
  struct Case {
    const char* caption;
    int align, border, height;
    std::vector<std::string> rows;   // from column 10, 10 cells each
  } cases[] = {
      {"The quick brown fox", 0, 0, 3, {"The quick ", "brown fox ", "          "}},
      {"The quick brown fox", 1, 0, 2, {"? The quic", "? brown fo"}},
      {"The  quick", 0, 0, 1, {"The  quick"}},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", 0, 0, 2, {"ABCDEFGHIJ", "KLMNOPQRST"}},
      {"Centred", 2, 1, 3, {"??????????", "? Centred?", "??????????"}},
  };
  for (const auto& c : cases) {
    VbState st = FreshForm();
    st.Control.Caption = c.caption;
    st.Control.Alignment = int16_t(c.align);
    st.Control.BorderStyle = int16_t(c.border);
    st.Control.Width = 10;
    st.Control.Height = int16_t(c.height);
    st.Control.BackColor = 15;
    PaintVbControl("Label", "L", st);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::string want = c.rows[i];
      // The rows are read back from the live screen, starting at the control's top row 5 and first
      // column 10.
      std::string got = TextOf(5 + int(i), 10, 10);
      for (size_t j = 0; j < want.size(); ++j)
        if (want[j] != '?') {
          EXPECT_EQ(got[j], want[j]) << c.caption << " row " << i << " got " << got;
        }
    }
  }
}

// The boxes are only 7 pixels across in their narrow direction, which leaves little room between
// the light and dark bands. In the first box row 100 is the outline, 101 the white band and 105
// the dark one, with the face colour 7 still visible at 103.
TEST(VbPaint, ArrowBoxesKeepTheirBandsOnThinBars) {
  FreshForm();
  ArrowBoxH(100, 100, 115, 106, 0);
  EXPECT_EQ(Px(100, 100), 0);
  EXPECT_EQ(Px(105, 101), 15) << "white band under the top";
  EXPECT_EQ(Px(105, 105), 8) << "dark band over the bottom";
  EXPECT_EQ(Px(101, 103), 15);
  EXPECT_EQ(Px(114, 103), 8);
  EXPECT_EQ(Px(108, 103), 7);
  ArrowBoxV(200, 100, 206, 115, 0);
  // The upright box has a dark band two pixels deep at its bottom, at 113 and 114, so both rows
  // are checked.
  EXPECT_EQ(Px(203, 114), 8);
  EXPECT_EQ(Px(203, 113), 8);
  EXPECT_EQ(Px(205, 105), 8);
  EXPECT_EQ(Px(201, 105), 15);
  EXPECT_EQ(Px(203, 108), 7);
}

// Records with a right column of 0 are dropped and the rest move down in order, so 1, 3 and 200
// become 1, 2 and 3. Fields is the position in the data record, counted from 1: the first takes 12
// bytes, so the second starts at 13, and 13 + 5 puts the third at 18.
TEST(VbFiles, CompactionNumbersTheFieldsInOrderAndFindsSharedNames) {
  formrt::FieldArray r(kVbRecords);
  r[1].RCol = 20, r[1].StorLen = 12, r[1].Row = 3, r[1].FldName = "FIRST   ";
  r[3].RCol = 20, r[3].StorLen = 5, r[3].Row = 4, r[3].FldName = "SECOND  ";
  r[200].RCol = 9, r[200].StorLen = 1, r[200].Row = 5, r[200].FldName = "LAST    ";
  int n = 0;
  EXPECT_FALSE(CompactVbRecords(r, n));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(r[1].FldName, "FIRST   ");
  EXPECT_EQ(r[2].FldName, "SECOND  ");
  EXPECT_EQ(r[3].FldName, "LAST    ");
  EXPECT_EQ(r[1].Fields, 1);
  EXPECT_EQ(r[2].Fields, 13);
  EXPECT_EQ(r[3].Fields, 18);
  EXPECT_EQ(r[4].RCol, 0);
  // The place a record moved from must be cleared, or the field would be counted twice.
  EXPECT_EQ(r[200].RCol, 0);
  // Compacting an already compact table leaves it in order, so the same table can be used again
  // for the name checks. Only names with text in them can clash.
  r[3].FldName = "FIRST   ";
  EXPECT_TRUE(CompactVbRecords(r, n));
  // Two list boxes, both unnamed, do not clash.
  r[1].FldName = r[3].FldName = "        ";
  EXPECT_FALSE(CompactVbRecords(r, n));
  r[2].FldName = "        ";
  EXPECT_FALSE(CompactVbRecords(r, n));
}

// A field of the scroll bar kind becomes an INTEGER, matching its 2 bytes, and the others become
// strings of their stored length. The button and the mouse region are left out: one stores 0 bytes
// and the other has no name. The type takes its name from the file, without folder or extension.
TEST(VbFiles, TheRecordDeclarationHoldsWhatTheDataRecordPacks) {
  formrt::FieldArray r(kVbRecords);
  struct F {
    int16_t type, len;
    const char* name;
    double low;
  } fields[] = {{formrt::kString, 20, "NAME    ", 0}, {formrt::kScroll, 40, "NOTE    ", 0}, {formrt::kLogic, 1, "OK      ", 0},
                {formrt::kList, 17, "CITY    ", 0}, {formrt::kHScroll, 2, "LEVEL   ", 0}, {formrt::kButton, 0, "GO      ", 0},
                {formrt::kMouse, 18, "        ", 0}, {formrt::kMulti, 4, "MEMO    ", 0}};
  int i = 0;
  for (const auto& f : fields) {
    ++i;
    r[size_t(i)].FType = f.type, r[size_t(i)].StorLen = f.len, r[size_t(i)].FldName = f.name;
    r[size_t(i)].Row = 1, r[size_t(i)].RCol = 1;
  }
  EXPECT_EQ(ConverterFieldCount(r), 8);
  EXPECT_EQ(ConverterRecordDeclaration("K:\\FORMS\\Cust.xyz", r, 8),
            "TYPE Cust\r\n"
            "    NAME     AS STRING * 20\r\n"
            "    NOTE     AS STRING * 40\r\n"
            "    OK       AS STRING * 1\r\n"
            "    CITY     AS STRING * 17\r\n"
            "    LEVEL    AS INTEGER\r\n"
            "    MEMO     AS STRING * 4\r\n"
            "END TYPE\r\n");
  // The records after the third still have rows, yet they are not counted. The count therefore
  // holds only for a table without gaps, which is what compaction leaves.
  r[3].Row = 0;
  EXPECT_EQ(ConverterFieldCount(r), 2) << "the count stops at the first record with no row";
}

class VbSave : public testmachine::TempMachine {
 protected:
  // A form of the given place in the 30-line VGA mode with three fields.
  VbState Paint(int top, int left, int width, int height) {
    // The mode comes first because the pixel positions depend on its cell height, and the form is
    // painted before the controls that lie on it. Record 3 is painted before record 2, so the
    // saved order shows that the record number decides and not the order of painting.
    VbState st;
    EXPECT_TRUE(SetVbScreenMode(3, st));
    st.Form.Top = int16_t(top), st.Form.Left = int16_t(left), st.Form.Width = int16_t(width), st.Form.Height = int16_t(height);
    st.Form.BackColor = 7;
    st.Form.Caption = "Customers";
    PaintVbForm(st);
    VbControlProps& c = st.Control;
    c.Top = int16_t(top + 2), c.Left = int16_t(left + 2), c.Height = 1, c.Width = 20, c.Visible = -1, c.BackColor = 15;
    c.RecordNo = 1;
    PaintVbControl("TextBox", "Name", st);
    c.RecordNo = 3;
    c.Top = int16_t(top + 4);
    PaintVbControl("CheckBox", "Member", st);
    c.RecordNo = 2;
    c.Top = int16_t(top + 6);
    PaintVbControl("CommandButton", "Save", st);
    return st;
  }
  FieldInfoG Record(const std::string& frm, int i) {
    // The definition file is a run of records of one fixed size, with the head at index 0 and the
    // fields from 1.
    return formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(frm.data()) + size_t(i) * formrt::kFieldInfoSize);
  }
};

// A form that fills the screen needs no place, so only the mode 8 and the 30 lines (0x1E) are
// stored and the four bytes after them stay 0. In the definition the head's place is 0 as well.
TEST_F(VbSave, AWholeScreenFormHasOnlyTheTwoModeBytes) {
  VbState st = Paint(1, 1, 80, 30);
  ASSERT_EQ(FinishVbForm("C:\\NEWFORM.XYZ", st), 0);
  std::string pcx = GetFile(c_ / "NEWFORM.PCX");
  // The header of a PCX file takes 128 bytes, so a larger file has picture data and the bytes read
  // at 84 are sure to exist.
  ASSERT_GT(pcx.size(), 128u);
  EXPECT_EQ(pcx.substr(84, 6), std::string("\x08\x1E\0\0\0\0", 6));
  std::string frm = GetFile(c_ / "NEWFORM.FRM");
  // Four records are the head and three fields.
  ASSERT_EQ(frm.size(), 4 * formrt::kFieldInfoSize);
  FieldInfoG head = Record(frm, 0);
  EXPECT_EQ(head.Fields, 3);
  EXPECT_EQ(head.StorLen, 20 + 0 + 1);
  EXPECT_EQ(head.Row, 0);
  EXPECT_EQ(head.LCol, 0);
  EXPECT_EQ(head.RCol, 0);
  EXPECT_EQ(head.Decimals, 0);
  EXPECT_EQ(head.Value, 8);
  EXPECT_EQ(head.Indexed, 16);
  EXPECT_EQ(Record(frm, 1).FldName, "Name    ");
  EXPECT_EQ(Record(frm, 2).FType, formrt::kButton);
  EXPECT_EQ(Record(frm, 3).FldName, "Member  ");
  // Name takes 20 bytes from position 1 and the button takes none, so Member starts at 21.
  EXPECT_EQ(Record(frm, 3).Fields, 21);
  EXPECT_EQ(GetFile(c_ / "NEWFORM.BI"), "TYPE NEWFORM\r\n    Name     AS STRING * 20\r\n    Member   AS STRING * 1\r\nEND TYPE\r\n");
}

// The first form starts at column 11, so x runs from 8 * 10 = 80 to 80 + 320 - 1 = 399. The two
// wide forms are both saved as columns 2 to 79, pixels 8 to 631, whether they were 79 or 80 cells
// wide.
TEST_F(VbSave, APartialFormSavesItsAreaAndAWideOneStartsAtColumnTwo) {
  struct Case {
    int top, left, width, height;
    int x1, x2, col;
  } cases[] = {{4, 11, 40, 12, 80, 399, 11}, {1, 1, 79, 20, 8, 631, 2}, {2, 1, 80, 28, 8, 631, 2}};
  for (const auto& c : cases) {
    Boot();
    VbState st = Paint(c.top, c.left, c.width, c.height);
    ASSERT_EQ(FinishVbForm("C:\\PART", st), 0);
    std::string pcx = GetFile(c_ / "PART.PCX");
    ASSERT_GT(pcx.size(), 128u);
    const int y1 = 16 * (c.top - 1), y2 = y1 + 16 * c.height - 1;
    // After the mode and line count come the top pixel row, low byte first, and the column. For
    // the first form the row is 16 * 3 = 48.
    std::string want = {char(8), char(30), char(y1 & 255), char(y1 >> 8), char(c.col), 0};
    EXPECT_EQ(pcx.substr(84, 6), want) << c.width;
    // The header keeps the right and bottom limits as 16-bit values, low byte first. The bytes are
    // made unsigned before joining, since a char above 127 could be negative and spoil the sum.
    int xmax = uint8_t(pcx[8]) | uint8_t(pcx[9]) << 8, ymax = uint8_t(pcx[10]) | uint8_t(pcx[11]) << 8;
    EXPECT_EQ(xmax, c.x2 - c.x1 - 1);
    EXPECT_EQ(ymax, y2 - y1 - 1);
    FieldInfoG head = Record(GetFile(c_ / "PART.FRM"), 0);
    EXPECT_EQ(head.Row, y1);
    EXPECT_EQ(head.LCol, c.col);
    EXPECT_EQ(head.Decimals, y2 - y1 + 1);
    EXPECT_EQ(head.RCol, (c.x2 - c.x1) / 8);
  }
}

// The folder name contains a dot, so the extension must be looked for after the last backslash
// only. Cutting at the first dot would put the files outside the folder, under the name MY.
TEST_F(VbSave, TheFilesGoBesideTheNameInItsOwnFolder) {
  std::filesystem::create_directory(d_ / "MY.DIR");
  VbState st = Paint(1, 1, 80, 30);
  ASSERT_EQ(FinishVbForm("D:\\MY.DIR\\CUST", st), 0);
  for (const char* f : {"CUST.PCX", "CUST.FRM", "CUST.BI"}) EXPECT_TRUE(std::filesystem::exists(d_ / "MY.DIR" / f)) << f;
  EXPECT_EQ(GetFile(d_ / "MY.DIR" / "CUST.BI").substr(0, 11), "TYPE CUST\r\n");
  // Exactly three entries also rules out a work file left behind under some other name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d_ / "MY.DIR"), {}), 3) << "no temporary left";
}

// With no record filled there is nothing to define or declare, so neither the definition nor the
// declaration is created, and the call still reports success.
TEST_F(VbSave, AFormWithoutFieldsWritesOnlyItsScreen) {
  VbState st;
  ASSERT_TRUE(SetVbScreenMode(1, st));
  st.Form.Top = 1, st.Form.Left = 1, st.Form.Width = 80, st.Form.Height = 25;
  PaintVbForm(st);
  ASSERT_EQ(FinishVbForm("C:\\EMPTY", st), 0);
  EXPECT_EQ(GetFile(c_ / "EMPTY.PCX").substr(84, 2), "\x05\x19");
  EXPECT_FALSE(std::filesystem::exists(c_ / "EMPTY.FRM"));
  EXPECT_FALSE(std::filesystem::exists(c_ / "EMPTY.BI"));
}

TEST_F(VbSave, AFailedWriteKeepsTheEarlierConversionWhole) {
  // The earlier conversion fills the screen and the later one covers only part of it, so any file
  // replaced by the failed attempt would differ from the copies kept here.
  VbState first = Paint(1, 1, 80, 30);
  ASSERT_EQ(FinishVbForm("C:\\KEEP", first), 0);
  const std::string pcx = GetFile(c_ / "KEEP.PCX"), frm = GetFile(c_ / "KEEP.FRM"), bi = GetFile(c_ / "KEEP.BI");
  // Room for the new screen, not for its form definition; then none at all.
  Boot();
  // The same form is saved once under another name to learn the size of its picture. The limits
  // can then be set so that the failure comes after the picture in one round and at once in the
  // other.
  VbState probe = Paint(2, 3, 60, 20);
  ASSERT_EQ(FinishVbForm("C:\\PROBE", probe), 0);
  const int64_t probe_size = int64_t(GetFile(c_ / "PROBE.PCX").size());
  // The probe's files are removed so that the count of three further down covers only the earlier
  // conversion.
  for (const char* f : {"PROBE.PCX", "PROBE.FRM", "PROBE.BI"}) std::filesystem::remove(c_ / f);
  for (int64_t room : {probe_size + 6 + 40, int64_t(0)}) {
    Boot();
    VbState again = Paint(2, 3, 60, 20);
    pc::dos::SetDriveRoom('C', room);
    EXPECT_NE(FinishVbForm("C:\\KEEP", again), 0) << room;
    // A room of -1 lifts the limit again, so the checks that follow run on a normal drive.
    pc::dos::SetDriveRoom('C', -1);
    EXPECT_EQ(GetFile(c_ / "KEEP.PCX"), pcx) << room;
    EXPECT_EQ(GetFile(c_ / "KEEP.FRM"), frm) << room;
    EXPECT_EQ(GetFile(c_ / "KEEP.BI"), bi) << room;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c_), {}), 3) << "no temporary left";
  }
  // A write-protected drive refuses at the first write, whatever room there is. The fault is taken
  // away before the file is read back.
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected);
  VbState locked = Paint(2, 3, 60, 20);
  EXPECT_NE(FinishVbForm("C:\\KEEP", locked), 0);
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::None);
  EXPECT_EQ(GetFile(c_ / "KEEP.FRM"), frm);
}

}  // namespace
