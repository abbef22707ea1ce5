// Screen files: the picture saved as <name>.PCX (the whole screen or a
// rectangle the user draws) with the designer's fields in its header and the
// form files beside it; opening it again with its mode, palette and place;
// and the question that keeps unsaved work from being lost. The path of the
// screen without its extension is StripExtension (designer/filedlgs.h).
#pragma once

#include <cstdint>
#include <string>

namespace designer {

// Offsets of the designer's fields in the 128-byte PCX header.
constexpr int kPcxColormapAt = 16;
constexpr int kPcxDesignerAt = 84;   // display code, text lines, top row, text column
constexpr int kPcxDesignerBytes = 6;

// The rectangle of the last partial save (pixels x1..x2-1, rows y1..y2-1),
// written again by every Save while PartialImage is set.
struct SaveArea {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
extern SaveArea LastSaveArea;

// Writes the screen under the save location and screen name: the picture,
// its header fields and the form files, then the form module when SaveMode
// is above 0. Reads SaveError (set by the save dialog) first: -1 does
// nothing, any other error is shown and nothing is written. A picture that
// cannot be written is reported and leaves the form files on disk and the
// drawing's changed flag as they were.
void SaveScreen();

// Opens LastFileStr: checks the file, asks about a different mode, sets the
// palette, shows the picture at its place and loads the form beside it. A
// file that cannot be opened or is no screen changes nothing. True when the
// picture was loaded; false when it was refused or the user declined it.
bool LoadScreen();

// Asks whether unsaved work is to be saved first. SaveAnswer 2 on return:
// the caller must stop (the user cancelled, or the work could not be saved).
void AskSaveChanges();

// The 16 EGA palette registers of EgaPaletteStr as a PCX colour map: red,
// green, blue each 0, 64, 128 or 192.
std::string PaletteToPCX();

// Writes the designer's fields into the header of a saved screen file:
// fields (display code, text lines and, for part of a screen, its top pixel
// row and text column as words) at kPcxDesignerAt, after colour_map at
// kPcxColormapAt when one is given. Answers 0, or the DOS error (latched)
// when the file could not be patched.
int16_t PatchScreenHeader(const std::string& path, const std::string& fields, const std::string& colour_map = "");

}  // namespace designer
