// The floating drawing-tool palette: the 16 colours, the tool cells and the
// current-colour swatch. A colour pick keeps it open; a tool pick closes it
// and runs the tool. Five of the tool icons are pictures read from .GMP files
// once per run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace designer {

// Shows the palette with its cell area's top-left corner at (X, Y), cells
// CellWidth x CellHeight, takes colour picks until a tool is picked or the
// palette is dismissed, runs the tool picked and returns. ToolColor is the
// colour word the zoom and select tools set and the colour-swap tool takes;
// PasteBuf and MaskBuf are the paste buffer and its mask.
void DrawPalette(int16_t& X, int16_t& Y, int16_t& CellWidth, int16_t& CellHeight, int16_t& ToolColor,
                 std::vector<int16_t>& PasteBuf, std::vector<int16_t>& MaskBuf);

// The icon files in the order they are read, with their sizes.
struct PaletteIconFile {
  const char* name;
  uint16_t bytes;
};
constexpr std::array<PaletteIconFile, 5> kPaletteIconFiles = {{{"Bucket.GMP", 388},
                                                               {"PBrush.GMP", 388},
                                                               {"Zoom.GMP", 388},
                                                               {"ClrWheel.GMP", 388},
                                                               {"Scribble.GMP", 220}}};

// Whether the icons are loaded (they are tried again at each opening until
// they are).
bool PaletteIconsLoaded();

// Hit boxes x1, y1, x2, y2 of the cells as last drawn: 0-15 the colours,
// 16-31 the tools, 32 always zero.
using PaletteCellTable = std::array<std::array<int16_t, 4>, 33>;
const PaletteCellTable& PaletteCells();

// The module state back to its start (a new run of the program).
void ResetPaletteState();

}  // namespace designer
