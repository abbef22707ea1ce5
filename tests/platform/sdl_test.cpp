// The window on a real X server: a private Xvfb per test (skipped when Xvfb
// is not installed), so the checks see what a user would.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/xvfb.h"
#include "frontend.h"
#include "pc.h"
#include "private/frontend_parts.h"
#include "video.h"

namespace {

constexpr const char* kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* xvfb = nullptr;
    for (const char* p : kXvfbPaths)
      if (access(p, X_OK) == 0) xvfb = p;
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed";
    std::string number = testxvfb::Start(xvfb, server_);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The software renderer keeps GL drivers (and their leak reports) out of it.
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override {
    pc::DetachSdl();
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  void Open(int scale) {
    pc::Config c;
    c.frontend = "sdl";
    c.scale = scale;
    c.virtual_time = false;
    pc::SetSdlTitle("TEST");
    pc::Reset(c);
    ASSERT_EQ(pc::FrontEndName(), "sdl");
    ASSERT_NE(pc::SdlTitle(), "") << "no window";
  }
  pid_t server_ = -1;
};

// A picture whose every pixel differs from its neighbours, so any slip in the
// scale or the stretch shows.
pc::Frame Pattern(int w, int h, int aspect_h) {
  pc::Frame f;
  f.width = w;
  f.height = h;
  f.aspect_height = aspect_h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      f.rgba.push_back(0xFF000000u | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 5 & 0xFF) << 8 |
                       uint32_t((x + y) & 0xFF));
  return f;
}

TEST_F(Window, ShowsThePictureAtTheScaleStretchedTo4By3) {
  Open(2);
  struct Case {
    int w, h, aspect_h;
  } cases[] = {{320, 200, 240}, {640, 350, 480}, {640, 480, 480}};
  for (const auto& c : cases) {
    pc::Frame f = Pattern(c.w, c.h, c.aspect_h);
    pc::SdlShowFrame(f);
    SDL_PumpEvents();  // let the window take its new size
    pc::SdlShowFrame(f);
    pc::Frame shown;
    ASSERT_TRUE(pc::SdlReadWindow(shown));
    ASSERT_EQ(shown.width, c.w * 2) << c.w << "x" << c.h;
    ASSERT_EQ(shown.height, c.aspect_h * 2) << c.w << "x" << c.h;
    int bad = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        // The window row's centre, back in picture rows.
        int py = int((y + 0.5) * c.h / shown.height);
        uint32_t want = f.rgba[size_t(py) * size_t(c.w) + size_t(x / 2)];
        if ((shown.rgba[size_t(y) * size_t(shown.width) + size_t(x)] | 0xFF000000u) != want) ++bad;
      }
    // Nearest-neighbour rounding may pick the other row exactly at a boundary.
    EXPECT_LT(bad, shown.width * 2) << c.w << "x" << c.h;
    // And the mouse maps back to the same picture pixel.
    int px, py;
    pc::SdlWindowToPicture(shown.width - 1, shown.height - 1, px, py);
    EXPECT_EQ(px, c.w - 1);
    EXPECT_EQ(py, c.h - 1);
    pc::SdlWindowToPicture(9, 2 * c.aspect_h / 2, px, py);  // half way down
    EXPECT_EQ(px, 4);
    EXPECT_EQ(py, c.h / 2);
  }
}

TEST_F(Window, TheFirstCloseOnlyWarnsTheSecondPowersOff) {
  Open(1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  pc::InputPoll();
  EXPECT_NE(pc::SdlTitle().find("close once more"), std::string::npos) << pc::SdlTitle();
  SDL_PushEvent(&quit);
  try {
    pc::InputPoll();
    FAIL() << "the machine was not powered off";
  } catch (const pc::MachineStop& stop) {
    EXPECT_EQ(stop.status, 0);
    EXPECT_EQ(stop.why, "powered off");
  }
}

TEST_F(Window, AnUnchangedPictureIsNotRenderedAgainAndAOneByteChangeIs) {
  Open(1);
  pc::Regs r;
  r.ax = 0x0012;   // a graphics mode: nothing in it blinks
  pc::Int(0x10, r);
  // Each look of the window is at an input poll, at most one a frame.
  auto look = [] {
    SDL_Delay(20);
    pc::InputPoll();
    return pc::SdlRenders();
  };
  uint64_t first = look();
  EXPECT_EQ(look(), first) << "nothing changed: nothing is rendered";
  EXPECT_EQ(look(), first);
  pc::Poke(0xA000, 40 * 80 + 10, 0xFF);
  EXPECT_EQ(look(), first + 1) << "one byte of the picture changed";
  EXPECT_EQ(look(), first + 1);
  pc::Frame shown;
  ASSERT_TRUE(pc::SdlReadWindow(shown));
  int scale = shown.width / 640;
  EXPECT_NE(shown.rgba[size_t(40 * scale) * size_t(shown.width) + size_t(80 * scale)] & 0xFFFFFF, 0u)
      << "the changed byte is on the screen";
}

// A quick click (a tap on a touchpad, xdotool's click) brings the press and
// the release in one batch of host events. A program that watches the held
// button must still see it down once, where it was pressed, and nothing that
// came after the release may reach the program before it.
// Keys in the BIOS buffer, read without polling the host.
int KeysWaiting() {
  uint16_t head = pc::PeekW(0x40, 0x1A), tail = pc::PeekW(0x40, 0x1C);
  return ((tail - head + 0x20) % 0x20) / 2;
}

pc::Regs Mouse(uint16_t ax, uint16_t bx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  pc::Int(0x33, r);
  return r;
}

void PushButton(uint8_t button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void PushKey(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  SDL_PushEvent(&e);
}

TEST_F(Window, AQuickClickIsSeenHeldOnceAndNothingOvertakesItsRelease) {
  Open(1);
  pc::Regs r;
  r.ax = 0x0012;
  pc::Int(0x10, r);
  Mouse(0x0000);
  struct Case {
    uint8_t sdl;
    uint16_t bit, number;   // state bit, and the button's number for 05h and 06h
  } cases[] = {{SDL_BUTTON_LEFT, 1, 0}, {SDL_BUTTON_RIGHT, 2, 1}};
  for (const auto& c : cases) {
    PushButton(c.sdl, true, 100, 50);
    PushButton(c.sdl, false, 100, 50);
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    pc::Regs held = Mouse(0x0003);
    EXPECT_EQ(held.bx, c.bit) << "the button is seen down";
    EXPECT_EQ(held.cx, 100);
    EXPECT_EQ(held.dx, 50);
    EXPECT_EQ(KeysWaiting(), 0) << "the key after the release waits behind it";
    EXPECT_EQ(Mouse(0x0003).bx, 0) << "then let go";
    pc::Regs presses = Mouse(0x0005, c.number), releases = Mouse(0x0006, c.number);
    EXPECT_EQ(presses.bx, 1);
    EXPECT_EQ(releases.bx, 1);
    EXPECT_EQ(releases.cx, 100) << "released where it was clicked";
    EXPECT_EQ(KeysWaiting(), 1) << "and the key comes after it";
    pc::Regs key;
    key.ah = 0x00;
    pc::Int(0x16, key);
    EXPECT_EQ(key.al, 'a');
  }
  // A slow click's release is not held back: the program saw the press.
  PushButton(SDL_BUTTON_LEFT, true, 10, 10);
  EXPECT_EQ(Mouse(0x0003).bx, 1);
  PushButton(SDL_BUTTON_LEFT, false, 10, 10);
  EXPECT_EQ(Mouse(0x0003).bx, 0);
}

// A double click that arrives in one batch is still two clicks to a program
// that watches the held button: down, up, down, up at its readings.
TEST_F(Window, AQuickDoubleClickIsSeenAsTwoClicks) {
  Open(1);
  Mouse(0x0000);
  for (int i = 0; i < 2; ++i) {
    PushButton(SDL_BUTTON_LEFT, true, 30, 40);
    PushButton(SDL_BUTTON_LEFT, false, 30, 40);
  }
  std::vector<uint16_t> seen;
  for (int i = 0; i < 4; ++i) seen.push_back(Mouse(0x0003).bx);
  EXPECT_EQ(seen, (std::vector<uint16_t>{1, 0, 1, 0}));
  EXPECT_EQ(Mouse(0x0005, 0).bx, 2);
  EXPECT_EQ(Mouse(0x0006, 0).bx, 2);
}

TEST_F(Window, AProgramThatReadsNoMouseStillGetsTheKeysAfterAQuickClick) {
  Open(1);
  Mouse(0x0000);
  PushButton(SDL_BUTTON_LEFT, true, 20, 20);
  PushButton(SDL_BUTTON_LEFT, false, 20, 20);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, false);
  // Keyboard polls only, as a text screen makes them; each may wait a little.
  bool key = false;
  for (int i = 0; i < 200 && !key; ++i) {
    pc::Regs k;
    k.ah = 0x01;
    pc::Int(0x16, k);
    key = (k.flags & pc::kFlagZF) == 0 && k.al == 'a';
  }
  EXPECT_TRUE(key) << "the key behind the click never came";
  EXPECT_EQ(Mouse(0x0003).bx, 0) << "the click is over";
  EXPECT_EQ(Mouse(0x0005, 0).bx, 1);
}

}  // namespace
