// The transitions of a Lumatext screen, run on the machine's clock: every
// effect ends on the decoded screen, the ones paced by ticks take their
// ticks, and frames caught at each tick show the effect's shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/lxscreen.h"
#include "converters/texttool.h"
#include "lxscreen_fixture.h"

namespace {

using namespace converters;
using namespace lxtest;

uint32_t Ticks() { return pc::PeekD(0x40, 0x6C); }

class LxEffects : public LxMachine {
 protected:
  void SetUp() override {
    MakeFolders();
    Start();
  }
  // Fills the screen, shows the packed screen of r with the effect, and
  // gives what the screen was before and the cells of r.
  void Run(const Rect& r, int16_t effect) {
    cells_ = SampleCells(r, effect);
    std::vector<int16_t> buffer{0x1234, 0x4321};
    std::vector<int16_t> screen = Pack(r, cells_);
    buffer.insert(buffer.end(), screen.begin(), screen.end());
    FillScreen(25);
    before_ = ScreenCells(25);
    start_ticks_ = Ticks();
    ShowScreenEffect(buffer, 2, 0, effect);
    elapsed_ = Ticks() - start_ticks_;
  }
  // Catches the screen at every clock tick from now on.
  void CatchFrames(int rows) {
    rows_ = rows;
    frames_ = &frames;
    pc::SetVector(0x1C, pc::NewHandler([](pc::Regs&) { frames_->push_back(ScreenCells(rows_)); }));
  }
  std::vector<uint16_t> before_, cells_;
  uint32_t start_ticks_ = 0, elapsed_ = 0;
  std::vector<std::vector<uint16_t>> frames;
  static inline std::vector<std::vector<uint16_t>>* frames_ = nullptr;
  static inline int rows_ = 25;
};

TEST_F(LxEffects, EveryEffectEndsOnTheDecodedScreen) {
  const Rect rects[] = {{4, 6, 15, 70}, {1, 1, 25, 80}, {10, 1, 10, 1}, {20, 79, 25, 80}};
  const std::vector<uint16_t> blank(2000, 0x0720);
  for (int16_t effect : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 200, 255}) {
    for (const Rect& r : rects) {
      Start();
      Run(r, effect);
      // 1 and the codes above 11 clear the screen first; the others keep what
      // lies outside the rectangle.
      bool cleared = effect == 1 || effect > 11;
      EXPECT_EQ(ScreenCells(25), Over(cleared ? blank : before_, r, cells_))
          << "effect " << effect << " rect " << r.top << "," << r.left << "-" << r.bottom << "," << r.right;
    }
  }
}

TEST_F(LxEffects, AScreenThatDoesNotFitShowsNothing) {
  FillScreen(25);
  std::vector<uint16_t> before = ScreenCells(25);
  const Rect r{2, 2, 5, 10};
  std::vector<int16_t> screen = Pack(r, SampleCells(r));
  screen.pop_back();
  screen.pop_back();
  for (int16_t effect : {0, 2, 5, 9, 11}) {
    ShowScreenEffect(screen, 0, 0, effect);
    ShowScreenEffect(screen, int16_t(screen.size()), 0, effect);
    ShowScreenEffect(screen, -1, 0, effect);
  }
  EXPECT_EQ(ScreenCells(25), before);
}

// The effects paced by whole ticks take one a step; the unpaced ones none.
TEST_F(LxEffects, TheTickPacedEffectsTakeATickAStep) {
  const Rect r{3, 1, 20, 80};
  const struct {
    int16_t effect;
    uint32_t ticks;
  } table[] = {{5, 19}, {8, 19}, {10, 10}, {0, 0}, {3, 0}, {6, 0}, {7, 0}, {11, 0}};
  for (const auto& c : table) {
    Start();
    Run(r, c.effect);
    if (c.ticks == 0)
      EXPECT_LE(elapsed_, 1u) << c.effect;
    else
      EXPECT_NEAR(double(elapsed_), double(c.ticks), 1.0) << c.effect;
  }
}

// The delay-paced effects wait their units of LoopsPerTick / 44 passes.
TEST_F(LxEffects, TheDelayPacedEffectsWaitTheirUnits) {
  int32_t loops = LoopsPerTick();
  ASSERT_GT(loops, 0);
  auto ticks_for = [&](int64_t units) { return double(units * (loops / 44 + 1)) / loops; };
  // Split: 40 + 39 + ... + 2 units. Wipe: 79 steps of 9. Explode on the
  // whole screen: centre 13,40, min(150 \ 13, 480 \ 40) = 11 units for each
  // of the steps e = 40, 38, ... 2.
  const struct {
    int16_t effect;
    Rect rect;
    double ticks;
  } table[] = {
      {2, {1, 1, 25, 80}, ticks_for(819)},
      {9, {1, 1, 25, 80}, ticks_for(79 * 9)},
      {4, {1, 1, 25, 80}, ticks_for(20 * 11)},
  };
  for (const auto& c : table) {
    Start();
    Run(c.rect, c.effect);
    // Each use measures the loop again, which takes up to two ticks.
    EXPECT_GE(double(elapsed_), c.ticks - 1) << c.effect;
    EXPECT_LE(double(elapsed_), c.ticks + 3) << c.effect;
  }
}

TEST_F(LxEffects, FineDelayWaitsCountFortyFourthsOfTheMeasuredTick) {
  int32_t loops = LoopsPerTick();
  ASSERT_GT(loops, 0);
  uint32_t t0 = Ticks();
  FineDelay(0, loops);
  EXPECT_EQ(Ticks(), t0);
  // A machine twenty times as fast: the wait keeps its length in ticks.
  for (int32_t l : {loops, loops * 20}) {
    uint32_t t = Ticks();
    FineDelay(440, l);
    double expect = 440.0 * (l / 44 + 1) / loops;
    EXPECT_NEAR(double(Ticks() - t), expect, 1.5) << l;
  }
}

TEST_F(LxEffects, BlindsOpenOneColumnOfEveryStripEachTick) {
  const Rect r{1, 1, 12, 80};
  cells_ = SampleCells(r, 10);
  CatchFrames(12);
  Run(r, 10);
  const std::vector<uint16_t> decoded = Over(before_, r, cells_);
  ASSERT_GE(frames.size(), 10u);
  for (int a = 0; a <= 9; ++a)
    for (int row = 1; row <= 12; ++row)
      for (int col = 1; col <= 80; ++col) {
        size_t at = size_t(row - 1) * 80 + size_t(col - 1);
        bool open = (col - 1) % 10 <= a;
        ASSERT_EQ(frames[size_t(a)][at], open ? decoded[at] : before_[at]) << a << " " << row << "," << col;
      }
}

// Slide down pushes the old rows down under the new screen's last rows;
// rising from the bottom pushes them up over its first rows.
TEST_F(LxEffects, SlidesMoveTheOldRowsAsTheNewOnesComeIn) {
  const int b = 10;
  const Rect r{1, 1, b, 80};
  for (int16_t effect : {5, 8}) {
    Start();
    frames.clear();
    CatchFrames(b);
    Run(r, effect);
    const std::vector<uint16_t> decoded = Over(before_, r, cells_);
    ASSERT_GE(frames.size(), size_t(b - 1)) << effect;
    for (int k = 0; k < b - 1; ++k) {
      const std::vector<uint16_t>& f = frames[size_t(k)];
      for (int row = 1; row <= b; ++row) {
        int new_row = 0, old_row = 0;
        if (effect == 5) {
          int s = k + 1;  // rows 1 to s are the new screen's last s rows
          if (row <= s) new_row = b - s + row;
          else old_row = row - s;
        } else {
          int s = b - k;  // rows s to b are the new screen's first rows
          if (row >= s) new_row = row - s + 1;
          else old_row = row + (b - s + 1);
        }
        for (int col = 1; col <= 80; ++col) {
          uint16_t want = new_row ? decoded[size_t(new_row - 1) * 80 + size_t(col - 1)]
                                  : before_[size_t(old_row - 1) * 80 + size_t(col - 1)];
          ASSERT_EQ(f[size_t(row - 1) * 80 + size_t(col - 1)], want)
              << "effect " << effect << " frame " << k << " row " << row << " col " << col;
        }
      }
    }
  }
}

// Every frame of the split shows the old picture parted at some column s,
// the new one between, and s only falls as the frames go on.
TEST_F(LxEffects, TheSplitPartsTheOldPictureFromTheMiddle) {
  const int b = 6;
  const Rect r{1, 1, b, 80};
  CatchFrames(b);
  Run(r, 2);
  const std::vector<uint16_t> decoded = Over(before_, r, cells_);
  auto split = [&](int s) {
    std::vector<uint16_t> f(size_t(b) * 80);
    for (int row = 1; row <= b; ++row)
      for (int col = 1; col <= 80; ++col) {
        size_t at = size_t(row - 1) * 80;
        uint16_t cell;
        if (col <= s - 1) cell = before_[at + size_t(col + 41 - s - 1)];
        else if (col >= 82 - s) cell = before_[at + size_t(col - (82 - s) + 41 - 1)];
        else cell = decoded[at + size_t(col - 1)];
        f[at + size_t(col - 1)] = cell;
      }
    return f;
  };
  ASSERT_GE(frames.size(), 10u);
  int last = 41;
  std::vector<uint16_t> untouched(before_.begin(), before_.begin() + b * 80);
  for (size_t k = 0; k < frames.size(); ++k) {
    if (frames[k] == untouched) continue;  // the first delay, before any step
    int found = 0;
    for (int s = last; s >= 2 && !found; --s)
      if (s <= 40 && frames[k] == split(s)) found = s;
    ASSERT_NE(found, 0) << "frame " << k;
    last = found;
  }
  EXPECT_LE(last, 10);
}

}  // namespace
