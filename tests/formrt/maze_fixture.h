// A perfect maze over a 640-pixel-wide planar screen (every corridor
// reachable, many dead ends and turns), cut by an iterative depth-first walk
// with a fixed random sequence: the worst ordinary case for a boundary fill.
// The fill benchmark and the fill tests draw the same one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "routines/egadraw.h"

namespace mazetest {

// Cells of `cell` pixels: corridors cell - 1 pixels wide, walls of one pixel
// in colour `wall`, over `rows` pixel rows.
inline void DrawMaze(int cell, int rows, int16_t wall, uint32_t seed) {
  const int cols = 640 / cell, cellRows = rows / cell;
  routines::FillRectG(0, 0, 639, int16_t(rows - 1), wall);
  std::vector<bool> seen(size_t(cols) * size_t(cellRows));
  std::vector<std::pair<int, int>> stack{{0, 0}};
  seen[0] = true;
  auto open = [cell](int cx, int cy) {
    routines::FillRectG(int16_t(cx * cell), int16_t(cy * cell), int16_t(cx * cell + cell - 2),
                        int16_t(cy * cell + cell - 2), 0);
  };
  open(0, 0);
  while (!stack.empty()) {
    auto [cx, cy] = stack.back();
    int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, n = 0, pick[4];
    for (int d = 0; d < 4; ++d) {
      int nx = cx + dirs[d][0], ny = cy + dirs[d][1];
      if (nx >= 0 && ny >= 0 && nx < cols && ny < cellRows && !seen[size_t(ny) * size_t(cols) + size_t(nx)])
        pick[n++] = d;
    }
    if (!n) {
      stack.pop_back();
      continue;
    }
    seed = seed * 1103515245u + 12345u;
    int d = pick[(seed >> 16) % uint32_t(n)];
    int nx = cx + dirs[d][0], ny = cy + dirs[d][1];
    seen[size_t(ny) * size_t(cols) + size_t(nx)] = true;
    open(nx, ny);
    // The wall pixel column or row between the two cells.
    int x1 = std::min(cx, nx) * cell, y1 = std::min(cy, ny) * cell, in = cell - 2;
    if (dirs[d][1] == 0)
      routines::FillRectG(int16_t(x1 + cell - 1), int16_t(y1), int16_t(x1 + cell - 1), int16_t(y1 + in), 0);
    else
      routines::FillRectG(int16_t(x1), int16_t(y1 + cell - 1), int16_t(x1 + in), int16_t(y1 + cell - 1), 0);
    stack.push_back({nx, ny});
  }
}

}  // namespace mazetest
