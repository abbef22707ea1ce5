// The state the designer's modules share beside the Settings array: paths
// and names, the field array with its formulas and help texts, the paste
// buffer, the block fonts and the display codes. The main module fills it at
// start-up; every module below the main module reads and writes it here.
#pragma once

#include <array>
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
// Enters the graphics mode of Settings(31) again, with the 8-pixel character
// set when Settings(71) is 8, and leaves every mode slot as it is (the
// return from a DOS shell).
void ReenterGraphicsMode();

// The running program's directory with its trailing backslash, "" when DOS
// gives no program path.
std::string ProgramDir();

// Display codes of Settings(31).
constexpr int16_t kDisplayEga = 5;
constexpr int16_t kDisplayVga = 8;

// The four graphics modes in the order of the designer's mode numbers
// (Settings(ScreenMode) 1 to 4), which the mode dialogs offer them in.
struct GraphicsMode {
  int16_t lines;     // text lines
  int16_t display;   // the display code the files record
  int16_t screen;    // the BASIC SCREEN number
  int16_t cell;      // character cell height
  int16_t height;    // pixel rows
};
inline constexpr std::array<GraphicsMode, 4> kGraphicsModes = {{
    {25, kDisplayEga, 9, 14, 350},
    {43, kDisplayEga, 9, 8, 350},
    {30, kDisplayVga, 12, 16, 480},
    {60, kDisplayVga, 12, 8, 480},
}};
// The mode number (1 to 4) of a count of text lines, 0 for none.
int GraphicsModeNumber(int lines);
// Enters m: its SCREEN, then the 8-pixel character set where its cells are
// 8 pixels high, and sets the slots of its size (text lines, cell height,
// screen width and height). False, with nothing set, when the display has
// no such mode. The main module carries it out, for the converters too.
bool EnterGraphicsMode(const GraphicsMode& m);

}  // namespace designer
