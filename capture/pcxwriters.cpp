// PCX writers for CGA, Hercules and 256-colour screens. They share the
// routine library's header record, line encoder and buffered output with
// its 16-colour writer; what is their own is a table of screens: where the
// rows lie in video memory and what the header says of them.
#include "pcxwriters.h"

#include <array>
#include <span>

#include "platform/pc.h"
#include "routines/egadraw.h"
#include "routines/pcx.h"

namespace capture {
namespace {

using routines::PcxOutput;

constexpr int kBankBytes = 0x2000;   // one bank of interleaved rows
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr int kDacColours = 256;

// One screen as the writers walk it: row y starts at
// (y mod banks) * 2000h + (y div banks) * bytes per row.
struct Screen {
  uint16_t segment;
  int16_t width, height;   // pixels, rows
  uint8_t bits;            // per pixel, all in one plane
  int banks;
  uint8_t version;         // 3: no colour map in the header
};

// Row bytes: the pixels of a row packed at `bits` a pixel.
constexpr int RowBytes(const Screen& s) { return s.width * s.bits / 8; }

constexpr Screen kCgaColour = {0xB800, 320, 200, 2, 2, 3};   // modes 4 and 5
constexpr Screen kCgaMono = {0xB800, 640, 200, 1, 2, 3};     // mode 6
// The card shows 348 lines; the file holds 350, as its header says, the last
// two from the spare bytes at the ends of banks 0 and 1.
constexpr Screen kHercules = {0xB000, 720, 350, 1, 4, 3};
constexpr Screen kVga256 = {0xA000, 320, 200, 8, 1, 5};

static_assert(RowBytes(kVga256) <= int(routines::kPcxMaxLineBytes));
static_assert((kHercules.height + kHercules.banks - 1) / kHercules.banks * RowBytes(kHercules) <= kBankBytes);

void PutRows(PcxOutput& o, const Screen& s) {
  std::array<uint8_t, routines::kPcxMaxLineBytes> buf;
  auto row = std::span<uint8_t>(buf).first(size_t(RowBytes(s)));
  for (int y = 0; y < s.height && routines::PcxOutputOk(o); ++y) {
    pc::ReadBlock(s.segment, uint16_t((y % s.banks) * kBankBytes + (y / s.banks) * RowBytes(s)), row);
    routines::PutPcxLine(o, row);
  }
}

// The marker and the DAC's 256 colours, 6-bit components scaled to 8 bits.
void PutPalette(PcxOutput& o) {
  std::array<uint8_t, 1 + 3 * kDacColours> p;
  p[0] = kPaletteMarker;
  for (int i = 0; i < kDacColours; ++i) {
    int16_t r, g, b;
    routines::GetDacReg(int16_t(i), r, g, b);
    p[size_t(1 + 3 * i)] = uint8_t(r * 4);
    p[size_t(2 + 3 * i)] = uint8_t(g * 4);
    p[size_t(3 + 3 * i)] = uint8_t(b * 4);
  }
  routines::PutPcxBytes(o, p);
}

int16_t SaveScreen(const std::string& Name, const Screen& s, bool palette) {
  routines::PcxHeader h;
  h.Version = s.version;
  h.BitsPerPixel = s.bits;
  h.Xmax = int16_t(s.width - 1);
  h.Ymax = int16_t(s.height - 1);
  h.HDpi = s.width;
  h.VDpi = s.height;
  h.NPlanes = 1;
  h.BytesPerLine = int16_t(RowBytes(s));
  return routines::WritePcxFile(Name, h, [&](PcxOutput& o) {
    PutRows(o, s);
    if (palette) PutPalette(o);
  });
}

}  // namespace

int16_t SavePcxCga(const std::string& Name) {
  routines::ReadVideoMode();
  int mode = routines::GfxState->VideoMode;
  return SaveScreen(Name, mode == 4 || mode == 5 ? kCgaColour : kCgaMono, false);
}

int16_t SavePcxHerc(const std::string& Name) { return SaveScreen(Name, kHercules, false); }

int16_t SavePcx256(const std::string& Name) { return SaveScreen(Name, kVga256, true); }

}  // namespace capture
