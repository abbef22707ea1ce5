// Short scripts with no padding: a wait lets VLX run, and a shot shows what
// the program made of every step before it.
#include <functional>
#include <initializer_list>
#include <vector>

#include "designer/screen_text.h"
#include "scenarios/vlx_fixture.h"

namespace {

using screentext::FromDump;
using screentext::Planes;
using screentext::TextAt;

// Whether the text stands anywhere on the text row whose glyph tops are at y,
// in one of the menus' inks (black, white on the highlight, grey when off).
bool RowHas(const Planes& planes, int y, const std::string& want) {
  for (int ink : {0, 15, 8})
    for (int col = 1; col + int(want.size()) - 1 <= 80; ++col)
      if (TextAt(planes, y, col, int(want.size()), ink, 16) == want) return true;
  return false;
}

// Every item of a pull-down, one a text row below the bar.
void ExpectItems(const Planes& planes, std::initializer_list<const char*> items) {
  int row = 1;
  for (const char* item : items) {
    EXPECT_TRUE(RowHas(planes, row * 16 + 1, item)) << item;
    ++row;
  }
}

struct Case {
  const char* name;
  const char* script;
  std::function<void(const Planes&)> check;
};

TEST_F(VlxRun, ShortScriptsShowWhatTheProgramDrew) {
  const Case cases[] = {
      {"Alt held", "down Alt\nwait 36\nshot s\n",
       [](const Planes& p) {
         EXPECT_EQ(TextAt(p, 0, 3, 6, 15, 16), " File ");
         EXPECT_EQ(TextAt(p, 0, 32, 14, 0, 16), "Compose Fields");
       }},
      {"Alt+F", "press Alt+F\nwait 2\nshot s\n",
       [](const Planes& p) {
         ExpectItems(p, {"New Screen...", "Open...", "Save", "Save As..."});
         for (auto [row, item] : std::vector<std::pair<int, const char*>>{
                  {6, "Save Paste Buf..."}, {7, "Load Paste Buf..."}, {9, "Print Screen..."},
                  {11, "DOS Shell"}, {12, "Exit Program"}})
           EXPECT_TRUE(RowHas(p, row * 16 + 1, item)) << item;
       }},
      {"File open, a click on Edit", "press Alt+F\nwait 2\nclick left 80 5\nwait 2\nshot s\n",
       [](const Planes& p) {
         ExpectItems(p, {"Copy Block", "Move Block", "Paste", "Tile Paste Image", "Flip Horizontal",
                         "Flip Vertical", "Measure"});
       }},
      {"F8", "press F8\nwait 1\nshot s\n",
       [](const Planes& p) {
         EXPECT_EQ(TextAt(p, 5 + 5, 472 / 8 + 8, 2, 0, 16), "X:") << "the status box";
         EXPECT_EQ(screentext::Pixel(p, 472 + 20, 5 + 8), 15) << "its colour well";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(kClosePalette + c.script);
    c.check(FromDump(Shot("s")));
  }
}

}  // namespace
