// The vlxlib executable in a real terminal (a tmux pane): the tty front end
// must show the banner and every message as lines, and the shell must see
// the program's exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tty_pane.h"

namespace {

namespace fs = std::filesystem;

using ttypane::Lines;

class VlxLibTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ttypane::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/vlxlibtty-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "prog");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The pane's lines once the program has ended and the shell printed its status.
  std::string RunInPane(const std::string& argument) {
    const std::string command = "PC_PROGRAM_DIR=" + (dir_ / "prog").string() + " " + VLXLIB_EXE + " " +
                                argument + "; echo STATUS=$?; sleep 60";
    // A server of its own per run: one still shutting down from the run before
    // would take the new session down with it.
    static int runs = 0;
    ttypane::Pane pane("vlxlibtty-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    EXPECT_TRUE(pane.Start(dir_.string(), command));
    return pane.WaitFor("STATUS=");
  }

  fs::path dir_;
};

TEST_F(VlxLibTty, BannerAndResultLineReachTheTerminal) {
  std::ofstream(dir_ / "A.PCX", std::ios::binary) << std::string(1000, 'a');
  std::ofstream(dir_ / "SCREENS.LST", std::ios::binary) << "A.PCX\r\n";
  EXPECT_EQ(Lines(RunInPane("SCREENS")),
            (std::vector<std::string>{"VLXLIB - custom library file maker",
                                      "Screen libraries for the VLX form designer", "Version 1.01",
                                      "SCREENS.VLB created", "STATUS=0"}));
  EXPECT_EQ(fs::file_size(dir_ / "SCREENS.VLB"), 2u + 20 + 1000);
}

TEST_F(VlxLibTty, UsageAndRefusalsAreLinesWithAFailingStatus) {
  struct Case {
    const char* argument;
    std::vector<std::string> tail;
  };
  const Case cases[] = {
      {"", {"List file not specified", "Usage: VLXLIB [path]RspFile.LST", "STATUS=1"}},
      {"NOTES.TXT", {"The List file must have a .LST extension", "STATUS=1"}},
      {"MISSING", {"File not found", "STATUS=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    std::vector<std::string> want = {"VLXLIB - custom library file maker",
                                     "Screen libraries for the VLX form designer", "Version 1.01"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(Lines(RunInPane(c.argument)), want);
  }
  EXPECT_FALSE(fs::exists(dir_ / "MISSING.VLB"));
}

}  // namespace
