// LOCATE on the adapters whose BIOS keeps no row count in its data area.
#include <gtest/gtest.h>

#include "basic/screen.h"
#include "platform/pc.h"

namespace {

TEST(ScreenRows, LocateReachesEveryRowOfA25RowScreen) {
  for (pc::Adapter a : {pc::Adapter::Cga, pc::Adapter::Mda, pc::Adapter::Hercules, pc::Adapter::Vga}) {
    pc::Config c;
    c.adapter = a;
    pc::Reset(c);
    basic::Screen(0);
    basic::Locate(25, 3);
    EXPECT_EQ(basic::CsrLin(), 25) << int(a);
    EXPECT_EQ(basic::Pos(), 3) << int(a);
    basic::Locate(26, 1);   // off the screen: ignored
    EXPECT_EQ(basic::CsrLin(), 25) << int(a);
  }
}

}  // namespace
