// Field blocks: the selection rules over a table of fields, copies and moves
// dragged by scripted pointer steps on the painted screen, and the field
// reordering both directly and through its dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "designer/designer_fixture.h"
#include "designer/fieldblock.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "routines/egadraw.h"
#include "routines/strtools.h"

namespace {

using namespace designer;
using namespace formrt;
namespace slot = formrt::slot;

// Each line is one step of the script, so the press and the release are seen by separate polls.
// The closing newline lets further steps be appended directly.
std::string Click(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\nmousedown left\nmouseup left\n";
}

// Builds a field placed by character cells. ScratchI holds the last row of a MULTI field, which
// starts as one row until a test raises it. The name may have at most eight characters, as the
// padding length is unsigned and would wrap.
FieldInfoG Cell(int16_t type, int16_t row, int16_t lcol, int16_t rcol, const char* name, int16_t len = 10) {
  FieldInfoG f;
  f.FType = type;
  f.Row = row;
  f.LCol = lcol;
  f.RCol = rcol;
  f.ScratchI = type == kMulti ? row : 0;
  f.StorLen = len;
  f.FldName = std::string(name) + std::string(8 - std::strlen(name), ' ');
  return f;
}
// The corners come in as x, y pairs, but Cell takes the row first, so y1 is passed as the row and
// x1 and x2 as the columns. y2 goes into ScratchI.
FieldInfoG Pixel(int16_t type, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* name) {
  FieldInfoG f = Cell(type, y1, x1, x2, name, 2);
  f.ScratchI = y2;
  return f;
}

class FieldBlocks : public DesignerTest {
 protected:
  // Starts the machine a second time, now with the script, and empties the shared field tables. It
  // therefore has to run before Add and before a test changes any setting.
  void Begin(const std::string& script) {
    Start(pc::Adapter::Vga, true, script);
    S(slot::kSnapOn) = 0;
    S(slot::kBlockBackground) = 1;
    Fld.assign(kMaxFieldsPlusOne, FieldInfoG{});
    FormulaStr.assign(kMaxFieldsPlusOne, "");
    HelpStr.assign(kMaxFieldsPlusOne, "");
    PasteBuf.assign(1, 0);
    MaskBuf.assign(1, 0);
    routines::FillRectG(0, 0, 639, 479, 3);
  }
  void Add(const FieldInfoG& f, const std::string& formula = "", const std::string& help = "") {
    // The count is raised first, so the first field goes into record 1 and record 0 remains the
    // header.
    size_t k = size_t(++Fld[0].Fields);
    Fld[k] = f;
    // The header's StorLen is the sum of the lengths of the fields, which the tool has to keep up
    // as it adds copies.
    Fld[0].StorLen = int16_t(Fld[0].StorLen + f.StorLen);
    FormulaStr[k] = formula;
    HelpStr[k] = help;
  }
  static constexpr size_t kMaxFieldsPlusOne = 201;
};

TEST(FieldsInside, CellsByTheirCellsPixelsByTheirPixelsAndNoEmptyRecords) {
  // Selection (80, 64)-(160, 100) with 16-pixel cells: columns 11 to 21,
  // rows 5 to 6 (row 7 holds y2 = 100 and is not inside).
  FieldArray fld(8);
  // The count takes in record 7, which is left empty, so the search does reach it and has to pass
  // over it.
  fld[0].Fields = 7;
  fld[1] = Cell(kString, 5, 11, 20, "IN");
  fld[2] = Cell(kString, 7, 11, 20, "LASTROW");     // its row contains y2
  fld[3] = Cell(kMulti, 5, 11, 20, "MULTIIN");
  fld[3].ScratchI = 6;
  fld[4] = Cell(kMulti, 5, 11, 20, "MULTIOUT");
  fld[4].ScratchI = 7;                               // its last row is outside
  fld[5] = Pixel(kHScroll, 90, 70, 150, 85, "BAR");
  // Column 10 is one to the left of the selection: x 80 lies in column 80 / 8 + 1 = 11.
  fld[6] = Cell(kString, 5, 10, 20, "LEFTOUT");
  // fld[7]: an empty record
  bool cells = false;
  EXPECT_EQ(FieldsInside(fld, 80, 64, 160, 100, 16, cells), (std::vector<int16_t>{1, 3, 5}));
  EXPECT_TRUE(cells);
  // Only the pixel field: no cell flag.
  EXPECT_EQ(FieldsInside(fld, 86, 65, 151, 90, 16, cells), (std::vector<int16_t>{5}));
  // The flag was true after the first call, so the search must clear it itself when it finds pixel
  // fields only.
  EXPECT_FALSE(cells);
  // A selection from the corner finds no record without a type or place.
  EXPECT_EQ(FieldsInside(fld, 0, 0, 60, 40, 16, cells), (std::vector<int16_t>{}));
  fld[7].FType = kButton;   // typed but with no place
  EXPECT_EQ(FieldsInside(fld, 0, 0, 60, 40, 16, cells), (std::vector<int16_t>{}));
}

TEST_F(FieldBlocks, TwoCopiesOfTwoFieldsAreFourNewUniquelyNamedFieldsWithFormulaAndHelp) {
  // Selected (80, 64)-(160, 100) from its top-left, grabbed at the lower
  // right; stamped with the pointer at (240, 160) and (320, 240): the block
  // lands 80 and 160 pixels right, 64 and 144 down, so 10 and 20 columns,
  // 4 and 9 rows.
  Begin(Click(80, 64) + "move 120 80\n" + Click(160, 100) +
        "move 200 130\nwait 2\nmove 240 160\nwait 2\nclick left\nwait 2\nmove 320 240\nwait 2\nclick left\nwait 2\n"
        "click right\nwait 2\n");
  Add(Cell(kString, 5, 11, 20, "STRING"), "A + 1", "the first");
  Add(Cell(kString, 6, 11, 20, "NAME"), "", "the second");
  Add(Cell(kString, 12, 11, 20, "OUTSIDE"));
  // An odd value that the tool's own snapping to cells would not leave behind, so finding 3 again
  // shows that it was restored.
  S(slot::kSnapX) = 3;
  S(slot::kFormChanged) = 0;
  // The second argument chooses the action: -1 copies, and 0, as in the next test, moves.
  ASSERT_TRUE(RunTool([] { CopyMoveFields(Fld, -1, PasteBuf, MaskBuf, FormulaStr, HelpStr); }));
  // Three fields and two copies of the two selected ones make 3 + 2 * 2 = 7; at ten bytes each the
  // lengths add up to 70.
  ASSERT_EQ(Fld[0].Fields, 7);
  EXPECT_EQ(Fld[0].StorLen, 70);
  struct Want {
    const char* name;
    int16_t row, lcol;
    const char* formula;
    const char* help;
  } want[] = {{"STRING2 ", 9, 21, "A + 1", "the first"},
              {"NAME2   ", 10, 21, "", "the second"},
              {"STRING3 ", 14, 31, "A + 1", "the first"},
              {"NAME3   ", 15, 31, "", "the second"}};
  // Copies are appended stamp by stamp in the order of their sources. STRING at row 5, column 11
  // goes to 5 + 4 = 9 and 11 + 10 = 21, then to 5 + 9 = 14 and 11 + 20 = 31.
  for (size_t i = 0; i < 4; ++i) {
    const FieldInfoG& f = Fld[4 + i];
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(f.FldName, want[i].name);
    EXPECT_EQ(f.Row, want[i].row);
    EXPECT_EQ(f.LCol, want[i].lcol);
    EXPECT_EQ(f.RCol, want[i].lcol + 9);
    EXPECT_EQ(FormulaStr[4 + i], want[i].formula);
    EXPECT_EQ(HelpStr[4 + i], want[i].help);
  }
  EXPECT_EQ(Fld[1].Row, 5) << "the sources stay";
  EXPECT_EQ(Fld[1].FldName, "STRING  ");
  EXPECT_NE(S(slot::kFormChanged), 0);
  EXPECT_EQ(S(slot::kSnapX), 3) << "the cell snap is taken back";
  EXPECT_EQ(PasteBuf.size(), 1u);
  EXPECT_EQ(S(slot::kPasteIsImage), 0);
}

TEST_F(FieldBlocks, AMoveShiftsCellFieldsByCellsAndScrollBarsWithTheirThumbs) {
  // Selected (196, 140)-(310, 230), grabbed at the lower right, let go with
  // the pointer one cell right and down of the snapped corner (312, 224).
  Begin(Click(196, 140) + "move 250 180\n" + Click(310, 230) +
        "move 316 232\nwait 2\nmove 320 240\nwait 2\nclick left\nwait 2\n");
  Add(Cell(kString, 10, 26, 30, "CELL"));
  FieldInfoG h = Pixel(kHScroll, 200, 200, 300, 215, "HBAR");
  // The thumb's place is an x for a horizontal bar and a y for a vertical one, so a move must
  // shift it by the matching distance.
  h.RelHandle = 250;
  Add(h);
  FieldInfoG v = Pixel(kVScroll, 280, 150, 295, 198, "VBAR");
  v.RelHandle = 170;
  Add(v);
  ASSERT_TRUE(RunTool([] { CopyMoveFields(Fld, 0, PasteBuf, MaskBuf, FormulaStr, HelpStr); }));
  EXPECT_EQ(Fld[0].Fields, 3) << "a move adds no field";
  EXPECT_EQ(Fld[1].Row, 11);
  EXPECT_EQ(Fld[1].LCol, 27);
  EXPECT_EQ(Fld[1].RCol, 31);
  // One cell is 8 pixels across and 16 down, so x goes from 200 to 208, y from 200 to 216 and the
  // thumb from 250 to 258.
  EXPECT_EQ(Fld[2].LCol, 208);
  EXPECT_EQ(Fld[2].RCol, 308);
  EXPECT_EQ(Fld[2].Row, 216);
  EXPECT_EQ(Fld[2].ScratchI, 231);
  EXPECT_EQ(Fld[2].RelHandle, 258) << "the thumb moves across with its bar";
  EXPECT_EQ(Fld[3].Row, 166);
  EXPECT_EQ(Fld[3].RelHandle, 186) << "the thumb moves down with its bar";
  EXPECT_EQ(Fld[2].FldName, "HBAR    ") << "a moved field keeps its name";
}

TEST_F(FieldBlocks, ACancelledSelectionChangesNoField) {
  Begin("move 100 100\nmousedown right\nmouseup right\n");
  Add(Cell(kString, 7, 13, 20, "ONE"));
  // Filled beforehand, so that the size of 1 at the end shows the buffer was emptied even though
  // nothing was selected.
  PasteBuf.assign(50, 7);
  S(slot::kFormChanged) = 0;
  ASSERT_TRUE(RunTool([] { CopyMoveFields(Fld, -1, PasteBuf, MaskBuf, FormulaStr, HelpStr); }));
  EXPECT_EQ(Fld[0].Fields, 1);
  EXPECT_EQ(Fld[1].Row, 7);
  EXPECT_EQ(S(slot::kFormChanged), 0);
  EXPECT_EQ(PasteBuf.size(), 1u) << "the paste buffer is emptied all the same";
}

TEST_F(FieldBlocks, CopyingPastTheLastFieldStopsWithEndOfForm) {
  Begin(Click(80, 64) + "move 120 80\n" + Click(160, 100) +
        "move 200 130\nwait 2\nmove 240 160\nwait 2\nclick left\nwait 9\npress Enter\nwait 9\n");
  Add(Cell(kString, 5, 11, 20, "ONE"));
  Add(Cell(kString, 6, 11, 20, "TWO"));
  // Brings the count to 199, which leaves a single free record. The fillers sit on row 20, outside
  // the selection, and are not copied.
  for (int k = 3; k <= 199; ++k) Add(Cell(kString, 20, 11, 20, "FILL"));
  ASSERT_TRUE(RunTool([] { CopyMoveFields(Fld, -1, PasteBuf, MaskBuf, FormulaStr, HelpStr); }));
  // The limit is met in the middle of a stamp: the copy of ONE stays as field 200, and the
  // script's Enter answers the message shown for TWO.
  EXPECT_EQ(Fld[0].Fields, 200) << "the first copy fits, the second is refused";
  EXPECT_EQ(Fld[200].FldName, "ONE2    ");
  EXPECT_EQ(Fld[200].Row, 9);
}

TEST(MoveFieldBefore, FiveBeforeTwoAndTheBlankLastEntryMeaningTheEnd) {
  auto make = [](FieldArray& fld, std::vector<std::string>& formula, std::vector<std::string>& help) {
    fld.assign(7, FieldInfoG{});
    formula.assign(7, "");
    help.assign(7, "");
    fld[0].Fields = 6;
    for (int k = 1; k <= 6; ++k) {
      fld[size_t(k)].FldName = "F" + std::to_string(k) + "      ";
      formula[size_t(k)] = "f" + std::to_string(k);
      help[size_t(k)] = "h" + std::to_string(k);
    }
  };
  // Returns the field numbers in their new order and checks on the way that each formula and help
  // text has moved with its field.
  auto order = [](const FieldArray& fld, const std::vector<std::string>& formula,
                  const std::vector<std::string>& help) {
    std::string s;
    for (int k = 1; k <= 6; ++k) {
      std::string n = fld[size_t(k)].FldName.substr(1, 1);
      EXPECT_EQ(formula[size_t(k)], "f" + n);
      EXPECT_EQ(help[size_t(k)], "h" + n);
      s += n;
    }
    return s;
  };
  struct Case {
    // k is the field to move and j its position in the list once k has been taken out. With 2 and
    // 6 the list left is 13456, so position 6 is the end and gives 134562. A j beyond that also
    // means the end, and a k that is no field changes nothing.
    int16_t k, j;
    const char* order;
  } cases[] = {{5, 2, "152346"}, {2, 6, "134562"}, {1, 1, "123456"}, {6, 1, "612345"}, {3, 9, "124563"},
               {0, 2, "123456"}, {7, 2, "123456"}};
  for (const Case& c : cases) {
    FieldArray fld;
    std::vector<std::string> formula, help;
    make(fld, formula, help);
    MoveFieldBefore(fld, formula, help, c.k, c.j);
    EXPECT_EQ(order(fld, formula, help), c.order) << c.k << " before " << c.j;
  }
}

TEST_F(FieldBlocks, TheRearrangeDialogMovesTheChosenFieldBeforeTheSecondChoice) {
  // Field 5 chosen (four steps down), then field 2 of the shortened list.
  Begin("wait 9\nshot fieldblock-rearrange\npress Down\npress Down\npress Down\npress Down\nwait 2\npress Enter\n"
        "wait 9\nshot fieldblock-rearrange-insert\npress Up\npress Up\npress Up\nwait 2\npress Enter\nwait 9\npress Esc\nwait 9\n");
  // All six share one place, since only their order matters here.
  for (const char* n : {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"}) Add(Cell(kString, 3, 1, 5, n));
  S(slot::kFormChanged) = 0;
  // The dialog goes on after a move, so the script needs the last Esc to end it. Without that the
  // script would run out and RunTool would return false.
  ASSERT_TRUE(RunTool([] { RearrangeFields(Fld, FormulaStr, HelpStr); }));
  std::string names;
  for (int k = 1; k <= 6; ++k) names += routines::TrimBlank(Fld[size_t(k)].FldName) + " ";
  EXPECT_EQ(names, "ONE FIVE TWO THREE FOUR SIX ");
  EXPECT_NE(S(slot::kFormChanged), 0);
}

}  // namespace
