// Lumatext screen fixtures made from the file layouts: a packed screen from
// its cells (runs where cells repeat), the .SCR file around it and a .LXL
// library of several named screens; and a machine over temporary folders
// in which to load them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/machine_fixture.h"
#include "converters/texttool.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace lxtest {

inline uint16_t Cell(uint8_t ch, uint8_t attr) { return uint16_t(ch | attr << 8); }

struct Rect {
  int top, left, bottom, right;
  int Cells() const { return (bottom - top + 1) * (right - left + 1); }
};

// The packed words of a screen: the corners, then the cells row by row, a
// stretch of three or more equal cells stored as a run (at most 256 a run).
inline std::vector<int16_t> Pack(const Rect& r, const std::vector<uint16_t>& cells) {
  std::vector<int16_t> w{int16_t(r.top | r.left << 8), int16_t(r.bottom | r.right << 8)};
  for (size_t i = 0; i < cells.size();) {
    size_t n = 1;
    while (i + n < cells.size() && n < 256 && cells[i + n] == cells[i]) ++n;
    if (n >= 3) {
      w.push_back(int16_t(Cell(7, uint8_t(n - 1))));
      w.push_back(int16_t(cells[i]));
    } else {
      for (size_t k = 0; k < n; ++k) w.push_back(int16_t(cells[i]));
    }
    i += n;
  }
  return w;
}

// Cells of a rectangle that differ from cell to cell, with a few rows of one
// repeated cell so that runs (some across a row's end) are in the file.
inline std::vector<uint16_t> SampleCells(const Rect& r, int seed = 0) {
  std::vector<uint16_t> cells;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) {
      bool plain = (row + seed) % 3 == 0 || ((row + seed) % 3 == 1 && col > (r.left + r.right) / 2);
      uint8_t ch = plain ? uint8_t(176 + seed % 3) : uint8_t('0' + (row * 7 + col + seed) % 60);
      uint8_t attr = plain ? uint8_t(0x1F + seed) : uint8_t(0x20 + (row + col * 3 + seed) % 0x5F);
      cells.push_back(Cell(ch, attr));
    }
  return cells;
}

inline void PutWord(std::string& s, int w) {
  s += char(w & 0xFF);
  s += char((w >> 8) & 0xFF);
}

// BSAVE layout: mark FDh, segment, offset and length, the data, and the EOF
// byte that BSAVE writes last.
inline std::string Bsave(const std::string& data) {
  std::string s(1, char(0xFD));
  PutWord(s, 0xB800);
  PutWord(s, 0);
  PutWord(s, int(data.size()));
  return s + data + char(0x1A);
}

inline std::string WordBytes(const std::vector<int16_t>& words) {
  std::string s;
  for (int16_t w : words) PutWord(s, uint16_t(w));
  return s;
}

inline std::string ScrFile(uint8_t effect, uint8_t rows, const std::vector<int16_t>& screen) {
  std::string data;
  PutWord(data, 26);
  PutWord(data, effect | rows << 8);
  return Bsave(data + WordBytes(screen));
}

struct Entry {
  std::string name;  // stored in capitals, padded with NULs
  uint8_t effect, rows;
  std::vector<int16_t> screen;
};

// Slot 0, a slot per screen, then the screens one after the other.
inline std::string LxlFile(const std::vector<Entry>& entries) {
  std::string slots, screens;
  PutWord(slots, int(entries.size()));
  PutWord(slots, 26);
  slots.append(10, '\0');
  size_t first = 14 * (entries.size() + 1);
  for (const Entry& e : entries) {
    PutWord(slots, int((first + screens.size()) / 2));
    PutWord(slots, int(e.screen.size() * 2));
    PutWord(slots, e.effect | e.rows << 8);
    std::string name = e.name;
    name.resize(8, '\0');
    slots += name;
    screens += WordBytes(e.screen);
  }
  return Bsave(slots + screens);
}

// The screen as it must stand after a show: what was there with the
// rectangle's cells put over it (rows of 80 cells from row 1).
inline std::vector<uint16_t> Over(std::vector<uint16_t> before, const Rect& r, const std::vector<uint16_t>& cells) {
  size_t k = 0;
  for (int row = r.top; row <= r.bottom; ++row)
    for (int col = r.left; col <= r.right; ++col) before[size_t(row - 1) * 80 + size_t(col - 1)] = cells[k++];
  return before;
}

// Page 0 of the text screen, rows 1 to rows.
inline std::vector<uint16_t> ScreenCells(int rows) {
  std::vector<uint16_t> s;
  for (int i = 0; i < rows * 80; ++i) s.push_back(pc::PeekW(0xB800, uint16_t(i * 2)));
  return s;
}
inline void FillScreen(int rows) {
  for (int i = 0; i < rows * 80; ++i) pc::PokeW(0xB800, uint16_t(i * 2), Cell(uint8_t('a' + i % 26), uint8_t(0x07 + i % 100)));
}
inline uint8_t AttrAt(int row, int col) { return pc::Peek(0xB800, uint16_t(((row - 1) * 80 + col - 1) * 2 + 1)); }

class LxMachine : public testmachine::TempMachine {
 protected:
  void SetUp() override { MakeFolders(); }
  // A fresh machine on an adapter, with the mouse found as LX2VLX finds it.
  void Start(pc::Adapter adapter = pc::Adapter::Vga) {
    config_.adapter = adapter;
    pc::Reset(config_);
    converters::MonitorCode = 0;
    int16_t there = 0;
    routines::InitMouse(there);
  }
  void Put(const std::string& name, const std::string& bytes) { PutFile(c_ / name, bytes); }
};

}  // namespace lxtest
