// The libforge executable in a real terminal (a tmux pane): prompts, answers
// and messages as lines; Ctrl-C ends it with a failing status and gives the
// terminal back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <string>
#include <vector>

#include "tty_pane.h"

namespace {

namespace fs = std::filesystem;

using ttypane::Lines;

const std::vector<std::string> kBanner = {"LIBFORGE Quick Library Builder  Version 1.05",
                                          "Builds a Quick Library of the routines a BASIC program calls.",
                                          "The library is linked by LINK, which is not part of LIBFORGE."};

class LibforgeTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ttypane::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/libforgetty-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "prog");
    Put("PROG.BAS", "CALL Helper(1)\r\nSUB Spare\r\nEND SUB\r\n");
    Put("UTL.LIB", "HELPER\r\n");
    Put("BQLB45.LIB", "\r\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // The pane runs libforge under a shell that reports its status and then
  // whether the terminal echoes and edits lines again. A shell without job
  // control leaves the program in its own process group, so Ctrl-C reaches the
  // shell as well; the trap keeps it alive to report (without one the shell
  // died with the program, the pane closed, and the tmux server, its last
  // session gone, ended with it).
  // The argument (quoted, as its ";" would end the shell's command) holds no "'".
  // `trap` is the shell's INT trap: a handler, or '' to have the program start
  // with Ctrl-C ignored.
  bool Start(const std::string& setting, const std::string& argument,
             const std::string& trap = "'echo INTERRUPTED'") {
    const std::string command = "trap " + trap + " INT; PC_PROGRAM_DIR=" + (dir_ / "prog").string() + " " +
                                setting + " " + LIBFORGE_EXE + " '" + argument +
                                "'; echo STATUS=$?; stty -a | tr ' ' '\\n' | grep -x -e -*icanon -e -*echo; "
                                "echo DONE; sleep 60";
    return pane_.Start(dir_.string(), command);
  }
  std::string Linker() const { return std::string("PC_HOST_LINK=") + VLX_TEST_LINK; }

  fs::path dir_;
  ttypane::Pane pane_{"libforgetty-" + std::to_string(getpid())};
};

// What the scan of the fixture and the start of the build show.
const std::vector<std::string> kScan = {
    "Examining PROG.BAS", "Note: The following procedures have been declared or defined but never used.",
    "PROG.BAS", "    SPARE                          is an unused BASIC procedure.", "Creating PROG.QLB"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(LibforgeTty, PromptsAnswersAndMessagesAreLines) {
  ASSERT_TRUE(Start(Linker(), ""));
  pane_.WaitFor("Main Module Name");
  pane_.TypeLine("prog");
  pane_.WaitFor("Output Library Name");
  pane_.TypeLine("");
  pane_.WaitFor("List File Name");
  pane_.TypeLine("mylist;");
  EXPECT_EQ(Lines(pane_.WaitFor("DONE")),
            Joined({kBanner,
                    {"Main Module Name [.BAS]:", "prog", "Output Library Name [PROG.QLB]:",
                     "List File Name [PROG.LST]:", "mylist;"},
                    kScan,
                    {"PROG.QLB Created.", "STATUS=0", "icanon", "echo", "DONE"}}));
  EXPECT_TRUE(fs::exists(dir_ / "PROG.QLB"));
  EXPECT_TRUE(fs::exists(dir_ / "MYLIST.LST"));
}

TEST_F(LibforgeTty, NoLinkerIsAMessageAndAFailingStatus) {
  ASSERT_TRUE(Start("", "PROG;"));
  EXPECT_EQ(Lines(pane_.WaitFor("DONE")),
            Joined({kBanner, kScan,
                    {"Cannot find [LINK.EXE]!  Program terminated.", "STATUS=1", "icanon", "echo", "DONE"}}));
  EXPECT_FALSE(fs::exists(dir_ / "PROG.QLB"));
}

TEST_F(LibforgeTty, CtrlCAtAPromptEndsItAndGivesTheTerminalBack) {
  ASSERT_TRUE(Start(Linker(), ""));
  pane_.WaitFor("Main Module Name");
  pane_.TypeLine("prog");
  pane_.WaitFor("Output Library Name");
  pane_.Keys("C-c");
  EXPECT_EQ(Lines(pane_.WaitFor("DONE")),
            Joined({kBanner,
                    {"Main Module Name [.BAS]:", "prog", "Output Library Name [PROG.QLB]:", "INTERRUPTED",
                     "STATUS=130", "icanon", "echo", "DONE"}}));
  EXPECT_FALSE(fs::exists(dir_ / "PROG.QLB"));
  EXPECT_FALSE(fs::exists(dir_ / "PROG.LST"));
}

// A program started with Ctrl-C ignored (nohup, a shell's `trap '' INT`) keeps
// running through it, as any program would.
TEST_F(LibforgeTty, CtrlCIgnoredByItsStarterLeavesItRunning) {
  ASSERT_TRUE(Start(Linker(), "", "''"));
  pane_.WaitFor("Main Module Name");
  pane_.TypeLine("prog");
  pane_.WaitFor("Output Library Name");
  pane_.Keys("C-c");
  pane_.TypeLine("");
  pane_.WaitFor("List File Name");
  pane_.TypeLine(";");
  const auto lines = Lines(pane_.WaitFor("DONE"));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            (std::vector<std::string>{"PROG.QLB Created.", "STATUS=0", "icanon", "echo", "DONE"}));
  EXPECT_TRUE(fs::exists(dir_ / "PROG.QLB"));
}

}  // namespace
