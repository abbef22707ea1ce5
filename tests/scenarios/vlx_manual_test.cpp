// The worked script example of the user's manual, run as the manual says a
// user runs it: it must keep doing what the manual promises.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "designer/screen_text.h"
#include "platform/video.h"

namespace {

namespace fs = std::filesystem;

// The fenced block after the example marker.
std::string ManualExample() {
  std::ifstream in(VLX_MANUAL);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  size_t mark = text.find("<!-- example-script");
  // An unreadable manual gives an empty text and so ends here too; the empty result then fails the
  // caller's first check.
  if (mark == std::string::npos) return "";
  // The opening fence must have nothing after its three backticks; the 4 added below skips these
  // and the line break. A block holding the line "wait 1" comes back as that line with its line
  // break and without the fences.
  size_t open = text.find("```\n", mark);
  if (open == std::string::npos) return "";
  open += 4;
  size_t close = text.find("```", open);
  if (close == std::string::npos) return "";
  return text.substr(open, close - open);
}

TEST(Manual, TheWorkedScriptExampleDoesWhatTheManualSays) {
  std::string script = ManualExample();
  ASSERT_NE(script.find("shot file-menu"), std::string::npos) << "no example in " << VLX_MANUAL;
  char tmpl[] = "/tmp/vlxmanual-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  fs::create_directories(dir / "c");
  fs::create_directories(dir / "prog");
  std::ofstream(dir / "steps.txt") << script;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    if (chdir((dir / "c").c_str()) != 0) _exit(126);
    // Without PC_SHOTS the pictures are expected in the starting folder, where the checks below
    // look for them.
    unsetenv("PC_SHOTS");
    unsetenv("PC_ADAPTER");
    setenv("PC_FRONTEND", "headless", 1);
    setenv("PC_SCRIPT", (dir / "steps.txt").c_str(), 1);
    setenv("PC_PROGRAM_DIR", (dir / "prog").c_str(), 1);
    execl(VLX_EXE, VLX_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::exists(dir / "c" / "file-menu.png"));
  EXPECT_TRUE(fs::exists(dir / "prog" / "VLX.CNF"));
  pc::RawDump shot;
  ASSERT_TRUE(pc::ReadRawDump((dir / "c" / "file-menu.raw").string(), shot));
  auto planes = screentext::FromDump(shot);
  // The row is given in pixels: 12 * 16 + 1 = 193. Twelve characters from column 5 take in the
  // entire caption, in colour 0 with cells 16 pixels high.
  EXPECT_EQ(screentext::TextAt(planes, 12 * 16 + 1, 5, 12, 0, 16), "Exit Program") << "the File menu, whole";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
