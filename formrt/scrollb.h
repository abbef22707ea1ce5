// SCROLLB: three-dimensional scroll bars on the 16-colour graphics screen,
// their painters, and the polled controllers that run them. A bar is a 16-pixel
// arrow button at each end, a trough, and a 17-pixel thumb showing Value
// between Min and Max.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace formrt {

// The record one bar shares with its caller; 21 words on disk and in the
// programs' arrays.
struct ScrollBarInfo {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // the box, inclusive
  int16_t Thumb = 0;        // leading edge of the thumb (x, or y for a vertical bar)
  int16_t LargeChange = 0;  // paging step
  int16_t SmallChange = 0;  // arrow step
  int32_t Value = 0;
  float Ratio = 0;          // value units per pixel of thumb travel
  double Min = 0;
  double Max = 0;
  int16_t State = 0;        // the caller sets 1; the first call makes it 3
  int16_t Focus = 0;        // non-zero: the idle thumb blinks
};
constexpr size_t kScrollBarInfoSize = 42;
std::array<uint8_t, kScrollBarInfoSize> PackScrollBarInfo(const ScrollBarInfo& b);
ScrollBarInfo UnpackScrollBarInfo(const uint8_t* bytes);

// What a controller reports in Button for a press outside the bar.
constexpr int16_t kClickOutside = 1000;

// One poll each: Button 1 = left button down, 0 = up; KeyStr "" none, one
// character, or two for an extended key. Init non-zero places the thumb from
// Value and returns.
void ScrollBarH(int16_t& Button, int16_t& MouseX, int16_t& MouseY, std::string& KeyStr,
                ScrollBarInfo& Bar, int16_t& Init);
void ScrollBarV(int16_t& Button, int16_t& MouseX, int16_t& MouseY, std::string& KeyStr,
                ScrollBarInfo& Bar, int16_t& Init);

// Value units per pixel of thumb travel between the ends Low and High of a
// bar. A bar with no travel (under 50 pixels) counts as one pixel of travel,
// so the ratio stays finite; Min = Max gives 0 and the thumb then rests at the
// low end.
double ScrollRatio(int16_t Low, int16_t High, double Min, double Max);

// The thumb's travel between the ends Low and High of a bar: from past the low
// arrow to 33 pixels before the high end; a bar too short for any keeps it at
// the low end.
int16_t ThumbInTrough(int64_t Thumb, int16_t Low, int16_t High);

// Orient: 0 horizontal, any other value vertical; above 0, 10 is taken off the
// caller's variable first and the thumb is not drawn.
void DrawScrollBar(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t& Orient, int16_t Light,
                   int16_t Face, int16_t Dark, int16_t Trough);
// The same bar over arrow buttons of the caller's (a converter paints its
// own); each is called with ButtonState 0 before its glyph is drawn.
using ArrowPainter = void (*)(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ButtonState);
void DrawScrollBarWith(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t& Orient, int16_t Light,
                       int16_t Face, int16_t Dark, int16_t Trough, ArrowPainter ArrowH, ArrowPainter ArrowV);
// Reads the module colours back from a drawn bar.
void GetScrollColors(ScrollBarInfo& Bar, int16_t Vertical);

// Direction 1 left, 2 up, 3 right, 4 down; (X, Y) is the tip. Size below 7
// becomes 7, also in the caller's variable.
void DrawArrowGlyph(int16_t X, int16_t Y, int16_t& Size, int16_t Direction);
// ButtonState 0 draw, 1 pressed, 2 released.
void ArrowButtonH(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ButtonState);
void ArrowButtonV(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ButtonState);
void Draw3DFace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Bevel, int16_t FaceColour,
                int16_t DarkColour, int16_t LightColour);
void MoveThumbH(int16_t NewX, int16_t Y1, int16_t OldX, int16_t Y2);
void MoveThumbV(int16_t X1, int16_t NewY, int16_t X2, int16_t OldY);
void DrawPressedFace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
void DrawSunkenFace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
// Returns when the tick count has passed its value at entry plus N.
void WaitTicks(int16_t N);

// The module colours all painters share.
struct ScrollColours {
  int16_t Face = 0, Light = 0, Dark = 0, Trough = 0, Highlight = 0;
};
ScrollColours& ScrollColors();

}  // namespace formrt
