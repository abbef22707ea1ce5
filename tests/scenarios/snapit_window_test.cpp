// SNAPIT in a real window under a private Xvfb, as a user works: the snapit
// executable's prompt, VLX started from it, a box drawn with the mouse,
// Alt-S and a name typed on the X server's keyboard; the file must hold
// what the window showed.
#include <gtest/gtest.h>

#ifdef VLX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif
#include <fcntl.h>
#include <signal.h>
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

#include "capture/snapit_fixture.h"
#include "common/xvfb.h"
#include "common/xwindow.h"

namespace {

#ifdef VLX_HAVE_X11

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class SnapitWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* xvfb = "/usr/bin/Xvfb";
    if (access(xvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    char tmpl[] = "/tmp/snapwin-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "c");
    fs::create_directories(dir_ / "prog");
    for (const auto& f : fs::directory_iterator(VLX_PROGRAM_ASSETS))
      fs::copy_file(f.path(), dir_ / "prog" / f.path().filename());
    display_ = testxvfb::Start(xvfb, server_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    display_ = ":" + display_;
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr);
    XSetErrorHandler(IgnoreXError);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    if (program_ > 0) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
    }
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  void Start() {
    program_ = fork();
    ASSERT_GE(program_, 0);
    if (program_ == 0) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 1);
      // What the program says on the way out (a sanitizer's report among it)
      // is shown when the test fails.
      int err = open((dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      if (chdir((dir_ / "c").c_str()) != 0) _exit(126);
      setenv("DISPLAY", display_.c_str(), 1);
      setenv("PC_FRONTEND", "sdl", 1);
      setenv("PC_PROGRAM_DIR", (dir_ / "prog").c_str(), 1);
      setenv("PC_SCALE", "1", 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("SDL_RENDER_DRIVER", "software", 1);
      execl(SNAPIT_EXE, SNAPIT_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // Whether the program still runs, and what it wrote to its standard error.
  std::string ProgramSaid() {
    int status = 0;
    std::string said = waitpid(program_, &status, WNOHANG) == program_ ? "the program ended\n" : "";
    std::ifstream in(dir_ / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return said + text.str();
  }

  bool Xdotool(std::vector<std::string> args) { return testxwindow::Xdotool(display_, std::move(args)); }
  static void Pause(int ms = 300) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // The window's 640 x 480 picture as 0xRRGGBB, empty while it is not there.
  std::vector<uint32_t> Grab(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_, w, &a) || a.width < 640 || a.height < 480) return {};
    XImage* img = XGetImage(x_, w, 0, 0, 640, 480, AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<uint32_t> px(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) px[size_t(y * 640 + x)] = uint32_t(XGetPixel(img, x, y)) & 0xFFFFFF;
    XDestroyImage(img);
    return px;
  }

  // Waits until the picture passes the test; the last picture.
  std::vector<uint32_t> WaitFor(Window w, const std::function<bool(const std::vector<uint32_t>&)>& ok) {
    auto until = Clock::now() + std::chrono::seconds(40);
    std::vector<uint32_t> px;
    while (Clock::now() < until) {
      px = Grab(w);
      if (!px.empty() && ok(px)) return px;
      Pause(100);
    }
    return px;
  }

  std::vector<std::string> At(Window w, int x, int y) {
    return {"mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y)};
  }
  void Click(Window w, int x, int y) {
    ASSERT_TRUE(Xdotool(At(w, x, y)));
    Pause();
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    Pause();
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    Pause();
  }

  fs::path dir_;
  std::string display_;
  pid_t server_ = -1, program_ = -1;
  Display* x_ = nullptr;
};

TEST_F(SnapitWindow, AltSOverVlxWritesWhatTheWindowShows) {
  Start();
  Window w = 0;
  for (auto until = Clock::now() + std::chrono::seconds(40); !w && Clock::now() < until; Pause(100))
    w = testxwindow::FindWindow(x_, DefaultRootWindow(x_), "COMMAND");
  ASSERT_NE(w, 0u) << "no window";
  Pause(2000);   // the command processor's prompt, SNAPIT resident
  // The window found first can be one SDL replaces as it sets up its
  // renderer on a loaded machine: the one with the title by then is used.
  w = testxwindow::FindWindow(x_, DefaultRootWindow(x_), "COMMAND");
  ASSERT_TRUE(w && Xdotool({"windowfocus", "--sync", std::to_string(w)})) << ProgramSaid();
  ASSERT_TRUE(Xdotool({"type", "--delay", "120", "vlx"}));
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  // VLX opens with its drawing palette (blue cells on grey); Esc closes it.
  auto palette = [](const std::vector<uint32_t>& px) {
    int blue = 0;
    for (uint32_t c : px) blue += c == 0x0000AA;
    return blue > 200;
  };
  ASSERT_TRUE(palette(WaitFor(w, palette))) << "VLX did not start";
  Pause(500);
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  Pause(500);
  // A filled box: the palette on a right click at (300, 200), colour 12 and
  // the filled-box tool in it, then two corners.
  ASSERT_TRUE(Xdotool(At(w, 300, 200)));
  Pause();
  ASSERT_TRUE(Xdotool({"mousedown", "3"}));
  Pause();
  ASSERT_TRUE(Xdotool({"mouseup", "3"}));
  ASSERT_TRUE(palette(WaitFor(w, palette))) << "no palette on the right button";
  Pause(500);
  Click(w, 342, 227);
  Click(w, 306, 249);
  Click(w, 104, 296);
  Click(w, 400, 416);
  ASSERT_TRUE(Xdotool(At(w, 600, 100)));
  auto box = [](const std::vector<uint32_t>& px) { return px[size_t(350 * 640 + 250)] == 0xFF5555; };
  ASSERT_TRUE(box(WaitFor(w, box))) << "no box drawn";
  Pause(500);

  // Alt-S, the name, Enter.
  ASSERT_TRUE(Xdotool({"keydown", "alt"}));
  Pause(200);
  ASSERT_TRUE(Xdotool({"key", "s"}));
  Pause(200);
  ASSERT_TRUE(Xdotool({"keyup", "alt"}));
  Pause(800);
  ASSERT_TRUE(Xdotool({"type", "--delay", "120", "winshot"}));
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  fs::path file = dir_ / "c" / "WINSHOT.PCX";
  for (auto until = Clock::now() + std::chrono::seconds(40); !fs::exists(file) && Clock::now() < until; Pause(100)) {
  }
  ASSERT_TRUE(fs::exists(file)) << "no file";
  Pause(1000);
  std::vector<uint32_t> shown = Grab(w);
  ASSERT_FALSE(shown.empty());

  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  snaptest::Bytes f(s.begin(), s.end()), planes;
  ASSERT_TRUE(snaptest::DecodePlanar(f, 640, 480, planes));
  // Each pixel's colour as the file's map gives it, against the window's
  // (8-bit levels from the DAC's 6 bits; the pointer's corner left out).
  int bad = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (x >= 590 && x < 620 && y >= 90 && y < 130) continue;
      int c = 0;
      for (int p = 0; p < 4; ++p) c |= ((planes[size_t(p * 38400 + y * 80 + x / 8)] >> (7 - x % 8)) & 1) << p;
      uint32_t got = shown[size_t(y * 640 + x)];
      for (int k = 0; k < 3; ++k) {
        int want = f[size_t(16 + 3 * c + k)] / 4 * 255 / 63;
        int have = int(got >> (16 - 8 * k)) & 0xFF;
        if (std::abs(want - have) > 3) {
          ++bad;
          break;
        }
      }
    }
  EXPECT_EQ(bad, 0);
  EXPECT_TRUE(box(shown));
}

#else

TEST(SnapitWindow, AltSOverVlxWritesWhatTheWindowShows) { GTEST_SKIP() << "built without X11"; }

#endif

}  // namespace
