// A machine in a 16-colour planar mode set through the video BIOS, with
// helpers that look at the planes directly (never through the routines under
// test) and read the controller's registers back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "platform/video.h"

namespace planartest {

inline void BiosMode(int mode) {
  pc::Regs r;
  r.ax = uint16_t(mode);
  pc::Int(0x10, r);
}

inline uint8_t GfxRead(uint8_t index) {
  pc::Out(0x3CE, index);
  return pc::In(0x3CF);
}
inline uint8_t SeqRead(uint8_t index) {
  pc::Out(0x3C4, index);
  return pc::In(0x3C5);
}
inline void GfxWrite(uint8_t index, uint8_t value) {
  pc::Out(0x3CE, index);
  pc::Out(0x3CF, value);
}
inline void SeqWrite(uint8_t index, uint8_t value) {
  pc::Out(0x3C4, index);
  pc::Out(0x3C5, value);
}

// Colour of a pixel of the page starting at byte offset base, from the planes.
inline int Pixel(int x, int y, uint16_t base = 0) {
  uint16_t off = uint16_t(base + y * 80 + x / 8);
  int bit = 7 - (x & 7), c = 0;
  for (int p = 0; p < 4; ++p) c |= ((pc::VgaPlaneByte(p, off) >> bit) & 1) << p;
  return c;
}

// Puts a colour into a pixel by storing plane bytes through the map mask.
inline void SetPixel(int x, int y, int colour, uint16_t base = 0) {
  uint16_t off = uint16_t(base + y * 80 + x / 8);
  uint8_t bit = uint8_t(0x80 >> (x & 7));
  GfxWrite(5, 0);
  GfxWrite(8, 0xFF);
  GfxWrite(1, 0);
  GfxWrite(3, 0);
  for (int p = 0; p < 4; ++p) {
    uint8_t b = pc::VgaPlaneByte(p, off);
    b = (colour >> p) & 1 ? uint8_t(b | bit) : uint8_t(b & ~bit);
    SeqWrite(2, uint8_t(1 << p));
    pc::Poke(0xA000, off, b);
  }
  SeqWrite(2, 0x0F);
}

// Fills the first `bytes` of each plane with a pattern that differs per
// plane and per offset, so any misplaced byte shows.
inline void Scribble(uint32_t bytes = 0x10000, uint32_t seed = 1) {
  GfxWrite(5, 0);
  GfxWrite(8, 0xFF);
  GfxWrite(1, 0);
  GfxWrite(3, 0);
  for (int p = 0; p < 4; ++p) {
    SeqWrite(2, uint8_t(1 << p));
    uint32_t s = seed * 2654435761u + uint32_t(p) * 40503u;
    for (uint32_t i = 0; i < bytes; ++i) {
      s = s * 1103515245u + 12345u;
      pc::Poke(0xA000, uint16_t(i), uint8_t(s >> 16));
    }
  }
  SeqWrite(2, 0x0F);
}

using Planes = std::vector<uint8_t>;
inline Planes Snapshot() {
  Planes v(4 * 0x10000);
  for (int p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < 0x10000; ++i) v[size_t(p) * 0x10000 + i] = pc::VgaPlaneByte(p, uint16_t(i));
  return v;
}

// The first `bytes` of each plane (the visible page), plane after plane.
inline Planes VisiblePlanes(int bytes) {
  Planes v;
  v.reserve(4 * size_t(bytes));
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < bytes; ++i) v.push_back(pc::VgaPlaneByte(p, uint16_t(i)));
  return v;
}

// The colours of n text cells from (row, col), cells `cell` pixels high,
// row after row of pixels.
inline std::vector<int> CellColours(int row, int col, int n, int cell) {
  std::vector<int> v;
  for (int y = (row - 1) * cell; y < row * cell; ++y)
    for (int x = (col - 1) * 8; x < (col - 1 + n) * 8; ++x) v.push_back(Pixel(x, y));
  return v;
}

inline int PixelIn(const Planes& v, int x, int y, uint16_t base = 0) {
  uint16_t off = uint16_t(base + y * 80 + x / 8);
  int bit = 7 - (x & 7), c = 0;
  for (int p = 0; p < 4; ++p) c |= ((v[size_t(p) * 0x10000 + off] >> bit) & 1) << p;
  return c;
}

using PixelSet = std::set<std::pair<int, int>>;
// Every pixel in the window that is not colour 0.
inline PixelSet Lit(int x0, int y0, int x1, int y1) {
  PixelSet s;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (Pixel(x, y)) s.insert({x, y});
  return s;
}

class Planar : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    BiosMode(0x12);
    ASSERT_EQ(pc::VgaMode().mode, 0x12);
  }
};

}  // namespace planartest
