// The commands the main module carries out itself: Try Data Entry over the
// form being designed, New Screen, the paste buffer's files, Set Paths and
// the memory box.
#include <filesystem>
#include <fstream>
#include <vector>

#include "basic/basic.h"
#include "common/field_records.h"
#include "designer/commands.h"
#include "designer/designer_fixture.h"
#include "designer/mainloop.h"
#include "formrt/editform.h"
#include "routines/egadraw.h"
#include "routines/numfmt.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;
using formrt::FieldInfoG;

class CommandsTest : public DesignerTest {
 protected:
  void Begin(const std::string& script) {
    Start(pc::Adapter::Vga, true, script);
    Fld.assign(201, FieldInfoG{});
    FormulaStr.assign(201, "");
    HelpStr.assign(201, "");
    PasteBuf.assign(1, 0);
    MaskBuf.assign(1, 0);
    FillMenuTables(Menu(), MenuStat());
  }
  void Picture() {
    for (int i = 0; i < 50; ++i) routines::DrawLine(int16_t(i * 13), 0, int16_t(600 - i * 9), 479, int16_t(i % 15 + 1));
  }
  // Field e in text row `row`, columns 20.., `len` bytes; the byte offsets
  // are left wrong on purpose: the command computes them.
  void Field(int e, int type, int row, int len) {
    Fld[size_t(e)] = testfields::Placed(type, row, 20, 20 + len - 1, 99, len, 0x0F);
  }
};

// Nine fields, LIST in elements 2, 5 and 9, a formula over two DOUBLE fields,
// a check box and a SCROLL field; the user types, ticks the box and leaves.
TEST_F(CommandsTest, TryDataEntryRunsTheFormAndGivesItBackAsItWas) {
  Begin(
      "type \"Ann\"\npress Tab\n"   // 1 STRING, on to the list 2
      "press Tab\n"
      "type \"3\"\npress Tab\n"      // 3 DOUBLE
      "type \"4\"\npress Tab\n"      // 4 DOUBLE
      "wait 1\nshot try\n"
      "press Esc\n");
  Picture();
  Field(1, formrt::kString, 3, 10);
  Field(2, formrt::kList, 4, 10);
  Field(3, formrt::kDouble, 5, 8);
  Field(4, formrt::kDouble, 6, 8);
  Field(5, formrt::kList, 7, 10);
  Field(6, formrt::kDouble, 8, 8);
  Field(7, formrt::kScroll, 9, 30);
  Fld[7].RCol = 39;
  Fld[7].ScratchI = 5;
  Field(8, formrt::kMouse, 10, 1);
  Fld[8].LowRange = 2;   // a check box left checked
  Field(9, formrt::kList, 11, 10);
  for (int e : {3, 4, 6}) {
    Fld[size_t(e)].Decimals = 2;
    Fld[size_t(e)].LowRange = -1000;
    Fld[size_t(e)].HiRange = 1000;
  }
  for (int e = 1; e <= 9; ++e) Fld[size_t(e)].FldName = "F" + std::to_string(e) + std::string(6, ' ');
  Fld[0].Fields = 9;
  FormulaStr[6] = "F3 * F4";
  HelpStr[1] = "Your name";
  std::vector<uint8_t> before = Visible();
  S(slot::kPasteIsImage) = -1;
  PasteBuf.assign(50, 7);

  ASSERT_TRUE(RunTool([] { TryDataEntry(); })) << "Esc ends the trial";

  // The formula's result in its field while the form ran.
  pc::RawDump shot;
  ASSERT_TRUE(pc::ReadRawDump(::testing::TempDir() + "try.raw", shot));
  const int cell = S(slot::kCellHeight);
  EXPECT_EQ(screentext::TextAt(screentext::FromDump(shot), 7 * cell, 20, 8, 15, cell), "   12.00");

  // The choice lists: one column per LIST field in field order.
  formrt::StrArray2& ch = formrt::ChoiceStr();
  ASSERT_EQ(ch.rows, 11);
  ASSERT_EQ(ch.cols, 3);
  EXPECT_EQ(ch(0, 0), " 2");
  EXPECT_EQ(ch(0, 1), " 5");
  EXPECT_EQ(ch(0, 2), " 9");
  EXPECT_EQ(ch(1, 0), "A Choice ");
  EXPECT_EQ(ch(10, 1), "J Choice ");
  // The record's layout: each field after the one before it.
  const int expect_at[] = {0, 1, 11, 21, 29, 37, 47, 55, 85, 86};
  for (int e = 1; e <= 9; ++e) EXPECT_EQ(Fld[size_t(e)].Fields, expect_at[e]) << e;
  EXPECT_EQ(Fld[0].StorLen, 95);
  // Back as it was: the picture byte for byte, the help text, the run-time
  // state of the controls.
  EXPECT_EQ(Visible(), before);
  EXPECT_EQ(HelpStr[1], "Your name");
  EXPECT_EQ(FormulaStr[6], "F3 * F4") << "the designer keeps the formula as typed";
  EXPECT_EQ(Fld[8].LowRange, -1);
  EXPECT_EQ(Fld[7].ScratchI, 1);
  EXPECT_EQ(PasteBuf.size(), 1u);
  EXPECT_EQ(S(slot::kPasteIsImage), 0);
  EXPECT_EQ(S(slot::kListColor), 0x700);
  EXPECT_EQ(S(slot::kListCurrent), 15);
  EXPECT_EQ(ScreenBackupKind(), 0) << "the back-up is dropped";
}

}  // namespace

namespace {

TEST_F(CommandsTest, NewScreenStartsAnEmptyFormInTheChosenModeAndCancelKeepsAll) {
  // Esc: the screen, the fields and the mode stay.
  Begin("wait 1\nshot newscreen\npress Esc\n");
  Picture();
  Fld[0].Fields = 1;
  Fld[1].FType = formrt::kString;
  ScreenNameStr = "FORM1";
  std::vector<uint8_t> before = Visible();
  const int16_t lines = S(slot::kTextLines);
  ASSERT_TRUE(RunTool([] { NewScreen(); }));
  EXPECT_EQ(Visible(), before);
  EXPECT_EQ(Fld[0].Fields, 1);
  EXPECT_EQ(ScreenNameStr, "FORM1");
  EXPECT_EQ(S(slot::kTextLines), lines);
  pc::RawDump shot;
  ASSERT_TRUE(pc::ReadRawDump(::testing::TempDir() + "newscreen.raw", shot));
  EXPECT_NE(screentext::VisiblePlanes(screentext::FromDump(shot), S(slot::kScreenHeight)), before)
      << "the dialog was shown";

  // OK on the mode already chosen: an empty form on a cleared screen.
  Begin("press Enter\n");
  VgaPresent = -1;
  Picture();
  Fld[0].Fields = 1;
  FormulaStr[1] = "A + B";
  ScreenNameStr = "FORM1";
  FieldsDefined = -1;
  S(slot::kDrawColor) = 3;
  S(slot::kBlockBackground) = 1;
  const int16_t mode = S(slot::kScreenMode);
  ASSERT_TRUE(RunTool([] { NewScreen(); }));
  EXPECT_EQ(S(slot::kScreenMode), mode);
  EXPECT_EQ(Fld.size(), 201u);
  EXPECT_EQ(Fld[0].Fields, 0);
  EXPECT_EQ(FormulaStr[1], "");
  EXPECT_EQ(ScreenNameStr, "WORKING");
  EXPECT_EQ(FieldsDefined, 0);
  EXPECT_EQ(S(slot::kDrawColor), 15);
  EXPECT_EQ(S(slot::kSnapOn), -1);
  routines::HideCursor();
  for (int y : {0, 200, S(slot::kScreenHeight) - 1})
    for (int x : {0, 320, 639}) EXPECT_EQ(screentext::Pixel(screentext::Live(), x, y), 1) << x << "," << y;
}

TEST_F(CommandsTest, TheMemoryBoxShowsThreeFormattedAmounts) {
  std::vector<std::string> lines = MemoryLines();
  ASSERT_EQ(lines.size(), 3u);
  const char* labels[] = {"String space:  ", "Far memory:    ", "Stack space:   "};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(lines[i].rfind(labels[i], 0), 0u) << lines[i];
    std::string amount = lines[i].substr(15);
    EXPECT_EQ(amount.size(), 7u) << lines[i];
    EXPECT_TRUE(std::isdigit(uint8_t(amount.back()))) << lines[i];
    // Thousands are grouped: a comma four places from the end when there are
    // more than three digits.
    std::string digits;
    for (char c : amount)
      if (std::isdigit(uint8_t(c))) digits += c;
    if (digits.size() > 3) {
      EXPECT_EQ(amount[amount.size() - 4], ',') << lines[i];
    }
    EXPECT_GT(std::stol(digits), 0) << lines[i];
  }
}

}  // namespace

namespace {

class DosShellTest : public CommandsTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dosshell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    CommandsTest::SetUp();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void Configure(pc::Config& c) override { c.drives['C'] = root_.string(); }
  // Whether the folder holds the file, in any letter case.
  bool There(const std::string& name) {
    for (const auto& f : std::filesystem::directory_iterator(root_))
      if (basic::UCase(f.path().filename().string()) == name) return true;
    return false;
  }
  std::filesystem::path root_;
};

TEST_F(DosShellTest, AChangedScreenIsBackedUpShelledAndLoadedAgain) {
  Begin("type \"EXIT\"\npress Enter\nwait 2\n");
  ModeWait = 0;
  VgaPresent = -1;
  SaveDir = OpenDir = DriveDir{"C", "\\"};
  ScreenNameStr = "WORKING";
  Field(1, formrt::kString, 3, 10);
  Fld[1].Fields = 1;
  Fld[1].FldName = "NAME    ";
  Fld[0].Fields = 1;
  Fld[0].StorLen = 10;
  Picture();
  std::vector<uint8_t> before = Visible();
  S(slot::kDrawingChanged) = -1;
  ASSERT_TRUE(RunTool([] { DosShell(); })) << "EXIT ends the shell";
  EXPECT_EQ(ScreenNameStr, "WORKING");
  EXPECT_EQ(S(slot::kDrawingChanged), -1) << "the work is still unsaved";
  EXPECT_FALSE(There("VLXBACK.PCX"));
  EXPECT_FALSE(There("VLXBACK.FRM"));
  EXPECT_TRUE(There("VLXBACK.BI"));
  routines::HideCursor();
  EXPECT_EQ(Visible(), before) << "the picture is loaded again";
}

TEST_F(DosShellTest, ABackUpTheUserDeclinesToLoadIsKept) {
  // VGA work on a machine that is taken for an EGA: the load after the shell
  // asks first, and Esc there leaves the back-up on the disk.
  Begin("type \"EXIT\"\npress Enter\nwait 2\npress Esc\nwait 2\n");
  ModeWait = 0;
  VgaPresent = 0;
  SaveDir = OpenDir = DriveDir{"C", "\\"};
  ScreenNameStr = "WORKING";
  Picture();
  S(slot::kDrawingChanged) = -1;
  ASSERT_TRUE(RunTool([] { DosShell(); }));
  EXPECT_TRUE(There("VLXBACK.PCX")) << "the work is still on the disk";
  EXPECT_EQ(ScreenNameStr, "WORKING");
}

TEST_F(DosShellTest, NoShellWhenTheBackUpCannotBeWritten) {
  // The save folder is gone: the save reports it, and the screen stays.
  Begin("wait 2\npress Enter\nwait 2\npress Enter\nwait 2\n");
  ModeWait = 0;
  VgaPresent = -1;
  ScreenNameStr = "WORKING";   // untitled, as the start-up names it
  SaveDir = DriveDir{"C", "\\GONE"};
  Picture();
  std::vector<uint8_t> before = Visible();
  S(slot::kDrawingChanged) = -1;
  RunTool([] { DosShell(); });
  EXPECT_EQ(pc::Peek(pc::kBdaSeg, 0x49), 0x12) << "still in graphics mode";
  routines::HideCursor();
  EXPECT_EQ(Visible(), before);
  EXPECT_EQ(ScreenNameStr, "WORKING");
}

}  // namespace

namespace {

using PasteFileTest = DosShellTest;

TEST_F(PasteFileTest, AGmpSavedAndLoadedBackKeepsItsUpperBound) {
  Begin("press Enter\nwait 2\ntype \"IMAGE.GMP\"\npress Enter\nwait 2\n");
  PasteDir = DriveDir{"C", "\\"};
  PasteNameStr = "IMAGE";
  PasteExtStr = ".GMP";
  // A 12 by 3 image: its header, 24 bytes of rows, and one word more.
  std::vector<int16_t> image = {12, 3};
  for (int i = 0; i < 12; ++i) image.push_back(int16_t(0x5A00 + i));
  image.push_back(77);
  PasteBuf = image;
  ASSERT_TRUE(RunTool([] { SavePasteBuffer(); }));
  ASSERT_TRUE(There("IMAGE.GMP"));
  EXPECT_EQ(std::filesystem::file_size(root_ / "IMAGE.GMP"), 28u) << "twice the upper bound";
  PasteBuf.assign(1, 0);
  S(slot::kPasteLoaded) = 0;
  S(slot::kPasteIsTile) = -1;
  ASSERT_TRUE(RunTool([] { LoadPasteBuffer(); }));
  ASSERT_EQ(PasteBuf.size(), image.size());
  image.back() = 0;   // the word past the file's end is not stored
  EXPECT_EQ(PasteBuf, image);
  EXPECT_EQ(S(slot::kPasteLoaded), 1);
  EXPECT_EQ(S(slot::kPasteIsImage), -1);
  EXPECT_EQ(S(slot::kPasteIsTile), 0);
  EXPECT_EQ(PasteHasMask, 0);
}

}  // namespace

namespace {

using SetPathsTest = DosShellTest;

TEST_F(SetPathsTest, BlanksStoreNothingAndAFolderThatIsNotThereIsRefused) {
  std::filesystem::create_directories(root_ / "FONTS");
  Begin("type \"   \"\npress Tab\ntype \"C:\\\\NOPE\"\npress Tab\ntype \" C:\\\\FONTS \"\npress Enter\nwait 2\n"
        "shot setpaths-refused\npress Enter\nwait 2\n");
  IconPathStr = TilePathStr = FontPathStr = "C:\\";
  ASSERT_TRUE(RunTool([] { SetPaths(); }));
  EXPECT_EQ(IconPathStr, "");
  EXPECT_EQ(TilePathStr, "C:\\") << "kept";
  EXPECT_EQ(FontPathStr, "C:\\FONTS");
  pc::RawDump shot;
  ASSERT_TRUE(pc::ReadRawDump(::testing::TempDir() + "setpaths-refused.raw", shot));
  EXPECT_NE(screentext::VisiblePlanes(screentext::FromDump(shot), S(slot::kScreenHeight)), Visible())
      << "the DOS error was shown";
}

}  // namespace
