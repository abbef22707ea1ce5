// Whole runs of the Compose menu's field commands after two fields have been
// placed: the field listing reaches the printer file, and Rearrange Fields
// puts the second field first.
#include <string>

#include "designer/state.h"
#include "platform/printer.h"
#include "routines/strtools.h"
#include "scenarios/vlx_fixture.h"

namespace {

// Two text fields of ten columns, on rows 2 and 3, then out of field definition.
const std::string kTwoFields = [] {
  std::string s = kClosePalette + "press Alt+C\nwait 2\npress E\nwait 2\n";
  for (int k = 0; k < 2; ++k) {
    s += (k ? "press Home\n" : "") + std::string("press Down\npress Enter\nwait 2\npress Enter\nwait 2\n");
    for (int i = 0; i < 9; ++i) s += "press Right\n";
    s += "press Enter\nwait 2\npress Enter\nwait 2\n";
  }
  return s + "press F10\nwait 2\n";
}();

class VlxFieldCommands : public VlxRun {};

TEST_F(VlxFieldCommands, PrintFieldDefinitionsThenRearrangeFields) {
  config_.lpt[0] = (dir_ / "LPT1.PRN").string();
  const std::string script = kTwoFields + "press Alt+C\nwait 2\npress P\nwait 9\n" +
                             "press Alt+C\nwait 2\npress R\nwait 9\nshot rearrange\npress Down\nwait 2\n"
                             "press Enter\nwait 9\nshot rearrange-insert\npress Up\nwait 2\npress Enter\nwait 9\n"
                             "press Esc\nwait 9\n";
  EXPECT_EQ(Run(script), 3);
  pc::ClosePrinters();
  ASSERT_EQ(designer::Fld[0].Fields, 2);
  const std::string first = routines::TrimBlank(designer::Fld[1].FldName),
                    second = routines::TrimBlank(designer::Fld[2].FldName);
  EXPECT_EQ(designer::Fld[1].Row, 3) << "the field placed second is now the first";
  EXPECT_EQ(designer::Fld[2].Row, 2);

  const std::string printed = Read(dir_ / "LPT1.PRN");
  EXPECT_NE(printed.find("WORKING: 2 fields, record length ="), std::string::npos) << printed.substr(0, 200);
  EXPECT_NE(printed.find("  1      1 " + second), std::string::npos) << "listed in the order before the move";
  EXPECT_NE(printed.find("  2     11 " + first), std::string::npos);
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), '\f');
}

}  // namespace
