// The graphics runtime's own drawing statements that the designer and the
// converters use beside the planar routines: styled lines and boxes, ellipse
// arcs, boundary fills with a colour or a tile, and screen rectangles copied
// to and from graphics images. Unlike the routines these clip to the screen
// of the current BIOS mode, and they keep a graphics cursor (the last point
// drawn) per program. All of them draw on the active page of
// routines::GfxState and leave the controller in write mode 0, bit mask FFh,
// enable set/reset 0, replace, all planes enabled and read mode 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace formrt {

// Pixels of the graphics screen of the current BIOS mode (0 x 0 in a mode
// that has no 16-colour planar screen, where nothing is drawn).
int ScreenWidth();
int ScreenHeight();

// The graphics cursor: where the last statement ended.
int16_t GraphicsCursorX();
int16_t GraphicsCursorY();
void SetGraphicsCursor(int16_t X, int16_t Y);

// A single pixel in Color (clipped); it becomes the graphics cursor.
void PSet(int16_t X, int16_t Y, int16_t Color);

enum class LineShape { kLine, kBox, kFilledBox };

// Colours take their low 4 bits. Style is applied from bit 15 along the
// pixels of each call, a 0 bit leaving the pixel alone (-1 = solid); a line
// whose ends differ in x runs from the end with the smaller x; a box draws
// top, bottom, left, right with the pattern running on from side to side; a
// filled box ignores the style. The cursor ends at (X2, Y2).
void StyledLine(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Color,
                int16_t Style = -1, LineShape Shape = LineShape::kLine);
// A line continuing from the graphics cursor to (X2, Y2).
void StyledLineTo(int16_t X2, int16_t Y2, int16_t Color, int16_t Style = -1);

// Outline of an ellipse around (X, Y). Aspect is vertical : horizontal
// (default Settings(49) / 1000); below 1 the horizontal radius is Radius,
// otherwise the vertical one. Start and End are radians counter-clockwise
// from the positive x axis as seen on the screen; the arc runs
// counter-clockwise from Start to End (End defaults to a full turn after
// Start); angles equal modulo a full turn draw the whole ellipse. A negative
// Radius draws nothing. The cursor ends at the centre.
void CircleArc(int16_t X, int16_t Y, int16_t Radius, int16_t Color,
               std::optional<double> Start = std::nullopt,
               std::optional<double> End = std::nullopt,
               std::optional<double> Aspect = std::nullopt);

// Every pixel 4-connected to the seed through pixels not of colour Border
// takes Fill; a seed off the screen or of the Border colour fills nothing.
// The region is found on a copy of the border mask with an explicit span
// stack, so no maze can exhaust the machine's stack.
void AreaFill(int16_t X, int16_t Y, int16_t Fill, int16_t Border);
// The same with a tile of 8 rows of 4 bytes, byte k of a row holding plane k
// of 8 pixels, laid on the screen grid: pixel (x, y) takes bit 7 - x MOD 8 of
// row y MOD 8. Bytes missing from a shorter tile count as 0.
void AreaFill(int16_t X, int16_t Y, const std::string& Tile, int16_t Border);

// Bytes an image of that many pixels takes.
constexpr size_t ImageBytes(int width, int height) {
  return 4 + size_t(height) * 4 * size_t((width + 7) / 8);
}

// Copies the rectangle (corners in any order) into Image in the graphics
// image layout: width and height words, then per row B = (width + 7) \ 8
// bytes of each plane 0-3, the leftmost pixel in bit 7 and unused bits 0.
// False, with Image untouched, when the rectangle leaves the screen or
// Image is shorter than ImageBytes.
bool GetImage(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, std::span<uint8_t> Image);

enum class ImageAction { kPset, kAnd, kOr, kXor };

// Draws Image with its top-left corner at (X, Y), combining its plane bits
// with the screen's. Only the part on the screen is drawn. False, drawing
// nothing, when Image is shorter than its own width and height promise.
bool PutImage(int16_t X, int16_t Y, std::span<const uint8_t> Image,
              ImageAction Action = ImageAction::kXor);

}  // namespace formrt
