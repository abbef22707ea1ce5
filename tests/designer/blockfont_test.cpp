// Block fonts on synthetic .GFN files: the bars a stroke paints at each
// scale, the loader's record checks and its cut files, the characters that
// are skipped, the rotated and italic painters, the rubber box kept on the
// screen, and the Draw Text command placing two lines and reporting that no
// font is anywhere.
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "designer/blockfont.h"
#include "designer/designer_fixture.h"
#include "designer/drawtext.h"
#include "designer/state.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;
namespace fs = std::filesystem;

using Stroke = std::pair<int, int>;   // grid points (x, y) as y * 16 + x
// Packs a grid point into one byte, x in the low four bits and y in the high four, so both must
// stay within 0 to 15. P(4, 9) is 148.
constexpr int P(int x, int y) { return y * 16 + x; }

// A .GFN file of n-byte records for the codes 32 to last; glyphs not given
// have no strokes.
std::string Gfn(int n, const std::map<char, std::vector<Stroke>>& glyphs, int last = 126) {
  // The size line is padded to a full record, so the record of a code starts at n * (code - 31):
  // with n = 8, 'A' lies at 8 * 34 = 272. The tests below patch records by this rule.
  std::string out = std::to_string(n) + "\r\n";
  out.resize(size_t(n), '\0');
  for (int code = 32; code <= last; ++code) {
    std::string rec;
    auto it = glyphs.find(char(code));
    if (it != glyphs.end())
      for (auto [a, b] : it->second) rec += {char(a), char(b)};
    // The leading byte counts stroke bytes, two for each stroke, and not strokes. The resize after
    // it cuts what does not fit: a record of 8 has room for three whole strokes.
    rec.insert(rec.begin(), char(rec.size()));
    rec.resize(size_t(n), '\0');
    out += rec;
  }
  return out;
}

// Bounding box and pixel count of one colour. With nothing found the box stays inverted and Width
// is negative, so a test for an empty screen must look at count.
struct Ink {
  int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1, count = 0;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};

// Each test gets its own temporary directory, which Configure presents as drive C: and the
// program's directory. Glyphs come either from a file, through PutFont and LoadFont, or straight
// into the tables through SetGlyph.
class BlockFontTest : public DesignerTest {
 protected:
  // mkdtemp writes the final name into tmpl, so that must be a writable array. Configure builds
  // its paths from dir_, which is therefore set before Begin.
  void SetUp() override {
    char tmpl[] = "/tmp/vlxfont-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "c" / "FONTS");
    fs::create_directories(dir_ / "prog");
    Begin();
  }
  void TearDown() override {
    // Passing an error code keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Configure(pc::Config& c) override {
    c.drives['C'] = (dir_ / "c").string();
    c.program_dir = (dir_ / "prog").string();
  }
  // A test may call this again to run with a script. That empties the glyph tables and resets the
  // font slots, so glyphs and settings have to be given afterwards, while files written by PutFont
  // stay on disk.
  void Begin(const std::string& script = "") {
    Start(pc::Adapter::Vga, true, script);
    S(slot::kSnapOn) = 0;
    S(slot::kFontSlots) = 1;
    S(slot::kFontSlot) = 0;
    // 90 stands for upright letters; the italic test below uses 60 for slanted ones.
    S(slot::kFontItalic) = 90;
    S(slot::kFontHSpacing) = 3;
    S(slot::kFontBold) = 0;
    GlyphStr.assign(kFontGlyphs, "");
    GlyphWidth.assign(kFontGlyphs, 0);
    FontHeight.assign(1, 0);
    FontPathStr = "C:\\FONTS";
    ResetDrawText();
  }
  void PutFont(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / "c" / "FONTS" / name, std::ios::binary) << bytes;
  }
  // Fills the tables without a file. The width is the largest x of any stroke end, not a count of
  // columns: strokes reaching x = 4 give 4, though the bar covers five pixels at scale 1.
  static void SetGlyph(char ch, const std::vector<Stroke>& strokes) {
    std::string s;
    int16_t w = 0;
    for (auto [a, b] : strokes) {
      s += {char(a), char(b)};
      w = std::max<int16_t>(w, int16_t(std::max(a % 16, b % 16)));
    }
    // Glyph tables are indexed by code - 31, which puts the space at 1 and 'A' at 34.
    GlyphStr[size_t(ch - 31)] = s;
    GlyphWidth[size_t(ch - 31)] = w;
  }
  static void Clear() { routines::FillRectG(0, 0, 639, 479, 0); }
  static Ink InkOf(int colour) {
    Ink k;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (screentext::Pixel(screentext::Live(), x, y) == colour) {
          k.x1 = std::min(k.x1, x), k.y1 = std::min(k.y1, y);
          k.x2 = std::max(k.x2, x), k.y2 = std::max(k.y2, y);
          ++k.count;
        }
    return k;
  }
  // Tries every pixel row, since a dialog's text need not sit on a multiple of 16, but just the 80
  // whole text columns, numbered from 1.
  static bool Shows(const std::string& text) {
    auto live = screentext::Live();
    for (int y = 0; y + 16 <= 480; ++y)
      for (int col = 1; col + int(text.size()) - 1 <= 80; ++col)
        if (screentext::TextAt(live, y, col, int(text.size()), 0, 16) == text) return true;
    return false;
  }
  fs::path dir_;
};

// A bar is as thick as the scale and covers its end points: 4 grid steps at scale 3 give 4 * 3 + 3
// = 15 pixels by 3. Bold adds two pixels each way, 17 by 5, and since the top left is still
// expected at the unshifted start, they fall to the right and below. A stroke with equal ends is a
// square dot.
TEST_F(BlockFontTest, AStrokeIsABarThatGrowsWithTheScaleAndTheBoldFlag) {
  struct Case {
    double scale;
    int bold;
    Stroke stroke;
    int w, h;
  } cases[] = {
      {1, 0, {P(0, 0), P(4, 0)}, 5, 1},   {3, 0, {P(0, 0), P(4, 0)}, 15, 3},
      {3, -1, {P(0, 0), P(4, 0)}, 17, 5}, {2, 0, {P(0, 0), P(0, 3)}, 2, 8},
      {3, 0, {P(2, 2), P(2, 2)}, 3, 3},   {1, 0, {P(5, 5), P(5, 5)}, 1, 1},
  };
  for (const Case& c : cases) {
    Clear();
    S(slot::kFontBold) = int16_t(c.bold);
    SetGlyph('A', {c.stroke});
    DrawGlyph(100, 50, int16_t('A' - 31), 14, c.scale);
    Ink k = InkOf(14);
    EXPECT_EQ(k.Width(), c.w) << c.scale << " bold " << c.bold;
    EXPECT_EQ(k.Height(), c.h) << c.scale;
    EXPECT_EQ(k.count, c.w * c.h) << "a solid bar";
    EXPECT_EQ(k.x1, 100 + int(std::nearbyint((c.stroke.first % 16) * c.scale)));
    EXPECT_EQ(k.y1, 50 + int(std::nearbyint((c.stroke.first / 16) * c.scale)));
  }
}

TEST_F(BlockFontTest, AFontCutAfterZKeepsTheLaterGlyphsAndTakesItsHeightFromH) {
  SetGlyph('a', {{P(0, 0), P(7, 0)}});
  const std::string before = GlyphStr['a' - 31];
  PutFont("CUT.GFN", Gfn(8, {{'H', {{P(0, 0), P(0, 9)}, {P(0, 4), P(5, 4)}}},
                             {'W', {{P(0, 0), P(6, 6)}}},
                             {'Z', {{P(0, 0), P(4, 0)}}}},
                          'Z'));
  // Set before loading because the loader copies the spacing into the space's width and adds it to
  // the height of "H" for the line height.
  S(slot::kFontHSpacing) = 2;
  ASSERT_EQ(LoadFont("C:\\FONTS\\CUT.TXT"), FontLoad::kLoaded) << "any extension becomes .GFN";
  EXPECT_EQ(GlyphStr['a' - 31], before) << "glyphs after the file's end stay";
  EXPECT_EQ(GlyphWidth['a' - 31], 7);
  EXPECT_EQ(GlyphStr['Z' - 31], std::string({char(P(0, 0)), char(P(4, 0))}));
  EXPECT_EQ(GlyphWidth['Z' - 31], 4);
  EXPECT_EQ(GlyphWidth['H' - 31], 5);
  EXPECT_EQ(FontHeight[0], 9);
  EXPECT_EQ(GlyphWidth[1], 2) << "the space is the horizontal spacing";
  EXPECT_EQ(S(slot::kFontLineHeight), 2 + 9);
  EXPECT_EQ(S(slot::kFontWidthW), 6);

  // A file ending before "H" leaves the height alone.
  PutFont("SHORT.GFN", Gfn(8, {{'A', {{P(0, 0), P(0, 3)}}}}, 'C'));
  // This relies on the load above: the file stops at "C", so the height 9 and the two strokes of
  // "H" are those left by CUT.GFN.
  ASSERT_EQ(LoadFont("C:\\FONTS\\SHORT"), FontLoad::kLoaded);
  EXPECT_EQ(FontHeight[0], 9);
  EXPECT_EQ(GlyphStr['H' - 31].size(), 4u);
}

// For "A" the count 9 is cut to the 5 bytes present, then to 4 for whole pairs. The dropped fifth
// byte has x = 9 and the lone byte of "B" has x = 7, so a width of 9 or 7 would show that they had
// been read.
TEST_F(BlockFontTest, StrokeCountsAreKeptInsideTheRecordAndInWholePairs) {
  std::string f = Gfn(6, {}, 'C');
  // "A": 9 stroke bytes declared in a record of 6 (5 after the count);
  // "B": 3 declared, a stroke and a lone byte.
  size_t a = size_t(6 * ('A' - 31)), b = size_t(6 * ('B' - 31));
  f.replace(a, 6, std::string{char(9), char(P(0, 0)), char(P(3, 0)), char(P(1, 1)), char(P(1, 5)), char(P(9, 9))});
  f.replace(b, 6, std::string{char(3), char(P(0, 0)), char(P(2, 0)), char(P(7, 7)), 0, 0});
  PutFont("ODD.GFN", f);
  ASSERT_EQ(LoadFont("C:\\FONTS\\ODD.GFN"), FontLoad::kLoaded);
  EXPECT_EQ(GlyphStr['A' - 31].size(), 4u);
  EXPECT_EQ(GlyphWidth['A' - 31], 3) << "the cut-off byte is not counted";
  EXPECT_EQ(GlyphStr['B' - 31].size(), 2u);
  EXPECT_EQ(GlyphWidth['B' - 31], 2);
}

TEST_F(BlockFontTest, AFileWithoutAUsableRecordSizeIsRefusedAndChangesNothing) {
  SetGlyph('A', {{P(0, 0), P(2, 0)}});
  FontHeight[0] = 5;
  // Dropping the first 8 bytes removes the padded size line and leaves the records, so each bad
  // heading below stands in front of otherwise well-formed glyph data.
  const std::string body = Gfn(8, {{'A', {{P(0, 0), P(0, 3)}}}}).substr(8);
  for (const std::string head : {"", "ABC\r\n", "0\r\n", "-8\r\n", "40000\r\n", "8.5\r\n", ",8\r\n"}) {
    PutFont("BAD.GFN", head + body);
    EXPECT_EQ(LoadFont("C:\\FONTS\\BAD.GFN"), FontLoad::kNotAFont) << head;
    EXPECT_EQ(GlyphStr['A' - 31].size(), 2u) << head;
    EXPECT_EQ(FontHeight[0], 5);
  }
  EXPECT_EQ(LoadFont("C:\\FONTS\\NONE.GFN"), FontLoad::kNotOpened);
  EXPECT_NE(routines::DOSError(), 0);
  // A comma ends the size as a line end does.
  std::string f = Gfn(8, {{'A', {{P(0, 0), P(0, 3)}}}});
  // Four bytes replace four ("8", CR, LF and one zero), so the records keep their offsets.
  f.replace(0, 4, "8,xx");
  PutFont("COMMA.GFN", f);
  EXPECT_EQ(LoadFont("C:\\FONTS\\COMMA.GFN"), FontLoad::kLoaded);
  EXPECT_EQ(GlyphStr['A' - 31].size(), 2u);
}

TEST_F(BlockFontTest, CharactersOutsideThePrintableCodesAreSkippedWithoutMovingThePen) {
  SetGlyph('A', {{P(0, 0), P(0, 6)}, {P(0, 0), P(4, 0)}});
  EXPECT_EQ(FontTextWidth("A"), 4 + 3);
  // The literals are split because a \x escape takes in every hex digit after it, and the letter A
  // is one. The two "A"s advance 4 + 3 each, and the other characters add nothing.
  EXPECT_EQ(FontTextWidth(std::string("\x01" "A\x1f\x7f\xc8" "A\t")), 2 * (4 + 3));
  Clear();
  DrawFontText(10, 10, "AA", 0, 15, 2);
  std::vector<uint8_t> plain = Visible();
  Clear();
  DrawFontText(10, 10, std::string("A\x01\x7f\xff" "A"), 0, 15, 2);
  EXPECT_EQ(Visible(), plain);
}

TEST_F(BlockFontTest, ItalicIgnoresTheTextAngleAndRotationBy90RunsUpwards) {
  SetGlyph('-', {{P(0, 0), P(4, 0)}});
  S(slot::kFontItalic) = 90;
  DrawFontText(100, 200, "--", 90, 15, 1);
  Ink up = InkOf(15);
  EXPECT_EQ(up.y2, 200) << "nothing below the start point";
  // At 90 degrees the advance runs up the screen: the second glyph starts at 200 - 7 = 193 and its
  // stroke reaches 4 further, to 189.
  EXPECT_EQ(up.y1, 200 - (4 + 3) - 4) << "the second glyph one advance higher";
  EXPECT_LE(up.Width(), 2);

  S(slot::kFontItalic) = 60;
  Clear();
  DrawFontText(100, 200, "--", 0, 15, 3);
  std::vector<uint8_t> level = Visible();
  EXPECT_GT(InkOf(15).count, 0);
  Clear();
  DrawFontText(100, 200, "--", 45, 15, 3);
  EXPECT_EQ(Visible(), level);
}

// At scale 50 each glyph advances (15 + 3) * 50 = 900 pixels, so 200 of them cover 180000, several
// times the 16-bit range. A coordinate that wrapped could land back on the screen and leave ink
// there.
TEST_F(BlockFontTest, TextRunningOffTheScreenLeavesNoStrokesElsewhere) {
  SetGlyph('A', {{P(0, 0), P(0, 15)}, {P(0, 15), P(15, 15)}});
  S(slot::kFontBold) = -1;
  std::string text(200, 'A');
  for (int angle : {0, 30, 90}) {
    Clear();
    // Lines that run away from the screen, far enough for 16-bit
    // coordinates to wrap.
    DrawFontText(-30000, -30000, text, int16_t(angle), 15, 50);
    DrawFontText(30000, 30000, text, int16_t(angle), 15, 50);
    DrawFontText(32000, 100, text, int16_t(angle), 15, 50);
    EXPECT_EQ(InkOf(15).count, 0) << angle;
  }
  Clear();
  DrawFontText(600, 460, text, 0, 15, 50);
  Ink k = InkOf(15);
  EXPECT_GT(k.count, 0);
  EXPECT_GE(k.x1, 600) << "only the start of the line, clipped at the edges";
  EXPECT_GE(k.y1, 460);
}

TEST_F(BlockFontTest, TheRubberBoxIsKeptOnTheScreenInTheCallersCorners) {
  std::vector<uint8_t> blank = Visible();
  // The corners are passed by reference and come back clamped. The second call thus inverts
  // exactly the same pixels and restores the screen.
  int16_t x1 = -5, y1 = -7, x2 = 700, y2 = 600;
  XorTextBox(x1, y1, x2, y2);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 639);
  EXPECT_EQ(y2, 479);
  EXPECT_EQ(routines::GetPixelColor(639, 240), 8) << "the right edge on the last column";
  EXPECT_EQ(routines::GetPixelColor(320, 479), 8) << "the bottom edge on the last row";
  XorTextBox(x1, y1, x2, y2);
  EXPECT_EQ(Visible(), blank) << "the same call erases it";
}

TEST_F(BlockFontTest, TheBlockIsSizedAtTheScaleTheTextIsDrawnAt) {
  SetGlyph('I', {{P(0, 0), P(0, 9)}, {P(0, 0), P(2, 0)}});
  FontHeight[0] = 9;
  std::vector<std::string> two = {"II", "I"};
  // The line step is 9 * 2 + 4 = 22. The width follows the longest line, "II", less the spacing
  // after its last glyph: (10 - 3) * 2 + 1 = 15.
  TextBlock b = TextBlockSize(two, 2, 4);
  EXPECT_EQ(b.LineStep, 22);
  EXPECT_EQ(b.Height, 18 * 2 + 4 + 1);
  EXPECT_EQ(b.Width, (2 * (2 + 3) - 3) * 2 + 1);
  TextBlock tiny = TextBlockSize(two, 0, 4), one = TextBlockSize(two, 1, 4);
  EXPECT_EQ(tiny.Width, one.Width) << "a scale of 0 is drawn, and measured, at 1";
  EXPECT_EQ(tiny.Height, one.Height);
  // Character 0x14 ends a line. Trailing blanks are dropped, and the one at the very end does not
  // open a third, empty line.
  EXPECT_EQ(SplitTextLines(std::string("II \x14I \x14")), two);
  EXPECT_EQ(SplitTextLines(std::string(12, '\x14')).size(), kDrawTextLines);
}

TEST_F(BlockFontTest, DrawTextPlacesTwoLinesAtScale2AndSpacing4TwentyTwoPixelsApart) {
  // The font is written before Begin, since the command has to find it on the C: path; Begin
  // itself leaves the glyph tables empty.
  PutFont("TALL.GFN", Gfn(8, {{'H', {{P(0, 0), P(0, 9)}}}, {'I', {{P(0, 0), P(0, 9)}}}}));
  std::string script =
      "wait 1\ntype \"I\"\npress Enter\ntype \"I\"\npress Tab\npress Tab\npress Tab\ntype \"2\"\n"
      "press Tab\npress Tab\npress Tab\ntype \"4\"\npress Enter\nwait 6\nmove 100 100\nwait 1\n"
      "click left 100 100\nwait 1\nclick right 100 100\nwait 6\npress Esc\nwait 1\n";
  Begin(script);
  S(slot::kDrawColor) = 12;
  ASSERT_TRUE(RunTool(DrawTextTool));
  auto px = [](int x, int y) { return screentext::Pixel(screentext::Live(), x, y); };
  EXPECT_EQ(px(100, 100), 12);
  // Nine grid steps at scale 2 plus the bar's thickness make 9 * 2 + 2 = 20 rows, 100 to 119. The
  // step of 22 then leaves rows 120 and 121 blank before the second line.
  EXPECT_EQ(px(101, 119), 12) << "a bar 2 wide, 20 high at scale 2";
  EXPECT_EQ(px(100, 120), 0);
  EXPECT_EQ(px(100, 121), 0);
  EXPECT_EQ(px(100, 122), 12) << "the second line 22 pixels down";
  EXPECT_EQ(px(101, 141), 12);
  EXPECT_EQ(px(100, 142), 0);
  EXPECT_EQ(px(102, 110), 0);
  EXPECT_NE(S(slot::kDrawingChanged), 0);
}

TEST_F(BlockFontTest, NoFontInThePathOrTheProgramsDirectoryIsReported) {
  Begin("wait 1\n");
  // The script runs out while the message is still open, so the command does not finish. The
  // second run adds an Enter for the button, and the command returns.
  ASSERT_FALSE(RunTool(DrawTextTool)) << "the message waits for its button";
  EXPECT_TRUE(Shows("Cannot find font (*.GFN) files"));
  EXPECT_TRUE(Shows("Change the path settings in SetPaths dialog box."));
  Begin("wait 1\npress Enter\nwait 1\n");
  EXPECT_TRUE(RunTool(DrawTextTool)) << "Ok ends the command";
}

}  // namespace
