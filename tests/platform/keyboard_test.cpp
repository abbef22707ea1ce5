// The keyboard: controller bytes on port 60h, the built-in INT 9 and INT 16h,
// and the key names scripts use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard.h"
#include "pc.h"

namespace {

using pc::Key;
using pc::kExtended;

constexpr Key kLShift = 0x2A, kRShift = 0x36, kCtrl = 0x1D, kAlt = 0x38;
constexpr Key kRCtrl = kExtended | 0x1D, kRAlt = kExtended | 0x38;
constexpr Key kCaps = 0x3A, kNum = 0x45, kScroll = 0x46;
constexpr Key kGreyUp = kExtended | 0x48, kGreyDown = kExtended | 0x50;
constexpr Key kGreyLeft = kExtended | 0x4B, kGreyRight = kExtended | 0x4D;
constexpr Key kGreyHome = kExtended | 0x47, kGreyEnd = kExtended | 0x4F;
constexpr Key kGreyPgUp = kExtended | 0x49, kGreyPgDn = kExtended | 0x51;
constexpr Key kGreyIns = kExtended | 0x52, kGreyDel = kExtended | 0x53;
constexpr Key kKpEnter = kExtended | 0x1C, kKpSlash = kExtended | 0x35;
constexpr Key kKp8 = 0x48, kKp6 = 0x4D, kKp5 = 0x4C, kKpMinus = 0x4A, kKpStar = 0x37;
constexpr Key kPrtSc = kExtended | 0x37, kPause = kExtended | 0x46;
constexpr Key kA = 0x1E, kB = 0x30, kX = 0x2D, kOne = 0x02, kTwo = 0x03, kSix = 0x07, kZero = 0x0B;
constexpr Key kEnter = 0x1C, kEsc = 0x01, kBksp = 0x0E, kTab = 0x0F, kSpace = 0x39;
constexpr Key kF1 = 0x3B, kF10 = 0x44, kF11 = 0x57, kF12 = 0x58;

constexpr uint16_t kBda = pc::kBdaSeg;

void Event(Key k, bool down) {
  pc::KeyEvent(k, down);
  pc::SafePoint();
}

void Press(const std::vector<Key>& held, Key k) {
  for (Key h : held) Event(h, true);
  Event(k, true);
  Event(k, false);
  for (auto it = held.rbegin(); it != held.rend(); ++it) Event(*it, false);
}

struct Answer {
  uint16_t ax;
  bool zero;
};

Answer Bios16(uint8_t ah) {
  pc::Regs r;
  r.ah = ah;
  pc::Int(0x16, r);
  return {r.ax, (r.flags & pc::kFlagZF) != 0};
}

int Pending() {
  uint16_t head = pc::PeekW(kBda, 0x1A), tail = pc::PeekW(kBda, 0x1C);
  return ((tail - head + 0x20) % 0x20) / 2;
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { pc::Reset(); }
};

struct KeyCase {
  const char* what;
  std::vector<Key> locks;  // pressed once beforehand (toggled on)
  std::vector<Key> held;
  Key key;
  uint8_t service;  // 00h or 10h
  uint16_t ax;
};

TEST_F(Keyboard, KeysGiveTheBiosCharAndScanWords) {
  const KeyCase cases[] = {
      {"a", {}, {}, kA, 0x00, 0x1E61},
      {"Shift+A", {}, {kLShift}, kA, 0x00, 0x1E41},
      {"RShift+A", {}, {kRShift}, kA, 0x00, 0x1E41},
      {"Ctrl+A", {}, {kCtrl}, kA, 0x00, 0x1E01},
      {"Alt+A", {}, {kAlt}, kA, 0x00, 0x1E00},
      {"RCtrl+A", {}, {kRCtrl}, kA, 0x00, 0x1E01},
      {"RAlt+A", {}, {kRAlt}, kA, 0x00, 0x1E00},
      {"Caps a", {kCaps}, {}, kA, 0x00, 0x1E41},
      {"Caps Shift+a", {kCaps}, {kLShift}, kA, 0x00, 0x1E61},
      {"Caps leaves digits", {kCaps}, {}, kOne, 0x00, 0x0231},
      {"!", {}, {kLShift}, kOne, 0x00, 0x0221},
      {"Alt+1", {}, {kAlt}, kOne, 0x00, 0x7800},
      {"Alt+0", {}, {kAlt}, kZero, 0x00, 0x8100},
      {"Ctrl+2", {}, {kCtrl}, kTwo, 0x00, 0x0300},
      {"Ctrl+6", {}, {kCtrl}, kSix, 0x00, 0x071E},
      {"Enter", {}, {}, kEnter, 0x00, 0x1C0D},
      {"Ctrl+Enter", {}, {kCtrl}, kEnter, 0x00, 0x1C0A},
      {"Esc", {}, {}, kEsc, 0x00, 0x011B},
      {"Backspace", {}, {}, kBksp, 0x00, 0x0E08},
      {"Ctrl+Backspace", {}, {kCtrl}, kBksp, 0x00, 0x0E7F},
      {"Tab", {}, {}, kTab, 0x00, 0x0F09},
      {"Shift+Tab", {}, {kLShift}, kTab, 0x00, 0x0F00},
      {"Ctrl+Tab", {}, {kCtrl}, kTab, 0x10, 0x9400},
      {"Space", {}, {}, kSpace, 0x00, 0x3920},
      {"Alt+Space", {}, {kAlt}, kSpace, 0x00, 0x3920},
      {"F1", {}, {}, kF1, 0x00, 0x3B00},
      {"Shift+F1", {}, {kLShift}, kF1, 0x00, 0x5400},
      {"Ctrl+F1", {}, {kCtrl}, kF1, 0x00, 0x5E00},
      {"Alt+F1", {}, {kAlt}, kF1, 0x00, 0x6800},
      {"F10", {}, {}, kF10, 0x00, 0x4400},
      {"Alt+F10", {}, {kAlt}, kF10, 0x00, 0x7100},
      {"F11", {}, {}, kF11, 0x10, 0x8500},
      {"F12", {}, {}, kF12, 0x10, 0x8600},
      {"Shift+F11", {}, {kLShift}, kF11, 0x10, 0x8700},
      {"Ctrl+F12", {}, {kCtrl}, kF12, 0x10, 0x8A00},
      {"Alt+F12", {}, {kAlt}, kF12, 0x10, 0x8C00},
      {"grey Up ext", {}, {}, kGreyUp, 0x10, 0x48E0},
      {"grey Up old", {}, {}, kGreyUp, 0x00, 0x4800},
      {"grey Del ext", {}, {}, kGreyDel, 0x10, 0x53E0},
      {"grey Del old", {}, {}, kGreyDel, 0x00, 0x5300},
      {"Ctrl+Left ext", {}, {kCtrl}, kGreyLeft, 0x10, 0x73E0},
      {"Ctrl+Left old", {}, {kCtrl}, kGreyLeft, 0x00, 0x7300},
      {"Ctrl+Right", {}, {kCtrl}, kGreyRight, 0x00, 0x7400},
      {"Ctrl+Home", {}, {kCtrl}, kGreyHome, 0x00, 0x7700},
      {"Ctrl+End", {}, {kCtrl}, kGreyEnd, 0x00, 0x7500},
      {"Ctrl+PgUp", {}, {kCtrl}, kGreyPgUp, 0x00, 0x8400},
      {"Ctrl+PgDn", {}, {kCtrl}, kGreyPgDn, 0x00, 0x7600},
      {"Ctrl+Up", {}, {kCtrl}, kGreyUp, 0x10, 0x8DE0},
      {"Ctrl+Down", {}, {kCtrl}, kGreyDown, 0x10, 0x91E0},
      {"Alt+Home", {}, {kAlt}, kGreyHome, 0x10, 0x9700},
      {"Shift+Ins", {}, {kLShift}, kGreyIns, 0x10, 0x52E0},
      {"keypad 8", {}, {}, kKp8, 0x00, 0x4800},
      {"Num keypad 8", {kNum}, {}, kKp8, 0x00, 0x4838},
      {"Num Shift+keypad 8", {kNum}, {kLShift}, kKp8, 0x00, 0x4800},
      {"Shift+keypad 8", {}, {kLShift}, kKp8, 0x00, 0x4838},
      {"keypad 5 ext", {}, {}, kKp5, 0x10, 0x4C00},
      {"Ctrl+keypad 5", {}, {kCtrl}, kKp5, 0x10, 0x8F00},
      {"keypad -", {}, {}, kKpMinus, 0x00, 0x4A2D},
      {"Ctrl+keypad *", {}, {kCtrl}, kKpStar, 0x10, 0x9600},
      {"keypad Enter ext", {}, {}, kKpEnter, 0x10, 0xE00D},
      {"keypad Enter old", {}, {}, kKpEnter, 0x00, 0x1C0D},
      {"Ctrl+keypad Enter old", {}, {kCtrl}, kKpEnter, 0x00, 0x1C0A},
      {"keypad / ext", {}, {}, kKpSlash, 0x10, 0xE02F},
      {"keypad / old", {}, {}, kKpSlash, 0x00, 0x352F},
      {"Alt+Backspace", {}, {kAlt}, kBksp, 0x10, 0x0E00},
      {"Alt+Esc", {}, {kAlt}, kEsc, 0x10, 0x0100},
      {"Alt+keypad Enter", {}, {kAlt}, kKpEnter, 0x10, 0xA600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Reset();
    for (Key l : c.locks) Press({}, l);
    Press(c.held, c.key);
    ASSERT_EQ(Pending(), 1);
    EXPECT_EQ(Bios16(c.service).ax, c.ax);
    EXPECT_EQ(Pending(), 0);
  }
}

TEST_F(Keyboard, EveryTypedCharacterReadsBackAsItself) {
  for (int c = 0x20; c < 0x7F; ++c) {
    SCOPED_TRACE(std::string(1, char(c)));
    Key k;
    bool shift;
    ASSERT_TRUE(pc::KeysForChar(char(c), k, shift));
    Press(shift ? std::vector<Key>{kLShift} : std::vector<Key>{}, k);
    Answer a = Bios16(0x00);
    EXPECT_EQ(a.ax & 0xFF, c);
    EXPECT_EQ(a.ax >> 8, k);
  }
  for (char c : {'\r', '\t', '\b', '\x1b'}) {
    Key k;
    bool shift;
    ASSERT_TRUE(pc::KeysForChar(c, k, shift));
    Press({}, k);
    EXPECT_EQ(Bios16(0x00).ax & 0xFF, uint8_t(c));
  }
}

TEST_F(Keyboard, OldServicesDropWhatOnlyTheExtendedOnesReport) {
  // F11, Alt+Esc, Ctrl+Up and the bare keypad 5 exist only for 10h/11h.
  Press({}, kF11);
  Press({kAlt}, kEsc);
  Press({kCtrl}, kGreyUp);
  Press({}, kKp5);
  Press({}, kX);
  ASSERT_EQ(Pending(), 5);
  Answer peek = Bios16(0x01);
  EXPECT_FALSE(peek.zero);
  EXPECT_EQ(peek.ax, 0x2D78);
  EXPECT_EQ(Pending(), 1);  // the four went; x stays for the read
  EXPECT_EQ(Bios16(0x00).ax, 0x2D78);
  EXPECT_TRUE(Bios16(0x01).zero);

  Press({}, kF11);
  Press({}, kX);
  Answer ext = Bios16(0x11);
  EXPECT_FALSE(ext.zero);
  EXPECT_EQ(ext.ax, 0x8500);
  EXPECT_EQ(Bios16(0x10).ax, 0x8500);
  EXPECT_EQ(Bios16(0x10).ax, 0x2D78);
}

TEST_F(Keyboard, AltAndKeypadDigitsTypeACharacterCode) {
  Event(kAlt, true);
  Press({}, kKp6);
  Press({}, kKp5);
  EXPECT_EQ(Pending(), 0);
  Event(kAlt, false);
  EXPECT_EQ(Bios16(0x10).ax, 0x0041);
  Press({}, kAlt);  // Alt on its own gives nothing
  EXPECT_EQ(Pending(), 0);
}

TEST_F(Keyboard, KeysWrittenIntoTheRingByAProgramReadBack) {
  Press({}, kA);
  Press({}, kB);
  // Replace the contents the way a key stuffer does: head at the first slot,
  // tail after the keys, the words in the slots.
  pc::Cli();
  pc::PokeW(kBda, 0x1A, 0x1E);
  pc::PokeW(kBda, 0x1C, 0x1E + 4);
  pc::PokeW(kBda, 0x1E, 0x001B);
  pc::PokeW(kBda, 0x20, 0x3B00);
  pc::Sti();
  Answer peek = Bios16(0x01);
  EXPECT_FALSE(peek.zero);
  EXPECT_EQ(peek.ax, 0x001B);
  EXPECT_EQ(Bios16(0x00).ax, 0x001B);
  EXPECT_EQ(Bios16(0x00).ax, 0x3B00);
  EXPECT_TRUE(Bios16(0x01).zero);

  // A ring that wraps: head near the end, tail past the start.
  const uint16_t words[] = {0x1E61, 0x3062, 0x2E63, 0x2064};
  const uint16_t slots[] = {0x3A, 0x3C, 0x1E, 0x20};
  for (int i = 0; i < 4; ++i) pc::PokeW(kBda, slots[i], words[i]);
  pc::PokeW(kBda, 0x1A, 0x3A);
  pc::PokeW(kBda, 0x1C, 0x22);
  for (uint16_t w : words) EXPECT_EQ(Bios16(0x10).ax, w);
  EXPECT_TRUE(Bios16(0x11).zero);
  // New keys go on from where the program left the tail.
  Press({}, kX);
  EXPECT_EQ(pc::PeekW(kBda, 0x22), 0x2D78);
  EXPECT_EQ(Bios16(0x00).ax, 0x2D78);
}

TEST_F(Keyboard, TheRingBoundsComeFromTheDataArea) {
  // A four-slot ring: three keys fit, the fourth is dropped.
  pc::PokeW(kBda, 0x80, 0x1E);
  pc::PokeW(kBda, 0x82, 0x26);
  for (Key k : {kA, kB, kX, kOne}) Press({}, k);
  EXPECT_EQ(pc::PeekW(kBda, 0x1C), 0x1E + 6);
  for (uint16_t w : {0x1E61, 0x3062, 0x2D78}) EXPECT_EQ(Bios16(0x00).ax, w);
  EXPECT_TRUE(Bios16(0x01).zero);
  EXPECT_EQ(pc::PeekW(kBda, 0x1A), 0x1E + 6);
  // Head and tail wrap at the short end.
  Press({}, kA);
  Press({}, kB);
  EXPECT_EQ(pc::PeekW(kBda, 0x1C), 0x20);
  EXPECT_EQ(Bios16(0x00).ax, 0x1E61);
  EXPECT_EQ(Bios16(0x00).ax, 0x3062);
}

TEST_F(Keyboard, RingWordsThatCannotBeARingAreRepairedNotFollowed) {
  struct Bad {
    uint16_t start, end, head, tail;
  };
  const Bad cases[] = {
      {0x1E, 0x3E, 0x1F, 0x23},    // odd positions
      {0x1E, 0x3E, 0x1E, 0x0100},  // tail outside the ring
      {0x3E, 0x1E, 0x3E, 0x1E},    // bounds reversed: the standard ring is used
      {0x1E, 0x1E, 0x1E, 0x1E},    // empty bounds: the standard ring is used
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    pc::Reset();
    pc::PokeW(kBda, 0x80, c.start);
    pc::PokeW(kBda, 0x82, c.end);
    pc::PokeW(kBda, 0x1A, c.head);
    pc::PokeW(kBda, 0x1C, c.tail);
    pc::PokeW(kBda, 0x100, 0x5A5A);
    EXPECT_TRUE(Bios16(0x11).zero);
    for (int i = 0; i < 20; ++i) Press({}, kA);
    EXPECT_EQ(pc::KeyBufferCount(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Bios16(0x10).ax, 0x1E61);
    EXPECT_TRUE(Bios16(0x11).zero);
    uint16_t head = pc::PeekW(kBda, 0x1A);
    EXPECT_TRUE(head >= 0x1E && head < 0x3E && head % 2 == 0) << head;
    EXPECT_EQ(pc::PeekW(kBda, 0x100), 0x5A5A);  // nothing written outside the ring
  }
}

TEST_F(Keyboard, AFullRingKeepsFifteenKeys) {
  for (int i = 0; i < 16; ++i) Press({}, Key(0x10 + (i % 10)));
  EXPECT_EQ(pc::KeyBufferCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Bios16(0x00).ax >> 8, 0x10 + (i % 10));
  EXPECT_TRUE(Bios16(0x01).zero);

  // Service 05h stores a word as a key would and says when the ring is full.
  for (int i = 0; i < 16; ++i) {
    pc::Regs r;
    r.ah = 0x05;
    r.cx = uint16_t(0x4000 + i);
    pc::Int(0x16, r);
    EXPECT_EQ(r.al, i < 15 ? 0 : 1) << i;
  }
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Bios16(0x10).ax, 0x4000 + i);
}

struct FlagCase {
  const char* what;
  std::vector<Key> held;
  uint8_t flags, flags2, flags3, ext;  // 0040:0017, 0018, 0096 bits 2-3, 12h AH
};

TEST_F(Keyboard, ShiftFlagsFollowTheKeysHeld) {
  const FlagCase cases[] = {
      {"LShift", {kLShift}, 0x02, 0x00, 0x00, 0x00},
      {"RShift", {kRShift}, 0x01, 0x00, 0x00, 0x00},
      {"LCtrl", {kCtrl}, 0x04, 0x01, 0x00, 0x01},
      {"RCtrl", {kRCtrl}, 0x04, 0x00, 0x04, 0x04},
      {"LAlt", {kAlt}, 0x08, 0x02, 0x00, 0x02},
      {"RAlt", {kRAlt}, 0x08, 0x00, 0x08, 0x08},
      {"both Shifts, Ctrl, Alt", {kLShift, kRShift, kCtrl, kAlt}, 0x0F, 0x03, 0x00, 0x03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Reset();
    for (Key k : c.held) Event(k, true);
    EXPECT_EQ(pc::Peek(kBda, 0x17), c.flags);
    EXPECT_EQ(pc::Peek(kBda, 0x18), c.flags2);
    EXPECT_EQ(pc::Peek(kBda, 0x96) & 0x0C, c.flags3);
    EXPECT_EQ(Bios16(0x02).ax & 0xFF, c.flags);
    Answer ext = Bios16(0x12);
    EXPECT_EQ(ext.ax & 0xFF, c.flags);
    EXPECT_EQ(ext.ax >> 8, c.ext);
    for (Key k : c.held) Event(k, false);
    EXPECT_EQ(pc::Peek(kBda, 0x17), 0);
    EXPECT_EQ(pc::Peek(kBda, 0x18), 0);
    EXPECT_EQ(pc::Peek(kBda, 0x96), 0x10);  // only "101-key keyboard" stays
    EXPECT_EQ(Pending(), 0);
  }
  // Ctrl stays down while the other Ctrl is still held.
  Event(kCtrl, true);
  Event(kRCtrl, true);
  Event(kCtrl, false);
  EXPECT_EQ(pc::Peek(kBda, 0x17), 0x04);
  Event(kRCtrl, false);
  EXPECT_EQ(pc::Peek(kBda, 0x17), 0x00);
}

TEST_F(Keyboard, LockKeysToggleOnceAPress) {
  struct Lock {
    Key key;
    uint8_t on, held, ext_held;
  };
  const Lock locks[] = {
      {kCaps, 0x40, 0x40, 0x40},
      {kNum, 0x20, 0x20, 0x20},
      {kScroll, 0x10, 0x10, 0x10},
      {kGreyIns, 0x80, 0x80, 0x00},
  };
  for (const auto& l : locks) {
    SCOPED_TRACE(l.key);
    pc::Reset();
    Event(l.key, true);
    Event(l.key, true);  // a typematic repeat does not toggle back
    EXPECT_EQ(pc::Peek(kBda, 0x17), l.on);
    EXPECT_EQ(pc::Peek(kBda, 0x18), l.held);
    EXPECT_EQ(Bios16(0x12).ax >> 8, l.ext_held);
    Event(l.key, false);
    EXPECT_EQ(pc::Peek(kBda, 0x17), l.on);
    EXPECT_EQ(pc::Peek(kBda, 0x18), 0);
    Press({}, l.key);
    EXPECT_EQ(pc::Peek(kBda, 0x17), 0);
  }
  // Ins is a key as well as a toggle: both presses are in the ring.
  EXPECT_EQ(Bios16(0x10).ax, 0x52E0);
  EXPECT_EQ(Bios16(0x10).ax, 0x52E0);
  EXPECT_EQ(Bios16(0x10).ax, 0x52E0);
}

// A keyboard hook as programs install it: note what port 60h holds, then
// chain to the vector it replaced.
std::vector<uint8_t> g_seen;
pc::FarPtr g_saved;
uint8_t g_swallow = 0;

TEST_F(Keyboard, AChainingHookSeesEveryByteAndTheBiosEveryKey) {
  g_seen.clear();
  g_saved = pc::GetVector(9);
  pc::SetVector(9, pc::NewHandler([](pc::Regs& r) {
    pc::Sti();
    g_seen.push_back(pc::In(0x60));
    pc::CallFar(g_saved, r);
  }));
  Press({}, kA);
  Press({kLShift}, kGreyUp);
  EXPECT_EQ(g_seen, (std::vector<uint8_t>{0x1E, 0x9E, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xAA}));
  EXPECT_EQ(Bios16(0x10).ax, 0x1E61);
  EXPECT_EQ(Bios16(0x10).ax, 0x48E0);
  EXPECT_EQ(pc::Peek(kBda, 0x17), 0);
  EXPECT_FALSE(pc::KeyboardBusy());
  EXPECT_EQ(pc::PicInService(), 0);
}

TEST_F(Keyboard, AHookThatSwallowsAKeyAndAcknowledgesItselfDoesNotStallTheRest) {
  g_seen.clear();
  g_saved = pc::GetVector(9);
  g_swallow = 0x30;  // B, as a resident program's hot key
  pc::SetVector(9, pc::NewHandler([](pc::Regs& r) {
    uint8_t code = pc::In(0x60);
    g_seen.push_back(code);
    if (code == g_swallow) {
      pc::Out(0x20, 0x20);
      return;
    }
    pc::CallFar(g_saved, r);
  }));
  pc::KeyEvent(kB, true);
  pc::KeyEvent(kB, false);
  pc::KeyEvent(kA, true);
  pc::KeyEvent(kA, false);
  pc::SafePoint();
  // The next poll picks up the bytes queued behind the swallowed one.
  Answer a = Bios16(0x01);
  EXPECT_FALSE(a.zero);
  EXPECT_EQ(a.ax, 0x1E61);
  EXPECT_EQ(g_seen, (std::vector<uint8_t>{0x30, 0xB0, 0x1E, 0x9E}));
  EXPECT_EQ(pc::KeyBufferCount(), 1);
}

TEST_F(Keyboard, APollingProgramReadsMakeThenBreakFromThePorts) {
  pc::Out(0x21, 0x02);  // IRQ1 masked: nothing but the ports
  pc::KeyEvent(kA, true);
  pc::KeyEvent(kA, false);
  EXPECT_TRUE(pc::KeyboardBusy());
  std::vector<uint8_t> got;
  for (int i = 0; i < 10 && (pc::In(0x64) & 1); ++i) got.push_back(pc::In(0x60));
  EXPECT_EQ(got, (std::vector<uint8_t>{0x1E, 0x9E}));
  EXPECT_FALSE(pc::KeyboardBusy());
  EXPECT_EQ(pc::In(0x64) & 1, 0);
  EXPECT_EQ(pc::In(0x60), 0x9E);  // the last byte stays in the buffer
  EXPECT_EQ(Pending(), 0);

  // A command to the keyboard is acknowledged through the same buffer.
  pc::Out(0x60, 0xED);
  ASSERT_EQ(pc::In(0x64) & 1, 1);
  EXPECT_EQ(pc::In(0x60), 0xFA);
}

std::vector<std::string> g_calls;

TEST_F(Keyboard, BreakAndPrintScreenCallTheirVectors) {
  g_calls.clear();
  pc::SetVector(0x1B, pc::NewHandler([](pc::Regs&) { g_calls.push_back("break"); }));
  pc::SetVector(0x05, pc::NewHandler([](pc::Regs&) { g_calls.push_back("print"); }));
  Press({}, kA);
  Press({}, kB);
  Press({kCtrl}, kPause);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"break"}));
  EXPECT_NE(pc::Peek(kBda, 0x71) & 0x80, 0);
  ASSERT_EQ(Pending(), 1);  // typed-ahead keys are gone, a 0000h word is there
  EXPECT_EQ(Bios16(0x00).ax, 0x0000);
  Press({kCtrl}, kScroll);
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(Bios16(0x00).ax, 0x0000);

  Press({}, kPrtSc);
  EXPECT_EQ(g_calls.back(), "print");
  EXPECT_EQ(Pending(), 0);
  Press({kCtrl}, kPrtSc);
  EXPECT_EQ(Bios16(0x10).ax, 0x7200);
}

// Hooks for the waiting services: the front end delivers a key on the third poll.
int g_polls, g_idles;
bool g_if_while_polling;
void DeliverOnThirdPoll() {
  g_if_while_polling = g_if_while_polling && pc::InterruptsEnabled();
  if (++g_polls == 3) {
    pc::KeyEvent(kX, true);
    pc::KeyEvent(kX, false);
  }
}
void CountIdle(pc::IdleKind kind) {
  if (kind == pc::IdleKind::InputPoll) ++g_idles;
}

TEST_F(Keyboard, WaitingServicesPollTheHostWithInterruptsEnabled) {
  g_polls = g_idles = 0;
  g_if_while_polling = true;
  pc::SetInputPollHook(DeliverOnThirdPoll);
  pc::SetIdleHook(CountIdle);
  pc::Cli();  // a program may wait with interrupts off; the BIOS turns them on
  EXPECT_EQ(Bios16(0x10).ax, 0x2D78);
  EXPECT_EQ(g_polls, 3);
  EXPECT_EQ(g_idles, 2);
  EXPECT_TRUE(g_if_while_polling);
  EXPECT_FALSE(pc::InterruptsEnabled());  // the caller's flag comes back

  // A peek at an empty ring polls once and idles once, then says empty.
  g_polls = 10;
  g_idles = 0;
  EXPECT_TRUE(Bios16(0x01).zero);
  EXPECT_EQ(g_polls, 11);
  EXPECT_EQ(g_idles, 1);
  // A key already waiting is answered without asking the host, even one still
  // in the controller because the caller had interrupts off.
  Press({}, kA);
  EXPECT_EQ(Pending(), 0);
  EXPECT_FALSE(Bios16(0x11).zero);
  EXPECT_EQ(g_polls, 11);
}

struct NameCase {
  const char* name;
  bool ok;
  Key key;
  bool shift;
};

TEST_F(Keyboard, NamesMapToKeys) {
  const NameCase cases[] = {
      {"A", true, 0x1E, false},       {"a", true, 0x1E, false},
      {"z", true, 0x2C, false},       {"0", true, 0x0B, false},
      {"F1", true, 0x3B, false},      {"f12", true, 0x58, false},
      {"Esc", true, 0x01, false},     {"ENTER", true, 0x1C, false},
      {"Tab", true, 0x0F, false},     {"Space", true, 0x39, false},
      {"Backspace", true, 0x0E, false},
      {"Ins", true, kGreyIns, false}, {"Del", true, kGreyDel, false},
      {"Home", true, kGreyHome, false}, {"End", true, kGreyEnd, false},
      {"PgUp", true, kGreyPgUp, false}, {"pgdn", true, kGreyPgDn, false},
      {"Up", true, kGreyUp, false},   {"Down", true, kGreyDown, false},
      {"Left", true, kGreyLeft, false}, {"Right", true, kGreyRight, false},
      {"Alt", true, 0x38, false},     {"Ctrl", true, 0x1D, false},
      {"Shift", true, 0x2A, false},   {"!", true, 0x02, true},
      {"-", true, 0x0C, false},       {"_", true, 0x0C, true},
      {"?", true, 0x35, true},        {"\"", true, 0x28, true},
      {"F13", false, 0, false},       {"", false, 0, false},
      {"Bogus", false, 0, false},     {"\x80", false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Key k = 0;
    bool shift = false;
    ASSERT_EQ(pc::KeyFromName(c.name, k, shift), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(k, c.key);
    EXPECT_EQ(shift, c.shift);
  }
}

TEST_F(Keyboard, KeysThatAreNotKeysAreRefused) {
  for (Key bad : {Key(0), Key(0x80), Key(0x200), Key(kExtended)}) {
    pc::KeyEvent(bad, true);
    EXPECT_FALSE(pc::KeyboardBusy()) << bad;
  }
}

}  // namespace

namespace {

// A bare machine (no front end) under virtual time has no one to type: a
// program that waits for a key ends the run instead of hanging.
TEST(KeyboardWait, AWaitNoOneCanAnswerEndsTheRun) {
  pc::Reset();
  for (uint8_t fn : {0x00, 0x10}) {
    pc::Regs r;
    r.ah = fn;
    try {
      pc::Int(0x16, r);
      FAIL() << "the wait returned " << r.ax;
    } catch (const pc::MachineStop& stop) {
      EXPECT_EQ(stop.status, 3);
      EXPECT_NE(stop.why.find("no one"), std::string::npos) << stop.why;
    }
  }
}

// A key stuffed by a timer hook after a while is still a key.
TEST(KeyboardWait, AKeyFromATimerHookEndsTheWait) {
  pc::Reset();
  static int ticks;
  ticks = 0;
  pc::SetVector(0x1C, pc::NewBiosHandler([](pc::Regs&) {
    if (++ticks == 100) {
      pc::Regs s;
      s.ah = 0x05;
      s.cx = 0x1E61;
      pc::Int(0x16, s);
    }
  }));
  pc::Regs r;
  r.ah = 0x00;
  pc::Int(0x16, r);
  EXPECT_EQ(r.ax, 0x1E61);
}

}  // namespace
