// A machine set up as VLX leaves it before its main loop: the graphics mode
// of the display, the start values of Settings, the mouse driver reset and
// the canvas and menu modules at their start. Keys and the mouse are fed to
// the machine directly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "designer/canvas.h"
#include "designer/menus.h"
#include "designer/screen_text.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "routines/devices.h"

class DesignerTest : public ::testing::Test {
 protected:
  // script: input through the headless front end, one step a poll; a run
  // that waits for more than the script gives ends in pc::MachineStop.
  void Start(pc::Adapter adapter = pc::Adapter::Vga, bool mouse = true, const std::string& script = "",
             int memory_kb = 640) {
    pc::Config c;
    c.adapter = adapter;
    c.mouse = mouse;
    c.memory_kb = memory_kb;
    if (!script.empty()) c.frontend = "headless";
    c.shots = ::testing::TempDir();   // the shot a used-up script leaves
    Configure(c);
    pc::Reset(c);
    if (!script.empty()) {
      pc::Script parsed;
      std::string error;
      ASSERT_TRUE(pc::ParseScript(script, "test", parsed, error)) << error;
      pc::StartScript(parsed);
    }
    auto& s = formrt::Settings();
    s.fill(0);
    s[formrt::slot::kDisplayCode] = adapter == pc::Adapter::Ega ? designer::kDisplayEga : designer::kDisplayVga;
    designer::SetGraphicsMode();
    designer::SettingsDefaults();
    designer::SnapReset();
    int16_t there = 0;
    routines::InitMouse(there);
    s[formrt::slot::kMousePresent] = there;
    routines::InstallKeyDown();
    designer::ResetCanvasState();
    designer::ResetMenuState();
  }
  void SetUp() override { Start(); }
  // A fixture's own machine settings (drives, printers), before the reset.
  virtual void Configure(pc::Config&) {}

  int16_t& S(int slot) { return formrt::Settings()[size_t(slot)]; }

  // A key as a user presses it (Shift for the shifted punctuation), delivered
  // into the BIOS ring at once.
  void Press(std::string name, bool alt = false) {
    pc::Key k = 0;
    bool shift = false;
    if (name.rfind("Shift+", 0) == 0 && name.size() > 6) {
      name = name.substr(6);
      shift = true;
    }
    bool shifted = false;
    ASSERT_TRUE(pc::KeyFromName(name, k, shifted)) << name;
    shift = shift || shifted;
    constexpr pc::Key kShift = 0x2A, kAlt = 0x38;
    if (alt) Event(kAlt, true);
    if (shift) Event(kShift, true);
    Event(k, true);
    Event(k, false);
    if (shift) Event(kShift, false);
    if (alt) Event(kAlt, false);
  }
  void Event(pc::Key k, bool down) {
    pc::KeyEvent(k, down);
    for (int i = 0; i < 8 && pc::KeyboardBusy(); ++i) pc::SafePoint();
  }
  void Mouse(int x, int y) { pc::MouseHostMove(x, y); }
  void Button(int b, bool down) { pc::MouseHostButton(b, down); }

  // Runs a modal tool; false when the script ran out before it ended.
  template <class F>
  static bool RunTool(F f) {
    try {
      f();
      return true;
    } catch (const pc::MachineStop&) {
      return false;
    }
  }

  size_t Tones() { return pc::ToneLog().size(); }
  std::vector<double> TonesSince(size_t from) {
    std::vector<double> hz;
    // The PIT divides its clock: a tone is within a fraction of a hertz.
    for (size_t i = from; i < pc::ToneLog().size(); ++i) hz.push_back(double(std::lround(pc::ToneLog()[i].hz)));
    return hz;
  }
  std::vector<uint8_t> Visible() {
    return screentext::VisiblePlanes(screentext::Live(), S(formrt::slot::kScreenHeight));
  }
};
