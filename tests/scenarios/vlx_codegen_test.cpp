// A whole run of Compose > Make Demo: a field placed on the screen, then the
// demonstration program, its module list and the form module written in the
// current directory, as a user takes them away.
#include <string>

#include "designer/screen_text.h"
#include "scenarios/vlx_fixture.h"

namespace {

TEST_F(VlxRun, MakeDemoWritesTheSourcesOfTheFormOnTheScreen) {
  // One STRING field on row 2, ten columns wide; then Make Demo in module
  // mode under the proposed name.
  std::string script = kClosePalette + "press Alt+C\nwait 2\npress E\nwait 2\n";
  script += "press Down\npress Enter\nwait 2\npress Enter\nwait 2\n";
  for (int i = 0; i < 9; ++i) script += "press Right\n";
  script += "press Enter\nwait 2\npress Enter\nwait 2\npress F10\nwait 2\n";
  script += "press Alt+C\nwait 2\npress D\nwait 2\nshot makedemo\npress Enter\nwait 2\n";
  EXPECT_EQ(Run(script), 3);

  const std::string demo = Read(dir_ / "c" / "DEMOWORK.BAS");
  EXPECT_NE(demo.find("\r\nFormName$ = \"WORKING\"\r\n"), std::string::npos) << demo;
  EXPECT_NE(demo.find("\r\nWORKING Fld(), Form$(), Start           'Assign the form definition\r\n"),
            std::string::npos);
  const std::string mak = Read(dir_ / "c" / "DEMOWORK.MAK");
  EXPECT_EQ(mak.substr(0, 18), "DEMOWORK.BAS\r\n\r\n\r\n");
  EXPECT_NE(mak.find("\r\nWORKING.BAS\r\n"), std::string::npos) << mak;
  const std::string module = Read(dir_ / "c" / "WORKING.BAS");
  for (const char* line : {"SUB WORKING (Fd() AS FieldInfoG, F$(), Start)", "  Fd(0).Fields = 1",
                           "  Fd(0).StorLen = 10", "  Fd(El).FldName = \"STRING\"", "  Fd(El).RCol = 10"})
    EXPECT_NE(module.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << "\n" << module;

  const auto dialog = screentext::FromDump(Shot("makedemo"));
  bool shown = false;
  for (int y = 0; y + 16 <= 480 && !shown; ++y)
    shown = screentext::TextAt(dialog, y, 1, 80, 0, 16).find("Demonstration File Name:DEMOWORK") != std::string::npos;
  EXPECT_TRUE(shown);
}

}  // namespace
