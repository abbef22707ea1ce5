// The vlx executable as a user starts it: what reaches the terminal, the exit
// status, the settings it refuses before starting, and its usage text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/vlx_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the fork or the wait fails or a signal ends the child, a value no real exit code
  // can have.
  int status = -1;
  std::string out, err;
};

// Each test gets its own temporary tree: c is the starting folder, prog the default program
// folder, and the script and captured output lie beside them, so that a test can require c or prog
// to be empty.
class VlxExe : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlxexe-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "c");
    fs::create_directories(dir_ / "prog");
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken write permission from prog, and without it an ordinary user cannot
    // delete what is inside. The error codes are ignored so that a failed clean-up does not throw.
    fs::permissions(dir_ / "prog", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Runs vlx in folder c with the settings given over a clean set of PC_
  // settings (the program directory in prog); "" removes a setting.
  Result Run(std::map<std::string, std::string> env, std::vector<std::string> args = {}) {
    // emplace leaves an existing key alone, so a test that passes its own PC_PROGRAM_DIR keeps it
    // and the others get prog.
    env.emplace("PC_PROGRAM_DIR", (dir_ / "prog").string());
    pid_t pid = fork();
    if (pid == 0) {
      // Truncating matters because a test may call Run several times, and each result must hold
      // just its own run's output.
      int out = open((dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // The child leaves by _exit, so it neither runs the test program's exit handlers nor flushes
      // its inherited buffers a second time. Codes 125 to 127 mark a failed set-up, apart from the
      // 0, 1 and 2 the tests expect.
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
      if (chdir((dir_ / "c").c_str()) != 0) _exit(126);
      // Cleared before the test's own settings go in, so that neither the caller's shell nor a
      // real desktop display decides the outcome.
      for (const char* name : {"PC_FRONTEND", "PC_SCRIPT", "PC_ADAPTER", "PC_SHOTS", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
      for (const auto& [name, value] : env)
        if (!value.empty()) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(VLX_EXE)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(VLX_EXE, argv.data());
      _exit(127);
    }
    Result r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    return r;
  }
  std::string Script(const std::string& text) {
    // The stream is a temporary that closes at the semicolon, so the text is in the file before
    // the path goes out. That path is absolute because the child changes folder before vlx starts.
    std::ofstream(dir_ / "steps.txt") << text;
    return (dir_ / "steps.txt").string();
  }
  fs::path dir_;
};

TEST_F(VlxExe, ARefusedDisplayPrintsItsTextAndFails) {
  const char* kSorry = "Sorry, this program is for EGA and VGA color monitors only.\n";
  for (const char* adapter : {"cga", "mda", "mcga", "ega-mono", "vga-mono", "ega-cgamonitor", "CGA"}) {
    Result r = Run({{"PC_FRONTEND", "headless"}, {"PC_ADAPTER", adapter}});
    EXPECT_EQ(r.status, 1) << adapter;
    EXPECT_EQ(r.out, kSorry) << adapter;
    EXPECT_NE(r.err.find("needs an EGA or VGA colour display"), std::string::npos) << adapter << ": " << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "c" / "end.png")) << adapter;
  }
  // This refusal waits for a key, which the script supplies.
  Result herc = Run({{"PC_FRONTEND", "headless"}, {"PC_ADAPTER", "hercules"}, {"PC_SCRIPT", Script("press A\n")}});
  EXPECT_EQ(herc.status, 1);
  EXPECT_EQ(herc.out, "This program will not run on a Hercules monitor!\nPress any key to end.\n");
}

TEST_F(VlxExe, AnExitInTextModeLeavesNothingOnTheTerminalAndSucceeds) {
  // Nothing has been drawn, so the exit asks no question about unsaved work and the script needs
  // no answer to one.
  Result r = Run({{"PC_FRONTEND", "headless"}, {"PC_SCRIPT", Script(kClosePalette + "down Alt\npress F\nup Alt\npress X\n")}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(dir_ / "prog" / "VLX.CNF"));
}

TEST_F(VlxExe, AConfigThatCannotBeWrittenFailsWithTheReason) {
  // A read-only program folder; root writes there all the same, so for root
  // a folder stands where the file would go.
  fs::permissions(dir_ / "prog", fs::perms::owner_read | fs::perms::owner_exec);
  if (geteuid() == 0) {
    fs::permissions(dir_ / "prog", fs::perms::owner_all);
    fs::create_directories(dir_ / "prog" / "VLX.CNF");
  }
  Result r = Run({{"PC_FRONTEND", "headless"}, {"PC_SCRIPT", Script(kClosePalette + "down Alt\npress F\nup Alt\npress X\n")}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("VLX.CNF could not be written to P:\\"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("VLX.CNF could not be written to P:\\"), std::string::npos) << r.err;
}

TEST_F(VlxExe, HelpNamesTheSettingsAndRunsNothing) {
  for (const char* flag : {"--help", "-h"}) {
    Result r = Run({}, {flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_NE(r.out.find("Usage: vlx"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PC_ADAPTER"), std::string::npos);
    EXPECT_NE(r.out.find("PC_SCRIPT"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir_ / "prog")) << "nothing is installed or written";
  }
}

TEST_F(VlxExe, WithNoDisplayAndNoScriptItSaysHowAndWritesNothing) {
  // Neither data nor vlx exists yet, so a program folder made too early would show up in the last
  // check.
  Result r = Run({{"PC_PROGRAM_DIR", (dir_ / "data" / "vlx").string()}});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("PC_FRONTEND=headless"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(dir_ / "c")) << "no end.png or anything else in the starting folder";
  EXPECT_FALSE(fs::exists(dir_ / "data")) << "not even the program folder is made";
}

TEST_F(VlxExe, SettingsThatCannotWorkStopItBeforeTheProgramStarts) {
  std::ofstream(dir_ / "file") << "x";
  // says is a piece of text that the error output must contain. The first case puts a folder under
  // a regular file, where not even root can create one.
  struct Case {
    const char* name;
    std::string value;
    const char* says;
  } cases[] = {
      {"PC_PROGRAM_DIR", (dir_ / "file" / "vlx").string(), "PC_PROGRAM_DIR"},
      {"PC_DRIVE_D", (dir_ / "missing").string(), "no such folder"},
      {"PC_SCRIPT", (dir_ / "c").string(), "is a folder"},
  };
  for (const Case& c : cases) {
    Result r = Run({{"PC_FRONTEND", "headless"}, {c.name, c.value}});
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "c")) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "prog" / "VLX.CNF")) << c.name;
  }
}

}  // namespace
