// A fresh machine in 80x25 colour text mode (or the adapter's own text mode),
// with helpers to read and fill text cells of page 0 and of other pages.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "converters/texttool.h"
#include "platform/frontend.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace texttest {

inline void SetMode(int mode) {
  pc::Regs r;
  r.ax = uint16_t(mode);
  pc::Int(0x10, r);
}
inline void SetCursor(int row0, int col0, int page = 0) {
  pc::Regs r;
  r.ah = 0x02;
  r.bh = uint8_t(page);
  r.dh = uint8_t(row0);
  r.dl = uint8_t(col0);
  pc::Int(0x10, r);
}
inline void CursorAt(int& row0, int& col0) {
  pc::Regs r;
  r.ah = 0x03;
  pc::Int(0x10, r);
  row0 = r.dh;
  col0 = r.dl;
}
inline void SelectPage(int page) {
  pc::Regs r;
  r.ah = 0x05;
  r.al = uint8_t(page);
  pc::Int(0x10, r);
}

// Cell (row, col from 1) of a page of the 80-column colour screen.
inline uint16_t CellOff(int row, int col, int page = 0) {
  return uint16_t(page * 0x1000 + ((row - 1) * 80 + (col - 1)) * 2);
}
inline uint8_t Ch(int row, int col, int page = 0) { return pc::Peek(0xB800, CellOff(row, col, page)); }
inline uint8_t At(int row, int col, int page = 0) { return pc::Peek(0xB800, uint16_t(CellOff(row, col, page) + 1)); }
inline void Fill(int page, uint8_t ch, uint8_t attr) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) pc::PokeW(0xB800, CellOff(r, c, page), uint16_t(ch | attr << 8));
}
// A screen where every cell differs, so moved or lost cells show.
inline void Pattern(int page = 0) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      pc::PokeW(0xB800, CellOff(r, c, page), uint16_t(('A' + (r + c) % 26) | ((r * 7 + c) % 128) << 8));
}
// The characters of a row from col, n cells.
inline std::string Row(int row, int col, int n, int page = 0) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += char(Ch(row, c, page));
  return s;
}
inline std::string Screen(int page = 0) {
  std::string s;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      s += char(Ch(r, c, page));
      s += char(At(r, c, page));
    }
  return s;
}

inline void Boot(pc::Adapter adapter = pc::Adapter::Vga, bool mouse = true, const std::string& script = "") {
  pc::Config c;
  c.adapter = adapter;
  c.mouse = mouse;
  c.shots = ::testing::TempDir();
  if (!script.empty()) c.frontend = "headless";
  pc::Reset(c);
  if (!script.empty()) {
    pc::Script parsed;
    std::string error;
    ASSERT_TRUE(pc::ParseScript(script, "test", parsed, error)) << error;
    pc::StartScript(parsed);
  }
  int16_t there = 0;
  routines::InitMouse(there);
}

}  // namespace texttest
