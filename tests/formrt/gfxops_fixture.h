// A 640 x 480 16-colour screen set through the video BIOS, with the Settings
// slots the painters read filled as the designer fills them on a VGA.
#pragma once

#include "formrt/settings.h"
#include "routines/planar_fixture.h"

namespace gfxtest {

using namespace planartest;

// Offsets of the first byte below a 480-row screen: memory the statements
// must never write.
constexpr uint32_t kScreenBytes = 480 * 80;

// Whether any plane byte from `from` on differs between two snapshots.
inline bool ChangedFrom(const Planes& a, const Planes& b, uint32_t from) {
  for (int p = 0; p < 4; ++p)
    for (uint32_t i = from; i < 0x10000; ++i)
      if (a[size_t(p) * 0x10000 + i] != b[size_t(p) * 0x10000 + i]) return true;
  return false;
}

class Screen : public Planar {
 protected:
  void SetUp() override {
    Planar::SetUp();
    FillSettings();
  }
  // A fresh machine for the next case of a table.
  void Fresh() {
    pc::Reset();
    BiosMode(0x12);
    FillSettings();
  }
  static void FillSettings() {
    auto& s = formrt::Settings();
    s[formrt::slot::kScreenWidth] = 640;
    s[formrt::slot::kScreenHeight] = 480;
    s[formrt::slot::kAspect] = 1000;
    s[formrt::slot::kDisplayCode] = 8;
    s[formrt::slot::kDrawColor] = 15;
  }
};

}  // namespace gfxtest
