// Reading the designer's screen back in tests: pixel colours of the planar
// picture (live or from a shot) and the text drawn on it, recognised against
// the ROM font, so a check can say "this item reads Save As..." instead of
// comparing stored images.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/video.h"

namespace screentext {

constexpr int kPlaneBytes = 0x10000;

// A plane byte source: (plane, offset) -> byte.
using Planes = std::function<uint8_t(int plane, uint32_t offset)>;

inline Planes Live() {
  return [](int p, uint32_t off) { return pc::VgaPlaneByte(p, uint16_t(off)); };
}
// The source keeps its own copy of the dump's bytes.
inline Planes FromDump(const pc::RawDump& d) {
  auto data = std::make_shared<std::vector<uint8_t>>(d.data);
  return [data](int p, uint32_t off) -> uint8_t {
    size_t at = size_t(p) * kPlaneBytes + off;
    return at < data->size() ? (*data)[at] : 0;
  };
}

inline int Pixel(const Planes& planes, int x, int y) {
  uint32_t off = uint32_t(y * 80 + x / 8);
  int bit = 7 - x % 8, c = 0;
  for (int p = 0; p < 4; ++p) c |= ((planes(p, off) >> bit) & 1) << p;
  return c;
}

// The text of len cells from text column col (from 1) whose glyph tops lie
// at pixel row y, ink in colour ink. A cell whose ink matches no glyph reads
// '?'. The two lowest glyph rows may carry a hot-key underline, so a glyph
// that matches only above them counts too.
inline std::string TextAt(const Planes& planes, int y, int col, int len, int ink, int cell) {
  const uint8_t* font = pc::RomFont(cell);
  std::string out;
  for (int i = 0; i < len; ++i) {
    int x0 = (col - 1 + i) * 8;
    std::vector<uint8_t> rows(size_t(cell), 0);
    for (int r = 0; r < cell; ++r)
      for (int b = 0; b < 8; ++b)
        if (Pixel(planes, x0 + b, y + r) == ink) rows[size_t(r)] |= uint8_t(0x80 >> b);
    char found = 0;
    for (int pass = 0; pass < 2 && !found; ++pass) {
      int upto = pass == 0 ? cell : cell - 2;
      for (int g = 32; g < 127 && !found; ++g) {
        bool same = true;
        for (int r = 0; r < upto && same; ++r) same = font[g * cell + r] == rows[size_t(r)];
        if (same) found = char(g);
      }
    }
    out += found ? found : '?';
  }
  return out;
}

// The visible picture's plane bytes (rows 0 to height - 1), for "restored
// exactly" checks; the off-screen memory beyond is the designer's scratch.
inline std::vector<uint8_t> VisiblePlanes(const Planes& planes, int height) {
  std::vector<uint8_t> out;
  for (int p = 0; p < 4; ++p)
    for (int off = 0; off < height * 80; ++off) out.push_back(planes(p, uint32_t(off)));
  return out;
}

// All four planes, 64 KiB each.
inline std::vector<uint8_t> AllPlanes() {
  std::vector<uint8_t> out;
  for (int p = 0; p < 4; ++p)
    for (uint32_t off = 0; off < kPlaneBytes; ++off) out.push_back(pc::VgaPlaneByte(p, uint16_t(off)));
  return out;
}

}  // namespace screentext
