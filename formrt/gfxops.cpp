// The graphics statements. Single pixels go through write mode 2 with a bit
// mask, one latch read and one write each. The fill and the image operations
// work a byte (eight pixels) at a time: the fill reads the border through the
// controller's colour compare, finds the region in host memory and writes
// each touched byte once; images move one plane at a time through the map
// mask with the raster operation doing AND, OR and XOR.
#include "gfxops.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "formrt/settings.h"
#include "platform/pc.h"
#include "routines/egadraw.h"
#include "routines/leword.h"

namespace formrt {

using routines::GfxReg;
using routines::SeqReg;

namespace {

struct CursorRec {
  int16_t X = 0, Y = 0;
};
pc::ProgramLocal<CursorRec> g_cursor;

struct Geometry {
  int width = 0, height = 0;
};

// The BIOS keeps the current mode at 0040:0049; only the 16-colour planar
// modes have a screen these statements can draw on.
Geometry ScreenGeometry() {
  switch (pc::Peek(0x40, 0x49)) {
    case 0x0D: return {320, 200};
    case 0x0E: return {640, 200};
    case 0x0F:
    case 0x10: return {640, 350};
    case 0x11:
    case 0x12: return {640, 480};
    default: return {};
  }
}

inline uint16_t ActiveSeg() { return routines::GfxState->ActiveSeg; }

// Plots clipped single pixels in one colour with write mode 2; the
// controller is set up once for a whole statement, all planes enabled
// whatever a caller that wrote planes directly left behind.
struct PixelPen {
  Geometry g;
  uint16_t seg;
  int rowBytes;
  uint8_t color;

  explicit PixelPen(int c) : g(ScreenGeometry()), seg(ActiveSeg()), rowBytes(g.width / 8),
                             color(uint8_t(c & 0x0F)) {
    SeqReg(routines::kSeqMapMask, 0x0F);
    GfxReg(routines::kGfxEnableSetReset, 0);
    GfxReg(routines::kGfxDataRotate, 0);
    GfxReg(routines::kGfxMode, 2);
  }
  ~PixelPen() {
    GfxReg(routines::kGfxBitMask, 0xFF);
    GfxReg(routines::kGfxMode, 0);
  }
  PixelPen(const PixelPen&) = delete;
  PixelPen& operator=(const PixelPen&) = delete;

  void Plot(int x, int y) {
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) return;
    uint16_t off = uint16_t(y * rowBytes + (x >> 3));
    GfxReg(routines::kGfxBitMask, uint8_t(0x80 >> (x & 7)));
    (void)pc::Peek(seg, off);
    pc::Poke(seg, off, color);
  }
};

// A style mask rotating left once a pixel; the bit that leaves the top
// decides.
struct StyleMask {
  uint16_t bits;
  bool Next() {
    bool on = bits & 0x8000;
    bits = uint16_t((bits << 1) | (on ? 1 : 0));
    return on;
  }
};

// Bresenham from the end with the smaller x (a vertical line from its first
// end), every pixel of the line consuming one bit of the mask.
void StyledRun(PixelPen& pen, StyleMask& style, int x1, int y1, int x2, int y2) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int dx = x2 - x1, dy = std::abs(y2 - y1), sy = y2 < y1 ? -1 : 1;
  int x = x1, y = y1;
  if (dx >= dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i) {
      if (style.Next()) pen.Plot(x, y);
      if (err > 0) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
      ++x;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i) {
      if (style.Next()) pen.Plot(x, y);
      if (err > 0) {
        ++x;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += sy;
    }
  }
}

void FilledBox(int x1, int y1, int x2, int y2, int color) {
  Geometry g = ScreenGeometry();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, g.width - 1);
  y2 = std::min(y2, g.height - 1);
  if (x1 > x2 || y1 > y2) return;
  // Rows as wide as this mode's, which the planar routines (80 bytes a row
  // always) do not know: set/reset gives the colour, the bit mask the pixels.
  const int rowBytes = g.width / 8;
  const uint16_t seg = ActiveSeg();
  SeqReg(routines::kSeqMapMask, 0x0F);
  GfxReg(routines::kGfxMode, 0);
  GfxReg(routines::kGfxDataRotate, 0);
  GfxReg(routines::kGfxSetReset, uint8_t(color & 0x0F));
  GfxReg(routines::kGfxEnableSetReset, 0x0F);
  for (int y = y1; y <= y2; ++y)
    for (int b = x1 >> 3; b <= x2 >> 3; ++b) {
      int lo = std::max(b * 8, x1) - b * 8, hi = std::min(b * 8 + 7, x2) - b * 8;
      GfxReg(routines::kGfxBitMask, uint8_t((0xFF >> lo) & (0xFF << (7 - hi))));
      uint16_t off = uint16_t(y * rowBytes + b);
      (void)pc::Peek(seg, off);
      pc::Poke(seg, off, 0xFF);
    }
  GfxReg(routines::kGfxEnableSetReset, 0);
  GfxReg(routines::kGfxBitMask, 0xFF);
}

// Radii come from a 16-bit radius; the midpoint terms below are 128-bit wide,
// so a huge circle whose centre lies far off the screen still draws its part
// on the screen.
constexpr int kMaxRadius = 32767;

int ClampRadius(double r) {
  if (!(r > 0)) return 0;
  return int(std::min(std::lround(r), long(kMaxRadius)));
}

double NormalAngle(double a) {
  constexpr double kTurn = 2 * std::numbers::pi;
  a = std::fmod(a, kTurn);
  if (a < 0) a += kTurn;
  return a;
}

struct ArcRange {
  bool whole = true;
  double start = 0, span = 0;
  bool Contains(int dx, int dy, int rx, int ry) const {
    if (whole) return true;
    // The angle of the point on the unscaled circle, upwards positive.
    double theta = NormalAngle(std::atan2(double(-dy) * rx, double(dx) * ry));
    return NormalAngle(theta - start) <= span + 1e-9;
  }
};

}  // namespace

int ScreenWidth() { return ScreenGeometry().width; }
int ScreenHeight() { return ScreenGeometry().height; }

int16_t GraphicsCursorX() { return g_cursor->X; }
int16_t GraphicsCursorY() { return g_cursor->Y; }
void SetGraphicsCursor(int16_t X, int16_t Y) { *g_cursor = {X, Y}; }

void PSet(int16_t X, int16_t Y, int16_t Color) {
  {
    PixelPen pen(Color);
    pen.Plot(X, Y);
  }
  SetGraphicsCursor(X, Y);
}

void StyledLine(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Color, int16_t Style,
                LineShape Shape) {
  if (Shape == LineShape::kFilledBox) {
    FilledBox(X1, Y1, X2, Y2, Color);
  } else {
    PixelPen pen(Color);
    StyleMask style{uint16_t(Style)};
    if (Shape == LineShape::kLine) {
      StyledRun(pen, style, X1, Y1, X2, Y2);
    } else {
      StyledRun(pen, style, X1, Y1, X2, Y1);
      StyledRun(pen, style, X1, Y2, X2, Y2);
      StyledRun(pen, style, X1, Y1, X1, Y2);
      StyledRun(pen, style, X2, Y1, X2, Y2);
    }
  }
  SetGraphicsCursor(X2, Y2);
}

void StyledLineTo(int16_t X2, int16_t Y2, int16_t Color, int16_t Style) {
  StyledLine(GraphicsCursorX(), GraphicsCursorY(), X2, Y2, Color, Style, LineShape::kLine);
}

void CircleArc(int16_t X, int16_t Y, int16_t Radius, int16_t Color, std::optional<double> Start,
               std::optional<double> End, std::optional<double> Aspect) {
  SetGraphicsCursor(X, Y);
  if (Radius < 0) return;
  double aspect;
  if (Aspect && std::isfinite(*Aspect)) {
    aspect = std::fabs(*Aspect);
  } else {
    int slot = Settings()[slot::kAspect];
    aspect = slot > 0 ? slot / 1000.0 : (ScreenHeight() == 350 ? 0.729 : 1.0);
  }
  int rx, ry;
  if (aspect < 1) {
    rx = ClampRadius(Radius);
    ry = ClampRadius(Radius * aspect);
  } else {
    ry = ClampRadius(Radius);
    rx = ClampRadius(Radius / aspect);
  }

  ArcRange arc;
  if (Start || End) {
    double s = Start && std::isfinite(*Start) ? *Start : 0.0;
    double e = End && std::isfinite(*End) ? *End : s + 2 * std::numbers::pi;
    double span = NormalAngle(e - s);
    if (span > 0) arc = {false, NormalAngle(s), span};
  }

  PixelPen pen(Color);
  auto four = [&](int dx, int dy) {
    int pts[4][2] = {{dx, dy}, {-dx, dy}, {dx, -dy}, {-dx, -dy}};
    for (auto& p : pts)
      if (arc.Contains(p[0], p[1], rx, ry)) pen.Plot(X + p[0], Y + p[1]);
  };
  if (ry == 0) {
    for (int dx = 0; dx <= rx; ++dx) four(dx, 0);
    return;
  }
  // Midpoint ellipse, all terms scaled by 4 to stay in integers.
  using Wide = __int128;
  Wide rx2 = Wide(rx) * rx, ry2 = Wide(ry) * ry;
  Wide x = 0, y = ry;
  Wide px = 0, py = 2 * rx2 * y;
  Wide p = 4 * ry2 - 4 * rx2 * ry + rx2;
  while (px < py) {
    four(int(x), int(y));
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += 4 * (ry2 + px);
    } else {
      --y;
      py -= 2 * rx2;
      p += 4 * (ry2 + px - py);
    }
  }
  p = ry2 * (2 * x + 1) * (2 * x + 1) + 4 * rx2 * (y - 1) * (y - 1) - 4 * rx2 * ry2;
  while (y >= 0) {
    four(int(x), int(y));
    --y;
    py -= 2 * rx2;
    if (p > 0) {
      p += 4 * (rx2 - py);
    } else {
      ++x;
      px += 2 * ry2;
      p += 4 * (rx2 - py + px);
    }
  }
}

namespace {

// Finds the region of a fill: a byte per pixel (0 open, 1 border, 2 in the
// region), spans grown from an explicit stack. Returns the region as one bit
// mask byte per screen byte.
std::vector<uint8_t> FillRegion(int X, int Y, int border, const Geometry& g) {
  const int rowBytes = g.width / 8;
  const uint16_t seg = ActiveSeg();
  std::vector<uint8_t> cell(size_t(g.width) * g.height);

  // Read mode 1 answers each byte with the pixels equal to the border colour.
  GfxReg(routines::kGfxColorCompare, uint8_t(border & 0x0F));
  GfxReg(routines::kGfxDontCare, 0x0F);
  GfxReg(routines::kGfxMode, 0x08);
  for (int y = 0; y < g.height; ++y)
    for (int b = 0; b < rowBytes; ++b) {
      uint8_t m = pc::Peek(seg, uint16_t(y * rowBytes + b));
      uint8_t* c = &cell[size_t(y) * g.width + size_t(b) * 8];
      for (int i = 0; i < 8; ++i) c[i] = (m >> (7 - i)) & 1;
    }
  GfxReg(routines::kGfxMode, 0);
  GfxReg(routines::kGfxColorCompare, 0);

  std::vector<uint8_t> mask(size_t(rowBytes) * g.height);
  auto at = [&](int x, int y) -> uint8_t& { return cell[size_t(y) * g.width + x]; };
  if (at(X, Y) != 0) return mask;

  struct Seed {
    int16_t x, y;
  };
  std::vector<Seed> stack{{int16_t(X), int16_t(Y)}};
  while (!stack.empty()) {
    Seed s = stack.back();
    stack.pop_back();
    if (at(s.x, s.y) != 0) continue;
    int l = s.x, r = s.x;
    while (l > 0 && at(l - 1, s.y) == 0) --l;
    while (r < g.width - 1 && at(r + 1, s.y) == 0) ++r;
    for (int x = l; x <= r; ++x) {
      at(x, s.y) = 2;
      mask[size_t(s.y) * rowBytes + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    for (int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= g.height) continue;
      for (int x = l; x <= r; ++x) {
        if (at(x, ny) != 0) continue;
        stack.push_back({int16_t(x), int16_t(ny)});
        while (x < r && at(x + 1, ny) == 0) ++x;
      }
    }
  }
  return mask;
}

// Writes data through each non-zero mask byte of plane set `planes`; data(y)
// gives the CPU byte for a row.
template <class RowData>
void WriteMasked(const std::vector<uint8_t>& mask, int rowBytes, RowData data) {
  const uint16_t seg = ActiveSeg();
  int current = -1;
  for (size_t i = 0; i < mask.size(); ++i) {
    uint8_t m = mask[i];
    if (!m) continue;
    if (m != current) {
      GfxReg(routines::kGfxBitMask, m);
      current = m;
    }
    uint16_t off = uint16_t(i);
    (void)pc::Peek(seg, off);
    pc::Poke(seg, off, data(int(i / size_t(rowBytes))));
  }
  GfxReg(routines::kGfxBitMask, 0xFF);
}

}  // namespace

void AreaFill(int16_t X, int16_t Y, int16_t Fill, int16_t Border) {
  SetGraphicsCursor(X, Y);
  Geometry g = ScreenGeometry();
  if (X < 0 || Y < 0 || X >= g.width || Y >= g.height) return;
  std::vector<uint8_t> mask = FillRegion(X, Y, Border, g);
  SeqReg(routines::kSeqMapMask, 0x0F);
  GfxReg(routines::kGfxDataRotate, 0);
  GfxReg(routines::kGfxSetReset, uint8_t(Fill & 0x0F));
  GfxReg(routines::kGfxEnableSetReset, 0x0F);
  WriteMasked(mask, g.width / 8, [](int) { return uint8_t(0xFF); });
  GfxReg(routines::kGfxEnableSetReset, 0);
}

void AreaFill(int16_t X, int16_t Y, const std::string& Tile, int16_t Border) {
  SetGraphicsCursor(X, Y);
  Geometry g = ScreenGeometry();
  if (X < 0 || Y < 0 || X >= g.width || Y >= g.height) return;
  std::vector<uint8_t> mask = FillRegion(X, Y, Border, g);
  GfxReg(routines::kGfxDataRotate, 0);
  GfxReg(routines::kGfxEnableSetReset, 0);
  for (int p = 0; p < 4; ++p) {
    SeqReg(routines::kSeqMapMask, uint8_t(1 << p));
    WriteMasked(mask, g.width / 8, [&](int y) {
      size_t k = size_t(y % 8) * 4 + size_t(p);
      return k < Tile.size() ? uint8_t(Tile[k]) : uint8_t(0);
    });
  }
  SeqReg(routines::kSeqMapMask, 0x0F);
}

bool GetImage(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, std::span<uint8_t> Image) {
  Geometry g = ScreenGeometry();
  int x1 = std::min(X1, X2), x2 = std::max(X1, X2);
  int y1 = std::min(Y1, Y2), y2 = std::max(Y1, Y2);
  if (x1 < 0 || y1 < 0 || x2 >= g.width || y2 >= g.height) return false;
  int w = x2 - x1 + 1, h = y2 - y1 + 1, bytes = (w + 7) / 8;
  if (Image.size() < ImageBytes(w, h)) return false;
  routines::PutWord(&Image[0], w);
  routines::PutWord(&Image[2], h);

  const int rowBytes = g.width / 8, shift = x1 & 7, first = x1 >> 3, last = x2 >> 3;
  const uint16_t seg = ActiveSeg();
  const uint8_t tail = uint8_t(0xFF << ((8 - w % 8) % 8));
  std::vector<uint8_t> row(size_t(last - first + 2));
  for (int p = 0; p < 4; ++p) {
    GfxReg(routines::kGfxReadMap, uint8_t(p));
    for (int y = 0; y < h; ++y) {
      for (int b = first; b <= last; ++b)
        row[size_t(b - first)] = pc::Peek(seg, uint16_t((y1 + y) * rowBytes + b));
      uint8_t* out = &Image[4 + (size_t(y) * 4 + size_t(p)) * size_t(bytes)];
      for (int k = 0; k < bytes; ++k)
        out[k] = uint8_t((row[size_t(k)] << shift) | (shift ? row[size_t(k) + 1] >> (8 - shift) : 0));
      out[bytes - 1] &= tail;
    }
  }
  GfxReg(routines::kGfxReadMap, 0);
  return true;
}

bool PutImage(int16_t X, int16_t Y, std::span<const uint8_t> Image, ImageAction Action) {
  if (Image.size() < 4) return false;
  const int w = uint16_t(routines::GetWord(&Image[0])), h = uint16_t(routines::GetWord(&Image[2]));
  const int bytes = (w + 7) / 8;
  if (Image.size() < ImageBytes(w, h)) return false;
  Geometry g = ScreenGeometry();
  const int cx0 = std::max<int>(X, 0), cx1 = std::min(X + w - 1, g.width - 1);
  const int cy0 = std::max<int>(Y, 0), cy1 = std::min(Y + h - 1, g.height - 1);
  if (cx0 > cx1 || cy0 > cy1) return true;

  static constexpr uint8_t kOps[] = {0x00, 0x08, 0x10, 0x18};
  GfxReg(routines::kGfxMode, 0);
  GfxReg(routines::kGfxEnableSetReset, 0);
  GfxReg(routines::kGfxDataRotate, kOps[int(Action) & 3]);
  const int rowBytes = g.width / 8;
  const uint16_t seg = ActiveSeg();
  // Only the bytes at the ends of a row take part of their pixels: the bit
  // mask is written when it changes, not for every byte.
  int bit_mask = -1;
  for (int p = 0; p < 4; ++p) {
    SeqReg(routines::kSeqMapMask, uint8_t(1 << p));
    for (int y = cy0; y <= cy1; ++y) {
      const uint8_t* src = &Image[4 + (size_t(y - Y) * 4 + size_t(p)) * size_t(bytes)];
      auto byteAt = [&](int i) -> int { return i >= 0 && i < bytes ? src[i] : 0; };
      for (int sb = cx0 >> 3; sb <= cx1 >> 3; ++sb) {
        // Image bit offset of the byte's leftmost pixel; may be negative at
        // the image's left edge.
        int ix = sb * 8 - X;
        int hi = ix >> 3, sh = ix & 7;
        uint8_t data = uint8_t(((byteAt(hi) << 8 | byteAt(hi + 1)) << sh) >> 8);
        int lo = std::max(sb * 8, cx0) - sb * 8, up = std::min(sb * 8 + 7, cx1) - sb * 8;
        uint8_t m = uint8_t((0xFF >> lo) & (0xFF << (7 - up)));
        uint16_t off = uint16_t(y * rowBytes + sb);
        if (m != bit_mask) {
          GfxReg(routines::kGfxBitMask, m);
          bit_mask = m;
        }
        (void)pc::Peek(seg, off);
        pc::Poke(seg, off, data);
      }
    }
  }
  SeqReg(routines::kSeqMapMask, 0x0F);
  GfxReg(routines::kGfxDataRotate, 0);
  GfxReg(routines::kGfxBitMask, 0xFF);
  return true;
}

}  // namespace formrt
