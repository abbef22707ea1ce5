// The text cursor and cell height the polled controls open at: the cursor is
// BASIC's (LOCATE, CSRLIN, POS); the cell height is Settings(71), or the
// BIOS's character height while no program has filled the settings. One
// rule for every control, so that they all agree where a text row lies.
#pragma once

#include <cstdint>

#include "basic/screen.h"
#include "formrt/settings.h"
#include "platform/pc.h"

namespace formrt::detail {

struct TextCursor {
  int16_t row = 1;   // from 1
  int16_t col = 1;
};

inline TextCursor ReadTextCursor() {
  return {int16_t(basic::CsrLin()), int16_t(basic::Pos())};
}

// No character cell is taller than 32 rows; anything else in either place is
// not a height, and a row position computed from it could overflow.
constexpr int16_t kMaxCellHeight = 32;

inline int16_t CellHeight() {
  int16_t cell = Settings()[slot::kCellHeight];
  if (cell >= 1 && cell <= kMaxCellHeight) return cell;
  int16_t bios = pc::Peek(pc::kBdaSeg, 0x85);
  return bios >= 1 && bios <= kMaxCellHeight ? bios : int16_t(8);
}

}  // namespace formrt::detail
