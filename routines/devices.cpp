// Mouse, keyboard hook, timer and display detection: the thin layer between
// the programs and the mouse driver, the BIOS data area, the keyboard
// interrupt and the video BIOS. Owns the mouse-present flag, the key-held
// hook and the cached adapter answer, one of each per program.
#include "devices.h"

#include "basic/machine.h"
#include "dosfile_data.h"
#include "platform/pc.h"

namespace routines {
namespace {

// Turns the programs' calls into software interrupts, port reads and BIOS data area accesses, and
// the answers into signed 16-bit results. InitMouse has to come first among the mouse routines,
// since the others test the flag it sets and without it call no driver. InstallKeyDown puts
// KeyDownHook in front of the previous INT 9 handler; the hook leaves its result in per-program
// state that KeyIsDown reads, until DeInstallKeyDown restores the vector. MultMonitor runs the
// adapter probe and caches what it finds.
constexpr uint8_t kMouseInt = 0x33;
constexpr uint8_t kKeyboardInt = 0x09;
constexpr uint8_t kKeyboardBiosInt = 0x16;
constexpr uint8_t kVideoInt = 0x10;

constexpr uint16_t kPortKbdData = 0x60;
constexpr uint16_t kPortMonoStatus = 0x3BA;
constexpr uint8_t kMonoRetraceBit = 0x80;
// Bounds the polling, so that the probe ends on a machine where the status bit never changes.
constexpr int kHerculesReads = 32768;

// BIOS data area (segment 0040h).
constexpr uint16_t kBdaShiftFlags = 0x17;
constexpr uint16_t kBdaHead = 0x1A;
constexpr uint16_t kBdaTail = 0x1C;
constexpr uint16_t kBdaRing = 0x1E;
constexpr int kRingSlots = 16;
constexpr uint16_t kBdaRegenSize = 0x4C;
constexpr uint16_t kBdaCrtcPort = 0x63;
constexpr uint16_t kBdaTicks = 0x6C;
constexpr uint16_t kBdaRowsLess1 = 0x84;
constexpr uint8_t kMonoCrtcLow = 0xB4;

constexpr uint8_t kShiftRight = 0x01, kShiftLeft = 0x02, kAltBit = 0x08;
constexpr uint32_t kTicksPerDay = 0x1800B0;

struct MouseState_ {
  uint8_t present = 0;
};
pc::ProgramLocal<MouseState_> g_mouse;

struct KeyDownState {
  uint8_t held = 0;          // 0 or FFh
  pc::FarPtr saved;          // segment 0: not installed
  pc::FarPtr hook;           // our handler's address, registered once
};
pc::ProgramLocal<KeyDownState> g_keydown;

pc::ProgramLocal<uint16_t> g_monitors;

bool MousePresent() { return g_mouse->present != 0; }

pc::Regs Mouse(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::Int(kMouseInt, r);
  return r;
}

// Bit 7 of a scan code marks a release: 1Eh sets held to FFh, 9Eh leaves it 0. The hook neither
// stores keys nor acknowledges the interrupt, so it must chain to the saved handler for normal
// typing to go on.
void KeyDownHook(pc::Regs& r) {
  KeyDownState& k = *g_keydown;
  pc::Sti();
  k.held = 0;
  uint8_t code = pc::In(kPortKbdData);
  if (!(code & 0x80)) k.held = 0xFF;
  pc::CallFar(k.saved, r);
}

// The low byte is enough to tell the CRTC ports apart: B4h for 3B4h (monochrome), D4h for 3D4h
// (colour).
uint8_t CrtcLow() { return pc::Peek(pc::kBdaSeg, kBdaCrtcPort); }

// INT 10h 1A00h: the active display code, or -1 when the BIOS has no such call.
int DisplayCombination() {
  pc::Regs r;
  r.ax = 0x1A00;
  pc::Int(kVideoInt, r);
  return r.al == 0x1A ? r.bl : -1;
}

struct EgaInfo {
  bool answered = false;
  uint8_t mono = 0, memory = 0, switches = 0;
};
// BL goes in as 10h and a BIOS that knows the call overwrites it with a memory size of 0-3, so an
// unchanged BL means no answer. The other fields mean something only when answered is true.
EgaInfo AskEga() {
  pc::Regs r;
  r.ah = 0x12;
  r.bl = 0x10;
  pc::Int(kVideoInt, r);
  EgaInfo e;
  e.answered = r.bl != 0x10;
  e.mono = r.bh;
  e.memory = r.bl;
  e.switches = r.cl;
  return e;
}

// Asks from the newest adapter down, VGA, then EGA, then the rest, and the first match returns.
// The Hercules bit is found separately and joins whichever answer follows.
uint16_t ProbeMonitors() {
  uint16_t found = 0;
  uint8_t first = pc::In(kPortMonoStatus) & kMonoRetraceBit;
  for (int i = 0; i < kHerculesReads; ++i) {
    if ((pc::In(kPortMonoStatus) & kMonoRetraceBit) != first) {
      found |= kMonHercules;
      break;
    }
  }
  int code = DisplayCombination();
  // The display code names the monitor and the CRTC port the addressing in use: code 7 at B4h is
  // kMonVgaMono, code 7 at D4h is kMonVgaMonoOnColour.
  if (code == 7) return found | (CrtcLow() == kMonoCrtcLow ? kMonVgaMono : kMonVgaMonoOnColour);
  if (code == 8) return found | (CrtcLow() != kMonoCrtcLow ? kMonVgaColour : kMonVgaMono);
  EgaInfo ega = AskEga();
  if (ega.answered) {
    if ((ega.switches & 0x06) == 0x06) {
      if (ega.mono == 0) return found | kMonEgaCgaMonitor;
      // A monochrome answer with these switches: decided as without an EGA.
    } else {
      return found | (ega.mono == 0 ? kMonEgaColour : kMonEgaMono);
    }
  }
  // With a monochrome CRTC only the Hercules bit can be set here; a result of 0 is not cached, so
  // MultMonitor probes again next time.
  if (CrtcLow() == kMonoCrtcLow) return found;
  code = DisplayCombination();
  if (code < 0) return found | kMonCga;
  return found | (code == 0x0B ? kMonMcgaMono : kMonMcgaColour);
}

}  // namespace

// ---------------------------------------------------------------------------
// Mouse.
// ---------------------------------------------------------------------------
void InitMouse(int16_t& there) {
  // An unset vector has no code behind it, so it must not be called. A driver answers the reset
  // with FFFFh, which becomes -1 in there and FFh in the flag.
  if (pc::GetVector(kMouseInt).seg == 0) {
    there = 0;
  } else {
    there = int16_t(Mouse(0x0000).ax);
  }
  g_mouse->present = uint8_t(there);
}

int16_t MouseFound() { return MousePresent() ? -1 : 0; }

void ShowCursor() {
  if (MousePresent()) Mouse(0x0001);
}

void HideCursor() {
  if (MousePresent()) Mouse(0x0002);
}

void MouseState(int16_t& x, int16_t& y, int16_t& buttons) {
  if (!MousePresent()) {
    x = y = buttons = 0;
    return;
  }
  pc::Regs r = Mouse(0x0003);
  x = int16_t(r.cx);
  y = int16_t(r.dx);
  buttons = int16_t(r.bx & 7);
}

void MouseButtonPresses(const int16_t& button, int16_t& status, int16_t& count, int16_t& x,
                        int16_t& y) {
  if (!MousePresent()) {
    status = count = x = y = 0;
    return;
  }
  // The driver counts buttons from 0, so button 1 goes out as BX = 0.
  pc::Regs r = Mouse(0x0005, uint16_t(button - 1));
  status = int16_t(r.ax);
  count = int16_t(r.bx);
  x = int16_t(r.cx);
  y = int16_t(r.dx);
}

// The driver takes the mask as a far address in ES:DX, so the host string is first copied into the
// library's data segment. Exactly 64 bytes are read, hence the refusal of shorter masks.
void MousePointerShape(const int16_t& hot_x, const int16_t& hot_y, const std::string& mask) {
  if (mask.size() < 64 || !MousePresent()) return;
  uint16_t seg = data::Segment();
  if (!seg) return;
  for (uint16_t i = 0; i < 64; ++i) pc::Poke(seg, uint16_t(data::kPointerMask + i), uint8_t(mask[i]));
  pc::Regs r;
  r.ax = 0x0009;
  r.bx = uint16_t(hot_x);
  r.cx = uint16_t(hot_y);
  r.es = seg;
  r.dx = data::kPointerMask;
  pc::Int(kMouseInt, r);
}

// One value serves as the mickeys per 8 pixels both across and down, so a larger number makes the
// pointer slower.
void Motion(const int16_t& sensitivity) {
  if (MousePresent()) Mouse(0x000F, 0, uint16_t(sensitivity), uint16_t(sensitivity));
}

void MouseCall(int16_t& m1, int16_t& m2, int16_t& m3, int16_t& m4) {
  if (!MousePresent()) {
    m1 = m2 = m3 = m4 = 0;
    return;
  }
  pc::Regs r;
  r.ax = uint16_t(m1);
  r.bx = uint16_t(m2);
  r.cx = uint16_t(m3);
  r.dx = uint16_t(m4);
  r.es = data::Segment();
  pc::Int(kMouseInt, r);
  m1 = int16_t(r.ax);
  m2 = int16_t(r.bx);
  m3 = int16_t(r.cx);
  m4 = int16_t(r.dx);
}

// Polls until all three button bits are clear, so it blocks for as long as any button is held.
void WaitMouseRelease() {
  if (!MousePresent()) return;
  while (Mouse(0x0003).bx & 7) {
  }
}

// ---------------------------------------------------------------------------
// Keyboard.
// ---------------------------------------------------------------------------
void InstallKeyDown() {
  KeyDownState& k = *g_keydown;
  // Installing twice would save our own hook as the previous handler, and the hook would then call
  // itself without end.
  if (k.saved.seg != 0) return;
  if (k.hook.seg == 0) k.hook = pc::NewHandler(KeyDownHook, "KeyDownHook");
  // The old vector is saved before the new one is set, because the hook may run at once and chains
  // through saved.
  k.saved = pc::GetVector(kKeyboardInt);
  pc::SetVector(kKeyboardInt, k.hook);
  basic::AtExit(DeInstallKeyDown);
}

int16_t KeyIsDown() { return int16_t(int8_t(g_keydown->held)); }

void DeInstallKeyDown() {
  KeyDownState& k = *g_keydown;
  // Every native handler shares one segment, so "the vector's segment is
  // still ours" has to be asked of the whole address.
  if (k.saved.seg == 0 || !(pc::GetVector(kKeyboardInt) == k.hook)) return;
  pc::SetVector(kKeyboardInt, k.saved);
  k.saved = {};
  k.held = 0;
}

int16_t AltIsDown() { return (pc::Peek(pc::kBdaSeg, kBdaShiftFlags) & kAltBit) ? -1 : 0; }

int16_t ShiftIsDown() {
  return (pc::Peek(pc::kBdaSeg, kBdaShiftFlags) & (kShiftRight | kShiftLeft)) ? -1 : 0;
}

int16_t PeekKey() {
  pc::Regs r;
  r.ah = 0x01;
  pc::Int(kKeyboardBiosInt, r);
  if (r.flags & pc::kFlagZF) return 0;
  if (r.al != 0) return r.al;
  // An extended key has character 0 and is told by its scan code: F1, 3Bh, gives -59.
  return int16_t(-int16_t(r.ah));
}

void KeysToBuffer(const std::string& keys) {
  if (keys.empty()) return;
  // Only 15 of the 16 slots can be used, because equal head and tail pointers mean an empty ring.
  uint16_t words[kRingSlots - 1];
  int n = 0;
  for (size_t i = 0; i < keys.size() && n < kRingSlots - 1; ++i) {
    uint8_t c = uint8_t(keys[i]);
    if (c == 0) {
      if (i + 1 == keys.size()) break;  // an extended key needs its scan code
      words[n++] = uint16_t(uint8_t(keys[++i]) << 8);
    } else {
      words[n++] = c;
    }
  }
  // Interrupts stay off so that a keystroke cannot move the pointers or fill a slot halfway. For
  // "A" and CHR$(0) + ";" the words are 0041h and 3B00h, and the tail becomes 1Eh + 4 = 22h.
  pc::Cli();
  pc::PokeW(pc::kBdaSeg, kBdaHead, kBdaRing);
  pc::PokeW(pc::kBdaSeg, kBdaTail, uint16_t(kBdaRing + 2 * n));
  for (int i = 0; i < n; ++i) pc::PokeW(pc::kBdaSeg, uint16_t(kBdaRing + 2 * i), words[i]);
  pc::Sti();
}

// ---------------------------------------------------------------------------
// Timer.
// ---------------------------------------------------------------------------
int32_t BiosTicks() { return int32_t(pc::PeekD(pc::kBdaSeg, kBdaTicks)); }

// The first change may come almost at once, so the wait lasts between ticks - 1 and ticks full
// periods. Zero or a negative count returns immediately.
void TickWait(const int16_t& ticks) {
  for (int16_t i = 0; i < ticks; ++i) {
    uint8_t low = pc::Peek(pc::kBdaSeg, kBdaTicks);
    while (pc::Peek(pc::kBdaSeg, kBdaTicks) == low) {
    }
  }
}

// From 1573030 to 20 the difference is -1573010; adding a day of 1573040 ticks gives 30. The
// 64-bit subtraction cannot overflow.
int32_t TicksElapsed(int32_t from, int32_t to) {
  int64_t d = (int64_t(to) - int64_t(from)) % int64_t(kTicksPerDay);
  if (d < 0) d += kTicksPerDay;
  return int32_t(d);
}

// ---------------------------------------------------------------------------
// Display.
// ---------------------------------------------------------------------------
int16_t MultMonitor() {
  uint16_t& cache = *g_monitors;
  if (cache) return int16_t(cache);
  cache = uint16_t(cache | ProbeMonitors());
  return int16_t(cache);
}

int16_t EgaMemorySize() {
  EgaInfo e = AskEga();
  return e.answered ? int16_t(e.memory + 1) : 0;
}

void VideoState(int16_t& mode, int16_t& page, int16_t& page_size, int16_t& rows,
                int16_t& columns) {
  pc::Regs r;
  r.ah = 0x0F;
  pc::Int(kVideoInt, r);
  mode = r.al;
  page = r.bh;
  columns = r.ah;
  page_size = int16_t(pc::PeekW(pc::kBdaSeg, kBdaRegenSize));
  // The BIOS data area holds the last row's number, 24 for 25 rows, but only an EGA or later BIOS
  // maintains it; otherwise 25 is assumed.
  rows = AskEga().answered ? int16_t(pc::Peek(pc::kBdaSeg, kBdaRowsLess1) + 1) : 25;
}

}  // namespace routines
