// VLX's main module: start-up, the display check, the screen modes and the
// configuration file VLX.CNF. Nothing below it includes it; the state the
// modules share is in designer/state.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "designer/state.h"

namespace designer {

// ---- The display check ----------------------------------------------------------
// The display code of a MultMonitor bit set; kHerculesOnly for a
// Hercules-type card with nothing the designer could use beside it.
constexpr int16_t kHerculesOnly = -1;
int16_t DisplayCodeOf(uint16_t monitors);

// ---- Screen modes ---------------------------------------------------------------
// Waits for one key through the BIOS, as a "press any key" does (the
// converters' too).
void WaitKey();
// Loads the 8 x 8 character set for 43 (EGA) or 60 (VGA) text rows in the
// graphics mode just set.
void SelectCharacterSet8(int rows);
// Enters the graphics mode of Settings(31) and rewrites the mode slots; any
// display code but 5 and 8 ends the program with the refusal text.
void SetGraphicsMode();
// SetTextLines, which enters the mode of Settings(85), is declared in
// designer/state.h for the modules that change the mode.

// ---- VLX.CNF -------------------------------------------------------------------
constexpr size_t kConfigWords = 32;    // 64 bytes behind the three path lines
// The 64 bytes of the persisted words, as written.
std::array<uint8_t, kConfigWords * 2> ConfigWords();
// Takes the words read from a file (fewer bytes than 64 leave the rest as
// they are). Each word outside its range falls back to its default.
void TakeConfigWords(const uint8_t* bytes, size_t count);
// Reads ConfigDirStr + "VLX.CNF" when it exists.
void ReadConfig();
// Writes ConfigDirStr + "VLX.CNF"; false (error latched) when it failed.
bool WriteConfig();
// The start values of Settings, the snap reset, and the designer defaults.
void SettingsDefaults();
void SnapReset();

// ---- The program ---------------------------------------------------------------
void ProgramStart();
void ProgramMain();
// The DOS program "VLX": the command tail is not used.
int VlxProgram(const std::string& tail);

}  // namespace designer
