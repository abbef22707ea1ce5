// The sibling designer's form definitions built by hand for the LX2VLX tests
// (its screens and libraries: lxscreen_fixture.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace lxfixture {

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

}  // namespace lxfixture
