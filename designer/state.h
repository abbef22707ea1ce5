// The state the designer's modules share beside the Settings array: paths
// and names, the field array with its formulas and help texts, the paste
// buffer, the block fonts and the display codes. The main module fills it at
// start-up; every module below the main module reads and writes it here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace designer {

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
// The current drive and directory when the program started: made current
// again after the file commands have moved the process elsewhere.
extern DriveDir StartDir;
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
// Enters the mode of Settings(85) (25, 30, 43, 60 lines) and resets what
// depends on it; the main module carries it out for every module that
// changes the mode.
void SetTextLines();

// The running program's directory with its trailing backslash, "" when DOS
// gives no program path.
std::string ProgramDir();

// Display codes of Settings(31).
constexpr int16_t kDisplayEga = 5;
constexpr int16_t kDisplayVga = 8;

}  // namespace designer
