// Field definition: the list operations of the placement loop (offsets,
// insert, delete, the area Clear on Delete wipes, the typed field number),
// the type dialog and the reset of a field whose type changes, the related
// form reader, and the loop itself run with scripted keys and clicks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "designer/fieldattr.h"
#include "designer/fieldtype.h"
#include "designer/getdefs.h"
#include "designer_fixture.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace {

namespace fs = std::filesystem;
using formrt::FieldInfoG;
namespace slot = formrt::slot;
using namespace formrt;  // field type names

// A form as the list routines take it: entry 0 of fld is a header whose Fields holds the count,
// and fields start at 1. The formula and help vectors use the same numbers, so a shift must move
// all three together. With 201 entries, field 200 is the last that fits.
struct Form {
  formrt::FieldArray fld = formrt::FieldArray(201, designer::BlankFieldInfo());
  std::vector<std::string> formula = std::vector<std::string>(201), help = std::vector<std::string>(201);
  int16_t num = 0;
  // n text fields on rows 1 to n, named F1.., each with its own formula and help.
  explicit Form(int n = 0) {
    for (int i = 1; i <= n; ++i) {
      // Field i is i + 1 columns wide and stores as many bytes, so no two fields have the same
      // length and a wrong shift shows in the offsets as well as in the names. F1 takes 2 bytes,
      // F2 takes 3.
      FieldInfoG& f = fld[size_t(i)];
      f.FType = kString;
      f.Row = int16_t(i);
      f.LCol = 1;
      f.RCol = int16_t(i + 1);
      f.StorLen = int16_t(i + 1);
      f.FldName = "F" + std::to_string(i);
      f.FldName.resize(8, ' ');
      formula[size_t(i)] = "formula " + std::to_string(i);
      help[size_t(i)] = "help " + std::to_string(i);
    }
    // The count is kept twice, in the header record and in num, and both must agree before the
    // routines run. RecomputeOffsets then fills Fields of the real records, where it means the
    // starting offset and not a count.
    fld[0].Fields = num = int16_t(n);
    designer::RecomputeOffsets(fld, num);
  }
  // Names are padded with blanks to eight characters. Three are enough to tell the fields apart,
  // and the third is still a blank for F1 to F9, hence the expected "F1 ".
  std::string Name(int i) const { return fld[size_t(i)].FldName.substr(0, 3); }
};

// ---- The list ---------------------------------------------------------------------

TEST(FieldList, OffsetsRunOnFromOneByEachFieldsLength) {
  Form f(4);  // lengths 2, 3, 4, 5
  // Each offset is the one before plus that field's length: 1, then 1 + 2 = 3, 3 + 3 = 6 and 6 + 4
  // = 10.
  EXPECT_EQ(f.fld[1].Fields, 1);
  EXPECT_EQ(f.fld[2].Fields, 3);
  EXPECT_EQ(f.fld[3].Fields, 6);
  EXPECT_EQ(f.fld[4].Fields, 10);
}

TEST(FieldList, InsertShiftsRecordsFormulasAndHelpAndRecomputesOffsets) {
  Form f(3);
  ASSERT_TRUE(designer::InsertField(2, f.num, f.fld, f.formula, f.help));
  EXPECT_EQ(f.num, 4);
  EXPECT_EQ(f.fld[0].Fields, 4);
  EXPECT_EQ(f.Name(1), "F1 ");
  FieldInfoG blank = designer::BlankFieldInfo();
  blank.Fields = 3;  // its offset: right after field 1
  // Comparing the packed bytes checks the whole record at once. Only the offset may differ from a
  // blank record, which is why it is set by hand above.
  EXPECT_EQ(formrt::PackFieldInfo(f.fld[2]), formrt::PackFieldInfo(blank));
  EXPECT_EQ(f.formula[2], "");
  EXPECT_EQ(f.help[2], "");
  EXPECT_EQ(f.Name(3), "F2 ");
  EXPECT_EQ(f.formula[3], "formula 2");
  EXPECT_EQ(f.help[4], "help 3");
  // The blank field has no length: field 2 (now 3) starts where it stood.
  EXPECT_EQ(f.fld[3].Fields, 3);
  // Old field 2 is three bytes long and still starts at 3, so old field 3 stays at 6. Inserting a
  // blank field moves numbers but no offsets.
  EXPECT_EQ(f.fld[4].Fields, 6);
}

TEST(FieldList, InsertIntoAFullFormMovesNothing) {
  Form f(200);
  // Field 200 is the record that a shift would push off the end of the list, so its bytes are kept
  // to prove that the refusal comes before anything has moved.
  const auto before = formrt::PackFieldInfo(f.fld[200]);
  EXPECT_FALSE(designer::InsertField(5, f.num, f.fld, f.formula, f.help));
  EXPECT_EQ(f.num, 200);
  EXPECT_EQ(formrt::PackFieldInfo(f.fld[200]), before);
  EXPECT_EQ(f.formula[5], "formula 5");
}

TEST(FieldList, DeleteShiftsDownBlanksTheLastAndKeepsTheNumberInRange) {
  Form f(3);
  // The field number is passed as a variable because DeleteField may lower it. After deleting 2 of
  // 3 it stays 2, which now names the old field 3.
  int16_t no = 2;
  designer::DeleteField(no, f.num, f.fld, f.formula, f.help);
  EXPECT_EQ(no, 2);
  EXPECT_EQ(f.num, 2);
  EXPECT_EQ(f.fld[0].Fields, 2);
  EXPECT_EQ(f.Name(2), "F3 ");
  EXPECT_EQ(f.formula[2], "formula 3");
  EXPECT_EQ(f.help[2], "help 3");
  // F3 moves up behind F1, whose two bytes end at 2, so its offset falls from 6 to 3.
  EXPECT_EQ(f.fld[2].Fields, 3) << "offsets recomputed";
  EXPECT_EQ(f.formula[3], "");
  EXPECT_EQ(formrt::PackFieldInfo(f.fld[200]), formrt::PackFieldInfo(designer::BlankFieldInfo()));

  no = 2;  // the last field: the number falls back to the new last one
  designer::DeleteField(no, f.num, f.fld, f.formula, f.help);
  EXPECT_EQ(no, 1);
  // Deleting the only field leaves the number at 1 although the count is 0: the number never drops
  // to 0, which is the header's place.
  no = 1;
  designer::DeleteField(no, f.num, f.fld, f.formula, f.help);
  EXPECT_EQ(no, 1);
  EXPECT_EQ(f.num, 0);
  EXPECT_EQ(f.fld[0].Fields, 0);
}

TEST(FieldList, TypedFieldNumbersStayBetweenOneAndTheNextNewField) {
  // The upper limit is one past the last field, so 9 in a form of 5 becomes 6, but never above 200
  // even when the count says 250. Zero, negative numbers and text that is no number become 1, and
  // 2.6 rounds to 3.
  const struct {
    const char* text;
    int16_t num_fields, want;
  } cases[] = {{"  3", 5, 3}, {"  0", 5, 1}, {"-12", 5, 1}, {"  9", 5, 6}, {"abc", 5, 1},
               {"999", 250, 200}, {"200", 199, 200}, {"  6", 5, 6}, {"2.6", 5, 3}};
  for (const auto& c : cases) EXPECT_EQ(designer::TypedFieldNumber(c.text, c.num_fields), c.want) << c.text;
}

class FieldScreen : public DesignerTest {};

TEST_F(FieldScreen, TheAreaOfAFieldCoversAllItsCellsOrItsPixelBox) {
  FieldInfoG f = designer::BlankFieldInfo();
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_FALSE(designer::FieldArea(f, x1, y1, x2, y2)) << "a field without a place";
  // A text field counts in cells of 8 by 16 pixels, from 1. Column 5 starts at (5 - 1) * 8 = 32,
  // column 14 ends at 14 * 8 - 1 = 111, row 3 starts at 32, and the last row, 6, taken from
  // ScratchI, ends at 6 * 16 - 1 = 95.
  f.FType = kMulti;
  f.Row = 3, f.LCol = 5, f.RCol = 14, f.ScratchI = 6;
  ASSERT_TRUE(designer::FieldArea(f, x1, y1, x2, y2));
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({32, 32, 111, 95}));
  // ScratchI still holds 6 here, but a string does not use it as a last row, so the area ends with
  // row 3 at 3 * 16 - 1 = 47.
  f.FType = kString;
  ASSERT_TRUE(designer::FieldArea(f, x1, y1, x2, y2));
  EXPECT_EQ(y2, 47) << "one row only";
  f.FType = kButton;
  // A button keeps pixels in the same members: Row is the top, LCol the left edge, RCol the right
  // edge and ScratchI the bottom. They pass through without conversion to cells.
  f.Row = 100, f.LCol = 200, f.RCol = 260, f.ScratchI = 130;
  ASSERT_TRUE(designer::FieldArea(f, x1, y1, x2, y2));
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({200, 100, 260, 130}));
  f.RCol = 3000;  // a damaged record stays on the screen
  ASSERT_TRUE(designer::FieldArea(f, x1, y1, x2, y2));
  EXPECT_EQ(x2, 639);
}

// ---- The type dialog and the reset --------------------------------------------------

TEST_F(FieldScreen, TheTypeDialogPreselectsTheStoredTypeAndGivesBackTheChosenOne) {
  const auto d = designer::FieldTypeDialogItems(7);
  ASSERT_EQ(d.size(), 31u);
  EXPECT_EQ(d[0].Text, "Select Field Type");
  EXPECT_EQ(d[3].Text, "Current Field#: 7");
  EXPECT_EQ(d[3].Row, 16);
  EXPECT_EQ(d[1].Row, 2 * 16 - 8 - 1);
  EXPECT_EQ(d[2].Group, designer::kDlgCancelGroup);
  EXPECT_EQ(d[4].Text, "String");
  EXPECT_EQ(d[4].HotKey, 1);
  // PickType works out its click positions from this same layout, so a change to these rows and
  // columns must be carried over there too.
  EXPECT_EQ(std::vector<int>({d[10].Row, d[10].Col}), std::vector<int>({13, 4})) << "Logical";
  EXPECT_EQ(std::vector<int>({d[20].Row, d[20].Col}), std::vector<int>({10, 28})) << "Social Security";
  EXPECT_EQ(std::vector<int>({d[25].Row, d[25].Col}), std::vector<int>({17, 28})) << "Scroll Bar";
  EXPECT_EQ(d[19].Wide, 8);
  EXPECT_EQ(d[16].HotKey, 11);
  for (size_t e = 4; e <= 25; ++e) EXPECT_EQ(d[e].Group, 1) << e;
  EXPECT_EQ(d[29].Text, "Special");

  // Stored numbers outside the list (0, 99, -3) preselect String. Both scroll bar types share
  // element 25, which gives back kHScroll; the direction is settled later by the shape of the box
  // that is drawn.
  const struct {
    int16_t stored;
    size_t element;
    int16_t chosen;
  } cases[] = {{0, 4, kString}, {kInteger, 11, kInteger}, {kRelate, 21, kRelate}, {kHScroll, 25, kHScroll},
               {kVScroll, 25, kHScroll}, {kMouse, 23, kMouse}, {99, 4, kString}, {-3, 4, kString}};
  for (const auto& c : cases) {
    auto r = designer::FieldTypeResponses(12, c.stored);
    // The chosen option is the response that holds "O". Feeding the responses straight back into
    // ChosenFieldType shows what accepting the dialog unchanged would return.
    EXPECT_EQ(r[c.element], "O") << c.stored;
    EXPECT_EQ(r[3], " 12");
    EXPECT_EQ(designer::ChosenFieldType(r), c.chosen) << c.stored;
  }
}

TEST_F(FieldScreen, AChangeOfTypeClearsTheFieldButNotAScrollBarTurned) {
  // A reset needs an old type that differs from the new one. Type 0 has nothing to clear, and the
  // two scroll bar types count as one, so turning a bar keeps its formula and help.
  const struct {
    int16_t old_type, new_type;
    bool reset;
  } cases[] = {{kInteger, kString, true}, {kString, kString, false}, {kVScroll, kHScroll, false},
               {kHScroll, kVScroll, false}, {kMouse, kButton, true}, {0, kInteger, false}};
  for (const auto& c : cases) {
    Form f(2);
    f.fld[2].FType = c.old_type;
    EXPECT_EQ(designer::ResetOnTypeChange(2, c.new_type, f.fld, f.formula, f.help), c.reset) << c.old_type;
    // Field 2 of the form starts with RCol 3, so a zero here can only come from the reset. Field 1
    // is checked below to show that the neighbour is left alone.
    EXPECT_EQ(f.fld[2].RCol == 0, c.reset);
    EXPECT_EQ(f.formula[2].empty(), c.reset);
    EXPECT_EQ(f.help[2].empty(), c.reset);
    EXPECT_EQ(f.formula[1], "formula 1");
  }
}

TEST(FieldTypes, FixedWidthsAndTheTypesARelationCanReach) {
  // Entry t - 1 belongs to type t, and 0 means that the width is not fixed. Type 7 is one column
  // wide, types 13, 14 and 16 are ten, type 15 is fourteen and type 17 is eleven.
  const int16_t fixed[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 10, 10, 14, 10, 11, 0, 0, 0, 0, 0, 0};
  for (int16_t t = 1; t <= 23; ++t) EXPECT_EQ(designer::FixedFieldWidth(t), fixed[t - 1]) << t;
  for (int16_t t : {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19}) EXPECT_TRUE(designer::RelatableType(t)) << t;
  for (int16_t t : {0, 5, 6, 18, 20, 21, 22, 23, 24, -1}) EXPECT_FALSE(designer::RelatableType(t)) << t;
}

// ---- Related forms ---------------------------------------------------------------------

class RelatedForms : public DesignerTest {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array. The
    // directory is made and root_ set before the base set-up, so that Configure has a path to give
    // to drive C.
    char tmpl[] = "/tmp/getdefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    DesignerTest::SetUp();
  }
  void TearDown() override {
    // With an error code, remove_all reports a failure instead of throwing out of the clean-up.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Configure(pc::Config& c) override { c.drives['C'] = root_.string(); }
  // Builds one packed record as it stands in a form file. For the first record of a file, fields
  // is the number of records that follow; for a relational field, scratch is the type it behaves
  // as.
  static std::string Rec(int16_t fields, int16_t type, const std::string& name, int16_t scratch = 0) {
    FieldInfoG f = designer::BlankFieldInfo();
    f.Fields = fields;
    f.FType = type;
    f.FldName = name;
    f.ScratchI = scratch;
    auto b = formrt::PackFieldInfo(f);
    return std::string(b.begin(), b.end());
  }
  void File(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  fs::path root_;
};

TEST_F(RelatedForms, OnlyFieldsThatCanBeRelatedAreOfferedAndReadsStopAtTheFile) {
  // The header announces four records, and the bytes after them must not be read as a fifth. NOTES
  // and OK are skipped but still counted, so LINK keeps number 3, its place in the form and not in
  // the list.
  File("CUST.FRM", Rec(4, 0, "") + Rec(0, kInteger, "QTY") + Rec(0, kMulti, "NOTES") +
                       Rec(0, kRelate, "LINK", kUSDate) + Rec(0, kButton, "OK") + "\rHtrailing");
  std::vector<designer::RelatedField> f;
  ASSERT_TRUE(designer::ReadRelatedFields("C:\\CUST.FRM", f));
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].name, "QTY     ");
  EXPECT_EQ(f[0].number, 1);
  EXPECT_EQ(f[0].type, kInteger);
  EXPECT_EQ(f[1].number, 3);
  EXPECT_EQ(f[1].type, kUSDate) << "a relational field counts as the type it behaves as";

  // A header that claims more records than the file holds: only those there are read.
  File("SHORT.FRM", Rec(30000, 0, "") + Rec(0, kString, "ONE"));
  ASSERT_TRUE(designer::ReadRelatedFields("C:\\SHORT.FRM", f));
  ASSERT_EQ(f.size(), 1u);
  // A negative count is read as a form without fields: the call succeeds, and the entry left in f
  // by the file before is cleared. A file too short for a header, or one that does not exist,
  // fails and leaves the list empty as well.
  File("NEG.FRM", Rec(-5, 0, "") + Rec(0, kString, "ONE"));
  ASSERT_TRUE(designer::ReadRelatedFields("C:\\NEG.FRM", f));
  EXPECT_TRUE(f.empty());
  File("TINY.FRM", "abc");
  EXPECT_FALSE(designer::ReadRelatedFields("C:\\TINY.FRM", f));
  EXPECT_FALSE(designer::ReadRelatedFields("C:\\NONE.FRM", f));
  EXPECT_TRUE(f.empty());
}

// ---- The placement loop ---------------------------------------------------------------

// Where an option of the type dialog and its OK button are on the VGA screen.
std::string PickType(int16_t type) {
  size_t e = size_t(type >= kHScroll ? 25 : type + 3);
  // Maps the element to its row in the dialog's two columns, following the gaps between the
  // groups. An integer is element 11, so row 14 in the left column, which gives x = 168 and y =
  // 167 + 9 * 16 = 311. The second click is the OK button.
  int row = e <= 9 ? int(e) + 1 : e <= 14 ? int(e) + 3 : e <= 20 ? int(e) - 10 : int(e) - 8;
  int col = e <= 14 ? 4 : 28;
  int x = (col - 4) * 8 + 168, y = 167 + (row - 5) * 16;
  return "click left " + std::to_string(x) + " " + std::to_string(y) + "\nclick left 383 114\nwait 1\n";
}

// Runs the whole command against a scripted machine. The script supplies the input and names the
// screens to keep, Run drives GetDefs with it, and Shot reads a kept screen back afterwards. After
// Run, fld_no holds the field number the loop ended on.
class Placement : public DesignerTest {
 protected:
  // Runs GetDefs from field no over the form with the script; false when the
  // script ran out before the command ended.
  bool Run(const std::string& script, Form& f, int16_t no, const std::function<void()>& prepare = {}) {
    Start(pc::Adapter::Vga, true, script);
    // This has to follow Start, so that the settings and pixels it puts in place belong to the
    // machine that GetDefs then runs on.
    if (prepare) prepare();
    fld_no = no;
    try {
      designer::GetDefs(fld_no, f.num, f.formula, f.help, f.fld);
    } catch (const pc::MachineStop&) {
      return false;
    }
    return true;
  }
  screentext::Planes Shot(const std::string& name) {
    pc::RawDump d;
    EXPECT_TRUE(pc::ReadRawDump(::testing::TempDir() + name + ".raw", d)) << name;
    return screentext::FromDump(d);
  }
  int16_t fld_no = 0;
};

TEST_F(Placement, StringIntegerAndDateGetTheirLengthsAndOffsets) {
  Form f;
  // Enter on the type dialog takes the preselected String. Nine steps to the right widen one
  // column to ten; the next Enter ends the stretch and the last accepts the attributes. Home
  // brings the cursor back to column 1 before each new row.
  const std::string script =
      // A STRING from row 2, stretched to ten columns.
      "press Down\npress Enter\nwait 1\npress Enter\nwait 1\n"
      "press Right\npress Right\npress Right\npress Right\npress Right\npress Right\npress Right\npress Right\n"
      "press Right\npress Enter\nwait 1\npress Enter\nwait 1\n"
      // An INTEGER on the next row, a USDATE below it.
      "press Home\npress Down\npress Enter\nwait 1\n" + PickType(kInteger) + "press Enter\nwait 1\npress Enter\nwait 1\n" +
      "press Home\npress Down\npress Enter\nwait 1\n" + PickType(kUSDate) + "press Enter\nwait 1\npress Enter\nwait 1\n" +
      "shot placed\npress Esc\n";
  ASSERT_TRUE(Run(script, f, 1));
  ASSERT_EQ(f.num, 3);
  ASSERT_EQ(f.fld[0].Fields, 3);
  // Stored length and width on the screen are separate: the date shows ten columns but stores two
  // bytes. The offsets follow the stored lengths: 1, 1 + 10 = 11, 11 + 2 = 13.
  const int16_t types[] = {kString, kInteger, kUSDate}, lens[] = {10, 2, 2}, offsets[] = {1, 11, 13},
                rcols[] = {10, 1, 10};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(f.fld[size_t(i)].FType, types[i - 1]) << i;
    EXPECT_EQ(f.fld[size_t(i)].StorLen, lens[i - 1]) << i;
    EXPECT_EQ(f.fld[size_t(i)].Fields, offsets[i - 1]) << i;
    EXPECT_EQ(f.fld[size_t(i)].Row, i + 1) << i;
    EXPECT_EQ(f.fld[size_t(i)].LCol, 1) << i;
    EXPECT_EQ(f.fld[size_t(i)].RCol, rcols[i - 1]) << i;
  }
  EXPECT_EQ(fld_no, 4);
  EXPECT_NE(S(slot::kFormChanged), 0);
  // The panel offers field 4, the cursor at the end of the date.
  auto p = Shot("placed");
  // The panel's title line while it stands at the bottom, in pixels: with 30 text lines it is (30
  // - 9) * 16 = 336. The cursor's row and column are shown three and four lines further down.
  const int y = (S(slot::kTextLines) - 8 - 1) * 16;
  EXPECT_EQ(screentext::TextAt(p, y, 17, 48, 0, 16), "  Move the cursor to the beginning of Field#   4");
  EXPECT_EQ(screentext::TextAt(p, y + 3 * 16, 63, 2, 0, 16), " 4");
  EXPECT_EQ(screentext::TextAt(p, y + 4 * 16, 63, 2, 0, 16), "10");
}

TEST_F(Placement, TwoReleasesFiveTicksApartDefineAFieldSixApartDoNot) {
  for (int gap : {5, 6}) {
    SCOPED_TRACE(gap);
    Form f;
    // The first Esc closes the dialog if the clicks opened one, and the second ends the loop.
    // Without a dialog the first is already enough.
    const std::string script = "click left 100 100\nwait " + std::to_string(gap) +
                               "\nclick left 100 100\nwait 1\nshot clicks\npress Esc\nwait 1\npress Esc\n";
    Run(script, f, 1);
    auto p = Shot("clicks");
    bool dialog = false;
    for (int y = 0; y < 480 && !dialog; ++y)
      dialog = screentext::TextAt(p, y, 34, 17, 0, 16) == "Select Field Type";
    EXPECT_EQ(dialog, gap == 5);
    EXPECT_EQ(f.num, 0);
  }
}

TEST_F(Placement, InsAndDelMoveRecordsFormulasAndHelpAndClearOnDeleteWipesTheCells) {
  Form f(3);
  // Field 2 of the picture: cells drawn in colour 4.
  auto run = [&](const std::string& script) {
    return Run(script, f, 2, [&] {
      S(slot::kClearOnDelete) = -1;
      // Three colours tell the cases apart: 4 for cells not wiped, 1 for cells wiped, and 0 for
      // the untouched screen just right of the field.
      S(slot::kBlockBackground) = 1;
      routines::FillRectG(0, 16, 23, 31, 4);
    });
  };
  // Ins at field 2, "+" to the old field 2 (now 3), Del: fields 1 and 3 stay.
  ASSERT_TRUE(run("press Ins\npress +\nwait 1\nshot before\npress Del\nwait 1\npress Esc\n"));
  ASSERT_EQ(f.num, 3);
  EXPECT_EQ(f.Name(1), "F1 ");
  EXPECT_EQ(f.fld[2].RCol, 0) << "the inserted blank field";
  EXPECT_EQ(f.formula[2], "");
  EXPECT_EQ(f.Name(3), "F3 ");
  EXPECT_EQ(f.formula[3], "formula 3");
  EXPECT_EQ(f.help[3], "help 3");
  EXPECT_EQ(f.fld[3].Fields, 3) << "offsets follow the blank field";
  EXPECT_EQ(fld_no, 3);
  EXPECT_EQ(S(slot::kFormChanged), 1);
  // F2 stood at row 2, columns 1 to 3: cleared in the background colour.
  EXPECT_EQ(routines::GetPixelColor(0, 16), 1);
  EXPECT_EQ(routines::GetPixelColor(23, 31), 1);
  EXPECT_EQ(routines::GetPixelColor(24, 16), 0);
  // The tones of the two keys.
  EXPECT_EQ(TonesSince(0), std::vector<double>({500, 1000, 1000, 500}));
}

TEST_F(Placement, InsOnTheLastFieldAndDelPastItDoNothing) {
  Form f(2);
  // From field 2 of 2, "+" goes to the free number 3, where Del finds no field. "-" returns to 2,
  // where Ins has no effect because it is the last field. The form must not be marked as changed
  // either.
  ASSERT_TRUE(Run("press +\npress Del\npress -\npress Ins\npress Esc\n", f, 2));
  EXPECT_EQ(f.num, 2);
  EXPECT_EQ(f.Name(2), "F2 ");
  EXPECT_EQ(S(slot::kFormChanged), 0);
}

TEST_F(Placement, TabTakesATypedFieldNumber) {
  Form f(5);
  ASSERT_TRUE(Run("press Tab\ntype \"4\"\npress Enter\nwait 1\nshot four\npress Tab\ntype \"77\"\npress Enter\n"
                  "wait 1\nshot six\npress Esc\n",
                  f, 1));
  EXPECT_EQ(fld_no, 6);
  const int y = (S(slot::kTextLines) - 8 - 1) * 16;
  EXPECT_EQ(screentext::TextAt(Shot("four"), y, 62, 3, 0, 16), "  4");
  EXPECT_EQ(screentext::TextAt(Shot("six"), y, 62, 3, 0, 16), "  6");
}

TEST_F(Placement, TheCursorKeysStayOnTheGridAndThePanelKeepsAwayFromTheCursor) {
  Form f;
  // End and PgDn reach the last column and row; the Right and Down after them would leave the grid
  // if the loop did not hold the cursor.
  ASSERT_TRUE(Run("press End\npress PgDn\npress Right\npress Down\nwait 1\nshot corner\npress Esc\n", f, 1));
  auto p = Shot("corner");
  // The cursor in the last cell (80, 30): the panel moved to the top.
  EXPECT_EQ(screentext::TextAt(p, 3 * 16, 17, 48, 0, 16), "  Move the cursor to the beginning of Field#   1");
  EXPECT_EQ(screentext::TextAt(p, 6 * 16, 63, 2, 0, 16), "30");
  EXPECT_EQ(screentext::TextAt(p, 7 * 16, 63, 2, 0, 16), "80");
}

TEST_F(Placement, ACancelledNewFieldIsNotCounted) {
  Form f(1);
  // Enter, String, a stretch accepted, then Esc in the attributes dialog.
  ASSERT_TRUE(Run("press Down\npress Enter\nwait 1\npress Enter\nwait 1\npress Enter\nwait 1\npress Esc\nwait 1\n"
                  "press Esc\n",
                  f, 2));
  // The type and width were already accepted when Esc came, so the record had been filled in. It
  // must be blank again, and both copies of the count must still be 1.
  EXPECT_EQ(f.num, 1);
  EXPECT_EQ(f.fld[0].Fields, 1);
  EXPECT_EQ(formrt::PackFieldInfo(f.fld[2]), formrt::PackFieldInfo(designer::BlankFieldInfo()));
}

TEST_F(Placement, APixelFieldGetsABoxEvenWhenEnterEndsTheWaitAndNeverAnEmptyOne) {
  Form f;
  // Enter at the box panel starts the box; a click without a drag is refused
  // with a beep; then a real box (the canvas snaps to 8 by 16 pixels).
  const std::string script = "press Enter\nwait 1\n" + PickType(kButton) +
                             "press Enter\nwait 1\nclick left 304 208\nwait 1\nclick left 304 208\nwait 1\n"
                             "click left 304 208\nwait 1\nmove 360 240\nwait 1\nshot rubber\nclick left 360 240\n"
                             "wait 1\npress Enter\nwait 1\npress Esc\n";
  ASSERT_TRUE(Run(script, f, 1));
  EXPECT_EQ(TonesSince(0).size(), 1u) << "the empty box was refused with a beep";
  ASSERT_EQ(f.num, 1);
  const FieldInfoG& b = f.fld[1];
  EXPECT_EQ(b.FType, kButton);
  // The corners lie on the snapping grid (304 = 38 * 8, 208 = 13 * 16, 360 = 45 * 8, 240 = 15 *
  // 16), so they come back exactly as clicked.
  EXPECT_EQ(std::vector<int>({b.LCol, b.Row, b.RCol, b.ScratchI}), std::vector<int>({304, 208, 360, 240}));
}

TEST_F(Placement, AScrollBarDrawnTallerThanWideRunsVertically) {
  Form f;
  const std::string script = "press Enter\nwait 1\n" + PickType(kHScroll) +
                             "wait 2\nmove 200 96\nwait 1\nclick left 200 96\nwait 1\nmove 216 208\nwait 1\nclick left 216 208\n"
                             "wait 1\npress Enter\nwait 1\npress Esc\n";
  ASSERT_TRUE(Run(script, f, 1));
  ASSERT_EQ(f.num, 1);
  // The box is 16 pixels wide and 112 tall, so the kHScroll picked in the dialog is stored as
  // kVScroll.
  EXPECT_EQ(f.fld[1].FType, kVScroll);
  EXPECT_EQ(f.fld[1].RelHandle, 96 + 16);
}

TEST_F(Placement, RightButtonOnANewBoxGoesBackToThePlacement) {
  Form f;
  const std::string script = "press Enter\nwait 1\n" + PickType(kMouse) +
                             "wait 2\nmove 200 100\nwait 1\nclick right 200 100\nwait 1\npress Esc\n";
  ASSERT_TRUE(Run(script, f, 1));
  EXPECT_EQ(f.num, 0);
  EXPECT_EQ(f.fld[1].RCol, 0);
}

TEST_F(Placement, TheLastFieldEndsTheForm) {
  Form f(200);
  // The run starts at 201, one past the last possible field. The loop shows its message instead of
  // a placement panel and comes back to 200.
  ASSERT_TRUE(Run("wait 1\nshot end\npress Enter\nwait 1\npress Esc\n", f, 201));
  EXPECT_EQ(fld_no, 200);
  auto p = Shot("end");
  bool shown = false;
  for (int y = 0; y < 480 && !shown; ++y)
    for (int col = 1; col < 45 && !shown; ++col)
      shown = screentext::TextAt(p, y, col, 35, 0, 16) == "Last available field has been used!";
  EXPECT_TRUE(shown);
}

}  // namespace

namespace {

// One run of the definition of a field: moves places the cursor, type answers the type dialog, and
// stretch changes the size. The want members are compared only when defined is true; a refused
// field must leave the form as it was.
struct StretchCase {
  const char* name;
  int fields;        // fields already there (see Form)
  int16_t start_no;  // the field defined
  std::string moves, type, stretch;
  int16_t want_type, want_rcol, want_scratch;
  bool defined;
};

class Stretching : public Placement, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(Stretching, WidthsStayWithinTheirLimits) {
  const StretchCase& c = GetParam();
  Form f(c.fields);
  // Where the form already has a field, it is made an integer, so that picking String changes its
  // type and resets it.
  if (c.fields) {
    f.fld[1].FType = kInteger;
    f.fld[1].StorLen = 2;
  }
  // The name of a case is more than a label: this beginning keeps field 1 a string, so that
  // picking String again is no change of type. Renaming such a case changes what it tests.
  if (std::string(c.name).rfind("redefined string", 0) == 0) f.fld[1].FType = kString;
  // A field that is defined needs one more Enter, for its attributes dialog. A refused one never
  // gets that far.
  const std::string script = c.moves + "press Enter\nwait 1\n" + c.type + c.stretch + "press Enter\nwait 1\n" +
                             (c.defined ? "press Enter\nwait 1\n" : "") + "press Esc\n";
  ASSERT_TRUE(Run(script, f, c.start_no));
  const FieldInfoG& r = f.fld[size_t(c.start_no)];
  if (!c.defined) {
    EXPECT_EQ(f.num, c.fields);
    EXPECT_EQ(r.RCol, 0);
    return;
  }
  EXPECT_EQ(r.FType, c.want_type);
  EXPECT_EQ(r.RCol, c.want_rcol);
  EXPECT_EQ(r.ScratchI, c.want_scratch);
}

// More steps than the screen has room for: from column 70 they would reach 90, and the 40 steps
// down from row 1 would reach 41. Only the limits can produce the expected 80 and 30.
const std::string kRight20 = [] {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "press Right\n";
  return s;
}();
const std::string kDown40 = [] {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "press Down\n";
  return s;
}();
// The empty std::string makes the + join strings; two literals cannot be added to each other. End
// goes to column 80 and ten steps left give 70.
const std::string kToCol70 = "press End\n" + std::string() +
                             "press Left\npress Left\npress Left\npress Left\npress Left\n"
                             "press Left\npress Left\npress Left\npress Left\npress Left\n";

// The numbers follow from the start cell. A date begun in column 5 ends at 5 + 10 - 1 = 14
// whatever the arrow keys do, while one begun in column 78 would need column 87 and is refused.
// Multi-line text begun in row 2 cannot end above row 2. A string defined again keeps F1's two
// columns, but an integer turned into a string loses them and starts with one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stretching,
    ::testing::Values(
        StretchCase{"column 70 reaches column 80", 0, 1, kToCol70, "press Enter\nwait 1\n", kRight20, kString, 80, 0,
                    true},
        StretchCase{"never below one column", 0, 1, "", "press Enter\nwait 1\n", "press Left\npress Left\n", kString,
                    1, 0, true},
        StretchCase{"a date keeps ten columns", 0, 1, "press Right\npress Right\npress Right\npress Right\n",
                    PickType(kUSDate), "press Right\npress Left\npress Left\n", kUSDate, 14, 0, true},
        StretchCase{"a date past the last column is refused", 0, 1, "press End\npress Left\npress Left\n",
                    PickType(kUSDate), "", 0, 0, 0, false},
        StretchCase{"multi-line rows stop at the screen", 0, 1, "", PickType(kMulti), kDown40, kMulti, 1, 30, true},
        StretchCase{"multi-line rows stop at the first row", 0, 1, "press Down\n", PickType(kMulti),
                    "press Up\npress Up\npress Up\n", kMulti, 1, 2, true},
        StretchCase{"redefined string keeps its width", 1, 1, "", "press Enter\nwait 1\n", "", kString, 2, 0, true},
        StretchCase{"integer made a string starts afresh", 1, 1, "", PickType(kString), "", kString, 1, 0, true}),
    [](const ::testing::TestParamInfo<StretchCase>& i) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // an underscore; two cases must still differ after that. The cast is needed because isalnum
      // is undefined for negative characters.
      std::string n;
      for (char ch : std::string(i.param.name)) n += std::isalnum(uint8_t(ch)) ? ch : '_';
      return n;
    });

TEST_F(Placement, ARetypedFieldLosesItsFormulaAndHelp) {
  Form f(1);
  f.fld[1].FType = kInteger;
  ASSERT_TRUE(Run("press Enter\nwait 1\n" + PickType(kString) + "press Enter\nwait 1\npress Enter\nwait 1\npress Esc\n",
                  f, 1));
  EXPECT_EQ(f.fld[1].FType, kString);
  EXPECT_EQ(f.formula[1], "");
  EXPECT_EQ(f.help[1], "");
  EXPECT_EQ(f.fld[1].FldName, "STRING  ") << "the old name went with the record";
}

TEST_F(Placement, ARelationWithoutFormsToRelateToWarnsAndGoesBack) {
  Form f;
  // Enter closes the warning and returns to the placement, where Esc ends the loop with no field
  // added.
  ASSERT_TRUE(Run("press Enter\nwait 1\n" + PickType(kRelate) + "shot warning\npress Enter\nwait 1\npress Esc\n", f, 1));
  EXPECT_EQ(f.num, 0);
  auto p = Shot("warning");
  bool shown = false;
  // The message is searched for at each pixel row and a range of columns, so the test does not
  // depend on where the box stands. Only its first thirty characters are compared.
  for (int y = 0; y < 480 && !shown; ++y)
    for (int col = 1; col < 50 && !shown; ++col)
      shown = screentext::TextAt(p, y, col, 30, 0, 16) == "There are no .FRM files in the";
  EXPECT_TRUE(shown);
}

}  // namespace
