// Screen files: the designer's header fields of whole and partial saves, the
// colour map of the EGA palette, opening with its checks, mode question,
// palette and place, the form beside the picture, and the question that
// keeps unsaved work.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "basic/basic.h"
#include "common/ppm_read.h"
#include "designer/designer_fixture.h"
#include "designer/filedlgs.h"
#include "designer/gdialog.h"
#include "designer/paledit.h"
#include "designer/screenfile.h"
#include "designer/state.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/pcx.h"

namespace {

namespace fs = std::filesystem;
using namespace designer;
namespace slot = formrt::slot;

// Each value is six bits. Bits 0 to 2 give blue, green and red at 128, and bits 3 to 5 add 64 to
// the same three. So 20, or 14h, has bits 2 and 4 set: red 128 and green 64, a brown.
const uint8_t kDefaultEga[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The tests set the designer's global state, call SaveScreen, LoadScreen or AskSaveChanges, and
// then check the files in root_, the screen and the globals. Calls that put up a box run through
// RunTool, which plays the script given to Begin.
class ScreenFiles : public DesignerTest {
 protected:
  // The folder belongs to the whole test and not to one machine, so a test can call Begin again
  // and open what the earlier machine saved.
  void SetUp() override {
    char tmpl[] = "/tmp/screenfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // Owner rights are added back first, because a file or folder without them could block the
    // removal. The error code keeps a failure here from throwing.
    for (auto& e : fs::recursive_directory_iterator(root_, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  void Configure(pc::Config& c) override { c.drives['C'] = root_.string(); }

  // A fresh designer with an untouched form named SHOT in C:\.
  void Begin(const std::string& script = "", pc::Adapter adapter = pc::Adapter::Vga) {
    // Start comes first, since the settings below belong to the machine it creates. A repeated
    // Begin thereby also discards whatever the previous case left in them.
    Start(adapter, true, script);
    routines::ChangeDirectory("\\");
    InstallDialogMessageBox();
    OpenDir = SaveDir = StartDir = DriveDir{"C", "\\"};
    ScreenNameStr = "SHOT";
    // Indices run from 0 to 200. Fields count from 1, while entry 0 describes the picture itself:
    // its row, columns and display code.
    Fld.assign(201, formrt::FieldInfoG{});
    FormulaStr.assign(201, "");
    HelpStr.assign(201, "");
    EgaPaletteStr.assign(std::begin(kDefaultEga), std::end(kDefaultEga));
    // Flags use -1 for true and 0 for false, here and in the slots below.
    VgaPresent = adapter == pc::Adapter::Vga ? -1 : 0;
    ModeWait = 0;
    PartialImage = 0;
    SaveMode = 0;
    SaveError = 0;
    SaveAnswer = 0;
    FieldCount = 1;
    LastSaveArea = {};
    // The drawing starts out as modified, so a save has something to clear and AskSaveChanges has
    // a reason to ask.
    S(slot::kDrawingChanged) = -1;
    S(slot::kFormChanged) = 0;
  }
  void Picture() {
    // Taken from the current mode, so the picture fills 350 or 480 rows. Call this after the mode
    // is set.
    int h = S(slot::kScreenHeight);
    routines::FillRectG(0, 0, 639, int16_t(h - 1), 7);
    for (int i = 0; i < 40; ++i)
      routines::DrawLine(int16_t(i * 16), 0, int16_t(639 - i * 7), int16_t(h - 1), int16_t(i % 15 + 1));
    routines::FillRectG(100, 40, 300, 90, 14);
  }
  // Two fields with their formula and help texts.
  void TwoFields() {
    // Columns are inclusive: NAME starts at 10 with length 20 and ends at 29. The name is padded
    // to eight characters and must not be longer, because the pad count is unsigned.
    auto field = [](int type, int row, int lcol, int len, const char* name) {
      formrt::FieldInfoG f;
      f.FType = int16_t(type);
      f.Row = int16_t(row);
      f.LCol = int16_t(lcol);
      f.RCol = int16_t(lcol + len - 1);
      f.StorLen = int16_t(len);
      f.FldName = std::string(name) + std::string(8 - std::strlen(name), ' ');
      return f;
    };
    Fld[1] = field(formrt::kString, 5, 10, 20, "NAME");
    Fld[2] = field(formrt::kInteger, 7, 10, 2, "AGE");
    FormulaStr[2] = "1+1";
    HelpStr[1] = "Your name";
    FieldCount = 2;
    S(slot::kFormChanged) = -1;
  }
  // A missing file reads as an empty string, so tests that go on to index into the result assert
  // its size first.
  std::string Bytes(const std::string& rel) {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Low byte first, as PCX stores its words: 80h 02h reads as 640.
  static int Word(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
  // Every byte is followed by a blank, also the last one, which is why the expected strings end in
  // a blank.
  static std::string Hex(const std::string& b, size_t at, size_t n) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < n; ++i) {
      snprintf(buf, sizeof buf, "%02X ", uint8_t(b[at + i]));
      out += buf;
    }
    return out;
  }
  // The shot NAME of the script.
  screentext::Planes Shot(const std::string& name) {
    pc::RawDump d;
    EXPECT_TRUE(pc::ReadRawDump(::testing::TempDir() + name + ".raw", d)) << name;
    return screentext::FromDump(d);
  }
  // cell: the text height when the shot was taken (0: the current one).
  bool Shows(const screentext::Planes& planes, const std::string& text, int cell = 0) {
    // The height must be that of the shot's mode. If the tool changed modes after the shot, the
    // current height no longer fits, and the caller has to pass the old one.
    if (!cell) cell = S(slot::kCellHeight);
    int h = S(slot::kScreenHeight);
    // Tries every pixel row, because a box need not start on a text row. Across, only whole text
    // columns are read, and only ink of colour 0 counts.
    for (int y = 0; y + cell <= h; ++y)
      if (screentext::TextAt(planes, y, 1, 80, 0, cell).find(text) != std::string::npos) return true;
    return false;
  }
  fs::path root_;
};

// ---- Colour map -------------------------------------------------------------------

TEST_F(ScreenFiles, PaletteToPCXGivesFourLevelsPerComponent) {
  Begin();
  // Register value and the components expected from it. 12h has bits 1 and 4 set, both of them
  // green, so green is 128 + 64 = 192 and the others are 0.
  struct Case {
    uint8_t reg, r, g, b;
  } cases[] = {{0x00, 0, 0, 0},     {0x3F, 192, 192, 192}, {0x14, 128, 64, 0}, {0x38, 64, 64, 64},
               {0x07, 128, 128, 128}, {0x21, 64, 0, 128},  {0x12, 0, 192, 0},  {0x0C, 128, 0, 64}};
  for (const Case& c : cases) {
    EgaPaletteStr.assign(16, char(0));
    // Entry 5 fills bytes 15 to 17 of the map, three for each colour. The other entries stay 0, so
    // the first one must read as black.
    EgaPaletteStr[5] = char(c.reg);
    std::string map = PaletteToPCX();
    ASSERT_EQ(map.size(), 48u);
    EXPECT_EQ(Hex(map, 15, 3), Hex(std::string{char(c.r), char(c.g), char(c.b)}, 0, 3)) << int(c.reg);
    EXPECT_EQ(Hex(map, 0, 3), "00 00 00 ");
  }
}

// ---- Saving -------------------------------------------------------------------------

TEST_F(ScreenFiles, AWholeEgaScreenCarriesModeAndPaletteAndNoPlace) {
  Begin("", pc::Adapter::Ega);
  Picture();
  // Values left over from an earlier partial save, so that the zeros checked at the end prove
  // SaveScreen reset them.
  Fld[0].Row = 9;
  Fld[0].LCol = 9;
  SaveScreen();
  std::string b = Bytes("SHOT.PCX");
  ASSERT_GE(b.size(), 128u);
  // The designer's six bytes: display code, number of text lines (19h is 25), then the row and the
  // column as words. A whole screen has no place, so both words are 0.
  EXPECT_EQ(Hex(b, 84, 6), "05 19 00 00 00 00 ");
  // The default palette: blue, green, the brown of register 20h+, grey, dark grey, white.
  EXPECT_EQ(Hex(b, 16 + 3 * 1, 3), "00 00 80 ");
  EXPECT_EQ(Hex(b, 16 + 3 * 6, 3), "80 40 00 ");
  EXPECT_EQ(Hex(b, 16 + 3 * 7, 3), "80 80 80 ");
  EXPECT_EQ(Hex(b, 16 + 3 * 8, 3), "40 40 40 ");
  EXPECT_EQ(Hex(b, 16 + 3 * 15, 3), "C0 C0 C0 ");
  EXPECT_EQ(b.substr(16, 48), PaletteToPCX());
  // Words 12 and 14 hold the size of the saved picture in pixels.
  EXPECT_EQ(Word(b, 12), 640);
  EXPECT_EQ(Word(b, 14), 350);
  EXPECT_EQ(S(slot::kDrawingChanged), 0);
  EXPECT_EQ(PartialImage, 0);
  EXPECT_EQ(Fld[0].Row, 0);
  EXPECT_EQ(Fld[0].LCol, 0);
  EXPECT_EQ(Fld[0].Value, kDisplayEga);
}

TEST_F(ScreenFiles, AWholeVgaScreenKeepsTheWritersColourMap) {
  Begin();
  S(slot::kTextLines) = 30;
  Picture();
  // A reference file straight from the PCX writer, without the designer's header fields. The saved
  // screen may differ from it in the header, but not in the colour map or the picture data.
  ASSERT_EQ(routines::SavePcxScreen("C:\\PLAIN.PCX"), 0);
  EgaPaletteStr.assign(16, char(0x3F));   // must not reach a VGA file
  SaveScreen();
  std::string b = Bytes("SHOT.PCX"), plain = Bytes("PLAIN.PCX");
  EXPECT_EQ(Hex(b, 84, 6), "08 1E 00 00 00 00 ");
  EXPECT_EQ(b.substr(16, 48), plain.substr(16, 48));
  EXPECT_EQ(b.substr(128), plain.substr(128)) << "the same picture";
}

TEST_F(ScreenFiles, ThePaletteEditorsColoursGoIntoTheNextSave) {
  // Colour 6 from register value 20 to 6: fourteen steps left in the editor.
  std::string keys;
  for (int i = 0; i < 14; ++i) keys += "press Left\n";
  Begin(keys + "press Esc\n", pc::Adapter::Ega);
  S(slot::kSnapOn) = 0;
  S(slot::kDrawColor) = 6;
  int16_t x = 204, y = 100, w = 34, h = 18, done = 0;
  ASSERT_TRUE(RunTool([&] { PaletteEditor(x, y, w, h, done); }));
  ASSERT_EQ(uint8_t(EgaPaletteStr[6]), 6);
  SaveScreen();
  std::string b = Bytes("SHOT.PCX");
  // Register value 6 has bits 1 and 2 set, green and red at 128 each, which turns the brown into
  // 80 80 00.
  EXPECT_EQ(Hex(b, 16 + 3 * 6, 3), "80 80 00 ");
  EXPECT_EQ(Hex(b, 16 + 3 * 5, 3), "80 00 80 ") << "the others as they were";
}

TEST_F(ScreenFiles, APartialSaveAcrossTheWholeWidthKeepsInsideTheMargins) {
  Begin();
  Picture();
  PartialImage = -1;
  // The area spans all 640 columns, but a save keeps 8 pixels free on either side, so x runs from
  // 8 to 631. The right and bottom edges are exclusive: 631 - 8 = 623 wide and 60 - 10 = 50 high.
  LastSaveArea = {0, 10, 639, 60};
  SaveScreen();
  std::string b = Bytes("SHOT.PCX");
  ASSERT_GE(b.size(), 128u);
  EXPECT_EQ(Word(b, 4), 0);
  EXPECT_EQ(Word(b, 8), 622) << "pixels 8 to 630";
  EXPECT_EQ(Word(b, 12), 623);
  EXPECT_EQ(Word(b, 14), 50);
  // The row is 0Ah, or 10, and the column counts from 1: 8 / 8 + 1 = 2.
  EXPECT_EQ(Hex(b, 84, 6), "08 1E 0A 00 02 00 ");
  EXPECT_EQ(Fld[0].Row, 10);
  EXPECT_EQ(Fld[0].LCol, 2);
  EXPECT_EQ(Fld[0].RCol, 77);
  EXPECT_EQ(Fld[0].Decimals, 51);
  EXPECT_EQ(PartialImage, -1);
  // The narrowed area is written back, so LastSaveArea matches what is in the file.
  EXPECT_EQ(LastSaveArea.x1, 8);
  EXPECT_EQ(LastSaveArea.x2, 631);
}

TEST_F(ScreenFiles, TheUserDrawsTheAreaOrCancelsIt) {
  // The panel waits for the pointer to move; then two corners.
  std::string drawn = "move 90 40\nmove 104 50\nmousedown left\nwait 1\nmouseup left\nmove 200 100\nwait 1\n"
                      "move 296 150\nmousedown left\nwait 1\nmouseup left\nwait 1\n";
  Begin(drawn);
  Picture();
  // The corners of the script do not fit this grid: 104 is no multiple of 16 and 50 is none of 14.
  // That they are accepted shows the area is drawn with a snap of its own.
  S(slot::kSnapX) = 16;
  S(slot::kSnapY) = 14;
  // With -1, SaveScreen has the user draw the area before it writes anything.
  SaveMode = -1;
  ASSERT_TRUE(RunTool([] { SaveScreen(); }));
  std::string b = Bytes("SHOT.PCX");
  ASSERT_GE(b.size(), 128u);
  // From corner to corner: 296 - 104 = 192 wide and 150 - 50 = 100 high. The place is row 50 and
  // column 104 / 8 + 1 = 14.
  EXPECT_EQ(Word(b, 12), 192);
  EXPECT_EQ(Word(b, 14), 100);
  EXPECT_EQ(Word(b, 86), 50);
  EXPECT_EQ(Word(b, 88), 14);
  EXPECT_EQ(S(slot::kSnapX), 16) << "the user's snap comes back";
  EXPECT_EQ(S(slot::kSnapXHalf), 8);
  EXPECT_EQ(S(slot::kSnapY), 14);
  EXPECT_EQ(S(slot::kSnapYHalf), 7);

  // Removed so that the check after the cancelled run cannot find the first run's file.
  fs::remove(root_ / "SHOT.PCX");
  Begin("move 90 40\nmove 100 50\nwait 1\nmove 120 60\nmousedown right\nwait 1\nmouseup right\nwait 1\n");
  SaveMode = -1;
  ASSERT_TRUE(RunTool([] { SaveScreen(); }));
  EXPECT_FALSE(fs::exists(root_ / "SHOT.PCX")) << "nothing saved";
  // A cancelled save must leave the drawing marked as modified, or the work could be dropped later
  // without a question.
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
  EXPECT_EQ(PartialImage, 0);
}

TEST_F(ScreenFiles, AFailedWriteIsReportedAndLeavesTheFilesOnDisk) {
  Begin("shot screenfile-failed\npress Enter\n");
  // A folder whose screen file would have a name too long to write.
  const std::string deep = "\\FOLDER01\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\FOLDER06\\FOLDER07";
  // The same folder as seen from the host. Its DOS path takes 63 characters, and the file name
  // with its backslash brings that to 72.
  fs::path host = root_ / "FOLDER01/FOLDER02/FOLDER03/FOLDER04/FOLDER05/FOLDER06/FOLDER07";
  fs::create_directories(host);
  // If the form were written before the picture had succeeded, this text would be replaced.
  std::ofstream(host / "SHOT.FRM", std::ios::binary) << "old form";
  SaveDir = DriveDir{"C", deep};
  TwoFields();
  Picture();
  ASSERT_TRUE(RunTool([] { SaveScreen(); }));
  std::ifstream in(host / "SHOT.FRM", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "old form");
  EXPECT_FALSE(fs::exists(host / "SHOT.PCX"));
  // Both flags stay set, so the work still counts as unsaved after the failure.
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
  EXPECT_EQ(S(slot::kFormChanged), -1);
  auto shown = Shot("screenfile-failed");
  EXPECT_TRUE(Shows(shown, "File Error"));
  EXPECT_TRUE(Shows(shown, "Cannot write the screen file"));
  EXPECT_TRUE(Shows(shown, "FOLDER07\\SHOT.PCX")) << "the end of the path, with the name";
}

// The header patch other programs call for their screens too: only the bytes
// given change, and a file it cannot open is reported and left uncreated.
TEST_F(ScreenFiles, TheHeaderPatchWritesOnlyItsBytesAndReportsAFileItCannotOpen) {
  Begin();
  const std::string map(48, char(0x40));
  // The length of fields decides how much is patched: two bytes leave the stored place alone,
  // while six include it. An empty colour map leaves those 48 bytes as they are.
  const struct {
    std::string fields, colour_map;
  } cases[] = {{{char(kDisplayVga), char(60)}, ""},
               {std::string{char(kDisplayEga), char(43)} + basic::MkI(14) + basic::MkI(3), map}};
  for (const auto& c : cases) {
    // Filled with one value that neither case writes, so a byte changed outside the given ranges
    // shows up in the comparison.
    std::ofstream(root_ / "P.PCX", std::ios::binary) << std::string(size_t(routines::kPcxHeaderBytes), char(0xAA));
    EXPECT_EQ(PatchScreenHeader("C:\\P.PCX", c.fields, c.colour_map), 0);
    std::string expect(size_t(routines::kPcxHeaderBytes), char(0xAA));
    expect.replace(kPcxColormapAt, c.colour_map.size(), c.colour_map);
    expect.replace(kPcxDesignerAt, c.fields.size(), c.fields);
    EXPECT_EQ(Bytes("P.PCX"), expect) << Hex(Bytes("P.PCX"), 0, size_t(routines::kPcxHeaderBytes));
  }
  const int16_t err = PatchScreenHeader("C:\\NONE.PCX", {char(kDisplayVga), char(30)});
  EXPECT_NE(err, 0);
  EXPECT_EQ(routines::WhichError(), err) << "the error stays latched for the caller's message";
  EXPECT_FALSE(fs::exists(root_ / "NONE.PCX"));
}

TEST_F(ScreenFiles, TheFormModuleIsWrittenWhenAsked) {
  // SaveMode as the save dialog leaves it: 2 the module, 1 a partial image
  // and the module, 0 neither.
  struct Case {
    // The three values cover the module and the partial image separately, so neither can be
    // mistaken for the effect of the other.
    int16_t mode;
    bool module, partial;
  } cases[] = {{0, false, false}, {2, true, false}, {1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Begin();
    // The folder outlives Begin, so a module written by an earlier case has to go before its
    // absence can be checked.
    fs::remove(root_ / "SHOT.BAS");
    Picture();
    TwoFields();
    SaveMode = c.mode;
    // Set in every case, but it counts only when PartialImage is set: the width is then 216 - 16 =
    // 200 and otherwise the full 640.
    LastSaveArea = {16, 20, 216, 120};
    if (c.partial) PartialImage = -1;
    SaveScreen();
    EXPECT_EQ(fs::exists(root_ / "SHOT.BAS"), c.module);
    EXPECT_TRUE(fs::exists(root_ / "SHOT.FRM"));
    EXPECT_EQ(Word(Bytes("SHOT.PCX"), 12), c.partial ? 200 : 640);
  }
}

TEST_F(ScreenFiles, ADeclinedOverwriteSavesNothingAndAnErrorIsShown) {
  Begin("shot screenfile-error\npress Enter\n");
  // SaveError is read on entry to SaveScreen: -1 stands for a declined overwrite and ends the save
  // quietly, so this call needs no script. A positive code, as used below, puts up a box that
  // waits for a key.
  SaveError = -1;
  SaveScreen();
  EXPECT_FALSE(fs::exists(root_ / "SHOT.PCX"));
  SaveError = 5;
  ASSERT_TRUE(RunTool([] { SaveScreen(); }));
  EXPECT_FALSE(fs::exists(root_ / "SHOT.PCX"));
  EXPECT_TRUE(Shows(Shot("screenfile-error"), "File Error"));
}

// ---- Opening ---------------------------------------------------------------------------

TEST_F(ScreenFiles, AScreenWithItsFormComesBackAsSaved) {
  Begin();
  Picture();
  TwoFields();
  SaveScreen();
  ASSERT_TRUE(fs::exists(root_ / "SHOT.FRM"));
  std::vector<uint8_t> saved = Visible();
  // Copies are needed because the next Begin empties all three lists.
  auto fields = Fld;
  auto formulas = FormulaStr;
  auto helps = HelpStr;

  Begin();
  OpenDir = DriveDir{"C", "\\"};
  // The folder and the name differ from the file's on purpose, so the checks at the end can tell
  // that LoadScreen replaced them.
  SaveDir = DriveDir{"D", "\\ELSE"};
  ScreenNameStr = "WORKING";
  LastFileStr = "C:\\SHOT.PCX";
  LoadScreen();
  EXPECT_EQ(Visible(), saved);
  ASSERT_EQ(FieldCount, 2);
  // Starts at 0 so that the picture's own entry is compared along with the two fields.
  for (int i = 0; i <= 2; ++i) {
    EXPECT_EQ(Fld[size_t(i)].FldName, fields[size_t(i)].FldName) << i;
    EXPECT_EQ(Fld[size_t(i)].Row, fields[size_t(i)].Row) << i;
    EXPECT_EQ(Fld[size_t(i)].LCol, fields[size_t(i)].LCol) << i;
    EXPECT_EQ(Fld[size_t(i)].RCol, fields[size_t(i)].RCol) << i;
    EXPECT_EQ(Fld[size_t(i)].FType, fields[size_t(i)].FType) << i;
    EXPECT_EQ(FormulaStr[size_t(i)], formulas[size_t(i)]) << i;
    EXPECT_EQ(HelpStr[size_t(i)], helps[size_t(i)]) << i;
  }
  EXPECT_EQ(FieldsDefined, -1);
  EXPECT_EQ(ScreenNameStr, "SHOT");
  EXPECT_EQ(SaveDir.drive, "C") << "Save writes back where the file came from";
  EXPECT_EQ(SaveDir.dir, "\\");
}

TEST_F(ScreenFiles, FilesThatAreNoScreenChangeNothing) {
  // Builds a PCX header that is valid for the given size, so that each case below breaks one
  // thing. The corner words hold the size less one, so 640 is stored as 639, or 7Fh 02h.
  auto header = [](int w, int h) {
    std::string b(128, '\0');
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 1;
    b[8] = char((w - 1) & 255), b[9] = char((w - 1) >> 8);
    b[10] = char((h - 1) & 255), b[11] = char((h - 1) >> 8);
    b[12] = char(w & 255), b[13] = char(w >> 8), b[14] = char(h & 255), b[15] = char(h >> 8);
    b[65] = 4;
    // Bytes per line and plane, rounded up to an even number: 640 pixels give 80 and 800 give 100.
    int bpl = (w + 7) / 8 + ((w + 7) / 8) % 2;
    b[66] = char(bpl & 255), b[67] = char(bpl >> 8);
    return b;
  };
  // The files are one shorter than the 128-byte header, one that is plain text, one of 800 x 600,
  // one claiming nine planes, and one that does not exist.
  struct Case {
    const char* name;
    std::string bytes;
    bool beep;
  } cases[] = {
      {"SHORT.PCX", header(640, 480).substr(0, 100), true},
      {"TEXT.PCX", std::string(300, 'x'), true},
      {"BIG.PCX", header(800, 600) + std::string(4000, char(0xC1)), true},
      {"WIDE.PCX", header(640, 480).replace(65, 1, 1, char(9)) + std::string(4000, char(0xC1)), true},
      {"MISSING.PCX", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // BIG gets no key press, while the other cases get an Enter to end the call.
    Begin(std::string(fs::path(c.name).stem() == "BIG" ? "" : "press Enter\n"));
    if (std::string(c.name) != "MISSING.PCX") std::ofstream(root_ / c.name, std::ios::binary) << c.bytes;
    Picture();
    TwoFields();
    std::vector<uint8_t> before = Visible();
    // A folder that no file here comes from, so a load that got as far as taking over the file's
    // folder would show.
    SaveDir = DriveDir{"D", "\\KEEP"};
    LastFileStr = std::string("C:\\") + c.name;
    size_t tones = Tones();
    ASSERT_TRUE(RunTool([] { LoadScreen(); }));
    EXPECT_EQ(Tones() > tones, c.beep);
    EXPECT_EQ(Visible(), before);
    EXPECT_EQ(ScreenNameStr, "SHOT");
    EXPECT_EQ(SaveDir.drive, "D");
    EXPECT_EQ(FieldCount, 2);
    EXPECT_EQ(Fld[1].FldName, "NAME    ");
    EXPECT_EQ(S(slot::kTextLines), 30);
  }
}

TEST_F(ScreenFiles, AScreenOfAnotherModeAsksToChangeModes) {
  // Saved in the 43-line mode.
  Begin("", pc::Adapter::Ega);
  // The number is set first, and SetTextLines then switches the screen to it. Picture must come
  // after both.
  S(slot::kTextLines) = 43;
  SetTextLines();
  Picture();
  SaveScreen();
  // Byte 85 holds the number of text lines, which is what the load compares with the current mode.
  ASSERT_EQ(Bytes("SHOT.PCX")[85], 43);

  Begin("shot screenfile-mode\npress Enter\n", pc::Adapter::Ega);
  ASSERT_EQ(S(slot::kTextLines), 25);
  // Set so that the check below proves a successful load clears it, along with the flag for the
  // drawing.
  S(slot::kFormChanged) = -1;
  LastFileStr = "C:\\SHOT.PCX";
  ASSERT_TRUE(RunTool([] { LoadScreen(); }));
  // Height 14 belongs to the 25-line mode in which the question was asked. By now the screen has
  // 43 lines with 8-row cells.
  EXPECT_TRUE(Shows(Shot("screenfile-mode"), "in a different mode. Change Modes?", 14));
  EXPECT_EQ(S(slot::kTextLines), 43);
  EXPECT_EQ(S(slot::kCellHeight), 8);
  EXPECT_EQ(S(slot::kDrawingChanged), 0);
  EXPECT_EQ(S(slot::kFormChanged), 0);

  Begin("press N\n", pc::Adapter::Ega);
  LastFileStr = "C:\\SHOT.PCX";
  ASSERT_TRUE(RunTool([] { LoadScreen(); }));
  EXPECT_EQ(S(slot::kTextLines), 25) << "No keeps the mode";
  EXPECT_EQ(ScreenNameStr, "SHOT");
}

TEST_F(ScreenFiles, AVgaScreenOnAnEgaSystemAsksFirst) {
  Begin();
  Picture();
  SaveScreen();
  Begin("shot screenfile-vga\npress Esc\n", pc::Adapter::Ega);
  // A blank screen differs from the saved picture, so a load that went ahead in spite of Esc would
  // be seen.
  routines::FillRectG(0, 0, 639, 349, 0);
  std::vector<uint8_t> before = Visible();
  ScreenNameStr = "WORKING";
  LastFileStr = "C:\\SHOT.PCX";
  ASSERT_TRUE(RunTool([] { LoadScreen(); }));
  EXPECT_TRUE(Shows(Shot("screenfile-vga"), "This screen requires a VGA monitor"));
  EXPECT_EQ(Visible(), before);
  EXPECT_EQ(ScreenNameStr, "WORKING");
  // Ok: loaded in the EGA mode, with no question about the mode.
  Begin("press Enter\n", pc::Adapter::Ega);
  LastFileStr = "C:\\SHOT.PCX";
  ScreenNameStr = "WORKING";
  ASSERT_TRUE(RunTool([] { LoadScreen(); }));
  // The file's display code must not replace that of the machine, which can only show the EGA
  // mode.
  EXPECT_EQ(S(slot::kDisplayCode), kDisplayEga);
  EXPECT_EQ(ScreenNameStr, "SHOT");
}

TEST_F(ScreenFiles, EveryPaletteValueComesBackFromTheColourMap) {
  // Four runs of sixteen consecutive values cover all 64 a register can hold; the last run is 48
  // to 63.
  for (int first : {0, 16, 32, 48}) {
    Begin("", pc::Adapter::Ega);
    std::string pal;
    for (int i = 0; i < 16; ++i) pal += char(first + i);
    EgaPaletteStr = pal;
    SaveScreen();
    // Cleared after the save, so the values checked below can only have come from the file.
    EgaPaletteStr.assign(16, char(0));
    ScreenNameStr = "WORKING";
    LastFileStr = "C:\\SHOT.PCX";
    LoadScreen();
    EXPECT_EQ(Hex(EgaPaletteStr, 0, EgaPaletteStr.size()), Hex(pal, 0, 16));
    EXPECT_EQ(PartialImage, 0);
  }
}

TEST_F(ScreenFiles, ASmallPictureGoesToItsStoredPlace) {
  // 320 x 200 at row 40, text column 11 (x 80); the same bytes without the
  // designer's fields go to the top-left corner.
  Begin();
  Picture();
  PartialImage = -1;
  LastSaveArea = {80, 40, 400, 240};
  SaveScreen();
  std::string with = Bytes("SHOT.PCX");
  std::string without = with;
  // Bytes 84 to 89 are the designer's fields. Filled with blanks, they no longer count as a
  // display code and a place.
  for (int i = 84; i < 90; ++i) without[size_t(i)] = ' ';
  std::ofstream(root_ / "BARE.PCX", std::ios::binary) << without;
  // Samples every seventh row and every fifth column, which is enough to detect a shifted picture.
  std::vector<int> expect;
  for (int y = 40; y < 240; y += 7)
    for (int x = 80; x < 400; x += 5) expect.push_back(screentext::Pixel(screentext::Live(), x, y));

  for (const char* name : {"SHOT", "BARE"}) {
    SCOPED_TRACE(name);
    Begin();
    // Cleared so that pixels already on the screen cannot pass for the loaded ones.
    routines::FillRectG(0, 0, 639, 479, 0);
    LastFileStr = std::string("C:\\") + name + ".PCX";
    LoadScreen();
    // Where the left top corner is expected: the stored place for SHOT and (0, 0) for BARE. The
    // loop below shifts each sample point by the difference.
    int dx = std::string(name) == "SHOT" ? 80 : 0, dy = std::string(name) == "SHOT" ? 40 : 0;
    std::vector<int> got;
    for (int y = 40; y < 240; y += 7)
      for (int x = 80; x < 400; x += 5) got.push_back(screentext::Pixel(screentext::Live(), x - 80 + dx, y - 40 + dy));
    EXPECT_EQ(got, expect);
  }
}

// ---- The question -----------------------------------------------------------------

TEST_F(ScreenFiles, UnsavedWorkIsKeptUnlessTheUserSaysNo) {
  // An answer of 1 lets the caller go on, whether the work was saved or given up, and 2 tells it
  // to stop.
  struct Case {
    const char* keys;
    int16_t answer;
    bool written;
  } cases[] = {{"press Esc\n", 2, false}, {"press N\n", 1, false}, {"press Enter\n", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Begin(std::string("shot screenfile-ask\n") + c.keys);
    Picture();
    ASSERT_TRUE(RunTool([] { AskSaveChanges(); }));
    EXPECT_EQ(SaveAnswer, c.answer);
    EXPECT_EQ(fs::exists(root_ / "SHOT.PCX"), c.written);
    EXPECT_TRUE(Shows(Shot("screenfile-ask"), "The drawing has been modified and"));
    fs::remove(root_ / "SHOT.PCX");
  }
  // A save that fails stops the caller too.
  Begin("press Enter\nwait 3\npress Enter\n");
  // This folder does not exist, so the save started by the first Enter fails. The second Enter
  // closes the message.
  SaveDir = DriveDir{"C", "\\NONE"};
  ASSERT_TRUE(RunTool([] { AskSaveChanges(); }));
  EXPECT_EQ(SaveAnswer, 2);
  // Nothing changed: no question.
  Begin();
  S(slot::kDrawingChanged) = 0;
  // A value AskSaveChanges does not produce in the cases above, so finding it unchanged shows that
  // the answer was not touched.
  SaveAnswer = 7;
  AskSaveChanges();
  EXPECT_EQ(SaveAnswer, 7);
}


// ---- Other readers ------------------------------------------------------------------
// Pillow, netpbm and ImageMagick must see the screen's pixels in the files
// the designer writes, header fields and all; skipped without the tools.

using testppm::ReadPpm;
using testppm::Shell;

// Compares decoded files with the live screen, so a test must not draw between SaveScreen and
// CheckReaders.
class ScreenFileTools : public ScreenFiles {
 protected:
  // Pixels of the decoded picture that differ from the screen at (x0, y0)
  // on, read back to colour indices through the file's colour map.
  int Differences(const fs::path& ppm, const std::string& file, int x0, int y0, int w, int h) {
    int pw = 0, ph = 0;
    std::vector<uint8_t> rgb;
    if (!ReadPpm(ppm, pw, ph, rgb) || pw != w || ph != h) {
      ADD_FAILURE() << ppm << ": " << pw << " x " << ph;
      // Can never equal the 0 that the caller expects, so a picture of the wrong size also fails
      // there.
      return -1;
    }
    std::map<uint32_t, int> index;
    for (int i = 0; i < 16; ++i) {
      // The key packs red, green and blue into one number. It works only if the sixteen entries
      // differ, since two equal ones could not be traced back to a single index.
      uint32_t key = uint32_t(uint8_t(file[size_t(16 + 3 * i)])) << 16 | uint8_t(file[size_t(17 + 3 * i)]) << 8 |
                     uint8_t(file[size_t(18 + 3 * i)]);
      if (!index.emplace(key, i).second) ADD_FAILURE() << "colour map entries must differ";
    }
    int bad = 0;
    auto live = screentext::Live();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
        auto it = index.find(uint32_t(rgb[at]) << 16 | rgb[at + 1] << 8 | rgb[at + 2]);
        // A colour that is not in the file's map counts as a difference too.
        bad += it == index.end() || it->second != screentext::Pixel(live, x0 + x, y0 + y);
      }
    return bad;
  }
  fs::path C(const std::string& name) { return root_ / name; }

  // Each installed reader decodes SHOT.PCX to the screen from (x0, y0).
  struct Reader {
    std::string name, command;   // {in} and {out} stand for the two files
  };
  std::vector<Reader> readers_ = {{"netpbm", "pcxtoppm {in} > {out}"},
                                  {"ImageMagick", "convert {in} -depth 8 ppm:{out}"}};
  void CheckReaders(int x0, int y0, int w, int h) {
    std::string file = Bytes("SHOT.PCX");
    ASSERT_GE(file.size(), 128u);
    int ran = 0;
    for (const Reader& r : readers_) {
      // The command's first word is the program to look for, so a new entry in readers_ has to
      // begin with it.
      std::string tool = r.command.substr(0, r.command.find(' '));
      // A tool that is not installed is passed over, but one that is installed and fails on the
      // file fails the test. Only when none could run is the test skipped.
      if (!Shell("command -v " + tool + " >/dev/null")) continue;
      std::string cmd = r.command;
      cmd.replace(cmd.find("{in}"), 4, C("SHOT.PCX").string());
      fs::path out = C(r.name + ".ppm");
      cmd.replace(cmd.find("{out}"), 5, out.string());
      ASSERT_TRUE(Shell(cmd)) << r.name;
      EXPECT_EQ(Differences(out, file, x0, y0, w, h), 0) << r.name;
      ++ran;
    }
    if (!ran) GTEST_SKIP() << "no PCX reader is installed";
  }
};

TEST_F(ScreenFileTools, WholeScreensDecodeInPillowNetpbmAndImageMagick) {
  Begin("", pc::Adapter::Ega);
  Picture();
  routines::FillRectG(0, 200, 639, 349, 6);
  // Sixteen bars of 40 pixels fill the 640 columns, so each colour index occurs in the file at
  // least once.
  for (int c = 0; c < 16; ++c) routines::FillRectG(int16_t(c * 40), 300, int16_t(c * 40 + 39), 340, int16_t(c));
  SaveScreen();
  std::string py;
  // Takes the first interpreter that can import Pillow. If neither can, the other readers still
  // run.
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (py.empty() && Shell(std::string(p) + " -c 'import PIL.Image'")) py = p;
  if (!py.empty())
    readers_.push_back({"Pillow", py + " -c 'import sys, PIL.Image; "
                                       "PIL.Image.open(sys.argv[1]).convert(\"RGB\").save(sys.argv[2], \"PPM\")' {in} {out}"});
  CheckReaders(0, 0, 640, 350);
}

TEST_F(ScreenFileTools, AreaSavesDecodeInNetpbmAndImageMagick) {
  Begin();
  Picture();
  PartialImage = -1;
  // 309 pixels need 39 bytes for each plane, and the line is padded to 40. The readers must drop
  // that padding. The height is 222 - 33 = 189.
  LastSaveArea = {24, 33, 333, 222};   // 309 wide: a padded line
  SaveScreen();
  CheckReaders(24, 33, 309, 189);
}

TEST_F(ScreenFileTools, APpmtopcxPictureOpensWithItsPixels) {
  if (!Shell("command -v ppmtopcx >/dev/null")) GTEST_SKIP() << "netpbm is not installed";
  const int w = 203, h = 57;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Blocks of 13 x 7 pixels use all sixteen colours, and their edges do not keep to byte
      // boundaries.
      int c = (x / 13 + y / 7) % 16;
      size_t at = (size_t(y) * w + size_t(x)) * 3;
      // All three components are multiples of 4, so dividing by 4 for the six-bit DAC loses
      // nothing. Colour 15 is 240, 12, 252 and should arrive as 60, 3, 63.
      rgb[at] = uint8_t(c * 16);
      rgb[at + 1] = uint8_t(252 - c * 16);
      rgb[at + 2] = uint8_t((c * 68) & 252);
    }
  Begin();
  {
    // The enclosing block closes the stream, so the whole picture is on disk before ppmtopcx reads
    // it.
    std::ofstream out(C("in.ppm"), std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), long(rgb.size()));
  }
  ASSERT_TRUE(Shell("ppmtopcx -planes=4 " + C("in.ppm").string() + " > " + C("NETPBM.PCX").string()));
  routines::FillRectG(0, 0, 639, 479, 0);
  LastFileStr = "C:\\NETPBM.PCX";
  // This file has no designer's fields, so the picture goes to the top-left corner, and the loop
  // below reads from (0, 0).
  LoadScreen();
  EXPECT_EQ(ScreenNameStr, "NETPBM");
  // Each pixel's colour index, through the DAC the file's map was loaded into.
  int bad = 0;
  auto live = screentext::Live();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int c = screentext::Pixel(live, x, y);
      int16_t r = 0, g = 0, b = 0;
      // Two steps lead to the colour: the index selects a palette register, and its value selects
      // the DAC entry. The order in which ppmtopcx numbered the colours therefore does not matter.
      routines::GetDacReg(routines::GetPaletteReg(int16_t(c)), r, g, b);
      size_t at = (size_t(y) * w + size_t(x)) * 3;
      bad += r != rgb[at] / 4 || g != rgb[at + 1] / 4 || b != rgb[at + 2] / 4;
    }
  EXPECT_EQ(bad, 0);
}

}  // namespace
