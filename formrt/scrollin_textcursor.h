// The text cursor and cell height the polled controls open at: the cursor is
// BASIC's (LOCATE, CSRLIN, POS); the cell height is Settings(71), or the
// BIOS's character height while no program has filled the settings.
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

inline int16_t CellHeight() {
  int16_t cell = Settings()[slot::kCellHeight];
  if (cell > 0) return cell;
  int16_t bios = pc::Peek(pc::kBdaSeg, 0x85);
  return bios > 0 ? bios : int16_t(8);
}

}  // namespace formrt::detail
