// The interactive shape tools: polylines with polar entry, the rubber-band
// rectangle that draws every kind of box and selects rectangles for the
// block commands, arcs, circles and ellipses, regular polygons and smooth
// curves. Each runs its own loop over the canvas input until the right
// button (or Esc) ends it; previews are XOR-drawn and erased by drawing them
// again, and F10 drops the shape in progress.
#pragma once

#include <cstdint>

namespace designer {

// What BoxTool does with each rectangle accepted.
constexpr int16_t kBoxSelect = 0;       // also 3 and any value not listed: return it
constexpr int16_t kBoxOutline = 1;      // styled outline
constexpr int16_t kBoxFilled = 2;
constexpr int16_t kBoxRounded = 4;      // and 5
constexpr int16_t kBoxPlain = 6;        // one-pixel outline, no line style
constexpr int16_t kBox3DButton = 7;
constexpr int16_t kBoxScrollBar = 8;
constexpr int16_t kBox3DPanel = 9;
constexpr int16_t kBox3DFrame = 10;
constexpr int16_t kBoxEngraved = 11;

// Grab-corner flags of a selection: the first corner was right of (+1) or
// below (+2) the second.
constexpr int16_t kGrabRight = 1;
constexpr int16_t kGrabBelow = 2;

// Rubber-band rectangle in ColorOp. X1, Y1, X2, Y2 return the last rectangle
// ordered (X1 <= X2, Y1 <= Y2) and Button the last button code (2 when the
// user ended the tool). In the select modes it returns after one rectangle
// with the grab-corner flags in Flags; the drawing modes draw each rectangle
// and go on until the right button. Flags is 0 unless a selection was made.
void BoxTool(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t Mode, int16_t& Button,
             int16_t ColorOp, int16_t& Flags);

// Polylines in the line style; "P" at a point enters the next segments as
// length and angle. ColorOp is the rubber line's colour word.
void LineTool(int16_t ColorOp);

// Polar entry of segments from (X, Y); X and Y return the end of the last
// one, Drawn becomes -1 when a segment was drawn (it is never cleared).
void GetPolarCoords(int16_t& X, int16_t& Y, int16_t& Drawn);

// Offsets of the point at Angle degrees and Radius from a centre, the
// vertical one scaled by the polygon ratio Settings(69) / 1000. Angle 0
// becomes 0.0001 in the caller's variable.
void PolarToXY(float& Angle, float Radius, float& DX, float& DY);

void ArcTool();
// (X, Y) the pointer at the start. ColorOp becomes 180Fh, whatever was given.
void CircleTool(int16_t X, int16_t Y, int16_t& ColorOp);
void PolygonTool(int16_t X, int16_t Y, int16_t ColorOp);

// SidesToDraw sides of the regular polygon with Sides sides (set to 1 in the
// caller's variable when below 1) around (X, Y), from StartAngle degrees.
// Color above 16 is a colour word for the solid line routine; otherwise a
// colour drawn in the line style.
void DrawPolygon(int16_t X, int16_t Y, int16_t& Sides, int16_t Radius, int16_t StartAngle,
                 int16_t SidesToDraw, int16_t Color);

// Smooth curves through the points clicked, open when Open is non-zero.
void CurveTool(int16_t Open);

// The last answers of the polygon dialog.
int16_t PolygonSides();
int16_t PolygonStart();

// The module state back to its start (a new run of the program).
void ResetShapeToolState();

}  // namespace designer
