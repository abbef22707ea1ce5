// SNAPIT, the resident screen capture: installs itself over the resident
// kernel, pops up a name prompt on the top text row of the graphics screen
// at Alt-S and writes the screen as NAME.PCX with the writer of the screen's
// adapter family; "/U" removes it again.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

// The program's entry as the machine's DOS runs it.
int SnapitProgram(const std::string& tail);

// ---- What the pop-up knows of each screen -----------------------------------
using ScreenWriter = int16_t (*)(const std::string& Name);

struct SnapFamilyEntry {
  int mode;             // BIOS video mode
  int family;           // SnapFamily
  bool planes;          // planes read through the graphics controller, else banks
  uint16_t seg;         // the banks' or planes' segment
  uint16_t bank_step;   // offset from one bank to the next
  int banks;            // banks or planes saved
  uint16_t bytes;       // bytes saved per bank or plane
  uint8_t colour;       // colour of the prompt
  ScreenWriter writer;
};
// The entry for a mode, nullptr for a screen SNAPIT does not capture.
const SnapFamilyEntry* SnapFamilyOf(int mode);

// A character the name prompt takes (what DOS allows in a file name).
bool NameCharAllowed(int code);
// A name DOS would take for a device (CON, NUL, COM1, ...), whatever its case.
bool IsDeviceName(const std::string& name);

// The tones: the one answer to a screen that cannot be captured or a full
// name field, and the sound of a capture that failed.
constexpr int kToneHz = 2500;
constexpr int kToneTicks = 2;
constexpr int kFailHz = 400;
constexpr int kFailTicks = 9;

}  // namespace capture
