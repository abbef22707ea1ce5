// Dialogs and message boxes on a 640x350 screen of 25 rows: keys queued in the
// BIOS ring behind whatever the engine queues itself, the mouse moved and
// pressed by the host, the screen read back from the planes and decoded
// against the ROM font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "common/ega_screen.h"
#include "designer/formdef.h"
#include "designer/gdialog.h"
#include "formrt/settings.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/video.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/planar_fixture.h"

namespace {

using namespace designer;
using formrt::Settings;
namespace slot = formrt::slot;

std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }
const std::string kTab = "\t", kEnter = "\r", kEsc = "\x1b", kShiftTab = Ext(0x0F), kUp = Ext(0x48),
                  kDown = Ext(0x50), kAltC = Ext(0x2E), kAltF = Ext(0x21), kAltQ = Ext(0x10);

using planartest::Planes;
using planartest::Snapshot;
// Only the visible page: the engine's own save area lies beyond it.
bool SameScreen(const Planes& a, const Planes& b) {
  for (int p = 0; p < 4; ++p)
    for (size_t i = 0; i < 80 * 350; ++i)
      if (a[size_t(p) * 0x10000 + i] != b[size_t(p) * 0x10000 + i]) return false;
  return true;
}
int Pixel(int x, int y) { return routines::GetPixelColor(int16_t(x), int16_t(y)); }

// Keys appended to the ring (INT 16h service 05h), behind the engine's own.
void Type(const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    pc::Regs r;
    r.ah = 0x05;
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      r.cx = uint16_t(uint8_t(keys[i + 1]) << 8);
      ++i;
    } else {
      r.cx = uint8_t(keys[i]);
    }
    pc::Int(0x16, r);
  }
}

int PixelIn(const Planes& v, int x, int y) {
  size_t off = size_t(y * 80 + x / 8);
  int bit = 7 - (x & 7), c = 0;
  for (int p = 0; p < 4; ++p) c |= ((v[size_t(p) * 0x10000 + off] >> bit) & 1) << p;
  return c;
}

// The text at pixel row y, one character per column, read by matching each
// cell against the ROM font in black on the dialog grey ('?' where none
// fits). The two bottom rows are left out: the hot-key underline lies there.
std::string TextAtY(const Planes& v, int y, int cell) {
  const uint8_t* font = pc::RomFont(cell);
  std::string out;
  for (int col = 0; col < 80; ++col) {
    char found = '?';
    for (int ch = 32; ch < 127 && found == '?'; ++ch) {
      bool ok = true;
      for (int r = 0; r < cell - 2 && ok; ++r)
        for (int b = 0; b < 8 && ok; ++b) {
          bool set = (font[ch * cell + r] >> (7 - b)) & 1;
          ok = PixelIn(v, col * 8 + b, y + r) == (set ? 0 : 7);
        }
      if (ok) found = char(ch);
    }
    out += found;
  }
  return out;
}
// The top pixel row and column of text on the screen, or -1.
int FindText(const std::string& text, int cell, int& x, const std::string& also = "") {
  Planes v = Snapshot();
  for (int y = 0; y + cell <= 350; ++y) {
    std::string row = TextAtY(v, y, cell);
    size_t at = row.find(text);
    if (at != std::string::npos && row.find(also) != std::string::npos) {
      x = int(at) * 8;
      return y;
    }
  }
  return -1;
}
bool OnScreen(const std::string& text, int cell) {
  int x = 0;
  return FindText(text, cell, x) >= 0;
}
int CountColour(int colour) {
  Planes v = Snapshot();
  int n = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) n += PixelIn(v, x, y) == colour;
  return n;
}

DlgItem Item(int type, int row, int col, const std::string& text, int wide = 0, int high = 0, int group = 0,
             int hot = 0) {
  return MakeDlgItem(type, row, col, text, wide, high, group, hot);
}

class Dialogs : public ::testing::Test {
 protected:
  static constexpr int kCell = 14;
  void SetUp() override {
    auto& s = testmachine::StartEgaScreen(kCell);
    s[slot::kButtonHeight] = 20;
    s[slot::kDisplayCode] = 8;
    s[slot::kAspect] = 729;
    testmachine::SetListSlots(s);
    int16_t there = 0;
    routines::InitMouse(there);
    routines::HideCursor();
    pc::MouseHostMove(2, 2);
    // A canvas for the dialogs to cover and give back, without green.
    for (int y = 0; y < 350; ++y) routines::DrawLine(0, int16_t(y), 639, int16_t(y), int16_t(y % 3 == 0 ? 9 : "\1\3\4\5\6"[y % 5]));
  }

  // OK, Cancel (restores), a check box, two options, a text box, a File button.
  void Standard() {
    dlg = {Item(0, 0, 0, "Options"),
           Item(6, 150, 20, "OK", 66, 21),
           Item(6, 150, 110, "Cancel", 66, 21, kDlgCancelGroup),
           Item(1, 2, 4, "Bold", 3),
           Item(2, 4, 4, "One", 3, 0, 1, 1),
           Item(2, 5, 4, "Two", 3, 0, 1, 0),
           Item(3, 7, 4, "Name:<0", 12, 0, 0, 1),
           Item(6, 150, 200, "File", 66, 21, 0, 0)};
    val = {"", "", "", " ", "", "O", "Anne", ""};
    list = {""};
  }
  void Open() {
    choice = 1;
    action = kDlgOpen;
    DialogBoxG(choice, dlg, val, list, icon, action);
  }
  // Polls until the dialog ends (bounded: a fault ends the test, not CTest).
  void PollToEnd() {
    for (int k = 0; k < 400 && action == kDlgPoll; ++k) DialogBoxG(choice, dlg, val, list, icon, action);
  }
  void Close() {
    action = kDlgClose;
    DialogBoxG(choice, dlg, val, list, icon, action);
  }
  // The press is counted by the driver; the engine sees it released.
  void Click(int x, int y) {
    pc::MouseHostMove(x, y);
    pc::MouseHostButton(0, true);
    pc::MouseHostButton(0, false);
    DialogBoxG(choice, dlg, val, list, icon, action);
  }

  std::vector<DlgItem> dlg;
  std::vector<std::string> val, list;
  int16_t choice = 1, icon = 0, action = 0;
};

// ---- Records and codes ------------------------------------------------------------

TEST(DlgItemRecord, PacksSixtySixLittleEndianBytesAndRoundTrips) {
  DlgItem e = Item(3, -2, 300, "Path:<12", 40, 7, -1, 2);
  e.ListSel = -300;
  auto b = PackDlgItem(e);
  ASSERT_EQ(b.size(), 66u);
  auto word = [&](size_t at) { return int16_t(b[at] | (b[at + 1] << 8)); };
  EXPECT_EQ(word(0), 3);
  EXPECT_EQ(word(2), -2);
  EXPECT_EQ(word(4), 300);
  EXPECT_EQ(std::string(b.begin() + 6, b.begin() + 14), "Path:<12");
  EXPECT_EQ(b[14], ' ');
  EXPECT_EQ(b[55], ' ');
  EXPECT_EQ(word(56), 40);
  EXPECT_EQ(word(58), 7);
  EXPECT_EQ(word(60), -1);
  EXPECT_EQ(word(62), 2);
  EXPECT_EQ(word(64), -300);
  DlgItem back = UnpackDlgItem(b);
  EXPECT_EQ(basic::RTrim(back.Text), e.Text);
  EXPECT_EQ(back.Text.size(), 50u);
  EXPECT_EQ(PackDlgItem(back), b);

  DlgItem longer;
  longer.Text = std::string(60, 'x');
  EXPECT_EQ(basic::RTrim(UnpackDlgItem(PackDlgItem(longer)).Text), std::string(50, 'x'));
}

TEST(DlgItemRecord, InputCodeIsTheNumberAfterTheMark) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {{"Name", 0}, {"Name:<", 0}, {"Width:<2", 2}, {"Count:<12", 12}, {"Upper<5", 5}, {"<15", 15}};
  for (const Case& c : cases) EXPECT_EQ(InputCode(c.text), c.code) << c.text;
}

// ---- Single-line editing --------------------------------------------------------------

class LineEdit : public Dialogs {
 protected:
  std::string Edit(std::string text, int code, const std::string& keys, int16_t buttons = 0, int16_t cursor = 1) {
    basic::Locate(10, 20);
    Type(keys);
    int16_t left = 20, c = int16_t(code);
    mouse = buttons;
    col = cursor;
    LineEditG(text, left, exit, col, c, mouse, hot);
    return text;
  }
  std::string exit;
  int16_t col = 1, mouse = 0;
  std::vector<int16_t> hot{0, 'O', 'F'};
};

TEST_F(LineEdit, InputCodesFilterCaseAndLeaving) {
  struct Case {
    std::string start;
    int code;
    std::string keys;
    std::string text, exit, left_over;
  } cases[] = {
      {"     ", 2, "1a2b3\r", "123  ", kEnter, ""},             // digits only
      {"   ", 2, "1234", "123", kTab, "4"},                     // past the end: on to the next
      {"   ", 12, "1234\r", "", kEnter, ""},                    // a full field keeps the cursor
      {"    ", 5, "ab1\r", "AB1 ", kEnter, ""},                 // upper-cased
      {"      ", 1, "1e+x-D\r", "1e+-D ", kEnter, ""},          // number characters
      {"      ", 3, "1,2.3\r", "1,23  ", kEnter, ""},
      {"     ", 0, "a\x7fz\r", "a\x7fz  ", kEnter, ""},
      {"abc  ", 0, "x\r", "x    ", kEnter, ""},               // the selected text is replaced
      {"abc  ", 0, std::string("xy") + char(18) + "\r", "abc  ", kEnter, ""},    // Ctrl+R
      {"abc  ", 0, Ext(0x4F) + "q" + char(3) + "z\r", "z    ", kEnter, ""},     // End, Ctrl+C
      {"abcd ", 0, Ext(0x53) + "\r", "     ", kEnter, ""},                     // Del while selected
      {"abcd ", 0, Ext(0x4D) + Ext(0x53) + "\r", "acd  ", kEnter, ""},          // Del at the cursor
      {"abcd ", 0, Ext(0x4D) + Ext(0x4D) + "\b\r", "acd  ", kEnter, ""},        // Backspace
      {"ab   ", 0, kUp, "ab   ", kShiftTab, ""},
      {"ab   ", 0, kShiftTab, "ab   ", kShiftTab, ""},
      {"ab   ", 0, kDown, "ab   ", kTab, ""},
      {"ab   ", 0, kEsc, "ab   ", kEsc, ""},
      {"ab   ", 0, kAltQ + kAltF, "ab   ", "F", ""},             // only the dialog's hot keys end it
  };
  for (const Case& c : cases) {
    std::string got = Edit(c.start, c.code, c.keys);
    if (c.code == 12) {
      EXPECT_EQ(got.substr(0, 2), "12") << c.keys;
      EXPECT_EQ(got.size(), 3u);
    } else {
      EXPECT_EQ(got, c.text) << c.keys;
    }
    EXPECT_EQ(exit, c.exit) << c.keys;
    EXPECT_EQ(basic::Inkey(), c.left_over) << c.keys;
    EXPECT_EQ(basic::Inkey(), "") << c.keys;
  }
}

TEST_F(LineEdit, StartedByTheMouseEditsAtTheCursorAndTogglesInsert) {
  EXPECT_EQ(Edit("abc  ", 0, "x\r", 1, 4), "abcx ");
  EXPECT_EQ(Edit("abcde", 0, Ext(0x52) + "XY" + Ext(0x52) + "\r", 1, 2), "aXYde");
  EXPECT_EQ(Edit("abcde", 0, "Q\r", 1, 2), "aQbcd");
}

TEST_F(LineEdit, ClickOutsideEndsAndClickInsideMovesTheCursor) {
  basic::Locate(10, 20);
  std::string text = "hello";
  int16_t left = 20, code = 0, buttons = 1, cursor = 1;
  // Row 10 is pixels 126-139; column 22 (the 'l') starts at x = 168.
  pc::MouseHostMove(170, 130);
  pc::MouseHostButton(0, true);
  pc::MouseHostButton(0, false);
  Type("Z");
  // Some polls after the Z has been read, a click far outside.
  static int quiet;
  quiet = 0;
  pc::SetInputPollHook([] {
    if (pc::KeyBufferCount() != 0 || ++quiet < 20) return;
    pc::MouseHostMove(600, 300);
    pc::MouseHostButton(0, true);
    pc::MouseHostButton(0, false);
    pc::SetInputPollHook(nullptr);
  });
  LineEditG(text, left, exit, cursor, code, buttons, hot);
  EXPECT_EQ(text, "heZll");
  EXPECT_EQ(buttons, 1001);
}

TEST_F(LineEdit, FieldIsRedrawnInTheNormalColoursWhenItEnds) {
  Edit("ab   ", 0, kEnter);
  // Column 20 of row 10: the field's background from x 151 on, the text black.
  EXPECT_EQ(Pixel(151, 126), 7);
  EXPECT_EQ(Pixel(191, 138), 7);
  EXPECT_EQ(TextAtY(Snapshot(), 126, kCell).substr(19, 5), "ab   ");
}

// ---- The engine ------------------------------------------------------------------------

TEST_F(Dialogs, EnterWithTheFocusUnmovedPushesTheFirstButton) {
  Standard();
  Planes before = Snapshot();
  Open();
  ASSERT_EQ(action, kDlgPoll);
  EXPECT_TRUE(OnScreen("Options", kCell));
  EXPECT_TRUE(OnScreen("Bold", kCell));
  EXPECT_TRUE(OnScreen("Anne", kCell));
  Type(kEnter);
  PollToEnd();
  EXPECT_EQ(action, kDlgEnded);
  EXPECT_EQ(choice, 1);
  Close();
  EXPECT_TRUE(SameScreen(before, Snapshot()));
}

TEST_F(Dialogs, ModalRunRestoresEveryPlaneByte) {
  Standard();
  Planes before = Snapshot();
  Type("B" + kEsc);
  choice = 1;
  action = kDlgModal;
  DialogBoxG(choice, dlg, val, list, icon, action);
  EXPECT_EQ(action, kDlgEnded);
  EXPECT_EQ(choice, 27);
  EXPECT_EQ(val[3], " ");
  EXPECT_TRUE(SameScreen(before, Snapshot()));
}

TEST_F(Dialogs, EscKeepsEditedTextButRestoresChecksAndOptions) {
  Standard();
  Open();
  // Space checks Bold; Tab to the options, Up chooses One; Tab into the
  // text box, the new name, Tab on to the File button; Esc.
  Type(" " + kTab + kUp + kTab + "Zed" + kTab + kEsc);
  PollToEnd();
  EXPECT_EQ(choice, 27);
  EXPECT_EQ(val[3], " ");
  EXPECT_EQ(val[4], "");
  EXPECT_EQ(val[5], "O");
  EXPECT_EQ(val[6], "Zed");
  Close();
}

TEST_F(Dialogs, CancelGroupButtonRestoresEverythingAsOpened) {
  Standard();
  Open();
  Type(" " + kTab + kUp + kTab + "Zed" + kAltC);
  PollToEnd();
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(val[3], " ");
  EXPECT_EQ(val[5], "O");
  EXPECT_EQ(val[6], "Anne");
  Close();
}

TEST_F(Dialogs, AltHotKeyEndsTheEditAndPushesThatButton) {
  Standard();
  Open();
  Type(kTab + kTab + "Zed" + kAltF);
  PollToEnd();
  EXPECT_EQ(choice, 7);
  EXPECT_EQ(val[6], "Zed");
  Close();
}

TEST_F(Dialogs, OptionsMoveWithinTheirGroupAndTabLeavesIt) {
  Standard();
  Open();
  // Tab from Bold lands on the chosen Two; Down wraps to One; Tab leaves the
  // group (passing Two) for the text box, which Enter leaves for the default
  // button.
  Type(kTab + kDown + kTab + "Zed" + kEnter);
  PollToEnd();
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(val[4], "O");
  EXPECT_EQ(val[5], " ");
  EXPECT_EQ(val[6], "Zed");
  Close();
}

TEST_F(Dialogs, ShiftTabWrapsBackwardsToTheLastButton) {
  Standard();
  Open();
  // Backwards from Bold: Cancel, OK, then round to File, the last element.
  Type(kShiftTab + kShiftTab + kShiftTab + kEnter);
  PollToEnd();
  EXPECT_EQ(choice, 7);
  Close();
}

TEST_F(Dialogs, FullDigitFieldMovesTheFocusOn) {
  dlg = {Item(0, 0, 0, "Size"), Item(6, 100, 20, "OK", 66, 21), Item(3, 2, 4, "Width:<2", 3),
         Item(1, 4, 4, "Keep", 3)};
  val = {"", "", "", " "};
  list = {""};
  Open();
  // The letter is refused, the fourth digit lands on the check box, whose
  // Space checks it.
  Type("x1234 " + kEnter);
  PollToEnd();
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(val[2], "123");
  EXPECT_EQ(val[3], "X");
  Close();
}

TEST_F(Dialogs, MouseClicksActOnTheElementUnderThePointer) {
  Standard();
  Planes before = Snapshot();
  Open();
  // Bold's caption on the screen, to aim at its box.
  int x = -1, y = FindText("Bold", kCell, x);
  ASSERT_GE(y, 0);
  Click(x - 12, y + 6);   // the square, left of the caption
  EXPECT_EQ(val[3], "X");
  Click(x - 12, y + 6);
  EXPECT_EQ(val[3], " ");
  Click(x - 12, y + 6);
  // A click outside every element changes nothing.
  Click(2, 2);
  EXPECT_EQ(action, kDlgPoll);
  // The right button cancels.
  pc::MouseHostButton(1, true);
  DialogBoxG(choice, dlg, val, list, icon, action);
  pc::MouseHostButton(1, false);
  PollToEnd();
  EXPECT_EQ(choice, 27);
  EXPECT_EQ(val[3], " ");
  Close();
  EXPECT_TRUE(SameScreen(before, Snapshot()));
}

TEST_F(Dialogs, ListBoxFillsItsTextBoxAndKeepsItsSelection) {
  dlg = {Item(0, 0, 0, "Open"), Item(6, 120, 200, "OK", 66, 21), Item(6, 120, 290, "Cancel", 66, 21, kDlgCancelGroup),
         Item(3, 2, 4, "File:<0", 12), Item(4, 5, 4, "Files:<0", 0, 4, 3)};
  dlg[4].ListSel = 1;
  val = {"", "", "", "", ""};
  list = {"", "ALPHA.FRM", "BRAVO.FRM", "DELTA.FRM", "GAMMA.FRM", "OMEGA.FRM", "SIGMA.FRM"};
  Planes before = Snapshot();
  Open();
  EXPECT_TRUE(OnScreen("Files:", kCell));
  // Tab from the text box into the list; two down; Enter.
  Type(kTab + kDown + kDown + kEnter);
  PollToEnd();
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(val[3], "DELTA.FRM");
  EXPECT_EQ(val[4], " 3");
  EXPECT_EQ(dlg[4].ListSel, 3);
  Close();
  EXPECT_TRUE(SameScreen(before, Snapshot()));

  // Cancel gives back the text, the value and the selection it opened with.
  dlg[4].ListSel = 1;
  val = {"", "", "", "", ""};
  Open();
  Type(kTab + kDown + kAltC);
  PollToEnd();
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(val[3], "");
  EXPECT_EQ(val[4], "");
  EXPECT_EQ(dlg[4].ListSel, 1);
  Close();
}

TEST_F(Dialogs, MultiLineBoxJoinsItsLines) {
  struct Case {
    const char* caption;
    std::string value;
  } cases[] = {{"Notes:<0", "Hi hello "}, {"Notes:<1", std::string("Hi hello ") + char(20)}};
  for (const Case& c : cases) {
    dlg = {Item(0, 0, 0, "Notes"), Item(6, 90, 20, "OK", 66, 21), Item(8, 1, 4, c.caption, 20, 3),
           Item(1, 5, 4, "Keep", 3)};
    val = {"", "", "hello", " "};
    list = {""};
    Planes before = Snapshot();
    Open();
    EXPECT_TRUE(OnScreen("hello", kCell));
    // The box has the first focus; Tab leaves it for the check box.
    Type("Hi " + kTab + " " + kEnter);
    PollToEnd();
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(val[2], c.value) << c.caption;
    EXPECT_EQ(val[3], "X");
    Close();
    EXPECT_TRUE(SameScreen(before, Snapshot()));
  }
}

TEST_F(Dialogs, FocusRectangleFollowsTheFocus) {
  Standard();
  Open();
  int x = -1, y = FindText("Bold", kCell, x);
  ASSERT_GE(y, 0);
  // The dotted outline runs from x - 1 along the cell's top row, its pattern
  // 5555h leaving the first pixel out.
  auto dotted = [&] {
    for (int i = 0; i < 4 * 8 + 2; ++i)
      if (Pixel(x - 1 + i, y) != (i % 2 ? 0 : 7)) return false;
    return true;
  };
  EXPECT_FALSE(dotted());
  DialogBoxG(choice, dlg, val, list, icon, action);   // the first focus shows
  EXPECT_TRUE(dotted());
  Type(kTab);
  DialogBoxG(choice, dlg, val, list, icon, action);
  EXPECT_FALSE(dotted());
  for (int i = 0; i < 4 * 8 + 2; ++i) EXPECT_EQ(Pixel(x - 1 + i, y), 7) << i;
  Type(kShiftTab);
  DialogBoxG(choice, dlg, val, list, icon, action);
  EXPECT_TRUE(dotted());
  Close();
}

TEST_F(Dialogs, MessageBoxOverAPolledDialogLeavesItRunning) {
  Standard();
  Planes before = Snapshot();
  Open();
  Type(" ");   // Bold checked
  DialogBoxG(choice, dlg, val, list, icon, action);
  DialogBoxG(choice, dlg, val, list, icon, action);
  Planes with_dialog = Snapshot();
  std::vector<std::string> msg = {"Check", "Bold is on."};
  int16_t style = 21;
  Type(kEnter);
  EXPECT_EQ(MsgBoxG(msg, style), 1);
  EXPECT_TRUE(SameScreen(with_dialog, Snapshot()));
  Type(kShiftTab + kEnter);   // Cancel, from Bold
  PollToEnd();
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(val[3], " ");
  Close();
  EXPECT_TRUE(SameScreen(before, Snapshot()));
}

TEST_F(Dialogs, RedrawShowsNewValuesAndGoesOnPolling) {
  Standard();
  Open();
  Type(kTab);   // to the options
  DialogBoxG(choice, dlg, val, list, icon, action);
  DialogBoxG(choice, dlg, val, list, icon, action);
  val[6] = "Brenda";
  val[3] = "X";
  action = kDlgRedraw;
  DialogBoxG(choice, dlg, val, list, icon, action);
  EXPECT_EQ(action, kDlgPoll);
  EXPECT_TRUE(OnScreen("Brenda", kCell));
  // The focus stayed on the options: Up chooses One. Esc now gives back the
  // values of the redraw.
  Type(kUp + kEsc);
  PollToEnd();
  EXPECT_EQ(choice, 27);
  EXPECT_EQ(val[3], "X");
  EXPECT_EQ(val[5], "O");
  EXPECT_EQ(val[6], "Brenda");
  Close();
}

TEST_F(Dialogs, HotKeysAreUnderlinedOrWhiteByCellHeight) {
  struct Case {
    int cell, font_service;
  } cases[] = {{14, 0x1122}, {8, 0x1123}, {16, 0x1124}};
  for (const Case& c : cases) {
    pc::Regs r;
    r.ax = uint16_t(c.font_service);
    r.bl = 2;
    pc::Int(0x10, r);
    Settings()[slot::kCellHeight] = int16_t(c.cell);
    routines::FillRectG(0, 0, 639, 349, 3);
    DrawPushButton(100, 100, 66, 21, "Ok", 1, 0);
    int col = (33 + 100 + 8) / 8 - 1 + 1, ty = 100 + 10 - c.cell / 2;
    int x0 = (col - 1) * 8;
    if (c.cell == 8) {
      const uint8_t* font = pc::RomFont(8);
      for (int row = 0; row < 8; ++row)
        for (int b = 0; b < 8; ++b)
          if ((font['O' * 8 + row] >> (7 - b)) & 1) {
            EXPECT_EQ(Pixel(x0 + b, ty + row), 15) << row << "," << b;
          }
    } else {
      int uy = ty + c.cell + (c.cell == 14 ? 1 : 0) - 3;
      for (int x = x0; x < x0 + 7; ++x) EXPECT_EQ(Pixel(x, uy), 0) << c.cell << " " << x;
      EXPECT_EQ(Pixel(x0 + 7, uy), 7);
    }
  }
}

// ---- Message boxes -------------------------------------------------------------------------

TEST_F(Dialogs, QuestionBoxWithThreeButtons) {
  std::vector<std::string> msg = {"Question", "Save the changes?"};
  Planes before = Snapshot();
  int16_t style = 133;
  std::vector<DlgItem> items = MsgBoxItems(msg, style, icon);
  EXPECT_EQ(icon, 3);
  dlg = items;
  val.assign(dlg.size(), "");
  list = {""};
  Open();
  for (const char* t : {"Ok", "No", "Cancel", "Save the changes?", "Question"}) EXPECT_TRUE(OnScreen(t, kCell)) << t;
  EXPECT_GT(CountColour(2), 300);    // the green disc of the question mark
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "gdialog-shots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(pc::WriteShot(dir.string(), "question"));
  Close();
  EXPECT_TRUE(SameScreen(before, Snapshot()));
  // The same box without its icon has no green at all.
  style = 103;
  dlg = MsgBoxItems(msg, style, icon);
  EXPECT_EQ(icon, 0);
  Open();
  EXPECT_EQ(CountColour(2), 0);
  Close();

  struct Case {
    int16_t style;
    std::string keys;
    int result;
  } cases[] = {{133, kEnter, 1},
               {133, kTab + kTab + kTab + kEnter, 3},   // from the last label: Ok, No, Cancel
               {133, kEsc, 27},
               {133, "n", 2},
               {32, kTab + kTab + kEnter, 2},
               {112, kTab + kTab + " ", 2}};
  for (const Case& c : cases) {
    Type(c.keys);
    int16_t s = c.style;
    EXPECT_EQ(MsgBoxG(msg, s), c.result) << c.style << " " << c.keys.size();
    EXPECT_TRUE(SameScreen(before, Snapshot())) << c.style;
    EXPECT_EQ(basic::Inkey(), "");
  }
}

TEST_F(Dialogs, MessageBoxButtonsAnswerClicks) {
  std::vector<std::string> msg = {"Save", "Save the changes?"};
  struct Case {
    int16_t style;
    const char* caption;
    int result;
  } cases[] = {{133, "No", 2}, {133, "Cancel", 3}, {133, "Ok", 1}, {32, "Cancel", 2}};
  for (const Case& c : cases) {
    Planes before = Snapshot();
    dlg = MsgBoxItems(msg, c.style, icon);
    val.assign(dlg.size(), "");
    list = {""};
    Open();
    // The caption on the row of buttons (the one with "Ok").
    int x = -1, y = FindText(c.caption, kCell, x, "Ok");
    ASSERT_GE(y, 0) << c.caption;
    Click(x + 4, y + 4);
    EXPECT_EQ(action, kDlgEnded);
    EXPECT_EQ(choice, c.result) << c.style << " " << c.caption;
    Close();
    EXPECT_TRUE(SameScreen(before, Snapshot()));
  }
}

TEST_F(Dialogs, MessageBoxWidthAndButtonPlaces) {
  struct Case {
    std::vector<std::string> msg;
    int16_t style;
    int w, buttons;
    std::vector<std::string> captions;
  } cases[] = {
      {{"Note", "Hello"}, 1, 22, 1, {"Ok"}},                      // short: MinWidth + 2, then + 10
      {{"Note", "Hello"}, 2, 34, 2, {"Ok", "Cancel"}},
      {{"Note", "Hello"}, 3, 42, 3, {"Ok", "Cancel", "Re-Try"}},
      {{"Note", std::string(40, 'a')}, 32, 50, 2, {"Ok", "Cancel"}},
      {{"Note", "Hello"}, 132, 34, 2, {"Ok", "No"}},
      {{"Note", "Hello"}, 133, 42, 3, {"Ok", "No", "Cancel"}},
  };
  for (const Case& c : cases) {
    int16_t ic = -1;
    std::vector<DlgItem> d = MsgBoxItems(c.msg, c.style, ic);
    int n = int(c.msg.size()) - 1;
    ASSERT_EQ(int(d.size()), c.buttons + n + 2) << c.style;
    EXPECT_EQ(ic, c.style > 9 ? (c.style % 100) / 10 : 0);
    const int offsets[] = {26, 74, 122};
    for (int b = 1; b <= c.buttons; ++b) {
      EXPECT_EQ(d[size_t(b)].Type, kDlgButton);
      EXPECT_EQ(d[size_t(b)].Text, c.captions[size_t(b - 1)]);
      EXPECT_EQ(d[size_t(b)].Col, (c.w / 2) * 8 + 8 - offsets[c.buttons - 1] + (b - 1) * 96) << c.style;
      EXPECT_EQ(d[size_t(b)].Wide, 66);
      EXPECT_EQ(d[size_t(b)].High, 21);
      EXPECT_EQ(d[size_t(b)].Row, (n + 3) * kCell - kCell / 2);
    }
    const DlgItem& last = d.back();
    EXPECT_EQ(last.Type, kDlgLabel);
    EXPECT_EQ(last.Col, (c.style > 9 ? 6 : 0) + c.w - 5) << c.style;
    EXPECT_EQ(last.Row, (n + 2) * kCell);
  }
}

TEST_F(Dialogs, MessageBoxIsCentredOnItsWidth) {
  // One button and a 5-character line: W = 22, so the last label ends the
  // box at column W - 4 = 18; four rows (the button row ends in row 3, the
  // last label in row 4). Centred: L = 42 - 9 = 33, T = 12 - 2 = 10, hence
  // x1 = 248, x2 = 400, y1 = 119, y2 = 193; the body runs from (244, 105)
  // to (404, 197), the shadow to (410, 203).
  std::vector<std::string> msg = {"Note", "Hello"};
  int16_t style = 1;
  dlg = MsgBoxItems(msg, style, icon);
  val.assign(dlg.size(), "");
  list = {""};
  Planes before = Snapshot();
  Open();
  EXPECT_EQ(Pixel(244, 150), 15);   // raised frame: light left and top
  EXPECT_EQ(Pixel(300, 105), 15);
  EXPECT_EQ(Pixel(404, 150), 8);    // dark right and bottom
  EXPECT_EQ(Pixel(300, 197), 8);
  EXPECT_EQ(Pixel(410, 150), 0);    // shadow
  EXPECT_EQ(Pixel(300, 203), 0);
  for (auto [x, y] : {std::pair{243, 150}, {300, 104}, {411, 150}, {300, 204}})
    EXPECT_EQ(Pixel(x, y), PixelIn(before, x, y)) << x << "," << y;
  Close();
}

TEST_F(Dialogs, LinesBesideTheIconAreIndented) {
  struct Case {
    int cell, indented;
  } cases[] = {{16, 3}, {14, 3}, {8, 6}};
  std::vector<std::string> msg = {"T", "1", "2", "3", "4", "5", "6", "7", "8"};
  for (const Case& c : cases) {
    Settings()[slot::kCellHeight] = int16_t(c.cell);
    int16_t ic = 0;
    std::vector<DlgItem> d = MsgBoxItems(msg, 21, ic);
    for (int k = 1; k <= 8; ++k) {
      const DlgItem& e = d[size_t(1 + k)];
      EXPECT_EQ(e.Row, c.cell / 2 + (k - 1) * c.cell);
      EXPECT_EQ(e.Col, k <= c.indented ? 9 : 3) << c.cell << " line " << k;
    }
    // Without an icon no line is indented.
    d = MsgBoxItems(msg, 1, ic);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(d[size_t(1 + k)].Col, 3);
    EXPECT_EQ(d.back().Row, 10 * c.cell + (c.cell == 8 ? 8 : 0));
  }
}

TEST_F(Dialogs, DosErrorTextIsPaddedToEvenLength) {
  for (int16_t code : {int16_t(2), int16_t(3), int16_t(5), int16_t(61), int16_t(99)}) {
    routines::SetErrorCode(code);
    std::vector<std::string> m = DOSErrorMessage();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], "Error");
    std::string text = routines::ErrorMsg(code);
    EXPECT_EQ(m[1], text.size() % 2 ? text + char(255) : text) << code;
  }
  routines::SetErrorCode(2);
  Planes before = Snapshot();
  Type(kEnter);
  ShowDOSError();
  EXPECT_TRUE(SameScreen(before, Snapshot()));
}

TEST_F(Dialogs, MessageIconsByKindAndDisplay) {
  struct Case {
    int kind, display, disc;
  } cases[] = {{1, 8, 14}, {1, 5, 14}, {2, 8, 15}, {2, 5, 15}, {3, 8, 2}, {3, 5, 2}};
  for (const Case& c : cases) {
    routines::FillRectG(0, 0, 639, 349, 7);
    Settings()[slot::kDisplayCode] = int16_t(c.display);
    int16_t x = 100, y = 100, kind = int16_t(c.kind);
    DrawMsgIcon(x, y, kind);
    const int cx = 128, cy = 128;
    EXPECT_EQ(Pixel(cx + 14, cy), c.disc) << c.kind;
    EXPECT_EQ(Pixel(cx - 14, cy + 3), c.disc) << c.kind;
    EXPECT_EQ(Pixel(cx + 18, cy), 7);
    EXPECT_EQ(Pixel(cx + 16, cy), 0);   // the black rim
    if (c.kind == 1) {
      // The bar reaches 12 rows above the centre on VGA, 9 on EGA.
      EXPECT_EQ(Pixel(cx, cy - 11), c.display == 8 ? 0 : 14);
      EXPECT_EQ(Pixel(cx, cy + (c.display == 8 ? 10 : 7)), 0);   // the dot
    }
    if (c.kind == 2) {
      EXPECT_EQ(Pixel(cx, cy - (c.display == 8 ? 10 : 7)), 1);
    }
    if (c.kind == 3) {
      EXPECT_EQ(Pixel(cx, cy + (c.display == 8 ? 10 : 7)), 15);
    }
  }
  // No icon for other kinds.
  routines::FillRectG(0, 0, 639, 349, 7);
  for (int16_t kind : {int16_t(0), int16_t(5), int16_t(-1)}) {
    int16_t x = 100, y = 100;
    DrawMsgIcon(x, y, kind);
  }
  EXPECT_EQ(CountColour(7), 640 * 350);
}

TEST_F(Dialogs, LineSamplesCarryTheirStyles) {
  routines::FillRectG(0, 0, 639, 349, 7);
  int16_t x = 10, y = 20, kind = 4;
  DrawMsgIcon(x, y, kind);
  struct Case {
    int x, row;
    uint16_t style;
  } cases[] = {{72, 2, 0xFFFF}, {72, 3, 0x8888}, {72, 4, 0xF0F0}, {72, 5, 0xFC7F},
               {238, 2, 0x8FF8}, {238, 3, 0x93FC}, {238, 4, 0xFCFC}};
  for (const Case& c : cases)
    for (int i = 0; i <= 114; ++i) {
      bool on = (c.style >> (15 - i % 16)) & 1;
      EXPECT_EQ(Pixel(c.x + i, 20 + c.row * kCell), on ? 0 : 7) << c.x << " " << c.row << " " << i;
    }
}

TEST_F(Dialogs, CutBoxLeavesTheCornersOut) {
  routines::FillRectG(0, 0, 639, 349, 7);
  DrawCutBox(50, 60, 20, 10, -1, 0);
  EXPECT_EQ(Pixel(50, 60), 7);
  EXPECT_EQ(Pixel(70, 70), 7);
  EXPECT_EQ(Pixel(51, 60), 0);
  EXPECT_EQ(Pixel(69, 70), 0);
  EXPECT_EQ(Pixel(50, 61), 0);
  EXPECT_EQ(Pixel(70, 69), 0);
  EXPECT_EQ(Pixel(60, 65), 7);
  DrawCutBox(100, 100, 20, 10, 0x5555, 0);
  EXPECT_EQ(Pixel(101, 100), 7);   // bit 15 of 5555h is 0
  EXPECT_EQ(Pixel(102, 100), 0);
}

TEST_F(Dialogs, PushButtonPressedMovesItsFaceDownAndRight) {
  routines::FillRectG(0, 0, 639, 349, 3);
  DrawPushButton(100, 100, 66, 21, "Ok", 1, 0);
  EXPECT_EQ(Pixel(100, 100), 0);    // outline
  EXPECT_EQ(Pixel(101, 101), 15);   // light edge
  EXPECT_EQ(Pixel(164, 110), 8);    // dark band
  EXPECT_EQ(Pixel(163, 110), 8);
  EXPECT_EQ(Pixel(130, 103), 7);    // face
  // The caption, black, somewhere on the face.
  int black = 0;
  for (int y = 103; y < 117; ++y)
    for (int x = 103; x < 160; ++x) black += Pixel(x, y) == 0;
  EXPECT_GT(black, 20);
  std::vector<int> face;
  for (int y = 102; y <= 117; ++y)
    for (int x = 102; x <= 162; ++x) face.push_back(Pixel(x, y));
  DrawPushButton(100, 100, 66, 21, "Ok", 0, 0);
  EXPECT_EQ(Pixel(101, 101), 8);
  size_t k = 0;
  for (int y = 102; y <= 117; ++y)
    for (int x = 102; x <= 162; ++x) ASSERT_EQ(Pixel(x + 2, y + 2), face[k++]) << x << "," << y;
}

TEST_F(Dialogs, BlinkBoxCursorTogglesOncePerPeriod) {
  routines::FillRectG(0, 0, 639, 349, 7);
  int16_t shown = 0;
  BlinkBoxCursor(40, 40, 8, 12, shown, -1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Pixel(40, 40), 7 ^ 15);
  EXPECT_EQ(Pixel(47, 52), 7 ^ 15);
  EXPECT_EQ(Pixel(48, 52), 7);
  BlinkBoxCursor(40, 40, 8, 12, shown, 4);
  EXPECT_EQ(shown, 1);   // no tick yet
  routines::TickWait(5);
  BlinkBoxCursor(40, 40, 8, 12, shown, 4);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Pixel(40, 40), 7);
}

}  // namespace

namespace {

// The form-definition code's questions and errors come up as message boxes
// once the dialogs are installed: the box takes the Enter that answers it.
TEST_F(Dialogs, FormDefinitionErrorsAppearInAMessageBox) {
  formrt::FieldArray fld(designer::kMaxFields + 1);
  std::vector<std::string> formula(designer::kMaxFields + 1), help(designer::kMaxFields + 1);
  fld[1].FldName = "NAME    ";
  fld[1].StorLen = 5;
  fld[1].Row = 3;
  fld[1].LCol = 2;
  fld[1].RCol = 7;
  for (bool installed : {false, true}) {
    if (installed) InstallDialogMessageBox();
    Planes before = Snapshot();
    Type(kEnter);
    std::string name = "Q:\\NODRIVE\\FORM";
    designer::SaveFormDef(name, fld, formula, help);
    EXPECT_EQ(basic::Inkey(), installed ? "" : kEnter);
    EXPECT_TRUE(SameScreen(before, Snapshot()));
  }
}

// The blanks before a text box's "<" belong to its caption: they line the
// fields of a dialog up.
TEST_F(Dialogs, PaddedCaptionsLineTheirFieldsUp) {
  dlg = {Item(0, 0, 0, "Text"), Item(6, 100, 20, "OK", 66, 21),
         Item(3, 2, 4, "Font:      <10", 6), Item(3, 3, 4, "Scale:     <11", 6)};
  val = {"", "", "QQQ", "WWW"};
  list = {""};
  Open();
  int xf = -1, xq = -1, xs = -1, xw = -1;
  ASSERT_GE(FindText("Font:", kCell, xf), 0) << "the frame keeps off the caption";
  ASSERT_GE(FindText("QQQ", kCell, xq), 0);
  ASSERT_GE(FindText("Scale:", kCell, xs), 0);
  ASSERT_GE(FindText("WWW", kCell, xw), 0);
  EXPECT_EQ(xq - xf, 11 * 8);   // "Font:      " is 11 characters
  EXPECT_EQ(xw - xs, 11 * 8);
  EXPECT_EQ(xq, xw);
  Close();
}

}  // namespace
