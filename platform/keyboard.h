// The keyboard as the host feeds it: keys named by their set-1 make code, a
// controller that hands one scan code at a time to port 60h and raises IRQ1.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// A key is its set-1 make code; grey keys (sent with an E0h prefix) add kExtended.
using Key = uint16_t;
constexpr Key kExtended = 0x100;

// Script and host names: "A".."Z", "0".."9", "F1".."F12", "Esc", "Enter",
// "Tab", "Space", "Backspace", "Ins", "Del", "Home", "End", "PgUp", "PgDn",
// "Up", "Down", "Left", "Right", "Alt", "Ctrl", "Shift" and punctuation as typed
// (unshifted or shifted: "!" is Shift+1). Case-insensitive for the words.
// Home/End/PgUp/PgDn/Ins/Del and the arrows are the grey keys of a 101-key
// keyboard. Also known: "RShift", "RCtrl", "RAlt", "CapsLock", "NumLock",
// "ScrollLock", "PrtSc", "SysRq", "Break" (Ctrl+Pause's code), "KpEnter",
// "Kp/", "Kp*", "Kp-", "Kp+", "Kp.", "Kp0".."Kp9".
// Sets key and, for a shifted punctuation name, shift. False for an unknown name.
bool KeyFromName(const std::string& name, Key& key, bool& shift);
// The key (and whether Shift is needed) that types c on a US keyboard.
bool KeysForChar(char c, Key& key, bool& shift);

// A host key event: the controller queues the make or break code(s) and
// raises IRQ1; the built-in INT 9 turns them into BIOS keys and shift flags.
void KeyEvent(Key key, bool down);
// Scan codes still queued in the controller (not yet read through port 60h).
bool KeyboardBusy();
// Keys waiting in the BIOS ring (0040:001A-001C), so a front end can pace a
// long typed text instead of overrunning the 15 free slots.
int KeyBufferCount();

}  // namespace pc
