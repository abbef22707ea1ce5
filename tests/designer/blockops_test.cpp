// Block operations driven through the headless front end: moves and copies
// dragged by scripted pointer steps and clicks, the centring keys, the grab
// corners, transparent icon pastes, the memory refusal, the tile paste and
// the mirror flips, each checked pixel by pixel against the picture before.
#include <array>
#include <string>
#include <vector>

#include "basic/basic.h"
#include "designer/blockops.h"
#include "designer/designer_fixture.h"
#include "designer/state.h"
#include "formrt/gfxops.h"
#include "routines/egadraw.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;

class BlockOps : public DesignerTest {
 protected:
  void Begin(const std::string& script, int memory_kb = 640) {
    Start(pc::Adapter::Vga, true, script, memory_kb);
    ResetBlockState();
    PasteBuf.assign(1, 0);
    MaskBuf.assign(1, 0);
    PasteHasMask = 0;
    S(slot::kSnapOn) = 0;
    S(slot::kBlockBackground) = 1;
    S(slot::kXorOn) = 0;
    Picture();
    before_ = Screen();
  }
  // A picture in which no two neighbouring pixels of a row or a column have
  // to be alike, so a block put one pixel off shows.
  void Picture() {
    for (int i = 0; i < 60; ++i)
      routines::DrawLine(int16_t(i * 11), 0, int16_t(639 - i * 5), 479, int16_t(i % 15 + 1));
    for (int i = 0; i < 30; ++i) routines::DrawLine(0, int16_t(i * 16), 639, int16_t(479 - i * 9), int16_t(15 - i % 14));
    routines::FillRectG(400, 40, 460, 90, 12);
  }
  std::vector<uint8_t> Screen() {
    std::vector<uint8_t> px(640 * 480);
    auto planes = screentext::Live();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) px[size_t(y * 640 + x)] = uint8_t(screentext::Pixel(planes, x, y));
    return px;
  }
  static int At(const std::vector<uint8_t>& s, int x, int y) { return s[size_t(y * 640 + x)]; }

  // Runs a drag; the script's end would throw, so every script ends the drag.
  void Drag(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t corner, int16_t mode) {
    X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, Corner = corner, Mode = mode;
    int16_t ew = 0, eh = 0;
    DragBlock(X1, Y1, X2, Y2, Corner, ew, eh, Mode, PasteBuf, MaskBuf);
  }
  // Pixels of the rectangle (w x h at sx, sy of the picture before) found at
  // dx, dy now; the number that differ.
  int Moved(const std::vector<uint8_t>& now, int sx, int sy, int w, int h, int dx, int dy) {
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += At(now, dx + x, dy + y) != At(before_, sx + x, sy + y);
    return wrong;
  }
  // Pixels outside the given rectangles (x, y, w, h) that changed.
  int ChangedOutside(const std::vector<uint8_t>& now, std::initializer_list<std::array<int, 4>> rects) {
    int changed = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        bool inside = false;
        for (const auto& r : rects) inside = inside || (x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]);
        if (!inside) changed += At(now, x, y) != At(before_, x, y);
      }
    return changed;
  }
  // The picked-up rectangle as the paste buffer would hold it.
  std::vector<int16_t> Grab(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    std::vector<int16_t> img(formrt::ImageBytes(x2 - x1 + 1, y2 - y1 + 1) / 2 + 1);
    EXPECT_TRUE(formrt::GetImage(x1, y1, x2, y2, {reinterpret_cast<uint8_t*>(img.data()), img.size() * 2}));
    return img;
  }

  std::vector<uint8_t> before_;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Corner = 0, Mode = 0;
};

TEST_F(BlockOps, ACancelledMoveRestoresTheSource) {
  Begin("move 179 139\nmove 250 200\nmove 320 330\nmove 321 331\nclick right\n");
  S(slot::kBlockCopy) = 0;
  Drag(100, 100, 179, 139, 0, 1);
  EXPECT_EQ(Mode, kDragCancelled);
  EXPECT_EQ(ChangedOutside(Screen(), {}), 0);
  EXPECT_EQ(S(slot::kPasteLoaded), 2);
  EXPECT_EQ(S(slot::kPasteIsImage), -1);
  EXPECT_EQ(PasteBuf[0], 80);
  EXPECT_EQ(PasteBuf[1], 40);
}

TEST_F(BlockOps, AMoveLeavesTheBackgroundAndCarriesTheBlock) {
  // Grabbed at its lower right (179, 139), let go with the pointer at
  // (330, 260): the block's top-left lands at (251, 221).
  Begin("move 179 139\nmove 250 200\nmove 330 260\nclick left\n");
  S(slot::kBlockCopy) = 0;
  S(slot::kDrawingChanged) = 0;
  Drag(100, 100, 179, 139, 0, 0);
  std::vector<uint8_t> now = Screen();
  EXPECT_EQ(X1, 251);
  EXPECT_EQ(Y1, 221);
  EXPECT_EQ(Moved(now, 100, 100, 80, 40, 251, 221), 0);
  int left_behind = 0;
  for (int y = 100; y < 140; ++y)
    for (int x = 100; x < 180; ++x) left_behind += At(now, x, y) != 1;
  EXPECT_EQ(left_behind, 0) << "the source takes the background colour";
  EXPECT_EQ(ChangedOutside(now, {{100, 100, 80, 40}, {251, 221, 80, 40}}), 0);
  EXPECT_EQ(S(slot::kDrawingChanged), -1);
}

TEST_F(BlockOps, ACopyCancelledAfterThreeStampsKeepsThem) {
  Begin(
      "move 59 49\nwait 2\nmove 200 100\nclick left\nwait 2\nmove 300 200\nmove 400 300\nclick left\nwait 2\n"
      "move 500 400\nclick left\nwait 2\nmove 600 450\nclick right\n");
  S(slot::kBlockCopy) = -1;
  Drag(20, 30, 59, 49, 0, 0);
  std::vector<uint8_t> now = Screen();
  // Grab offset (-39, -19) from the lower-right corner.
  const int stamps[3][2] = {{161, 81}, {361, 281}, {461, 381}};
  for (const auto& p : stamps) EXPECT_EQ(Moved(now, 20, 30, 40, 20, p[0], p[1]), 0) << p[0];
  EXPECT_EQ(Moved(now, 20, 30, 40, 20, 20, 30), 0) << "the source stays";
  EXPECT_EQ(ChangedOutside(now, {{161, 81, 40, 20}, {361, 281, 40, 20}, {461, 381, 40, 20}}), 0)
      << "no XOR image is left where the drag ended";
}

TEST_F(BlockOps, ACopyWithAModeReturnsAfterEachStamp) {
  Begin("move 59 49\nwait 2\nmove 200 100\nclick left\nwait 2\nmove 300 200\nclick right\n");
  S(slot::kBlockCopy) = -1;
  Drag(20, 30, 59, 49, 0, 1);
  EXPECT_EQ(Mode, kDragPlaced);
  EXPECT_EQ(X1, 161);
  EXPECT_EQ(Y1, 81);
  // Called again it goes on from there until the right button.
  int16_t ew = 0, eh = 0;
  DragBlock(X1, Y1, X2, Y2, Corner, ew, eh, Mode, PasteBuf, MaskBuf);
  EXPECT_EQ(Mode, kDragCancelled);
  std::vector<uint8_t> now = Screen();
  EXPECT_EQ(Moved(now, 20, 30, 40, 20, 161, 81), 0);
  EXPECT_EQ(ChangedOutside(now, {{161, 81, 40, 20}}), 0);
}

TEST_F(BlockOps, F10PutsTheScreenBackAndTheBlockStaysUnderThePointer) {
  Begin("move 59 49\nwait 2\nmove 200 100\nwait 1\npress F10\nwait 1\nmove 300 200\nwait 1\nclick right\n");
  S(slot::kBlockCopy) = -1;
  S(slot::kCommand) = 35;
  ScreenBackup(0);
  Drag(20, 30, 59, 49, 0, 0);
  ScreenBackup(2);
  EXPECT_EQ(ChangedOutside(Screen(), {}), 0) << "no XOR image is left behind";
}

TEST_F(BlockOps, HAndVCentreTheBlock) {
  // A block 100 wide and 60 high: x 270 on the 640-pixel screen, y 210 on
  // the 480 rows.
  Begin("move 149 119\nmove 200 300\npress H\npress V\nclick left\n");
  S(slot::kBlockCopy) = 0;
  Drag(50, 60, 149, 119, 0, 0);
  EXPECT_EQ(X1, 270);
  EXPECT_EQ(Y1, 210);
  EXPECT_EQ(Moved(Screen(), 50, 60, 100, 60, 270, 210), 0);
}

TEST_F(BlockOps, AGrabCornerKeepsThePointerThereAndTheBlockOnTheScreen) {
  struct Case {
    int16_t corner;
    int16_t px, py;     // pointer at the pick-up: the selection's second corner
    int mx, my;         // pointer at the drop
    int want_x, want_y;
  } cases[] = {
      {3, 100, 100, 620, 470, 640 - 60, 480 - 30},   // upper left: stops at the right and bottom edges
      {3, 100, 100, 300, 200, 300, 200},
      {0, 159, 129, 5, 5, 0, 0},                     // lower right: stops at the left and top edges
      {1, 100, 129, 300, 200, 300, 200 - 29},        // lower left
      {2, 159, 100, 300, 200, 300 - 59, 200},        // upper right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corner);
    Begin("move " + std::to_string(c.px) + " " + std::to_string(c.py) + "\nmove " + std::to_string(c.mx) + " " +
          std::to_string(c.my) + "\nclick left\n");
    S(slot::kBlockCopy) = 0;
    Drag(100, 100, 159, 129, c.corner, 0);
    EXPECT_EQ(X1, c.want_x);
    EXPECT_EQ(Y1, c.want_y);
    EXPECT_EQ(Moved(Screen(), 100, 100, 60, 30, c.want_x, c.want_y), 0);
  }
}

TEST_F(BlockOps, AnIconPasteShowsTheScreenWhereTheMaskIsSet) {
  // A 16 x 16 icon: colour 14 in its left half, black in its right half,
  // where the mask is transparent.
  // The paste puts the pointer at the image's lower right first.
  Begin("wait 2\nmove 300 300\nmove 216 216\nclick left\nwait 2\nclick right\n");
  std::vector<int16_t> corner = Grab(0, 0, 15, 15);
  routines::FillRectG(0, 0, 7, 15, 14);
  routines::FillRectG(8, 0, 15, 15, 0);
  PasteBuf = Grab(0, 0, 15, 15);
  routines::FillRectG(0, 0, 7, 15, 0);
  routines::FillRectG(8, 0, 15, 15, 15);
  MaskBuf = Grab(0, 0, 15, 15);
  formrt::PutImage(0, 0, {reinterpret_cast<const uint8_t*>(corner.data()), corner.size() * 2},
                   formrt::ImageAction::kPset);
  PasteHasMask = -1;
  S(slot::kPasteLoaded) = 1;
  S(slot::kBlockCopy) = -1;
  Drag(0, 0, 0, 0, 0, kDragPaste);
  // The pointer held the lower right corner: it was let go at (216, 216).
  std::vector<uint8_t> now = Screen();
  int wrong = 0;
  for (int y = 200; y < 216; ++y)
    for (int x = 200; x < 216; ++x) wrong += At(now, x, y) != (x < 208 ? 14 : At(before_, x, y));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ChangedOutside(now, {{200, 200, 16, 16}}), 0);
}

TEST_F(BlockOps, APickUpDropsTheMaskOfAnIcon) {
  Begin("move 139 119\nclick right\n");
  PasteHasMask = -1;
  MaskBuf.assign(50, -1);
  S(slot::kBlockCopy) = -1;
  Drag(100, 100, 139, 119, 0, 0);
  EXPECT_EQ(PasteHasMask, 0);
  EXPECT_EQ(MaskBuf.size(), 1u);
  EXPECT_EQ(S(slot::kPasteIsTile), 0);
}

TEST_F(BlockOps, APickUpTooLargeForMemoryBeepsAndKeepsTheBuffer) {
  struct Case {
    int32_t free_bytes;
    int16_t x2, y2;
  } cases[] = {
      {30000, 319, 239},   // 38404 bytes with 30000 free
      {0, 639, 199},       // 32002 words: over the buffer's limit
  };
  for (const Case& c : cases) {
    Begin("move 10 10\nclick right\n");
    if (c.free_bytes) {
      // A block of DOS memory takes all but that much.
      pc::Regs r;
      r.ah = 0x48;
      r.bx = uint16_t((basic::FreFar() - c.free_bytes) / 16);
      pc::Int(0x21, r);
      ASSERT_LE(basic::FreFar(), c.free_bytes);
    }
    PasteBuf.assign(3, 7);
    S(slot::kPasteLoaded) = 1;
    size_t tones = Tones();
    S(slot::kBlockCopy) = 0;
    Drag(0, 0, c.x2, c.y2, 0, 0);
    EXPECT_EQ(Tones(), tones + 1) << c.free_bytes;
    EXPECT_EQ(PasteBuf, (std::vector<int16_t>{7, 7, 7}));
    EXPECT_EQ(S(slot::kPasteLoaded), 1);
    EXPECT_EQ(ChangedOutside(Screen(), {}), 0);
  }
}

TEST_F(BlockOps, TilePasteFillsTheRectangleLikeWallpaper) {
  Begin("");
  PasteBuf = Grab(300, 200, 329, 219);   // 30 x 20
  std::vector<uint8_t> tile = Screen();
  int16_t x1 = 40, y1 = 50, x2 = 139, y2 = 99;   // 100 x 50: 3 x 2 copies, 10-pixel strips, a corner
  TilePasteImage(x1, y1, x2, y2, PasteBuf);
  std::vector<uint8_t> now = Screen();
  int wrong = 0;
  for (int y = 50; y < 100; ++y)
    for (int x = 40; x < 140; ++x) wrong += At(now, x, y) != At(tile, 300 + (x - 40) % 30, 200 + (y - 50) % 20);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ChangedOutside(now, {{40, 50, 100, 50}}), 0);
  EXPECT_EQ(PasteBuf[1], 20) << "the height word is given back";

  size_t tones = Tones();
  x1 = 0, y1 = 0, x2 = 28, y2 = 100;   // narrower than the image
  TilePasteImage(x1, y1, x2, y2, PasteBuf);
  EXPECT_EQ(Tones(), tones + 1);
  EXPECT_EQ(Screen(), now);
}

TEST_F(BlockOps, FlipsMirrorInPlaceAndKeepTheMiddleOfAnOddCount) {
  Begin("");
  MirrorColumns(101, 50, 105, 80);   // 5 columns: 103 stays
  std::vector<uint8_t> now = Screen();
  int wrong = 0;
  for (int y = 50; y <= 80; ++y)
    for (int x = 101; x <= 105; ++x) wrong += At(now, x, y) != At(before_, 206 - x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ChangedOutside(now, {{101, 50, 5, 31}}), 0);

  before_ = now;
  MirrorRows(13, 200, 300, 266);     // 67 rows, and not on byte boundaries
  now = Screen();
  wrong = 0;
  for (int y = 200; y <= 266; ++y)
    for (int x = 13; x <= 300; ++x) wrong += At(now, x, y) != At(before_, x, 466 - y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ChangedOutside(now, {{13, 200, 288, 67}}), 0);
}

}  // namespace
