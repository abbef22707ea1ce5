// Screen printing. The printable screens are one table: where each mode keeps
// its rows (CGA and Hercules interleave them in banks), how a row is read and
// what the printer is told about it. The four output styles walk that table;
// the printer sees nothing but INT 17h function 0, byte by byte.
#include "prtscrn.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/pc.h"

namespace routines {
namespace {

constexpr uint8_t kVectorPrinter = 0x17;
constexpr uint8_t kPrintChar = 0x00;
// Status as INT 17h answers it: only "not busy and selected" is good. Busy is
// ignored (the BIOS has already waited) and so is acknowledge (a pulse).
constexpr uint8_t kStatusNotBusy = 0x80;
constexpr uint8_t kStatusAck = 0x40;
constexpr uint8_t kStatusGood = 0x90;

constexpr uint16_t kBdaMode = 0x49;
constexpr uint16_t kBdaCrtPort = 0x63;
constexpr uint16_t kMonoCrtPort = 0x3B4;
constexpr uint16_t kPortMonoStatus = 0x3BA;
constexpr uint8_t kHerculesSync = 0x80;
constexpr int kHerculesWatchReads = 32768;
constexpr uint16_t kPortGfxIndex = 0x3CE;
constexpr uint16_t kPortGfxData = 0x3CF;
constexpr uint8_t kGfxReadMapSelect = 0x04;

constexpr char kEsc = 0x1B;
constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;

constexpr int kBandBytes = 720;          // dot-matrix columns, or 8 PCL rows of 90 bytes
constexpr int kRasterRowBytes = 90;      // one PCL raster row of the rotated page
constexpr int kRasterRowDots = kRasterRowBytes * 8;
constexpr int kBandRows = 8;             // pins of a band, raster rows of a column group
constexpr int kMaxRowsRead = 1024;       // no screen has more; guards the walks

enum class Reader { Cga2Bit, OneBit, Planar };

struct Screen {
  Reader reader;
  uint16_t segment;
  int row_bytes;                 // printed bytes per screen row
  uint16_t end;                  // offset just past the last row
  uint16_t up_steps[4];          // added after rows 1-4 of each cycle, upright
  const char* pcl_row_header;
  uint16_t column_count;         // rotated dot-matrix columns per group
  uint16_t start_distance;       // last row = end - this; rows below it are the top row
  uint16_t rot_steps[4];         // added after rows 1-4 of each cycle, rotated
  int video_per_printed;         // video bytes behind one printed byte
  int column_repeat;             // rotated dot-matrix: each column this many times
};

constexpr uint16_t Back(int n) { return uint16_t(-n); }

const Screen kCga320 = {Reader::Cga2Bit, 0xB800, 40, 0x3F40, {0x1FB0, 0xE000, 0x1FB0, 0xE000},
                        "\x1b*b40W", 200, 80, {0xDFFF, 0x1FAF, 0xDFFF, 0x1FAF}, 2, 1};
const Screen kCga640 = {Reader::OneBit, 0xB800, 80, 0x3F40, {0x1FB0, 0xE000, 0x1FB0, 0xE000},
                        "\x1b*b80W", 400, 80, {0xE000, 0x1FB0, 0xE000, 0x1FB0}, 1, 2};
const Screen kHercules = {Reader::OneBit, 0xB000, 90, 0x3EF0, {0x1FA6, 0x1FA6, 0x1FA6, 0xA000},
                          "\x1b*b90W", 350, 90, {0xE000, 0x5FA6, 0xE000, 0xE000}, 1, 1};
const Screen kEga320 = {Reader::Planar, 0xA000, 40, 0x1F40, {0, 0, 0, 0},
                        "\x1b*b40W", 200, 40, {Back(40), Back(40), Back(40), Back(40)}, 1, 1};
const Screen kEga640 = {Reader::Planar, 0xA000, 80, 0x3E80, {0, 0, 0, 0},
                        "\x1b*b80W", 400, 80, {Back(80), Back(80), Back(80), Back(80)}, 1, 2};
const Screen kEga350 = {Reader::Planar, 0xA000, 80, 0x6D60, {0, 0, 0, 0},
                        "\x1b*b80W", 350, 80, {Back(80), Back(80), Back(80), Back(80)}, 1, 1};
const Screen kVga480 = {Reader::Planar, 0xA000, 80, 0x9600, {0, 0, 0, 0},
                        "\x1b*b80W", 480, 80, {Back(80), Back(80), Back(80), Back(80)}, 1, 1};

using PatternRow = std::array<uint8_t, 4>;
const PatternRow kTiled[4] = {
    {0x01, 0x54, 0xEE, 0x00}, {0x10, 0x2A, 0xDD, 0x00}, {0x04, 0x15, 0xBB, 0x40}, {0x40, 0x8A, 0x77, 0x00}};
const PatternRow kSolid[4] = {
    {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}};

constexpr std::string_view kLineSpacing{"\x1b" "3\x18", 3};
constexpr std::string_view kBandHeader{"\r\n\x1bL\xd0\x02", 6};
constexpr std::string_view kRasterRow{"\x1b*b90W"};
constexpr std::string_view kRasterEnd{"\x1b*rB"};

// One byte through the BIOS; true when the printer took it well.
bool PrintByte(uint16_t port, uint8_t byte) {
  pc::Regs r;
  r.ah = kPrintChar;
  r.al = byte;
  r.dx = port;
  pc::Int(kVectorPrinter, r);
  return uint8_t((r.ah | kStatusNotBusy) & ~kStatusAck) == kStatusGood;
}

// The dump's printer: after the first fault nothing more goes out.
struct Printer {
  uint16_t port;
  bool failed = false;
};

void Send(Printer& p, std::string_view bytes) {
  for (char c : bytes) {
    if (p.failed) return;
    p.failed = !PrintByte(p.port, uint8_t(c));
  }
}

void Send(Printer& p, const uint8_t* bytes, int count) {
  for (int i = 0; i < count && !p.failed; ++i) p.failed = !PrintByte(p.port, bytes[i]);
}

// The screen showing, or none. A monochrome controller is a Hercules card in
// graphics only when its vertical sync bit moves; an MDA's never does.
const Screen* DetectScreen() {
  if (pc::PeekW(pc::kBdaSeg, kBdaCrtPort) == kMonoCrtPort) {
    uint8_t first = pc::In(kPortMonoStatus) & kHerculesSync;
    for (int i = 1; i < kHerculesWatchReads; ++i)
      if ((pc::In(kPortMonoStatus) & kHerculesSync) != first) return &kHercules;
    return nullptr;
  }
  switch (pc::Peek(pc::kBdaSeg, kBdaMode)) {
    case 0x04:
    case 0x05: return &kCga320;
    case 0x06: return &kCga640;
    case 0x0D: return &kEga320;
    case 0x0E: return &kEga640;
    case 0x0F:
    case 0x10: return &kEga350;
    case 0x11:
    case 0x12: return &kVga480;
    default: return nullptr;
  }
}

struct Dump {
  const Screen* screen;
  const PatternRow* patterns;
  bool invert;
};

// Rows are counted in the order they are read; the pattern rows run 3, 2, 1, 0.
const PatternRow& PatternFor(const Dump& d, int rows_read) { return d.patterns[3 - (rows_read & 3)]; }

// Eight printed dots, bit 7 the leftmost, from the video bytes at off.
uint8_t ReadDots(const Dump& d, uint16_t off, const PatternRow& pat) {
  const Screen& s = *d.screen;
  uint8_t dots = 0;
  switch (s.reader) {
    case Reader::OneBit:
      dots = pc::Peek(s.segment, off);
      break;
    case Reader::Cga2Bit: {
      uint16_t pixels = uint16_t(pc::Peek(s.segment, off) << 8 | pc::Peek(s.segment, uint16_t(off + 1)));
      for (int i = 0; i < 8; ++i) {
        uint8_t bit = uint8_t(0x80 >> i);
        switch ((pixels >> (14 - 2 * i)) & 3) {
          case 3: dots |= bit; break;
          case 1: dots |= pat[0] & bit; break;
          case 2: dots |= pat[1] & bit; break;
          default: break;
        }
      }
      break;
    }
    case Reader::Planar:
      for (int plane = 0; plane < 4; ++plane) {
        pc::Out(kPortGfxIndex, kGfxReadMapSelect);
        pc::Out(kPortGfxData, uint8_t(plane));
        dots |= pc::Peek(s.segment, off) & pat[size_t(plane)];
      }
      break;
  }
  return d.invert ? uint8_t(~dots) : dots;
}

// Walks the rows from the top; calls row(printed bytes, rows read before).
template <class RowFn>
void ForEachRowDown(const Dump& d, Printer& p, RowFn row) {
  const Screen& s = *d.screen;
  uint8_t bytes[kRasterRowBytes];
  uint16_t off = 0;
  for (int n = 0; n < kMaxRowsRead && !p.failed; ++n) {
    const PatternRow& pat = PatternFor(d, n);
    for (int i = 0; i < s.row_bytes; ++i) {
      bytes[i] = ReadDots(d, off, pat);
      off = uint16_t(off + s.video_per_printed);
    }
    row(bytes, n);
    if (off == s.end) return;
    off = uint16_t(off + s.up_steps[n & 3]);
  }
}

// Walks one column group from the bottom row up; calls dot(byte, rows read before).
// The rotated steps count from the second video byte of a 2-bit pair.
template <class DotFn>
void ForEachRowUp(const Dump& d, Printer& p, int group, DotFn dot) {
  const Screen& s = *d.screen;
  uint16_t off = uint16_t(s.end - s.start_distance + group * s.video_per_printed);
  for (int n = 0; n < kMaxRowsRead && !p.failed; ++n) {
    uint16_t row_start = off;
    dot(ReadDots(d, off, PatternFor(d, n)), n);
    if (row_start < s.start_distance) return;  // that was the top row
    off = uint16_t(off + s.video_per_printed - 1 + s.rot_steps[n & 3]);
  }
}

std::string RasterStart(const std::string& res) {
  return std::string("\x1b*t") + res + "R\x1b*r1A";
}

void UprightPcl(const Dump& d, Printer& p, const std::string& res) {
  Send(p, RasterStart(res));
  ForEachRowDown(d, p, [&](const uint8_t* bytes, int) {
    Send(p, d.screen->pcl_row_header);
    Send(p, bytes, d.screen->row_bytes);
  });
  Send(p, kRasterEnd);
}

// The page shows the screen turned clockwise: each column group becomes 8
// raster rows, the bottom screen row at their left. Rows that do not fit into
// a raster row are dropped.
void RotatedPcl(const Dump& d, Printer& p, const std::string& res, int xscale, int yscale) {
  Send(p, RasterStart(res));
  uint8_t band[kBandBytes];
  for (int g = 0; g < d.screen->row_bytes && !p.failed; ++g) {
    std::fill(band, band + kBandBytes, 0);
    int column = 0;
    ForEachRowUp(d, p, g, [&](uint8_t dots, int) {
      for (int k = 0; k < yscale && column < kRasterRowDots; ++k, ++column) {
        uint8_t bit = uint8_t(0x80 >> (column & 7));
        for (int r = 0; r < kBandRows; ++r)
          if (dots & (0x80 >> r)) band[r * kRasterRowBytes + column / 8] |= bit;
      }
    });
    for (int r = 0; r < kBandRows; ++r)
      for (int k = 0; k < xscale && !p.failed; ++k) {
        Send(p, kRasterRow);
        Send(p, band + r * kRasterRowBytes, kRasterRowBytes);
      }
  }
  Send(p, kRasterEnd);
}

// Bands of 8 rows; each column byte takes the newest row at bit 0, so the
// band's first row ends at bit 7, the top pin.
void UprightDotMatrix(const Dump& d, Printer& p) {
  Send(p, kLineSpacing);
  uint8_t band[kBandBytes] = {};
  int rows = 0;
  auto send_band = [&] {
    Send(p, kBandHeader);
    Send(p, band, kBandBytes);
    std::fill(band, band + kBandBytes, 0);
    rows = 0;
  };
  ForEachRowDown(d, p, [&](const uint8_t* bytes, int) {
    for (int i = 0; i < d.screen->row_bytes; ++i)
      for (int b = 0; b < 8; ++b) {
        uint8_t& col = band[i * 8 + b];
        col = uint8_t(col << 1 | ((bytes[i] >> (7 - b)) & 1));
      }
    if (++rows == kBandRows) send_band();
  });
  if (rows > 0 && !p.failed) {
    for (uint8_t& col : band) col = uint8_t(col << (kBandRows - rows));
    send_band();
  }
}

void RotatedDotMatrix(const Dump& d, Printer& p) {
  const Screen& s = *d.screen;
  Send(p, kLineSpacing);
  const char header[] = {kCr, kLf, kEsc, 'K', char(s.column_count & 0xFF), char(s.column_count >> 8)};
  for (int g = 0; g < s.row_bytes && !p.failed; ++g) {
    Send(p, std::string_view(header, sizeof header));
    ForEachRowUp(d, p, g, [&](uint8_t dots, int) {
      for (int k = 0; k < s.column_repeat; ++k) Send(p, &dots, 1);
    });
  }
}

}  // namespace

void PrintScreenGraphics(const std::string& ResStr, int16_t& LptAndInvert, const int16_t& Tiled,
                         const int16_t& XScale, const int16_t& YScale, const int16_t& Landscape) {
  const Screen* screen = DetectScreen();
  if (!screen) return;
  Dump d{screen, Tiled ? kTiled : kSolid, (uint16_t(LptAndInvert) >> 8) != 0};
  Printer p{uint16_t((LptAndInvert & 0xFF) - 1)};
  bool pcl = ResStr.size() == 3;
  if (pcl && Landscape)
    RotatedPcl(d, p, ResStr, XScale < 1 ? 1 : XScale, YScale < 1 ? 1 : YScale);
  else if (pcl)
    UprightPcl(d, p, ResStr);
  else if (Landscape)
    RotatedDotMatrix(d, p);
  else
    UprightDotMatrix(d, p);
  if (screen->reader == Reader::Planar) {  // leave the read map as a mode set does
    pc::Out(kPortGfxIndex, kGfxReadMapSelect);
    pc::Out(kPortGfxData, 0);
  }
  if (p.failed) LptAndInvert = -1;
}

void PrinterSendStr(const int16_t& LptNo, const std::string& TextStr, int32_t& Result) {
  uint16_t port = uint16_t(LptNo - 1);
  for (size_t i = 0; i < TextStr.size(); ++i) {
    uint8_t byte = uint8_t(TextStr[i]);
    if (!PrintByte(port, byte) && !PrintByte(port, byte)) {
      Result = int32_t(i);
      return;
    }
  }
  Result = -1;
}

}  // namespace routines
