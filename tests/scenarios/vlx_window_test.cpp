// The vlx executable in a real window: a private Xvfb, the program started
// as a user starts it, an Alt key sent to its window, and a screenshot of the
// window that must show the menu bar.
#include <gtest/gtest.h>

#ifdef VLX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/xvfb.h"
#include "formrt/fields.h"
#include "platform/video.h"
#include "routines/numfmt.h"
#include "scenarios/wholejob_script.h"

namespace {

#ifdef VLX_HAVE_X11

constexpr const char* kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};

// The window may be replaced once while the program sets up its renderer
// (SDL can recreate it); a request to the old one must not end the test.
int g_x_error = 0;
int NoteXError(Display*, XErrorEvent* e) {
  g_x_error = e->error_code;
  return 0;
}
bool TakeXError() { return std::exchange(g_x_error, 0) != 0; }

struct Screenshot;

class VlxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* xvfb = nullptr;
    for (const char* p : kXvfbPaths)
      if (access(p, X_OK) == 0) xvfb = p;
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    char tmpl[] = "/tmp/vlxwin-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ / "c");
    std::filesystem::create_directories(dir_ / "prog");
    display_ = testxvfb::Start(xvfb, server_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    display_ = ":" + display_;
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    // The window takes a first SIGTERM as a close request and asks for a
    // second; the test has no work to lose.
    if (vlx_ > 0) {
      kill(vlx_, SIGKILL);
      waitpid(vlx_, nullptr, 0);
    }
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // The program's standard output and error go to out.txt and err.txt.
  void StartVlx(const char* adapter = nullptr) {
    vlx_ = fork();
    ASSERT_GE(vlx_, 0);
    if (vlx_ == 0) {
      int out = open((dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) dup2(out, 1);
      if (err >= 0) dup2(err, 2);
      if (adapter) setenv("PC_ADAPTER", adapter, 1);
      if (chdir((dir_ / "c").c_str()) != 0) _exit(126);
      setenv("DISPLAY", display_.c_str(), 1);
      setenv("PC_FRONTEND", "sdl", 1);
      setenv("PC_PROGRAM_DIR", (dir_ / "prog").c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("SDL_RENDER_DRIVER", "software", 1);
      execl(VLX_EXE, VLX_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  Window FindWindow(Window w) {
    char* name = nullptr;
    if (XFetchName(x_, w, &name) && name) {
      bool ours = std::strstr(name, "VLX") != nullptr;
      XFree(name);
      if (ours) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(x_, w, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = FindWindow(kids[i]);
    if (kids) XFree(kids);
    return found;
  }

  void SendKey(Window w, KeySym sym, bool down) {
    XKeyEvent e{};
    e.type = down ? KeyPress : KeyRelease;
    e.display = x_;
    e.window = w;
    e.root = DefaultRootWindow(x_);
    e.time = CurrentTime;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(x_, sym);
    XSendEvent(x_, w, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XSync(x_, False);
  }

  // Waits for the program to end; its exit status, or -1 when it did not.
  int WaitForEnd() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(vlx_, &status, WNOHANG) == vlx_) {
        vlx_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  std::string Slurp(const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The program's window once it is there (0 when it did not come).
  Window WaitForWindow();
  // Screenshots until the drawing palette shows; its cell area's corner.
  bool WaitForPalette(Window& w, Screenshot& shot, int& x, int& y);

  // Runs xdotool with args against the private server: real X input, as a
  // user's pointer and keyboard give it. False when it failed.
  bool Xdotool(std::vector<std::string> args) {
    pid_t p = fork();
    if (p < 0) return false;
    if (p == 0) {
      setenv("DISPLAY", display_.c_str(), 1);
      std::vector<char*> argv;
      static char name[] = "xdotool";
      argv.push_back(name);
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("xdotool", argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(p, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::filesystem::path dir_;
  std::string display_;
  pid_t server_ = -1, vlx_ = -1;
  Display* x_ = nullptr;
};

// A screenshot of the window, read as the 640-pixel picture it shows.
struct Screenshot {
  XImage* image = nullptr;
  int sx = 1, sy = 1;
  ~Screenshot() {
    if (image) XDestroyImage(image);
  }
  uint32_t At(int x, int y) const {
    return uint32_t(XGetPixel(image, x * sx + sx / 2, y * sy + sy / 2)) & 0xFFFFFF;
  }
  // The text of len cells from column col (from 1) at pixel row y, in ink
  // (black unless named); '?' for a cell that is no glyph of the 8 x 16 font.
  std::string Text(int y, int col, int len, uint32_t ink = 0) const {
    const uint8_t* font = pc::RomFont(16);
    std::string out;
    for (int i = 0; i < len; ++i) {
      char found = '?';
      for (int g = 32; g < 127 && found == '?'; ++g) {
        bool same = true;
        for (int r = 0; r < 14 && same; ++r)
          for (int b = 0; b < 8 && same; ++b) {
            bool inked = At((col - 1 + i) * 8 + b, y + r) == ink;
            same = inked == ((font[g * 16 + r] & (0x80 >> b)) != 0);
          }
        if (same) found = char(g);
      }
      out += found;
    }
    return out;
  }
};

constexpr uint32_t kGrey = 0xAAAAAA;
constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kWhite = 0xFFFFFF;

// Each phase gets its own time: under a loaded machine (the whole suite runs
// in parallel, once with sanitizers) a window can take a while.
std::chrono::steady_clock::time_point Deadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(40);
}

// The window's picture into shot; false while the window is not (yet) there
// at its full size, or was replaced (w is then looked up again).
bool Grab(Display* x, Window& w, Screenshot& shot, const std::function<Window()>& find) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, w, &a) || TakeXError()) {
    w = find();
    return false;
  }
  if (a.width < 640 || a.height < 480) return false;
  if (shot.image) XDestroyImage(shot.image);
  shot.image = XGetImage(x, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  if (!shot.image || TakeXError()) {
    shot.image = nullptr;
    return false;
  }
  shot.sx = a.width / 640;
  shot.sy = a.height / 480;
  return true;
}

// The drawing palette's cell area (its top-left corner) as the shot shows
// it: the blue cell starts a pixel right of the grid line one cell right of
// the corner, and a pixel below the corner.
bool FindPalette(const Screenshot& shot, int& x, int& y) {
  for (int yy = 0; yy < 480; ++yy)
    for (int xx = 0; xx < 640; ++xx)
      if (shot.At(xx, yy) == kBlue && shot.At(xx + 34, yy + 16) == kBlue && shot.At(xx - 1, yy) == 0) {
        x = xx - 37;
        y = yy - 1;
        return true;
      }
  return false;
}

void KeepShot(const Screenshot& shot, const std::string& name);

Window VlxWindow::WaitForWindow() {
  Window w = 0;
  auto until = Deadline();
  while (!w && std::chrono::steady_clock::now() < until) {
    w = FindWindow(DefaultRootWindow(x_));
    if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return w;
}

bool VlxWindow::WaitForPalette(Window& w, Screenshot& shot, int& x, int& y) {
  auto until = Deadline();
  while (std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (Grab(x_, w, shot, [&] { return FindWindow(DefaultRootWindow(x_)); }) && FindPalette(shot, x, y))
      return true;
  }
  KeepShot(shot, "no-palette");
  return false;
}

// A PPM of the shot in the folder VLX_WINDOW_SHOTS names, for a person to look at.
void KeepShot(const Screenshot& shot, const std::string& name) {
  const char* dir = getenv("VLX_WINDOW_SHOTS");
  if (!dir || !shot.image) return;
  std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n640 480\n255\n";
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t c = shot.At(x, y);
      out << char(c >> 16) << char(c >> 8) << char(c);
    }
}

TEST_F(VlxWindow, ShowsTheMenuBarOpensFileAndExits) {
  x_ = XOpenDisplay(display_.c_str());
  ASSERT_NE(x_, nullptr);
  XSetErrorHandler(NoteXError);
  StartVlx();
  auto deadline = Deadline;
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u) << "no window";
  Screenshot shot;
  int px = 0, py = 0;
  ASSERT_TRUE(WaitForPalette(w, shot, px, py)) << "no drawing palette after the start";

  // Esc closes the palette, then Alt is sent until the bar shows.
  SendKey(w, XK_Escape, true);
  SendKey(w, XK_Escape, false);
  bool bar = false;
  auto until = deadline();
  while (!bar && std::chrono::steady_clock::now() < until) {
    SendKey(w, XK_Alt_L, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!Grab(x_, w, shot, [&] { return FindWindow(DefaultRootWindow(x_)); })) continue;
    bar = shot.At(4, 2) == kGrey;
  }
  ASSERT_TRUE(bar) << "no menu bar on the screen";
  EXPECT_EQ(shot.Text(0, 10, 4), "Edit");
  EXPECT_EQ(shot.Text(0, 16, 4), "Draw");
  EXPECT_EQ(shot.Text(0, 22, 8), "Settings");
  EXPECT_EQ(shot.Text(0, 32, 14), "Compose Fields");
  EXPECT_EQ(shot.At(200, 16), 0u) << "the line under the bar";
  EXPECT_EQ(shot.At(400, 8), 0u) << "the canvas beside the bar";

  // F opens the File menu; X (Exit Program) ends the program, which writes
  // VLX.CNF into its own directory.
  SendKey(w, XK_f, true);
  SendKey(w, XK_f, false);
  SendKey(w, XK_Alt_L, false);
  bool menu = false;
  until = deadline();
  while (!menu && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (shot.image) XDestroyImage(shot.image);
    shot.image = XGetImage(x_, w, 0, 0, unsigned(640 * shot.sx), unsigned(480 * shot.sy), AllPlanes, ZPixmap);
    ASSERT_NE(shot.image, nullptr);
    menu = shot.Text(2 * 16 + 1, 5, 7) == "Open...";
  }
  ASSERT_TRUE(menu) << "no File menu";
  EXPECT_EQ(shot.Text(12 * 16 + 1, 5, 12), "Exit Program");
  SendKey(w, XK_x, true);
  SendKey(w, XK_x, false);
  EXPECT_EQ(WaitForEnd(), 0);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "prog" / "VLX.CNF"), 3 * 5 + 64u);
}

TEST_F(VlxWindow, ARefusedDisplayLeavesItsTextOnTheTerminalAndFails) {
  StartVlx("cga");
  EXPECT_EQ(WaitForEnd(), 1);
  EXPECT_EQ(Slurp("out.txt"), "Sorry, this program is for EGA and VGA color monitors only.\n");
  EXPECT_NE(Slurp("err.txt").find("needs an EGA or VGA colour display"), std::string::npos) << Slurp("err.txt");
}

// The palette as the program starts, then a box drawn with the pointer: the
// Box tool picked in the palette, one corner clicked, the other clicked, all
// through the X server's own input as a user's mouse gives it.
TEST_F(VlxWindow, PaletteAtStartAndABoxDrawnWithTheMouse) {
  if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  x_ = XOpenDisplay(display_.c_str());
  ASSERT_NE(x_, nullptr);
  XSetErrorHandler(NoteXError);
  StartVlx();
  Window w = WaitForWindow();
  ASSERT_NE(w, 0u) << "no window";
  Screenshot shot;
  int px = 0, py = 0;
  ASSERT_TRUE(WaitForPalette(w, shot, px, py)) << "no drawing palette after the start";
  KeepShot(shot, "palette");
  auto at = [&](int x, int y) {
    return std::vector<std::string>{"mousemove", "--window", std::to_string(w), std::to_string(x * shot.sx + shot.sx / 2),
                                    std::to_string(y * shot.sy + shot.sy / 2)};
  };
  // The pointer out of the way, then the 16 colour cells in order, the tool
  // rows on the grey face.
  ASSERT_TRUE(Xdotool(at(630, 470)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Grab(x_, w, shot, [&] { return FindWindow(DefaultRootWindow(x_)); }));
  // Dark grey as the DAC's standard colours hold it.
  const uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x717171, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(shot.At(px + (k % 8) * 36 + 18, py + (k / 8) * 18 + 9), kColours[k]) << "colour cell " << k;
  EXPECT_EQ(shot.At(px + 36 + 3, py + 36 + 3), kGrey) << "the Box tool's cell";
  auto click = [&](int x, int y) {
    ASSERT_TRUE(Xdotool(at(x, y)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  // The corners lie on the snap grid (8 across, a cell height down), where
  // the program starts with snap on.
  click(px + 36 + 18, py + 36 + 13);   // the Box tool
  click(304, 304);
  ASSERT_TRUE(Xdotool(at(352, 344)));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  click(400, 384);

  bool drawn = false;
  auto until = Deadline();
  while (!drawn && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (!Grab(x_, w, shot, [&] { return FindWindow(DefaultRootWindow(x_)); })) continue;
    drawn = shot.At(352, 304) == kWhite && shot.At(352, 384) == kWhite && shot.At(304, 344) == kWhite &&
            shot.At(400, 344) == kWhite;
  }
  KeepShot(shot, "box");
  ASSERT_TRUE(drawn) << "no box outline from (304, 304) to (400, 384)";
  EXPECT_EQ(shot.At(352, 344), 0u) << "an outline, not a filled box";
  EXPECT_EQ(shot.At(352, 303), 0u);
  EXPECT_EQ(shot.At(352, 385), 0u);
  int found_x = 0, found_y = 0;
  EXPECT_FALSE(FindPalette(shot, found_x, found_y)) << "the palette closed before the tool drew";
}

// ----- The whole job through real X input ---------------------------------

// A script's key name as X names the key: letters and digits as themselves,
// F1 to F12, the rest from the table; "" for a name it does not know.
std::string KeySym(const std::string& name) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"esc", "Escape"},     {"enter", "Return"}, {"tab", "Tab"},         {"space", "space"},
      {"backspace", "BackSpace"}, {"del", "Delete"}, {"ins", "Insert"}, {"home", "Home"},
      {"end", "End"},        {"pgup", "Prior"},   {"pgdn", "Next"},       {"up", "Up"},
      {"down", "Down"},      {"left", "Left"},    {"right", "Right"},     {"alt", "Alt_L"},
      {"ctrl", "Control_L"}, {"shift", "Shift_L"}};
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) return lower;
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' &&
      lower.find_first_not_of("0123456789", 1) == std::string::npos) {
    int n = std::stoi(lower.substr(1));
    if (n >= 1 && n <= 12) return "F" + std::to_string(n);
  }
  for (const auto& [script, x] : kNames)
    if (lower == script) return x;
  return "";
}

// "Alt+C" as xdotool names the chord ("Alt_L+c"); "" when a part is unknown.
std::string Chord(const std::string& spec) {
  std::string out;
  size_t from = 0;
  for (;;) {
    size_t plus = spec.find('+', from);
    std::string sym = KeySym(spec.substr(from, plus == std::string::npos ? plus : plus - from));
    if (sym.empty()) return "";
    out += (out.empty() ? "" : "+") + sym;
    if (plus == std::string::npos) return out;
    from = plus + 1;
  }
}

// X's number for a script's button name; 0 for none.
int XButton(const std::string& name) {
  return name == "left" ? 1 : name == "middle" ? 2 : name == "right" ? 3 : 0;
}

// The whole-job script played on the program in its window: each step the
// user's own, through xdotool, with time for the program to answer.
class VlxWindowJob : public VlxWindow {
 protected:
  void SetUp() override {
    VlxWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr);
    XSetErrorHandler(NoteXError);
  }

  // VLX started, its window found and the palette it opens at start shown:
  // the program is ready for the script's first step.
  void Start() {
    StartVlx();
    w_ = WaitForWindow();
    ASSERT_NE(w_, 0u) << "no window";
    Screenshot shot;
    int px = 0, py = 0;
    ASSERT_TRUE(WaitForPalette(w_, shot, px, py)) << "no drawing palette after the start";
    sx_ = shot.sx;
    sy_ = shot.sy;
    pointer_ = {320, 240};   // the driver's centre until the X pointer moves
    // Keys go where the X focus is; without a window manager nobody else
    // gives it to the window.
    Xdotool({"windowfocus", "--sync", std::to_string(w_)});
  }

  // The program's CPU time so far in clock ticks, and whether it is asleep
  // (not running nor waiting for a CPU); -1 once it has ended.
  long CpuTicks(bool& asleep) {
    std::ifstream in("/proc/" + std::to_string(vlx_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string state, skip;
    rest >> state;
    if (state == "Z" || state == "X") return -1;
    asleep = state == "S";
    for (int i = 0; i < 10; ++i) rest >> skip;   // fields 4 to 13
    long user = 0, sys = 0;
    rest >> user >> sys;
    return user + sys;
  }

  // Waits until the program has answered the last step: it idles (asleep
  // waiting for input, using next to no CPU) at several looks in a row, or
  // it has ended. A program starved of CPU on a loaded machine is not
  // asleep, so the wait stretches with the load. False when the program
  // never came to rest.
  bool Settle() {
    constexpr auto kSample = std::chrono::milliseconds(40);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::this_thread::sleep_for(kSample);
    bool asleep = false;
    long last = CpuTicks(asleep);
    int quiet = 0;
    while (last >= 0 && quiet < 3 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(kSample);
      long now = CpuTicks(asleep);
      quiet = now >= 0 && asleep && now - last <= 1 ? quiet + 1 : 0;
      last = now;
    }
    return last < 0 || quiet >= 3;
  }

  // xdotool's move to picture pixel (x, y), where the pointer then is.
  std::vector<std::string> At(int x, int y) {
    pointer_ = {x, y};
    return {"mousemove", "--window", std::to_string(w_), std::to_string(x * sx_ + sx_ / 2),
            std::to_string(y * sy_ + sy_ / 2)};
  }

  // One line of the script as the user's hand gives it; false, with the
  // reason noted, for a line that cannot be played.
  bool Play(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) return true;
    const std::string& op = w[0];
    auto fail = [&](const char* why) {
      ADD_FAILURE() << why << ": " << line;
      return false;
    };
    std::vector<std::string> args;
    if (op == "press" && w.size() == 2) {
      std::string chord = Chord(w[1]);
      if (chord.empty()) return fail("no X key");
      args = {"key", chord};
    } else if ((op == "down" || op == "up") && w.size() == 2) {
      std::string sym = KeySym(w[1]);
      if (sym.empty()) return fail("no X key");
      args = {op == "down" ? "keydown" : "keyup", sym};
    } else if (op == "type") {
      size_t open = line.find('"'), close = line.rfind('"');
      if (open == std::string::npos || close <= open) return fail("no quoted text");
      args = {"type", line.substr(open + 1, close - open - 1)};
    } else if (op == "move" && w.size() == 3) {
      args = At(std::stoi(w[1]), std::stoi(w[2]));
    } else if (op == "click" && (w.size() == 2 || w.size() == 4)) {
      int b = XButton(w[1]);
      if (!b) return fail("no X button");
      if (w.size() == 4) args = At(std::stoi(w[2]), std::stoi(w[3]));
      args.insert(args.end(), {"click", std::to_string(b)});
    } else if ((op == "mousedown" || op == "mouseup") && w.size() == 2) {
      int b = XButton(w[1]);
      if (!b) return fail("no X button");
      args = {op, std::to_string(b)};
    } else if (op == "wait" && w.size() == 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(55) * std::stoi(w[1]));
      return Settle() || fail("the program did not come to rest");
    } else if (op == "shot" && w.size() == 2) {
      if (!Settle()) return fail("the program did not come to rest");
      auto shot = std::make_unique<Screenshot>();
      if (!Grab(x_, w_, *shot, [&] { return FindWindow(DefaultRootWindow(x_)); })) return fail("no picture");
      KeepShot(*shot, w[1]);
      shots_[w[1]] = std::move(shot);
      pointers_[w[1]] = pointer_;
      return true;
    } else {
      return fail("a step the window run does not know");
    }
    if (!Xdotool(args)) return fail("xdotool failed");
    return Settle() || fail("the program did not come to rest");
  }

  bool PlayAll(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
      if (!Play(line)) return false;
    return true;
  }

  const Screenshot& Shot(const std::string& name) {
    static const Screenshot kNone;
    auto it = shots_.find(name);
    if (it == shots_.end()) {
      ADD_FAILURE() << "no shot " << name;
      return kNone;
    }
    return *it->second;
  }

  // The same steps played headless by the same executable, in a folder of
  // their own: the run's exit status (-1 when it did not end).
  int RunHeadless(const std::string& script) {
    const auto root = dir_ / "headless";
    for (const char* sub : {"c", "prog", "shots"}) std::filesystem::create_directories(root / sub);
    {
      std::ofstream out(root / "job.txt", std::ios::binary);
      out << script;
    }
    pid_t p = fork();
    if (p < 0) return -1;
    if (p == 0) {
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      if (chdir((root / "c").c_str()) != 0) _exit(126);
      setenv("PC_FRONTEND", "headless", 1);
      setenv("PC_SCRIPT", (root / "job.txt").c_str(), 1);
      setenv("PC_SHOTS", (root / "shots").c_str(), 1);
      setenv("PC_PROGRAM_DIR", (root / "prog").c_str(), 1);
      execl(VLX_EXE, VLX_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (waitpid(p, &status, 0) != p) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The headless run's shot of a step, as RGB pixels through its own
  // palette and DAC (empty when there is none).
  std::vector<uint32_t> HeadlessShot(const std::string& name) {
    pc::RawDump d;
    if (!pc::ReadRawDump((dir_ / "headless" / "shots" / (name + ".raw")).string(), d) || d.width != 640 ||
        d.height != 480 || d.layout != pc::Layout::Planar)
      return {};
    if (d.data.size() < 4 * 0x10000u) return {};
    auto six = [](uint8_t v) { return uint32_t((v << 2) | (v >> 4)); };
    std::vector<uint32_t> out;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        int value = 0;
        for (int p = 0; p < 4; ++p) value |= (d.data[size_t(p) * 0x10000 + size_t(y * 80 + x / 8)] >> (7 - (x & 7)) & 1) << p;
        int dac = d.palette[value] & 0x3F;
        out.push_back(six(d.dac[dac * 3]) << 16 | six(d.dac[dac * 3 + 1]) << 8 | six(d.dac[dac * 3 + 2]));
      }
    return out;
  }

  Window w_ = 0;
  int sx_ = 1, sy_ = 1;
  std::pair<int, int> pointer_{320, 240};
  std::map<std::string, std::unique_ptr<Screenshot>> shots_;
  std::map<std::string, std::pair<int, int>> pointers_;   // where the pointer was at each shot
};

// The box (x0, y0, x1, y1) round the pixels where the window's shot and the
// headless one differ, outside the square the pointer may cover (the
// headless picture has none); x1 < 0 when they agree.
std::array<int, 4> Disagreement(const Screenshot& win, const std::vector<uint32_t>& headless,
                                std::pair<int, int> pointer) {
  std::array<int, 4> box{640, 480, -1, -1};
  if (!win.image || headless.size() != 640u * 480u) return {0, 0, 639, 479};
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (std::abs(x - pointer.first) <= 16 && std::abs(y - pointer.second) <= 16) continue;
      if (win.At(x, y) == headless[size_t(y) * 640 + size_t(x)]) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  return box;
}

// Pixels that differ between two shots of the same picture, outside the
// mouse pointer's square at each of the given places.
int Differences(const Screenshot& a, const Screenshot& b, const std::vector<std::pair<int, int>>& pointers) {
  if (!a.image || !b.image) return -1;
  int n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool pointer = false;
      for (auto [px, py] : pointers) pointer = pointer || (std::abs(x - px) <= 16 && std::abs(y - py) <= 16);
      if (!pointer && a.At(x, y) != b.At(x, y)) ++n;
    }
  return n;
}

TEST_F(VlxWindowJob, TheWholeJobThroughRealXInput) {
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(PlayAll(wholejob::DrawAndDefine() + wholejob::kSaveAsForm1 + wholejob::kExit));
  ASSERT_EQ(WaitForEnd(), 0) << "the first run did not end";

  // The picture and the form beside it, as the headless run writes them.
  ASSERT_TRUE(std::filesystem::exists(dir_ / "c" / "FORM1.PCX"));
  const std::string frm = Slurp("c/FORM1.FRM");
  ASSERT_GT(frm.size(), 4 * formrt::kFieldInfoSize) << "a header, three fields and the formula";
  EXPECT_NE(frm.find("USDATE + 1"), std::string::npos) << "the formula is kept with the form";
  const auto* bytes = reinterpret_cast<const uint8_t*>(frm.data());
  EXPECT_EQ(formrt::UnpackFieldInfo(bytes).Fields, 3);
  const int types[] = {formrt::kString, formrt::kUSDate, formrt::kDouble};
  for (int e = 1; e <= 3; ++e)
    EXPECT_EQ(formrt::UnpackFieldInfo(bytes + e * formrt::kFieldInfoSize).FType, types[e - 1]) << e;

  // The panel's grey face with its light top edge, and the white box inside.
  const Screenshot& drawn = Shot("job-drawn");
  ASSERT_NE(drawn.image, nullptr);
  EXPECT_EQ(drawn.At(300, 240), kGrey);
  bool edge = false;
  for (int y = 44; y <= 52; ++y) edge = edge || drawn.At(300, y) == kWhite;
  EXPECT_TRUE(edge) << "the panel's light top edge";
  EXPECT_EQ(drawn.At(300, 80), kWhite) << "the box's top";
  EXPECT_EQ(drawn.At(96, 240), kWhite) << "the box's left side";
  EXPECT_EQ(drawn.At(30, 240), 0u) << "outside the panel";

  // A new start: FORM1 opened and tried.
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(PlayAll(wholejob::kOpenForm1 + wholejob::Try() + wholejob::kExit));
  EXPECT_EQ(WaitForEnd(), 0) << "the second run did not end";
  EXPECT_EQ(Differences(Shot("job-opened"), Shot("job-defined"), {pointers_["job-opened"], pointers_["job-defined"]}), 0)
      << "the picture comes back as it was drawn";

  // What was typed, and the formula's result once the date was left.
  const Screenshot& tried = Shot("job-tried");
  ASSERT_NE(tried.image, nullptr);
  EXPECT_EQ(tried.Text(6 * 16, 15, 5, kWhite), "Hello");
  EXPECT_EQ(tried.Text(8 * 16, 15, 10, kWhite), "12-31-1999");
  const int result = routines::DateToDays("12-31-1999") + 1;
  const std::string low = std::to_string(result % 1000);
  const std::string shown = std::to_string(result / 1000) + "," + std::string(3 - low.size(), '0') + low;
  const std::string row = tried.Text(10 * 16, 1, 80, kWhite);
  EXPECT_NE(row.find(" " + shown), std::string::npos) << row;

  // Esc gives the picture back as it was before the trial.
  EXPECT_EQ(Differences(Shot("job-back"), Shot("job-opened"), {pointers_["job-back"], pointers_["job-opened"]}), 0);

  // Real X input gives what the headless run gives, shot for shot; only a
  // blinking text cursor may be on in one and off in the other.
  ASSERT_EQ(RunHeadless(wholejob::DrawAndDefine() + wholejob::kSaveAsForm1 + wholejob::kExit), 0);
  ASSERT_EQ(RunHeadless(wholejob::kOpenForm1 + wholejob::Try() + wholejob::kExit), 0);
  for (const char* name : {"job-drawn", "job-defined", "job-opened", "job-tried", "job-back"}) {
    auto box = Disagreement(Shot(name), HeadlessShot(name), pointers_[name]);
    EXPECT_TRUE(box[2] < 0 || (box[2] - box[0] < 8 && box[3] - box[1] < 16))
        << name << " differs from (" << box[0] << ", " << box[1] << ") to (" << box[2] << ", " << box[3] << ")";
  }
}

#else

TEST(VlxWindow, PaletteAtStartAndABoxDrawnWithTheMouse) { GTEST_SKIP() << "built without X11"; }

TEST(VlxWindow, ShowsTheMenuBarOpensFileAndExits) { GTEST_SKIP() << "built without X11"; }
TEST(VlxWindow, ARefusedDisplayLeavesItsTextOnTheTerminalAndFails) { GTEST_SKIP() << "built without X11"; }
TEST(VlxWindowJob, TheWholeJobThroughRealXInput) { GTEST_SKIP() << "built without X11"; }

#endif

}  // namespace
