// The text cursor the polled controls open at: BASIC's (LOCATE, CSRLIN, POS).
#pragma once

#include <cstdint>

#include "basic/screen.h"

namespace formrt::detail {

struct TextCursor {
  int16_t row = 1;   // from 1
  int16_t col = 1;
};

inline TextCursor ReadTextCursor() {
  return {int16_t(basic::CsrLin()), int16_t(basic::Pos())};
}

}  // namespace formrt::detail
