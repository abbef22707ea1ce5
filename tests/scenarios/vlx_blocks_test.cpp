// The block commands as a user runs them: a picture of filled boxes drawn
// with the palette, then the Edit menu's Move Block, Copy Block, Tile Paste
// Image and Flip Horizontal with the rubber-box selection and the drag, each
// checked pixel by pixel against the shot taken before.
#include <string>

#include "designer/screen_text.h"
#include "scenarios/vlx_fixture.h"

namespace {

using screentext::FromDump;
using screentext::Pixel;
using screentext::Planes;

std::string At(int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// The palette opened by a right click at (300, 240) has its cells' top-left
// corner there at (180, 240): colour k in row k / 8, column k % 8 of 36 x 18
// cells, the filled-box tool in the tool row below, fourth from the left.
std::string FilledBox(int colour, int x1, int y1, int x2, int y2) {
  int cx = 198 + colour % 8 * 36, cy = 249 + colour / 8 * 18;
  return "click right 300 240\nwait 2\nclick left" + At(cx, cy) + "wait 1\nclick left 305 289\nwait 2\n" +
         "click left" + At(x1, y1) + "wait 1\nclick left" + At(x2, y2) + "wait 1\nclick right\nwait 2\n";
}

// Closes the palette the program opens at the start, turns snap off and
// paints boxes no mirror or shift of them could match.
std::string Picture() {
  return kClosePalette + "press S\nwait 1\n" + FilledBox(4, 20, 20, 250, 180) +
         FilledBox(14, 60, 50, 130, 90) + FilledBox(9, 100, 70, 220, 160) + FilledBox(2, 30, 120, 90, 170) +
         FilledBox(13, 37, 33, 44, 36) + "shot start\n";
}

// An Edit menu command by its hot key, then the rubber box from the first
// corner to the second, where the pointer holds the block.
std::string EditCommand(char key, int x1, int y1, int x2, int y2) {
  return std::string("press Alt+E\nwait 2\npress ") + key + "\nwait 2\nclick left" + At(x1, y1) + "wait 1\nclick left" +
         At(x2, y2) + "wait 2\n";
}

class VlxBlocks : public VlxRun {
 protected:
  void Go(const std::string& script) {
    Run(Picture() + script);
    start_ = FromDump(Shot("start"));
  }
  // Pixels of the w x h rectangle at (sx, sy) of the start shot that differ
  // at (dx, dy) of the shot.
  int Moved(const Planes& shot, int sx, int sy, int w, int h, int dx, int dy) {
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += Pixel(shot, dx + x, dy + y) != Pixel(start_, sx + x, sy + y);
    return wrong;
  }
  int Changed(const Planes& shot, int x1, int y1, int x2, int y2) {
    int changed = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) changed += Pixel(shot, x, y) != Pixel(start_, x, y);
    return changed;
  }
  Planes start_;
};

TEST_F(VlxBlocks, ThePictureIsThere) {
  Go("");
  EXPECT_EQ(Pixel(start_, 25, 25), 4);
  EXPECT_EQ(Pixel(start_, 70, 60), 14);
  EXPECT_EQ(Pixel(start_, 200, 150), 9);
  EXPECT_EQ(Pixel(start_, 40, 34), 13);
}

TEST_F(VlxBlocks, ACancelledMoveRestoresTheSource) {
  Go(EditCommand('M', 40, 40, 119, 99) + "move 300 300\nwait 1\nmove 350 320\nwait 1\nshot moving\n" +
     "click right\nwait 2\nshot cancelled\n");
  Planes moving = FromDump(Shot("moving"));
  EXPECT_EQ(Pixel(moving, 60, 60), 0) << "the source takes the background colour while the block is away";
  EXPECT_EQ(Changed(FromDump(Shot("cancelled")), 0, 0, 639, 479), 0);
}

TEST_F(VlxBlocks, ThreeCopyStampsStay) {
  // Grabbed at (119, 99), the block's top-left hangs 79, 59 from the pointer.
  Go(EditCommand('C', 40, 40, 119, 99) + "move 400 150\nwait 1\nclick left\nwait 1\nmove 500 250\nwait 1\n" +
     "click left\nwait 1\nmove 600 400\nwait 1\nclick left\nwait 1\nmove 300 420\nwait 1\nclick right\nwait 2\n" +
     "shot copies\n");
  Planes copies = FromDump(Shot("copies"));
  for (auto [x, y] : {std::pair{321, 91}, {421, 191}, {521, 341}}) EXPECT_EQ(Moved(copies, 40, 40, 80, 60, x, y), 0) << x;
  EXPECT_EQ(Changed(copies, 0, 0, 319, 479), 0) << "the source and the rest stay";
  EXPECT_EQ(Changed(copies, 320, 402, 639, 479), 0) << "no XOR image is left where the drag ended";
}

TEST_F(VlxBlocks, ThePalettesSelectToolDragsABlock) {
  // The select cell: second tool row, fifth from the left. Blocks are copied
  // unless the settings say otherwise.
  Go("click right 300 240\nwait 2\nclick left 341 316\nwait 2\nclick left 40 40\nwait 1\nclick left 119 99\n"
     "wait 2\nmove 400 150\nwait 1\nclick left\nwait 1\nclick right\nwait 2\nshot stamped\n");
  Planes stamped = FromDump(Shot("stamped"));
  EXPECT_EQ(Moved(stamped, 40, 40, 80, 60, 321, 91), 0);
  EXPECT_EQ(Changed(stamped, 0, 0, 319, 479), 0);
}

TEST_F(VlxBlocks, HCentresTheBlock) {
  // 100 pixels wide: centred at x 270 of the 640.
  Go(EditCommand('M', 40, 40, 139, 99) + "move 300 300\nwait 1\npress H\nwait 1\nclick left\nwait 2\nshot centred\n");
  EXPECT_EQ(Moved(FromDump(Shot("centred")), 40, 40, 100, 60, 270, 241), 0);
}

TEST_F(VlxBlocks, TilePasteGivesWholeCopiesStripsAndACorner) {
  // A 30 x 20 block into 100 x 50: 3 x 2 copies, a 10-row strip below, a
  // 10-column strip at the right and a 10 x 10 corner.
  Go(EditCommand('C', 30, 30, 59, 49) + "click right\nwait 2\n" + EditCommand('T', 300, 300, 399, 349) +
     "click right\nwait 2\nshot tiled\n");
  Planes tiled = FromDump(Shot("tiled"));
  int wrong = 0;
  for (int y = 300; y < 350; ++y)
    for (int x = 300; x < 400; ++x) wrong += Pixel(tiled, x, y) != Pixel(start_, 30 + (x - 300) % 30, 30 + (y - 300) % 20);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Changed(tiled, 0, 0, 299, 479), 0);
}

TEST_F(VlxBlocks, AnOddWidthFlipKeepsTheMiddleColumn) {
  Go(EditCommand('H', 41, 30, 121, 100) + "shot flipped\n");
  Planes flipped = FromDump(Shot("flipped"));
  int wrong = 0;
  for (int y = 30; y <= 100; ++y)
    for (int x = 41; x <= 121; ++x) wrong += Pixel(flipped, x, y) != Pixel(start_, 162 - x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Changed(flipped, 122, 0, 639, 479), 0);
  EXPECT_NE(Pixel(flipped, 44, 34), Pixel(start_, 44, 34)) << "the picture is not symmetric there";
}

}  // namespace
