// The text cursor and cell height the polled controls open at. The cursor is
// the video BIOS's one of the displayed page, which BASIC's LOCATE moves in
// the graphics modes too; the cell height is Settings(71), or the BIOS's
// character height while no program has filled the settings.
#pragma once

#include <cstdint>

#include "formrt/settings.h"
#include "platform/pc.h"

namespace formrt::detail {

struct TextCursor {
  int16_t row = 1;   // from 1
  int16_t col = 1;
};

inline TextCursor ReadTextCursor() {
  pc::Regs r;
  r.ah = 0x03;
  r.bh = pc::Peek(pc::kBdaSeg, 0x62);
  pc::Int(0x10, r);
  return {int16_t(r.dh + 1), int16_t(r.dl + 1)};
}

inline int16_t CellHeight() {
  int16_t cell = Settings()[slot::kCellHeight];
  if (cell > 0) return cell;
  int16_t bios = pc::Peek(pc::kBdaSeg, 0x85);
  return bios > 0 ? bios : int16_t(8);
}

}  // namespace formrt::detail
