// Placeholder until the device is built.
#include "keyboard.h"

#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupKeyboard(const Config&) {}
bool KeyFromName(const std::string&, Key&, bool&) { return false; }
bool KeysForChar(char, Key&, bool&) { return false; }
void KeyEvent(Key, bool) {}
bool KeyboardBusy() { return false; }
}  // namespace pc
