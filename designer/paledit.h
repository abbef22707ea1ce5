// The two floating windows behind Settings > Palette (F3) and Draw > Tile
// (F2): the palette editor that changes the colour behind each of the 16
// drawing colours (an EGA palette register, or a VGA DAC triple) with scroll
// bars, and the tile palette that shows 147 fill patterns and fills areas
// with the one picked. Both can be dragged by their bottom strip and keep the
// screen under them in off-screen video memory while open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace designer {

// (X, Y) the top-left of the colour cells. Done -1 when the editor was
// closed, 0 after the window was dragged (X and Y then hold its new place
// and the caller opens it again there).
void PaletteEditor(int16_t& X, int16_t& Y, int16_t& CellWidth, int16_t& CellHeight, int16_t& Done);

// Col the window's byte column (1-24) and Y its top pixel row, both updated
// when the window is dragged. The paste buffer holds the palette picture
// afterwards and is marked as a tile.
void TilePalette(int16_t& Col, int16_t& Y, std::vector<int16_t>& PasteBuf);

// The tile files and their sizes.
constexpr const char* kTilePictureName = "TilePal.GM4";
constexpr const char* kTileFileName = "TPal.Til";
constexpr int kTilePictureBytes = 55;       // byte columns of the picture
constexpr int kTilePictureRows = 167;
constexpr size_t kTilePictureSize = 4 + size_t(kTilePictureRows) * 4 * kTilePictureBytes;
constexpr int kTileCount = 147;
constexpr int kTileBytes = 32;

}  // namespace designer
