// The shape painters. Their geometry is fixed to the pixel because the
// converters paint the same push buttons as the designer, so each painter is
// a short list of planar-routine or graphics-statement calls in a set order;
// the order matters where lines of different colours share a corner.
#include "shapes.h"

#include <algorithm>
#include <cmath>

#include "basic/basic.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "routines/egadraw.h"

namespace formrt {

using routines::DrawBox;
using routines::DrawLine;
using routines::FillRectG;

namespace {
// Coordinate sums are worked out as int; this cuts them back to the 16 bits the drawing calls
// take. A result above 32767 wraps to a negative one.
inline int16_t S(int v) { return int16_t(v); }
}  // namespace

void Draw3DPanel(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Bevel, int16_t Face,
                 int16_t Shadow, int16_t Light) {
  // Widens the shadow for Bevel 1: the bottom band covers Y2 - 2 to Y2 - 1. With Bevel 3 it covers
  // Y2 - 3 to Y2 - 1, with nothing added.
  int d = Bevel == 1 ? 1 : 0;
  FillRectG(S(X1 + 2), S(Y1 + 2), S(X2 - 3), S(Y2 - 3), Face);
  FillRectG(S(X1 + 1), S(Y2 - Bevel - d), S(X2 - 1), S(Y2 - 1), Shadow);
  FillRectG(S(X2 - Bevel - d), S(Y1 + 1), S(X2 - 1), S(Y2 - 1), Shadow);
  for (int i = 1; i <= Bevel; ++i) {
    // Each line ends one pixel sooner than the one before, which mitres the corner: with X2 = 50
    // and Bevel 3 they end at 48, 47 and 46. They come after the shadow bands and so cover them
    // where the two meet.
    DrawLine(S(X1 + 1), S(Y1 + i), S(X2 - i - 1), S(Y1 + i), Light);
    DrawLine(S(X1 + i), S(Y1 + 1), S(X1 + i), S(Y2 - i - 1), Light);
  }
  DrawBox(X1, Y1, X2, Y2, 0);
}

void Draw3DFrame(int16_t X1, int16_t Y1, int16_t& X2, int16_t Y2, int16_t Raised) {
  X2 = std::min<int16_t>(X2, S(Settings()[slot::kScreenWidth] - 1));
  int16_t lit = Raised ? 15 : 8, dark = Raised ? 8 : 15;
  DrawLine(X1, Y1, X2, Y1, lit);
  DrawLine(X1, Y1, X1, Y2, lit);
  // Drawn after the lit sides, so the top right and bottom left corners take the dark colour.
  DrawLine(X2, Y1, X2, Y2, dark);
  DrawLine(X1, Y2, X2, Y2, dark);
}

void Bevel3D(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  const BevelProperties& b = Bevel();
  // With BevelDrop set, the top and left take the low colour and the rectangle looks sunken;
  // otherwise it looks raised.
  int16_t a = b.BevelDrop ? b.BevelLoColor : b.BevelHiColor;
  int16_t c = b.BevelDrop ? b.BevelHiColor : b.BevelLoColor;
  for (int i = 0; i < b.BevelWidth; ++i) {
    // Ring 0 lies on the rectangle itself and each further one is a pixel outside it: X1 = 10, X2
    // = 50 and width 3 reach 8 and 52. Width 0 draws nothing.
    int16_t l = S(X1 - i), t = S(Y1 - i), r = S(X2 + i), bot = S(Y2 + i);
    StyledLine(l, t, r, t, a);
    StyledLine(l, t, l, bot, a);
    StyledLine(r, t, r, bot, c);
    StyledLine(l, bot, r, bot, c);
  }
}

void EngravedBox(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  const BevelProperties& b = Bevel();
  int w = b.BevelWidth;
  // The highlight reaches further right and down than left and up. With w = 2, X1 = 10 and X2 = 50
  // its sides fill columns 9 to 10 and 52 to 53.
  for (int i = 0; i < w; ++i)
    StyledLine(S(X1 - i), S(Y1 - i), S(X2 + i + w), S(Y2 + i + w), b.BevelHiColor, -1,
               LineShape::kBox);
  int16_t lo = b.BevelLoColor;
  // The shadow lies against the upper left of each highlight side: for the same numbers, columns 7
  // to 8 outside the left side and 50 to 51 inside the right one. The bands must come after the
  // highlight boxes and share no pixel column with those sides.
  StyledLine(S(X1 - 2 * w + 1), S(Y1 - w), S(X2 + 2 * w - 1), S(Y1 - 2 * w + 1), lo, -1,
             LineShape::kFilledBox);
  StyledLine(S(X1 - 2 * w + 1), S(Y1 - w + 1), S(X1 - w), S(Y2 + 2 * w - 1), lo, -1,
             LineShape::kFilledBox);
  StyledLine(X2, S(Y1 + 1), S(X2 + w - 1), S(Y2 + w - 1), lo, -1, LineShape::kFilledBox);
  StyledLine(S(X1 + 1), Y2, X2, S(Y2 + w - 1), lo, -1, LineShape::kFilledBox);
}

void DrawRoundBox(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorWord) {
  // A reference into the settings, not a copy: the fitted radius stands there while the box is
  // drawn, and any way out of the function must put the saved one back.
  int16_t& radius = Settings()[slot::kCornerRadius];
  const int16_t saved = radius;
  int r = radius;
  if (X2 - X1 < 2 * r) r = (X2 - X1) / 2;
  // Tests the radius already cut to the width, so the smaller side decides: radius 8 in a box 12
  // across and 10 down becomes 6, then 5.
  if (Y2 - Y1 < 2 * r) r = (Y2 - Y1) / 2;
  radius = S(r);
  // A 350-line screen has tall pixels: the corners sit a little closer in.
  int e = Settings()[slot::kDisplayCode] == 5 ? r / 4 + 1 : 0;
  DrawLine(S(X1 + r), Y1, S(X2 - r), Y1, ColorWord);
  // Here e is 0 or r / 4 + 1, so radius 8 on display code 5 gives 3 and the side starts at Y1 + 5.
  // The arc centres use the same offset, and the two must change together.
  DrawLine(X2, S(Y1 + r - e), X2, S(Y2 + e - r), ColorWord);
  DrawLine(S(X1 + r), Y2, S(X2 - r), Y2, ColorWord);
  DrawLine(X1, S(Y1 + r - e), X1, S(Y2 + e - r), ColorWord);
  int16_t rr = S(r);
  // Angles are in radians, counterclockwise from the right, a quarter turn for each corner,
  // starting with the top left.
  CircleArc(S(X1 + r), S(Y1 + r - e), rr, ColorWord, 1.5705, 3.141);
  CircleArc(S(X2 - r), S(Y1 + r - e), rr, ColorWord, 0.0, 1.5705);
  CircleArc(S(X2 - r), S(Y2 + e - r), rr, ColorWord, 4.7115, 0.0);
  CircleArc(S(X1 + r), S(Y2 + e - r), rr, ColorWord, 3.141, 4.7115);
  radius = saved;
}

void XorRectangle(int16_t X, int16_t Y, int16_t Width, int16_t Height, int16_t ColorOp) {
  if (Width < 1 || Height < 1) return;
  int right = X + Width - 1, bottom = Y + Height - 1;
  // A rectangle one pixel high or wide has sides that coincide; they are
  // drawn once so that XOR still shows them.
  DrawLine(X, Y, S(right), Y, ColorOp);
  // The sides leave out both end rows, which the top and bottom lines have drawn. A 5 by 4 outline
  // takes 5 + 2 + 5 + 2 = 14 pixels, each once.
  if (Height >= 3) DrawLine(S(right), S(Y + 1), S(right), S(bottom - 1), ColorOp);
  if (Height >= 2) DrawLine(X, S(bottom), S(right), S(bottom), ColorOp);
  if (Height >= 3 && Width >= 2) DrawLine(X, S(Y + 1), X, S(bottom - 1), ColorOp);
}

void DrawDotGrid(int16_t /*X1*/, int16_t Y1, int16_t X2, int16_t Y2, int16_t StepX,
                 int16_t StepY, int16_t StepX2, int16_t StepY2, int16_t Color1, int16_t Color2) {
  const int width = ScreenWidth(), height = ScreenHeight();
  // Callers pass the screen height as Y2, so the last row of the first pass
  // would fall just below the screen, into the memory that parks saved areas.
  auto pass = [&](int stepX, int stepY, int lastX, int lastY, int16_t color) {
    // A step of 0 would never leave the loops below.
    if (stepX < 1 || stepY < 1) return;
    lastX = std::min(lastX, width - 1);
    lastY = std::min(lastY, height - 1);
    for (int y = Y1; y <= lastY; y += stepY) {
      // Rows above the screen are stepped over, not moved, so the grid stays in line with Y1: from
      // -5 by 10 the first row drawn is 5.
      if (y < 0) continue;
      for (int x = 0; x <= lastX; x += stepX) routines::PlotPointOp(S(x), S(y), color);
    }
  };
  pass(StepX, StepY, X2 - StepX, Y2, Color1);
  // The second pass keeps the first pass's right end.
  pass(StepX2, StepY2, X2 - StepX, Y2 - StepY, Color2);
}

bool CurveWeights(std::span<const CurvePoint> Points, int16_t K, float T, int16_t& X,
                  int16_t& Y) {
  // The sign is tested first, because a negative K turned into size_t would be a huge index.
  if (K < 0 || size_t(K) + 2 >= Points.size()) return false;
  float u = T - float(K);
  // The weights add up to 1 and give exactly one of the points at u = 0, 1 and 2. At u = 1.5 they
  // are -0.125, 0.75 and 0.375, so the curve can swing outside its points.
  float wa = (1 - u) * (2 - u) / 2, wb = u * (2 - u), wc = u * (u - 1) / 2;
  const CurvePoint &a = Points[size_t(K)], &b = Points[size_t(K) + 1], &c = Points[size_t(K) + 2];
  X = basic::CInt(double(wa * float(a.X) + wb * float(b.X) + wc * float(c.X)));
  Y = basic::CInt(double(wa * float(a.Y) + wb * float(b.Y) + wc * float(c.Y)));
  return true;
}

namespace {

// INT(v + 0.5) of the blend of two curve points.
int16_t Blend(int16_t second, float f, int16_t first, float g) {
  // Halves go up, 17.5 to 18 and -2.5 to -2. The floor has already made the value whole, so CInt
  // has nothing left to round.
  return basic::CInt(std::floor(double(float(second) * f + float(first) * g + 0.5f)));
}

}  // namespace

bool DrawClosedCurve(std::span<CurvePoint> Points, int16_t Count, int16_t Steps) {
  const int n = Count;
  if (n < 3 || Points.size() < size_t(n) + 4) return false;
  // Overwrites these entries in the caller's array so that the curve runs on past the last point
  // into the first.
  Points[0] = Points[size_t(n)];
  Points[size_t(n) + 1] = Points[1];
  Points[size_t(n) + 2] = Points[2];
  const int16_t color = Settings()[slot::kDrawColor];
  // Sets the graphics cursor that the first StyledLineTo starts from.
  PSet(Points[1].X, Points[1].Y, color);
  for (int i = 1; i <= Steps; ++i) {
    // t runs from just above 1 to n + 1, which is point 1 again. With 4 points and 8 steps, i = 3
    // gives t = 2.5: the quadratics through 1-2-3 and 2-3-4 are blended half and half.
    float t = std::min(float(int32_t(i) * n) / float(Steps) + 1, float(n + 1));
    int F = int(std::floor(t));
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Both quadratics pass through points F and F + 1, and the blend shifts from one to the other
    // between them, so the pieces join smoothly.
    CurveWeights(Points, S(F - 1), t, x1, y1);
    CurveWeights(Points, S(F), t, x2, y2);
    float f = t - float(F), g = float(F + 1) - t;
    StyledLineTo(Blend(x2, f, x1, g), Blend(y2, f, y1, g), color);
  }
  return true;
}

bool DrawOpenCurve(std::span<CurvePoint> Points, int16_t Count, int16_t Steps) {
  const int n = Count, span = n - 1;
  if (n < 3 || Points.size() < size_t(n) + 2) return false;
  const int16_t color = Settings()[slot::kDrawColor];
  PSet(Points[1].X, Points[1].Y, color);
  for (int i = 1; i <= Steps; ++i) {
    float t = float(int32_t(i) * span) / float(Steps) + 1;
    int G = int(std::floor(t));
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The first stretch has no quadratic before it and the last none after it, so each end uses
    // the one it has. With 5 points, t = 1.5 uses 1-2-3, t = 3.5 blends 2-3-4 with 3-4-5, and t =
    // 4.5 uses 3-4-5. Having at least 3 points makes span 2 or more, so x2 and y2 are set whenever
    // t is below 2.
    if (t >= 2) CurveWeights(Points, S(G - 1), t, x1, y1);
    if (t <= float(span)) CurveWeights(Points, S(G), t, x2, y2);
    int16_t x, y;
    if (t < 2) {
      x = x2;
      y = y2;
    } else if (t <= float(span)) {
      float f = t - float(G), g = float(G + 1) - t;
      x = Blend(x2, f, x1, g);
      y = Blend(y2, f, y1, g);
    } else {
      x = x1;
      y = y1;
    }
    StyledLineTo(x, y, color);
  }
  return true;
}

}  // namespace formrt
