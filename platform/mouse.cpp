// The mouse driver on INT 33h, as the Microsoft driver behaves: a virtual
// screen in driver units (640 wide in the 320-pixel modes, 8 units per text
// cell), a show/hide counter, press and release counters with the last
// positions, limits that pull the pointer into range, pointer shapes, the
// mickey ratio and the sensitivity. The host pointer is absolute: each host
// position maps straight to a driver position, clipped to the limits, and its
// movement is also counted in mickeys for the motion counters.
#include "mouse.h"

#include <algorithm>
#include <array>

#include "pc.h"
#include "private/bda.h"
#include "private/setup.h"
#include "video.h"

namespace pc {
namespace {

constexpr uint8_t kMouseVector = 0x33;
constexpr int kButtons = 3;

// Driver functions (AX).
enum Function : uint16_t {
  kReset = 0x00,
  kShow = 0x01,
  kHide = 0x02,
  kGetState = 0x03,
  kSetPosition = 0x04,
  kPressInfo = 0x05,
  kReleaseInfo = 0x06,
  kHorizontalLimits = 0x07,
  kVerticalLimits = 0x08,
  kGraphicsPointer = 0x09,
  kTextPointer = 0x0A,
  kMotion = 0x0B,
  kMickeyRatio = 0x0F,
  kSetSensitivity = 0x1A,
  kGetSensitivity = 0x1B,
  kSoftwareReset = 0x21,
  kVersion = 0x24,
};

constexpr uint16_t kPresent = 0xFFFF;
constexpr uint16_t kVersionBcd = 0x0820;  // 8.20
constexpr uint8_t kTypePs2 = 4;
constexpr uint16_t kMaxSensitivity = 100;
constexpr uint16_t kDefaultSensitivity = 50;

// The default arrow: black outline (screen 0, cursor 0) around a white body
// (screen 0, cursor 1); everything else shows the picture through.
constexpr std::array<uint16_t, 16> kArrowScreen = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
    0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFCFF};
constexpr std::array<uint16_t, 16> kArrowCursor = {
    0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};
// Text pointer: keep the character, swap the low colour bits of the attribute.
constexpr uint16_t kTextScreenMask = 0x77FF;
constexpr uint16_t kTextCursorMask = 0x7700;

// How the current mode maps between picture pixels and driver units.
struct Geometry {
  bool text = true;
  int width = 640, height = 200;  // virtual screen in driver units
  int unit_x = 8;                 // text: driver units per column
  int cell_height = 8;            // text: scan lines per row
  int scale_x = 1;                // graphics: driver units per picture pixel
};

struct Limits {
  int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
};

struct ButtonLog {
  uint16_t presses = 0, releases = 0;
  int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
};

struct Mouse {
  bool installed = false;
  bool reset_done = false;      // a program has reset the driver
  bool limits_set = false;      // limits known (reset, or taken from the mode on first need)
  Limits limits;
  int x = 0, y = 0;             // pointer in driver units, always inside the limits
  int show = -1;                // 0 shown, below 0 hidden
  uint8_t buttons = 0;          // bit 0 left, 1 right, 2 middle
  std::array<ButtonLog, kButtons> log;
  int32_t mickeys_x = 0, mickeys_y = 0;
  int rest_x = 0, rest_y = 0;   // eighths of a mickey not yet counted
  int ratio_x = 8, ratio_y = 16;  // mickeys per 8 driver units
  uint16_t sens_x = kDefaultSensitivity, sens_y = kDefaultSensitivity,
           threshold = kDefaultSensitivity;
  int hot_x = -1, hot_y = -1;
  std::array<uint16_t, 16> screen_mask = kArrowScreen, cursor_mask = kArrowCursor;
  uint16_t text_screen = kTextScreenMask, text_cursor = kTextCursorMask;
  bool host_seen = false;
  int host_x = 0, host_y = 0;   // last host position in driver units, unclipped
  uint32_t changes = 0;         // host input that changed something
  uint32_t changes_polled = 0;  // changes seen by the last poll
  uint32_t reads = 0;          // readings of the mouse state by the program
};

Mouse g;

int FloorDiv(int a, int b) {
  int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int16_t Signed(uint16_t v) { return static_cast<int16_t>(v); }

Geometry CurrentGeometry() {
  const ModeInfo& hw = VgaMode();
  Geometry geo;
  if (hw.layout == Layout::Hercules) {  // the BIOS knows nothing of it
    geo.text = false;
    geo.width = hw.width;
    geo.height = hw.height;
    return geo;
  }
  // The driver learns the screen from the BIOS data area, as real drivers do.
  // Until a video BIOS has filled the data area, the adapter's own mode stands in.
  uint16_t columns = PeekW(kBdaSeg, kBdaCols);
  int mode = columns ? Peek(kBdaSeg, kBdaMode) : hw.mode;
  switch (mode) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x07: {
      int cols = columns ? columns : (mode <= 1 ? 40 : 80);
      int rows = Peek(kBdaSeg, kBdaRows) + 1;
      if (rows == 1) rows = 25;  // a CGA or MDA BIOS does not keep the row count
      int cell = PeekW(kBdaSeg, kBdaCharHeight);
      if (cell == 0 || cell > 32) cell = columns ? (mode == 7 ? 14 : 8) : hw.cell_height;
      geo.text = true;
      geo.unit_x = cols <= 40 ? 16 : 8;
      geo.width = cols * geo.unit_x;
      geo.height = rows * 8;
      geo.cell_height = cell;
      return geo;
    }
    case 0x04: case 0x05: case 0x0D: case 0x13:
      geo.text = false;
      geo.scale_x = 2;
      geo.width = 640;
      geo.height = 200;
      return geo;
    case 0x0F: case 0x10:
      geo.text = false;
      geo.height = 350;
      return geo;
    case 0x11: case 0x12:
      geo.text = false;
      geo.height = 480;
      return geo;
    default:  // 06h, 0Eh and modes the driver does not know: 640 x 200
      geo.text = false;
      return geo;
  }
}

void EnsureLimits() {
  if (g.limits_set) return;
  Geometry geo = CurrentGeometry();
  g.limits = Limits{0, geo.width - 1, 0, geo.height - 1};
  g.limits_set = true;
}

void ClipPointer() {
  EnsureLimits();
  g.x = std::clamp(g.x, g.limits.min_x, g.limits.max_x);
  g.y = std::clamp(g.y, g.limits.min_y, g.limits.max_y);
}

// Positions as the driver reports them: whole cells in text modes, even
// columns where two units make one pixel.
int ReportX(int x, const Geometry& geo) {
  int step = geo.text ? geo.unit_x : geo.scale_x;
  return FloorDiv(x, step) * step;
}
int ReportY(int y, const Geometry& geo) { return geo.text ? FloorDiv(y, 8) * 8 : y; }

void ResetDriver() {
  Geometry geo = CurrentGeometry();
  g.limits = Limits{0, geo.width - 1, 0, geo.height - 1};
  g.limits_set = true;
  g.x = geo.width / 2;
  g.y = geo.height / 2;
  g.show = -1;
  g.log = {};
  g.mickeys_x = g.mickeys_y = 0;
  g.rest_x = g.rest_y = 0;
  g.ratio_x = 8;
  g.ratio_y = 16;
  g.hot_x = g.hot_y = -1;
  g.screen_mask = kArrowScreen;
  g.cursor_mask = kArrowCursor;
  g.text_screen = kTextScreenMask;
  g.text_cursor = kTextCursorMask;
  g.reset_done = true;
}

void SetLimits(int& lo_out, int& hi_out, uint16_t a, uint16_t b) {
  int lo = Signed(a), hi = Signed(b);
  if (lo > hi) std::swap(lo, hi);
  EnsureLimits();
  lo_out = lo;
  hi_out = hi;
  ClipPointer();
}

// Functions that read the mouse are where a program waits for it: the front
// end gets its chance to deliver host input, and when none came, time passes.
void Poll() {
  InputPoll();
  ++g.reads;
  if (g.changes == g.changes_polled) Idle(IdleKind::InputPoll);
  g.changes_polled = g.changes;
}

void ButtonInfo(Regs& r, bool presses) {
  Poll();
  Geometry geo = CurrentGeometry();
  uint16_t state = g.buttons;
  if (r.bx >= kButtons) {
    r.ax = state;
    r.bx = r.cx = r.dx = 0;
    return;
  }
  ButtonLog& b = g.log[r.bx];
  r.ax = state;
  if (presses) {
    r.bx = b.presses;
    r.cx = uint16_t(ReportX(b.press_x, geo));
    r.dx = uint16_t(ReportY(b.press_y, geo));
    b.presses = 0;
  } else {
    r.bx = b.releases;
    r.cx = uint16_t(ReportX(b.release_x, geo));
    r.dx = uint16_t(ReportY(b.release_y, geo));
    b.releases = 0;
  }
}

void Driver(Regs& r) {
  switch (r.ax) {
    case kReset:
    case kSoftwareReset:
      ResetDriver();
      r.ax = kPresent;
      r.bx = kButtons;
      break;
    case kShow:
      if (g.show < 0) ++g.show;
      break;
    case kHide:
      if (g.show > -32768) --g.show;
      break;
    case kGetState: {
      Poll();
      ClipPointer();
      Geometry geo = CurrentGeometry();
      r.bx = g.buttons;
      r.cx = uint16_t(ReportX(g.x, geo));
      r.dx = uint16_t(ReportY(g.y, geo));
      break;
    }
    case kSetPosition:
      g.x = Signed(r.cx);
      g.y = Signed(r.dx);
      ClipPointer();
      break;
    case kPressInfo:
      ButtonInfo(r, true);
      break;
    case kReleaseInfo:
      ButtonInfo(r, false);
      break;
    case kHorizontalLimits:
      SetLimits(g.limits.min_x, g.limits.max_x, r.cx, r.dx);
      break;
    case kVerticalLimits:
      SetLimits(g.limits.min_y, g.limits.max_y, r.cx, r.dx);
      break;
    case kGraphicsPointer: {
      g.hot_x = Signed(r.bx);
      g.hot_y = Signed(r.cx);
      std::array<uint8_t, 64> bytes;
      ReadBlock(r.es, r.dx, bytes);
      for (int i = 0; i < 16; ++i) {
        g.screen_mask[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
        g.cursor_mask[i] = uint16_t(bytes[32 + 2 * i] | bytes[33 + 2 * i] << 8);
      }
      break;
    }
    case kTextPointer:
      if (r.bx == 0) {
        g.text_screen = r.cx;
        g.text_cursor = r.dx;
      } else {
        // A hardware cursor (scan lines CX to DX): shown as the reverse-video block.
        g.text_screen = kTextScreenMask;
        g.text_cursor = kTextCursorMask;
      }
      break;
    case kMotion:
      Poll();
      r.cx = uint16_t(g.mickeys_x);
      r.dx = uint16_t(g.mickeys_y);
      g.mickeys_x = g.mickeys_y = 0;
      break;
    case kMickeyRatio:
      // A ratio below one mickey per 8 units makes no sense; the old one stays.
      if (Signed(r.cx) >= 1) g.ratio_x = Signed(r.cx);
      if (Signed(r.dx) >= 1) g.ratio_y = Signed(r.dx);
      break;
    case kSetSensitivity:
      g.sens_x = std::min(r.bx, kMaxSensitivity);
      g.sens_y = std::min(r.cx, kMaxSensitivity);
      g.threshold = std::min(r.dx, kMaxSensitivity);
      break;
    case kGetSensitivity:
      r.bx = g.sens_x;
      r.cx = g.sens_y;
      r.dx = g.threshold;
      break;
    case kVersion:
      r.bx = kVersionBcd;
      r.ch = kTypePs2;
      r.cl = 0;  // a PS/2 mouse has no IRQ of its own to report
      break;
    default:
      break;  // functions the driver does not offer leave the registers alone
  }
}

// Mickeys are counted in eighths so that slow movement is not lost.
void CountMickeys(int32_t& mickeys, int& rest, int delta, int ratio) {
  int64_t eighths = int64_t(rest) + int64_t(delta) * ratio;
  mickeys = int32_t(int64_t(mickeys) + eighths / 8);
  rest = int(eighths % 8);
}

}  // namespace

void SetupMouse(const Config& c) {
  g = Mouse{};
  if (!c.mouse) {
    SetVector(kMouseVector, FarPtr{0, 0});
    return;
  }
  g.installed = true;
  SetVector(kMouseVector, NewBiosHandler(Driver, "mouse"));
}

void MouseHostMove(int x, int y) {
  if (!g.installed) return;
  // Far outside any picture is as good as its edge, and keeps the sums small.
  x = std::clamp(x, -2048, 2047);
  y = std::clamp(y, -2048, 2047);
  Geometry geo = CurrentGeometry();
  int dx, dy;
  if (geo.text) {
    dx = FloorDiv(x, 8) * geo.unit_x;
    dy = FloorDiv(y, geo.cell_height) * 8;
  } else {
    dx = x * geo.scale_x;
    dy = y;
  }
  int from_x = g.host_seen ? g.host_x : g.x;
  int from_y = g.host_seen ? g.host_y : g.y;
  CountMickeys(g.mickeys_x, g.rest_x, dx - from_x, g.ratio_x);
  CountMickeys(g.mickeys_y, g.rest_y, dy - from_y, g.ratio_y);
  g.host_seen = true;
  g.host_x = dx;
  g.host_y = dy;
  // Even a host pointer that stayed put takes the driver's pointer back to it
  // (after a reset centred it or a program moved it), as the user sees it there.
  int old_x = g.x, old_y = g.y;
  g.x = dx;
  g.y = dy;
  ClipPointer();
  if (dx != from_x || dy != from_y || g.x != old_x || g.y != old_y) ++g.changes;
}

void MouseHostButton(int button, bool down) {
  if (!g.installed || button < 0 || button >= kButtons) return;
  uint8_t bit = uint8_t(1u << button);
  if (bool(g.buttons & bit) == down) return;
  ClipPointer();
  ButtonLog& b = g.log[size_t(button)];
  if (down) {
    g.buttons |= bit;
    ++b.presses;
    b.press_x = g.x;
    b.press_y = g.y;
  } else {
    g.buttons &= uint8_t(~bit);
    ++b.releases;
    b.release_x = g.x;
    b.release_y = g.y;
  }
  ++g.changes;
}

uint32_t MouseReads() { return g.reads; }

PointerView MousePointer() {
  PointerView v;
  if (!g.installed) return v;
  ClipPointer();
  Geometry geo = CurrentGeometry();
  v.visible = g.reset_done && g.show == 0;
  v.graphics = !geo.text;
  if (geo.text) {
    v.x = FloorDiv(g.x, geo.unit_x) * 8;
    v.y = FloorDiv(g.y, 8) * geo.cell_height;
  } else {
    v.x = FloorDiv(g.x, geo.scale_x);
    v.y = g.y;
  }
  v.hot_x = g.hot_x;
  v.hot_y = g.hot_y;
  std::copy(g.screen_mask.begin(), g.screen_mask.end(), v.screen_mask);
  std::copy(g.cursor_mask.begin(), g.cursor_mask.end(), v.cursor_mask);
  v.text_screen_mask = g.text_screen;
  v.text_cursor_mask = g.text_cursor;
  return v;
}

}  // namespace pc
