// The palette editor on EGA (one register value) and VGA (red, green, blue
// with Tab between the bars), its drag stopped at the screen edge, and the
// tile palette: a tile picked and filled on the screen grid, the paste
// buffer holding the picture, and the errors of missing and short files.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "designer/designer_fixture.h"
#include "designer/paledit.h"
#include "platform/video.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;
namespace fs = std::filesystem;
using screentext::Pixel;

// The base set-up and tear-down are replaced, because a test chooses its adapter and key script
// only when it calls Begin. That script has to exist before the tool runs: it holds the keys, the
// mouse moves and the shots to take.
class PaletteTest : public DesignerTest {
 protected:
  void SetUp() override {}
  // Tolerates a test that never reached Begin, since dir_ is then empty. It leaves dir_ set, so a
  // test that wants a second folder must clear it.
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  void Configure(pc::Config& c) override {
    if (!dir_.empty()) c.drives['C'] = dir_.string();
  }
  // A machine with drive C: in a folder of its own.
  void Begin(const std::string& script, pc::Adapter adapter = pc::Adapter::Vga) {
    // Made once, and before Start, because Configure maps C: only when dir_ is set. mkdtemp writes
    // the name into its argument, hence the local array.
    if (dir_.empty()) {
      char tmpl[] = "/tmp/vlxpal-XXXXXX";
      ASSERT_NE(mkdtemp(tmpl), nullptr);
      dir_ = tmpl;
      fs::create_directories(dir_ / "TILES");
    }
    Start(adapter, true, script);
    S(slot::kSnapOn) = 0;
    // Entry 6 holds 20, the value the EGA test counts down from.
    static const uint8_t kDefault[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    EgaPaletteStr.assign(std::begin(kDefault), std::end(kDefault));
    TilePathStr = "C:\\TILES";
    PasteBuf.assign(1, 0);
  }
  // A file that cannot be opened gives an empty string, so callers check the size before they
  // index into it.
  static std::string Asset(const char* name) {
    std::ifstream in(std::string(VLX_PROGRAM_ASSETS) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // tool opens the file. Begin must have run first to create TILES.
  void PutTileFile(const char* name, const std::string& bytes) {
    std::ofstream(dir_ / "TILES" / name, std::ios::binary) << bytes;
  }
  // Reads what the script's shot command left behind, so it is of use only after the tool has run.
  pc::RawDump Shot(const std::string& name) {
    pc::RawDump d;
    EXPECT_TRUE(pc::ReadRawDump(::testing::TempDir() + "/" + name + ".raw", d)) << name;
    return d;
  }
  // Gives the restore checks something other than a blank screen to compare. The last line, i =
  // 39, runs from (624, 0) to (366, bottom) in colour 10.
  void Picture() {
    for (int i = 0; i < 40; ++i)
      routines::DrawLine(int16_t(i * 16), 0, int16_t(639 - i * 7), int16_t(S(slot::kScreenHeight) - 1),
                         int16_t(i % 15 + 1));
  }
  // The editor gets x, y and done by reference, so the caller sees where the window ended up and
  // how it closed.
  bool Edit(int16_t& x, int16_t& y, int16_t& done) {
    int16_t w = 34, h = 18;
    return RunTool([&] { PaletteEditor(x, y, w, h, done); });
  }
  static std::string Keys(const char* key, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += std::string("press ") + key + "\n";
    return s;
  }
  fs::path dir_;
};

// ---- Palette editor ------------------------------------------------------------

TEST_F(PaletteTest, EgaValueChangesTheRegisterAndThePaletteString) {
  // Colour 6 is register value 20; fourteen steps left make it 6.
  Begin(Keys("Left", 14) + "shot edited\npress Esc\n", pc::Adapter::Ega);
  Picture();
  std::vector<uint8_t> before = Visible();
  S(slot::kDrawColor) = 6;
  // done starts at a value the editor has to change: 0 here, where Esc gives -1, and -1 in the
  // drag test, where 0 is expected.
  int16_t x = 204, y = 100, done = 0;
  ASSERT_TRUE(Edit(x, y, done));
  EXPECT_EQ(done, -1);
  EXPECT_EQ(uint8_t(EgaPaletteStr[6]), 6) << "the colour map of the next saved screen";
  pc::RawDump edited = Shot("edited");
  EXPECT_EQ(edited.palette[6], 6) << "on the screen at once";
  auto planes = screentext::FromDump(edited);
  // The text row follows from the window's y: 100 + 72 + 8 = 180. Columns follow from x: 204 / 8
  // is 25, so the value sits in column 30, whose cell starts at pixel 232.
  const int value_y = 100 + 72 + 8;
  EXPECT_EQ(screentext::TextAt(planes, value_y + 1, 204 / 8 + 5, 1, 0, 14), "6");
  EXPECT_EQ(screentext::TextAt(planes, value_y + 1, 204 / 8 + 2, 1, 0, 14), "6") << "the colour's number";
  EXPECT_EQ(screentext::TextAt(planes, 100 + 124 - 14 - 8, 204 / 8 + 1, 3, 0, 14), "EGA");
  EXPECT_EQ(Visible(), before) << "the screen under the window comes back";
  EXPECT_EQ(x, 204);
  EXPECT_EQ(y, 100);
}

TEST_F(PaletteTest, VgaTabAndShiftTabCycleRedGreenBlue) {
  // From R: Tab to G (+1), Tab to B, Tab back to R (+1), Shift+Tab to B (+1).
  Begin("press Tab\npress Right\npress Tab\npress Tab\npress Right\npress Shift+Tab\npress Right\npress Esc\n");
  S(slot::kDrawColor) = 9;
  // Three different start values, each raised by one, show which bar a key press reached.
  routines::SetDacReg(9, 10, 20, 30);
  int16_t x = 204, y = 100, done = 0;
  ASSERT_TRUE(Edit(x, y, done));
  int16_t r = 0, g = 0, b = 0;
  routines::GetDacReg(9, r, g, b);
  EXPECT_EQ(r, 11);
  EXPECT_EQ(g, 21);
  EXPECT_EQ(b, 31);
}

TEST_F(PaletteTest, ColourKeySelectsTheColourAndLoadsItsValues) {
  // The shot is taken before the two Right presses, so it shows the loaded 40 and 41, while the
  // register read afterwards holds 42 for red.
  Begin("press $\nshot picked\npress Right\npress Right\npress Esc\n");
  S(slot::kDrawColor) = 2;
  routines::SetDacReg(14, 40, 41, 42);
  int16_t x = 204, y = 100, done = 0;
  ASSERT_TRUE(Edit(x, y, done));
  EXPECT_EQ(S(slot::kDrawColor), 14);
  int16_t r = 0, g = 0, b = 0;
  routines::GetDacReg(14, r, g, b);
  EXPECT_EQ(r, 42);
  EXPECT_EQ(g, 41);
  routines::GetDacReg(2, r, g, b);
  EXPECT_EQ(r, 0) << "colour 2 untouched";
  auto planes = screentext::FromDump(Shot("picked"));
  const int value_y = 100 + 72 + 8;
  EXPECT_EQ(screentext::TextAt(planes, value_y + 1, 204 / 8 + 5, 2, 0, 16), "40");
  // The green value stands one 16-pixel text row below the red one.
  EXPECT_EQ(screentext::TextAt(planes, value_y + 16 + 1, 204 / 8 + 5, 2, 0, 16), "41");
  EXPECT_EQ(Pixel(planes, 204 + 136 + 40, 130), 14) << "the swatch";
}

TEST_F(PaletteTest, DraggedWindowStopsAtTheScreenEdge) {
  // Grabbed by its bottom strip and pulled far up and left.
  Begin("move 300 250\nmousedown left\nmove 2 2\nmove 1 1\nmouseup left\n");
  Picture();
  std::vector<uint8_t> before = Visible();
  int16_t x = 204, y = 100, done = -1;
  ASSERT_TRUE(Edit(x, y, done));
  EXPECT_EQ(done, 0) << "the caller opens it again at the new place";
  EXPECT_EQ(y, 8);
  // Together with the two limits below, this allows one value: 204 % 8 is 4, and the only such
  // number from 24 to 31 is 28.
  EXPECT_EQ(x % 8, 204 % 8) << "moved in steps of 8";
  EXPECT_GE(x, 24);
  EXPECT_LT(x, 32);
  EXPECT_EQ(Visible(), before);
}

// ---- Tile palette -----------------------------------------------------------------

class TileTest : public PaletteTest {
 protected:
  // The colour of pixel (x, y) under tile n of the shipped tile file.
  static int TilePixel(const std::string& tiles, int n, int x, int y) {
    // A tile is 32 bytes: eight rows of four plane bytes, with plane 0 as the lowest colour bit
    // and bit 7 as the leftmost pixel. For tile 147 at (22, 302) the row is 6, the bytes start at
    // 32 * 146 + 24 = 4696, and the bit is 1.
    int c = 0;
    for (int p = 0; p < 4; ++p)
      c |= ((uint8_t(tiles[size_t(32 * (n - 1) + 4 * (y % 8) + p)]) >> (7 - x % 8)) & 1) << p;
    return c;
  }
  // The cell of tile n with the palette at byte column 3, row 57.
  static std::string ClickTile(int n) {
    // Tiles count from 1, in rows of 21 cells spaced 20 pixels apart. Tile 147 gives r = 6 and k =
    // 21, so the click lands at (436, 193), inside the cell.
    int r = (n - 1) / 21, k = (n - 1) % 21 + 1;
    int x = 8 * 3 + 4 + 20 * (k - 1) + 8, y = 57 + 8 + 20 * r + 8;
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nmousedown left\nmouseup left\n";
  }
};

TEST_F(TileTest, PickedTileFillsOnTheScreenGrid) {
  Begin("shot palette\n" + ClickTile(147) + "move 100 350\nmousedown left\nmouseup left\npress Esc\npress Esc\n");
  PutTileFile(kTilePictureName, Asset(kTilePictureName));
  std::string tiles = Asset(kTileFileName);
  // TilePixel indexes this string unchecked, so a missing or cut asset has to stop the test here.
  ASSERT_EQ(tiles.size(), size_t(kTileCount * kTileBytes));
  PutTileFile(kTileFileName, tiles);
  // The inside starts at (22, 302), and neither number is a multiple of 8. A pattern counted from
  // the box's corner would therefore fail the comparison with screen coordinates.
  routines::DrawBox(21, 301, 203, 403, 9);
  std::vector<uint8_t> box = Visible();
  int16_t col = 3, y = 57;
  ASSERT_TRUE(RunTool([&] { TilePalette(col, y, PasteBuf); }));
  for (int py = 302; py <= 402; ++py)
    for (int px = 22; px <= 202; ++px)
      ASSERT_EQ(routines::GetPixelColor(int16_t(px), int16_t(py)), TilePixel(tiles, 147, px, py)) << px << "," << py;
  // This pixel lies just left of the border at x = 21, so a fill that leaked out would colour it.
  EXPECT_EQ(routines::GetPixelColor(20, 350), 0);
  // The palette's picture was in the paste buffer, marked as a tile.
  ASSERT_EQ(PasteBuf.size() * 2, kTilePictureSize);
  EXPECT_EQ(PasteBuf[0], 440);
  EXPECT_EQ(PasteBuf[1], 167);
  EXPECT_EQ(S(slot::kPasteIsImage), -1);
  EXPECT_EQ(S(slot::kPasteIsTile), -1);
  auto shot = screentext::FromDump(Shot("palette"));
  EXPECT_EQ(screentext::TextAt(shot, 57 + 151, 3 + 21, 12, 15, 14), "Tile Palette");
  EXPECT_EQ(Pixel(shot, 8 * 3 + 434, 57 + 100), 0) << "its shadow";
  // Tile 147's cell in the picture shows tile 147.
  int cx = 8 * 3 + 4 + 20 * 20 + 1, cy = 57 + 8 + 120 + 1;
  // The picture draws each tile from its own corner, so the expected pixel uses i and not the
  // screen position. Fourteen steps pass the eight-pixel repeat once.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(Pixel(shot, cx + i, cy + i), TilePixel(tiles, 147, i, i)) << i;
}

TEST_F(TileTest, MissingOrShortFilesShowTheDosError) {
  // An empty string means the file is not written. With pick set, the palette opens and the error
  // comes from choosing tile 147, the first one beyond a file of 146 tiles.
  struct Case {
    std::string picture, tiles;
    bool pick;
    int16_t error;
  } cases[] = {
      {"", "", false, 53},                                                      // no picture anywhere
      {Asset(kTilePictureName).substr(0, 30000), Asset(kTileFileName), false, 62},   // a short picture
      {Asset(kTilePictureName), Asset(kTileFileName).substr(0, 146 * 32), true, 62},  // 146 tiles
      {Asset(kTilePictureName), "", true, 53},                                   // no tile file
  };
  for (const Case& c : cases) {
    TearDown();
    // Without this, Begin would take the removed folder for an existing one and not create TILES
    // again.
    dir_.clear();
    Begin(std::string(c.pick ? ClickTile(147) : "") + "shot box\npress Enter\n");
    if (!c.picture.empty()) PutTileFile(kTilePictureName, c.picture);
    if (!c.tiles.empty()) PutTileFile(kTileFileName, c.tiles);
    Picture();
    std::vector<uint8_t> before = Visible();
    size_t tones = Tones();
    // Three words are a recognisable content: a failed picture load must leave that size alone. In
    // the pick cases the picture has already replaced it, so the size is not checked there.
    PasteBuf.assign(3, 7);
    int16_t col = 3, y = 57;
    ASSERT_TRUE(RunTool([&] { TilePalette(col, y, PasteBuf); })) << c.error;
    EXPECT_EQ(routines::WhichError(), c.error);
    EXPECT_EQ(Tones(), tones + (c.pick ? 0 : 1)) << "a beep before a picture error";
    EXPECT_NE(screentext::VisiblePlanes(screentext::FromDump(Shot("box")), 480), before) << "the box was shown";
    EXPECT_EQ(Visible(), before) << c.error;
    if (!c.pick) {
      EXPECT_EQ(PasteBuf.size(), 3u) << "the paste buffer is kept";
    }
  }
}

TEST_F(TileTest, DraggedPaletteStaysOnTheScreen) {
  Begin("move 200 220\nmousedown left\nmove 639 479\nmove 638 479\nmouseup left\nshot moved\npress Esc\n");
  PutTileFile(kTilePictureName, Asset(kTilePictureName));
  PutTileFile(kTileFileName, Asset(kTileFileName));
  Picture();
  std::vector<uint8_t> before = Visible();
  int16_t col = 3, y = 57;
  ASSERT_TRUE(RunTool([&] { TilePalette(col, y, PasteBuf); }));
  // The new place comes back through col and y. Column 24 is pixel 192, and the top row is 304.
  EXPECT_EQ(col, 24);
  EXPECT_EQ(y, 480 - 176);
  auto shot = screentext::FromDump(Shot("moved"));
  EXPECT_EQ(screentext::TextAt(shot, y + 151, col + 21, 12, 15, 14), "Tile Palette");
  EXPECT_EQ(Visible(), before);
}

}  // namespace
