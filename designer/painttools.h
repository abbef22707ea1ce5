// The paint tools: they work on pixels rather than shapes. The bucket fill
// with a colour or a tile, freehand scribbling, the square brush that fills
// the gaps a fast hand leaves, the 8x zoom pixel editor, the two-pick colour
// swap inside rectangles, and text typed into the screen cell by cell in the
// ROM font. Each is an interactive loop over GetCanvasInput in the current
// colour Settings(82), and whatever it draws marks the drawing changed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace designer {

// Fills at every click until the right button; Tile "" fills with the
// current colour, else with the 32-byte tile.
void FloodFill(const std::string& Tile);
// What one click at (X, Y) does: the border is the first colour to the right
// of the seed on its row that differs from the seed's, or the current colour
// when the row holds no other.
void FloodFillAt(int16_t X, int16_t Y, const std::string& Tile);

void ScribbleTool();

// X and Y are the pointer variables; the palette passes 16, 16.
void BrushTool(int16_t& X, int16_t& Y);
// The path between two brush positions, filled bar by bar; each is for its
// own direction from (X0, Y0) to (X1, Y1).
void BrushSweepLeftDown(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1);
void BrushSweepRightDown(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1);
void BrushSweepLeftUp(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1);
void BrushSweepRightUp(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1);
// One painting step of the brush from P0 to P1: the sweep of the direction,
// then the square at P1.
void BrushStep(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1);

// The zoom editor over the selection (X1, Y1)-(X2, Y2). Done -1 when it ran,
// 0 when the selection was refused (empty, too large, or a window that would
// not fit on the screen). Zoom is at least 2. X2 and Y2 serve as work variables.
void ZoomTool(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t& Zoom, int16_t& Done);
// The zoom window's grid (when the pixel grid is on) and its magnified
// cells, top-left at (X, Y), for every pixel of Copy (a graphics image of
// the selection) but its last column and row; Zoom at least 2.
void DrawZoomCells(int16_t X, int16_t Y, int16_t Zoom, std::span<const uint8_t> Copy);
// Where the zoom window of a w x h selection at (X1, Y1) goes with
// magnification Zoom; false when it would leave the screen.
bool ZoomWindowPlace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Zoom, int16_t& X,
                     int16_t& Y);

// Picks an old and a new colour in a window like the palette's colour rows
// (at the palette's place and cell size), then swaps them in every
// rectangle selected until the right button; a right click in the picker
// ends the tool. ToolColor is not used.
void SwapColorTool(int16_t& X, int16_t& Y, int16_t& CellWidth, int16_t& CellHeight,
                   int16_t& ToolColor);
// The picker window of the colour swap: false when it was closed with the
// right button, else OldColor and NewColor hold the two picks.
bool PickSwapColors(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t& OldColor,
                    int16_t& NewColor);
// Every pixel of the rectangle (inclusive) of colour OldColor becomes
// NewColor.
void SwapColorRect(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t& OldColor,
                   int16_t& NewColor);

void PrintTextTool();
// The text cursor's cell, kept between uses.
void PrintTextCursor(int16_t& Col, int16_t& Row);

// The module state back to its start (a new run of the program).
void ResetPaintTools();

}  // namespace designer
