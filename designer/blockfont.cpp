// BLOCKFONT: loading .GFN block fonts into the font arrays and painting
// their glyphs. A font is read whole before it replaces anything, so a file
// that cannot be read leaves the loaded font as it was. The painters keep
// every coordinate inside 16 bits before it reaches a drawing statement,
// which clips: text running off the screen leaves no stray strokes.
#include "designer/blockfont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "basic/basic.h"
#include "designer/filedlgs.h"
#include "designer/state.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace designer {

using formrt::Settings;
namespace slot = formrt::slot;

namespace {

// The text painters' pi.
constexpr double kPi = 22.0 / 7.0;
// Scales beyond this are cut to it (the Draw Text dialog's limit).
constexpr double kMaxScale = 50;
// A glyph whose origin lies further off the screen than this cannot reach it.
constexpr int32_t kFarOff = 8192;
// The glyph of "H", whose height is the font's, and of "W".
constexpr int kGlyphH = 41, kGlyphW = 56;
// Bytes of the first record that hold the record size.
constexpr int32_t kHeaderBytes = 32;

int FontSlots() { return int(FontHeight.size()); }

// Where glyph g of slot s lies in the font arrays, or -1.
int64_t GlyphAt(int g, int s) {
  if (g < 0 || g >= kFontGlyphs || s < 0 || s >= FontSlots()) return -1;
  size_t at = size_t(s) * kFontGlyphs + size_t(g);
  if (at >= GlyphStr.size() || at >= GlyphWidth.size()) return -1;
  return int64_t(at);
}

int CurrentSlot() { return Settings()[slot::kFontSlot]; }

// round(): to the nearest integer, halves to the even neighbour.
int32_t Round(double v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

int16_t Clip16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

double NormalScale(double scale) {
  if (!std::isfinite(scale) || scale < 0.001) return 1;
  return std::min(scale, kMaxScale);
}

// The extra thickness of bold strokes at this scale.
int32_t BoldExtra(double scale) {
  return Settings()[slot::kFontBold] ? int32_t(basic::Int(scale)) / 3 + 1 : 0;
}

struct GridPoint {
  int32_t x, y;
};
GridPoint Scaled(uint8_t point, double scale) {
  return {Round((point % 16) * scale), Round((point / 16) * scale)};
}

void Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t color) {
  formrt::StyledLine(Clip16(x1), Clip16(y1), Clip16(x2), Clip16(y2), color, -1, formrt::LineShape::kFilledBox);
}
void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t color) {
  formrt::StyledLine(Clip16(x1), Clip16(y1), Clip16(x2), Clip16(y2), color);
}

bool OnReach(int32_t x, int32_t y) { return std::abs(x) <= kFarOff && std::abs(y) <= kFarOff; }

// Reads Count bytes at Offset of an open file; false with the error latched.
bool ReadAt(int16_t handle, int32_t offset, std::span<uint8_t> into) {
  routines::FileSeekAbs(handle, offset);
  if (routines::DOSError()) return false;
  if (into.empty()) return true;
  routines::FileReadVar(handle, into, uint16_t(into.size()));
  return !routines::DOSError();
}

// The record size the first record names: its text up to a line end or a
// comma; 0 when that is no whole number of 1 to kMaxFontRecord.
int32_t RecordSize(const std::vector<uint8_t>& head) {
  std::string text;
  for (uint8_t b : head) {
    if (b == '\r' || b == '\n' || b == ',') break;
    text += char(b);
  }
  double n = basic::Val(text);
  if (!(n >= 1 && n <= kMaxFontRecord) || n != std::floor(n)) return 0;
  return int32_t(n);
}

struct LoadedGlyph {
  std::string strokes;
  int16_t width = 0;
};

}  // namespace

int16_t GlyphWidthOf(int Glyph) {
  int64_t at = GlyphAt(Glyph, CurrentSlot());
  return at < 0 ? int16_t(0) : GlyphWidth[size_t(at)];
}

const std::string& GlyphStrokes(int Glyph) {
  static const std::string kNone;
  int64_t at = GlyphAt(Glyph, CurrentSlot());
  return at < 0 ? kNone : GlyphStr[size_t(at)];
}

int16_t CurrentFontHeight() {
  int s = CurrentSlot();
  return s >= 0 && s < FontSlots() ? FontHeight[size_t(s)] : int16_t(0);
}

FontLoad LoadFont(const std::string& Name) {
  auto& st = Settings();
  const std::string path = StripExtension(Name) + ".GFN";
  const int slot_now = CurrentSlot();
  if (GlyphAt(kFontGlyphs - 1, slot_now) < 0) return FontLoad::kNotAFont;
  int16_t handle = 0;
  routines::FileOpenRead(path, handle);
  if (routines::DOSError()) return FontLoad::kNotOpened;
  const int32_t size = routines::FileSizeNoLatch(path);
  std::vector<uint8_t> head(size_t(std::clamp<int32_t>(size, 0, kHeaderBytes)));
  if (!ReadAt(handle, 0, head)) {
    routines::FileClose(handle);
    return FontLoad::kNotOpened;
  }
  const int32_t n = RecordSize(head);
  if (n == 0) {
    routines::FileClose(handle);
    return FontLoad::kNotAFont;
  }
  // Record k + 1 holds glyph k; the loading ends at the first record the
  // file does not hold whole up to its last stroke.
  std::vector<LoadedGlyph> glyphs;
  int16_t height = -1;
  std::vector<uint8_t> bytes;
  for (int k = 1; k < kFontGlyphs; ++k) {
    const int32_t at = k * n;
    if (at >= size) break;
    std::array<uint8_t, 1> count{};
    if (!ReadAt(handle, at, count)) {
      routines::FileClose(handle);
      return FontLoad::kNotOpened;
    }
    // The strokes must lie inside their record and come in whole pairs.
    int32_t len = std::min<int32_t>(count[0], n - 1) & ~1;
    if (at + 1 + len > size) break;
    bytes.assign(size_t(len), 0);
    if (!ReadAt(handle, at + 1, bytes)) {
      routines::FileClose(handle);
      return FontLoad::kNotOpened;
    }
    LoadedGlyph g;
    g.strokes.assign(bytes.begin(), bytes.end());
    for (uint8_t b : bytes) {
      g.width = std::max<int16_t>(g.width, int16_t(b % 16));
      if (k == kGlyphH) height = std::max<int16_t>(height, int16_t(b / 16));
    }
    glyphs.push_back(std::move(g));
  }
  routines::FileClose(handle);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    size_t at = size_t(GlyphAt(int(i) + 1, slot_now));
    GlyphStr[at] = std::move(glyphs[i].strokes);
    GlyphWidth[at] = glyphs[i].width;
  }
  if (glyphs.size() >= size_t(kGlyphH)) FontHeight[size_t(slot_now)] = std::max<int16_t>(height, 0);
  GlyphWidth[size_t(GlyphAt(1, slot_now))] = st[slot::kFontHSpacing];
  SelectFont(int16_t(slot_now + 1));
  return FontLoad::kLoaded;
}

void SelectFont(int16_t n) {
  auto& s = Settings();
  if (n < 1 || n > s[slot::kFontSlots] || n > FontSlots()) return;
  const int k = n - 1;
  s[slot::kFontSlot] = int16_t(k);
  s[slot::kFontLineHeight] = int16_t(s[slot::kFontHSpacing] + FontHeight[size_t(k)]);
  int64_t w = GlyphAt(kGlyphW, k);
  s[slot::kFontWidthW] = w < 0 ? int16_t(0) : GlyphWidth[size_t(w)];
}

int32_t FontTextWidth(const std::string& Text) {
  int32_t sum = 0;
  const int32_t spacing = Settings()[slot::kFontHSpacing];
  for (unsigned char ch : Text) {
    int g = int(ch) - 31;
    if (g < 1 || g >= kFontGlyphs) continue;
    sum += GlyphWidthOf(g) + spacing;
  }
  return sum;
}

void DrawGlyph(int16_t X, int16_t Y, int16_t Glyph, int16_t Color, double Scale) {
  const double scale = NormalScale(Scale);
  const int32_t t = int32_t(basic::Int(scale - 0.1)) + BoldExtra(scale);
  const std::string& strokes = GlyphStrokes(Glyph);
  for (size_t i = 0; i + 1 < strokes.size(); i += 2) {
    GridPoint a = Scaled(uint8_t(strokes[i]), scale), b = Scaled(uint8_t(strokes[i + 1]), scale);
    Bar(X + a.x, Y + a.y, X + b.x + t, Y + b.y + t, Color);
  }
}

void DrawGlyphSlant(int16_t X, int16_t Y, double Sn, double Cs, int16_t Glyph, int16_t Color, double Scale) {
  const double scale = NormalScale(Scale);
  const int32_t w = int32_t(basic::Int(scale - 0.5)) + BoldExtra(scale);
  const double d = Sn * w;
  const bool rotated = Settings()[slot::kFontItalic] == 90;
  auto place = [&](GridPoint p, double& px, double& py) {
    if (rotated) {
      px = Round(p.x * Cs + p.y * Sn + X);
      py = Round(p.y * Cs - p.x * Sn + Y);
    } else {
      px = Round(p.x + p.y * Cs + X);
      py = double(Y) + p.y;
    }
  };
  const std::string& strokes = GlyphStrokes(Glyph);
  for (size_t i = 0; i + 1 < strokes.size(); i += 2) {
    GridPoint a = Scaled(uint8_t(strokes[i]), scale), b = Scaled(uint8_t(strokes[i + 1]), scale);
    double ax, ay, bx, by;
    place(a, ax, ay);
    place(b, bx, by);
    const bool vertical = a.x == b.x && a.y != b.y;
    for (int32_t m = 0; m <= w; ++m) {
      const double o = Round(m * Sn);
      if (!vertical)
        Line(Round(ax + o), Round(ay + m - o), Round(bx + o + d + w), Round(by + m - d - o), Color);
      else
        Line(Round(ax + m + o), Round(ay - o), Round(bx + m + o + d), Round(by - o + w - d), Color);
    }
  }
}

void DrawFontText(int16_t X, int16_t Y, const std::string& Text, int16_t Angle, int16_t Color, double Scale) {
  const auto& s = Settings();
  const double scale = NormalScale(Scale);
  const double sn = std::sin(Angle * kPi / 180), cs = std::cos(Angle * kPi / 180);
  const bool upright = s[slot::kFontItalic] == 90;
  const double italic = -std::cos(s[slot::kFontItalic] * kPi / 180);
  const int32_t spacing = s[slot::kFontHSpacing];
  // The pen is kept wide and bounded: a long line at a large scale runs far
  // beyond the screen without wrapping back onto it.
  constexpr int32_t kPenLimit = 1 << 24;
  int32_t x = X, y = Y;
  for (unsigned char ch : Text) {
    const int g = int(ch) - 31;
    if (g < 1 || g >= kFontGlyphs) continue;
    const int32_t a = GlyphWidthOf(g) + spacing;
    const bool reach = OnReach(x, y);
    if (upright && Angle == 0) {
      if (reach) DrawGlyph(int16_t(x), int16_t(y), int16_t(g), Color, scale);
      x = Round(x + a * scale);
    } else if (upright) {
      if (reach) DrawGlyphSlant(int16_t(x), int16_t(y), sn, cs, int16_t(g), Color, scale);
      x = Round(x + a * cs * scale);
      y = Round(y - a * sn * scale);
    } else {
      if (reach) DrawGlyphSlant(int16_t(x), int16_t(y), 0, italic, int16_t(g), Color, scale);
      x = Round(x + a * scale);
    }
    x = std::clamp(x, -kPenLimit, kPenLimit);
    y = std::clamp(y, -kPenLimit, kPenLimit);
  }
}

void XorTextBox(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2) {
  const auto& s = Settings();
  const int16_t right = int16_t(s[slot::kScreenWidth] - 1), bottom = int16_t(s[slot::kScreenHeight] - 1);
  X1 = std::clamp<int16_t>(X1, 0, right);
  X2 = std::clamp<int16_t>(X2, 0, right);
  Y1 = std::clamp<int16_t>(Y1, 0, bottom);
  Y2 = std::clamp<int16_t>(Y2, 0, bottom);
  routines::DrawBox(X1, Y1, X2, Y2, 0x1808);
}

}  // namespace designer
