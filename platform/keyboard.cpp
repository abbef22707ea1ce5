// The keyboard controller: host key events become set-1 scan codes, handed to
// port 60h one byte at a time with an IRQ1 for each. Also the key names that
// scripts and front ends use.
#include "keyboard.h"

#include <cctype>
#include <deque>

#include "pc.h"
#include "private/keyboard_internal.h"
#include "private/setup.h"

namespace pc {
namespace {

constexpr int kKbdIrq = 1;
constexpr uint8_t kIrq1Bit = 1u << kKbdIrq;
constexpr uint8_t kPrefixGrey = 0xE0;
constexpr uint8_t kBreakBit = 0x80;
constexpr size_t kQueueLimit = 4096;  // far more than a script step types at once

// Status register bits (port 64h).
constexpr uint8_t kStatusOutputFull = 0x01;
constexpr uint8_t kStatusSystem = 0x04;    // self test passed at power-on
constexpr uint8_t kStatusUnlocked = 0x10;  // keyboard not inhibited by the key lock

// Controller commands (port 64h) and keyboard commands and answers (port 60h).
constexpr uint8_t kCmdDisableKbd = 0xAD;
constexpr uint8_t kCmdEnableKbd = 0xAE;
constexpr uint8_t kKbdEcho = 0xEE;
constexpr uint8_t kKbdReadId = 0xF2;
constexpr uint8_t kKbdReset = 0xFF;
constexpr uint8_t kAnsAck = 0xFA;
constexpr uint8_t kAnsSelfTestOk = 0xAA;
constexpr uint8_t kAnsId1 = 0xAB, kAnsId2 = 0x83;

struct Controller {
  std::deque<uint8_t> queue;  // bytes the keyboard has sent, not yet in the output buffer
  uint8_t output = 0;         // output buffer: what port 60h reads
  bool full = false;          // the output buffer holds a byte not yet read
  bool disabled = false;      // the keyboard interface is switched off (command ADh)
  bool overflow_told = false;
};
Controller g_kbc;

void Send(uint8_t byte) {
  if (g_kbc.queue.size() >= kQueueLimit) {
    if (!g_kbc.overflow_told) Log("keyboard: too many keys queued; dropping the rest");
    g_kbc.overflow_told = true;
    return;
  }
  g_kbc.overflow_told = false;
  g_kbc.queue.push_back(byte);
}

uint8_t ReadData(uint16_t) {
  uint8_t v = g_kbc.output;
  g_kbc.full = false;
  KeyboardPump();  // for a program that polls with IRQ1 masked
  return v;
}

// The keyboard answers every command byte; programs that set the LEDs or the
// typematic rate wait for the acknowledge.
void WriteData(uint16_t, uint8_t v) {
  switch (v) {
    case kKbdEcho: Send(kKbdEcho); break;
    case kKbdReadId:
      Send(kAnsAck);
      Send(kAnsId1);
      Send(kAnsId2);
      break;
    case kKbdReset:
      Send(kAnsAck);
      Send(kAnsSelfTestOk);
      break;
    default: Send(kAnsAck); break;
  }
  KeyboardPump();
}

uint8_t ReadStatus(uint16_t) {
  KeyboardPump();
  return uint8_t(kStatusSystem | kStatusUnlocked | (g_kbc.full ? kStatusOutputFull : 0));
}

void WriteCommand(uint16_t, uint8_t v) {
  if (v == kCmdDisableKbd) g_kbc.disabled = true;
  if (v == kCmdEnableKbd) {
    g_kbc.disabled = false;
    KeyboardPump();
  }
}

// ---------------------------------------------------------------------------
// Names.
// ---------------------------------------------------------------------------
struct CharKey {
  char plain, shifted;
  uint8_t code;
};
// The US layout: each key with what it types unshifted and shifted.
constexpr CharKey kCharKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39}, {'\r', '\r', 0x1C}, {'\n', '\n', 0x1C},
    {'\t', '\t', 0x0F}, {'\b', '\b', 0x0E}, {'\x1b', '\x1b', 0x01},
};

struct NamedKey {
  const char* name;  // lower case
  Key key;
};
constexpr NamedKey kNamedKeys[] = {
    {"esc", 0x01},          {"enter", 0x1C},        {"tab", 0x0F},
    {"space", 0x39},        {"backspace", 0x0E},    {"ins", kExtended | 0x52},
    {"del", kExtended | 0x53}, {"home", kExtended | 0x47}, {"end", kExtended | 0x4F},
    {"pgup", kExtended | 0x49}, {"pgdn", kExtended | 0x51}, {"up", kExtended | 0x48},
    {"down", kExtended | 0x50}, {"left", kExtended | 0x4B}, {"right", kExtended | 0x4D},
    {"alt", 0x38},          {"ctrl", 0x1D},         {"shift", 0x2A},
    {"f1", 0x3B},           {"f2", 0x3C},           {"f3", 0x3D},
    {"f4", 0x3E},           {"f5", 0x3F},           {"f6", 0x40},
    {"f7", 0x41},           {"f8", 0x42},           {"f9", 0x43},
    {"f10", 0x44},          {"f11", 0x57},          {"f12", 0x58},
    // Keys beyond the script's own list, for front ends and tests.
    {"rshift", 0x36},       {"rctrl", kExtended | 0x1D}, {"ralt", kExtended | 0x38},
    {"capslock", 0x3A},     {"numlock", 0x45},      {"scrolllock", 0x46},
    {"prtsc", kExtended | 0x37}, {"sysrq", 0x54},   {"break", kExtended | 0x46},
    {"kpenter", kExtended | 0x1C}, {"kp/", kExtended | 0x35}, {"kp*", 0x37},
    {"kp-", 0x4A},          {"kp+", 0x4E},          {"kp.", 0x53},
    {"kp0", 0x52},          {"kp1", 0x4F},          {"kp2", 0x50},
    {"kp3", 0x51},          {"kp4", 0x4B},          {"kp5", 0x4C},
    {"kp6", 0x4D},          {"kp7", 0x47},          {"kp8", 0x48},
    {"kp9", 0x49},
};

}  // namespace

void KeyboardPump() {
  if (g_kbc.full || g_kbc.disabled || g_kbc.queue.empty()) return;
  if (PicInService() & kIrq1Bit) return;  // the byte before is still being handled
  g_kbc.output = g_kbc.queue.front();
  g_kbc.queue.pop_front();
  g_kbc.full = true;
  RaiseIrq(kKbdIrq);
}

void SetupKeyboard(const Config&) {
  g_kbc = Controller{};
  RegisterPort(kPortKbdData, ReadData, WriteData);
  RegisterPort(kPortKbdStatus, ReadStatus, WriteCommand);
  SetupKeyboardBios();
}

void KeyEvent(Key key, bool down) {
  uint8_t code = uint8_t(key & 0x7F);
  if (code == 0 || (key & ~Key(kExtended | 0x7F)) != 0) {
    Log("keyboard: no key " + std::to_string(key));
    return;
  }
  if (key & kExtended) Send(kPrefixGrey);
  Send(down ? code : uint8_t(code | kBreakBit));
  KeyboardPump();
}

bool KeyboardBusy() {
  KeyboardPump();
  return g_kbc.full || !g_kbc.queue.empty();
}

bool KeysForChar(char c, Key& key, bool& shift) {
  for (const auto& k : kCharKeys) {
    if (c == k.plain || c == k.shifted) {
      key = k.code;
      shift = c != k.plain;
      return true;
    }
  }
  return false;
}

bool KeyFromName(const std::string& name, Key& key, bool& shift) {
  if (name.size() == 1) {
    if (!KeysForChar(name[0], key, shift)) return false;
    // "a" and "A" both name the A key; only punctuation carries a shift.
    if (std::isalpha(static_cast<unsigned char>(name[0]))) shift = false;
    return true;
  }
  std::string lower = name;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  for (const auto& n : kNamedKeys) {
    if (lower == n.name) {
      key = n.key;
      shift = false;
      return true;
    }
  }
  return false;
}

}  // namespace pc
