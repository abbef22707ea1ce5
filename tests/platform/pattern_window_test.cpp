// The drawing program in a real SDL window on a private Xvfb: a screenshot of
// the X display shows each screen's pattern at the window's scale, 350- and
// 200-line screens stretched to 4:3. Skipped only when Xvfb is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/xvfb.h"
#include "pattern_expect.h"
#include "pattern_program.h"

namespace {

constexpr const char* kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
constexpr const char* kXwdPaths[] = {"/usr/bin/xwd", "/usr/local/bin/xwd"};
constexpr auto kWindowDeadline = std::chrono::seconds(30);

const char* FirstExecutable(const char* const* paths, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (access(paths[i], X_OK) == 0) return paths[i];
  return nullptr;
}

// A window dump of xwd: the geometry of what was dumped and its pixels.
struct XwdImage {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xFFRRGGBB
};

uint32_t Be32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

int MaskShift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

// Reads the ZPixmap dumps an Xvfb of depth 24 gives: 32 or packed 24 bits a
// pixel (a root dump packs them, and its lines may be longer than the
// pixels); false (with why) for anything else. The header is big-endian
// whatever the pixels are.
bool ReadXwd(const std::string& path, XwdImage& img, std::string& why) {
  std::vector<uint8_t> d;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + got);
    std::fclose(f);
  }
  if (d.size() < 100) return why = "short dump", false;
  uint32_t h[25];
  for (int i = 0; i < 25; ++i) h[i] = Be32(d, size_t(i) * 4);
  const uint32_t header = h[0], format = h[2], width = h[4], height = h[5], byte_order = h[7],
                 bpp = h[11], line = h[12], visual = h[13], ncolors = h[19];
  if (format != 2 || (bpp != 24 && bpp != 32) || width == 0 || height == 0 || width > 8192 ||
      height > 8192)
    return why = "not a 24-bit colour ZPixmap dump", false;
  const size_t step = bpp / 8;
  if (line < width * step) return why = "lines shorter than the pixels", false;
  const size_t cmap = header, pixels = size_t(header) + size_t(ncolors) * 12;
  if (d.size() < pixels + size_t(line) * height) return why = "truncated dump", false;
  const uint32_t masks[3] = {h[14], h[15], h[16]};
  // A DirectColor visual looks each channel up in the colour map.
  bool direct = visual == 5 && ncolors >= 256;
  img.width = int(width);
  img.height = int(height);
  img.x = int(int32_t(h[22]));
  img.y = int(int32_t(h[23]));
  img.rgb.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      size_t at = pixels + size_t(y) * line + size_t(x) * step;
      uint32_t v = 0;
      for (size_t b = 0; b < step; ++b)
        v |= uint32_t(d[at + b]) << (8 * (byte_order ? step - 1 - b : b));
      uint32_t out = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        uint32_t level = (v & masks[c]) >> MaskShift(masks[c]) & 0xFF;
        if (direct) level = uint32_t(d[cmap + level * 12 + 4 + size_t(c) * 2]);  // high byte of the 16-bit entry
        out |= level << (16 - 8 * c);
      }
      img.rgb[size_t(y) * width + x] = out;
    }
  return true;
}

// Runs a program and waits for it; true when it exited with status 0.
bool RunQuiet(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program goes at once (SDL makes SIGTERM a close request, which the
// window only warns about); the server is asked first.
void Stop(pid_t& pid, int sig) {
  if (pid <= 0) return;
  kill(pid, sig);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

struct WindowCase {
  int mode;
  int scale;
};
void PrintTo(const WindowCase& c, std::ostream* os) {
  char text[32];
  std::snprintf(text, sizeof text, "mode %02Xh at scale %d", c.mode, c.scale);
  *os << text;
}

class PatternWindow : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    const char* xvfb = FirstExecutable(kXvfbPaths, std::size(kXvfbPaths));
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    xwd_ = FirstExecutable(kXwdPaths, std::size(kXwdPaths));
    ASSERT_NE(xwd_, nullptr) << "xwd is missing (x11-apps; tools/setup.sh --test installs it)";
    dir_ = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_window";
    mkdir(dir_.c_str(), 0755);
    std::string number = testxvfb::Start(xvfb, server_);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }

  void TearDown() override {
    Stop(program_, SIGKILL);
    Stop(server_, SIGTERM);
  }

  void StartProgram(int mode, int scale) {
    char mode_hex[8];
    std::snprintf(mode_hex, sizeof mode_hex, "%X", mode);
    std::string log = dir_ + "/program.log";
    program_ = fork();
    ASSERT_GE(program_, 0);
    if (program_ == 0) {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      if (chdir(dir_.c_str()) != 0) _exit(126);
      setenv("DISPLAY", display_.c_str(), 1);
      setenv("PC_FRONTEND", "sdl", 1);
      setenv("PC_SCALE", std::to_string(scale).c_str(), 1);
      setenv("PC_PROGRAM_DIR", dir_.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("SDL_RENDER_DRIVER", "software", 1);
      unsetenv("PC_SCRIPT");
      execl(VLX_PATTERN_PROGRAM, "pattern", mode_hex, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  bool ProgramGone() { return program_ > 0 && waitpid(program_, nullptr, WNOHANG) == program_; }

  std::string Log() {
    std::string text;
    if (FILE* f = std::fopen((dir_ + "/program.log").c_str(), "rb")) {
      char buf[512];
      size_t got;
      while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
      std::fclose(f);
    }
    return text;
  }

  const char* xwd_ = nullptr;
  std::string dir_, display_;
  pid_t server_ = -1, program_ = -1;
};

TEST_P(PatternWindow, TheScreenshotShowsThePatternAtTheWindowScale) {
  const WindowCase c = GetParam();
  const int w = pattern::PictureWidth(c.mode), h = pattern::PictureHeight(c.mode);
  const int win_w = w * c.scale, win_h = w * 3 / 4 * c.scale;
  StartProgram(c.mode, c.scale);
  const std::string win_dump = dir_ + "/window.xwd", root_dump = dir_ + "/root.xwd";

  // The window appears, takes the mode's size and shows the picture only
  // after the program has started: look until it is right or time is up.
  std::string last = "no window named " + std::string(pattern::kProgramName);
  bool shown = false;
  auto deadline = std::chrono::steady_clock::now() + kWindowDeadline;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    if (ProgramGone()) {
      program_ = -1;
      FAIL() << "the program ended: " << Log();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XwdImage win, root;
    std::string why;
    if (!RunQuiet({xwd_, "-display", display_, "-name", pattern::kProgramName, "-silent", "-out", win_dump}) ||
        !ReadXwd(win_dump, win, why))
      continue;
    if (win.width != win_w || win.height != win_h) {
      last = "window is " + std::to_string(win.width) + "x" + std::to_string(win.height);
      continue;
    }
    if (!RunQuiet({xwd_, "-display", display_, "-root", "-silent", "-out", root_dump}) ||
        !ReadXwd(root_dump, root, why)) {
      last = "no screenshot: " + why;
      continue;
    }
    if (win.x < 0 || win.y < 0 || win.x + win_w > root.width || win.y + win_h > root.height) {
      last = "window is off the screen";
      continue;
    }
    // Each picture pixel is a scale-wide block of window columns and a
    // stretched band of rows; look at the middle of each.
    int bad = 0;
    for (int py = 0; py < h; ++py) {
      int wy = win.y + (2 * py + 1) * win_h / (2 * h);
      for (int px = 0; px < w; ++px) {
        int wx = win.x + px * c.scale + c.scale / 2;
        uint32_t got = root.rgb[size_t(wy) * size_t(root.width) + size_t(wx)];
        uint32_t want = pattern::ExpectedColour(c.mode, px, py);
        if (got != want && bad++ == 0) {
          char text[128];
          std::snprintf(text, sizeof text, "picture pixel (%d,%d) shows %08X, want %08X", px, py, got, want);
          last = text;
        }
      }
    }
    if (bad == 0)
      shown = true;
    else
      last += " (" + std::to_string(bad) + " pixels wrong)";
  }
  EXPECT_TRUE(shown) << last;
}

// 640-wide screens at scale 1, 320-wide at 2; 350 and 200 lines stretch to
// 480, text's 720x400 to 720x540.
INSTANTIATE_TEST_SUITE_P(Screens, PatternWindow,
                         ::testing::Values(WindowCase{0x12, 1}, WindowCase{0x10, 1}, WindowCase{0x13, 2},
                                           WindowCase{0x04, 2}, WindowCase{0x03, 1}),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Mode%02X", info.param.mode);
                           return std::string(name);
                         });

}  // namespace
