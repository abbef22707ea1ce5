// The list box driven one poll at a time on a 640x350 screen of 25 rows:
// keys put into the BIOS ring, the mouse moved and pressed by the host, time
// advanced by ticks; what it drew read back from the planes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/screen.h"
#include "common/ega_screen.h"
#include "formrt/listbox.h"
#include "formrt/settings.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/planar_fixture.h"

namespace {

using namespace formrt;

constexpr int kCell = 14;
// The list colours SetListSlots gives.
constexpr int16_t kListColors = 0x0700;     // black on light grey
constexpr int16_t kCurrentColors = 0x010F;  // white on blue
constexpr uint16_t kSaveSeg = 0xA800;

std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
const std::string kDown = Ext(0x50), kUp = Ext(0x48), kPgDn = Ext(0x51), kEnd = Ext(0x4F);
const std::string kHome = Ext(0x47), kShiftTab = Ext(0x0F), kAltF = Ext(0x21), kAltQ = Ext(0x10);

using planartest::Planes;
using planartest::PixelIn;
using planartest::Snapshot;
int Pixel(int x, int y) { return routines::GetPixelColor(int16_t(x), int16_t(y)); }

void SetCursor(int row, int col) { basic::Locate(row, col); }

struct Box {
  int x0, y0, x1, y1;   // inclusive pixel rectangle
};

class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = testmachine::StartEgaScreen(kCell);
    testmachine::SetListSlots(s);
    s[slot::kSaveSegment] = int16_t(kSaveSeg);
    int16_t there = 0;
    routines::InitMouse(there);
    routines::HideCursor();
    // Something on the screen for the list to cover and give back.
    for (int y = 0; y < 350; y += 2) routines::DrawLine(0, int16_t(y), 639, int16_t(y), int16_t(y % 13 + 2));
    pc::MouseHostMove(600, 5);
  }

  void Items(int n, const std::string& stem = "Item ") {
    items.assign(size_t(n) + 1, "");
    for (int i = 1; i <= n; ++i) items[size_t(i)] = stem + std::to_string(i);
  }
  void Open(int row, int col, int16_t act, int16_t rows = 8, int16_t width = 12) {
    SetCursor(row, col);
    this->rows = rows;
    this->width = width;
    action = act;
    ListBoxG(items, current, this->width, this->rows, key, hot, action);
  }
  void Call() { ListBoxG(items, current, width, rows, key, hot, action); }
  void Key(const std::string& k) {
    routines::KeysToBuffer(k);
    Call();
  }
  void Press(int x, int y) {
    pc::MouseHostMove(x, y);
    pc::MouseHostButton(0, true);
    Call();
  }
  void Release() {
    pc::MouseHostButton(0, false);
    Call();
  }

  // Top-left pixel of window row r (from 1) of a list opened at topRow.
  static int RowY(int topRow, int r) { return (topRow + r - 2) * kCell; }
  // The window row whose blank cell shows the current item's background.
  int HighlightedRow(int topRow, int leftCol, int rowsShown) const {
    int found = 0;
    for (int r = 1; r <= rowsShown; ++r)
      if (Pixel((leftCol - 2) * 8 + 3, RowY(topRow, r) + 5) == (kCurrentColors >> 8)) found = found ? -1 : r;
    return found;
  }

  std::vector<std::string> items;
  std::vector<int16_t> hot{0};
  int16_t current = 1, width = 12, rows = 8, action = 0;
  std::string key;
};

// Every pixel outside the box (frame and bar included) is as it was.
void ExpectOnlyInside(const Planes& before, const Planes& after, Box b) {
  int changed = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x)
      if ((x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) && PixelIn(before, x, y) != PixelIn(after, x, y))
        ++changed;
  EXPECT_EQ(changed, 0);
  // The whole rest of the planes too (off-screen memory included).
  for (size_t i = 0; i < before.size(); ++i) {
    size_t off = i % 0x10000;
    if (off < 28000) continue;
    if (before[i] != after[i]) {
      ADD_FAILURE() << "off-screen byte " << off << " of plane " << i / 0x10000 << " changed";
      break;
    }
  }
}

TEST_F(ListBoxTest, OpensDownOrUpAndStaysInsideTheScreen) {
  struct Case {
    int row, col, rows, count;
    int top, shown, left;   // expected first text row, rows shown, item column
  } cases[] = {
      {24, 10, 8, 20, 17, 8, 10},   // passes row 25: opens upward, rows 17-24
      {5, 10, 8, 20, 5, 8, 10},     // fits below
      {5, 10, 8, 3, 5, 3, 10},      // fewer items than rows
      {10, 10, 20, 30, 2, 9, 10},   // too tall either way: rows 2-10
      {25, 1, 4, 20, 21, 4, 3},     // last row and left edge: the frame stays on screen
      {1, 2, 30, 40, 2, 1, 3},      // top row, upward cut to one row below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " col " << c.col);
    SetUp();
    Items(c.count);
    current = 1;
    Planes before = Snapshot();
    Open(c.row, c.col, kListDrawOnly, int16_t(c.rows));
    Planes after = Snapshot();
    int y1 = (c.top - 1) * kCell, y2 = y1 + c.shown * kCell - 1;
    int x1 = (c.left - 2) * 8, x2 = (c.left - 1) * 8 + 12 * 8 - 1;
    bool bar = y2 - y1 + 1 > 48 && c.shown < c.count;
    ASSERT_GE(y1 - 1, 0);
    ASSERT_LE(y2 + 1, 349);
    ExpectOnlyInside(before, after, {x1 - 1, y1 - 1, bar ? x2 + 19 : x2 + 1, y2 + 1});
    // Black frame one pixel outside the box; rows show their items in order.
    EXPECT_EQ(Pixel(x1 - 1, y1 + 3), 0);
    EXPECT_EQ(Pixel(x2 - 2, y1 - 1), 0);
    EXPECT_EQ(Pixel(x1 + 3, y2 + 1), 0);
    EXPECT_EQ(Pixel(x1 + 3, y1 + 3), kListColors >> 8);
    if (bar) {
      EXPECT_NE(Pixel(x2 + 10, y2 - 20), PixelIn(before, x2 + 10, y2 - 20));
    }
  }
}

TEST_F(ListBoxTest, ScrollBarOnlyWhenTallerThan48PixelsAndNotAllItemsFit) {
  struct Case {
    int rows, count;
    bool bar;
  } cases[] = {{8, 20, true}, {8, 8, false}, {3, 20, false}, {4, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows of " << c.count);
    SetUp();
    Items(c.count);
    Planes before = Snapshot();
    Open(5, 10, kListDrawOnly, int16_t(c.rows));
    int x = (10 - 1) * 8 + 12 * 8 + 10, y = 4 * kCell + 2;
    int troughY = 4 * kCell + c.rows * kCell - 20;
    EXPECT_EQ(Pixel(x, troughY) == 3, c.bar);
    if (!c.bar) {
      EXPECT_EQ(Pixel(x, y), PixelIn(before, x, y));
    }
  }
}

TEST_F(ListBoxTest, KeysMoveTheHighlightAndScrollTheWindow) {
  Items(20);
  current = 3;
  Open(5, 10, kListOpen, 8);
  EXPECT_EQ(action, kListPoll);
  EXPECT_EQ(HighlightedRow(5, 10, 8), 3);
  Key(kPgDn);   // 3 + 8 - 1
  EXPECT_EQ(current, 10);
  EXPECT_EQ(HighlightedRow(5, 10, 8), 8);
  Key(kDown);
  EXPECT_EQ(current, 11);
  EXPECT_EQ(HighlightedRow(5, 10, 8), 8);
  Key(kEnd);
  EXPECT_EQ(current, 20);
  Key(kDown);
  EXPECT_EQ(current, 20);
  Key(kHome);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(HighlightedRow(5, 10, 8), 1);
  Key(kUp);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(action, kListPoll);
  Key("\r");
  EXPECT_EQ(action, kListEnded);
  EXPECT_EQ(key, "\r");
}

TEST_F(ListBoxTest, TypeAheadFindsTheNextItemWithThatLetterWrapping) {
  items = {"", "apple", "Banana", "cherry", "blueberry", "avocado", "Bean"};
  current = 1;
  Open(5, 10, kListOpen, 8);
  int16_t expected[] = {2, 4, 6, 2};
  for (int16_t e : expected) {
    Key("b");
    EXPECT_EQ(current, e);
  }
  Key("A");
  EXPECT_EQ(current, 5);
  Key("z");
  EXPECT_EQ(current, 5);
}

TEST_F(ListBoxTest, DoubleClickWithinSixTicksEndsAsEnter) {
  struct Case {
    int gap;
    bool ends;
  } cases[] = {{5, true}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    SetUp();
    Items(20);
    current = 1;
    Open(5, 10, kListOpen, 8);
    int x = 10 * 8 + 20, y = RowY(5, 4) + 6;
    Press(x, y);
    EXPECT_EQ(current, 4);
    Release();
    uint32_t first = pc::BiosTickCount();
    pc::AdvanceTicks(c.gap);
    Press(x, y);
    pc::MouseHostButton(0, false);
    ASSERT_EQ(pc::BiosTickCount() - first, uint32_t(c.gap));
    Call();
    EXPECT_EQ(action == kListEnded, c.ends);
    EXPECT_EQ(key == "\r", c.ends);
  }
}

TEST_F(ListBoxTest, RightButtonEndsAsEsc) {
  Items(5);
  Open(5, 10, kListOpen, 8);
  pc::MouseHostButton(1, true);
  Call();
  EXPECT_EQ(action, kListEnded);
  EXPECT_EQ(key, "\x1b");
}

TEST_F(ListBoxTest, NoSelectionShowsADottedRectangleOnTheFirstRow) {
  Items(10);
  current = 0;
  Open(5, 10, kListOpen, 8);
  int x1 = 8 * 8, y = RowY(5, 1);
  EXPECT_EQ(HighlightedRow(5, 10, 8), 0);
  // Style 5555h: every second pixel of the top line, in the current item's background.
  EXPECT_EQ(Pixel(x1 + 1, y), kListColors >> 8);
  EXPECT_EQ(Pixel(x1 + 2, y), kCurrentColors >> 8);
  EXPECT_EQ(Pixel(x1 + 3, y), kListColors >> 8);
  Key(kDown);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(HighlightedRow(5, 10, 8), 1);
}

TEST_F(ListBoxTest, HotKeysAndTabEndTheListInADialog) {
  hot = {0, 'F', 'O'};
  Items(6);
  current = 2;
  Open(5, 10, kListOpen, 8);
  Key(kAltQ);   // not a hot key of the dialog
  EXPECT_EQ(action, kListPoll);
  Key(kAltF);
  EXPECT_EQ(action, kListEnded);
  EXPECT_EQ(key, "F");
  EXPECT_EQ(HighlightedRow(5, 10, 8), 2);   // still highlighted, its focus rectangle gone
  EXPECT_EQ(Pixel(8 * 8 + 2, RowY(5, 2)), kCurrentColors >> 8);

  Open(5, 10, kListOpen, 8);
  Key(kShiftTab);
  EXPECT_EQ(action, kListEnded);
  EXPECT_EQ(key, kShiftTab);
  Open(5, 10, kListOpen, 8);
  Key("\t");
  EXPECT_EQ(action, kListEnded);
  // Without hot keys Tab does nothing.
  hot = {0};
  Open(5, 10, kListOpen, 8);
  Key("\t");
  EXPECT_EQ(action, kListPoll);
}

TEST_F(ListBoxTest, RefreshWithFewerItemsClampsCurrent) {
  Items(12);
  current = 11;
  Open(5, 10, kListOpen, 8);
  Items(4, "New ");
  action = kListRefresh;
  Call();
  EXPECT_EQ(current, 4);
  EXPECT_EQ(action, kListPoll);
  Key(kDown);
  EXPECT_EQ(current, 4);
}

TEST_F(ListBoxTest, ClosingRestoresEveryPlaneByte) {
  for (int16_t mode : {kListSaveArray, kListSaveVideo}) {
    SCOPED_TRACE(mode);
    SetUp();
    Items(20);
    current = 5;
    Planes before = Snapshot();
    Open(24, 30, mode, 8);
    EXPECT_EQ(action, kListPoll);
    Key(kPgDn);
    Key(kDown);
    pc::MouseHostMove(29 * 8 + 12 * 8 + 10, 18 * kCell);   // on the scroll bar
    pc::MouseHostButton(0, true);
    Call();
    Release();
    Key("\x1b");
    EXPECT_EQ(action, kListEnded);
    action = kListClose;
    rows = 0;
    Call();
    EXPECT_EQ(action, kListClose);
    Planes after = Snapshot();
    size_t saveOff = size_t(kSaveSeg - 0xA000) * 16;
    size_t differ = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      size_t off = i % 0x10000;
      if (mode == kListSaveVideo && off >= saveOff) continue;   // where the copy was kept
      if (before[i] != after[i]) ++differ;
    }
    EXPECT_EQ(differ, 0u);
  }
}

TEST_F(ListBoxTest, TheBarsArrowsMoveCurrent) {
  Items(40);
  current = 1;
  Open(3, 10, kListOpen, 10);
  int barX = 9 * 8 + 12 * 8 + 10;
  int y1 = 2 * kCell, y2 = y1 + 10 * kCell - 1;
  Press(barX, y2 - 5);   // the lower arrow
  Release();
  EXPECT_EQ(current, 2);
  EXPECT_EQ(HighlightedRow(3, 10, 10), 2);
  Press(barX, y1 + 4);   // the upper arrow
  Release();
  EXPECT_EQ(current, 1);
  Key(kEnd);
  EXPECT_EQ(current, 40);
  Press(barX, y2 - 5);   // nothing below the last item
  Release();
  EXPECT_EQ(current, 40);
  EXPECT_EQ(HighlightedRow(3, 10, 10), 10);
}

TEST_F(ListBoxTest, ModalPollsUntilTheListEnds) {
  Items(9);
  current = 0;
  routines::KeysToBuffer(kDown + kDown + kDown + "\r");
  Open(5, 10, kListModal, 8);
  EXPECT_EQ(action, kListEnded);
  EXPECT_EQ(current, 3);
}

}  // namespace
