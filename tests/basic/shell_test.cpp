// SHELL: the command processor of COMSPEC runs until EXIT and control comes
// back to the program.
#include <gtest/gtest.h>

#include <string>

#include "basic/shell.h"
#include "platform/frontend.h"
#include "platform/pc.h"

namespace {

TEST(Shell, TheCommandProcessorRunsUntilExit) {
  pc::Config c;
  c.frontend = "headless";
  c.shots = ::testing::TempDir();
  pc::Reset(c);
  pc::Script s;
  std::string error;
  // The processor's prompt, then a command it must run before EXIT.
  ASSERT_TRUE(pc::ParseScript("type \"ECHO shelled\"\npress Enter\ntype \"EXIT\"\npress Enter\n", "t", s, error))
      << error;
  pc::StartScript(s);
  int16_t err = -1;
  try {
    err = basic::Shell();
  } catch (const pc::MachineStop&) {
    FAIL() << "the processor did not end at EXIT";
  }
  EXPECT_EQ(err, 0);
  // What the processor wrote stays on the text screen.
  std::string screen;
  for (uint16_t i = 0; i < 80 * 25; ++i) screen += char(pc::Peek(0xB800, uint16_t(i * 2)));
  EXPECT_NE(screen.find("shelled"), std::string::npos);
  EXPECT_NE(screen.find("EXIT"), std::string::npos);
}

}  // namespace
