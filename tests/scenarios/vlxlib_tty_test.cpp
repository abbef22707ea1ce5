// The vlxlib executable in a real terminal (a tmux pane): the tty front end
// must show the banner and every message as lines, and the shell must see
// the program's exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs argv without a shell; its standard output, and the exit status.
int Spawn(const std::vector<std::string>& args, std::string* out = nullptr) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    close(pipefd[0]);
    close(pipefd[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class VlxLibTty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Spawn({"tmux", "-V"}) != 0) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/vlxlibtty-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "prog");
    socket_ = "vlxlibtty-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) Spawn({"tmux", "-L", socket_, "kill-server"});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The pane's lines once the program has ended and the shell printed its status.
  std::string RunInPane(const std::string& argument) {
    const std::string command = "PC_PROGRAM_DIR=" + (dir_ / "prog").string() + " " + VLXLIB_EXE + " " +
                                argument + "; echo STATUS=$?; sleep 60";
    EXPECT_EQ(Spawn({"tmux", "-L", socket_, "new-session", "-d", "-x", "100", "-y", "30", "-c",
                     dir_.string(), "-s", "run", command}),
              0);
    std::string pane;
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Spawn({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "run"}, &pane);
      if (pane.find("STATUS=") != std::string::npos) break;
    }
    Spawn({"tmux", "-L", socket_, "kill-session", "-t", "run"});
    return pane;
  }

  fs::path dir_;
  std::string socket_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    l = l.substr(0, l.find_last_not_of(' ') + 1);
    if (!l.empty()) lines.push_back(l);
  }
  return lines;
}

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
