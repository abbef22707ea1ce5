// The window: the picture at an integer scale with a 4:3 monitor's aspect,
// host keys as set-1 scan codes, the host mouse in picture pixels, and the
// speaker as a square wave. Everything runs on the machine's thread except the
// audio callback, which only reads two atomics.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cmath>
#include <cstring>

#include "frontend.h"
#include "keyboard.h"
#include "mouse.h"
#include "pc.h"
#include "private/frontend_parts.h"
#include "timer.h"
#include "video.h"

namespace pc {
namespace {

struct ScanCode {
  SDL_Scancode sdl;
  Key key;
};

// Host keys by position, as a US PC keyboard sends them in set 1.
constexpr ScanCode kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},         {SDL_SCANCODE_4, 0x05},          {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},         {SDL_SCANCODE_7, 0x08},          {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},         {SDL_SCANCODE_0, 0x0B},          {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},    {SDL_SCANCODE_BACKSPACE, 0x0E},  {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},         {SDL_SCANCODE_W, 0x11},          {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},         {SDL_SCANCODE_T, 0x14},          {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},         {SDL_SCANCODE_I, 0x17},          {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},         {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_LCTRL, 0x1D},      {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},         {SDL_SCANCODE_D, 0x20},          {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},         {SDL_SCANCODE_H, 0x23},          {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},         {SDL_SCANCODE_L, 0x26},          {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},     {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},          {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},         {SDL_SCANCODE_V, 0x2F},          {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},         {SDL_SCANCODE_M, 0x32},          {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},    {SDL_SCANCODE_SLASH, 0x35},      {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},     {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},  {SDL_SCANCODE_F1, 0x3B},         {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},        {SDL_SCANCODE_F4, 0x3E},         {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},        {SDL_SCANCODE_F7, 0x41},         {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},        {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},      {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},      {SDL_SCANCODE_KP_MINUS, 0x4A},   {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},      {SDL_SCANCODE_KP_6, 0x4D},       {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},      {SDL_SCANCODE_KP_2, 0x50},       {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},      {SDL_SCANCODE_KP_PERIOD, 0x53},  {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},       {SDL_SCANCODE_F12, 0x58},
    // The grey keys of the enhanced keyboard.
    {SDL_SCANCODE_KP_ENTER, kExtended | 0x1C}, {SDL_SCANCODE_RCTRL, kExtended | 0x1D},
    {SDL_SCANCODE_KP_DIVIDE, kExtended | 0x35}, {SDL_SCANCODE_PRINTSCREEN, kExtended | 0x37},
    {SDL_SCANCODE_RALT, kExtended | 0x38},     {SDL_SCANCODE_HOME, kExtended | 0x47},
    {SDL_SCANCODE_UP, kExtended | 0x48},       {SDL_SCANCODE_PAGEUP, kExtended | 0x49},
    {SDL_SCANCODE_LEFT, kExtended | 0x4B},     {SDL_SCANCODE_RIGHT, kExtended | 0x4D},
    {SDL_SCANCODE_END, kExtended | 0x4F},      {SDL_SCANCODE_DOWN, kExtended | 0x50},
    {SDL_SCANCODE_PAGEDOWN, kExtended | 0x51}, {SDL_SCANCODE_INSERT, kExtended | 0x52},
    {SDL_SCANCODE_DELETE, kExtended | 0x53},
};

constexpr int kAudioRate = 44100;
constexpr int16_t kAudioLevel = 3000;  // a speaker, not a siren
constexpr uint32_t kFrameMs = 16;      // present at most about 60 times a second
constexpr uint32_t kIdlePumpMs = 5;    // waits that are not input polls still look at the host
constexpr int kHeldReleasePumps = 32;  // a program that reads no mouse gets held input after these

struct Window {
  bool video = false;            // SDL video is initialised
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int tex_w = 0, tex_h = 0;      // texture = picture size
  int scale = 1;
  SDL_Rect dest{0, 0, 640, 480}; // where the picture goes in the window
  int pic_w = 640, pic_h = 480;
  int config_scale = 0;
  std::string title = "PC";
  int close_requests = 0;
  uint32_t last_present = 0;
  uint32_t last_pump = 0;
  std::vector<uint32_t> shown;   // the last picture presented
  // What the last rendered picture was made of: while none of it moves, an
  // idle window renders nothing.
  bool rendered = false;
  uint64_t rendered_changes = 0, rendered_blink = 0;
  PointerView rendered_pointer;
  uint64_t renders = 0;          // pictures rendered, for the window's tests
  std::bitset<512> held;         // keys down, released when focus goes
  bool cursor_hidden = false;
  // The program's mouse readings at each button's last press (a reading
  // counts as it starts, before the idle wait in which a press can come, so
  // a release waits at worst one reading too many, never one too few).
  uint32_t press_reads[3] = {};
  uint8_t pressed = 0;           // buttons whose press went to the machine
  // Host events wait in SDL's queue while the program has not yet read the
  // mouse since a quick click's press (the release waits too) or since that
  // release went in.
  bool holding = false;
  uint32_t hold_reads = 0;       // the readings when the wait began
  int held_pumps = 0;
  bool release_held = false;     // the release itself is still to go in
  SDL_Event held_release{};
  IdleHookFn chained_idle = nullptr;
  SDL_AudioDeviceID audio = 0;
};

Window g_win;

std::atomic<double> g_tone_hz{0};
std::atomic<bool> g_tone_on{false};
double g_phase = 0;  // touched only by the audio callback

void AudioCallback(void*, Uint8* stream, int len) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  int n = len / int(sizeof(int16_t));
  double hz = g_tone_hz.load();
  bool on = g_tone_on.load() && hz > 0 && hz < kAudioRate / 2;
  for (int i = 0; i < n; ++i) {
    if (!on) {
      out[i] = 0;
      continue;
    }
    g_phase += hz / kAudioRate;
    if (g_phase >= 1) g_phase -= std::floor(g_phase);
    out[i] = g_phase < 0.5 ? kAudioLevel : int16_t(-kAudioLevel);
  }
}

void ToneSink(double hz, bool on) {
  g_tone_hz = hz;
  g_tone_on = on;
}

void OpenAudio() {
  if (g_win.audio) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no audio: the speaker is silent
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  g_win.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_win.audio) SDL_PauseAudioDevice(g_win.audio, 0);
}

Key KeyFor(SDL_Scancode sc) {
  for (const auto& s : kScanCodes)
    if (s.sdl == sc) return s.key;
  return 0;
}

int ButtonFor(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// The largest integer scale at which the 4:3 picture fits the desktop.
int FitScale(int w, int aspect_h) {
  if (g_win.config_scale > 0) return g_win.config_scale;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || w <= 0 || aspect_h <= 0) return 1;
  int s = std::min(usable.w / w, (usable.h * 9 / 10) / aspect_h);
  return std::max(1, s);
}

// Window pixels to picture pixels: undo the scale and the aspect stretch.
void ToPicture(int wx, int wy, int& px, int& py) {
  const SDL_Rect& d = g_win.dest;
  px = d.w > 0 ? (wx - d.x) * g_win.pic_w / d.w : 0;
  py = d.h > 0 ? (wy - d.y) * g_win.pic_h / d.h : 0;
  px = std::clamp(px, 0, std::max(0, g_win.pic_w - 1));
  py = std::clamp(py, 0, std::max(0, g_win.pic_h - 1));
}

void Layout(int w, int h, int aspect_h) {
  if (aspect_h <= 0) aspect_h = h;
  g_win.pic_w = w;
  g_win.pic_h = h;
  g_win.scale = FitScale(w, aspect_h);
  g_win.dest = SDL_Rect{0, 0, w * g_win.scale, aspect_h * g_win.scale};
  SDL_SetWindowSize(g_win.window, g_win.dest.w, g_win.dest.h);
}

void Show(Frame& f, bool force) {
  bool valid = f.width > 0 && f.height > 0 && f.rgba.size() == size_t(f.width) * size_t(f.height);
  if (valid && (f.width != g_win.tex_w || f.height != g_win.tex_h || !g_win.texture)) {
    if (g_win.texture) SDL_DestroyTexture(g_win.texture);
    g_win.texture = SDL_CreateTexture(g_win.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
    g_win.tex_w = f.width;
    g_win.tex_h = f.height;
    g_win.shown.clear();
    Layout(f.width, f.height, f.aspect_height);
  }
  bool pointer = MousePointer().visible;
  if (pointer != g_win.cursor_hidden) {
    SDL_ShowCursor(pointer ? SDL_DISABLE : SDL_ENABLE);
    g_win.cursor_hidden = pointer;
  }
  if (valid && g_win.texture && f.rgba == g_win.shown && !force) return;
  SDL_SetRenderDrawColor(g_win.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_win.renderer);
  if (valid && g_win.texture) {
    SDL_UpdateTexture(g_win.texture, nullptr, f.rgba.data(), f.width * int(sizeof(uint32_t)));
    SDL_RenderCopy(g_win.renderer, g_win.texture, nullptr, &g_win.dest);
    g_win.shown = std::move(f.rgba);
  }
  SDL_RenderPresent(g_win.renderer);
}

bool SamePointer(const PointerView& a, const PointerView& b) {
  return a.visible == b.visible && (!a.visible ||
         (a.graphics == b.graphics && a.x == b.x && a.y == b.y && a.hot_x == b.hot_x &&
          a.hot_y == b.hot_y && a.text_screen_mask == b.text_screen_mask &&
          a.text_cursor_mask == b.text_cursor_mask &&
          std::memcmp(a.screen_mask, b.screen_mask, sizeof a.screen_mask) == 0 &&
          std::memcmp(a.cursor_mask, b.cursor_mask, sizeof a.cursor_mask) == 0));
}

void Present(bool force) {
  if (!g_win.renderer) return;
  uint32_t now = SDL_GetTicks();
  if (!force && now - g_win.last_present < kFrameMs) return;
  g_win.last_present = now;
  uint64_t changes = VideoChanges(), blink = TextBlinkPhase();
  PointerView pointer = MousePointer();
  if (!force && g_win.rendered && changes == g_win.rendered_changes && blink == g_win.rendered_blink &&
      SamePointer(pointer, g_win.rendered_pointer))
    return;
  g_win.rendered = true;
  g_win.rendered_changes = changes;
  g_win.rendered_blink = blink;
  g_win.rendered_pointer = pointer;
  ++g_win.renders;
  Frame f;
  RenderFrame(f);
  Show(f, force);
}

void ReleaseHeldKeys() {
  for (size_t k = 0; k < g_win.held.size(); ++k)
    if (g_win.held[k]) KeyEvent(Key(k), false);
  g_win.held.reset();
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      if (++g_win.close_requests >= 2) throw MachineStop{0, "powered off"};
      SDL_SetWindowTitle(g_win.window,
                         (g_win.title + " - close once more to power the machine off").c_str());
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Key k = KeyFor(e.key.keysym.scancode);
      if (!k) break;
      bool down = e.type == SDL_KEYDOWN;
      g_win.held[k & 0x1FF] = down;
      KeyEvent(k, down);  // a held key repeats its make, as a keyboard's typematic does
      break;
    }
    case SDL_MOUSEMOTION: {
      int x, y;
      ToPicture(e.motion.x, e.motion.y, x, y);
      MouseHostMove(x, y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = ButtonFor(e.button.button);
      if (b < 0) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      uint8_t bit = uint8_t(1u << b);
      if (!down && (g_win.pressed & bit) && MouseReads() == g_win.press_reads[b]) {
        g_win.holding = g_win.release_held = true;
        g_win.held_release = e;
        g_win.hold_reads = g_win.press_reads[b];
        g_win.held_pumps = 0;
        break;
      }
      int x, y;
      ToPicture(e.button.x, e.button.y, x, y);
      MouseHostMove(x, y);
      MouseHostButton(b, down);
      g_win.pressed = down ? uint8_t(g_win.pressed | bit) : uint8_t(g_win.pressed & ~bit);
      if (down) g_win.press_reads[b] = MouseReads();
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseHeldKeys();
      // A new size gives the renderer a new surface: what was presented into
      // the old one is gone, so the picture goes up again even if unchanged.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Present(true);
      break;
    default: break;
  }
}

// A press and its release can reach the window in one pump (a quick click, a
// tap on a touchpad, a double click). A program that watches the held
// button, as drawing tools do, would never see it down, so the release waits
// until the program has read the mouse since the press, and what came after
// it waits until the program has read the mouse once more and seen the
// button up. A program that reads no mouse gets it all after a few pumps, so
// its keys are not held up.
void EndHold() {
  if (!g_win.holding) return;
  if (MouseReads() == g_win.hold_reads && ++g_win.held_pumps < kHeldReleasePumps) return;
  if (!g_win.release_held) {
    g_win.holding = false;
    return;
  }
  g_win.release_held = false;
  g_win.hold_reads = MouseReads();
  g_win.held_pumps = 0;
  int b = ButtonFor(g_win.held_release.button.button);
  int x, y;
  ToPicture(g_win.held_release.button.x, g_win.held_release.button.y, x, y);
  MouseHostMove(x, y);
  MouseHostButton(b, false);
  g_win.pressed = uint8_t(g_win.pressed & ~(1u << b));
}

void Pump() {
  g_win.last_pump = SDL_GetTicks();
  EndHold();
  SDL_Event e;
  while (!g_win.holding && SDL_PollEvent(&e)) HandleEvent(e);
}

void SdlPoll() {
  Pump();
  Present(false);
}

void SdlIdle(IdleKind kind) {
  if (g_win.chained_idle) g_win.chained_idle(kind);
  if (SDL_GetTicks() - g_win.last_pump >= kIdlePumpMs) SdlPoll();
}

}  // namespace

bool SdlAvailable(std::string& why) {
  if (g_win.video) return true;
  // Leave SIGINT and SIGTERM to the host: they end the run at once, as for any
  // terminal program; only the window's own close button takes two steps.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  g_win.video = true;
  return true;
}

uint64_t SdlRenders() { return g_win.renders; }

void SdlShowFrame(const Frame& frame) {
  if (!g_win.renderer) return;
  Frame f = frame;
  Show(f, true);
}

bool SdlReadWindow(Frame& out) {
  out = Frame{};
  if (!g_win.renderer) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(g_win.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  out.rgba.resize(size_t(w) * size_t(h));
  if (SDL_RenderReadPixels(g_win.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.rgba.data(),
                           w * int(sizeof(uint32_t))) != 0)
    return false;
  out.width = w;
  out.height = h;
  out.aspect_height = h;
  return true;
}

void SdlWindowToPicture(int wx, int wy, int& px, int& py) { ToPicture(wx, wy, px, py); }

std::string SdlTitle() { return g_win.window ? SDL_GetWindowTitle(g_win.window) : ""; }

void SetSdlTitle(const std::string& title) { g_win.title = title; }

// Sleeps until a host event arrives or max_us pass, so an idle program costs
// almost no CPU; the event is handled at once.
void SdlWait(uint64_t max_us) {
  if (!g_win.window) return;
  // Never 0 (that would be a plain poll) and never so long that the window
  // stops answering.
  int ms = int(std::clamp<uint64_t>((max_us + 999) / 1000, 1, 100));
  SDL_Event e;
  if (g_win.holding)
    SDL_Delay(uint32_t(std::min<int>(ms, int(kIdlePumpMs))));  // the queue waits for the program
  else if (SDL_WaitEventTimeout(&e, ms))
    HandleEvent(e);
  SdlPoll();
}

void AttachSdl(const Config& c) {
  std::string why;
  if (!SdlAvailable(why)) {
    Log("no window: " + why);
    return;
  }
  g_win.config_scale = c.scale;
  if (!g_win.window) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // crisp pixels at integer scales
    int s = FitScale(640, 480);
    g_win.window = SDL_CreateWindow(g_win.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, 640 * s, 480 * s, 0);
    if (!g_win.window) {
      Log(std::string("cannot open the window: ") + SDL_GetError());
      return;
    }
    g_win.renderer = SDL_CreateRenderer(g_win.window, -1, SDL_RENDERER_ACCELERATED);
    if (!g_win.renderer) g_win.renderer = SDL_CreateRenderer(g_win.window, -1, SDL_RENDERER_SOFTWARE);
    if (!g_win.renderer) {
      Log(std::string("cannot draw in the window: ") + SDL_GetError());
      return;
    }
    g_win.dest = SDL_Rect{0, 0, 640 * s, 480 * s};
  }
  g_win.close_requests = 0;
  SDL_SetWindowTitle(g_win.window, g_win.title.c_str());
  OpenAudio();
  SetToneSink(ToneSink);
  SetInputPollHook(SdlPoll);
  g_win.chained_idle = CurrentIdleHook();
  SetIdleHook(SdlIdle);
  SetWaitHook(SdlWait);
}

void DetachSdl() {
  if (g_win.audio) SDL_CloseAudioDevice(g_win.audio);
  if (g_win.texture) SDL_DestroyTexture(g_win.texture);
  if (g_win.renderer) SDL_DestroyRenderer(g_win.renderer);
  if (g_win.window) SDL_DestroyWindow(g_win.window);
  // SDL itself stays up until the process ends: shutting its video down
  // unloads the X libraries, and a run is over when this is called anyway.
  bool video = g_win.video;
  g_win = Window{};
  g_win.video = video;
}

}  // namespace pc
