// Lumatext files built by hand for the LX2VLX tests: field records and form
// definitions of the sibling designer, packed text screens, .SCR files and
// .LXL libraries of several screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace lxfixture {

inline void Word(std::string& s, int v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}

// A sibling field record of type in text row, columns lcol..rcol.
inline formrt::FieldInfoG Field(int type, int row, int lcol, int rcol, int storlen, const std::string& name) {
  formrt::FieldInfoG f;
  f.FType = int16_t(type);
  f.Row = int16_t(row);
  f.LCol = int16_t(lcol);
  f.RCol = int16_t(rcol);
  f.StorLen = int16_t(storlen);
  f.FldName = name;
  f.FldName.resize(8, ' ');
  return f;
}

// The sibling's 64-byte record (the designer's record without Value).
inline std::string Record64(const formrt::FieldInfoG& f) {
  auto b = formrt::PackFieldInfo(f);
  return std::string(reinterpret_cast<const char*>(b.data()), 64);
}

// A form definition: the header (count n), the n records, then sections as given.
inline std::string FormBytes(const std::vector<formrt::FieldInfoG>& fields, const std::string& sections = "") {
  formrt::FieldInfoG header;
  header.Fields = int16_t(fields.size());
  std::string s = Record64(header);
  for (const auto& f : fields) s += Record64(f);
  return s + sections;
}

// A section: its marker and one CR LF line a field.
inline std::string Section(char marker, const std::vector<std::string>& lines) {
  std::string s(1, marker);
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// One cell of a screen: character, attribute.
struct Cell {
  uint8_t ch, attr;
};

// A packed screen of the rectangle (top, left)-(bottom, right) whose cells
// come from cell(row, col); runs of equal cells are packed with the run mark.
template <class CellFn>
std::string PackedScreen(int top, int left, int bottom, int right, CellFn cell) {
  std::string s{char(top), char(left), char(bottom), char(right)};
  std::vector<Cell> cells;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) cells.push_back(cell(r, c));
  for (size_t i = 0; i < cells.size();) {
    size_t j = i + 1;
    while (j < cells.size() && j - i < 256 && cells[j].ch == cells[i].ch && cells[j].attr == cells[i].attr) ++j;
    if (j - i > 2) {
      s += char(7);
      s += char(j - i - 1);
    } else {
      j = i + 1;
    }
    s += char(cells[i].ch);
    s += char(cells[i].attr);
    i = j;
  }
  return s;
}

inline std::string BsaveHeader(size_t data_bytes) {
  std::string s{char(0xFD)};
  Word(s, 0xB800);
  Word(s, 0);
  Word(s, int(data_bytes));
  return s;
}

// A .SCR file: signature word, display word (effect low, rows high), the screen.
inline std::string ScrFile(int effect, int rows, const std::string& screen) {
  std::string data;
  Word(data, 26);
  Word(data, effect | (rows << 8));
  data += screen;
  if (data.size() % 2) data += '\0';
  return BsaveHeader(data.size()) + data + char(0x1A);
}

struct LibScreen {
  std::string name;
  int effect, rows;
  std::string screen;
};

// A .LXL library: slot 0 (count, signature), one slot a screen, then the data.
inline std::string LxlFile(const std::vector<LibScreen>& screens) {
  std::string slots, data;
  Word(slots, int(screens.size()));
  Word(slots, 26);
  slots += std::string(10, '\0');
  size_t at = 14 * (screens.size() + 1);
  for (const auto& sc : screens) {
    std::string slot;
    Word(slot, int(at / 2));
    Word(slot, int(sc.screen.size()));
    Word(slot, sc.effect | (sc.rows << 8));
    std::string name = sc.name;
    name.resize(8, '\0');
    slot += name;
    slots += slot;
    std::string d = sc.screen;
    if (d.size() % 2) d += '\0';
    data += d;
    at += d.size();
  }
  std::string body = slots + data;
  return BsaveHeader(body.size()) + body + char(0x1A);
}

}  // namespace lxfixture
