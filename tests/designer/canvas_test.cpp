// Canvas input: snapping and clamping, the position keys, the hot keys and
// their tones, the screen back-up behind F10, the drawing cursor and the
// status box.
#include <vector>

#include "basic/basic.h"
#include "designer/designer_fixture.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;

// Fixture for the input tests. Input makes one GetCanvasInput pass and hands back its four
// results, so a test sets the mouse and keys first and reads the outcome after. Picture gives the
// back-up and cursor tests a screen whose loss or damage shows.
class Canvas : public DesignerTest {
 protected:
  struct Event {
    int16_t x = 0, y = 0, button = 0, key = 0;
  };
  Event Input() {
    Event e;
    GetCanvasInput(e.x, e.y, e.button, e.key);
    return e;
  }
  // Something on the screen that a restore has to give back.
  void Picture() {
    // Forty slanted lines start at x 0, 16 and so on to 624 and end at 639 down to 366. i % 15 + 1
    // keeps their colours within 1 to 15, so none is drawn in 0.
    for (int i = 0; i < 40; ++i)
      routines::DrawLine(int16_t(i * 16), 0, int16_t(639 - i * 7), int16_t(S(slot::kScreenHeight) - 1),
                         int16_t(i % 15 + 1));
    routines::FillRectG(100, 300, 300, 340, 4);
  }
};

TEST_F(Canvas, SnapsThenKeepsThePositionOnTheScreen) {
  struct Case {
    int snap_on, sx, hx, sy, hy;
    int mx, my;
    int want_x, want_y;
  } cases[] = {
      {-1, 8, 4, 14, 7, 13, 20, 16, 14},
      {-1, 8, 4, 1, 1, 13, 20, 16, 20},      // a 1-pixel vertical step leaves y alone
      {0, 8, 4, 14, 7, 13, 20, 13, 20},
      {-1, 8, 4, 16, 8, 639, 479, 639, 479},  // snapped to 640, 480: kept on the screen
      {-1, 10, 5, 10, 5, 0, 0, 0, 0},
  };
  // With a step of 8 the pointer's 13 goes to 16, the nearest multiple; with a step of 14 its 20
  // goes back to 14. Step and half step are separate settings, so each case sets both.
  for (const Case& c : cases) {
    S(slot::kSnapOn) = int16_t(c.snap_on);
    S(slot::kSnapX) = int16_t(c.sx);
    S(slot::kSnapXHalf) = int16_t(c.hx);
    S(slot::kSnapY) = int16_t(c.sy);
    S(slot::kSnapYHalf) = int16_t(c.hy);
    Mouse(c.mx, c.my);
    Event e = Input();
    EXPECT_EQ(e.x, c.want_x) << c.mx << "," << c.my;
    EXPECT_EQ(e.y, c.want_y) << c.mx << "," << c.my;
    EXPECT_EQ(e.button, 0);
  }
}

TEST_F(Canvas, KeysMoveThePositionAndThePointer) {
  struct Case {
    const char* key;
    bool snap;
    int want_x, want_y;
  } cases[] = {
      {"Right", false, 101, 100}, {"Left", false, 99, 100},  {"Up", false, 100, 99},
      {"Down", true, 104, 112},   {"Right", true, 112, 96},  {"Tab", false, 180, 100},
      {"Shift+Tab", false, 20, 100}, {"Home", false, 0, 100}, {"End", false, 639, 100},
      {"PgUp", false, 100, 0},    {"PgDn", false, 100, 479},
  };
  // With snap on, a key moves one whole step from the snapped point. From 100,100 the snapped
  // point is 104,96, as 100 lies halfway between 96 and 104 and rounds up; Right then gives 112,96
  // and Down 104,112. Without snap the arrows move one pixel and Tab 80.
  for (const Case& c : cases) {
    S(slot::kSnapOn) = c.snap ? -1 : 0;
    Mouse(100, 100);
    Press(c.key);
    Event e = Input();
    EXPECT_EQ(e.x, c.want_x) << c.key;
    EXPECT_EQ(e.y, c.want_y) << c.key;
    // The mouse pointer itself is read back too: the keys have to carry it along with the returned
    // position.
    int16_t mx, my, b;
    routines::MouseState(mx, my, b);
    EXPECT_EQ(mx, c.want_x) << c.key;
    EXPECT_EQ(my, c.want_y) << c.key;
  }
}

TEST_F(Canvas, EnterAndEscAreButtonsAndTheRightButtonReadsNoKey) {
  Press("Enter");
  Event e = Input();
  EXPECT_EQ(e.button, 1);
  EXPECT_EQ(e.key, 13);
  Press("Esc");
  e = Input();
  EXPECT_EQ(e.button, 2);
  EXPECT_EQ(e.key, 27);
  // The key is put in before the button goes down. The button wins this pass, so key is 0 and the
  // 'a' must still be waiting afterwards.
  Press("A");
  Button(1, true);
  e = Input();
  EXPECT_EQ(e.button, 2);
  EXPECT_EQ(e.key, 0);
  EXPECT_EQ(routines::PeekKey(), 'a');
  // The first button is let go first, so the 2 expected below can come only from the middle one.
  Button(1, false);
  Button(2, true);   // the middle button counts as the right one
  EXPECT_EQ(Input().button, 2);
}

TEST_F(Canvas, HotKeysSoundTheirTones) {
  struct Case {
    int command;          // Settings(7)
    int16_t mask;         // Settings(68) before
    std::vector<std::string> keys;
    std::vector<double> tones;
    int16_t mask_after;
  } cases[] = {
      {0, -1, {"S"}, {400}, -1},
      {60, -1, {"S"}, {}, -1},                         // the palette editor keeps S
      {0, -1, {"F", "F"}, {800, 400}, -1},
      {16, int16_t(0xF0F0), {"\\"}, {1000, 750}, int16_t(0xF0F0)},
      {16, int16_t(0xF0F0), {"\\", "\\"}, {1000, 750, 1000}, -1},
      {17, -1, {"|"}, {1000, 750}, -1},        // no custom mask: solid either way
      {0, int16_t(0xF0F0), {"\\"}, {}, int16_t(0xF0F0)},  // only while a line, box or polygon is drawn
  };
  for (const Case& c : cases) {
    // A fresh start for each case, since the hot keys flip settings that would otherwise carry
    // over into the next one.
    Start();
    S(slot::kCommand) = int16_t(c.command);
    S(slot::kLineStyle) = c.mask;
    // Text snap is forced off here, so the two presses of F turn it on (800) and off again (400).
    // S sounds 400 alone because snap itself starts on.
    S(slot::kTextSnap) = 0;
    // Only tones logged after this count belong to the case; the start-up or an earlier case may
    // have left some before it.
    size_t from = Tones();
    for (const std::string& k : c.keys) {
      Press(k);
      Input();
    }
    EXPECT_EQ(TonesSince(from), c.tones) << c.keys[0] << " x" << c.keys.size();
    EXPECT_EQ(S(slot::kLineStyle), c.mask_after) << c.keys[0];
    for (size_t i = from; i < pc::ToneLog().size(); ++i) {
      // The log holds microseconds, so the length times ticks per second over a million gives
      // ticks. A quarter of a tick is allowed either way.
      double ticks = double(pc::ToneLog()[i].duration_us) * pc::kTickHz / 1e6;
      EXPECT_NEAR(ticks, 1.0, 0.25) << "tones last one tick";
    }
  }
}

TEST_F(Canvas, SnapAndTextSnapKeysChangeTheSteps) {
  // These steps are not the text cell ones, so the test can tell them apart: text snap replaces
  // them with 8, 4, 16, 8 when it goes on and must bring back 10, 5, 12, 6 when it goes off.
  S(slot::kSnapX) = 10;
  S(slot::kSnapXHalf) = 5;
  S(slot::kSnapY) = 12;
  S(slot::kSnapYHalf) = 6;
  Press("F");
  Input();
  EXPECT_EQ(S(slot::kTextSnap), 0) << "text snap starts on; F turns it off";
  Press("F");
  Input();
  EXPECT_EQ(S(slot::kTextSnap), -1);
  EXPECT_EQ(std::vector<int16_t>({S(1), S(2), S(6), S(10)}), std::vector<int16_t>({8, 4, 16, 8}));
  Press("F");
  Input();
  EXPECT_EQ(std::vector<int16_t>({S(1), S(2), S(6), S(10)}), std::vector<int16_t>({10, 5, 12, 6}));
  Press("S");
  Input();
  EXPECT_EQ(S(slot::kSnapOn), 0);
}

TEST_F(Canvas, ColourAndBevelKeys) {
  struct Case {
    int command;
    const char* key;
    int colour, bevel;
  } cases[] = {
      {0, "3", 3, 1}, {0, "0", 0, 1}, {0, ")", 10, 1}, {0, "!", 11, 1}, {0, "%", 15, 1},
      {75, "3", 15, 3},   // while a 3D frame is drawn a digit is the bevel width
  };
  // A plain digit picks the colour of its own number and a shifted one ten more: Shift+1 types "!"
  // and gives 11, Shift+5 types "%" and gives 15. With command 75 the colour stays at its starting
  // 15 and the bevel takes the 3.
  for (const Case& c : cases) {
    Start();
    S(slot::kCommand) = int16_t(c.command);
    Press(c.key);
    Input();
    EXPECT_EQ(S(slot::kDrawColor), c.colour) << c.key;
    EXPECT_EQ(formrt::Bevel().BevelWidth, c.bevel) << c.key;
  }
}

TEST_F(Canvas, TheRestoreKeyGivesBackTheSavedScreen) {
  struct Case {
    pc::Adapter adapter;
    int command;
  } cases[] = {{pc::Adapter::Vga, 0}, {pc::Adapter::Vga, 35}, {pc::Adapter::Vga, 36},
               {pc::Adapter::Ega, 0}, {pc::Adapter::Ega, 25}};
  for (const Case& c : cases) {
    Start(c.adapter);
    Picture();
    ScreenBackup(0);
    std::vector<uint8_t> saved = Visible();
    routines::FillRectG(0, 0, 639, 200, 9);
    routines::GraphicsPrint(3, 3, "drawn after the back-up", 0x0E01);
    S(slot::kCommand) = int16_t(c.command);
    // Snap is off so that the position comes back as exactly 200,150, the place where the cursor
    // has to be drawn a second time to remove it.
    S(slot::kSnapOn) = 0;
    Mouse(200, 150);
    Press("F10");
    Event e = Input();
    // The tools' cursor is put back over the restored screen; take it away.
    if (c.command == 0) DrawToolCursor(e.x, e.y);
    EXPECT_EQ(Visible(), saved) << int(c.adapter) << " " << c.command;
  }
}

TEST_F(Canvas, WithLittleFarMemoryTheVgaBackupIsRefusedWithABeep) {
  Start(pc::Adapter::Vga, true, "", 60);
  // Checks the premise first: with more far memory free the back-up could succeed and the rest
  // would prove nothing.
  ASSERT_LT(basic::FreFar(), 64000);
  Picture();
  size_t from = Tones();
  ScreenBackup(0);
  EXPECT_EQ(ScreenBackupKind(), 0);
  EXPECT_EQ(Tones(), from + 1) << "a beep";
  routines::FillRectG(0, 0, 639, 200, 9);
  std::vector<uint8_t> drawn = Visible();
  // F10 now has no back-up to restore, so the screen must stay as drawn, fill included, and not go
  // back to the first picture.
  S(slot::kCommand) = 25;
  Press("F10");
  Input();
  EXPECT_EQ(Visible(), drawn);
}

TEST_F(Canvas, WithoutAMouseTheKeysStillMoveThePosition) {
  Start(pc::Adapter::Vga, false);
  // The position starts at 0,0 and is kept between calls: Right adds the horizontal step of 8,
  // Down the vertical step of 16.
  S(slot::kSnapOn) = -1;
  Press("Right");
  Input();
  Press("Down");
  Event e = Input();
  EXPECT_EQ(e.x, 8);
  EXPECT_EQ(e.y, 16);
  e = Input();   // no key: the position stays where the keys left it
  EXPECT_EQ(e.x, 8);
  EXPECT_EQ(e.y, 16);
  EXPECT_EQ(e.button, 0);
}

TEST_F(Canvas, TheDrawingCursorComesOffAgainEverywhere) {
  Picture();
  std::vector<uint8_t> before = Visible();
  struct Place {
    int16_t x, y;
  } places[] = {{0, 0}, {639, 479}, {320, 240}, {5, 470}, {636, 3}};
  // Drawing the cursor twice at one place must cancel out. The corners and the points near the
  // edges are where parts of a shape would fall outside the screen.
  for (int shape = 1; shape <= 4; ++shape) {
    S(slot::kCursorShape) = int16_t(shape);
    for (Place p : places) {
      int16_t x = p.x, y = p.y;
      int centre = screentext::Pixel(screentext::Live(), x, y);
      DrawToolCursor(x, y);
      EXPECT_NE(Visible(), before) << shape;
      if (shape == 1) {
        EXPECT_EQ(screentext::Pixel(screentext::Live(), x, y), centre) << "the centre keeps its colour";
      }
      DrawToolCursor(x, y);
      EXPECT_EQ(Visible(), before) << shape << " at " << p.x << "," << p.y;
    }
  }
}

TEST_F(Canvas, StatusBoxShowsColourAndCoordinatesAndGivesTheScreenBack) {
  Picture();
  std::vector<uint8_t> before = Visible();
  S(slot::kStatusBox) = -1;
  S(slot::kStatusY) = 470;   // dragged to the bottom: moved up to stay on the screen
  S(slot::kDrawColor) = 12;
  Mouse(100, 100);
  StatusBox(1);
  int16_t x = S(slot::kStatusX), y = S(slot::kStatusY), c = S(slot::kCellHeight);
  EXPECT_EQ(y, 480 - c - 12);
  auto live = screentext::Live();
  EXPECT_EQ(screentext::Pixel(live, x + 20, y + 8), 12) << "the colour well";
  EXPECT_EQ(screentext::Pixel(live, x, y), 15) << "raised frame";
  EXPECT_EQ(screentext::Pixel(live, x + 158, y + c + 9), 8);
  EXPECT_EQ(screentext::Pixel(live, x + 100, y + c + 10), 0) << "shadow";
  EXPECT_EQ(screentext::TextAt(live, y + 5, x / 8 + 8, 5, 0, c), "X:104") << "snapped, so upper case";
  EXPECT_EQ(screentext::TextAt(live, y + 5, x / 8 + 15, 5, 0, c), "Y:96 ");
  Press("#");
  // "#" is Shift+3, so the colour becomes 13, and the input pass itself must repaint the open box.
  Input();
  EXPECT_EQ(screentext::Pixel(live, x + 20, y + 8), 13);
  S(slot::kSnapOn) = 0;
  S(slot::kCoordsAsText) = -1;
  Mouse(200, 40);
  // As text, x 200 is column 200 / 8 + 1 = 26 and y 40 lies in row 3, both counted from 1. The
  // letters are lower case now that snap is off.
  Input();
  EXPECT_EQ(screentext::TextAt(live, y + 5, x / 8 + 8, 5, 0, c), "c:26 ");
  EXPECT_EQ(screentext::TextAt(live, y + 5, x / 8 + 15, 5, 0, c), "r:3  ");
  Press("F8");   // hides it
  Input();
  EXPECT_EQ(S(slot::kStatusBox), 0);
  EXPECT_EQ(Visible(), before);
}

TEST_F(Canvas, RelativeCoordinatesCountFromThePressedPoint) {
  S(slot::kStatusBox) = -1;
  StatusBox(1);
  Press("R");
  Input();
  EXPECT_EQ(S(slot::kCoordsRelative), -1);
  S(slot::kSnapOn) = 0;
  Mouse(100, 100);
  Button(0, true);
  Input();   // the press sets the anchor
  // The button is let go before the move, so the anchor stays at 100,100. The count includes the
  // anchor itself: 130 - 100 + 1 = 31 and 120 - 100 + 1 = 21.
  Button(0, false);
  Mouse(130, 120);
  Input();
  int16_t x = S(slot::kStatusX), y = S(slot::kStatusY), c = S(slot::kCellHeight);
  auto live = screentext::Live();
  EXPECT_EQ(screentext::TextAt(live, y + 5, x / 8 + 8, 5, 0, c), "x:31 ");
  EXPECT_EQ(screentext::TextAt(live, y + 5, x / 8 + 15, 5, 0, c), "y:21 ");
}

TEST_F(Canvas, ClearInputDropsTheWaitingKeys) {
  Press("A");
  Press("B");
  // Makes sure keys really are waiting, or the check after ClearInput would pass without it.
  ASSERT_NE(routines::PeekKey(), 0);
  ClearInput();
  EXPECT_EQ(routines::PeekKey(), 0);
}

}  // namespace
