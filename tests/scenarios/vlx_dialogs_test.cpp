// The small dialogs as a user reaches them in VLX: F1, F4 and F6, and Print
// Screen from the File menu; what they set is in VLX.CNF when the program
// ends, and the page is in the printer's file.
#include <string>

#include "designer/screen_text.h"
#include "scenarios/vlx_fixture.h"

namespace {

using screentext::FromDump;

const char* kExit = "down Alt\npress F\nup Alt\npress X\n";

// The text of a whole screen row at pixel row y, black on the dialog grey.
bool Shows(const pc::RawDump& d, const std::string& text, int cell = 16) {
  auto planes = FromDump(d);
  for (int y = 0; y + cell <= d.height; ++y)
    if (screentext::TextAt(planes, y, 1, 80, 0, cell).find(text) != std::string::npos) return true;
  return false;
}

TEST_F(VlxRun, FunctionKeysAndPrintScreenRunTheirDialogs) {
  std::string script = kClosePalette +
                       "press F1\nwait 1\nshot help\npress Enter\nwait 9\n"
                       "press F4\nwait 1\nshot cursor\npress Alt+R\npress Alt+R\npress Enter\nwait 9\n"
                       "press F6\nwait 1\nshot system\npress Alt+X\ntype \"5\"\npress Enter\nwait 9\n"
                       "down Alt\npress F\nup Alt\npress P\nwait 1\nshot print\npress Enter\nwait 9\n" +
                       kExit;
  ASSERT_EQ(Run(script), 0);
  EXPECT_TRUE(Shows(Shot("help"), "Key Assignments"));
  EXPECT_TRUE(Shows(Shot("cursor"), "Select Cursor"));
  EXPECT_TRUE(Shows(Shot("system"), "System Settings"));
  EXPECT_TRUE(Shows(Shot("print"), "Print Screen"));

  // VLX.CNF: the snap step (slot 1) and the cursor (slot 18) as set.
  std::string cnf = Read(dir_ / "prog" / "VLX.CNF");
  ASSERT_GE(cnf.size(), 64u);
  auto word = [&](int i) {
    size_t at = cnf.size() - 64 + size_t(2 * i);
    return int(uint8_t(cnf[at]) | uint8_t(cnf[at + 1]) << 8);
  };
  EXPECT_EQ(word(0), 4) << "an X snap space of 5 is a step of 4";
  EXPECT_EQ(word(1), 2);
  EXPECT_EQ(word(17), 4) << "the square cursor";

  // A laser page at 75 dots per inch, finished with a form feed.
  std::string page = Read(dir_ / "c" / "LPT1.PRN");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.back(), '\f');
}

}  // namespace
