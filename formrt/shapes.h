// The painters of the designer's shapes and 3D decorations, shared with the
// converters (which paint push buttons with Draw3DPanel): panels, frames,
// bevel rings, engraved and rounded boxes, the XOR outline, the dot grid and
// the smooth curves. They draw on the active page and leave the mouse
// pointer to their callers. Colours are 0-15; a ColorWord or ColorOp carries
// a raster operation in its high byte as the planar routines take it.
#pragma once

#include <cstdint>
#include <span>

namespace formrt {

// Push-button panel: face, shadow bands Bevel pixels thick on the bottom and
// right (2 when Bevel is 1), Bevel highlight lines on the top and left, and a
// black outline.
void Draw3DPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Bevel, int16_t Face,
                 int16_t Shadow, int16_t Light);

// Two-colour frame, light top and left when Raised is non-zero. X2 is
// clipped to the screen width (Settings(43)) in the caller's variable.
void Draw3DFrame(int16_t X1, int16_t Y1, int16_t& X2, int16_t Y2, int16_t Raised);

// BevelWidth rings outward from the rectangle in the bevel colours.
void Bevel3D(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// A groove: highlight frame offset by BevelWidth, shadow bands beside it.
void EngravedBox(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// Box with corners of radius Settings(3), shrunk to fit a small box.
void DrawRoundBox(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorWord);

// Outline touching each pixel once, so drawing it twice with XOR restores
// the screen. A Width or Height below 1 draws nothing.
void XorRectangle(int16_t X, int16_t Y, int16_t Width, int16_t Height, int16_t ColorOp);

// Dots in Color1 every StepX, StepY and in Color2 every StepX2, StepY2, the
// columns counted from the left screen edge. Dots off the screen are skipped,
// the row just below it included; a step below 1 skips its pass.
void DrawDotGrid(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t StepX, int16_t StepY,
                 int16_t StepX2, int16_t StepY2, int16_t Color1, int16_t Color2);

// One point of a curve; a curve of n points uses indices 1 to n.
struct CurvePoint {
  int16_t X = 0, Y = 0;
};

// The point at parameter T of the quadratic through points K, K+1, K+2
// (at T = K, K+1, K+2), rounded half to even. False, leaving X and Y, when
// those points are not all in Points.
bool CurveWeights(std::span<const CurvePoint> Points, int16_t K, float T, int16_t& X,
                  int16_t& Y);

// Smooth curves through points 1 to Count in Settings(82), in Steps line
// pieces continuing from the graphics cursor. The open curve reads index
// Count + 1 as well (with weight 0), so Points holds Count + 2 points; the
// closed one sets indices 0, Count + 1 and Count + 2 to the wrap-around
// points and reads Count + 3, so it needs Count + 4. False, drawing nothing,
// when Count is below 3 or Points is too short.
bool DrawOpenCurve(std::span<CurvePoint> Points, int16_t Count, int16_t Steps);
bool DrawClosedCurve(std::span<CurvePoint> Points, int16_t Count, int16_t Steps);

}  // namespace formrt
