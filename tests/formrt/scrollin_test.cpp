// The scrolling text input driven one poll at a time: keys put into the BIOS
// ring before each call, the mouse moved by the host, time by ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/screen.h"
#include "formrt/scrollin.h"
#include "formrt/settings.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/planar_fixture.h"
#include "routines/egadraw.h"

namespace {

using namespace formrt;

constexpr int kRow = 5, kCol = 11;   // where the window opens
constexpr int kCell = 16;

std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
const std::string kEnter = "\r", kEsc = "\x1b", kBack = "\b";
const std::string kEnd = Ext(0x4F), kHome = Ext(0x47), kLeft = Ext(0x4B), kRight = Ext(0x4D);
const std::string kDel = Ext(0x53), kIns = Ext(0x52), kAltR = Ext(0x13), kAltC = Ext(0x2E);
const std::string kCtrlRight = Ext(0x74), kCtrlLeft = Ext(0x73);

void SetCursor(int row, int col) { basic::Locate(row, col); }

void Machine() {
  pc::Reset();
  pc::Regs r;
  r.ax = 0x0012;
  pc::Int(0x10, r);
  Settings()[slot::kCellHeight] = kCell;
  int16_t there = 0;
  routines::InitMouse(there);
  routines::HideCursor();
  SetCursor(kRow, kCol);
}

class ScrollInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Machine(); }

  // Opens an input over text with the cursor at window place `at`.
  void Open(const std::string& t, int width, int maxlen, int at = 1, int filter = 0) {
    text = t;
    info = ScrollTextInfo{};
    info.Width = int16_t(width);
    info.MaxLen = int16_t(maxlen);
    info.KeyOut = int16_t(at);
    info.Filter = int16_t(filter);
    info.TextColor = 0x010E;
    info.FinalColor = 0x070F;
    info.State = kScrollStart;
    ScrollInput(text, key, info);
  }
  void Key(const std::string& k) {
    routines::KeysToBuffer(k);
    ScrollInput(text, key, info);
  }
  void Type(const std::string& s) {
    for (char c : s) Key(std::string(1, c));
  }
  // Text position under the cursor.
  int Pos() const { return info.FirstChar + info.CursorCol - kCol; }

  std::string text, key;
  ScrollTextInfo info;
};

TEST_F(ScrollInputTest, StartPadsTheTextAndPlacesTheCursor) {
  Open("ABCDEFGHIJKLMNOPQRST", 10, 30, 4);
  EXPECT_EQ(text, "ABCDEFGHIJKLMNOPQRST" + std::string(10, ' '));
  EXPECT_EQ(info.State, kScrollEditing);
  EXPECT_EQ(info.CursorCol, kCol + 3);
  Open(std::string(50, 'x'), 10, 30);
  EXPECT_EQ(text, std::string(30, 'x'));
}

TEST_F(ScrollInputTest, EndShowsTheCharacterAfterTheLastNonBlank) {
  struct Case {
    int last;         // position of the last non-blank character
    int first;        // first visible position after End
    int column;       // window place of the cursor (1 = first)
  } cases[] = {{30, 22, 10}, {10, 2, 10}, {9, 1, 10}, {3, 1, 4}, {0, 1, 1}, {40, 31, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    Open(std::string(size_t(c.last), 'a'), 10, 40);
    Key(kEnd);
    EXPECT_EQ(info.FirstChar, c.first);
    EXPECT_EQ(info.CursorCol, kCol + c.column - 1);
    EXPECT_EQ(Pos(), c.last == 40 ? 40 : c.last + 1);
    // The window shows the text from the first visible position on.
    EXPECT_EQ(routines::GetPixelColor(int16_t((kCol - 1) * 8), int16_t((kRow - 1) * kCell)), 1);
  }
}

TEST_F(ScrollInputTest, AltCThenAltRGivesBackTheStartTextAndClearsEdited) {
  Open("KEEP ME", 10, 12);
  Key(kAltC);
  EXPECT_EQ(text, std::string(12, ' '));
  EXPECT_EQ(info.Edited, -1);
  Type("NEW");
  Key(kAltR);
  EXPECT_EQ(text, "KEEP ME     ");
  EXPECT_EQ(info.Edited, 0);
  EXPECT_EQ(info.State, kScrollEditing);
}

TEST_F(ScrollInputTest, EscRestoresTheStartTextAndEnds) {
  Open("ORIGINAL", 10, 10);
  Type("xy");
  Key(kDel);
  EXPECT_EQ(text, "xyRIGINAL ");
  Key(kEsc);
  EXPECT_EQ(text, "ORIGINAL  ");
  EXPECT_EQ(info.State, kScrollEnded);
  EXPECT_EQ(info.KeyOut, 27);
  EXPECT_EQ(key, kEsc);
}

TEST_F(ScrollInputTest, AnEscAfterTheInputEndedStillRestoresTheStartText) {
  Open("FIRST", 10, 10);
  Type("z");
  Key(kEnter);
  ASSERT_EQ(info.State, kScrollEnded);
  EXPECT_EQ(text, "zFIRST    ");
  // Calls in the ended state edit on; the copy of the start is still there.
  Key(kEsc);
  EXPECT_EQ(text, "FIRST     ");
  Key(kAltR);
  EXPECT_EQ(text, "FIRST     ");
}

TEST_F(ScrollInputTest, InsertPushesTheLastCharacterOutOvertypeReplaces) {
  Open("123456", 4, 6, 3);
  Type("x");
  EXPECT_EQ(text, "12x345");
  EXPECT_EQ(Pos(), 4);
  Key(kIns);
  EXPECT_EQ(info.InsertMode, 0);
  Type("yz");
  EXPECT_EQ(text, "12xyz5");
  EXPECT_EQ(info.Edited, -1);
}

TEST_F(ScrollInputTest, BackspaceAndDelete) {
  Open("abcdef", 10, 8, 1);
  Key(kBack);   // column 1 of the text: nothing
  EXPECT_EQ(text, "abcdef  ");
  EXPECT_EQ(info.Edited, 0);
  Key(kRight);
  Key(kRight);
  Key(kRight);
  Key(kBack);
  EXPECT_EQ(text, "abdef   ");
  EXPECT_EQ(Pos(), 3);
  Key(kIns);
  Key(kBack);
  EXPECT_EQ(text, "a def   ");
  Key(kDel);
  EXPECT_EQ(text, "adef    ");
}

TEST_F(ScrollInputTest, FiltersAcceptTheirCharactersOnly) {
  struct Case {
    int filter;
    std::string typed, result;
  } cases[] = {
      {kScrollFilterSigned, "1a-2 .", "1-2 "},
      {kScrollFilterNumber, "1.5e+3/x^d", "1.5e+3/^d"},
      {kScrollFilterPhone, "(0)1a-9 b", "(0)1-9 "},
      {kScrollFilterUpper, "ab1z", "AB1Z"},
      {kScrollFilterCapital, "two words", "Two Words"},
      {9, "any#", "any#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    Open("", 20, 12, 1, c.filter);
    Type(c.typed);
    EXPECT_EQ(text, c.result + std::string(12 - c.result.size(), ' '));
  }
}

TEST_F(ScrollInputTest, TheWindowScrollsWithTheCursor) {
  Open(std::string(30, 'a'), 5, 30);
  for (int i = 0; i < 6; ++i) Key(kRight);
  EXPECT_EQ(info.CursorCol, kCol + 4);
  EXPECT_EQ(info.FirstChar, 3);
  Key(kCtrlRight);   // 4 columns on from the right edge: the window moves by 4
  EXPECT_EQ(info.FirstChar, 7);
  EXPECT_EQ(Pos(), 11);
  Key(kHome);
  EXPECT_EQ(info.FirstChar, 1);
  EXPECT_EQ(info.CursorCol, kCol);
  Key(kEnd);
  EXPECT_EQ(info.FirstChar, 26);   // cannot pass the text's end
  Key(kRight);
  EXPECT_EQ(info.FirstChar, 26);
  EXPECT_EQ(Pos(), 30);
  Key(kLeft);
  Key(kLeft);
  Key(kLeft);
  Key(kLeft);
  Key(kLeft);   // one past the left edge
  EXPECT_EQ(info.FirstChar, 25);
  Key(kCtrlLeft);   // past the left edge the window goes back by width + 1
  EXPECT_EQ(info.FirstChar, 19);
  EXPECT_EQ(info.CursorCol, kCol);
}

TEST_F(ScrollInputTest, AClickOutsideTheWindowEndsWith1000) {
  Open("TEXT", 10, 10);
  pc::MouseHostMove((kCol + 12) * 8, (kRow - 1) * kCell + 3);
  pc::MouseHostButton(0, true);
  ScrollInput(text, key, info);
  EXPECT_EQ(info.State, kScrollEnded);
  EXPECT_EQ(info.KeyOut, kScrollClickOutside);
  EXPECT_EQ(key, "");
}

TEST_F(ScrollInputTest, AClickPlacesTheCursorAndAHoldAtTheEdgeScrolls) {
  Open(std::string(40, 'q'), 10, 40);
  pc::MouseHostMove((kCol + 3 - 1) * 8 + 2, (kRow - 1) * kCell + 5);
  pc::MouseHostButton(0, true);
  ScrollInput(text, key, info);
  EXPECT_EQ(info.CursorCol, kCol + 3);
  EXPECT_EQ(info.State, kScrollEditing);
  // Held on the right column: no scrolling until the hold passes 2 ticks.
  pc::MouseHostMove((kCol + 9 - 1) * 8 + 2, (kRow - 1) * kCell + 5);
  ScrollInput(text, key, info);
  EXPECT_EQ(info.FirstChar, 1);
  pc::AdvanceTicks(3);
  ScrollInput(text, key, info);
  EXPECT_EQ(info.FirstChar, 2);
  ScrollInput(text, key, info);
  EXPECT_EQ(info.FirstChar, 3);
  pc::MouseHostButton(0, false);
  ScrollInput(text, key, info);
  EXPECT_EQ(info.FirstChar, 3);
  EXPECT_EQ(info.CursorCol, kCol + 9);
}

TEST_F(ScrollInputTest, ModalRunsUntilEnter) {
  routines::KeysToBuffer("ab" + kLeft + "X\r");
  text = "";
  info.Width = 8;
  info.MaxLen = 8;
  info.KeyOut = 1;
  info.State = kScrollModal;
  ScrollInput(text, key, info);
  EXPECT_EQ(info.State, kScrollEnded);
  EXPECT_EQ(text, "aXb     ");
  EXPECT_EQ(info.KeyOut, 13);
}

// However long the cursor blinked, the screen after the input ends equals the
// window drawn once in the final colour, and nothing outside the window moved.
TEST_F(ScrollInputTest, AnEndedInputLeavesOnlyItsWindowOnTheScreen) {
  auto session = [&](bool edit) {
    Machine();
    routines::FillRectG(0, 0, 639, 479, 0x0003);
    Open("SOME TEXT HERE", 8, 20);
    if (edit) {
      for (int i = 0; i < 12; ++i) {
        pc::AdvanceTicks(1);
        Key(i % 3 ? kRight : "");
      }
      Key(kHome);
      Key(kEnter);
    } else {
      info.State = kScrollDrawOnly;
      info.TextColor = info.FinalColor;
      SetCursor(kRow, kCol);
      ScrollInput(text, key, info);
    }
    return planartest::Snapshot();
  };
  std::vector<uint8_t> edited = session(true);
  std::vector<uint8_t> drawn = session(false);
  EXPECT_TRUE(edited == drawn);
}

}  // namespace
