// The transitions a Lumatext screen is brought in with, and the delay loop
// they are paced by. Every effect ends by putting the whole decoded picture
// on the screen, so what is left is the screen itself whatever a step drew.
#include <algorithm>
#include <vector>

#include "converters/lxscreen.h"
#include "converters/texttool.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace converters {

namespace {

constexpr uint16_t kBdaTickLow = 0x6C;
constexpr int16_t kActivePage = 255;
constexpr uint16_t kBlankCell = 0x0720;
// A clock that never moves (interrupts off) must not hang the loops that wait on it.
constexpr int64_t kTickSpin = 1 << 24;
constexpr int kFineUnitsPerTick = 44;

uint8_t TickLow() { return pc::Peek(pc::kBdaSeg, kBdaTickLow); }

void WaitTick() {
  uint8_t start = TickLow();
  for (int64_t i = 0; i < kTickSpin && TickLow() == start; ++i) {
  }
}

// Rows 1 to b of the screen as 80-cell rows.
struct Picture {
  int rows;
  std::vector<int16_t> cells;
};

// Screen rows r1..r2, columns c1..c2 show the picture's cells from row sr,
// column sc on.
void Show(const Picture& p, int r1, int r2, int c1, int c2, int sr, int sc) {
  if (r1 > r2 || c1 > c2 || r1 < 1 || c1 < 1 || sr < 1 || sc < 1) return;
  if (sr + (r2 - r1) > p.rows || sc + (c2 - c1) > kLxCellCols) return;
  size_t first = size_t(sr - 1) * kLxCellCols + size_t(sc - 1);
  TextRestoreWide(int16_t(r1), int16_t(c1), int16_t(r2), int16_t(c2), kLxCellCols,
                  std::span<const int16_t>(p.cells).subspan(first));
}
void ShowCols(const Picture& p, int c1, int c2, int sc) { Show(p, 1, p.rows, c1, c2, 1, sc); }
void ShowAll(const Picture& p) { ShowCols(p, 1, kLxCellCols, 1); }

void ClearScreen() {
  int rows = TextRows();
  Picture blank{rows, std::vector<int16_t>(size_t(rows) * kLxCellCols, int16_t(kBlankCell))};
  ShowAll(blank);
}

void SplitFromMiddle(const Picture& old_p, const Picture& new_p) {
  int32_t loops = LoopsPerTick();
  for (int s = 40; s >= 2; --s) {
    FineDelay(int16_t(s), loops);
    ShowCols(old_p, 1, s - 1, 42 - s);
    ShowCols(old_p, 82 - s, 80, 41);
    ShowCols(new_p, s, 81 - s, s);
  }
}

void Dissolve(const Picture& new_p) {
  for (int p = 3; p >= 0; --p)
    for (int group = 1; group <= new_p.rows; group += 4)
      for (int k = 3; k >= 0; --k) {
        int row = group + k;
        if (row > new_p.rows) continue;
        int start = 1 + p + k;
        for (int j = 0; j < kLxCellCols / 4; ++j) {
          int col = (start - 1 + 4 * j) % kLxCellCols + 1;
          Show(new_p, row, row, col, col, row, col);
        }
      }
}

void Explode(const Picture& new_p, int top, int left, int bottom, int right) {
  int cy = (top + bottom) / 2, cx = (left + right) / 2;
  int32_t loops = LoopsPerTick();
  int16_t units = int16_t(std::min(150 / cy, 480 / cx));
  for (int e = cx; e >= left; e -= 2) {
    int row = std::max(e * cy / cx, top);
    Show(new_p, row, 2 * cy - row, e, 2 * cx - e, row, e);
    FineDelay(units, loops);
  }
  Show(new_p, top, bottom, left, right, top, left);
}

void SlideDown(const Picture& new_p) {
  int b = new_p.rows;
  for (int s = 1; s <= b - 1; ++s) {
    TextScrollDown(int16_t(s), 1, int16_t(b), 80, 1, kActivePage);
    Show(new_p, 1, s, 1, 80, b - s + 1, 1);
    WaitTick();
  }
}

void SlideFromLeft(const Picture& new_p) {
  for (int s = 1; s <= 79; s += 2) {
    TextScrollRight(1, int16_t(s), int16_t(new_p.rows), 80, 1, kActivePage);
    ShowCols(new_p, 1, s, 81 - s);
  }
}

void SlideFromRight(const Picture& new_p) {
  for (int s = 77; s >= 1; s -= 2) {
    TextScrollLeft(1, 1, int16_t(new_p.rows), int16_t(s + 2), 1, kActivePage);
    ShowCols(new_p, s, 80, 1);
  }
}

void RiseFromBottom(const Picture& new_p) {
  int b = new_p.rows;
  for (int s = b; s >= 2; --s) {
    TextScrollUp(1, 1, int16_t(s), 80, 1, kActivePage);
    Show(new_p, s, b, 1, 80, 1, 1);
    WaitTick();
  }
}

void WipeFromRight(const Picture& old_p, const Picture& new_p) {
  int32_t loops = LoopsPerTick();
  for (int s = 79; s >= 1; --s) {
    ShowCols(old_p, s, s, s + 1);
    FineDelay(9, loops);
    if (s > 2) {
      int c = std::min(std::max(81 - s, 1), 10);
      TextScrollLeft(1, int16_t(std::max(s - c, 1)), int16_t(new_p.rows), int16_t(s), 2, kActivePage);
    }
    ShowCols(new_p, s, s + 1, s);
  }
}

void Blinds(const Picture& new_p) {
  for (int a = 0; a <= 9; ++a) {
    for (int start = 1; start <= 71; start += 10) ShowCols(new_p, start, start + a, start);
    WaitTick();
  }
}

void SlideOver(const Picture& new_p) {
  for (int s = 2; s <= 80; s += 2) ShowCols(new_p, 1, s, 81 - s);
}

}  // namespace

// One pass is one read of the tick count; the passes counted run from the
// read that saw the count change to the read that sees it change again.
int32_t LoopsPerTick() {
  uint8_t start = TickLow();
  uint8_t now = start;
  for (int64_t i = 0; i < kTickSpin && now == start; ++i) now = TickLow();
  int32_t passes = 0;
  do {
    ++passes;
  } while (passes < kTickSpin && TickLow() == now);
  return passes;
}

// Each pass is a pass of the calibration loop, a read of the tick count, so
// a count means the same time on any machine. The pass count is kept whole
// (not cut to 16 bits), so a fast machine still waits as long as a slow one.
void FineDelay(const int16_t& count, const int32_t& loops_per_tick) {
  if (count <= 0) return;
  int64_t passes = int64_t(count) * (std::max(loops_per_tick, 0) / kFineUnitsPerTick + 1);
  for (int64_t i = 0; i < passes; ++i) TickLow();
}

void ShowScreenEffect(std::span<const int16_t> buffer, const int16_t& start, const int16_t& mode,
                      const int16_t& effect) {
  if (start < 0 || size_t(start) >= buffer.size()) return;
  std::span<const int16_t> screen = buffer.subspan(size_t(start));
  if (!LxScreenFits(screen)) return;
  if (effect < 2 || effect > 11) {
    if (effect != 0) ClearScreen();
    ShowPackedScreen(screen, mode);
    return;
  }
  uint16_t corners0 = uint16_t(screen[0]), corners1 = uint16_t(screen[1]);
  int top = corners0 & 0xFF, left = corners0 >> 8, bottom = corners1 & 0xFF, right = corners1 >> 8;
  Picture old_p{bottom, std::vector<int16_t>(size_t(bottom) * kLxCellCols, 0)};
  TextSaveBox(1, 1, int16_t(bottom), 80, old_p.cells);
  Picture new_p = old_p;
  ShowPackedToBuffer(screen, new_p.cells, mode);
  bool hidden = effect >= 5 && effect <= 9;
  if (hidden) routines::HideCursor();
  switch (effect) {
    case 2: SplitFromMiddle(old_p, new_p); break;
    case 3: Dissolve(new_p); break;
    case 4: Explode(new_p, top, left, bottom, right); break;
    case 5: SlideDown(new_p); break;
    case 6: SlideFromLeft(new_p); break;
    case 7: SlideFromRight(new_p); break;
    case 8: RiseFromBottom(new_p); break;
    case 9: WipeFromRight(old_p, new_p); break;
    case 10: Blinds(new_p); break;
    case 11: SlideOver(new_p); break;
  }
  ShowAll(new_p);
  if (hidden) routines::ShowCursor();
}

}  // namespace converters
