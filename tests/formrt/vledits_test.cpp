// The notes editor driven one poll at a time: the record's layout, wrapping
// with paragraph marks, pull-up, tab stops, the editing keys, the full line
// array, the one-poll key lag, and what it leaves on the planes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formrt/settings.h"
#include "formrt/vledits.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/planar_fixture.h"

namespace {

using formrt::NoteEditInfo;
using routines::StrArray;
using Lines = std::vector<std::string>;

std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77), kEnd = Ext(79),
                  kIns = Ext(82), kDel = Ext(83), kShiftTab = Ext(15);

void Bios(uint16_t ax, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.dx = dx;
  pc::Int(0x10, r);
}
// Shift held or let go, and seen by the BIOS before the next poll.
void Shift(bool down) {
  pc::KeyEvent(0x2A, down);
  for (int i = 0; i < 8 && pc::KeyboardBusy(); ++i) pc::SafePoint();
}
void Locate(int row, int col) { Bios(0x0200, uint16_t(((row - 1) << 8) | (col - 1))); }

// Every plane byte of the 640 x 480 screen through the CPU, so each offset
// differs from its neighbours.
void Scribble() {
  for (int p = 0; p < 4; ++p) {
    pc::Out(0x3C4, 2);
    pc::Out(0x3C5, uint8_t(1 << p));
    for (uint32_t i = 0; i < 38400; ++i) pc::Poke(0xA000, uint16_t(i), uint8_t(i * 7 + p * 31 + (i >> 8)));
  }
  pc::Out(0x3C5, 0x0F);
}

struct Ed {
  StrArray lines;
  NoteEditInfo info;
  std::string key;
  int16_t action = 1;
};

class Notes : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    Bios(0x0012);
    formrt::Settings()[formrt::slot::kCellHeight] = 16;
    int16_t there = 0;
    routines::InitMouse(there);
  }
  // Opens an editor at (row, col) over `text` in an array with lines 1..upper.
  static Ed Open(const Lines& text, int upper, NoteEditInfo info, int row = 3, int col = 5) {
    Ed ed;
    ed.lines.assign(size_t(upper) + 1, "");
    for (size_t i = 0; i < text.size(); ++i) ed.lines[i + 1] = text[i];
    ed.info = info;
    if (ed.info.Rows == 0) ed.info.Rows = 6;
    if (ed.info.Cols == 0) ed.info.Cols = 40;
    if (ed.info.Colors == 0) ed.info.Colors = 0x0100 | 14;
    Locate(row, col);
    ed.action = 1;
    formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
    return ed;
  }
  static void Press(Ed& ed, const std::string& key) {
    ed.key = key;
    ed.action = 3;
    formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  }
  static void Type(Ed& ed, const std::string& text) {
    for (char c : text) Press(ed, std::string(1, c));
  }
  static void At(Ed& ed, int line, int col) {
    ed.info.CurLine = int16_t(line);
    ed.info.CurCol = int16_t(col);
  }
  static Lines Text(const Ed& ed, int count) { return Lines(ed.lines.begin() + 1, ed.lines.begin() + 1 + count); }
  static void Close(Ed& ed) {
    ed.action = 5;
    formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  }
};

NoteEditInfo Wrapped(int wrap, int tab = 8) {
  NoteEditInfo i;
  i.WrapCol = int16_t(wrap);
  i.TabSize = int16_t(tab);
  return i;
}

TEST(NoteRecord, TwentyEightWordsInOrder) {
  NoteEditInfo i;
  int16_t NoteEditInfo::*fields[] = {
      &NoteEditInfo::Rows,     &NoteEditInfo::Cols,    &NoteEditInfo::WrapCol, &NoteEditInfo::TabSize,
      &NoteEditInfo::Colors,   &NoteEditInfo::Reserved1, &NoteEditInfo::LeftCol, &NoteEditInfo::FirstCol,
      &NoteEditInfo::CurCol,   &NoteEditInfo::TopRow,  &NoteEditInfo::FirstLine, &NoteEditInfo::CurLine};
  int16_t NoteEditInfo::*tail[] = {&NoteEditInfo::Presses, &NoteEditInfo::MRow,   &NoteEditInfo::MCol,
                                   &NoteEditInfo::ExitKey, &NoteEditInfo::Insert, &NoteEditInfo::Edited,
                                   &NoteEditInfo::LastLine, &NoteEditInfo::LowMem};
  for (size_t k = 0; k < 12; ++k) i.*fields[k] = int16_t(0x0101 * (k + 1));
  for (size_t k = 0; k < 8; ++k) i.Reserved2[k] = int16_t(-(int(k) + 1));
  for (size_t k = 0; k < 8; ++k) i.*tail[k] = int16_t(0x1000 + int(k) * 0x111);
  auto b = formrt::PackNoteEditInfo(i);
  for (size_t k = 0; k < 12; ++k) EXPECT_EQ(b[2 * k] | (b[2 * k + 1] << 8), 0x0101 * int(k + 1)) << k;
  EXPECT_EQ(b[24], 0xFF);   // Reserved2(1) = -1, little-endian
  EXPECT_EQ(b[25], 0xFF);
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(b[40 + 2 * k] | (b[41 + 2 * k] << 8), 0x1000 + int(k) * 0x111) << k;
  EXPECT_EQ(formrt::PackNoteEditInfo(formrt::UnpackNoteEditInfo(b)), b);
}

TEST(NoteRecord, EndCharacters) {
  struct Case {
    const char* line;
    int blanks;
  } cases[] = {{"", 0}, {"end ", 0}, {"stop.", 2}, {"wow!", 2}, {"why?", 2}, {"word", 1}, {"a,", 1}};
  for (const Case& c : cases) EXPECT_EQ(formrt::FNEndChar(c.line), c.blanks) << c.line;
}

TEST_F(Notes, WrapColumnIsLimitedAtSetUp) {
  struct Case {
    int given, used;
  } cases[] = {{5, 10}, {300, 255}, {0, 0}, {10, 10}, {40, 40}};
  for (const Case& c : cases) {
    Ed ed = Open({"text"}, 10, Wrapped(c.given));
    EXPECT_EQ(ed.info.WrapCol, c.used) << c.given;
    EXPECT_EQ(ed.action, 3);
    Close(ed);
  }
}

TEST_F(Notes, OpeningWrapsTheWholeText) {
  const std::string m(1, formrt::kParagraphMark);
  struct Case {
    int wrap;
    Lines given, lines;
    int last;
  } cases[] = {
      {40, {"one" + m + "two" + m}, {"one", "two", "", ""}, 3},
      {10, {"aaaa bbbb cccc dddd"}, {"aaaa bbbb", "cccc dddd", "", ""}, 2},
      {10, {"abcdefghijklmno"}, {"abcdefghij", "klmno", "", ""}, 2},
      {12, {"first para that wraps" + m + "second" + m}, {"first para", "that wraps", "second", ""}, 4},
      // Lines broken short are filled again from the lines after them.
      // A short first line keeps its break when more than one word would
      // come up; the lines after it are filled again.
      {20, {"aa", "bb cc", "dd"}, {"aa", "bb cc dd", "", ""}, 2},
      {20, {"aa", "bb", "cc dd"}, {"aa bb", "cc dd", "", ""}, 2},
      // An indented line begins a paragraph of its own.
      {20, {"aa", "  bb"}, {"aa", "  bb", "", ""}, 2},
      {0, {"one" + m + "two"}, {"one" + m + "two", "", "", ""}, 1},
  };
  for (const Case& c : cases) {
    Ed ed = Open(c.given, 8, Wrapped(c.wrap));
    EXPECT_EQ(Text(ed, 4), c.lines) << c.given[0];
    EXPECT_EQ(ed.info.LastLine, c.last) << c.given[0];
    Close(ed);
  }
}

TEST_F(Notes, TypingWrapsAndTheCursorFollowsTheWord) {
  Ed ed = Open({"aaaa bbbb"}, 5, Wrapped(10));
  At(ed, 1, 10);
  Type(ed, " cc");
  EXPECT_EQ(Text(ed, 2), (Lines{"aaaa bbbb", "cc"}));
  EXPECT_EQ(ed.info.CurLine, 2);
  EXPECT_EQ(ed.info.CurCol, 3);
  EXPECT_EQ(ed.info.Edited, -1);
  // Inserting in the middle pushes the last word down in front of line 2.
  At(ed, 1, 1);
  Type(ed, "x");
  EXPECT_EQ(Text(ed, 2), (Lines{"xaaaa bbbb", "cc"}));   // exactly the wrap column
  Type(ed, "y");
  EXPECT_EQ(Text(ed, 3), (Lines{"xyaaaa", "bbbb cc", ""}));
  EXPECT_EQ(ed.info.CurLine, 1);
  EXPECT_EQ(ed.info.CurCol, 3);
}

TEST_F(Notes, PullUpTakesOneWordButKeepsAHandMadeBreak) {
  struct Case {
    std::string next, line1, line2;
  } cases[] = {
      {"x y zzzzzzzz", "aaaa dddd", "x y zzzzzzzz"},           // two words would fit: kept
      {"xxxxxxxx yyyyyyyy", "aaaa dddd xxxxxxxx", "yyyyyyyy"},  // one word fits: pulled up
      {"xyz", "aaaa dddd xyz", ""},                            // the whole line fits
  };
  for (const Case& c : cases) {
    Ed ed = Open({"aaaa bbbb cccc dddd", c.next}, 5, Wrapped(20));
    ASSERT_EQ(Text(ed, 2), (Lines{"aaaa bbbb cccc dddd", c.next}));
    ed.lines[1] = "aaaa dddd";
    ed.action = 4;
    At(ed, 1, 5);
    formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
    EXPECT_EQ(Text(ed, 2), (Lines{c.line1, c.line2})) << c.next;
    Close(ed);
  }
}

TEST_F(Notes, TabStops) {
  struct Case {
    std::string key;
    int from, to;
    std::string line;   // in insert mode, on "abcdefghijklmnopqrst"
  } cases[] = {
      {"\t", 1, 9, "        abcdefghijklmnopqrst"},
      {"\t", 9, 17, "abcdefgh        ijklmnopqrst"},
      {"\t", 3, 9, "ab      cdefghijklmnopqrst"},
      {kShiftTab, 3, 1, "cdefghijklmnopqrst"},
      {kShiftTab, 10, 9, "abcdefghjklmnopqrst"},
      {kShiftTab, 18, 17, "abcdefghijklmnoprst"},
      {kShiftTab, 1, 1, "abcdefghijklmnopqrst"},
  };
  for (const Case& c : cases) {
    Ed ed = Open({"abcdefghijklmnopqrst"}, 5, Wrapped(0));
    At(ed, 1, c.from);
    Press(ed, c.key);
    EXPECT_EQ(ed.info.CurCol, c.to) << c.from;
    EXPECT_EQ(ed.lines[1], c.line) << c.from;
    Close(ed);
  }
}

TEST_F(Notes, JoinsEndsAndEdges) {
  {
    Ed ed = Open({"Done.", "next"}, 5, Wrapped(0));
    At(ed, 2, 1);
    Press(ed, "\b");
    EXPECT_EQ(ed.lines[1], "Done.  next");
    EXPECT_EQ(ed.info.CurLine, 1);
    EXPECT_EQ(ed.info.CurCol, 8);
    EXPECT_EQ(ed.info.LastLine, 1);
  }
  {
    Ed ed = Open({"Really?"}, 5, Wrapped(0));
    Press(ed, kEnd);
    EXPECT_EQ(ed.info.CurCol, 10);
  }
  {
    Ed ed = Open({std::string(255, 'a')}, 5, Wrapped(0));
    At(ed, 1, 256);
    Press(ed, "z");
    EXPECT_EQ(ed.lines[1].size(), 255u);
    At(ed, 1, 250);
    for (int i = 0; i < 10; ++i) Press(ed, kRight);
    EXPECT_EQ(ed.info.CurCol, 255);
  }
  {
    Ed ed = Open({"aaaa", "bbbb"}, 5, Wrapped(10));
    At(ed, 1, 10);
    Press(ed, kRight);
    EXPECT_EQ(ed.info.CurLine, 2);
    EXPECT_EQ(ed.info.CurCol, 1);
    Press(ed, kLeft);
    EXPECT_EQ(ed.info.CurLine, 1);
    EXPECT_EQ(ed.info.CurCol, 10);
  }
  {
    Ed ed = Open({"x"}, 5, Wrapped(0));
    Press(ed, "\b");
    EXPECT_EQ(ed.lines[1], "x");
    EXPECT_EQ(ed.info.Edited, -1);
  }
}

TEST_F(Notes, ClipLineOfCtrlYAndShiftIns) {
  Ed ed = Open({"first", "second", "third"}, 6, Wrapped(0));
  auto shift_ins = [&] {
    Shift(true);
    Press(ed, kIns);
    Shift(false);
  };
  At(ed, 3, 1);
  Press(ed, "\x19");   // the last non-empty line: the clip stays empty
  EXPECT_EQ(Text(ed, 3), (Lines{"first", "second", ""}));
  EXPECT_EQ(ed.info.LastLine, 2);
  shift_ins();
  EXPECT_EQ(Text(ed, 3), (Lines{"first", "second", ""}));
  At(ed, 1, 1);
  Press(ed, "\x19");
  EXPECT_EQ(Text(ed, 2), (Lines{"second", ""}));
  shift_ins();
  EXPECT_EQ(Text(ed, 3), (Lines{"first", "second", ""}));
  EXPECT_EQ(ed.info.LastLine, 2);
  // Without Shift, Ins swaps insert and overtype.
  Press(ed, kIns);
  EXPECT_EQ(ed.info.Insert, 1);
  Type(ed, "F");
  EXPECT_EQ(ed.lines[1], "First");
}

// The editor's state belongs to the program (and the machine) that used it: a
// fresh machine starts with no clip line, whatever the last run left there.
TEST_F(Notes, AFreshMachineHasNoClipLine) {
  Ed old = Open({"secret", "second"}, 4, Wrapped(0));
  Press(old, "\x19");   // "secret" into the clip line; the editor is never closed
  SetUp();
  Ed ed = Open({"one", "two"}, 4, Wrapped(0));
  Shift(true);
  Press(ed, kIns);
  Shift(false);
  EXPECT_EQ(Text(ed, 3), (Lines{"one", "two", ""}));
}

// The caller may shrink its array between polls; the editor then works on
// the lines that are left and never reaches past them.
TEST_F(Notes, AnArrayShrunkBetweenPollsIsNotOverrun) {
  Ed ed = Open({"one", "two", "three", "four", "five", "six"}, 9, Wrapped(0));
  ed.lines.resize(3);
  ed.lines.shrink_to_fit();
  At(ed, 6, 1);
  for (const std::string& key : {std::string("x"), kDown, std::string("\x19"), std::string("\r"), kUp})
    Press(ed, key);
  ASSERT_EQ(ed.lines.size(), 3u);
  EXPECT_EQ(ed.lines[1], "one");
}

// The record is the caller's between polls; a cursor it put before the first
// line or column types there instead of outside the text.
TEST_F(Notes, ACursorPutOutsideTheTextComesBackToIt) {
  for (int16_t insert : {int16_t(0), int16_t(1)}) {
    NoteEditInfo info = Wrapped(0);
    info.Insert = insert;
    Ed ed = Open({"one", "two"}, 4, info);
    At(ed, 1, -5);
    EXPECT_NO_THROW(Press(ed, "x")) << insert;
    At(ed, 0, 2);
    Press(ed, "y");
    EXPECT_EQ(Text(ed, 2), (Lines{insert ? "xye" : "xyone", "two"})) << insert;
    EXPECT_EQ(ed.info.CurLine, 1);
    Close(ed);
  }
}

// A tab size of 0 in the record (set up again without an opening) steps one
// column, as at an opening.
TEST_F(Notes, ATabSizeOfZeroStepsOneColumn) {
  Ed ed = Open({"abcdef"}, 3, Wrapped(0, 4));
  ed.info.TabSize = 0;
  ed.action = 2;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  At(ed, 1, 3);
  Press(ed, "\t");
  EXPECT_EQ(ed.info.CurCol, 4);
  Press(ed, kShiftTab);
  EXPECT_EQ(ed.info.CurCol, 3);
}

// A tab wider than the longest line keeps the cursor inside the line, so the
// next character is typed there, in a poll and in the editor's own loop.
TEST_F(Notes, ATabWiderThanALineKeepsTheCursorInIt) {
  Ed ed = Open({"abcdef"}, 10, Wrapped(0, 300));
  At(ed, 1, 3);
  Press(ed, "\t");
  EXPECT_GE(ed.info.CurCol, 1);
  Close(ed);
  ed = Open({"abcdef"}, 10, Wrapped(0, 300));
  At(ed, 1, 3);
  Close(ed);
  routines::KeysToBuffer("\tx\x1b");
  ed.action = 0;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  EXPECT_EQ(ed.lines[1].size(), 7u);
}

// A wrap column the caller writes between polls is held to what a set-up takes.
TEST_F(Notes, AWrapColumnChangedBetweenPollsIsKeptInRange) {
  for (int wc : {0, -5, 1000}) {
    SCOPED_TRACE(wc);
    Ed ed = Open({"hello world again and more"}, 10, Wrapped(20));
    At(ed, 1, 5);
    ed.info.WrapCol = int16_t(wc);
    Type(ed, "x");
    EXPECT_EQ(ed.lines[1].substr(0, 5), "hellx");
    EXPECT_GE(ed.info.WrapCol, 10);
    EXPECT_LE(ed.info.WrapCol, 255);
    Close(ed);
  }
}

TEST_F(Notes, AFullArrayRefusesNewLinesAndLosesNone) {
  const Lines full{"l1", "l2", "l3", "l4"};
  struct Step {
    const char* what;
    std::string key;
    bool shift;
    int low_mem;
  } steps[] = {{"Ctrl+N", "\x0E", false, 2}, {"Shift+Ins", kIns, true, 2}, {"Enter", "\r", false, 0}};
  for (const Step& s : steps) {
    Ed ed = Open({"clip me", "l1", "l2", "l3", "l4"}, 5, Wrapped(0));
    Press(ed, "\x19");   // "clip me" into the clip line
    ed.lines[5] = "l5";
    ed.action = 2;
    formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
    ASSERT_EQ(ed.info.LastLine, 5);
    At(ed, 2, 1);
    if (s.shift) Shift(true);
    Press(ed, s.key);
    if (s.shift) Shift(false);
    EXPECT_EQ(Text(ed, 5), (Lines{"l1", "l2", "l3", "l4", "l5"})) << s.what;
    EXPECT_EQ(ed.lines.size(), 6u) << s.what;
    EXPECT_EQ(ed.info.LowMem, s.low_mem) << s.what;
    Close(ed);
  }
  // A wrap that needs a line past the last keeps the text and says so.
  Ed ed = Open({"aaaa bbbb", "cccc dddd", "eeee ffff"}, 3, Wrapped(10));
  At(ed, 1, 1);
  Type(ed, "zz");
  EXPECT_EQ(ed.info.LowMem, 2);
  EXPECT_EQ(ed.lines[3], "dddd eeee ffff");   // the overflow stays in the last line
  Type(ed, " ");
  EXPECT_EQ(ed.info.LowMem, 0);   // cleared by the next call
  std::string all;
  for (int n = 1; n <= 3; ++n) all += ed.lines[size_t(n)] + " ";
  for (const char* w : {"zz", "aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"})
    EXPECT_NE(all.find(w), std::string::npos) << w << " in " << all;
  EXPECT_EQ(ed.lines.size(), 4u);
}

TEST_F(Notes, LowStringSpaceBeepsAfterTheKey) {
  pc::Config cfg;
  cfg.string_bytes = 1000;
  pc::Reset(cfg);
  Bios(0x0012);
  formrt::Settings()[formrt::slot::kCellHeight] = 16;
  Ed ed = Open({""}, 5, Wrapped(0));
  size_t tones = pc::ToneLog().size();
  Type(ed, "a");
  EXPECT_EQ(ed.lines[1], "a");
  EXPECT_EQ(ed.info.LowMem, 1);
  EXPECT_GT(pc::ToneLog().size(), tones);
  Press(ed, kRight);   // an extended key: no check, and the flag starts clear
  EXPECT_EQ(ed.info.LowMem, 0);
}

TEST_F(Notes, TheKeyReadByAPollIsHandledByTheNext) {
  Ed ed = Open({"abc"}, 5, Wrapped(0));
  routines::KeysToBuffer("x" + std::string("\x1B"));
  Press(ed, "");
  EXPECT_EQ(ed.key, "x");
  EXPECT_EQ(ed.lines[1], "abc");
  EXPECT_EQ(ed.info.ExitKey, 0);
  ed.action = 3;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  EXPECT_EQ(ed.lines[1], "xabc");
  EXPECT_EQ(ed.key, "\x1B");
  EXPECT_EQ(ed.info.ExitKey, 0);
  ed.action = 3;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  EXPECT_EQ(ed.info.ExitKey, -1);
  EXPECT_EQ(ed.action, 3);
}

TEST_F(Notes, ModalRunEndsOnEsc) {
  Ed ed;
  ed.lines.assign(5, "");
  ed.info.Rows = 3;
  ed.info.Cols = 20;
  ed.info.Colors = 0x010E;
  Locate(2, 2);
  routines::KeysToBuffer("hi" + Ext(71) + "O\x1B");
  ed.action = 0;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  EXPECT_EQ(ed.action, 0);
  EXPECT_EQ(ed.lines[1], "Ohi");
  EXPECT_EQ(ed.info.TopRow, 2);
  EXPECT_EQ(ed.info.LeftCol, 2);
}

// The window region in bytes of a plane dump.
bool InWindow(size_t i, const NoteEditInfo& w) {
  size_t off = i % 0x10000;
  if (off >= 38400) return false;
  int y = int(off / 80), bx = int(off % 80);
  return y >= (w.TopRow - 1) * 16 && y < (w.TopRow - 1 + w.Rows) * 16 && bx >= w.LeftCol - 1 &&
         bx < w.LeftCol - 1 + w.Cols;
}

TEST_F(Notes, ClosingLeavesNoCursorAndTouchesNothingOutside) {
  Scribble();
  StrArray lines(9, "");
  lines[1] = "alpha beta";
  lines[2] = "gamma";
  // The caller shows the field as the editor would draw it.
  Locate(4, 11);
  formrt::ShowEditLines(lines, 1, 5, 1, 30, 0x0200 | 15);
  auto before = planartest::Snapshot();
  Ed ed = Open({"alpha beta", "gamma"}, 8, NoteEditInfo{5, 30, 0, 8, 0x020F}, 4, 11);
  bool cursor_seen = false;
  for (int i = 0; i < 7; ++i) {
    pc::AdvanceTicks(1);
    Press(ed, i % 2 ? kRight : kDown);
    pc::AdvanceTicks(2);
    Press(ed, "");
    cursor_seen = cursor_seen || planartest::Snapshot() != before;
  }
  EXPECT_TRUE(cursor_seen);
  pc::AdvanceTicks(3);
  Press(ed, "");
  Close(ed);
  EXPECT_EQ(ed.action, 1);
  EXPECT_TRUE(planartest::Snapshot() == before);
  // After edits only the window differs.
  Ed ed2 = Open({"alpha beta", "gamma"}, 8, NoteEditInfo{5, 30, 0, 8, 0x020F}, 4, 11);
  Type(ed2, "xyz\r\x19");
  Close(ed2);
  auto after = planartest::Snapshot();
  size_t outside_diff = 0;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i] && !InWindow(i, ed2.info)) ++outside_diff;
  EXPECT_EQ(outside_diff, 0u);
}

TEST_F(Notes, TheCursorBlockShowsOnWhiteAsOnEveryOtherBackground) {
  for (int16_t bg : {0, 1, 7, 14, 15}) {
    SetUp();
    Ed ed = Open({""}, 4, NoteEditInfo{3, 20, 0, 8, int16_t(bg << 8 | 1)}, 3, 5);
    // The block of line 1, column 1: x 32 to 38, rows 32 to 47 in insert mode.
    for (int i = 0; i < 8 && planartest::Pixel(38, 32) == bg; ++i) {
      pc::AdvanceTicks(1);
      Press(ed, "");
    }
    EXPECT_EQ(planartest::Pixel(32, 40), bg == 15 ? 0 : 15) << "background " << bg;
    EXPECT_EQ(planartest::Pixel(38, 32), bg == 15 ? 0 : 15) << "background " << bg;
    EXPECT_EQ(planartest::Pixel(39, 40), bg) << "background " << bg;
    Close(ed);
    EXPECT_EQ(planartest::Pixel(32, 40), bg) << "background " << bg;
  }
}

TEST_F(Notes, ScrollingEqualsAFullRedraw) {
  Scribble();
  Lines text;
  for (int n = 1; n <= 30; ++n) text.push_back("line " + std::to_string(n) + " " + std::string(size_t(n), char('a' + n % 26)) + " end");
  Ed ed = Open(text, 40, NoteEditInfo{5, 12, 0, 8, 0x0309}, 6, 21);
  auto before = planartest::Snapshot();
  std::vector<std::string> keys;
  for (int i = 0; i < 9; ++i) keys.push_back(kDown);
  for (int i = 0; i < 16; ++i) keys.push_back(kRight);
  for (int i = 0; i < 3; ++i) keys.push_back(kUp);
  for (int i = 0; i < 5; ++i) keys.push_back(kLeft);
  // Two waiting arrows move two rows in one poll.
  routines::KeysToBuffer(kDown + kDown);
  ed.action = 3;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  ASSERT_EQ(ed.key, kDown);
  ed.action = 3;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  EXPECT_EQ(ed.info.CurLine, 3);
  for (const std::string& k : keys) {
    pc::AdvanceTicks(1);
    Press(ed, k);
  }
  EXPECT_GT(ed.info.FirstLine, 1);
  EXPECT_GT(ed.info.FirstCol, 1);
  Close(ed);
  auto scrolled = planartest::Snapshot();
  // The same state drawn from scratch.
  ed.action = 2;
  formrt::EditNotesG(ed.lines, ed.key, ed.action, ed.info);
  Close(ed);
  EXPECT_TRUE(planartest::Snapshot() == scrolled);
  size_t outside_diff = 0;
  for (size_t i = 0; i < scrolled.size(); ++i)
    if (scrolled[i] != before[i] && !InWindow(i, ed.info)) ++outside_diff;
  EXPECT_EQ(outside_diff, 0u);
}

TEST_F(Notes, AClickInsideMovesTheCursor) {
  Ed ed = Open({"one", "two", "three"}, 8, Wrapped(0), 5, 9);
  pc::MouseHostMove((9 - 1 + 3) * 8 + 2, (5 - 1 + 2) * 16 + 5);
  pc::MouseHostButton(0, true);
  pc::MouseHostButton(0, false);
  Press(ed, "");
  EXPECT_EQ(ed.info.Presses, 1);
  EXPECT_EQ(ed.info.MRow, 7);
  EXPECT_EQ(ed.info.MCol, 12);
  EXPECT_EQ(ed.info.CurLine, 3);
  EXPECT_EQ(ed.info.CurCol, 4);
}

}  // namespace
