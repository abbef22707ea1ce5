// The keyboard BIOS: INT 9 turns scan codes from port 60h into shift flags and
// (char, scan) words in the 16-word ring of the BIOS data area; INT 16h reads
// them. Everything lives in the data area, re-read on every call, because
// programs rewrite the ring behind the BIOS's back to stuff keys.
#include <cstdint>

#include "keyboard.h"
#include "pc.h"
#include "private/bda.h"
#include "private/keyboard_internal.h"
#include "timer.h"

namespace pc {
namespace {

// BIOS data area (segment 40h).
constexpr uint16_t kBdaFlags = 0x17;      // shift flags and lock toggles
constexpr uint16_t kBdaFlags2 = 0x18;     // left Ctrl/Alt and keys held
constexpr uint16_t kBdaAltKeypad = 0x19;  // number typed on the keypad with Alt
constexpr uint16_t kBdaBreak = 0x71;      // bit 7: Ctrl+Break was pressed
constexpr uint16_t kBdaFlags3 = 0x96;     // E0/E1 seen, right Ctrl/Alt, 101-key
constexpr uint16_t kBdaLeds = 0x97;

// 0040:0017
constexpr uint8_t kRShift = 0x01, kLShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr uint8_t kScrollOn = 0x10, kNumOn = 0x20, kCapsOn = 0x40, kInsertOn = 0x80;
// 0040:0018
constexpr uint8_t kLCtrlDown = 0x01, kLAltDown = 0x02, kSysReqDown = 0x04;
constexpr uint8_t kScrollDown = 0x10, kNumDown = 0x20, kCapsDown = 0x40, kInsertDown = 0x80;
// 0040:0096
constexpr uint8_t kLastE1 = 0x01, kLastE0 = 0x02, kRCtrlDown = 0x04, kRAltDown = 0x08;
constexpr uint8_t kKbd101 = 0x10;
// 0040:0097
constexpr uint8_t kLedScroll = 0x01, kLedNum = 0x02, kLedCaps = 0x04;
constexpr uint8_t kAckSeen = 0x10, kResendSeen = 0x20;

constexpr uint8_t kPrefixGrey = 0xE0, kPrefixPause = 0xE1;
constexpr uint8_t kAnsAck = 0xFA, kAnsResend = 0xFE;
constexpr uint8_t kOverrun1 = 0x00, kOverrun2 = 0xFF;
constexpr uint8_t kEoi = 0x20;

// Scan codes of the keys the BIOS treats specially.
constexpr uint8_t kScCtrl = 0x1D, kScLShift = 0x2A, kScRShift = 0x36;
constexpr uint8_t kScStar = 0x37, kScAlt = 0x38, kScCaps = 0x3A, kScNum = 0x45;
constexpr uint8_t kScScroll = 0x46, kScIns = 0x52, kScDel = 0x53, kScSysReq = 0x54;

// Words that only the extended services (10h-12h) return. A key whose scan
// code is above 84h is one by its code alone; the others are stored with
// char F0h, which the extended services turn into 00h.
constexpr uint8_t kLastOldScan = 0x84;
constexpr uint8_t kExtOnlyChar = 0xF0;
constexpr uint8_t kGreyChar = 0xE0;

enum class Kind : uint8_t { Plain, Letter, Keypad, KeypadDigit };

struct Codes {
  uint8_t scan;
  Kind kind;
  uint8_t digit;  // KeypadDigit: the value Alt+key adds
  uint16_t normal, shift, ctrl, alt;  // 0: the combination gives no key
};

constexpr Codes L(uint8_t scan, char lower) {
  uint16_t s = uint16_t(scan << 8);
  return {scan, Kind::Letter, 0, uint16_t(s | uint8_t(lower)), uint16_t(s | uint8_t(lower - 0x20)),
          uint16_t(s | uint8_t(lower - 0x60)), s};
}
constexpr Codes P(uint8_t scan, uint16_t n, uint16_t s, uint16_t c, uint16_t a) {
  return {scan, Kind::Plain, 0, n, s, c, a};
}
// Keypad keys: "shift" is what Num Lock (or Shift) gives.
constexpr Codes K(uint8_t scan, uint8_t digit, uint16_t n, uint16_t num, uint16_t c) {
  return {scan, Kind::KeypadDigit, digit, n, num, c, 0};
}

constexpr Codes kMainKeys[] = {
    P(0x01, 0x011B, 0x011B, 0x011B, 0x01F0),  // Esc
    P(0x02, 0x0231, 0x0221, 0, 0x7800),       // 1 !
    P(0x03, 0x0332, 0x0340, 0x0300, 0x7900),  // 2 @
    P(0x04, 0x0433, 0x0423, 0, 0x7A00),       // 3 #
    P(0x05, 0x0534, 0x0524, 0, 0x7B00),       // 4 $
    P(0x06, 0x0635, 0x0625, 0, 0x7C00),       // 5 %
    P(0x07, 0x0736, 0x075E, 0x071E, 0x7D00),  // 6 ^
    P(0x08, 0x0837, 0x0826, 0, 0x7E00),       // 7 &
    P(0x09, 0x0938, 0x092A, 0, 0x7F00),       // 8 *
    P(0x0A, 0x0A39, 0x0A28, 0, 0x8000),       // 9 (
    P(0x0B, 0x0B30, 0x0B29, 0, 0x8100),       // 0 )
    P(0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200),  // - _
    P(0x0D, 0x0D3D, 0x0D2B, 0, 0x8300),       // = +
    P(0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0EF0),  // Backspace
    P(0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500),  // Tab
    L(0x10, 'q'), L(0x11, 'w'), L(0x12, 'e'), L(0x13, 'r'), L(0x14, 't'),
    L(0x15, 'y'), L(0x16, 'u'), L(0x17, 'i'), L(0x18, 'o'), L(0x19, 'p'),
    P(0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0),  // [ {
    P(0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0),  // ] }
    P(0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0),  // Enter
    L(0x1E, 'a'), L(0x1F, 's'), L(0x20, 'd'), L(0x21, 'f'), L(0x22, 'g'),
    L(0x23, 'h'), L(0x24, 'j'), L(0x25, 'k'), L(0x26, 'l'),
    P(0x27, 0x273B, 0x273A, 0, 0x27F0),       // ; :
    P(0x28, 0x2827, 0x2822, 0, 0x28F0),       // ' "
    P(0x29, 0x2960, 0x297E, 0, 0x29F0),       // ` ~
    P(0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0),  // \ |
    L(0x2C, 'z'), L(0x2D, 'x'), L(0x2E, 'c'), L(0x2F, 'v'), L(0x30, 'b'),
    L(0x31, 'n'), L(0x32, 'm'),
    P(0x33, 0x332C, 0x333C, 0, 0x33F0),       // , <
    P(0x34, 0x342E, 0x343E, 0, 0x34F0),       // . >
    P(0x35, 0x352F, 0x353F, 0, 0x35F0),       // / ?
    P(0x37, 0x372A, 0x372A, 0x9600, 0x37F0),  // keypad *
    P(0x39, 0x3920, 0x3920, 0x3920, 0x3920),  // Space
    P(0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800),  // F1
    P(0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900),
    P(0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00),
    P(0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00),
    P(0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00),
    P(0x40, 0x4000, 0x5900, 0x6300, 0x6D00),
    P(0x41, 0x4100, 0x5A00, 0x6400, 0x6E00),
    P(0x42, 0x4200, 0x5B00, 0x6500, 0x6F00),
    P(0x43, 0x4300, 0x5C00, 0x6600, 0x7000),
    P(0x44, 0x4400, 0x5D00, 0x6700, 0x7100),  // F10
    K(0x47, 7, 0x4700, 0x4737, 0x7700),       // keypad 7 Home
    K(0x48, 8, 0x4800, 0x4838, 0x8D00),       // keypad 8 Up
    K(0x49, 9, 0x4900, 0x4939, 0x8400),       // keypad 9 PgUp
    P(0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4AF0),  // keypad -
    K(0x4B, 4, 0x4B00, 0x4B34, 0x7300),       // keypad 4 Left
    K(0x4C, 5, 0x4CF0, 0x4C35, 0x8F00),       // keypad 5
    K(0x4D, 6, 0x4D00, 0x4D36, 0x7400),       // keypad 6 Right
    P(0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4EF0),  // keypad +
    K(0x4F, 1, 0x4F00, 0x4F31, 0x7500),       // keypad 1 End
    K(0x50, 2, 0x5000, 0x5032, 0x9100),       // keypad 2 Down
    K(0x51, 3, 0x5100, 0x5133, 0x7600),       // keypad 3 PgDn
    K(0x52, 0, 0x5200, 0x5230, 0x9200),       // keypad 0 Ins
    {0x53, Kind::Keypad, 0, 0x5300, 0x532E, 0x9300, 0},  // keypad . Del
    P(0x57, 0x8500, 0x8700, 0x8900, 0x8B00),  // F11
    P(0x58, 0x8600, 0x8800, 0x8A00, 0x8C00),  // F12
};

// The grey keys, after an E0h prefix. The extended services see char E0h (or,
// for keypad Enter and "/", scan E0h); the old ones get the plain key's word.
constexpr Codes kGreyKeys[] = {
    P(0x1C, 0xE00D, 0xE00D, 0xE00A, 0xA600),  // keypad Enter
    P(0x35, 0xE02F, 0xE02F, 0x9500, 0xA400),  // keypad /
    P(0x47, 0x47E0, 0x47E0, 0x77E0, 0x9700),  // Home
    P(0x48, 0x48E0, 0x48E0, 0x8DE0, 0x9800),  // Up
    P(0x49, 0x49E0, 0x49E0, 0x84E0, 0x9900),  // PgUp
    P(0x4B, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00),  // Left
    P(0x4D, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00),  // Right
    P(0x4F, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00),  // End
    P(0x50, 0x50E0, 0x50E0, 0x91E0, 0xA000),  // Down
    P(0x51, 0x51E0, 0x51E0, 0x76E0, 0xA100),  // PgDn
    P(0x52, 0x52E0, 0x52E0, 0x92E0, 0xA200),  // Ins
    P(0x53, 0x53E0, 0x53E0, 0x93E0, 0xA300),  // Del
};

template <size_t N>
const Codes* Find(const Codes (&table)[N], uint8_t scan) {
  for (const auto& c : table)
    if (c.scan == scan) return &c;
  return nullptr;
}

uint8_t Bda(uint16_t off) { return Peek(kBdaSeg, off); }
void SetBda(uint16_t off, uint8_t v) { Poke(kBdaSeg, off, v); }
void SetBits(uint16_t off, uint8_t bits, bool on) {
  uint8_t v = Bda(off);
  SetBda(off, on ? uint8_t(v | bits) : uint8_t(v & ~bits));
}

// ---------------------------------------------------------------------------
// The ring. Bounds, head and tail come from the data area on every access; a
// program may have moved or refilled the ring. Values that cannot be a ring
// position are repaired to an empty ring rather than followed.
// ---------------------------------------------------------------------------
struct Ring {
  uint16_t start, end, head, tail;
};

bool InRing(const Ring& r, uint16_t p) { return p >= r.start && p < r.end && ((p - r.start) & 1) == 0; }

Ring LoadRing() {
  Ring r{PeekW(kBdaSeg, kBdaKbdBufStart), PeekW(kBdaSeg, kBdaKbdBufEnd), PeekW(kBdaSeg, kBdaKbdHead),
         PeekW(kBdaSeg, kBdaKbdTail)};
  if (r.start >= r.end || r.end - r.start < 4 || ((r.end - r.start) & 1)) {
    r.start = kBdaKbdRingFirst;
    r.end = kBdaKbdRingEnd;
  }
  if (!InRing(r, r.head) || !InRing(r, r.tail)) {
    r.head = r.tail = r.start;
    PokeW(kBdaSeg, kBdaKbdHead, r.head);
    PokeW(kBdaSeg, kBdaKbdTail, r.tail);
  }
  return r;
}

uint16_t Next(const Ring& r, uint16_t p) {
  p = uint16_t(p + 2);
  return p >= r.end ? r.start : p;
}

bool RingPut(uint16_t word) {
  Ring r = LoadRing();
  uint16_t next = Next(r, r.tail);
  if (next == r.head) return false;
  PokeW(kBdaSeg, r.tail, word);
  PokeW(kBdaSeg, kBdaKbdTail, next);
  return true;
}

void Store(uint16_t word) {
  if (!RingPut(word)) Beep();
}

// The next key for a service, or false when there is none. The old services
// (extended false) throw away keys they cannot report and translate grey ones.
bool Fetch(bool extended, bool remove, uint16_t& out) {
  for (;;) {
    Ring r = LoadRing();
    if (r.head == r.tail) return false;
    uint16_t w = PeekW(kBdaSeg, r.head);
    uint8_t ch = uint8_t(w), sc = uint8_t(w >> 8);
    bool drop = false;
    if (extended) {
      if (ch == kExtOnlyChar && sc != 0) ch = 0;
    } else if (sc == kPrefixGrey) {
      sc = (ch == '\r' || ch == '\n') ? 0x1C : 0x35;  // keypad Enter or "/"
    } else if (sc > kLastOldScan || (ch == kExtOnlyChar && sc != 0)) {
      drop = true;
    } else if (ch == kGreyChar && sc != 0) {
      ch = 0;
    }
    if (drop || remove) PokeW(kBdaSeg, kBdaKbdHead, Next(r, r.head));
    if (drop) continue;
    out = uint16_t(sc << 8 | ch);
    return true;
  }
}

// ---------------------------------------------------------------------------
// INT 9.
// ---------------------------------------------------------------------------
void UpdateCombined() {
  uint8_t f2 = Bda(kBdaFlags2), f3 = Bda(kBdaFlags3);
  SetBits(kBdaFlags, kCtrl, (f2 & kLCtrlDown) || (f3 & kRCtrlDown));
  SetBits(kBdaFlags, kAlt, (f2 & kLAltDown) || (f3 & kRAltDown));
}

void UpdateLeds() {
  uint8_t f = Bda(kBdaFlags);
  uint8_t leds = uint8_t((f & kScrollOn ? kLedScroll : 0) | (f & kNumOn ? kLedNum : 0) |
                         (f & kCapsOn ? kLedCaps : 0));
  SetBda(kBdaLeds, uint8_t((Bda(kBdaLeds) & ~0x07) | leds));
}

// A lock key toggles on its first make only, not on the typematic repeats.
void Toggle(uint8_t held_bit, uint8_t on_bit, bool brk) {
  if (brk) {
    SetBits(kBdaFlags2, held_bit, false);
    return;
  }
  if (Bda(kBdaFlags2) & held_bit) return;
  SetBits(kBdaFlags2, held_bit, true);
  SetBda(kBdaFlags, uint8_t(Bda(kBdaFlags) ^ on_bit));
  UpdateLeds();
}

void CtrlBreak() {
  Ring r = LoadRing();
  PokeW(kBdaSeg, kBdaKbdHead, r.start);
  PokeW(kBdaSeg, kBdaKbdTail, r.start);
  SetBits(kBdaBreak, 0x80, true);
  Regs regs;
  CallFar(GetVector(0x1B), regs);
  Store(0x0000);
}

enum class After { Done, PrintScreen };

// Shift, Ctrl, Alt and the lock keys; true when code was one of them.
bool Modifier(uint8_t make, bool grey, bool brk) {
  switch (make) {
    case kScLShift:
    case kScRShift:
      if (!grey) SetBits(kBdaFlags, make == kScLShift ? kLShift : kRShift, !brk);
      return true;  // E0 2A / E0 36 are the keyboard's fake shifts around grey keys
    case kScCtrl:
      if (grey)
        SetBits(kBdaFlags3, kRCtrlDown, !brk);
      else
        SetBits(kBdaFlags2, kLCtrlDown, !brk);
      UpdateCombined();
      return true;
    case kScAlt: {
      bool was_alt = Bda(kBdaFlags) & kAlt;
      if (grey)
        SetBits(kBdaFlags3, kRAltDown, !brk);
      else
        SetBits(kBdaFlags2, kLAltDown, !brk);
      UpdateCombined();
      if (brk && !(Bda(kBdaFlags) & kAlt)) {
        // Alt let go: a number typed on the keypad becomes that character.
        uint8_t typed = Bda(kBdaAltKeypad);
        SetBda(kBdaAltKeypad, 0);
        if (typed) Store(typed);
      } else if (!brk && !was_alt) {
        SetBda(kBdaAltKeypad, 0);
      }
      return true;
    }
    case kScCaps: Toggle(kCapsDown, kCapsOn, brk); return true;
    case kScNum:
      if (!grey) Toggle(kNumDown, kNumOn, brk);
      return true;
    case kScSysReq: SetBits(kBdaFlags2, kSysReqDown, !brk); return true;
    default: return false;
  }
}

After Translate(uint8_t code) {
  uint8_t f3 = Bda(kBdaFlags3);
  if (code == kPrefixGrey) {
    SetBda(kBdaFlags3, uint8_t(f3 | kLastE0));
    return After::Done;
  }
  if (code == kPrefixPause) {
    SetBda(kBdaFlags3, uint8_t(f3 | kLastE1));
    return After::Done;
  }
  if (code == kAnsAck || code == kAnsResend) {
    SetBits(kBdaLeds, code == kAnsAck ? kAckSeen : kResendSeen, true);
    return After::Done;
  }
  if (code == kOverrun1 || code == kOverrun2) {
    Beep();
    return After::Done;
  }
  bool grey = f3 & kLastE0;
  bool pause = f3 & kLastE1;
  uint8_t make = code & 0x7F;
  bool brk = code & 0x80;
  SetBda(kBdaFlags3, uint8_t(f3 & ~kLastE0));
  if (pause) {
    // Pause sends E1 1D 45 E1 9D C5; the machine never halts for it.
    if (make != kScCtrl) SetBits(kBdaFlags3, kLastE1, false);
    return After::Done;
  }
  if (Modifier(make, grey, brk)) return After::Done;

  uint8_t f = Bda(kBdaFlags);
  const Codes* c = grey ? Find(kGreyKeys, make) : Find(kMainKeys, make);
  bool is_ins = make == kScIns;

  if (brk) {
    if (is_ins) SetBits(kBdaFlags2, kInsertDown, false);
    if (make == kScScroll && !grey) SetBits(kBdaFlags2, kScrollDown, false);
    return After::Done;
  }

  bool shift = f & (kLShift | kRShift);
  bool ctrl = f & kCtrl;
  bool alt = f & kAlt;

  if (make == kScScroll) {
    if (grey || ctrl) {
      CtrlBreak();  // Ctrl+Pause sends E0 46; Ctrl+Scroll Lock is Break too
    } else {
      Toggle(kScrollDown, kScrollOn, false);
    }
    return After::Done;
  }
  if (grey && make == kScStar) {
    if (ctrl) Store(0x7200);
    else if (!alt) return After::PrintScreen;
    return After::Done;
  }
  if (!c) return After::Done;  // Windows keys, unknown codes

  uint16_t word;
  bool digit_mode = false;
  if (alt) {
    if (ctrl && make == kScDel) return After::Done;  // no rebooting from a key
    if (c->kind == Kind::KeypadDigit && !grey) {
      SetBda(kBdaAltKeypad, uint8_t(Bda(kBdaAltKeypad) * 10 + c->digit));
      return After::Done;
    }
    word = c->alt;
  } else if (ctrl) {
    word = c->ctrl;
  } else if (c->kind == Kind::Keypad || c->kind == Kind::KeypadDigit) {
    digit_mode = !grey && (bool(f & kNumOn) != shift);
    word = digit_mode ? c->shift : c->normal;
  } else if (c->kind == Kind::Letter && (f & kCapsOn)) {
    word = shift ? c->normal : c->shift;
  } else {
    word = shift ? c->shift : c->normal;
  }
  if (is_ins && !digit_mode && !alt) {
    if (Bda(kBdaFlags2) & kInsertDown) {
      // A typematic repeat of Ins does not toggle again.
    } else {
      SetBits(kBdaFlags2, kInsertDown, true);
      SetBda(kBdaFlags, uint8_t(Bda(kBdaFlags) ^ kInsertOn));
    }
  }
  SetBda(kBdaAltKeypad, 0);  // any other key ends a number typed with Alt
  if (word) Store(word);
  return After::Done;
}

void Int9(Regs&) {
  uint8_t code = In(kPortKbdData);
  After after = Translate(code);
  Out(kPortPicCommand, kEoi);
  KeyboardPump();
  if (after == After::PrintScreen) {
    Regs regs;
    CallFar(GetVector(0x05), regs);
  }
}

// ---------------------------------------------------------------------------
// INT 16h.
// ---------------------------------------------------------------------------
uint8_t ExtendedShiftFlags() {
  uint8_t f2 = Bda(kBdaFlags2), f3 = Bda(kBdaFlags3);
  uint8_t v = uint8_t(f2 & (kLCtrlDown | kLAltDown | kScrollDown | kNumDown | kCapsDown));
  if (f3 & kRCtrlDown) v |= 0x04;
  if (f3 & kRAltDown) v |= 0x08;
  if (f2 & kSysReqDown) v |= 0x80;
  return v;
}

// A machine with no front end under virtual time has no one at the keyboard;
// only a program's own timer hook could still put a key in the ring. A wait
// that outlasts this much machine time ends the run rather than spin forever.
constexpr uint64_t kUnansweredWaitMicros = 30ull * 60 * 1000000;

bool NoOneCanType() { return CurrentConfig().frontend.empty() && VirtualTime(); }

void Int16(Regs& r) {
  // The services wait with interrupts on, so the timer and the keyboard
  // itself are serviced while a program waits for a key.
  Sti();
  switch (r.ah) {
    case 0x00:
    case 0x10: {
      bool ext = r.ah == 0x10;
      uint16_t w = 0;
      uint64_t since = MachineMicros();
      for (;;) {
        Sti();
        KeyboardPump();
        SafePoint();  // what was pending comes in as soon as interrupts are on
        if (Fetch(ext, true, w)) break;
        InputPoll();
        if (Fetch(ext, true, w)) break;
        Idle(IdleKind::InputPoll);
        if (NoOneCanType() && MachineMicros() - since > kUnansweredWaitMicros)
          throw MachineStop{3, "a key wait that no one can answer: the machine has no front end"};
      }
      r.ax = w;
      break;
    }
    case 0x01:
    case 0x11: {
      bool ext = r.ah == 0x11;
      uint16_t w = 0;
      KeyboardPump();
      SafePoint();
      bool have = Fetch(ext, false, w);
      if (!have) {
        InputPoll();
        have = Fetch(ext, false, w);
      }
      if (!have) {
        // Time passes here, but the tick is taken when the call has returned,
        // as it would be in a program that polls: a resident timer hook that
        // keeps away from BIOS calls still gets its turn.
        Cli();
        Idle(IdleKind::InputPoll);
      }
      if (have) r.ax = w;
      SetZero(r, !have);
      break;
    }
    case 0x02: r.al = Bda(kBdaFlags); break;
    case 0x12:
      r.al = Bda(kBdaFlags);
      r.ah = ExtendedShiftFlags();
      break;
    case 0x05: r.al = RingPut(r.cx) ? 0 : 1; break;
    default: break;  // typematic rate, click and the rest: nothing to do
  }
}

}  // namespace

void SetupKeyboardBios() {
  SetBda(kBdaFlags, 0);
  SetBda(kBdaFlags2, 0);
  SetBda(kBdaAltKeypad, 0);
  PokeW(kBdaSeg, kBdaKbdBufStart, kBdaKbdRingFirst);
  PokeW(kBdaSeg, kBdaKbdBufEnd, kBdaKbdRingEnd);
  PokeW(kBdaSeg, kBdaKbdHead, kBdaKbdRingFirst);
  PokeW(kBdaSeg, kBdaKbdTail, kBdaKbdRingFirst);
  SetBda(kBdaFlags3, kKbd101);
  SetBda(kBdaLeds, 0);
  SetVector(0x09, NewBiosHandler(Int9, "bios int 9"));
  SetVector(0x16, NewBiosHandler(Int16, "bios int 16h"));
}

int KeyBufferCount() {
  Ring r = LoadRing();
  int n = 0;
  for (uint16_t p = r.head; p != r.tail && n < 0x8000; p = Next(r, p)) ++n;
  return n;
}

}  // namespace pc
