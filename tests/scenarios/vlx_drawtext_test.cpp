// Draw Text as a user reaches it in VLX: F7, the shipped fonts of the
// program folder, a word typed and placed at several scales, italic and
// rotated; and the message when no font is anywhere.
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "designer/screen_text.h"
#include "scenarios/vlx_fixture.h"

namespace {

using screentext::FromDump;
using screentext::Pixel;
using screentext::Planes;

using Picture = std::vector<std::string>;

// The glyph pictures of the plain font as drawn in the fonts' source.
std::map<char, Picture> PlainPictures() {
  std::ifstream in(std::string(VLX_PROGRAM_ASSETS) + "/../../tools/block_fonts.txt");
  std::map<char, Picture> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("bold ", 0) == 0) break;
    if (line.rfind("block ", 0) != 0) continue;
    std::string chars = line.substr(6);
    while (std::getline(in, line) && !line.empty()) {
      std::istringstream row(line);
      std::string cell;
      for (char ch : chars) {
        row >> cell;
        out[ch].push_back(cell);
      }
    }
  }
  return out;
}

// Every stroke one grid unit wider to the right, as the bold font is made.
Picture Bolder(const Picture& p) {
  Picture out;
  for (const std::string& row : p) {
    std::string r = row + ".";
    for (size_t x = row.size(); x > 0; --x)
      if (row[x - 1] == '#') r[x] = '#';
    out.push_back(r);
  }
  return out;
}

int InkWidth(const Picture& p) {
  int w = 0;
  for (const std::string& row : p)
    for (int x = 0; x < int(row.size()); ++x)
      if (row[size_t(x)] == '#') w = std::max(w, x);
  return w;
}

// Pixels the word covers at a whole scale from (x, y), horizontal spacing 3:
// every grid cell of ink becomes a square of scale pixels.
std::vector<std::pair<int, int>> WordInk(const std::string& word, bool bold, int scale, int x, int y) {
  std::map<char, Picture> pics = PlainPictures();
  std::vector<std::pair<int, int>> ink;
  for (char ch : word) {
    Picture p = bold ? Bolder(pics[ch]) : pics[ch];
    for (int gy = 0; gy < int(p.size()); ++gy)
      for (int gx = 0; gx < int(p[size_t(gy)].size()); ++gx)
        if (p[size_t(gy)][size_t(gx)] == '#')
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) ink.push_back({x + gx * scale + dx, y + gy * scale + dy});
    x += (InkWidth(p) + 3) * scale;
  }
  return ink;
}

// Whether the pixels of rows y1..y2 that are not black are exactly these.
bool InkIs(const Planes& p, int y1, int y2, const std::vector<std::pair<int, int>>& ink, std::string& why) {
  std::vector<std::vector<bool>> want(480, std::vector<bool>(640, false));
  for (auto [x, y] : ink)
    if (x >= 0 && x < 640 && y >= 0 && y < 480) want[size_t(y)][size_t(x)] = true;
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < 640; ++x)
      if ((Pixel(p, x, y) != 0) != want[size_t(y)][size_t(x)]) {
        why = "pixel " + std::to_string(x) + "," + std::to_string(y);
        return false;
      }
  return true;
}

struct Box {
  int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1, count = 0;
};
Box InkBox(const Planes& p, int y1, int y2) {
  Box b;
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < 640; ++x)
      if (Pixel(p, x, y) != 0) {
        b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
        ++b.count;
      }
  return b;
}

bool Shows(const Planes& planes, const std::string& text) {
  for (int y = 0; y + 16 <= 480; ++y)
    for (int col = 1; col + int(text.size()) - 1 <= 80; ++col)
      if (screentext::TextAt(planes, y, col, int(text.size()), 0, 16) == text) return true;
  return false;
}

// OK in the dialog, then one placement at (x, y) and the right button that
// brings the dialog back. The dialog's button waits 4 ticks before it closes.
std::string PlaceAt(int x, int y) {
  std::string at = std::to_string(x) + " " + std::to_string(y);
  return "press Enter\nwait 6\nmove " + at + "\nwait 1\nclick left " + at + "\nwait 1\nclick right " + at +
         "\nwait 6\n";
}

// Exit Program; after a drawing, the question about unsaved work answered No.
const char* kExit = "down Alt\npress F\nup Alt\npress X\nwait 1\npress N\n";

TEST_F(VlxRun, DrawTextPlacesAWordInTheShippedFontsAtEveryScaleAndSlant) {
  std::string script = kClosePalette + "press s\nwait 1\npress F7\nwait 1\nshot dialog\n" +
                       // The word, the plain font picked in the list, scale 3.
                       "type \"Hello\"\npress Tab\nwait 1\npress Down\nwait 1\npress Tab\npress Tab\ntype \"3\"\n" + PlaceAt(40, 60) +
                       // The bold font typed without its extension, scale 2.
                       "press Tab\npress Tab\ntype \"BOLD\"\npress Tab\ntype \"2\"\n" + PlaceAt(40, 120) +
                       // Italic at 60 degrees.
                       "press Tab\npress Tab\npress Tab\npress Tab\npress Tab\ntype \"60\"\n" + PlaceAt(40, 200) +
                       // Upright again, turned by 90 degrees: the word runs up.
                       "press Tab\npress Tab\npress Tab\npress Tab\ntype \"90\"\npress Tab\ntype \"90\"\n" +
                       PlaceAt(400, 460) + "press Esc\nwait 1\nshot placed\n" + kExit;
  ASSERT_EQ(Run(script), 0);
  Planes dialog = FromDump(Shot("dialog"));
  EXPECT_TRUE(Shows(dialog, "Draw Text"));
  EXPECT_TRUE(Shows(dialog, "BOLD.GFN"));
  EXPECT_TRUE(Shows(dialog, "PLAIN.GFN"));

  Planes p = FromDump(Shot("placed"));
  std::string why;
  EXPECT_TRUE(InkIs(p, 40, 100, WordInk("Hello", false, 3, 40, 60), why)) << "plain at 3: " << why;
  EXPECT_TRUE(InkIs(p, 101, 160, WordInk("Hello", true, 2, 40, 120), why)) << "bold at 2: " << why;

  // The italic word leans right over its seven rows: its top row starts
  // right of its bottom row and nothing strays beyond its rows.
  Box italic = InkBox(p, 161, 240);
  EXPECT_GT(italic.count, 0);
  EXPECT_EQ(italic.y1, 200);
  EXPECT_LE(italic.y2, 200 + 2 * 7 + 2);
  EXPECT_GE(italic.x1, 40 - 7) << "the bottom row sheared left by half its height";
  int top_left = 640, bottom_left = 640;
  for (int x = 0; x < 640; ++x) {
    if (Pixel(p, x, 200) != 0) top_left = std::min(top_left, x);
    if (Pixel(p, x, 213) != 0) bottom_left = std::min(bottom_left, x);
  }
  EXPECT_GT(top_left, bottom_left);

  // Turned by 90 degrees: a column as wide as the letters are high, rising
  // from the start point by the word's length.
  Box up = InkBox(p, 241, 479);
  EXPECT_GT(up.count, 0);
  EXPECT_GE(up.x1, 400 - 1);
  EXPECT_LE(up.x2, 400 + 2 * 9 + 2);
  EXPECT_LE(up.y2, 460 + 1);
  const int length = int(WordInk("Hello", true, 2, 0, 0).back().first);
  EXPECT_LE(std::abs((460 - up.y1) - length), 8) << "the word's length upwards";
}

TEST_F(VlxRun, DrawTextWithNoFontAnywhereSaysSoAndReturnsToTheCanvas) {
  for (const char* name : {"PLAIN.GFN", "BOLD.GFN"}) std::filesystem::remove(dir_ / "prog" / name);
  ASSERT_EQ(Run(kClosePalette + "press F7\nwait 1\nshot msg\npress Enter\nwait 1\nshot after\n" + kExit), 0);
  Planes msg = FromDump(Shot("msg"));
  EXPECT_TRUE(Shows(msg, "Error"));
  EXPECT_TRUE(Shows(msg, "Cannot find font (*.GFN) files"));
  EXPECT_TRUE(Shows(msg, "Change the path settings in SetPaths dialog box."));
  EXPECT_EQ(InkBox(FromDump(Shot("after")), 0, 479).count, 0) << "the canvas as it was";
}

}  // namespace
