// VLX from start to exit: the menu bar and the File menu on the screen, the
// screen given back when a menu closes, VLX.CNF written where it belongs with
// the start values, and the displays the designer refuses.
#include <initializer_list>
#include <vector>

#include "designer/screen_text.h"
#include "platform/dos_files.h"
#include "scenarios/vlx_fixture.h"

namespace {

using screentext::FromDump;
using screentext::TextAt;

std::string Words(std::initializer_list<int> words) {
  std::string s;
  for (int w : words) {
    s += char(uint8_t(w));
    s += char(uint8_t(uint16_t(w) >> 8));
  }
  return s;
}

// The persisted words at their start values for a cell height and screen height.
std::string DefaultWords(int cell, int height) {
  return Words({8, 4, 15, 5, 0, cell, 0, 4, 1, cell / 2, 320, height / 2, -1, 0, 472, 5, -1, 1, 0,
                -1, 0, 0x180F, 0, 90, -1,   // slots 1-25
                0, -1,                      // slots 57 and 65
                0, 1, -1, 15, 8});          // dot grid, bevel width, border, colours
}

const std::string kRootPaths = "C:\\\r\nC:\\\r\nC:\\\r\n";

// Ends any run: Alt held, F for the File menu, X for Exit Program.
const char* kExit = "down Alt\npress F\nup Alt\npress X\n";

struct Display {
  pc::Adapter adapter;
  int cell, height;
};

class VlxStart : public VlxRun, public ::testing::WithParamInterface<Display> {};

TEST_P(VlxStart, MenuBarFileMenuAndExitWithDefaults) {
  const Display& d = GetParam();
  config_.adapter = d.adapter;
  std::string script = kClosePalette + "shot before\ndown Alt\nshot bar\npress F\nup Alt\nwait 1\nshot file\npress Esc\n"
                       "wait 1\nshot closed\n" + std::string(kExit);
  ASSERT_EQ(Run(script), 0);
  EXPECT_FALSE(stopped_);

  // The bar while Alt is held: File lit, the other titles on grey.
  pc::RawDump bar = Shot("bar");
  auto planes = FromDump(bar);
  EXPECT_EQ(TextAt(planes, 0, 3, 6, 15, d.cell), " File ");
  EXPECT_EQ(TextAt(planes, 0, 10, 4, 0, d.cell), "Edit");
  EXPECT_EQ(TextAt(planes, 0, 16, 4, 0, d.cell), "Draw");
  EXPECT_EQ(TextAt(planes, 0, 22, 8, 0, d.cell), "Settings");
  EXPECT_EQ(TextAt(planes, 0, 32, 14, 0, d.cell), "Compose Fields");
  EXPECT_EQ(screentext::Pixel(planes, 4, 2), 7);
  EXPECT_EQ(screentext::Pixel(planes, 200, d.cell), 0);   // the line under the bar

  // The File menu: its items in order, the first highlighted, Save Paste Buf greyed.
  pc::RawDump file = Shot("file");
  auto fp = FromDump(file);
  const char* items[] = {"New Screen...", "Open...",         "Save",  "Save As...",
                         "-",             "Save Paste Buf...", "Load Paste Buf...", "-",
                         "Print Screen...", "-",             "DOS Shell", "Exit Program"};
  for (int r = 1; r <= 12; ++r) {
    std::string want = items[r - 1];
    int y = r * d.cell + 1;
    if (want == "-") {
      EXPECT_EQ(screentext::Pixel(fp, 100, (r + 1) * d.cell - d.cell / 2), 0) << r;
      continue;
    }
    int ink = r == 1 ? 15 : r == 6 ? 8 : 0;
    EXPECT_EQ(TextAt(fp, y, 5, int(want.size()), ink, d.cell), want) << r;
  }
  EXPECT_EQ(TextAt(fp, d.cell + 1, 4, 1, 0, d.cell), "?");   // the highlight's own blank is black

  // Esc gives back every visible byte; the bar strip and box saves live
  // in off-screen memory, the designer's scratch.
  EXPECT_EQ(screentext::VisiblePlanes(FromDump(Shot("closed")), d.height),
            screentext::VisiblePlanes(FromDump(Shot("before")), d.height));

  EXPECT_EQ(Read(dir_ / "prog" / "VLX.CNF"), kRootPaths + DefaultWords(d.cell, d.height));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c" / "VLX.CNF"));
  EXPECT_EQ(pc::Peek(0x40, 0x49), 3) << "text mode after the exit";
}

INSTANTIATE_TEST_SUITE_P(Displays, VlxStart,
                         ::testing::Values(Display{pc::Adapter::Vga, 16, 480},
                                           Display{pc::Adapter::Ega, 14, 350}));

TEST_F(VlxRun, ConfigInCurrentFolderIsReadAndRewrittenThere) {
  // Snap steps 10 x 10 kept by the snap "Save" box, the status box at 400, 40.
  std::string mine = "C:\\ICONS\r\nC:\\TILES\r\nC:\\FONTS\r\n" +
                     Words({10, 5, 15, 5, 0, 10, 0, 4, 1, 5, 320, 240, -1, -1, 400, 40, -1, 1, 0, -1,
                            0, 0x180F, 0, 90, -1, 0, -1, 0, 1, -1, 15, 8});
  std::string theirs = kRootPaths + DefaultWords(16, 480);
  Write(dir_ / "c" / "VLX.CNF", mine);
  Write(dir_ / "prog" / "VLX.CNF", theirs);
  ASSERT_EQ(Run(kClosePalette + kExit), 0);
  EXPECT_EQ(Read(dir_ / "c" / "VLX.CNF"), mine);
  EXPECT_EQ(Read(dir_ / "prog" / "VLX.CNF"), theirs);
}

TEST_F(VlxRun, StatusBoxAndDotGridFromTheConfigShowAtStart) {
  std::string file = kRootPaths + DefaultWords(16, 480);
  auto set = [&](int index, int value) { file.replace(kRootPaths.size() + 2 * size_t(index), 2, Words({value})); };
  set(4, -1);    // slot 5: the status box is shown
  set(27, -1);   // the dot grid
  Write(dir_ / "prog" / "VLX.CNF", file);
  // The pointer moved once the palette is closed, so the status box shows
  // the position with snap on again.
  ASSERT_EQ(Run(kClosePalette + "move 320 240\nshot start\n" + kExit), 0);
  auto planes = FromDump(Shot("start"));
  EXPECT_EQ(screentext::Pixel(planes, 472 + 20, 5 + 8), 15) << "the colour well in the drawing colour";
  EXPECT_EQ(TextAt(planes, 5 + 5, 472 / 8 + 8, 2, 0, 16), "X:");
  EXPECT_EQ(screentext::Pixel(planes, 8, 16), 8);
  EXPECT_EQ(screentext::Pixel(planes, 32, 32), 7);
  EXPECT_EQ(screentext::Pixel(planes, 12, 16), 0);
  EXPECT_EQ(Read(dir_ / "prog" / "VLX.CNF"), file);
}

TEST_F(VlxRun, SnapStepsAcrossARestart) {
  struct Steps {
    int x, half_x, y, half_y;
  };
  struct Case {
    int save;      // slot 14 in the file
    Steps file;    // slots 1, 2, 6, 10 in the file
    Steps want;    // and as written back
  } cases[] = {
      {-1, {10, 5, 10, 5}, {10, 5, 10, 5}},   // kept
      {0, {10, 5, 10, 5}, {8, 4, 16, 8}},     // reset at every start unless kept
      {-1, {0, 0, 10, 5}, {8, 0, 10, 5}},     // a step of 0 cannot be a step
      {-1, {10, 5, 0, 0}, {10, 5, 16, 0}},
  };
  for (const Case& c : cases) {
    auto file = [&](const Steps& s) {
      return kRootPaths + Words({s.x, s.half_x, 15, 5, 0, s.y, 0, 4, 1, s.half_y, 320, 240, -1, c.save, 472,
                                 5, -1, 1, 0, -1, 0, 0x180F, 0, 90, -1, 0, -1, 0, 1, -1, 15, 8});
    };
    Write(dir_ / "prog" / "VLX.CNF", file(c.file));
    ASSERT_EQ(Run(kClosePalette + kExit), 0);
    EXPECT_EQ(Read(dir_ / "prog" / "VLX.CNF"), file(c.want)) << c.save << " " << c.file.x << "x" << c.file.y;
  }
}

TEST_F(VlxRun, ADamagedConfigCannotStopTheProgram) {
  const std::string cases[] = {
      "",
      "\r\n",
      std::string(300, '\xFF'),                                 // no line ends at all
      "A\rB\rC\r" + std::string(64, '\x80'),                    // lone CRs, every word -32640
      kRootPaths + std::string(200, '\x7F'),                      // too long
  };
  for (const std::string& bytes : cases) {
    Write(dir_ / "prog" / "VLX.CNF", bytes);
    ASSERT_EQ(Run(kClosePalette + "press F8\n" + kExit), 0) << bytes.size();
    std::string out = Read(dir_ / "prog" / "VLX.CNF");
    ASSERT_GE(out.size(), 64u);
    auto word = [&](int i) {
      size_t at = out.size() - 64 + 2 * size_t(i);
      return int16_t(uint8_t(out[at]) | uint8_t(out[at + 1]) << 8);
    };
    EXPECT_GE(word(0), 1) << "snap x";
    EXPECT_GE(word(5), 1) << "snap y";
    EXPECT_GE(word(14), 0);
    EXPECT_LE(word(14), 480) << "status box x";
    EXPECT_GE(word(15), 0);
    EXPECT_LE(word(15), 452) << "status box y";
    EXPECT_EQ(word(21) & 0xE7F0, 0) << "cursor ColorOp";
  }
}

TEST_F(VlxRun, ShortConfigKeepsTheDefaultsOfWhatIsMissing) {
  // Only slots 1-3 are there: 12, 6, 20.
  Write(dir_ / "prog" / "VLX.CNF", kRootPaths + Words({12, 6, 20}));
  ASSERT_EQ(Run(kClosePalette + kExit), 0);
  std::string want = kRootPaths + DefaultWords(16, 480);
  want.replace(kRootPaths.size(), 6, Words({12, 6, 20}));
  // The snap steps were reset (slot 14 is 0), the radius kept.
  want.replace(kRootPaths.size(), 4, Words({8, 4}));
  EXPECT_EQ(Read(dir_ / "prog" / "VLX.CNF"), want);
  // A file of one path line keeps the default of the other two.
  Write(dir_ / "prog" / "VLX.CNF", "C:\\ICONS\r\n");
  ASSERT_EQ(Run(kClosePalette + kExit), 0);
  EXPECT_EQ(Read(dir_ / "prog" / "VLX.CNF"), "C:\\ICONS\r\nC:\\\r\nC:\\\r\n" + DefaultWords(16, 480));
}

TEST_F(VlxRun, FailedConfigWriteIsReportedOnTheTextScreen) {
  int code = Run(kClosePalette + kExit, [] {
    pc::dos::SetDriveFault(pc::dos::ProgramDriveLetter(), pc::dos::DriveFault::WriteProtected);
  });
  EXPECT_EQ(code, 1) << "settings that were not kept are a failure";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prog" / "VLX.CNF"));
  EXPECT_EQ(TextRow(0xB800, 1).substr(0, 35), "VLX.CNF could not be written to P:\\");
}

TEST_F(VlxRun, CgaIsRefused) {
  config_.adapter = pc::Adapter::Cga;
  EXPECT_EQ(Run(""), 1);
  EXPECT_FALSE(stopped_);
  EXPECT_EQ(TextRow(0xB800, 5).substr(0, 59), "Sorry, this program is for EGA and VGA color monitors only.");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prog" / "VLX.CNF"));
}

TEST_F(VlxRun, HerculesIsRefusedAfterAKey) {
  config_.adapter = pc::Adapter::Hercules;
  // Without a key the program keeps waiting until the script is used up.
  EXPECT_EQ(Run(""), 3);
  EXPECT_TRUE(stopped_);
  EXPECT_EQ(Run("press A\n"), 1);
  EXPECT_FALSE(stopped_);
  EXPECT_EQ(TextRow(0xB000, 1).substr(0, 48), "This program will not run on a Hercules monitor!");
  EXPECT_EQ(TextRow(0xB000, 2).substr(0, 21), "Press any key to end.");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prog" / "VLX.CNF"));
}

}  // namespace
