// Turns of the main loop: the status-box drag, the function keys that pick a
// command without a menu, the commands the loop carries out itself, and the
// preparation before the first turn.
#include <vector>

#include "designer/designer_fixture.h"
#include "designer/mainloop.h"
#include "routines/egadraw.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;

class MainLoopTest : public DesignerTest {
 protected:
  void Begin(const std::string& script) {
    Start(pc::Adapter::Vga, true, script);
    Fld.assign(201, formrt::FieldInfoG{});
    FillMenuTables(Menu(), MenuStat());
  }
  // Turns until the loop would end or the script is used up; the turns run.
  int Turns(int most) {
    int n = 0;
    try {
      while (n < most && MainLoopTurn()) ++n;
    } catch (const pc::MachineStop&) {
    }
    return n;
  }
  void Picture() {
    for (int i = 0; i < 50; ++i) routines::DrawLine(int16_t(i * 13), 0, int16_t(600 - i * 9), 479, int16_t(i % 15 + 1));
  }
};

TEST_F(MainLoopTest, TheStatusBoxIsDraggedByItsBody) {
  Begin("move 500 10\nmousedown left\nwait 1\nmove 300 200\nwait 1\nmouseup left\n");
  Picture();
  std::vector<uint8_t> before = Visible();
  S(slot::kSnapOn) = 0;
  S(slot::kStatusBox) = -1;
  StatusBox(1);
  Turns(20);
  // Grabbed 24 pixels (three bytes) right of its edge, dropped at 300, 200.
  EXPECT_EQ(S(slot::kStatusX), 280);
  EXPECT_EQ(S(slot::kStatusY), 195);
  EXPECT_TRUE(StatusBoxShown());
  EXPECT_EQ(screentext::Pixel(screentext::Live(), 280, 195), 15) << "drawn at its new place";
  StatusBox(2);
  EXPECT_EQ(Visible(), before) << "nothing of the outline is left";
}

TEST_F(MainLoopTest, FunctionKeysPickTheirCommandWithoutAMenu) {
  // F2 opens the tile palette (here without its files: a DOS error box that
  // Enter closes), F3 the palette editor and F7 the Draw Text dialog, which
  // Esc closes, and F9 the memory box, which Enter closes; F1 and F4 to F6
  // open their dialogs, which their own tests run.
  struct Case {
    const char* key;
    const char* then;
  } cases[] = {{"F2", "press Enter\n"}, {"F3", "press Esc\n"}, {"F7", "press Esc\n"}, {"F9", "press Enter\n"}};
  for (const Case& c : cases) {
    const char* key = c.key;
    Begin(std::string("press ") + key + "\n" + c.then);
    Picture();
    std::vector<uint8_t> before = Visible();
    S(slot::kCommand) = 36;
    EXPECT_GE(Turns(3), 1) << key;
    EXPECT_EQ(Visible(), before) << key << ": no menu was drawn";
    EXPECT_EQ(S(slot::kCommand), 0) << key;   // cleared after the command
  }
}

TEST_F(MainLoopTest, AltWithEscOnTheBarRunsNothing) {
  Begin("down Alt\nwait 1\nup Alt\npress Esc\n");
  Picture();
  std::vector<uint8_t> before = Visible();
  EXPECT_GE(Turns(10), 1) << "the loop goes on";
  EXPECT_EQ(Visible(), before) << "the bar is gone again";
}

TEST_F(MainLoopTest, ExitProgramEndsTheLoopAndOtherCommandsReturnToIt) {
  Begin("");
  for (int16_t col = 0; col < kMenuCols; ++col)
    for (int16_t row = 1; row < kMenuRows; ++row) {
      if (col == 0 && row == 12) continue;
      if (col == 1 && row <= 7) continue;   // the block commands and Measure wait for the mouse
      if (col == 2 && row >= 4) continue;   // so do the shape tools
      // Print Text, the tile palette and the palette editor wait for input.
      if ((col == 2 && (row == 1 || row == 3)) || (col == 3 && row == 3)) continue;
      // The dialogs wait for their keys (their own tests run them).
      if ((col == 0 && row != 5 && row != 8 && row != 10) ||
          (col == 3 && (row == 1 || row == 2 || row == 5 || row == 6)))
        continue;
      if (col == 2 && row == 2) continue;   // Draw Text opens its dialog
      if (col == 4) continue;   // field definition, the field blocks and Make Demo wait for the user
      S(slot::kCommand) = 50;
      EXPECT_TRUE(RunCommand(col, row)) << col << "," << row;
      EXPECT_EQ(S(slot::kCommand), 0) << col << "," << row;
    }
  EXPECT_FALSE(RunCommand(0, 12));
  EXPECT_TRUE(RunCommand(3, 4)) << "leaving is not remembered into the next command";
}

TEST_F(MainLoopTest, StatusBoxAndMeasureCommands) {
  Begin("move 100 100\nmousedown right\nwait 1\nmouseup right\n");
  Picture();
  std::vector<uint8_t> before = Visible();
  RunCommand(3, 4);   // Status Box: shown
  EXPECT_EQ(S(slot::kStatusBox), -1);
  EXPECT_TRUE(StatusBoxShown());
  RunCommand(3, 4);   // and hidden
  EXPECT_EQ(S(slot::kStatusBox), 0);
  EXPECT_EQ(MeasureToggle, -1);
  EXPECT_EQ(Visible(), before);
  // Measure: shows the box and measures until the right button.
  try {
    RunCommand(1, 7);
  } catch (const pc::MachineStop&) {
    FAIL() << "measuring did not end at the right button";
  }
  EXPECT_EQ(MeasureToggle, 0);
  EXPECT_TRUE(StatusBoxShown());
  EXPECT_EQ(S(slot::kCoordsRelative), 0) << "relative coordinates only while measuring";
  RunCommand(1, 7);   // the second one hides the box
  EXPECT_EQ(MeasureToggle, -1);
  EXPECT_FALSE(StatusBoxShown());
  EXPECT_EQ(Visible(), before);
}

TEST_F(MainLoopTest, PreparationStuffsAnEscAndDrawsTheDotGridWhenAsked) {
  for (int16_t grid : {0, -1}) {
    Begin("");
    ShowDotGrid = grid;
    PrepareMainLoop();
    EXPECT_EQ(routines::PeekKey(), 27);
    auto live = screentext::Live();
    int16_t c = S(slot::kCellHeight);
    EXPECT_EQ(screentext::Pixel(live, 8, c), grid ? 8 : 0);
    EXPECT_EQ(screentext::Pixel(live, 32, 2 * c), grid ? 7 : 0);
    EXPECT_EQ(screentext::Pixel(live, 9, c), 0);
    EXPECT_EQ(screentext::Pixel(live, 8, c + 1), 0);
  }
}

}  // namespace
