// The whole job of the designer in one run, as a user does it: VLX started
// in an empty folder, a panel and a box drawn with the drawing palette, a
// STRING, a DATE and a DOUBLE field whose formula uses the date defined on
// them, the form tried out with typed keys and left with Esc.
#include <string>
#include <vector>

#include "designer/screen_text.h"
#include "routines/numfmt.h"
#include "scenarios/vlx_fixture.h"
#include "scenarios/wholejob_script.h"

namespace {

using screentext::FromDump;
using screentext::Pixel;
using screentext::TextAt;
using screentext::VisiblePlanes;

TEST_F(VlxRun, TheWholeJobDrawDefineAndTryTheForm) {
  ASSERT_EQ(Run(wholejob::DrawDefineAndTry() + wholejob::kExit), 0);

  // The panel's grey face with its light top edge, and the white box inside.
  auto drawn = FromDump(Shot("job-drawn"));
  EXPECT_EQ(Pixel(drawn, 300, 240), 7);
  bool edge = false;
  for (int y = 44; y <= 52; ++y) edge = edge || Pixel(drawn, 300, y) == 15;
  EXPECT_TRUE(edge) << "the panel's light top edge";
  EXPECT_EQ(Pixel(drawn, 300, 80), 15) << "the box's top";
  EXPECT_EQ(Pixel(drawn, 96, 240), 15) << "the box's left side";
  EXPECT_EQ(Pixel(drawn, 30, 240), 0) << "outside the panel";

  // What was typed, and the formula's result once the date was left.
  auto tried = FromDump(Shot("job-tried"));
  EXPECT_EQ(TextAt(tried, 6 * 16, 15, 5, 15, 16), "Hello");
  EXPECT_EQ(TextAt(tried, 8 * 16, 15, 10, 15, 16), "12-31-1999");
  const int days = routines::DateToDays("12-31-1999");
  // The result is shown with its thousands grouped.
  const int result = days + 1;
  std::string low = std::to_string(result % 1000);
  const std::string shown = std::to_string(result / 1000) + "," + std::string(3 - low.size(), '0') + low;
  const std::string row = TextAt(tried, 10 * 16, 1, 80, 15, 16);
  EXPECT_NE(row.find(" " + shown), std::string::npos) << row;

  // Esc gives the picture back as it was before the trial.
  EXPECT_EQ(VisiblePlanes(FromDump(Shot("job-back")), 480), VisiblePlanes(FromDump(Shot("job-defined")), 480));
}

}  // namespace
