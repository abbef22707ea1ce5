// The main module: the display codes, the four screen modes and the slots
// they rewrite, and the persisted words of VLX.CNF with their checks.
#include <filesystem>
#include <iterator>
#include <vector>

#include "common/machine_fixture.h"
#include "designer/designer_fixture.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "routines/dosfile.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;
using routines::kMonCga;
using routines::kMonEgaColour;
using routines::kMonEgaMono;
using routines::kMonHercules;
using routines::kMonMcgaColour;
using routines::kMonVgaColour;
using routines::kMonVgaMono;
using routines::kMonVgaMonoOnColour;

TEST(DisplayCode, FirstMatchingRuleWins) {
  // The combined bits show the order: a VGA or EGA beside a Hercules card decides the code, and so
  // does a CGA, while the Hercules code appears only when none of those is present.
  struct Case {
    uint16_t bits;
    int16_t code;
  } cases[] = {
      {kMonVgaColour, 8},
      {kMonVgaMonoOnColour, 8},
      {kMonVgaMono | kMonHercules, 7},
      {kMonEgaColour, 5},
      {kMonEgaColour | kMonHercules, 5},
      {kMonEgaMono, 1},
      {kMonCga, 6},
      {kMonCga | kMonHercules, 6},
      {kMonHercules, kHerculesOnly},
      {kMonHercules | kMonMcgaColour, kHerculesOnly},   // no CGA, EGA or VGA beside it
      {kMonMcgaColour, 0},
      {0, 0},
  };
  for (Case c : cases) EXPECT_EQ(DisplayCodeOf(c.bits), c.code) << std::hex << c.bits;
}

class ScreenModes : public DesignerTest {};

TEST_F(ScreenModes, SetTextLinesRewritesEveryModeSlot) {
  struct Case {
    int lines;
    // The columns depend on each other: rows are height / cell, rounded down (350 / 8 gives 43),
    // the button is cell + 8 + pad (8 + 8 + 2 = 18), and the aspect is the height against 480 in
    // thousandths (350 / 480 gives 729).
    int display, height, cell, button, option, aspect, pad, rows;
  } cases[] = {
      {25, 5, 350, 14, 22, 1, 729, 0, 25},
      {30, 8, 480, 16, 24, 3, 1000, 0, 30},
      {43, 5, 350, 8, 18, 2, 729, 2, 43},
      {60, 8, 480, 8, 18, 4, 1000, 2, 60},
  };
  for (const Case& c : cases) {
    Start();
    // Snap, both change flags and the tile place are first set to values the mode change must
    // replace; left at their start values, they could not show that SetTextLines resets them.
    S(slot::kSnapX) = 3;
    S(slot::kDrawingChanged) = -1;
    S(slot::kFormChanged) = -1;
    S(slot::kTextLines) = int16_t(c.lines);
    TilePlace = {40, 40};
    SetTextLines();
    EXPECT_EQ(S(slot::kDisplayCode), c.display) << c.lines;
    EXPECT_EQ(S(slot::kTextLines), c.lines);
    EXPECT_EQ(S(slot::kScreenWidth), 640);
    EXPECT_EQ(S(slot::kScreenHeight), c.height);
    EXPECT_EQ(S(slot::kCellHeight), c.cell);
    EXPECT_EQ(S(slot::kButtonHeight), c.button);
    EXPECT_EQ(S(slot::kScreenMode), c.option);
    EXPECT_EQ(S(slot::kAspect), c.aspect);
    EXPECT_EQ(S(slot::kPolygonRatio), c.aspect);
    EXPECT_EQ(S(slot::kHalfWidth), 320);
    EXPECT_EQ(S(slot::kHalfHeight), c.height / 2);
    EXPECT_EQ(CellPad, c.pad);
    // The BIOS data area keeps the number of rows minus one at 0x84, hence the + 1, and the
    // character height as a word at 0x85.
    EXPECT_EQ(pc::Peek(pc::kBdaSeg, 0x84) + 1, c.rows) << "text rows of the BIOS";
    EXPECT_EQ(pc::PeekW(pc::kBdaSeg, 0x85), c.cell) << "character height of the BIOS";
    EXPECT_EQ(S(slot::kSnapX), 8) << "snap reset";
    EXPECT_EQ(S(slot::kSnapY), c.cell);
    EXPECT_EQ(S(slot::kDrawingChanged), 0);
    EXPECT_EQ(S(slot::kFormChanged), 0);
    EXPECT_EQ(TilePlace.x, 3);
    EXPECT_EQ(TilePlace.y, 57);
    EXPECT_EQ(ScreenNotFromFile, -1);
  }
}

TEST_F(ScreenModes, SnapKeptByItsSaveBoxAndOtherLineCountsChangeNothing) {
  S(slot::kSnapSave) = -1;
  S(slot::kSnapX) = 3;
  S(slot::kTextLines) = 25;
  SetTextLines();
  EXPECT_EQ(S(slot::kSnapX), 3);
  // Offset 0x49 is the BIOS's current video mode. 50 is none of the four line counts, so neither
  // this byte nor the cell height of 14 from the 25-line mode may change.
  int mode = pc::Peek(pc::kBdaSeg, 0x49);
  S(slot::kTextLines) = 50;
  SetTextLines();
  EXPECT_EQ(pc::Peek(pc::kBdaSeg, 0x49), mode);
  EXPECT_EQ(S(slot::kCellHeight), 14);
}

TEST_F(ScreenModes, SetTextLinesWaitsASecond) {
  ModeWait = 18;   // as the program starts it, whatever a test before set
  uint32_t from = pc::BiosTickCount();
  S(slot::kTextLines) = 30;
  SetTextLines();
  // The BIOS clock ticks about 18.2 times a second, so 18 ticks are just under one second. The
  // unsigned subtraction gives the elapsed ticks even if the counter wraps.
  EXPECT_GE(pc::BiosTickCount() - from, 18u);
}

class ConfigWordsTest : public DesignerTest {
 protected:
  // Low byte first, as the words are stored; negative values go in as their 16-bit pattern, so -1
  // becomes FF FF.
  std::vector<uint8_t> Bytes(const std::vector<int>& words) {
    std::vector<uint8_t> b;
    for (int w : words) {
      b.push_back(uint8_t(w));
      b.push_back(uint8_t(uint16_t(w) >> 8));
    }
    return b;
  }
  // Reads the current settings, encoded anew on each call, not the bytes a test handed in, so it
  // shows what TakeConfigWords made of them. The cast turns FF FF back into -1.
  int Word(int i) {
    auto w = ConfigWords();
    return int16_t(w[size_t(2 * i)] | (w[size_t(2 * i + 1)] << 8));
  }
};

TEST_F(ConfigWordsTest, EachWordHasItsPlace) {
  // Values other than the start values, all in range.
  S(1) = 9;
  S(3) = 11;
  S(15) = 200;
  S(18) = 3;
  S(22) = 0x0807;
  S(57) = 6;
  S(65) = 0;
  ShowDotGrid = -1;
  formrt::Bevel().BevelWidth = 4;
  formrt::Bevel().BevelBorder = 0;
  formrt::Bevel().BevelHiColor = 14;
  formrt::Bevel().BevelLoColor = 2;
  struct At {
    // Slots 1 to 22 used here sit one place lower in the file (slot 15 is word 14), slots 57 and
    // 65 follow at 25 and 26, and the dot grid and bevel values, which are no slots, take 27 to
    // 31.
    int index, value;
  } places[] = {{0, 9},  {2, 11}, {14, 200}, {17, 3}, {21, 0x0807}, {25, 6},
                {26, 0}, {27, -1}, {28, 4},  {29, 0}, {30, 14},      {31, 2}};
  for (At a : places) EXPECT_EQ(Word(a.index), a.value) << a.index;
  // And read back the same.
  auto bytes = ConfigWords();
  // The bytes are saved before the restart and taken after it, so the settings go through a full
  // round trip.
  Start();
  TakeConfigWords(bytes.data(), bytes.size());
  EXPECT_EQ(ConfigWords(), bytes);
}

TEST_F(ConfigWordsTest, ADamagedWordFallsBackToItsDefault) {
  struct Case {
    // Several bad values sit just past a limit, such as 481, or 453 with the 16-line cell (480 -
    // 16 - 12 = 452), so a check that is off by one fails here.
    int index, bad, want;
  } cases[] = {
      {0, 0, 8},            // a snap step of 0
      {0, -8, 8},
      {5, 0, 16},           // vertical step: the cell height
      {4, 1, 0},            // a flag is 0 or -1
      {6, 36, 0},           // no command is in progress at a start
      {8, 7, 1},            // printer ports 1-3
      {14, 481, 472},       // a status box off the screen
      {14, -1, 472},
      {15, 453, 5},         // 480 - cell - 12 is the lowest top
      {17, 5, 1},           // cursor shapes 1-4
      {21, 0x2000, 0x180F}, // a raster operation the drawing has not
      {21, 0x1810, 0x180F}, // colour 16
      {23, 200, 90},
      {25, 16, 0},
      {28, 10, 1},          // bevel widths 0-9
      {30, 16, 15},
      {31, -1, 8},
  };
  for (const Case& c : cases) {
    Start();
    // The other words are all 0, which some of them refuse as well; only the word under test is
    // looked at.
    std::vector<int> words(kConfigWords, 0);
    words[size_t(c.index)] = c.bad;
    auto bytes = Bytes(words);
    TakeConfigWords(bytes.data(), bytes.size());
    EXPECT_EQ(Word(c.index), c.want) << c.index << " = " << c.bad;
  }
  // In range, a word is taken as it is.
  struct Good {
    // The counterpart to the table above: 480 and 452 are the highest values allowed and must pass
    // unchanged, and a bevel width of 0 is valid, not a missing value.
    int index, value;
  } good[] = {{14, 480}, {15, 452}, {21, 0x0807}, {0, 640}, {28, 0}};
  for (Good g : good) {
    Start();
    std::vector<int> words(kConfigWords, 0);
    words[size_t(g.index)] = g.value;
    auto bytes = Bytes(words);
    TakeConfigWords(bytes.data(), bytes.size());
    EXPECT_EQ(Word(g.index), g.value) << g.index;
  }
}

TEST_F(ConfigWordsTest, HalfTheScreenFollowsTheModeNotTheFile) {
  std::vector<int> words(kConfigWords, 0);
  words[10] = 100;
  words[11] = 175;   // written on EGA
  auto bytes = Bytes(words);
  TakeConfigWords(bytes.data(), bytes.size());
  // The words 100 and 175 are ignored; the halves come from the running 640 by 480 mode.
  EXPECT_EQ(S(slot::kHalfWidth), 320);
  EXPECT_EQ(S(slot::kHalfHeight), 240);
}

TEST_F(ConfigWordsTest, AShortFileKeepsTheRest) {
  S(3) = 15;
  S(4) = 5;
  auto bytes = Bytes({12, 6, 20, 9});
  // Five bytes hold 12, 6 and only the low byte of 20. An incomplete word must not be used, so
  // slot 3 keeps 15 instead of a value built from half a word, and slot 4 keeps 5.
  TakeConfigWords(bytes.data(), 5);   // two words and half of the third
  EXPECT_EQ(S(1), 12);
  EXPECT_EQ(S(2), 6);
  EXPECT_EQ(S(3), 15);
  EXPECT_EQ(S(4), 5);
}

class ConfigFile : public testmachine::TempMachine {};

TEST_F(ConfigFile, AFailedWriteKeepsTheSettingsAlreadySaved) {
  ConfigDirStr = "C:\\";
  IconPathStr = "C:\\ICONS";
  TilePathStr.clear();
  FontPathStr.clear();
  ASSERT_TRUE(WriteConfig());
  const std::string saved = GetFile(c_ / "VLX.CNF");
  EXPECT_EQ(saved.substr(0, 10), "C:\\ICONS\r\n");
  // The icon path with its line end takes 10 bytes, the two empty paths are just a line end of 2
  // bytes each, and the 32 words take 64.
  EXPECT_EQ(saved.size(), 10u + 2u + 2u + 64u);
  // The new path would make the file 62 + 2 + 2 + 64 = 130 bytes long, far more than the 20 bytes
  // of room, so the write has to fail part way.
  IconPathStr = std::string(60, 'X');
  pc::dos::SetDriveRoom('C', 20);
  EXPECT_FALSE(WriteConfig());
  // 61 is the BASIC error number for a full disk.
  EXPECT_EQ(routines::WhichError(), 61);
  pc::dos::SetDriveRoom('C', -1);
  EXPECT_EQ(GetFile(c_ / "VLX.CNF"), saved);
  // The drive's root must hold a single entry, the old file; a partly written temporary file left
  // behind would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c_), std::filesystem::directory_iterator()), 1);
}

}  // namespace
