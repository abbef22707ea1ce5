// A drawing program for the video acceptance tests: it puts a known pattern
// on the screen in each of a few modes, through the BIOS and through video
// memory directly, and waits for a key after each. The tests compute what
// each screen must show from the definitions here.
#pragma once

#include <cstdint>

namespace pattern {

inline constexpr const char* kProgramName = "PATTERN";

struct Screen {
  int mode;          // BIOS mode number
  const char* name;  // shot name
};
// The screens in the order the program shows them. With a command tail that
// names one mode in hex ("12", "3"), the program shows only that screen and
// keeps waiting for keys.
inline constexpr Screen kScreens[] = {
    {0x12, "mode12"}, {0x10, "mode10"}, {0x13, "mode13"}, {0x04, "mode04"}, {0x03, "mode03"},
};

// How each graphics screen is drawn, from the top: text row 0 through INT 10h
// 09h (glyphs of the ROM font in the colour CharColour, the rest of the cell 0),
// then kBiosPixelRows rows through INT 10h 0Ch, the rest straight into video
// memory (planes by map mask in 12h, write mode 2 in 10h, bytes in 13h, the
// two banks in mode 4).
inline constexpr int kBiosPixelRows = 8;
// Character cell height of the graphics modes (the BIOS's font for the mode).
int CellHeight(int mode);
int Width(int mode);
int Height(int mode);
// The character and colour at column col of the text row drawn through the BIOS.
uint8_t CharCode(int mode, int col);
uint8_t CharColour(int mode, int col);
// The pixel value of (x, y) below the text row (what the program draws there).
int PixelValue(int mode, int x, int y);

// Text mode 3: 80x25 cells. Rows 0-23 are stored straight into B800h; the last
// row is written through INT 10h 09h. The cursor is hidden. No attribute has
// bit 7 set, so no cell blinks.
inline constexpr int kTextCols = 80, kTextRows = 25;
uint8_t TextChar(int col, int row);
uint8_t TextAttr(int col, int row);

// Registers PATTERN with DOS (a registrar for pc::AddProgramRegistrar).
void Register();

}  // namespace pattern
