// A program run in a real terminal: a pane of a tmux server of the test's own
// (its own -L socket), so nothing outside the test is touched.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ttypane {

// Runs argv without a shell; its standard output, and the exit status.
inline int Spawn(const std::vector<std::string>& args, std::string* out = nullptr) {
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

inline bool HaveTmux() { return Spawn({"tmux", "-V"}) == 0; }

// The non-blank lines of a pane, trailing blanks cut.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    l = l.substr(0, l.find_last_not_of(' ') + 1);
    if (!l.empty()) lines.push_back(l);
  }
  return lines;
}

class Pane {
 public:
  explicit Pane(const std::string& socket) : socket_(socket) {}
  ~Pane() { Spawn({"tmux", "-L", socket_, "kill-server"}); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  // The pane runs `command` through sh -c in `dir`.
  bool Start(const std::string& dir, const std::string& command) {
    return Spawn({"tmux", "-L", socket_, "new-session", "-d", "-x", "100", "-y", "30", "-c", dir, "-s", "run",
                  command}) == 0;
  }
  std::string Capture() {
    std::string pane;
    Spawn({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "run"}, &pane);
    return pane;
  }
  // Waits (up to 10 s) for `text` in the pane; the pane as it then stands.
  std::string WaitFor(const std::string& text) {
    std::string pane;
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pane = Capture();
      if (pane.find(text) != std::string::npos) break;
    }
    return pane;
  }
  // Typed as it stands, then Enter. tmux takes an argument's closing ";" for
  // the end of its command unless it is escaped.
  void TypeLine(const std::string& text) {
    std::string literal = text;
    if (!literal.empty() && literal.back() == ';') literal.insert(literal.size() - 1, "\\");
    if (!literal.empty()) Spawn({"tmux", "-L", socket_, "send-keys", "-t", "run", "-l", literal});
    Keys("Enter");
  }
  void Keys(const std::string& key) { Spawn({"tmux", "-L", socket_, "send-keys", "-t", "run", key}); }
  void KillSession() { Spawn({"tmux", "-L", socket_, "kill-session", "-t", "run"}); }

 private:
  std::string socket_;
};

}  // namespace ttypane
