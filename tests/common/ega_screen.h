// The EGA 640x350 screen the control and dialog tests draw on: a fresh
// machine in mode 10h with the Settings slots of its geometry filled as the
// designer fills them. Each test adds the colour slots it looks at.
#pragma once

#include <cstdint>

#include "formrt/settings.h"
#include "platform/pc.h"

namespace testmachine {

inline formrt::SettingsArray& StartEgaScreen(int16_t cell = 14) {
  pc::Reset();
  pc::Regs r;
  r.ax = 0x0010;
  pc::Int(0x10, r);
  auto& s = formrt::Settings();
  s[formrt::slot::kCellHeight] = cell;
  s[formrt::slot::kTextLines] = 25;
  s[formrt::slot::kScreenWidth] = 640;
  s[formrt::slot::kScreenHeight] = 350;
  return s;
}

// The list box's colours as the designer's defaults give them: black on grey,
// the current item white on blue, a grey bar with a cyan trough.
inline void SetListSlots(formrt::SettingsArray& s) {
  s[formrt::slot::kListColor] = 0x0700;
  s[formrt::slot::kListCurrent] = 0x010F;
  s[formrt::slot::kListBarFace] = 7;
  s[formrt::slot::kListBarLight] = 15;
  s[formrt::slot::kListBarDark] = 8;
  s[formrt::slot::kListBarTrough] = 3;
}

}  // namespace testmachine
