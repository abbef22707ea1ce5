// The interactive shape tools. Each is a loop over the canvas input that
// keeps an XOR tool cursor at the pointer, XOR-draws its preview and erases
// it by drawing it again, and draws the final shape in the current colour.
// F10 has already restored the screen inside the canvas input when a tool
// sees it, so a tool then forgets its preview instead of erasing it.
#include "designer/shapetools.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/canvas.h"
#include "designer/gdialog.h"
#include "designer/state.h"
#include "formrt/gfxops.h"
#include "formrt/scrollb.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace designer {

using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr int16_t kKeyF10 = -68;
constexpr int16_t kXor15 = 0x180F, kXor14 = 0x180E, kXor8 = 0x1808, kXor7 = 0x1807;
constexpr int16_t kCmdCircle = 21, kCmdCircleAspect = 25, kCmdCurve = 37, kCmdFlip = 50;
constexpr float kPi = 3.141f;

int16_t g_polygon_sides = 0;
int16_t g_polygon_start = 0;

int16_t ScreenW() { return Settings()[slot::kScreenWidth]; }
int16_t ScreenH() { return Settings()[slot::kScreenHeight]; }
int16_t DrawColor() { return Settings()[slot::kDrawColor]; }
void MarkDrawn() { Settings()[slot::kDrawingChanged] = -1; }
bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < ScreenW() && y < ScreenH(); }

// Round half to even, as the drawing formulas do.
int16_t Round(double v) { return basic::CInt(v); }

// ---- Previews that stay on the screen --------------------------------------------
// The planar routines do not clip, and a guide that ran off the screen would
// wrap into other rows or into the off-screen save areas. These draw only the
// part on the screen, the same pixels each time, so a second call erases.

void GuideLine(int x1, int y1, int x2, int y2, int16_t op) {
  if (OnScreen(x1, y1) && OnScreen(x2, y2)) {
    routines::DrawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), op);
    return;
  }
  // Liang-Barsky against the screen rectangle.
  double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(x1), double(ScreenW() - 1 - x1), double(y1), double(ScreenH() - 1 - y1)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return;
  }
  int ax = int(std::lround(x1 + t0 * dx)), ay = int(std::lround(y1 + t0 * dy));
  int bx = int(std::lround(x1 + t1 * dx)), by = int(std::lround(y1 + t1 * dy));
  if (!OnScreen(ax, ay) || !OnScreen(bx, by)) return;
  routines::DrawLine(int16_t(ax), int16_t(ay), int16_t(bx), int16_t(by), op);
}

void GuideBox(int x1, int y1, int x2, int y2, int16_t op) {
  GuideLine(x1, y1, x2, y1, op);
  GuideLine(x1, y2, x2, y2, op);
  GuideLine(x1, y1, x1, y2, op);
  GuideLine(x2, y1, x2, y2, op);
}

// An ellipse guide as the library draws it when it fits on the screen;
// otherwise its outline point by point, leaving out what is off the screen.
void GuideEllipse(int16_t X, int16_t Y, int16_t R, int16_t op, int16_t xa, int16_t ya) {
  int r = std::abs(int(R));
  if (X - r - 1 >= 0 && Y - r - 1 >= 0 && X + r + 1 < ScreenW() && Y + r + 1 < ScreenH()) {
    routines::DrawEllipse(X, Y, R, op, xa, ya);
    return;
  }
  double rx = xa ? r * xa / 32768.0 : r, ry = ya ? r * ya / 32768.0 : r;
  int steps = std::max(8, 8 * r);
  int lx = INT32_MIN, ly = INT32_MIN;
  for (int i = 0; i < steps; ++i) {
    double t = 2 * M_PI * i / steps;
    int x = int(std::lround(X + rx * std::cos(t))), y = int(std::lround(Y - ry * std::sin(t)));
    if (x == lx && y == ly) continue;
    lx = x;
    ly = y;
    if (OnScreen(x, y)) routines::PlotPointOp(int16_t(x), int16_t(y), op);
  }
}

void HoldPointer(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  int16_t m1 = 7, m2 = 0, m3 = x1, m4 = x2;
  routines::MouseCall(m1, m2, m3, m4);
  m1 = 8, m2 = 0, m3 = y1, m4 = y2;
  routines::MouseCall(m1, m2, m3, m4);
}

// ---- The tool cursor -------------------------------------------------------------

struct Cursor {
  int16_t x = 0, y = 0;
  bool shown = false;
};

void CursorOff(Cursor& c) {
  if (!c.shown) return;
  DrawToolCursor(c.x, c.y);
  c.shown = false;
}
void CursorOn(Cursor& c) {
  if (c.shown) return;
  DrawToolCursor(c.x, c.y);
  c.shown = true;
}
void CursorTo(Cursor& c, int16_t x, int16_t y) {
  if (c.shown && c.x == x && c.y == y) return;
  CursorOff(c);
  c.x = x;
  c.y = y;
  CursorOn(c);
}
// The cursor at the pointer as the tool starts.
Cursor CursorAtPointer() {
  Cursor c;
  int16_t b = 0;
  routines::MouseState(c.x, c.y, b);
  c.x = std::clamp<int16_t>(c.x, 0, int16_t(ScreenW() - 1));
  c.y = std::clamp<int16_t>(c.y, 0, int16_t(ScreenH() - 1));
  CursorOn(c);
  return c;
}

// One canvas event, the cursor following it.
struct Event {
  int16_t x = 0, y = 0, button = 0, key = 0;
};

// F10 restored the screen: the cursor the canvas input put back is where the
// event says, except while a command has it restore without the cursor.
void AfterRestore(Cursor& c, const Event& e) {
  int16_t cmd = Settings()[slot::kCommand];
  c.x = e.x;
  c.y = e.y;
  c.shown = !(cmd == kCmdCircleAspect || cmd == 33 || cmd == 35 || cmd == 36);
  CursorOn(c);
}

Event Poll(Cursor& c) {
  Event e;
  GetCanvasInput(e.x, e.y, e.button, e.key);
  if (e.key == kKeyF10 && Settings()[slot::kCommand] != kCmdFlip)
    AfterRestore(c, e);
  else
    CursorTo(c, e.x, e.y);
  return e;
}
bool Restored(const Event& e) {
  return e.key == kKeyF10 && Settings()[slot::kCommand] != kCmdFlip;
}

void AcceptClick() {
  routines::WaitMouseRelease();
  ClearInput();
}

void EndTool(Cursor& c) {
  CursorOff(c);
  routines::ShowCursor();
}

// ---- BoxTool -----------------------------------------------------------------

// Face and light colours of 3D buttons and scroll bars from the drawing colour.
void ButtonColors(int16_t& face, int16_t& light) {
  auto& s = Settings();
  if (s[slot::kDrawColor] == 0 || s[slot::kDrawColor] == 8) s[slot::kDrawColor] = 7;
  int16_t n = s[slot::kDrawColor];
  if (n < 8) {
    face = n;
    light = int16_t(n + 8);
  } else {
    face = int16_t(n - 8);
    light = n;
  }
}

void BevelAround(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  auto& bevel = formrt::Bevel();
  int16_t b = bevel.BevelBorder ? int16_t(-1) : int16_t(0);
  formrt::Bevel3D(int16_t(x1 + b - 1), int16_t(y1 + b - 1), int16_t(x2 - b + 1), int16_t(y2 - b + 1));
  if (!b) return;
  int n = std::max<int>(bevel.BevelWidth, 4) / 4;
  for (int i = 1; i <= n; ++i)
    formrt::StyledLine(int16_t(x1 - i), int16_t(y1 - i), int16_t(x2 + i), int16_t(y2 + i), 0, -1,
                       formrt::LineShape::kBox);
}

// Draws the rectangle as the mode asks; false for the select modes.
bool DrawBoxMode(int16_t Mode, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  auto& s = Settings();
  int16_t color = s[slot::kDrawColor], style = s[slot::kLineStyle];
  switch (Mode) {
    case kBoxOutline:
      formrt::StyledLine(x1, y1, x2, y1, color, style);
      formrt::StyledLine(x1, y2, x2, y2, color, style);
      formrt::StyledLine(x1, y1, x1, y2, color, style);
      formrt::StyledLine(x2, y1, x2, y2, color, style);
      return true;
    case kBoxFilled:
      formrt::StyledLine(x1, y1, x2, y2, color, -1, formrt::LineShape::kFilledBox);
      return true;
    case kBoxRounded:
    case kBoxRounded + 1:
      formrt::DrawRoundBox(x1, y1, x2, y2, color);
      return true;
    case kBoxPlain:
      routines::DrawBox(x1, y1, x2, y2, color);
      return true;
    case kBox3DButton: {
      int16_t face = 0, light = 0;
      ButtonColors(face, light);
      formrt::Draw3DPanel(x1, y1, x2, y2, 2, face, 8, light);
      return true;
    }
    case kBoxScrollBar: {
      int16_t face = 0, light = 0;
      ButtonColors(face, light);
      int16_t orient = x2 - x1 < y2 - y1 ? int16_t(-1) : int16_t(0);
      formrt::DrawScrollBar(x1, y1, x2, y2, orient, light, face, 8, face);
      return true;
    }
    case kBox3DPanel:
      formrt::StyledLine(x1, y1, x2, y2, color, -1, formrt::LineShape::kFilledBox);
      BevelAround(x1, y1, x2, y2);
      return true;
    case kBox3DFrame:
      BevelAround(x1, y1, x2, y2);
      return true;
    case kBoxEngraved:
      formrt::EngravedBox(x1, y1, x2, y2);
      return true;
    default:
      return false;
  }
}

bool DrawingMode(int16_t Mode) { return Mode == 1 || Mode == 2 || (Mode >= 4 && Mode <= 11); }

}  // namespace

void BoxTool(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t Mode, int16_t& Button,
             int16_t ColorOp, int16_t& Flags) {
  auto& s = Settings();
  Flags = 0;
  routines::WaitMouseRelease();
  routines::HideCursor();
  Cursor c = CursorAtPointer();
  for (;;) {
    // The first corner.
    Event e;
    for (;;) {
      e = Poll(c);
      if (Restored(e)) continue;
      if (e.button == 2) {
        Button = 2;
        EndTool(c);
        return;
      }
      if (e.button == 1) break;
    }
    X1 = X2 = e.x;
    Y1 = Y2 = e.y;
    AcceptClick();
    // The second corner, the rubber box following the pointer.
    GuideBox(X1, Y1, X2, Y2, ColorOp);
    bool dropped = false;
    for (;;) {
      e = Poll(c);
      if (Restored(e)) {
        dropped = true;
        break;
      }
      if (e.x != X2 || e.y != Y2) {
        GuideBox(X1, Y1, X2, Y2, ColorOp);
        X2 = e.x;
        Y2 = e.y;
        GuideBox(X1, Y1, X2, Y2, ColorOp);
      }
      if (e.button >= 1) break;
    }
    if (dropped) continue;
    GuideBox(X1, Y1, X2, Y2, ColorOp);
    Button = e.button;
    if (e.button == 2) {
      // Only this rectangle is dropped: the press that dropped it must not
      // also end the tool at the first corner.
      AcceptClick();
      continue;
    }
    MarkDrawn();
    int16_t flags = 0;
    if (X1 > X2) {
      std::swap(X1, X2);
      flags |= kGrabRight;
    }
    if (Y1 > Y2) {
      std::swap(Y1, Y2);
      flags |= kGrabBelow;
    }
    if ((Mode == kBoxFilled || Mode == kBox3DPanel || Mode == kBox3DFrame) && s[slot::kSnapOn] == -1 &&
        s[slot::kSnapY] == s[slot::kCellHeight] && s[slot::kSnapX] == 8) {
      // Boxes snapped to the character grid leave the next cell's first
      // pixel free, except at the bottom of the screen.
      X2 = int16_t(X2 - 1);
      if (Y2 < ScreenH() - 1) Y2 = int16_t(Y2 - 1);
    }
    if (!DrawingMode(Mode)) {
      routines::WaitMouseRelease();
      Flags = flags;
      EndTool(c);
      return;
    }
    CursorOff(c);
    DrawBoxMode(Mode, X1, Y1, X2, Y2);
    CursorOn(c);
    AcceptClick();
  }
}

// ---- Polar entry -----------------------------------------------------------------

namespace {

// The end of a polar segment from (X, Y); false when it would leave the screen.
bool PolarEnd(int16_t X, int16_t Y, float L, int16_t A, int16_t& X2, int16_t& Y2) {
  float a = A == 0 ? 0.0001f : float(A);
  float r = a * kPi / 180;
  int16_t dy = Round(-L * std::sin(r));
  float s = (a > 90 && a < 270) || (a > -270 && a < -90) ? -1.0f : 1.0f;
  // A length below one pixel can round dy past it; the root stays real.
  int16_t dx = Round(s * std::sqrt(std::max(0.0f, L * L - float(dy) * float(dy))));
  float P = float(Settings()[slot::kAspect]) / 1000;
  int32_t x2 = X + dx, y2 = Y + dy + Round(dy * P - dy);
  if (x2 < 0 || y2 < 0 || x2 > ScreenW() - 1 || y2 > ScreenH() - 1) return false;
  X2 = int16_t(x2);
  Y2 = int16_t(y2);
  return true;
}

// The answer of the dialog: Length, Angle; false (after a beep) when it has
// no comma or nothing before it.
bool ParsePolar(const std::string& text, float& L, int16_t& A) {
  size_t comma = text.find(',');
  if (comma == std::string::npos || comma == 0) {
    basic::BeepStmt();
    return false;
  }
  L = float(basic::Val(basic::LTrim(basic::RTrim(text.substr(0, comma)))));
  if (!(L > 0)) L = 1;
  if (L > 900) L = 900;
  A = int16_t(basic::CInt(basic::Val(text.substr(comma + 1))) % 360);
  return true;
}

}  // namespace

void GetPolarCoords(int16_t& X, int16_t& Y, int16_t& Drawn) {
  auto& s = Settings();
  for (;;) {
    ResetMouseRange();
    routines::ShowCursor();
    int16_t h = formrt::CellHeight(), e = h == 8 ? 8 : 0;
    std::vector<DlgItem> dlg(5);
    dlg[0].Text = "Enter Polar Coordinates";
    dlg[1] = {kDlgButton, int16_t(3 * h - h / 2 + 2), 38, "OK", 66, s[slot::kButtonHeight], 0, 0, 0};
    dlg[2] = {kDlgButton, int16_t(3 * h - h / 2 + 2), 142, "Cancel", 66, s[slot::kButtonHeight],
              kDlgCancelGroup, 0, 0};
    dlg[3] = {kDlgTextBox, 1, 3, "Length, Angle: <3", 8, 0, 0, 0, 0};
    dlg[4] = {kDlgLabel, int16_t(2 * h + e), 0, "", 0, 0, 0, 0, 0};
    std::vector<std::string> response(dlg.size());
    std::vector<std::string> list(1);
    int16_t choice = 1, icon = 0, action = kDlgModal;
    DialogBoxG(choice, dlg, response, list, icon, action);
    routines::HideCursor();
    if (choice == 2 || choice == kDlgCancelled) break;
    ScreenBackup(0);
    float L = 0;
    int16_t A = 0, X2 = 0, Y2 = 0;
    if (!ParsePolar(response[3], L, A)) break;
    if (!PolarEnd(X, Y, L, A, X2, Y2)) {
      basic::BeepStmt();
      break;
    }
    routines::DrawLine(X, Y, X2, Y2, kXor15);
    // The press that closed the dialog is not yet the answer to the preview.
    routines::WaitMouseRelease();
    bool enter = false;
    for (;;) {
      std::string k = basic::Inkey();
      int16_t mx, my, mb;
      routines::MouseState(mx, my, mb);
      if (k == "\r" || mb == 1) {
        routines::WaitMouseRelease();
        enter = true;
        break;
      }
      if (k == "\x1b" || mb >= 2) {
        routines::WaitMouseRelease();
        break;
      }
    }
    routines::DrawLine(X, Y, X2, Y2, kXor15);
    if (!enter) break;
    routines::DrawLine(X, Y, X2, Y2, s[slot::kDrawColor]);
    HoldPointer(X2, Y2, X2, Y2);
    Drawn = -1;
    MarkDrawn();
    X = X2;
    Y = Y2;
  }
  HoldPointer(X, Y, X, Y);
}

// ---- LineTool -----------------------------------------------------------------

void LineTool(int16_t ColorOp) {
  auto& s = Settings();
  routines::WaitMouseRelease();
  routines::HideCursor();
  Cursor c = CursorAtPointer();
  for (;;) {
    Event e = Poll(c);
    if (Restored(e)) continue;
    if (e.button == 2) break;
    if (e.button != 1) continue;
    int16_t ax = e.x, ay = e.y, bx = e.x, by = e.y, drawn = 0;
    AcceptClick();
    GuideLine(ax, ay, bx, by, ColorOp);
    for (;;) {
      e = Poll(c);
      if (Restored(e)) break;
      if (e.x != bx || e.y != by) {
        GuideLine(ax, ay, bx, by, ColorOp);
        bx = e.x;
        by = e.y;
        GuideLine(ax, ay, bx, by, ColorOp);
      }
      if (e.button == 1) {
        GuideLine(ax, ay, bx, by, ColorOp);
        CursorOff(c);
        formrt::StyledLine(ax, ay, bx, by, s[slot::kDrawColor], s[slot::kLineStyle]);
        CursorOn(c);
        MarkDrawn();
        drawn = -1;
        ax = bx;
        ay = by;
        routines::WaitMouseRelease();
        GuideLine(ax, ay, bx, by, ColorOp);
      } else if (e.button == 2) {
        GuideLine(ax, ay, bx, by, ColorOp);
        if (drawn) routines::PlotPointOp(ax, ay, s[slot::kDrawColor]);
        AcceptClick();
        break;
      } else if (e.key == 'P' || e.key == 'p') {
        GuideLine(ax, ay, bx, by, ColorOp);
        if (drawn) routines::PlotPointOp(ax, ay, s[slot::kDrawColor]);
        CursorOff(c);
        HoldPointer(ax, ay, ax, ay);
        ShowCoords();
        GetPolarCoords(ax, ay, drawn);
        ResetMouseRange();
        bx = ax;
        by = ay;
        c.x = ax;
        c.y = ay;
        CursorOn(c);
        GuideLine(ax, ay, bx, by, ColorOp);
      }
    }
  }
  EndTool(c);
}

// ---- Polygons -----------------------------------------------------------------

void PolarToXY(float& Angle, float Radius, float& DX, float& DY) {
  // The sign rule below covers -360 to 720 degrees; anything beyond is the
  // same direction a whole number of turns nearer.
  if (Angle > 720 || Angle < -360) Angle = std::fmod(Angle, 360.0f);
  float s = 1;
  if (Angle == 0) Angle = 0.0001f;
  if ((Angle > 90 && Angle < 270) || (Angle > -270 && Angle < -90) || (Angle > 450 && Angle < 630)) s = -1;
  float r = Angle * kPi / 180;
  DY = -Radius * std::sin(r);
  DX = s * std::sqrt(std::max(0.0f, Radius * Radius - DY * DY));
  DY = DY * float(Settings()[slot::kPolygonRatio]) / 1000;
}

void DrawPolygon(int16_t X, int16_t Y, int16_t& Sides, int16_t Radius, int16_t StartAngle,
                 int16_t SidesToDraw, int16_t Color) {
  if (Sides < 1) Sides = 1;
  auto& s = Settings();
  float step = 360.0f / float(Sides), a = float(StartAngle), dx = 0, dy = 0;
  float angle = a;
  PolarToXY(angle, float(Radius), dx, dy);
  int px = Round(X + dx), py = Round(Y + dy);
  for (int i = 1; i <= SidesToDraw; ++i) {
    a += step;
    angle = a;
    PolarToXY(angle, float(Radius), dx, dy);
    int nx = Round(X + dx), ny = Round(Y + dy);
    if (Color > 16)
      GuideLine(px, py, nx, ny, Color);
    else
      formrt::StyledLine(int16_t(px), int16_t(py), int16_t(nx), int16_t(ny), Color, s[slot::kLineStyle]);
    px = nx;
    py = ny;
  }
}

namespace {

// The polygon dialog; false when it was cancelled.
bool PolygonDialog(int16_t& sides_to_draw) {
  auto& s = Settings();
  int16_t h = formrt::CellHeight(), k = h == 8 ? 3 : 0, bh = s[slot::kButtonHeight];
  std::vector<DlgItem> dlg(8);
  dlg[0].Text = "Draw Polygon";
  dlg[1] = {kDlgButton, int16_t(h - h / 2 - 2 * k + 10), 214, "OK", 66, bh, 0, 0, 0};
  dlg[2] = {kDlgButton, int16_t(3 * h - h / 2 + k + 7), 214, "Cancel", 66, bh, kDlgCancelGroup, 0, 0};
  dlg[3] = {kDlgTextBox, 1, 2, "Number of Sides: <12", 2, 0, 0, 0, 0};
  dlg[4] = {kDlgTextBox, 2, 2, "Starting Angle:  <13", 3, 0, 0, 9, 0};
  dlg[5] = {kDlgTextBox, 4, 2, "Sides to display:<11", 2, 0, 0, 9, 0};
  dlg[6] = {kDlgTextBox, 5, 2, "x:y Ratio:       <11", 4, 0, 0, 4, 0};
  dlg[7] = {kDlgLabel, int16_t(4 * h), 37, "", 0, 0, 0, 0, 0};
  auto field = [](std::string t, size_t width) {
    if (t.size() < width) t.resize(width, ' ');
    return t;
  };
  std::vector<std::string> response(dlg.size());
  response[3] = field(std::to_string(g_polygon_sides ? g_polygon_sides : 3), 2);
  response[4] = field(std::to_string(g_polygon_start), 3);
  response[5] = field("0", 2);
  std::string ratio = basic::LTrim(basic::Str(float(s[slot::kPolygonRatio]) / 1000));
  response[6] = ratio == "1" ? "1.000" : ratio;
  std::vector<std::string> list(1);
  int16_t choice = 1, icon = 0, action = kDlgModal;
  routines::ShowCursor();
  DialogBoxG(choice, dlg, response, list, icon, action);
  routines::HideCursor();
  if (choice == 2 || choice == kDlgCancelled) return false;
  ScreenBackup(0);
  double ratio_value = std::min(basic::Val(response[6]), 32.0);
  s[slot::kPolygonRatio] = basic::CInt(ratio_value * 1000);
  g_polygon_sides = basic::CInt(basic::Val(response[3]));
  if (g_polygon_sides == 0) g_polygon_sides = 3;
  g_polygon_start = int16_t(basic::CInt(basic::Val(response[4])) % 360);
  sides_to_draw = basic::CInt(basic::Val(response[5]));
  if (sides_to_draw == 0) sides_to_draw = g_polygon_sides;
  return true;
}

int16_t RadiusTo(int16_t qx, int16_t qy, int16_t x, int16_t y) {
  double dx = std::abs(qx - x + 1), dy = std::abs(qy - y + 1);
  return Round(std::sqrt(dx * dx + dy * dy));
}

// The radius step of polygons and circles: the radius follows the pointer
// at every poll, the preview only while no button is held. Guide is the
// preview's radius, -1 while nothing is drawn; R the radius when a button
// ended the step. False when F10 restored the screen.
template <class Preview>
bool RadiusStep(Cursor& c, int16_t qx, int16_t qy, int16_t& r, int16_t& guide, Event& e, Preview preview) {
  guide = -1;
  for (;;) {
    e = Poll(c);
    if (Restored(e)) return false;
    r = RadiusTo(qx, qy, e.x, e.y);
    if (r != guide && e.button == 0) {
      if (guide >= 0) preview(guide);
      guide = r;
      preview(guide);
    }
    if (e.button >= 1) return true;
  }
}

}  // namespace

void PolygonTool(int16_t X, int16_t Y, int16_t ColorOp) {
  (void)X;
  (void)Y;
  routines::WaitMouseRelease();
  int16_t to_draw = 0;
  routines::HideCursor();
  if (!PolygonDialog(to_draw)) {
    routines::ShowCursor();
    return;
  }
  Cursor c = CursorAtPointer();
  for (;;) {
    Event e = Poll(c);
    if (Restored(e)) continue;
    if (e.button == 2) break;
    if (e.button != 1) continue;
    int16_t qx = e.x, qy = e.y, r = 0, guide = -1;
    AcceptClick();
    auto preview = [&](int16_t radius) {
      DrawPolygon(qx, qy, g_polygon_sides, radius, g_polygon_start, to_draw, ColorOp);
    };
    if (!RadiusStep(c, qx, qy, r, guide, e, preview)) continue;
    if (guide >= 0) preview(guide);
    if (e.button == 1) {
      CursorOff(c);
      DrawPolygon(qx, qy, g_polygon_sides, r, g_polygon_start, to_draw, DrawColor());
      CursorOn(c);
      MarkDrawn();
    }
    AcceptClick();
  }
  EndTool(c);
}

// ---- Circles and ellipses ----------------------------------------------------

void CircleTool(int16_t X, int16_t Y, int16_t& ColorOp) {
  (void)X;
  (void)Y;
  auto& s = Settings();
  ColorOp = kXor15;
  s[slot::kCommand] = kCmdCircle;
  routines::WaitMouseRelease();
  routines::HideCursor();
  Cursor c = CursorAtPointer();
  for (;;) {
    Event e = Poll(c);
    if (Restored(e)) continue;
    if (e.button == 2) break;
    if (e.button != 1) continue;
    int16_t qx = e.x, qy = e.y, r = 0, guide = -1;
    AcceptClick();
    // The radius, the guide circle following the pointer.
    auto preview = [&](int16_t radius) { GuideEllipse(qx, qy, radius, ColorOp, 0, 0); };
    if (!RadiusStep(c, qx, qy, r, guide, e, preview)) continue;
    bool again = false;
    if (guide >= 0) preview(guide);
    if (e.button == 2) {
      AcceptClick();
      continue;
    }
    // The aspect: while the button stays down the pointer squeezes the
    // circle across or down.
    ClearInput();
    MarkDrawn();
    int32_t bx = std::max(1, std::abs(qx - e.x)), by = std::max(1, std::abs(qy - e.y));
    s[slot::kCommand] = kCmdCircleAspect;
    int16_t xs = 0, ys = 0;
    bool shown = false;
    do {
      e = Poll(c);
      if (Restored(e)) {
        again = true;
        break;
      }
      int32_t adx = std::abs(qx - e.x), ady = std::abs(qy - e.y);
      int16_t ax = int16_t(std::min<int32_t>(adx * 32760 / bx, 32766));
      int16_t ay = int16_t(std::min<int32_t>(ady * 32760 / by, 32766));
      int16_t nxs = ady > adx ? int16_t(0) : ax, nys = ady > adx ? ay : int16_t(0);
      if (!shown || nxs != xs || nys != ys) {
        if (shown) GuideEllipse(qx, qy, r, ColorOp, xs, ys);
        xs = nxs;
        ys = nys;
        GuideEllipse(qx, qy, r, ColorOp, xs, ys);
        shown = true;
      }
    } while (e.button != 0);
    s[slot::kCommand] = kCmdCircle;
    if (again) continue;
    if (shown) GuideEllipse(qx, qy, r, ColorOp, xs, ys);
    // Dragged back onto the centre both scales are 0: a round circle, not a
    // flat line.
    double aspect = xs != 0 ? 32767.0 / xs : ys != 0 ? ys / 32767.0 : 1.0;
    CursorOff(c);
    formrt::CircleArc(qx, qy, r, DrawColor(), std::nullopt, std::nullopt, aspect);
    CursorOn(c);
    AcceptClick();
  }
  EndTool(c);
}

// ---- Arcs ------------------------------------------------------------------------

namespace {

// The angle of P around Q, in radians from the positive x axis as the screen
// shows it, and the radius (the vertical distance scaled to square pixels).
float ArcAngle(int16_t qx, int16_t qy, int16_t px, int16_t py, int16_t* radius) {
  float dx = float(std::abs(px - qx)), dy = float(std::abs(py - qy)) * 1000 / float(Settings()[slot::kAspect]);
  if (dx == 0) dx = 0.0005f;
  if (dy == 0) dy = 0.0005f;
  if (radius) *radius = Round(std::sqrt(dx * dx + dy * dy));
  float a = std::atan(dy / dx);
  if (qx <= px && qy >= py) return a;
  if (qx <= px && qy <= py) return 1.5705f - a + 4.7115f;
  if (qx >= px && qy <= py) return a + 3.141f;
  return 1.5705f - a + 1.5705f;
}

void ArcMarker(int16_t x, int16_t y) {
  GuideLine(x - 4, y - 4, x + 4, y + 4, kXor15);
  GuideLine(x - 4, y + 4, x + 4, y - 4, kXor15);
}

void ToggleDirection(Cursor& c, int16_t& dir) {
  auto& s = Settings();
  // The cursor is XOR-drawn in its colour: it goes before the colour changes.
  bool shown = c.shown;
  CursorOff(c);
  dir = dir ? int16_t(0) : int16_t(-1);
  if (dir) {
    s[slot::kCursorColorOp] = kXor15;
    basic::Sound(1000, 1);
    basic::Sound(500, 1);
  } else {
    s[slot::kCursorColorOp] = kXor14;
    basic::Sound(1000, 1);
  }
  if (shown) CursorOn(c);
}

// A rubber line from the centre to the pointer until a button; false when
// F10 restored the screen (the line is gone with it).
template <class EachEvent>
bool ArcRubber(Cursor& c, int16_t qx, int16_t qy, int16_t& lx, int16_t& ly, Event& e, EachEvent each) {
  GuideLine(qx, qy, lx, ly, kXor15);
  for (;;) {
    e = Poll(c);
    each(e);
    if (Restored(e)) return false;
    if (e.x != lx || e.y != ly) {
      GuideLine(qx, qy, lx, ly, kXor15);
      lx = e.x;
      ly = e.y;
      GuideLine(qx, qy, lx, ly, kXor15);
    }
    if (e.button >= 1) return true;
  }
}

}  // namespace

void ArcTool() {
  auto& s = Settings();
  int16_t yscale = s[slot::kDisplayCode] == kDisplayEga ? int16_t(23948) : int16_t(0);
  int16_t dir = -1;
  routines::WaitMouseRelease();
  routines::HideCursor();
  Cursor c = CursorAtPointer();
  auto toggles = [&](const Event& e) {
    if (e.key == 'A' || e.key == 'a') ToggleDirection(c, dir);
  };
  for (;;) {
    Event e = Poll(c);
    toggles(e);
    if (Restored(e)) continue;
    if (e.button == 2) {
      CursorOff(c);
      s[slot::kCursorColorOp] = kXor15;
      break;
    }
    if (e.button != 1) continue;
    int16_t qx = e.x, qy = e.y;
    AcceptClick();
    // The start point, a rubber line from the centre.
    int16_t lx = qx, ly = qy;
    if (!ArcRubber(c, qx, qy, lx, ly, e, toggles)) continue;
    GuideLine(qx, qy, lx, ly, kXor15);
    AcceptClick();
    if (e.button == 2) continue;
    int16_t sx = lx, sy = ly, r = 0;
    float a = ArcAngle(qx, qy, sx, sy, &r);
    ArcMarker(sx, sy);
    GuideEllipse(qx, qy, r, kXor8, 0, yscale);
    // The end point.
    if (!ArcRubber(c, qx, qy, lx, ly, e, toggles)) continue;
    ArcMarker(sx, sy);
    GuideEllipse(qx, qy, r, kXor8, 0, yscale);
    GuideLine(qx, qy, lx, ly, kXor15);
    if (e.button == 1) {
      float b = ArcAngle(qx, qy, lx, ly, nullptr);
      if (dir == 0) std::swap(a, b);
      CursorOff(c);
      formrt::CircleArc(qx, qy, r, DrawColor(), a, b);
      CursorOn(c);
      MarkDrawn();
    }
    AcceptClick();
  }
  routines::ShowCursor();
}

// ---- Curves ----------------------------------------------------------------------

void CurveTool(int16_t Open) {
  auto& s = Settings();
  s[slot::kCommand] = kCmdCurve;
  constexpr int kMostPoints = 100;
  std::vector<formrt::CurvePoint> pts(104);
  // The guides drawn, in order, so that erasing them is their exact inverse
  // (joints two segments share are XOR-drawn twice).
  struct Guide {
    int16_t x1, y1, x2, y2;
  };
  std::vector<Guide> guides;
  auto guide = [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    GuideLine(x1, y1, x2, y2, kXor7);
    guides.push_back({x1, y1, x2, y2});
  };
  auto erase_guides = [&] {
    for (const Guide& g : guides) GuideLine(g.x1, g.y1, g.x2, g.y2, kXor7);
    guides.clear();
  };
  routines::WaitMouseRelease();
  routines::HideCursor();
  Cursor c = CursorAtPointer();
  bool consume_right = false;
  for (;;) {
    Event e = Poll(c);
    if (Restored(e)) continue;
    if (e.button == 2) {
      if (!consume_right) break;
      consume_right = false;
      AcceptClick();
      continue;
    }
    if (e.button != 1) continue;
    consume_right = false;
    int n = 1;
    pts[1] = {e.x, e.y};
    AcceptClick();
    // Collecting: a rubber guide from the last point to the pointer.
    int16_t lx = e.x, ly = e.y;
    GuideLine(pts[1].X, pts[1].Y, lx, ly, kXor7);
    bool dropped = false;
    for (;;) {
      e = Poll(c);
      if (Restored(e)) {
        dropped = true;
        break;
      }
      if (e.x != lx || e.y != ly) {
        GuideLine(pts[size_t(n)].X, pts[size_t(n)].Y, lx, ly, kXor7);
        lx = e.x;
        ly = e.y;
        GuideLine(pts[size_t(n)].X, pts[size_t(n)].Y, lx, ly, kXor7);
      }
      if (e.button == 1) {
        if (n == kMostPoints) {
          basic::BeepStmt();
          GuideLine(pts[size_t(n)].X, pts[size_t(n)].Y, lx, ly, kXor7);
          AcceptClick();
          break;
        }
        // The rubber segment stays as the guide to the new point.
        guides.push_back({pts[size_t(n)].X, pts[size_t(n)].Y, lx, ly});
        ++n;
        pts[size_t(n)] = {lx, ly};
        MarkDrawn();
        AcceptClick();
        GuideLine(lx, ly, lx, ly, kXor7);
      } else if (e.button == 2) {
        GuideLine(pts[size_t(n)].X, pts[size_t(n)].Y, lx, ly, kXor7);
        if (n > 1) guide(pts[size_t(n)].X, pts[size_t(n)].Y, pts[size_t(n)].X, pts[size_t(n)].Y);
        AcceptClick();
        break;
      }
    }
    if (dropped) {
      guides.clear();
      continue;
    }
    if (n < 2) {
      erase_guides();
      continue;
    }
    // The points are there: a left click draws, a right one throws them away.
    for (;;) {
      e = Poll(c);
      if (Restored(e)) {
        guides.clear();
        break;
      }
      if (e.button == 0) continue;
      erase_guides();
      if (e.button == 1) {
        if (n >= 3) {
          CursorOff(c);
          if (Open)
            formrt::DrawOpenCurve(pts, int16_t(n), int16_t(10 * n));
          else
            formrt::DrawClosedCurve(pts, int16_t(n), int16_t(10 * n));
          CursorOn(c);
          MarkDrawn();
        }
        consume_right = true;
      }
      AcceptClick();
      break;
    }
  }
  EndTool(c);
}

int16_t PolygonSides() { return g_polygon_sides; }
int16_t PolygonStart() { return g_polygon_start; }

void ResetShapeToolState() {
  g_polygon_sides = 0;
  g_polygon_start = 0;
}

}  // namespace designer
