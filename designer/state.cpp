// The designer's shared state (see state.h), with its start values.
#include "designer/state.h"

#include "routines/dosfile.h"

namespace designer {

// Defines the shared variables and the values they hold until start-up assigns them. Flags follow
// BASIC: 0 is false, -1 true. The vectors start empty, so nothing may index them before start-up
// has sized them.
int16_t ShowDotGrid = 0;
int16_t VgaPresent = 0;
int16_t CellPad = 0;
std::string IconPathStr, TilePathStr, FontPathStr;
std::string ConfigDirStr;
DriveDir OpenDir, SaveDir, PasteDir, StartDir;
std::string ScreenNameStr, PasteNameStr;
std::string OpenPatternStr, PastePatternStr;
std::string ScreenExtStr, PasteExtStr, TileExtStr;
std::string LastFileStr;
std::string EgaPaletteStr, DefaultEgaPaletteStr;
WindowPlace TilePlace, PalettePlace;
int16_t ScreenNotFromFile = -1, MeasureToggle = -1, CurrentField = 1, FieldCount = 1;
int16_t PartialImage = 0, FieldsDefined = 0, PasteHasMask = 0, SaveMode = 0, SaveError = 0,
        SaveAnswer = 0;
formrt::FieldArray Fld;
std::vector<std::string> FormulaStr, HelpStr, ChoiceStr;
std::vector<int16_t> PasteBuf, MaskBuf;
std::vector<std::string> GlyphStr;
std::vector<int16_t> GlyphWidth, FontHeight;
int16_t ModeWait = 18;

// Cuts after the last backslash and keeps it: C:\VLX\VLX.EXE gives C:\VLX\, so a file name can be
// appended directly.
std::string ProgramDir() {
  std::string path = routines::OwnProgramPath();
  size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return "";
  return path.substr(0, cut + 1);
}

}  // namespace designer
