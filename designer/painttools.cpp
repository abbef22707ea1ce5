// The paint tools. They draw pixels in the current colour Settings(82):
// the bucket fill (also run by the tile palette with a tile), scribbling,
// the brush and its sweeps, the zoom editor, the colour swap and Print Text.
// The text cursor's cell is this module's state between uses.
#include "designer/painttools.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/canvas.h"
#include "designer/gdialog.h"
#include "designer/shapetools.h"
#include "designer/state.h"
#include "formrt/garraysz.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr int16_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27, kKeySpace = 32;
constexpr int16_t kKeyHome = -71, kKeyUp = -72, kKeyPgUp = -73, kKeyLeft = -75, kKeyRight = -77,
                  kKeyEnd = -79, kKeyDown = -80, kKeyPgDn = -81, kKeyF10 = -68,
                  kKeyCtrlLeft = -115, kKeyCtrlRight = -116;
constexpr int16_t kXor15 = 0x180F, kXor14 = 0x180E;
// Off-screen video memory from segment AA00h to the end of the A000h window.
constexpr uint16_t kSaveSeg = 0xAA00;
constexpr size_t kSaveSegBytes = 0x6000;

int16_t ScreenW() { return Settings()[slot::kScreenWidth]; }
int16_t ScreenH() { return Settings()[slot::kScreenHeight]; }
int16_t Colour() { return int16_t(Settings()[slot::kDrawColor] & 15); }
int16_t S16(int v) { return int16_t(v); }

using InputFn = void (*)(int16_t&, int16_t&, int16_t&, int16_t&);

// The tool cursor follows the input until a button or Enter; it is left
// drawn, and b and k hold the event that ended the tracking.
void TrackCursor(int16_t& x, int16_t& y, int16_t& b, int16_t& k, InputFn input) {
  for (;;) {
    int16_t nx = x, ny = y;
    input(nx, ny, b, k);
    if (nx != x || ny != y) {
      DrawToolCursor(x, y);
      x = nx;
      y = ny;
      DrawToolCursor(x, y);
    }
    if (b >= 1) return;
  }
}

// A stroke ends on Enter or Esc, or when no button is held without
// keyboard mode; a held mouse button ends keyboard mode.
bool StrokeEnds(int16_t b, int16_t k, bool& keyboard) {
  bool by_key = k == kKeyEnter || k == kKeyEsc;
  if (b >= 1 && !by_key) keyboard = false;
  return by_key || (b == 0 && !keyboard);
}

// ---- Brush ----------------------------------------------------------------------

void BrushInput(int16_t& x, int16_t& y, int16_t& b, int16_t& k) {
  GetCanvasInput(x, y, b, k);
  // The square stays on the screen; a brush wider than the screen keeps its
  // centre at the half size and is clipped by the box drawing.
  int16_t h = Settings()[slot::kBrushHalf];
  x = std::max<int16_t>(h, std::min<int16_t>(x, S16(ScreenW() - h - 1)));
  y = std::max<int16_t>(h, std::min<int16_t>(y, S16(ScreenH() - h - 1)));
}

void Bar(int x1, int y1, int x2, int y2) {
  formrt::StyledLine(S16(x1), S16(y1), S16(x2), S16(y2), Colour(), -1, formrt::LineShape::kFilledBox);
}

int Round(double v) { return basic::CInt(v); }

enum class Sweep { kLeftDown, kRightDown, kLeftUp, kRightUp };

// Bars w + 1 pixels across the stepping direction and d + 1 along the other
// axis, each moved by about e from the last, so that their union joins the
// squares at both ends whatever the slope.
void BrushSweep(Sweep dir, int X0, int Y0, int X1, int Y1) {
  auto& s = Settings();
  int h = s[slot::kBrushHalf], w = 2 * h;
  int dx = std::abs(X1 - X0) + 1, dy = std::abs(Y1 - Y0) + 1;
  bool up = dir == Sweep::kLeftUp || dir == Sweep::kRightUp;
  if (dx < dy) {
    float e = float(dy) / float(dx);
    int d = std::max(Round(e), w);
    // Stepping towards the end whatever the sweep, so that a sweep given
    // the other direction's path still ends.
    int step = X1 < X0 ? -1 : 1;
    for (int x = X0, j = 0;; x += step, ++j) {
      float je = float(j) * e;
      if (!up) {
        int c = Y0 + Round(je);
        Bar(x - h, c - h, x + h, c - h + d);
      } else {
        int c = dir == Sweep::kLeftUp ? Y0 - Round(je)
                : j == 0              ? Y0
                                      : Y1 + Round(float(dx - j) * e) - 1;
        Bar(x - h, c + h - d, x + h, c + h);
      }
      if (x == X1) break;
    }
  } else {
    float e = float(dx) / float(dy);
    int d = std::max(Round(e), w);
    int step = Y1 < Y0 ? -1 : 1;
    for (int y = Y0, j = 0;; y += step, ++j) {
      float je = float(j) * e;
      float back = float(dy - j) * e;
      switch (dir) {
        case Sweep::kLeftDown: {
          int c = X0 - Round(je);
          Bar(c + h - d, y - h, c + h, y + h);
          break;
        }
        case Sweep::kRightDown: {
          int c = X0 + Round(je);
          Bar(c - h, y - h, c - h + d, y + h);
          break;
        }
        case Sweep::kLeftUp: {
          int c = j == 0 ? X0 : X1 + Round(back);
          Bar(c + h - d, y - h, c + h, y + h);
          break;
        }
        case Sweep::kRightUp: {
          int c = j == 0 ? X0 : X1 - Round(back);
          Bar(c - h, y - h, c - h + d, y + h);
          break;
        }
      }
      if (y == Y1) break;
    }
  }
  s[slot::kDrawingChanged] = -1;
}

void BrushSquare(int x, int y) {
  int h = Settings()[slot::kBrushHalf];
  Bar(x - h, y - h, x + h, y + h);
}

// ---- Zoom -----------------------------------------------------------------------

struct ZoomWindow {
  int16_t x = 0, y = 0;          // top-left of the magnified cells
  int w = 0, h = 0, z = 8;       // selection size (last row and column not magnified)
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::vector<uint8_t> copy;     // the selection as a graphics image
  // The screen under the window: in off-screen video memory when it fits
  // there, else in an image array (a tall window needs more than the
  // 24 KB from AA00h to the end of the video window).
  int16_t col = 1, row = 0, bytes = 0, rows = 0;
  std::vector<uint8_t> under;
};

// The frame one pixel outside the selection, XOR 180Fh; sides that would
// fall off the screen are left out, so it never touches memory beyond it.
void SelectionFrame(const ZoomWindow& zw) {
  int l = zw.X1 - 1, t = zw.Y1 - 1, r = zw.X2 + 1, b = zw.Y2 + 1;
  int cl = std::max(l, 0), cr = std::min(r, ScreenW() - 1);
  int ct = std::max(t + 1, 0), cb = std::min(b - 1, ScreenH() - 1);
  if (t >= 0) routines::DrawLine(S16(cl), S16(t), S16(cr), S16(t), kXor15);
  if (b < ScreenH()) routines::DrawLine(S16(cl), S16(b), S16(cr), S16(b), kXor15);
  if (ct <= cb) {
    if (l >= 0) routines::DrawLine(S16(l), S16(ct), S16(l), S16(cb), kXor15);
    if (r < ScreenW()) routines::DrawLine(S16(r), S16(ct), S16(r), S16(cb), kXor15);
  }
}

void SaveUnder(ZoomWindow& zw, int16_t restore) {
  if (zw.under.empty())
    routines::SaveRestoreVideoSeg(zw.col, zw.row, zw.bytes, zw.rows, kSaveSeg, restore);
  else
    routines::SaveRestoreBlock(zw.col, zw.row, zw.bytes, zw.rows, zw.under, restore);
}

int ImagePixel(std::span<const uint8_t> img, int px, int py) {
  int width = img[0] | (img[1] << 8);
  size_t B = size_t((width + 7) / 8);
  size_t at = 4 + size_t(py) * 4 * B + size_t(px / 8);
  int bit = 7 - px % 8, c = 0;
  for (int p = 0; p < 4; ++p) c |= ((img[at + size_t(p) * B] >> bit) & 1) << p;
  return c;
}

void DrawZoom(const ZoomWindow& zw) { DrawZoomCells(zw.x, zw.y, S16(zw.z), zw.copy); }

// ---- Colour swap ------------------------------------------------------------------

uint8_t PixelBits(int from, int to) {
  uint8_t m = 0;
  for (int p = from; p <= to; ++p) m = uint8_t(m | (0x80 >> p));
  return m;
}

// ---- Print Text -------------------------------------------------------------------

constexpr int16_t kRowCopyY = 96;   // pixel row of the row copy on page 1

struct TextCursor {
  int16_t col = 1, row = 1;
};
TextCursor g_text;

int16_t TextRows() {
  int16_t t = CellHeight();
  int16_t rows = Settings()[slot::kTextLines];
  int16_t most = int16_t(ScreenH() / t);
  return std::clamp<int16_t>(rows, 1, std::max<int16_t>(most, 1));
}

// The row's pixels before typing, kept on page 1 so that a cell can be put
// back.
void CopyTextRow(int16_t row) {
  int16_t t = CellHeight();
  routines::SetPages(0, 1);
  routines::CopyBetweenPages(1, int16_t(t * (row - 1)), routines::kRowBytes, t, 1, kRowCopyY);
  routines::SetPages(1, 0);
}

void RestoreCell(int16_t col, int16_t row) {
  int16_t t = CellHeight();
  routines::SetPages(1, 0);
  routines::CopyBetweenPages(col, kRowCopyY, 1, t, col, int16_t(t * (row - 1)));
}

// The mouse pointer goes to the cursor's cell, so that the status box shows
// its column and row.
void PointerToCell(const TextCursor& c) {
  int16_t m1 = 4, m2 = 0, m3 = int16_t(8 * (c.col - 1)), m4 = int16_t(CellHeight() * (c.row - 1));
  routines::MouseCall(m1, m2, m3, m4);
  ShowCoords();
}

}  // namespace

// ---- Fill -------------------------------------------------------------------------

void FloodFillAt(int16_t X, int16_t Y, const std::string& Tile) {
  if (X < 0 || Y < 0 || X >= ScreenW() || Y >= ScreenH()) return;
  int16_t seed = routines::GetPixelColor(X, Y);
  int16_t border = Colour();
  for (int x = X + 1; x < ScreenW(); ++x) {
    int16_t c = routines::GetPixelColor(S16(x), Y);
    if (c != seed) {
      border = c;
      break;
    }
  }
  if (!Tile.empty())
    formrt::AreaFill(X, Y, Tile, border);
  else
    formrt::AreaFill(X, Y, Colour(), border);
}

void FloodFill(const std::string& Tile) {
  auto& s = Settings();
  int16_t snap = s[slot::kSnapOn];
  s[slot::kSnapOn] = 0;
  SetMousePointer(1);
  for (;;) {
    int16_t x = 0, y = 0, b = 0, k = 0;
    GetCanvasInput(x, y, b, k);
    if (b == 2) break;
    if (b == 1) {
      routines::HideCursor();
      FloodFillAt(x, y, Tile);
      routines::ShowCursor();
      s[slot::kDrawingChanged] = -1;
      routines::WaitMouseRelease();
      ClearInput();
    }
  }
  SetMousePointer(2);
  routines::ShowCursor();
  s[slot::kSnapOn] = snap;
}

// ---- Scribble ------------------------------------------------------------------------

void ScribbleTool() {
  auto& s = Settings();
  routines::HideCursor();
  int16_t x = 0, y = 0, b = 0, k = 0;
  GetCanvasInput(x, y, b, k);
  for (;;) {
    DrawToolCursor(x, y);
    TrackCursor(x, y, b, k, GetCanvasInput);
    bool keyboard = k == kKeyEnter;
    ClearInput();
    DrawToolCursor(x, y);
    if (b == 2) break;
    routines::DrawLine(x, y, x, y, Colour());
    for (;;) {
      int16_t nx = x, ny = y;
      GetCanvasInput(nx, ny, b, k);
      if (nx != x || ny != y) {
        routines::DrawLine(x, y, nx, ny, Colour());
        x = nx;
        y = ny;
      }
      if (StrokeEnds(b, k, keyboard)) break;
    }
    ClearInput();
    s[slot::kDrawingChanged] = -1;
  }
  routines::ShowCursor();
}

// ---- Brush -------------------------------------------------------------------------

void BrushSweepLeftDown(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1) {
  BrushSweep(Sweep::kLeftDown, X0, Y0, X1, Y1);
}
void BrushSweepRightDown(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1) {
  BrushSweep(Sweep::kRightDown, X0, Y0, X1, Y1);
}
void BrushSweepLeftUp(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1) {
  BrushSweep(Sweep::kLeftUp, X0, Y0, X1, Y1);
}
void BrushSweepRightUp(int16_t& X0, int16_t& Y0, int16_t& X1, int16_t& Y1) {
  BrushSweep(Sweep::kRightUp, X0, Y0, X1, Y1);
}

void BrushStep(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1) {
  if (X0 != X1 || Y0 != Y1) {
    if (X1 >= X0) {
      if (Y1 <= Y0) BrushSweepRightUp(X0, Y0, X1, Y1);
      else BrushSweepRightDown(X0, Y0, X1, Y1);
    } else {
      if (Y1 <= Y0) BrushSweepLeftUp(X0, Y0, X1, Y1);
      else BrushSweepLeftDown(X0, Y0, X1, Y1);
    }
  }
  BrushSquare(X1, Y1);
}

void BrushTool(int16_t& X, int16_t& Y) {
  auto& s = Settings();
  int16_t shape = s[slot::kCursorShape];
  s[slot::kCursorShape] = 4;
  routines::HideCursor();
  int16_t b = 0, k = 0;
  BrushInput(X, Y, b, k);
  for (;;) {
    DrawToolCursor(X, Y);
    TrackCursor(X, Y, b, k, BrushInput);
    bool keyboard = k == kKeyEnter;
    ClearInput();
    if (b == 2) {
      DrawToolCursor(X, Y);
      break;
    }
    // The cursor's outline lies one pixel outside the square, so the square
    // is painted with the cursor in place; the cursor is lifted only to move.
    BrushSquare(X, Y);
    for (;;) {
      int16_t nx = X, ny = Y;
      BrushInput(nx, ny, b, k);
      if (nx != X || ny != Y) {
        DrawToolCursor(X, Y);
        BrushStep(X, Y, nx, ny);
        X = nx;
        Y = ny;
        DrawToolCursor(X, Y);
      }
      if (StrokeEnds(b, k, keyboard)) break;
    }
    DrawToolCursor(X, Y);
    ClearInput();
    s[slot::kDrawingChanged] = -1;
  }
  s[slot::kCursorShape] = shape;
  routines::ShowCursor();
}

// ---- Zoom ---------------------------------------------------------------------------

bool ZoomWindowPlace(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Zoom, int16_t& X,
                     int16_t& Y) {
  auto& s = Settings();
  int zw = Zoom * (X2 - X1), zh = Zoom * (Y2 - Y1), t = CellHeight();
  int x, y;
  if (zh < zw) {
    x = std::max(s[slot::kHalfWidth] - zw / 2, 1);
    y = Y1 < s[slot::kHalfHeight] ? Y2 + t : Y1 - t - zh;
  } else {
    y = std::max(s[slot::kHalfHeight] - zh / 2, 1);
    x = X1 < s[slot::kHalfWidth] ? X2 + t : X1 - t - zw;
  }
  bool fits = x >= 0 && y >= 0 && x + zw <= ScreenW() - 1 && y + zh <= ScreenH() - 1;
  X = S16(std::clamp(x, -32768, 32767));
  Y = S16(std::clamp(y, -32768, 32767));
  return fits;
}

void DrawZoomCells(int16_t X, int16_t Y, int16_t Zoom, std::span<const uint8_t> Copy) {
  if (Copy.size() < 4 || Zoom < 2) return;
  const int width = Copy[0] | (Copy[1] << 8), height = Copy[2] | (Copy[3] << 8);
  if (Copy.size() < formrt::ImageBytes(width, height)) return;
  const int w = width - 1, h = height - 1, Z = Zoom, g = Settings()[slot::kZoomGrid] ? 1 : 0;
  if (w < 1 || h < 1) return;
  const int x0 = std::max<int>(X, 0), x1 = std::min(X + Z * w, ScreenW() - 1);
  const int y0 = std::max<int>(Y, 0), y1 = std::min(Y + Z * h, ScreenH() - 1);
  if (x0 > x1 || y0 > y1) return;
  // Each window pixel's cell along each axis, or -1 on a grid line. Without
  // the grid a cell's box is Z + 1 pixels, the next cell covering the last,
  // so the last cell alone shows all of it.
  auto cell = [&](int d, int n) { return g && d % Z == 0 ? -1 : std::min(d / Z, n - 1); };
  std::vector<int> col(size_t(x1 - x0 + 1)), row(size_t(y1 - y0 + 1));
  for (int x = x0; x <= x1; ++x) col[size_t(x - x0)] = cell(x - X, w);
  for (int y = y0; y <= y1; ++y) row[size_t(y - y0)] = cell(y - Y, h);
  std::vector<uint8_t> colour(size_t(w) * size_t(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) colour[size_t(j * w + i)] = uint8_t(ImagePixel(Copy, i, j));
  // The rows of one cell row are alike: each distinct row is packed into
  // plane bytes once. Then the window is laid plane by plane over the rows it
  // spans, as a fill lays its region: one block read and one block write a
  // plane, the bits outside the window kept.
  const int c0 = x0 / 8, c1 = x1 / 8, nb = c1 - c0 + 1;
  std::vector<uint8_t> mask(size_t(nb), 0);
  for (int x = x0; x <= x1; ++x) mask[size_t(x / 8 - c0)] |= uint8_t(0x80 >> (x % 8));
  std::vector<std::vector<uint8_t>> packed(size_t(h) + 1);   // by cell row + 1 (0: a grid line)
  auto pack = [&](int r) -> const std::vector<uint8_t>& {
    std::vector<uint8_t>& out = packed[size_t(r + 1)];
    if (!out.empty()) return out;
    out.assign(size_t(4 * nb), 0);
    for (int x = x0; x <= x1; ++x) {
      const int c = col[size_t(x - x0)];
      const int v = r < 0 || c < 0 ? 8 : colour[size_t(r * w + c)];
      const uint8_t bit = uint8_t(0x80 >> (x % 8));
      for (int p = 0; p < 4; ++p)
        if ((v >> p) & 1) out[size_t(p * nb + x / 8 - c0)] |= bit;
    }
    return out;
  };
  const size_t first = size_t(y0) * routines::kRowBytes + size_t(c0);
  std::vector<uint8_t> bytes(size_t(y1 - y0) * routines::kRowBytes + size_t(nb));
  const uint16_t seg = routines::GfxState->ActiveSeg;
  routines::GfxReg(routines::kGfxMode, 0);
  for (int p = 0; p < 4; ++p) {
    routines::GfxReg(routines::kGfxReadMap, uint8_t(p));
    pc::ReadBlock(seg, uint16_t(first), bytes);
    for (int y = y0; y <= y1; ++y) {
      const uint8_t* src = pack(row[size_t(y - y0)]).data() + size_t(p * nb);
      uint8_t* line = bytes.data() + size_t(y - y0) * routines::kRowBytes;
      for (int i = 0; i < nb; ++i) line[i] = uint8_t((line[i] & ~mask[size_t(i)]) | (src[i] & mask[size_t(i)]));
    }
    routines::SeqReg(routines::kSeqMapMask, uint8_t(1 << p));
    pc::WriteBlock(seg, uint16_t(first), bytes);
  }
  routines::SeqReg(routines::kSeqMapMask, 0x0F);
  routines::GfxReg(routines::kGfxReadMap, 0);
}

void ZoomTool(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t& Zoom, int16_t& Done) {
  auto& s = Settings();
  Done = 0;
  int w = X2 - X1, h = Y2 - Y1;
  if (w <= 0 || h <= 0 || Zoom < 2) {
    basic::BeepStmt();
    return;
  }
  int16_t snap = s[slot::kSnapOn];
  s[slot::kSnapOn] = 0;
  SetMousePointer(1);
  int16_t colour = Colour();
  ZoomWindow zw;
  bool placed = ZoomWindowPlace(X1, Y1, X2, Y2, Zoom, zw.x, zw.y);
  bool on_screen = X1 >= 0 && Y1 >= 0 && X2 < ScreenW() && Y2 < ScreenH();
  if (int64_t(w) * h + 16 > 3000 || !placed || !on_screen) {
    basic::BeepStmt();
    SetMousePointer(2);
    s[slot::kSnapOn] = snap;
    return;
  }
  Done = -1;
  zw.w = w;
  zw.h = h;
  zw.z = Zoom;
  zw.X1 = X1;
  zw.Y1 = Y1;
  zw.X2 = X2;
  zw.Y2 = Y2;
  int zwid = Zoom * w, zhgt = Zoom * h;
  zw.col = S16(std::max(zw.x / 8, 1));
  zw.bytes = S16(std::min((zw.x + zwid) / 8 + 1, 80) - zw.col + 1);
  zw.row = zw.y;
  zw.rows = S16(std::min(zhgt + 1, ScreenH() - zw.y));
  if (size_t(zw.bytes) * size_t(zw.rows) > kSaveSegBytes)
    zw.under.assign(routines::PlaneBlockBytes(zw.bytes, zw.rows), 0);

  routines::HideCursor();
  SaveUnder(zw, 0);
  zw.copy.assign(size_t(formrt::GArraySize(X1, Y1, X2, Y2)), 0);
  formrt::GetImage(X1, Y1, X2, Y2, zw.copy);
  SelectionFrame(zw);
  DrawZoom(zw);
  routines::ShowCursor();

  int g = s[slot::kZoomGrid] ? 1 : 0;
  for (;;) {
    int16_t x = 0, y = 0, b = 0, k = 0;
    GetCanvasInput(x, y, b, k);
    if (b == 2) break;
    int16_t pick = ColorOfKey(k);
    if (pick >= 0) colour = pick;
    if (k == kKeyF10) {
      routines::HideCursor();
      formrt::PutImage(X1, Y1, zw.copy, formrt::ImageAction::kPset);
      DrawZoom(zw);
      routines::ShowCursor();
      continue;
    }
    if (b == 1 && x >= zw.x && y >= zw.y && x < zw.x + zwid && y < zw.y + zhgt) {
      int i = (x - zw.x) / Zoom + 1, j = (y - zw.y) / Zoom + 1;
      int cx = zw.x + (i - 1) * Zoom + g, cy = zw.y + (j - 1) * Zoom + g;
      routines::HideCursor();
      routines::FillRectG(S16(cx), S16(cy), S16(cx + Zoom - g - 1), S16(cy + Zoom - g - 1), colour);
      routines::PlotPoint(S16(X1 + i - 1), S16(Y1 + j - 1), colour);
      routines::ShowCursor();
      s[slot::kDrawingChanged] = -1;
    }
  }
  routines::HideCursor();
  SelectionFrame(zw);
  SaveUnder(zw, -1);
  routines::ResetEgaRegs();
  routines::ShowCursor();
  if (snap) s[slot::kSnapOn] = -1;
  SetMousePointer(2);
}

// ---- Colour swap ---------------------------------------------------------------------

bool PickSwapColors(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t& OldColor,
                    int16_t& NewColor) {
  auto& s = Settings();
  int t = CellHeight(), k = t == 8 ? 1 : 0;
  int vga = s[slot::kDisplayCode] == kDisplayVga ? 1 : 0;
  int16_t snap = s[slot::kSnapOn];
  ScreenBackup(2);
  routines::WaitMouseRelease();
  routines::HideCursor();
  int16_t col = S16(X / 8 - 1), row = S16(Y - 10), bytes = S16(W + 5), rows = S16(t + 2 * H + 30);
  routines::SaveRestoreVideoSeg(col, row, bytes, rows, kSaveSeg, 0);
  auto fill = [](int x1, int y1, int x2, int y2, int c) {
    routines::FillRectG(S16(x1), S16(y1), S16(x2), S16(y2), S16(c));
  };
  auto frame = [](int x1, int y1, int x2, int y2, bool raised) {
    int16_t right = S16(x2);
    formrt::Draw3DFrame(S16(x1), S16(y1), right, S16(y2), raised ? -1 : 0);
  };
  fill(X, Y + 4, X + 8 * W + 12, Y + t + 2 * H + 16, 0);
  fill(X - 6, Y - 6, X + 8 * W + 6, Y + t + 2 * H + 10, 7);
  frame(X - 6, Y - 6, X + 8 * W + 6, Y + 2 * H + t + 11, true);
  auto swatch = [&](int c) { fill(X + 8 * W - 1, Y + 2 * H + 7, X + 6 * W + 1, Y + 2 * H + t + 5, c); };
  swatch(Colour());
  frame(X + 6 * W, Y + 2 * H + 6, X + 8 * W + 1, Y + 2 * H + t + 6, false);
  for (int c = 0; c < 16; ++c) {
    int r = c / 8, j = c % 8;
    fill(X + j * W, Y + r * H, X + (j + 1) * W, Y + (r + 1) * H, c);
  }
  for (int j = 0; j < 8; ++j) routines::DrawLine(S16(X + j * W), Y, S16(X + j * W), S16(Y + 2 * H), 0);
  routines::DrawLine(X, S16(Y + H), S16(X + 8 * W), S16(Y + H), 0);
  frame(X - 1, Y - 1, X + 8 * W + 2, Y + 2 * H + 1 + vga, false);
  routines::DrawBox(X, Y, S16(X + 8 * W), S16(Y + 2 * H), 0);
  frame(X, Y + 2 * H + 6, X + 200, Y + 2 * H + t + 6, false);
  int16_t prompt_y = S16(Y + 2 * H + k + 6), prompt_col = S16(X / 8 + 2);
  routines::GraphicsPrintAtYClear(prompt_y, prompt_col, "Pick the color to change", 0);
  s[slot::kSnapOn] = 0;
  routines::ShowCursor();

  int picks = 0;
  bool done = false;
  while (!done) {
    int16_t x = 0, y = 0, b = 0, key = 0;
    GetCanvasInput(x, y, b, key);
    if (b == 2) break;
    if (b != 1) continue;
    int hit = -1;
    for (int c = 0; c < 16 && hit < 0; ++c) {
      int r = c / 8, j = c % 8;
      if (X + j * W < x && x < X + (j + 1) * W && Y + r * H < y && y < Y + (r + 1) * H) hit = c;
    }
    // One pick per press: a held button must not pick both colours.
    routines::WaitMouseRelease();
    ClearInput();
    if (hit < 0) continue;
    routines::HideCursor();
    swatch(hit);
    if (picks++ == 0) {
      OldColor = S16(hit);
      fill(X + 2, Y + 2 * H + 7, X + 199, Y + 2 * H + t + 5, 7);
      routines::GraphicsPrintAtYClear(prompt_y, prompt_col, "Now pick the new color      ", 0);
    } else {
      NewColor = S16(hit);
      done = true;
    }
    routines::ShowCursor();
  }
  routines::HideCursor();
  routines::SaveRestoreVideoSeg(col, row, bytes, rows, kSaveSeg, -1);
  routines::ResetEgaRegs();
  routines::ShowCursor();
  s[slot::kSnapOn] = snap;
  return done;
}

void SwapColorTool(int16_t& X, int16_t& Y, int16_t& CellWidth, int16_t& CellHeight,
                   int16_t& /*ToolColor*/) {
  auto& s = Settings();
  for (;;) {
    int16_t old_colour = 0, new_colour = 0;
    if (!PickSwapColors(X, Y, CellWidth, CellHeight, old_colour, new_colour)) return;
    int16_t keep = s[slot::kDrawColor];
    s[slot::kDrawColor] = kXor15;
    for (;;) {
      int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, button = 0, flags = 0;
      routines::MouseState(x1, y1, button);
      BoxTool(x1, y1, x2, y2, kBoxSelect, button, kXor14, flags);
      if (button == 2) break;
      SwapColorRect(x1, y1, x2, y2, old_colour, new_colour);
      s[slot::kDrawingChanged] = -1;
    }
    s[slot::kDrawColor] = keep;
  }
}

void SwapColorRect(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2, int16_t& OldColor,
                   int16_t& NewColor) {
  // Rows and columns off the screen would reach the memory that parks
  // saved areas; only the part on the screen is changed.
  int x1 = std::max<int>(X1, 0), x2 = std::min<int>(X2, ScreenW() - 1);
  int y1 = std::max<int>(Y1, 0), y2 = std::min<int>(Y2, ScreenH() - 1);
  if (x1 > x2 || y1 > y2) return;
  int first = x1 / 8 + 1, last = x2 / 8 + 1;
  int16_t m1 = PixelBits(x1 % 8, std::min(7, x1 % 8 + x2 - x1));
  int16_t m2 = PixelBits(0, x2 % 8);
  int16_t from = int16_t(OldColor & 15), to = int16_t(NewColor & 15);
  routines::HideCursor();
  for (int y = y1; y <= y2; ++y) {
    int16_t r = S16(y);
    if (first == last) {
      if (x2 - x1 == 7) routines::ReplaceColorInByte(S16(first), r, from, to);
      else routines::ReplaceColorMasked(S16(first), r, m1, from, to);
      continue;
    }
    routines::ReplaceColorMasked(S16(first), r, m1, from, to);
    for (int c = first + 1; c < last; ++c) routines::ReplaceColorInByte(S16(c), r, from, to);
    routines::ReplaceColorMasked(S16(last), r, m2, from, to);
  }
  routines::ShowCursor();
}

// ---- Print Text -------------------------------------------------------------------------

void PrintTextCursor(int16_t& Col, int16_t& Row) {
  Col = g_text.col;
  Row = g_text.row;
}

void PrintTextTool() {
  auto& s = Settings();
  s[slot::kCoordsAsText] = -1;
  int16_t t = CellHeight(), rows = TextRows();
  TextCursor& c = g_text;
  c.col = std::clamp<int16_t>(c.col, 1, 80);
  c.row = std::clamp<int16_t>(c.row, 1, rows);
  routines::HideCursor();
  CopyTextRow(c.row);
  routines::ShowCursor();
  PointerToCell(c);
  int16_t shown = 0;
  auto blink = [&](int16_t period) {
    routines::HideCursor();
    BlinkBoxCursor(int16_t(8 * (c.col - 1)), int16_t(t * (c.row - 1)), 8, int16_t(t - 1), shown, period);
    routines::ShowCursor();
  };
  for (bool running = true; running;) {
    blink(4);
    int16_t key = basic::InkeyCode(basic::Inkey());
    int16_t mx = 0, my = 0, mb = 0;
    routines::MouseState(mx, my, mb);
    ShowCoords();
    if (!key && !(mb & 3)) continue;
    if (shown) blink(-1);
    TextCursor was = c;
    if (mb & 1) {
      c.col = std::clamp<int16_t>(int16_t(mx / 8 + 1), 1, 80);
      c.row = std::clamp<int16_t>(int16_t(my / t + 1), 1, rows);
    } else if (mb & 2) {
      routines::WaitMouseRelease();
      key = kKeyEnter;
    }
    routines::HideCursor();
    switch (key) {
      case 0: break;
      case kKeyBackspace:
        c.col = std::max<int16_t>(int16_t(c.col - 1), 1);
        RestoreCell(c.col, c.row);
        break;
      case kKeySpace:
        RestoreCell(c.col, c.row);
        c.col = std::min<int16_t>(int16_t(c.col + 1), 80);
        break;
      case kKeyTab: c.col = std::min<int16_t>(int16_t(c.col + 8), 80); break;
      case kKeyHome: c.col = 1; break;
      case kKeyEnd: c.col = 80; break;
      case kKeyLeft: c.col = std::max<int16_t>(int16_t(c.col - 1), 1); break;
      case kKeyRight: c.col = std::min<int16_t>(int16_t(c.col + 1), 80); break;
      case kKeyCtrlLeft: c.col = std::max<int16_t>(int16_t(c.col - 20), 1); break;
      case kKeyCtrlRight: c.col = std::min<int16_t>(int16_t(c.col + 20), 80); break;
      case kKeyUp: c.row = std::max<int16_t>(int16_t(c.row - 1), 1); break;
      case kKeyDown: c.row = c.row >= rows ? int16_t(1) : int16_t(c.row + 1); break;
      case kKeyPgUp: c.row = 1; break;
      case kKeyPgDn: c.row = rows; break;
      case kKeyEnter:
      case kKeyEsc: running = false; break;
      default:
        if (key >= 33 && key <= 255) {
          routines::GraphicsPrintAtYClear(int16_t(t * (c.row - 1)), c.col, std::string(1, char(key)),
                                          Colour());
          c.col = std::min<int16_t>(int16_t(c.col + 1), 80);
          s[slot::kDrawingChanged] = -1;
        }
        break;
    }
    if (running && c.row != was.row) CopyTextRow(c.row);
    routines::ShowCursor();
    if (running && (c.col != was.col || c.row != was.row) && !(mb & 1)) PointerToCell(c);
  }
  if (shown) blink(-1);
}

void ResetPaintTools() { g_text = TextCursor{}; }

}  // namespace designer
