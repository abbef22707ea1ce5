// The menu bar and pull-down menus: the tables' titles and hot keys, moving
// through a menu by keys and the mouse, greyed items, the screen given back
// when a menu closes, and the drawing of hot keys in both cell heights.
#include <vector>

#include "designer/designer_fixture.h"
#include "designer/mainloop.h"
#include "routines/egadraw.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;

// Fixture that drives the menu code with scripted keys and mouse moves. Open starts the machine on
// a script and fills menu_ and stat_; Pull then runs one menu until a choice, and Bar does the
// same for the title bar. Both tables outlive a single call, so a test can change an entry after
// Open or open a second menu on the rest of the same script. Other tests call PullDownG directly:
// action 1 opens and polls, 3 comes back while the menu stays open, and 5 closes it.
class Menus : public DesignerTest {
 protected:
  void Open(const std::string& script, int text_lines = 30) {
    Start(pc::Adapter::Vga, true, script);
    if (text_lines != 30) {
      // SetTextLines takes no argument, so the wanted line count has to be in the slot before the
      // call.
      S(slot::kTextLines) = int16_t(text_lines);
      SetTextLines();
    }
    FillMenuTables(menu_, stat_);
  }
  struct Choice {
    int16_t column, row;
    std::string key;
  };
  // One modal menu; "stop" when the script ran out before a choice.
  Choice Pull(int16_t column, int16_t row, int16_t action = 0) {
    // PullDownG changes column, row and key in place. Working on the copy in c means a stopped
    // script still reports how far the highlight had got.
    Choice c{column, row, ""};
    try {
      PullDownG(menu_, stat_, c.column, c.row, c.key, action);
    } catch (const pc::MachineStop&) {
      c.key = "stop";
    }
    return c;
  }
  int16_t Bar() {
    try {
      return MenuBarKeysG(menu_, stat_);
    } catch (const pc::MachineStop&) {
      // -99 lies outside the titles 0 to 4 and the cancel value 27, so a script that runs out
      // cannot pass for a result.
      return -99;
    }
  }
  void Picture() {
    // A fan of lines in colours 1 to 15, from the top row to the last row of the current screen.
    // Over a plain background, a menu that restored the wrong bytes could go unnoticed.
    for (int i = 0; i < 60; ++i)
      routines::DrawLine(int16_t(i * 11), 0, int16_t(639 - i * 5), int16_t(S(slot::kScreenHeight) - 1),
                         int16_t(i % 15 + 1));
  }
  static std::string Keys(std::initializer_list<const char*> keys) {
    std::string s;
    // Keys({"Down", "Esc"}) gives "press Down\npress Esc\n".
    for (const char* k : keys) s += std::string("press ") + k + "\n";
    return s;
  }
  MenuText menu_;
  MenuStatus stat_;
};

TEST_F(Menus, TitlesStandWhereTheBarPutsThemAndEveryHotKeyIsALetterOfItsItem) {
  FillMenuTables(menu_, stat_);
  const int columns[] = {4, 10, 16, 22, 32};
  for (int k = 0; k < kMenuCols; ++k) EXPECT_EQ(TitleColumn(menu_, stat_, k), columns[k]);
  // One letter per row, starting with the title in row 0. In the first string N is row 1, the dash
  // at index 5 is a separator and x is row 12.
  const char* hot[kMenuCols] = {"FNOSA-vL-P-Dx", "ECMPTHVs", "DPDTOCS3DFrE", "SCLPBSe", "CECMRPD-T"};
  for (int k = 0; k < kMenuCols; ++k) {
    std::string got;
    // Menus differ in length; the first empty entry ends a column.
    for (int r = 0; r < kMenuRows && !menu_[size_t(r)][size_t(k)].empty(); ++r) {
      const std::string& t = menu_[size_t(r)][size_t(k)];
      // The high byte of a status word is the zero-based position of the hot key in the text:
      // 0x0501 gives 5. The cast to unsigned keeps the shift from carrying a sign down.
      size_t i = uint16_t(stat_[size_t(r)][size_t(k)]) >> 8;
      // Has to stop the test, because t[i] is read next.
      ASSERT_LT(i, t.size()) << t;
      got += t[i];
    }
    EXPECT_EQ(got, hot[k]) << k;
  }
  EXPECT_EQ(menu_[8][2], "3D Panel   (Pop) ") << "trailing blank kept";
  EXPECT_EQ(menu_[10][2], "3D Frame   (Pop) ");
  EXPECT_EQ(menu_[2][2], "Draw Text...   F7");
}

TEST_F(Menus, KeysMoveChooseAndCancel) {
  // In column 0, row 5 is a separator, so four Downs from row 1 visit 2, 3, 4 and 6. Row 6 is
  // greyed: Enter there leaves the menu open, and the Esc that follows ends it with row 6 still
  // highlighted. Letters match in either case, as X finds the x of row 12.
  struct Case {
    int16_t column;
    std::string keys;
    int16_t want_column, want_row;
    const char* want_key;
  } cases[] = {
      {0, Keys({"Down", "Up", "Esc"}), 0, 1, "\x1b"},           // Up from Open is New Screen
      {0, Keys({"Down", "Down", "Down", "Down", "Esc"}), 0, 6, "\x1b"},  // past the separator
      {0, Keys({"Up", "Esc"}), 0, 12, "\x1b"},                  // wraps at the top
      {0, Keys({"End", "Down", "Esc"}), 0, 1, "\x1b"},          // and at the bottom
      {0, Keys({"Down", "Down", "Down", "Down", "Enter", "Esc"}), 0, 6, "\x1b"},  // greyed
      {0, Keys({"V", "Esc"}), 0, 1, "\x1b"},                    // a greyed item's hot key
      {0, Keys({"X"}), 0, 12, "\r"},
      {0, Keys({"Down", "Enter"}), 0, 2, "\r"},
      {0, Keys({"Right", "Esc"}), 1, 1, "\x1b"},
      {0, Keys({"Left", "Enter"}), 4, 1, "\r"},
      {2, Keys({"D"}), 2, 2, "\r"},                             // the first D after Print Text
      {2, Keys({"3"}), 2, 7, "\r"},
      {1, Keys({"Alt+M"}), 1, 2, "\r"},                         // Alt+letter is the letter
      {3, Keys({"End", "Home", "Down", "Enter"}), 3, 2, "\r"},
  };
  for (const Case& c : cases) {
    // A fresh start for each case, so no keys are left over from the one before.
    Open(c.keys);
    Choice got = Pull(c.column, 1);
    EXPECT_EQ(got.column, c.want_column) << c.keys;
    EXPECT_EQ(got.row, c.want_row) << c.keys;
    EXPECT_EQ(got.key, c.want_key) << c.keys;
  }
}

TEST_F(Menus, AHotKeySearchesOnFromTheHighlightedItem) {
  // The first call leaves Open Curve highlighted; the next opens there.
  Open(Keys({"Down", "Down", "Down", "Esc", "D"}));
  // Both calls read one script. The first stops at Esc and leaves the D for the second.
  Choice first = Pull(2, 1);
  ASSERT_EQ(first.row, 4);
  // The letter D is the hot key of rows 2 and 8. Searching on from row 4 meets row 8, while a
  // start at row 1 meets row 2.
  Choice second = Pull(2, first.row);
  EXPECT_EQ(second.row, 8);
  EXPECT_EQ(menu_[size_t(second.row)][2], "3D Panel   (Pop) ");
  EXPECT_EQ(second.key, "\r");
}

TEST_F(Menus, TheMouseChoosesAnItemAndCancelsOutsideTheMenu) {
  // Cells are 8 by 16 pixels here and the bar takes the first text row, so item r covers y from
  // about 16 * r. For example, y 56 gives 56 / 16 = 3, and y 88 gives 5, a separator in column 0
  // but Closed Curve in column 2.
  struct Case {
    std::string script;
    int16_t want_column, want_row;
    const char* want_key;
  } cases[] = {
      // Press over Save (text row 4), release there.
      {"move 60 56\nmousedown left\nmouseup left\n", 0, 3, "\r"},
      // Press on the Draw title, drag down to Closed Curve, release.
      {"move 130 5\nmousedown left\nmove 130 88\nmouseup left\n", 2, 5, "\r"},
      // Release outside the menu.
      {"move 500 300\nmousedown left\nmouseup left\n", 0, 1, "\x1b"},
      // Over a separator: nothing to choose, and the release cancels nothing.
      {"move 60 88\nmousedown left\nmouseup left\npress Esc\n", 0, 1, "\x1b"},
      {"move 500 300\nmousedown right\nmouseup right\n", 0, 1, "\x1b"},
  };
  for (const Case& c : cases) {
    Open(c.script);
    Choice got = Pull(0, 1);
    EXPECT_EQ(got.column, c.want_column) << c.script;
    EXPECT_EQ(got.row, c.want_row) << c.script;
    EXPECT_EQ(got.key, c.want_key) << c.script;
  }
}

TEST_F(Menus, ClosingGivesBackEveryVisibleByte) {
  // The line count sets the cell height, 16 pixels for 30 lines and 8 for 60, and with it the size
  // of the area a menu must save. The keys pass through three menus, so each one has to give its
  // area back.
  for (int lines : {25, 30, 43, 60}) {
    Open(Keys({"Right", "Right", "Down", "Esc"}), lines);
    Picture();
    std::vector<uint8_t> before = Visible();
    Choice got = Pull(0, 1);
    EXPECT_EQ(got.key, "\x1b") << lines;
    EXPECT_EQ(Visible(), before) << lines << " lines";
  }
  // Held Alt: the bar first, then the pull-down that takes it over.
  Open(Keys({"Enter", "Down", "Esc"}));
  Picture();
  std::vector<uint8_t> before = Visible();
  // Enter is used up by the bar; Down and Esc remain for the pull-down. The comparison waits until
  // the pull-down has closed, since a chosen title leaves the bar on the screen.
  int16_t col = Bar();
  ASSERT_EQ(col, 0);
  Choice got = Pull(col, 1, -1);
  EXPECT_EQ(got.key, "\x1b");
  EXPECT_EQ(Visible(), before);
}

TEST_F(Menus, TheBarPicksATitleByKeyOrClick) {
  // Clicks are judged by text column, x / 8 + 1: x 104 is column 14, still title 1, and x 120 is
  // column 16, where title 2 starts. Q belongs to no title and is passed over, so the Up after it
  // picks title 0.
  struct Case {
    std::string script;
    int16_t want;
  } cases[] = {
      {Keys({"Right", "Right", "Enter"}), 2}, {Keys({"Left", "Down"}), 4}, {Keys({"S"}), 3},
      {Keys({"Alt+C"}), 4},                   {Keys({"Esc"}), 27},         {Keys({"Q", "Up"}), 0},
      {"move 0 5\nmousedown left\n", 0},     {"move 64 5\nmousedown left\n", 1},
      {"move 104 5\nmousedown left\n", 1},   {"move 120 5\nmousedown left\n", 2},
      {"move 232 5\nmousedown left\n", 3},   {"move 248 5\nmousedown left\n", 4},
      {"move 359 5\nmousedown left\n", 4},
      {"move 360 5\nmousedown left\nmouseup left\n", 27},   // column 46: beyond the titles
      {"move 100 100\nmousedown left\nmouseup left\n", 27},
      {"move 500 300\nmousedown right\nmouseup right\n", 27},
  };
  for (const Case& c : cases) {
    Open(c.script);
    Picture();
    std::vector<uint8_t> before = Visible();
    EXPECT_EQ(Bar(), c.want) << c.script;
    // Only a cancelled bar cleans up after itself, so the screen is compared in that case alone.
    if (c.want == 27) {
      EXPECT_EQ(Visible(), before) << c.script;
    }
  }
}

TEST_F(Menus, ABoxThatWouldPassColumn80MovesLeft) {
  Open("move 1 1\n");
  // Has to follow Open, which fills the tables anew. Title 4 starts at column 32, and 50 more
  // characters would run past column 80.
  menu_[1][4] = std::string(50, 'W');
  Picture();
  std::vector<uint8_t> before = Visible();
  int16_t column = 4, row = 1, action = 1;
  std::string key;
  PullDownG(menu_, stat_, column, row, key, action);   // opened, polled
  EXPECT_EQ(action, 3);
  int16_t c = S(slot::kCellHeight);
  auto live = screentext::Live();
  // Beside item 2 (the first is highlighted across the box).
  EXPECT_EQ(screentext::Pixel(live, 639, 2 * c + 3), 7) << "right edge on the screen";
  // The box spans x 208 to 639, which is 432 pixels or 54 columns: the 50 characters and two
  // columns on either side. Its text therefore starts at column 29.
  EXPECT_EQ(screentext::Pixel(live, 208, 2 * c + 3), 7);
  EXPECT_EQ(screentext::Pixel(live, 207, 2 * c + 3), 0) << "outline";
  EXPECT_EQ(screentext::TextAt(live, c + 1, 29, 50, 15, c), std::string(50, 'W'));
  action = 5;
  PullDownG(menu_, stat_, column, row, key, action);
  EXPECT_EQ(Visible(), before);
}

// Column and Row are the caller's between polls; whatever it leaves there, a
// poll keeps to the tables.
TEST_F(Menus, APollWithColumnAndRowOutOfRangeStaysInTheTables) {
  Open("move 1 1\n");
  int16_t column = 0, row = 1, action = 1;
  std::string key;
  PullDownG(menu_, stat_, column, row, key, action);
  ASSERT_EQ(action, 3);
  column = 50;
  row = -40;
  // action still holds 3, so this call polls the open menu with the altered position instead of
  // opening a new one.
  PullDownG(menu_, stat_, column, row, key, action);
  EXPECT_GE(column, 0);
  EXPECT_LT(column, designer::kMenuCols);
  EXPECT_GE(row, 0);
  EXPECT_LT(row, designer::kMenuRows);
  action = 5;
  PullDownG(menu_, stat_, column, row, key, action);
}

TEST_F(Menus, HotKeysAreUnderlinedOrInColourBySize) {
  for (int lines : {30, 60}) {
    Open("move 1 1\n", lines);
    int16_t column = 0, row = 1, action = 1;
    std::string key;
    PullDownG(menu_, stat_, column, row, key, action);
    int16_t c = S(slot::kCellHeight);
    auto live = screentext::Live();
    // "Open..." (item 2) at column 5.
    int y = 2 * c + 1;
    // In 8-pixel cells the hot letter is told by colour 15. In 16-pixel cells it keeps colour 0
    // and gets a line at y 3 * 16 - 1 = 47, from x 32 to 38, seven of the eight pixels of column
    // 5.
    if (c == 8) {
      EXPECT_EQ(screentext::TextAt(live, y, 5, 1, 15, c), "O") << "in the hot-key colour";
    } else {
      EXPECT_EQ(screentext::TextAt(live, y, 5, 6, 0, c), "Open..");
      for (int x = 32; x <= 38; ++x) EXPECT_EQ(screentext::Pixel(live, x, 3 * c - 1), 0) << x;
      EXPECT_EQ(screentext::Pixel(live, 39, 3 * c - 1), 7);
    }
    action = 5;
    PullDownG(menu_, stat_, column, row, key, action);
  }
}

TEST_F(Menus, GreyingIsACheckerboardOfTheTextRow) {
  routines::FillRectG(0, 0, 639, 100, 7);
  GreyMenuItemG(2, 3, 2, 1);
  int16_t c = S(slot::kCellHeight);
  auto live = screentext::Live();
  for (int y = c + 1; y <= 2 * c; ++y)
    for (int x = 8; x < 48; ++x) {
      bool inside = x >= 16 && x < 32;
      // The first row uses 0x55 and the next 0xAA. At y 17 pixel 16 tests 0x80 and stays 7, while
      // pixel 17 tests 0x40 and becomes 1.
      int mask = (y - c - 1) % 2 == 0 ? 0x55 : 0xAA;
      bool set = inside && (mask & (0x80 >> (x % 8)));
      EXPECT_EQ(screentext::Pixel(live, x, y), set ? 1 : 7) << x << "," << y;
    }
  // Pixel 17 is set in the first greyed row, so a pattern begun one row too high would show here.
  EXPECT_EQ(screentext::Pixel(live, 17, c), 7) << "the row above stays";
}

TEST_F(Menus, SetMenuStatKeepsTheHotKey) {
  // The value replaces the low byte and the high byte stays. A value of -1 is stored as 1, so
  // 0x0500 becomes 0x0501, while 3 goes in as it is.
  struct Case {
    int16_t stat, value, want;
  } cases[] = {{0x0501, 0, 0x0500}, {0x0500, -1, 0x0501}, {0x0200, 3, 0x0203}, {0, 0, 0}};
  for (Case c : cases) {
    int16_t s = c.stat, v = c.value;
    SetMenuStatG(s, v);
    EXPECT_EQ(s, c.want);
  }
}

TEST_F(Menus, EnableRules) {
  struct Case {
    int16_t paste_image, paste_tile, form_changed, fields;
    bool paste_on, compose_on, rearrange_on;
  } cases[] = {
      {0, 0, 0, 0, false, false, false},
      {-1, 0, 0, 0, true, false, false},
      {1, 0, 0, 0, true, false, false},    // the paste-buffer image flag is 1 when loaded
      {-1, -1, 0, 0, false, false, false}, // a tile in the paste buffer
      {0, 0, -1, 1, false, true, false},
      {0, 0, -1, 2, false, true, true},
      {0, 0, -1, 0, false, false, false},
  };
  for (const Case& c : cases) {
    Start();
    Fld.assign(201, formrt::FieldInfoG{});
    Fld[0].Fields = c.fields;
    // Zero even in the cases that expect the field commands on, so the count that decides is the
    // one in Fld[0].Fields.
    FieldsDefined = 0;
    S(slot::kPasteIsImage) = c.paste_image;
    S(slot::kPasteIsTile) = c.paste_tile;
    S(slot::kFormChanged) = c.form_changed;
    FillMenuTables(Menu(), MenuStat());
    // Works on the program's shared tables, not on menu_ and stat_, which is why Menu() and
    // MenuStat() are filled just before. Paste needs the image flag set and the tile flag clear;
    // the field commands need a changed form with at least one field, and row 4 needs two.
    ApplyEnableRules();
    // Any nonzero low byte means greyed.
    auto off = [](int row, int col) { return (MenuStat()[size_t(row)][size_t(col)] & 0xFF) != 0; };
    EXPECT_EQ(off(3, 1), !c.paste_on);
    EXPECT_EQ(off(4, 1), !c.paste_on);
    EXPECT_EQ(off(6, 0), !c.paste_on);
    EXPECT_EQ(MenuStat()[6][0] >> 8, 2) << "the hot key stays";
    for (int row : {2, 3, 5, 6, 8}) EXPECT_EQ(off(row, 4), !c.compose_on) << row;
    EXPECT_EQ(off(4, 4), !c.rearrange_on);
    EXPECT_EQ(MenuStat()[6][4] >> 8, 5);
  }
}

}  // namespace
