// Block operations on the screen and the paste buffer: the drag engine that
// copies, moves and pastes a block under the pointer, the mirror flips of a
// rectangle, and the tile paste that repeats the buffer like wallpaper. The
// paste buffer and its mask are graphics images (width, height, plane rows).
#pragma once

#include <cstdint>
#include <vector>

namespace designer {

// Mode values of DragBlock.
constexpr int16_t kDragPaste = -1;       // drag the buffer from where it is
constexpr int16_t kDragPickUp = 0;       // pick the rectangle up first (1 too)
constexpr int16_t kDragOn = 2;           // continue from the last placement
constexpr int16_t kDragPlaced = 2;       // returned after a copy was placed
constexpr int16_t kDragCancelled = 5;    // returned after the right button

// Drags a block under the pointer until it is placed (button 1) or dropped
// (button 2). X1..Y2 the ordered selection; Corner the grab-corner flags of
// the selection (+1 the pointer is at its left edge, +2 at its top); ExtraW
// and ExtraH widen the block for the pointer limits. A copy (Settings(20)
// -1) stamps the block at every click until the right button, a move fills
// the source with the background colour and ends at the first click. With
// Mode above 0 a copy returns after each stamp with Mode 2 and a cancel with
// Mode 5; X1, Y1 return the block's last position.
void DragBlock(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t& Corner, int16_t& ExtraW,
               int16_t& ExtraH, int16_t& Mode, std::vector<int16_t>& PasteBuf, std::vector<int16_t>& MaskBuf);

// The Edit menu's flips: a rectangle selected with the rubber box is
// mirrored in place; the right button selects nothing.
void FlipHorizontal();
void FlipVertical();

// Mirrors the rectangle in place left to right (columns) or top to bottom
// (rows); the corners are kept on the screen first.
void MirrorColumns(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
void MirrorRows(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// Fills the rectangle with copies of the image, whole ones from its top-left
// corner and cut ones along the right and bottom edges. A rectangle smaller
// than the image beeps and draws nothing.
void TilePasteImage(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, std::vector<int16_t>& PasteBuf);

// The drag state back to its start (a new run of the program).
void ResetBlockState();

}  // namespace designer
