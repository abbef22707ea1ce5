// VLX's main module: start-up, the display check, the screen modes, the
// configuration file VLX.CNF and the state the designer's modules share
// beside the Settings array.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace designer {

// ---- Designer state kept beside Settings ------------------------------------
extern int16_t ShowDotGrid;
extern int16_t VgaPresent;
extern int16_t CellPad;
extern std::string IconPathStr, TilePathStr, FontPathStr;
// Where VLX.CNF was found (drive and directory, trailing backslash) and is
// written back at exit.
extern std::string ConfigDirStr;
// The drive letters and directories of the Open dialog, the Save dialogs and
// the paste-buffer dialogs.
struct DriveDir {
  std::string drive;
  std::string dir;
};
extern DriveDir OpenDir, SaveDir, PasteDir;
extern std::string ScreenNameStr;      // "WORKING" while untitled
extern std::string PasteNameStr;       // "IMAGE"
extern std::string OpenPatternStr, PastePatternStr;
extern std::string ScreenExtStr, PasteExtStr, TileExtStr;
extern std::string LastFileStr;        // full path of the last file chosen
extern std::string EgaPaletteStr, DefaultEgaPaletteStr;
struct WindowPlace {
  int16_t x = 0;
  int16_t y = 0;
};
extern WindowPlace TilePlace;          // byte column, pixel row
extern WindowPlace PalettePlace;       // pixels
extern int16_t ScreenNotFromFile, MeasureToggle, CurrentField, FieldCount;
extern int16_t PartialImage, FieldsDefined, PasteHasMask, SaveMode, SaveError, SaveAnswer;
extern formrt::FieldArray Fld;
extern std::vector<std::string> FormulaStr, HelpStr, ChoiceStr;
extern std::vector<int16_t> PasteBuf, MaskBuf;
// Block fonts: glyphs 0-95 of each slot, their widths and the font heights.
extern std::vector<std::string> GlyphStr;
extern std::vector<int16_t> GlyphWidth, FontHeight;
// Ticks SetTextLines waits after a mode change.
extern int16_t ModeWait;

// ---- Display codes ------------------------------------------------------------
constexpr int16_t kDisplayEga = 5;
constexpr int16_t kDisplayVga = 8;
// The display code of a MultMonitor bit set; kHerculesOnly for a
// Hercules-type card with nothing the designer could use beside it.
constexpr int16_t kHerculesOnly = -1;
int16_t DisplayCodeOf(uint16_t monitors);

// ---- Screen modes ---------------------------------------------------------------
// Enters the graphics mode of Settings(31) and rewrites the mode slots; any
// display code but 5 and 8 ends the program with the refusal text.
void SetGraphicsMode();
// Enters the mode of Settings(85) (25, 30, 43, 60 lines) and resets what
// depends on it.
void SetTextLines();
// The running program's directory with its trailing backslash, "" when DOS
// gives no program path.
std::string ProgramDir();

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
