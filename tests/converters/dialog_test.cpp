// The text dialog engine driven through the headless script (the engine puts
// its own keys into the BIOS ring, so the test's keys come a poll at a time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/dialog.h"
#include "converters/texttool.h"
#include "platform/pc.h"
#include "text_fixture.h"

namespace {

using namespace converters;
using namespace texttest;

using Lines = std::vector<std::string>;

// Pixel of a text cell for the script's move.
std::string At_(int row, int col) { return std::to_string((col - 1) * 8) + " " + std::to_string((row - 1) * 16); }

struct Dlg {
  int16_t choice = 0, top_row = 0, style = 111, colour = 112, action = 0;
  Lines lines, answers, items = {""};
  void Call() { TextDialog(choice, lines, answers, items, top_row, style, colour, action); }
};

Dlg OneButton() {
  Dlg d;
  d.lines = {"", "< OK >", "Some text"};
  d.answers = Lines(3);
  return d;
}

TEST(TextDialog, OneButtonDialogIsFifteenByFiveCentredAtRow11Column34) {
  Boot(pc::Adapter::Vga, true, "press Enter\n");
  Fill(0, '.', 0x1E);
  std::string before = Screen();
  Dlg d = OneButton();
  d.action = kDlgStart;
  d.Call();
  EXPECT_EQ(d.action, kDlgPoll);   // a button has the focus: back at once
  EXPECT_EQ(d.style, 1);
  EXPECT_EQ(Ch(11, 34), 218);
  EXPECT_EQ(Ch(11, 48), 191);
  EXPECT_EQ(Ch(15, 34), 192);
  EXPECT_EQ(Ch(15, 48), 217);
  EXPECT_EQ(Ch(11, 49), '.');
  EXPECT_EQ(Row(12, 35, 13), "  Some text  ");
  EXPECT_EQ(Ch(13, 34), 195);
  EXPECT_EQ(Row(13, 35, 13), std::string(13, char(196)));
  EXPECT_EQ(Ch(13, 48), 180);
  EXPECT_EQ(Row(14, 35, 13), "   < OK >    ");
  EXPECT_EQ(At(14, 38), 0x7F);   // default button's brackets highlighted
  EXPECT_EQ(At(14, 40), 112);
  EXPECT_EQ(At(12, 36), 112);
  // The shadow: characters kept, attribute 8.
  EXPECT_EQ(At(16, 37), 8);
  EXPECT_EQ(Ch(16, 37), '.');
  EXPECT_EQ(At(16, 49), 8);
  EXPECT_EQ(At(12, 50), 8);
  EXPECT_EQ(At(16, 36), 0x1E);
  EXPECT_EQ(At(11, 49), 0x1E);
  d.action = kDlgPoll;
  d.Call();
  EXPECT_EQ(d.action, kDlgFinished);
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(Ch(11, 34), 218);   // still on the screen
  d.action = kDlgClose;
  d.Call();
  EXPECT_EQ(d.action, 0);
  EXPECT_EQ(Screen(), before);
}

TEST(TextDialog, EnterSpaceAndAClickOnTheButtonEachChooseIt) {
  for (const std::string& input : {std::string("press Enter"), std::string("press Space"),
                                   "move " + At_(14, 40) + "\nclick left"}) {
    Boot(pc::Adapter::Vga, true, "wait 2\n" + input + "\n");
    Fill(0, '.', 0x1E);
    std::string before = Screen();
    Dlg d = OneButton();
    d.Call();
    EXPECT_EQ(d.choice, 1) << input;
    EXPECT_EQ(d.action, 0);
    EXPECT_EQ(Screen(), before) << input;
  }
}

TEST(TextDialog, ACancelButtonOrEscGiveMinusOneAndEveryAnswerBack) {
  const char* scripts[] = {
      // Space toggles the check box, Tab goes into the field, Esc leaves it.
      "press Space\npress Tab\ntype \"xyz\"\npress Esc\n",
      // Space, then Tab to the field, Tab out to button 1, Tab to Cancel, Enter.
      "press Space\npress Tab\ntype \"xyz\"\npress Tab\npress Tab\npress Enter\n",
  };
  for (const char* script : scripts) {
    Boot(pc::Adapter::Vga, true, script);
    Dlg d;
    d.lines = {"Title", "< OK >", "< Cancel >", "[ ] Check", "{10} Name:"};
    d.answers = {"", "", "", "", "abc"};
    d.Call();
    EXPECT_EQ(d.choice, -1) << script;
    EXPECT_EQ(d.answers[3], "");
    EXPECT_EQ(d.answers[4], "abc       ");
    EXPECT_EQ(d.lines[4], " Name:");   // the prefix is gone from the caller's line
  }
}

TEST(TextDialog, AnOkKeepsTheAnswersAndFieldsComeBackAtTheirWidth) {
  Boot(pc::Adapter::Vga, true, "press Space\npress Tab\ntype \"xyz\"\npress Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "< Cancel >", "[ ] Check", "{05} Name:"};
  d.answers = {"", "", "", "", "abcdefgh"};
  d.Call();
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(d.answers[3], "X");
  EXPECT_EQ(d.answers[4], "xyzde");
}

TEST(TextDialog, OptionsWrapAndComeBackAsTheirPositionInTheGroup) {
  Boot(pc::Adapter::Vga, true, "press Down\npress Down\npress Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "( ) One", "( ) Two", "( ) Three"};
  d.answers = {"", "", "", std::string(1, kOptionMark), ""};
  d.Call();
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(d.answers, (Lines{"", "", " 1", " 1", " 1"}));
  Boot(pc::Adapter::Vga, true, "press Up\npress Enter\n");
  d.lines = {"", "< OK >", "( ) One", "( ) Two", "( ) Three"};
  d.answers = {"", "", std::string(1, kOptionMark), "", ""};
  d.Call();
  EXPECT_EQ(d.answers[3], " 3");   // Up from the first wraps to the last
}

TEST(TextDialog, FieldPrefixesGiveTheWidthAndTheNumericFlag) {
  Boot(pc::Adapter::Vga, true, "press Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "{50} VLX file name:"};
  d.answers = Lines(3);
  d.action = kDlgStart;
  d.Call();   // the field is entered at once; Enter finishes
  EXPECT_EQ(d.action, kDlgFinished);
  EXPECT_EQ(d.lines[2], " VLX file name:");
  EXPECT_EQ(d.answers[2], std::string(50, ' '));
  // Box: H = 4 + 4, W = 54 -> rows 9..16, columns 14..67; field row 12 from column 16.
  EXPECT_EQ(Ch(9, 14), 218);
  EXPECT_EQ(Ch(11, 15), 218);   // the field's frame
  EXPECT_EQ(Ch(11, 66), 191);
  EXPECT_EQ(Row(10, 15, 15), " VLX file name:");
  d.action = kDlgClose;
  d.Call();

  Boot(pc::Adapter::Vga, true, "type \"a1b2\"\npress Enter\n");
  Dlg n;
  n.lines = {"", "< OK >", "{x05}Qty", "{a1}Zero width"};
  n.answers = Lines(4);
  n.Call();
  EXPECT_EQ(n.answers[2], "12   ");   // letters refused
  EXPECT_EQ(n.lines[2], "Qty");
  EXPECT_EQ(n.lines[3], "Zero width");
  EXPECT_EQ(n.answers[3], "");
}

TEST(TextDialog, AFieldOfNoWidthIsPassedOverByTheFocus) {
  Boot(pc::Adapter::Vga, true, "press Space\npress Tab\npress Tab\npress Space\npress Tab\npress Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "{x}No width", "{ Broken}", "[ ] Check"};
  d.answers = Lines(5);
  d.Call();
  // The focus starts on the check box (Space: on), Tab goes to OK, Tab past
  // both fields to the check box again (Space: off), Tab to OK, Enter.
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(d.answers[4], "");
  EXPECT_EQ(d.lines[2], "No width");
  EXPECT_EQ(d.lines[3], "{ Broken}");   // the brace is not where a width ends: kept whole
}

TEST(TextDialog, ListPrefixesSetTheHeightAndTheColumns) {
  struct Case {
    std::string line;
    int height, list_rows, cols;
  };
  const Case table[] = {{"|8|Files:", 16, 8, 1}, {"|210|Files:", 18, 10, 2}};
  for (const Case& c : table) {
    Boot(pc::Adapter::Vga, true, "press Esc\n");
    Dlg d;
    d.lines = {"", "< OK >", c.line};
    d.answers = Lines(3);
    d.items = {"", "AAAA", "BBBB", "CCCC"};
    d.action = kDlgStart;
    d.Call();
    // Only buttons and the list: the box is the list's width + 4.
    int width = 4 * c.cols + 2 * (c.cols - 1), box = width + 4;
    int top = 13 - c.height / 2, bottom = top + c.height - 1, left = 41 - box / 2, right = left + box - 1;
    EXPECT_EQ(Ch(top, left), 218) << c.line;
    EXPECT_EQ(Ch(bottom, right), 217) << c.line;
    EXPECT_EQ(Ch(bottom + 1, right), 32) << c.line;
    EXPECT_EQ(d.lines[2], "Files:");
    // Items from row top + 4, list frame from top + 3 to bottom - 3.
    EXPECT_EQ(Row(top + 4, right - width - 1, 4), "AAAA") << c.line;
    EXPECT_EQ(Ch(top + 3, right - width - 2), 218) << c.line;
    EXPECT_EQ(Ch(bottom - 3, right - width - 2), 192) << c.line;
    EXPECT_EQ(Ch(bottom - 4, right - width - 2), 179) << c.line;
    EXPECT_EQ(Row(top + 2, right - width - 2, 6), "Files:");
    if (c.cols == 2) {
      EXPECT_EQ(Row(top + 4, right - width - 1 + 6, 4), "    ");   // items 1-3 fill column 1
      EXPECT_EQ(Row(top + 4 + c.list_rows - 1, right - width - 1, 4), "    ");
    } else {
      EXPECT_EQ(Row(top + 6, right - width - 1, 4), "CCCC");
    }
    EXPECT_EQ(d.action, kDlgFinished);
    EXPECT_EQ(d.choice, -1);
  }
}

TEST(TextDialog, ADoubleClickInTheListFinishesWith101) {
  // Box 18 wide, 10 high (list of 2 rows): rows 8..17? items from row top + 4.
  Dlg d;
  d.lines = {"", "< OK >", "|2|Pick:"};
  d.answers = Lines(3);
  d.items = {"", "Alpha", "Beta"};
  // H = max(4, 10) = 10, top 8; W = 5 + 0 + 4 = 9 -> max with 8: 9; left 37,
  // right 45; items at column 39, row 12.
  Boot(pc::Adapter::Vga, true, "wait 12\nmove " + At_(13, 40) + "\nclick left\nwait 2\nclick left\n");
  d.Call();
  EXPECT_EQ(d.choice, 101);
  EXPECT_EQ(d.answers[2], "Beta");
}

TEST(TextDialog, PolledRunLeavesTheScreenAsItWas) {
  Boot(pc::Adapter::Vga, true, "type \"ab\"\npress Tab\nwait 2\npress Enter\n");
  Pattern();
  std::string before = Screen();
  Dlg d;
  d.lines = {"", "< OK >", "< Cancel >", "{10} Name:", "[ ] Flag", "( ) A", "( ) B"};
  d.answers = {"", "", "", "", "", std::string(1, kOptionMark), ""};
  d.action = kDlgStart;
  d.Call();
  EXPECT_EQ(d.action, kDlgPoll);
  EXPECT_EQ(d.answers[3], "ab        ");
  d.action = kDlgPoll;
  d.Call();   // the Tab the field handed back moves the focus on to the check box
  EXPECT_EQ(d.action, kDlgPoll);
  d.Call();   // Enter
  EXPECT_EQ(d.action, kDlgFinished);
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(d.answers[5], std::string(1, kOptionMark));   // not yet numbers
  d.action = kDlgClose;
  d.Call();
  EXPECT_EQ(d.action, 0);
  EXPECT_EQ(d.answers[5], " 1");
  EXPECT_EQ(d.answers[6], " 1");
  EXPECT_EQ(Screen(), before);
}

TEST(TextDialog, TheStyleVariableKeepsOnlyItsUnitsDigitSoASecondCallHasNoShadow) {
  Boot(pc::Adapter::Vga, true, "press Enter\npress Enter\n");
  Fill(0, '.', 0x1E);
  Dlg d = OneButton();
  d.style = 112;
  d.action = kDlgStart;
  d.Call();
  EXPECT_EQ(d.style, 2);
  EXPECT_EQ(Ch(11, 34), 201);
  EXPECT_EQ(At(16, 40), 8);
  d.action = kDlgClose;
  d.Call();
  d.action = kDlgStart;
  d.Call();
  EXPECT_EQ(At(16, 40), 0x1E);
}

}  // namespace

namespace {

using namespace converters;
using namespace texttest;

TEST(TextDialogMouse, ClicksToggleChooseAndMoveIntoAFieldFromAnother) {
  Dlg probe;
  probe.lines = {"", "< OK >", "{10} One:", "{10} Two:", "[ ] Flag", "( ) First", "( ) Second"};
  probe.answers = {"", "", "", "", "", std::string(1, kOptionMark), ""};
  // Where the controls are: read them off a set-up that the script ends at once.
  Boot(pc::Adapter::Vga, true, "press Esc\n");
  probe.action = kDlgStart;
  probe.Call();
  int field2_row = 0, flag_row = 0, second_row = 0, field_col = 0;
  for (int r = 1; r <= 25; ++r) {
    if (Row(r, 1, 80).find(" Two:") != std::string::npos) {
      field2_row = r + 2;   // the label, the field's frame, the field
      field_col = int(Row(r, 1, 80).find(" Two:")) + 2;
    }
    if (Row(r, 1, 80).find("Flag") != std::string::npos) flag_row = r;
    if (Row(r, 1, 80).find("Second") != std::string::npos) second_row = r;
  }
  int flag_col = int(Row(flag_row, 1, 80).find("[ ]")) + 1;
  ASSERT_GT(field2_row, 0);
  ASSERT_GT(flag_row, 0);
  ASSERT_GT(second_row, 0);

  // In field One: a click on field Two, typing there, a click on the check
  // box, a click on the second option, Enter.
  Boot(pc::Adapter::Vga, true,
       "move " + At_(field2_row, field_col) + "\nclick left\ntype \"zz\"\nmove " + At_(flag_row, flag_col + 1) +
           "\nclick left\nwait 2\nmove " + At_(second_row, flag_col + 1) + "\nclick left\nwait 2\npress Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "{10} One:", "{10} Two:", "[ ] Flag", "( ) First", "( ) Second"};
  d.answers = {"", "", "", "", "", std::string(1, kOptionMark), ""};
  d.Call();
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(d.answers[2], "          ");
  EXPECT_EQ(d.answers[3], "zz        ");
  EXPECT_EQ(d.answers[4], "X");
  EXPECT_EQ(d.answers[5], " 2");
  EXPECT_EQ(d.answers[6], " 2");
}

TEST(TextDialogKeys, ShiftTabGoesBackAndLeavesTheOptionGroupAsAWhole) {
  // From the check box: Shift-Tab to OK; Shift-Tab wraps to the last option
  // line's group; Shift-Tab from the group goes to the check box; Space off.
  Boot(pc::Adapter::Vga, true, "press Space\npress Shift+Tab\npress Shift+Tab\npress Down\npress Shift+Tab\n"
                               "press Space\npress Tab\npress Tab\npress Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "[ ] Flag", "( ) First", "( ) Second", "( ) Third"};
  d.answers = {"", "", "", std::string(1, kOptionMark), "", ""};
  d.Call();
  EXPECT_EQ(d.choice, 1);
  EXPECT_EQ(d.answers[2], "");      // toggled on and off again
  EXPECT_EQ(d.answers[3], " 2");    // Down chose the second
}

TEST(TextDialogPolled, ActionTwoRedrawsTheAnswersAndAShorterList) {
  Boot(pc::Adapter::Vga, true, "press Down\npress Down\npress Tab\nwait 2\npress Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "|3|Pick:", "[ ] Flag"};
  d.answers = Lines(4);
  d.items = {"", "AAA", "BBB", "CCC"};
  d.action = kDlgStart;
  d.Call();   // in the list: Down, Down, Tab
  EXPECT_EQ(d.action, kDlgPoll);
  EXPECT_EQ(d.answers[2], "CCC");
  // The caller shortens the list and checks the box behind the engine's back.
  d.items = {"", "XXX"};
  d.answers[3] = "X";
  d.action = kDlgRedraw;
  d.Call();   // the pending Tab moves on to the check box; Enter ends
  EXPECT_EQ(d.answers[2], "");
  int top = 13 - 9 / 2;
  bool flag_marked = false;
  for (int r = top; r < top + 9; ++r)
    if (Row(r, 1, 80).find("[X] Flag") != std::string::npos) flag_marked = true;
  EXPECT_TRUE(flag_marked);
  bool shows_new = false;
  for (int r = top; r < top + 9; ++r) {
    std::string row = Row(r, 1, 80);
    if (row.find("XXX") != std::string::npos) shows_new = true;
    EXPECT_EQ(row.find("BBB"), std::string::npos);
  }
  EXPECT_TRUE(shows_new);
  if (d.action == kDlgPoll) d.Call();
  EXPECT_EQ(d.action, kDlgFinished);
  d.action = kDlgClose;
  d.Call();
  EXPECT_EQ(d.action, 0);
}

TEST(TextDialogPlace, ANonZeroTopRowPutsTheBoxAtTheCursorRow) {
  Boot(pc::Adapter::Vga, true, "press Enter\n");
  SetCursor(2, 0);
  Dlg d = OneButton();
  d.top_row = 1;
  d.action = kDlgStart;
  d.Call();
  EXPECT_EQ(Ch(3, 34), 218);
  EXPECT_EQ(Ch(7, 48), 217);
}

}  // namespace

namespace {

TEST(TextDialogNoMouse, WithoutADriverTheKeysStillRunTheDialog) {
  texttest::Boot(pc::Adapter::Vga, false, "type \"ab\"\npress Tab\npress Tab\npress Enter\n");
  Dlg d;
  d.lines = {"", "< OK >", "< Cancel >", "{05} Name:"};
  d.answers = Lines(4);
  d.Call();
  // Tab out of the field to OK, Tab to Cancel, Enter on it.
  EXPECT_EQ(d.choice, -1);
  EXPECT_EQ(d.answers[3], "     ");
}

}  // namespace
