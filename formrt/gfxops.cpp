// The graphics statements. Single pixels go through write mode 2 with a bit
// mask, one latch read and one write each. The fill and the image operations
// work a byte (eight pixels) at a time: the fill reads the border through the
// controller's colour compare, finds the region in host memory as rows of
// bits and merges each plane's touched stretch on the host, read and written
// back in one block; images move one plane at a time through the map mask
// with the raster operation doing AND, OR and XOR.
#include "gfxops.h"

#include <algorithm>
#include <bit>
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

// The region of a fill as rows of bits, a bit per pixel: the leftmost pixel
// of a row in the top bit of the row's first word, so that a row's words
// read from the top byte down are its screen bytes. Spans grow from an
// explicit stack, each found with a few word scans instead of pixel by pixel.
class Region {
 public:
  Region(const Geometry& g, const std::vector<uint8_t>& borderBytes)
      : width_(g.width), height_(g.height), words_((g.width + 63) / 64),
        closed_(size_t(words_) * size_t(g.height)), filled_(closed_.size()) {
    const size_t rowBytes = size_t(g.width / 8);
    for (int y = 0; y < height_; ++y) {
      const uint8_t* in = &borderBytes[size_t(y) * rowBytes];
      uint64_t* row = &closed_[size_t(y) * size_t(words_)];
      for (size_t b = 0; b < size_t(words_) * 8; ++b)
        row[b / 8] = row[b / 8] << 8 | (b < rowBytes ? in[b] : 0xFF);  // past the right edge: border
    }
  }

  // Fills the 4-connected part not yet closed around (x, y).
  void Grow(int x, int y) {
    if (!Open(x, y)) return;
    struct Seed {
      int16_t x, y;
    };
    std::vector<Seed> stack{{int16_t(x), int16_t(y)}};
    while (!stack.empty()) {
      Seed s = stack.back();
      stack.pop_back();
      if (!Open(s.x, s.y)) continue;
      int l = RunStart(s.x, s.y), r = RunEnd(s.x, s.y);
      Mark(l, r, s.y);
      for (int ny : {s.y - 1, s.y + 1}) {
        if (ny < 0 || ny >= height_) continue;
        for (int nx = NextOpen(l, r, ny); nx >= 0; nx = NextOpen(RunEnd(nx, ny) + 1, r, ny))
          stack.push_back({int16_t(nx), int16_t(ny)});
      }
    }
  }

  // The region as a bit mask byte per screen byte.
  std::vector<uint8_t> Mask() const {
    const size_t rowBytes = size_t(width_ / 8);
    std::vector<uint8_t> mask(rowBytes * size_t(height_));
    for (size_t y = 0; y < size_t(height_); ++y)
      for (size_t b = 0; b < rowBytes; ++b)
        mask[y * rowBytes + b] = uint8_t(filled_[y * size_t(words_) + b / 8] >> (56 - 8 * (b % 8)));
    return mask;
  }

 private:
  static uint64_t Bit(int x) { return uint64_t(1) << (63 - (x & 63)); }
  uint64_t Closed(int k, int y) const {
    size_t i = size_t(y) * size_t(words_) + size_t(k);
    return closed_[i] | filled_[i];
  }
  bool Open(int x, int y) const { return !(Closed(x >> 6, y) & Bit(x)); }

  // The first pixel of the open run through (x, y).
  int RunStart(int x, int y) const {
    int k = x >> 6;
    uint64_t c = Closed(k, y) >> (63 - (x & 63));   // x in bit 0, the pixels left of it above
    if (c) return x - std::countr_zero(c) + 1;
    while (--k >= 0)
      if ((c = Closed(k, y)) != 0) return k * 64 + 64 - std::countr_zero(c);
    return 0;
  }
  // The last pixel of the open run through (x, y).
  int RunEnd(int x, int y) const {
    int k = x >> 6;
    uint64_t c = Closed(k, y) << (x & 63);           // x in the top bit, the pixels right of it below
    if (c) return x + std::countl_zero(c) - 1;
    while (++k < words_)
      if ((c = Closed(k, y)) != 0) return k * 64 + std::countl_zero(c) - 1;
    return width_ - 1;
  }
  // The first open pixel of row y from x to r, or -1.
  int NextOpen(int x, int r, int y) const {
    if (x > r) return -1;
    int k = x >> 6;
    uint64_t o = ~Closed(k, y) << (x & 63);
    int at = o ? x + std::countl_zero(o) : -1;
    while (at < 0 && ++k <= (r >> 6))
      if ((o = ~Closed(k, y)) != 0) at = k * 64 + std::countl_zero(o);
    return at >= 0 && at <= r ? at : -1;
  }
  void Mark(int l, int r, int y) {
    uint64_t* row = &filled_[size_t(y) * size_t(words_)];
    for (int k = l >> 6; k <= r >> 6; ++k) {
      int lo = std::max(l, k * 64) - k * 64, hi = std::min(r, k * 64 + 63) - k * 64;
      row[k] |= (~uint64_t(0) >> lo) & (~uint64_t(0) << (63 - hi));
    }
  }

  int width_, height_, words_;
  std::vector<uint64_t> closed_, filled_;
};

// Finds the region of a fill from the border colour as the controller's
// read mode 1 answers it: each byte the pixels equal to the border colour.
Region FillRegion(int X, int Y, int border, const Geometry& g) {
  std::vector<uint8_t> bytes(size_t(g.width / 8) * size_t(g.height));
  GfxReg(routines::kGfxColorCompare, uint8_t(border & 0x0F));
  GfxReg(routines::kGfxDontCare, 0x0F);
  GfxReg(routines::kGfxMode, 0x08);
  pc::ReadBlock(ActiveSeg(), 0, bytes);
  GfxReg(routines::kGfxMode, 0);
  GfxReg(routines::kGfxColorCompare, 0);
  Region region(g, bytes);
  region.Grow(X, Y);
  return region;
}

// Lays plane data through the region's mask, plane after plane: the stretch
// of screen from the first to the last byte touched is read from the plane,
// merged on the host and written back whole through the map mask in the
// controller's plain mode, the bytes outside the region unchanged. data(p, y)
// gives plane p's byte for row y. The read map is the caller's again after.
template <class PlaneData>
void WriteRegion(const Region& region, const Geometry& g, PlaneData data) {
  GfxReg(routines::kGfxMode, 0);
  GfxReg(routines::kGfxDataRotate, 0);
  GfxReg(routines::kGfxEnableSetReset, 0);
  GfxReg(routines::kGfxBitMask, 0xFF);
  const std::vector<uint8_t> mask = region.Mask();
  auto touched = [](uint8_t m) { return m != 0; };
  const auto firstIt = std::find_if(mask.begin(), mask.end(), touched);
  if (firstIt == mask.end()) return;
  const size_t first = size_t(firstIt - mask.begin());
  const size_t last = mask.size() - 1 - size_t(std::find_if(mask.rbegin(), mask.rend(), touched) - mask.rbegin());

  const uint16_t seg = ActiveSeg();
  const size_t rowBytes = size_t(g.width / 8);
  std::vector<uint8_t> bytes(last - first + 1);
  pc::Out(routines::kGfxIndexPort, routines::kGfxReadMap);
  const uint8_t readMap = pc::In(routines::kGfxIndexPort + 1);
  for (int p = 0; p < 4; ++p) {
    GfxReg(routines::kGfxReadMap, uint8_t(p));
    pc::ReadBlock(seg, uint16_t(first), bytes);
    for (size_t i = first; i <= last;) {
      const size_t y = i / rowBytes, rowEnd = std::min(last, y * rowBytes + rowBytes - 1);
      const uint8_t d = data(p, int(y));
      for (; i <= rowEnd; ++i) {
        uint8_t& b = bytes[i - first];
        b = uint8_t((b & ~mask[i]) | (d & mask[i]));
      }
    }
    SeqReg(routines::kSeqMapMask, uint8_t(1 << p));
    pc::WriteBlock(seg, uint16_t(first), bytes);
  }
  SeqReg(routines::kSeqMapMask, 0x0F);
  GfxReg(routines::kGfxReadMap, readMap);
}

}  // namespace

void AreaFill(int16_t X, int16_t Y, int16_t Fill, int16_t Border) {
  SetGraphicsCursor(X, Y);
  Geometry g = ScreenGeometry();
  if (X < 0 || Y < 0 || X >= g.width || Y >= g.height) return;
  WriteRegion(FillRegion(X, Y, Border, g), g, [&](int p, int) { return (Fill >> p) & 1 ? uint8_t(0xFF) : uint8_t(0); });
  SeqReg(routines::kSeqMapMask, 0x0F);
  GfxReg(routines::kGfxSetReset, uint8_t(Fill & 0x0F));
}

void AreaFill(int16_t X, int16_t Y, const std::string& Tile, int16_t Border) {
  SetGraphicsCursor(X, Y);
  Geometry g = ScreenGeometry();
  if (X < 0 || Y < 0 || X >= g.width || Y >= g.height) return;
  WriteRegion(FillRegion(X, Y, Border, g), g, [&](int p, int y) {
    size_t k = size_t(y % 8) * 4 + size_t(p);
    return k < Tile.size() ? uint8_t(Tile[k]) : uint8_t(0);
  });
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
