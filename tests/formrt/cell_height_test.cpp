// The cell height every polled control lays its rows out by: the program's
// setting when it is a real character height, the BIOS's otherwise.
#include <gtest/gtest.h>

#include "formrt/settings.h"
#include "platform/pc.h"

namespace {

using namespace formrt;

TEST(CellHeightRule, SettingWhenPlausibleElseTheBiosHeight) {
  struct Case {
    int16_t setting;
    uint8_t bios;
    int16_t want;
  } cases[] = {
      {14, 16, 14}, {32, 16, 32}, {0, 16, 16}, {-3, 14, 14}, {33, 16, 16}, {400, 8, 8}, {0, 0, 8}, {0, 99, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << " bios " << int(c.bios));
    pc::Reset();
    pc::Poke(pc::kBdaSeg, 0x85, c.bios);
    Settings()[slot::kCellHeight] = c.setting;
    EXPECT_EQ(CellHeight(), c.want);
  }
}

}  // namespace
