// Field records built by hand for the engine and field-display tests: a page
// header and a field placed in text cells.
#pragma once

#include <cstdint>

#include "formrt/fields.h"

namespace testfields {

inline formrt::FieldInfoG Header(int fields, int record) {
  formrt::FieldInfoG h;
  h.Fields = int16_t(fields);
  h.StorLen = int16_t(record);
  return h;
}

// A field of `type` in row `row`, columns lcol..rcol, whose value takes `len`
// bytes of the record from byte `at` and is drawn in colour `colour`.
inline formrt::FieldInfoG Placed(int type, int row, int lcol, int rcol, int at, int len, int colour) {
  formrt::FieldInfoG f;
  f.FType = int16_t(type);
  f.Row = int16_t(row);
  f.LCol = int16_t(lcol);
  f.RCol = int16_t(rcol);
  f.Fields = int16_t(at);
  f.StorLen = int16_t(len);
  f.Value = int16_t(colour);
  return f;
}

}  // namespace testfields
