// Screen printing, judged the way a printer would: the captured ESC/P and PCL
// streams are decoded back into a page of dots and the page must show the
// screen (turned for the rotated styles, textured for tiled colours, inverted
// when asked). Beside that: the exact command bytes and stream lengths, the
// printer's status test, and the screens that must print nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "routines/prtscrn.h"

namespace {

using routines::PrintScreenGraphics;
using routines::PrinterSendStr;
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Screens: a mode as the BIOS leaves it, and a known picture planted through
// each mode's own memory layout.
// ---------------------------------------------------------------------------
enum class Kind { Cga4, Cga2, Hercules, Planar };

// Pictures are built and printed with rows_read rows, while the rendered frame is compared over
// height rows only. The two differ just for Hercules, 350 against 348.
struct ScreenCase {
  const char* name;
  pc::Adapter adapter;
  int bios_mode;       // the BIOS mode byte
  Kind kind;
  int width, height;   // what the display shows
  int rows_read;       // what the printer gets (Hercules memory holds two rows more)
};

// The names serve twice: ScreenNamed looks them up, and they become part of the generated test
// names, so they must be unique and hold only letters and digits.
const ScreenCase kScreens[] = {
    {"Cga320", pc::Adapter::Cga, 4, Kind::Cga4, 320, 200, 200},
    {"Cga320Mode5", pc::Adapter::Vga, 5, Kind::Cga4, 320, 200, 200},
    {"Cga640", pc::Adapter::Cga, 6, Kind::Cga2, 640, 200, 200},
    {"Hercules", pc::Adapter::Hercules, 7, Kind::Hercules, 720, 348, 350},
    {"Ega320", pc::Adapter::Vga, 0x0D, Kind::Planar, 320, 200, 200},
    {"Ega640", pc::Adapter::Ega, 0x0E, Kind::Planar, 640, 200, 200},
    {"Ega640CgaMonitor", pc::Adapter::EgaCgaMonitor, 0x0E, Kind::Planar, 640, 200, 200},
    {"Ega350", pc::Adapter::Ega, 0x10, Kind::Planar, 640, 350, 350},
    {"Vga480", pc::Adapter::Vga, 0x12, Kind::Planar, 640, 480, 480},
    {"Vga480Mono", pc::Adapter::Vga, 0x11, Kind::Planar, 640, 480, 480},
};

int Colours(Kind k) { return k == Kind::Cga4 ? 4 : (k == Kind::Planar ? 16 : 2); }

// A picture with every colour in every bit position and pattern row.
using Picture = std::vector<std::vector<uint8_t>>;  // [y][x] colour

// The same seed gives the same picture on each run. The colour comes from the top byte of h,
// because the low bits of such a generator repeat after a few steps.
Picture Scrambled(const ScreenCase& s, uint32_t seed) {
  Picture p(size_t(s.rows_read), std::vector<uint8_t>(size_t(s.width)));
  uint32_t h = seed;
  for (auto& row : p)
    for (auto& c : row) {
      h = h * 1664525u + 1013904223u;
      c = uint8_t((h >> 24) % uint32_t(Colours(s.kind)));
    }
  return p;
}

Picture Filled(const ScreenCase& s, uint8_t colour) {
  return Picture(size_t(s.rows_read), std::vector<uint8_t>(size_t(s.width), colour));
}

// Needs the mode already set by Boot. Planar screens are written one plane at a time in whole
// bytes; the others pixel by pixel, by changing the bits inside a byte.
void Plant(const ScreenCase& s, const Picture& pic) {
  if (s.kind == Kind::Planar) {
    int row_bytes = s.width / 8;
    for (int plane = 0; plane < 4; ++plane) {
      pc::Out(0x3C4, 2);
      pc::Out(0x3C5, uint8_t(1 << plane));
      for (int y = 0; y < s.rows_read; ++y)
        for (int xb = 0; xb < row_bytes; ++xb) {
          uint8_t b = 0;
          // The leftmost pixel goes to bit 7, and the shift binds tighter than the &, so this
          // tests bit `plane` of the colour. Colour 5 sets a bit in planes 0 and 2.
          for (int i = 0; i < 8; ++i)
            if (pic[size_t(y)][size_t(xb * 8 + i)] >> plane & 1) b |= uint8_t(0x80 >> i);
          pc::Poke(0xA000, uint16_t(y * row_bytes + xb), b);
        }
    }
    // All four planes are opened again, else later writes to video memory would reach plane 3
    // alone.
    pc::Out(0x3C4, 2);
    pc::Out(0x3C5, 0x0F);
    return;
  }
  for (int y = 0; y < s.rows_read; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint8_t c = pic[size_t(y)][size_t(x)];
      uint16_t seg = s.kind == Kind::Hercules ? 0xB000 : 0xB800;
      uint16_t off;
      int shift;
      if (s.kind == Kind::Hercules) {
        // Four interleaved banks of 90-byte rows: y = 5 lies in bank 1, second row, at 0x2000 +
        // 90. The last row, y = 349, starts at 0x2000 + 87 * 90.
        off = uint16_t((y & 3) * 0x2000 + (y >> 2) * 90 + x / 8);
        shift = 7 - x % 8;
      } else if (s.kind == Kind::Cga2) {
        off = uint16_t((y & 1) * 0x2000 + (y >> 1) * 80 + x / 8);
        shift = 7 - x % 8;
      } else {
        // Two banks, even and odd rows, with four pixels to a byte: x = 5, y = 3 is byte 0x2000 +
        // 80 + 1, shifted left by 4.
        off = uint16_t((y & 1) * 0x2000 + (y >> 1) * 80 + x / 4);
        shift = 6 - 2 * (x % 4);
      }
      int mask = s.kind == Kind::Cga4 ? 3 : 1;
      uint8_t v = pc::Peek(seg, off);
      // The neighbours in the same byte are already planted, so only this pixel's bits are
      // replaced.
      v = uint8_t((v & ~(mask << shift)) | (c << shift));
      pc::Poke(seg, off, v);
    }
}

// A fresh machine showing the screen, printers going nowhere. The BIOS sets
// the mode; a Hercules card is switched to graphics through its own ports.
void Boot(const ScreenCase& s) {
  pc::Config c;
  c.adapter = s.adapter;
  // The host side is discarded, but the bytes can still be read back through pc::PrinterBytes.
  for (auto& lpt : c.lpt) lpt = "/dev/null";
  pc::Reset(c);
  pc::Regs r;
  r.ax = uint16_t(s.bios_mode);
  pc::Int(0x10, r);
  if (s.kind == Kind::Hercules) {
    // This has to come before the write to 3B8h: the card ignores the graphics bit there until
    // 3BFh allows it.
    pc::Out(0x3BF, 0x03);  // graphics allowed, both pages
    pc::Out(0x3B8, 0x0A);  // graphics, video on
  }
  EXPECT_EQ(pc::Peek(pc::kBdaSeg, 0x49), s.bios_mode);
  EXPECT_EQ(pc::VgaMode().width, s.width);
  EXPECT_EQ(pc::VgaMode().height, s.height);
}

// ---------------------------------------------------------------------------
// The printers, decoded.
// ---------------------------------------------------------------------------
struct Page {
  std::vector<std::vector<uint8_t>> dots;  // [y][x] 0/1
  std::string error;                       // the first byte the decoder could not follow
  int graphics_commands = 0;               // ESC L / ESC K, or raster rows
  std::string resolution;                  // PCL
  bool raster_ended = false;

  // The page grows only where a dot is set, so rows may differ in length and a blank row at the
  // end is not stored unless the decoder adds it.
  void Set(int y, int x) {
    if (size_t(y) >= dots.size()) dots.resize(size_t(y) + 1);
    auto& row = dots[size_t(y)];
    if (size_t(x) >= row.size()) row.resize(size_t(x) + 1);
    row[size_t(x)] = 1;
  }
  // Whatever lies outside the stored dots reads as blank paper, so the checks can ask for margins
  // the stream never reached. A negative index becomes a huge size_t and is outside too.
  int At(int y, int x) const {
    if (size_t(y) >= dots.size() || size_t(x) >= dots[size_t(y)].size()) return 0;
    return dots[size_t(y)][size_t(x)];
  }
};

// A 9-pin printer: ESC 3 n spaces lines n/216 inch (n/3 pin rows), CR and LF,
// and bit images ESC L / ESC K of n columns, bit 7 the top pin. The page
// starts at the line of the first image.
Page DecodeEscP(const Bytes& s) {
  Page page;
  // The -1 values mean not seen yet: a line feed before the first ESC 3 is an error, and top is
  // taken from the first image.
  int spacing = -1, y = 0, x = 0, top = -1;
  size_t i = 0;
  // Only the first error is kept, and it also ends the main loop. The position is that of the next
  // unread byte, not of the byte at fault.
  auto fail = [&](const std::string& why) {
    if (page.error.empty()) page.error = why + " at byte " + std::to_string(i);
  };
  while (i < s.size() && page.error.empty()) {
    uint8_t b = s[i++];
    if (b == '\r') {
      x = 0;
    } else if (b == '\n') {
      if (spacing < 0 || spacing % 3) fail("line feed without whole-pin spacing");
      // One pin row is 1/72 inch, or 3/216, so spacing 24 moves the paper 8 rows. Bands of 8 pins
      // then meet without a gap or overlap.
      y += spacing / 3;
    } else if (b == 0x1B && i < s.size()) {
      uint8_t cmd = s[i++];
      if (cmd == '3' && i < s.size()) {
        spacing = s[i++];
      } else if ((cmd == 'L' || cmd == 'K') && i + 2 <= s.size()) {
        // The column count comes low byte first: D0 02 is 0xD0 + 2 * 256 = 720.
        int n = s[i] | s[i + 1] << 8;
        i += 2;
        if (i + size_t(n) > s.size()) fail("short bit image");
        // A CR and LF come ahead of the first image, so y is already 8 there with spacing 24;
        // subtracting top makes that band start at page row 0.
        if (top < 0) top = y;
        ++page.graphics_commands;
        for (int c = 0; c < n && i < s.size(); ++c, ++x) {
          uint8_t col = s[i++];
          for (int pin = 0; pin < 8; ++pin)
            if (col & (0x80 >> pin)) page.Set(y - top + pin, x);
        }
      } else {
        fail("unknown command");
      }
    } else {
      fail("stray byte");
    }
  }
  return page;
}

// A PCL printer: ESC * t n R, ESC * r 1 A, ESC * b n W and n bytes, ESC * r B.
Page DecodePcl(const Bytes& s) {
  Page page;
  bool started = false;
  size_t i = 0;
  auto fail = [&](const std::string& why) {
    if (page.error.empty()) page.error = why + " at byte " + std::to_string(i);
  };
  while (i < s.size() && page.error.empty()) {
    // Each command needs ESC, '*' and a group letter; with fewer than three bytes left the read of
    // s[i + 2] would run past the end.
    if (s[i] != 0x1B || i + 2 >= s.size() || s[i + 1] != '*') {
      fail("not a raster command");
      break;
    }
    uint8_t group = s[i + 2];
    i += 3;
    // The number is kept as text, so that "075" stays distinct from "75" and an absent number
    // shows as an empty string.
    std::string value;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') value += char(s[i++]);
    if (i >= s.size()) {
      fail("unterminated command");
      break;
    }
    uint8_t term = s[i++];
    // The started flag enforces the order: resolution before the raster start, rows only between
    // start and end, and an end only after a start. Anything else is an unexpected command.
    if (group == 't' && term == 'R' && !started) {
      page.resolution = value;
    } else if (group == 'r' && term == 'A' && value == "1") {
      started = true;
    } else if (group == 'r' && term == 'B' && value.empty() && started) {
      page.raster_ended = true;
      started = false;
    } else if (group == 'b' && term == 'W' && started && !value.empty()) {
      size_t n = std::stoul(value);
      if (i + n > s.size()) fail("short raster row");
      // Each raster command is one dot row, so the count before the increment is the row number.
      int y = page.graphics_commands++;
      // A row of zero bytes sets no dot; without this resize a blank row at the bottom would be
      // missing from the page height.
      page.dots.resize(size_t(y) + 1);
      for (size_t c = 0; c < n * 8 && i + c / 8 < s.size(); ++c)
        if (s[i + c / 8] & (0x80 >> (c % 8))) page.Set(y, int(c));
      i += n;
    } else {
      fail("unexpected command");
    }
  }
  return page;
}

// ---------------------------------------------------------------------------
// What the page must show.
// ---------------------------------------------------------------------------
const uint8_t kTiled[4][4] = {
    {0x01, 0x54, 0xEE, 0x00}, {0x10, 0x2A, 0xDD, 0x00}, {0x04, 0x15, 0xBB, 0x40}, {0x40, 0x8A, 0x77, 0x00}};

// The dot for pixel (x, y), read as the n-th row of its walk.
int Dot(const ScreenCase& s, const Picture& pic, int x, int y, int n, bool tiled, bool invert) {
  uint8_t c = pic[size_t(y)][size_t(x)];
  // The pattern rows are used backwards along the walk: n = 0 takes kTiled[3], n = 1 takes
  // kTiled[2], n = 4 takes kTiled[3] again. Upright styles pass y as n, rotated ones count n from
  // the bottom of the screen.
  const uint8_t* pat = kTiled[3 - (n & 3)];
  uint8_t bit = uint8_t(0x80 >> (x % 8));
  // Solid printing makes each pattern count as full, so the switch below serves both ways.
  auto has = [&](int i) { return !tiled || (pat[i] & bit) != 0; };
  bool on = false;
  switch (s.kind) {
    case Kind::Cga2:
    case Kind::Hercules: on = c != 0; break;
    // Colour 3 is black even when tiled. Colour 1 takes the first pattern and colour 2 the second:
    // at n = 0 the first is 0x40, so colour 1 leaves a dot only where x % 8 is 1.
    case Kind::Cga4: on = c == 3 || (c == 1 && has(0)) || (c == 2 && has(1)); break;
    case Kind::Planar:
      // The patterns of the planes set in the colour are ORed. Colour 5 at n = 0 gives 0x40 | 0x77
      // = 0x77, dots everywhere but at x % 8 of 0 and 4. Colour 8 is dotted only in rows where n %
      // 4 is 1.
      for (int p = 0; p < 4; ++p) on = on || ((c >> p & 1) && has(p));
      break;
  }
  // Inversion flips the finished dot, after tiling, so colour 0 prints black.
  return on != invert;
}

enum class Style { UprightPcl, RotatedPcl, UprightDots, RotatedDots };
const char* StyleName(Style s) {
  switch (s) {
    case Style::UprightPcl: return "UprightPcl";
    case Style::RotatedPcl: return "RotatedPcl";
    case Style::UprightDots: return "UprightDots";
    default: return "RotatedDots";
  }
}
bool IsPcl(Style s) { return s == Style::UprightPcl || s == Style::RotatedPcl; }
bool IsRotated(Style s) { return s == Style::RotatedPcl || s == Style::RotatedDots; }

// The bytes one dump sent to LPT1.
Bytes Print(Style style, int16_t& lpt, int16_t tiled, int16_t xscale = 1, int16_t yscale = 1,
            const std::string& res = "150") {
  // The capture keeps growing until the machine is reset, so the length beforehand marks where
  // this dump starts.
  size_t before = pc::PrinterBytes(0).size();
  // The resolution text also picks the printer language: three characters mean PCL, an empty
  // string the dot matrix.
  PrintScreenGraphics(IsPcl(style) ? res : std::string(), lpt, tiled, xscale, yscale,
                      int16_t(IsRotated(style) ? -1 : 0));
  const Bytes& all = pc::PrinterBytes(0);
  return Bytes(all.begin() + long(before), all.end());
}

// Compares the decoded page with the picture, dot by dot; reports the first few misses.
void ExpectPageShows(const ScreenCase& s, const Picture& pic, Style style, const Page& page, bool tiled,
                     bool invert, int xscale = 1, int yscale = 1) {
  // A stream that could not be decoded ends the comparison here, since its dots would only add
  // misleading misses.
  ASSERT_EQ(page.error, "");
  int rows = s.rows_read, misses = 0;
  auto check = [&](int py, int px, int want, int sx, int sy) {
    // The increment sits in the condition, so each miss is counted while only the first five are
    // reported in detail.
    if (page.At(py, px) != want && misses++ < 5)
      ADD_FAILURE() << "page (" << px << "," << py << ") for screen (" << sx << "," << sy << ") want " << want;
  };
  int page_height = int(page.dots.size());
  switch (style) {
    case Style::UprightPcl:
      EXPECT_EQ(page_height, rows);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < s.width; ++x) check(y, x, Dot(s, pic, x, y, y, tiled, invert), x, y);
      break;
    case Style::UprightDots:
      // The row count is rounded up to whole bands: 350 rows need 44, and the loop then runs to
      // row 352. The two extra rows and the columns from the screen width up to 720 must be blank.
      EXPECT_EQ(page.graphics_commands, (rows + 7) / 8);
      for (int y = 0; y < (rows + 7) / 8 * 8; ++y)
        for (int x = 0; x < 720; ++x)
          check(y, x, y < rows && x < s.width ? Dot(s, pic, x, y, y, tiled, invert) : 0, x, y);
      break;
    case Style::RotatedDots: {
      // On 640 x 200 screens each row is printed twice, so the turned page is 400 dots wide
      // instead of 200.
      int repeat = s.width == 640 && rows == 200 ? 2 : 1;
      EXPECT_EQ(page.graphics_commands, s.width / 8);
      for (int x = 0; x < s.width; ++x)
        for (int y = 0; y < rows; ++y)
          for (int k = 0; k < repeat; ++k) {
            // The picture is turned clockwise: screen x runs down the page and the bottom row
            // becomes the leftmost column. On a doubled screen row 199 fills columns 0 and 1.
            int n = rows - 1 - y;
            check(x, n * repeat + k, Dot(s, pic, x, y, n, tiled, invert), x, y);
          }
      break;
    }
    case Style::RotatedPcl:
      EXPECT_EQ(page.graphics_commands, s.width * xscale);
      for (int x = 0; x < s.width; ++x)
        for (int kx = 0; kx < xscale; ++kx)
          for (int col = 0; col < 720; ++col) {
            // A raster row is 90 bytes, 720 dots. With 480 rows and yscale 2, column 719 gives n =
            // 359 and y = 120, so rows 0 to 119 fall off. Where n passes the last row y is
            // negative, but the test on n keeps it from being used.
            int n = col / yscale, y = rows - 1 - n;
            int want = n < rows ? Dot(s, pic, x, y, n, tiled, invert) : 0;
            check(x * xscale + kx, col, want, x, y);
          }
      break;
  }
  EXPECT_EQ(misses, 0);
  if (IsPcl(style)) {
    EXPECT_TRUE(page.raster_ended);
  }
}

Page Decode(Style style, const Bytes& b) { return IsPcl(style) ? DecodePcl(b) : DecodeEscP(b); }

// ---------------------------------------------------------------------------
// Every screen in every style: the page shows the screen.
// ---------------------------------------------------------------------------
void PrintTo(const ScreenCase& s, std::ostream* os) { *os << s.name; }
// Google Test finds PrintTo through the argument's namespace and uses it to show the parameter by
// name instead of as raw bytes.
void PrintTo(Style s, std::ostream* os) { *os << StyleName(s); }

// One instance is one screen in one style; solid, tiled and inverted are run inside the test on
// the same planted picture.
class PrintedPage : public testing::TestWithParam<std::tuple<ScreenCase, Style>> {};

TEST_P(PrintedPage, ShowsTheScreenSolidTiledAndInverted) {
  const auto& [s, style] = GetParam();
  Boot(s);
  Picture pic = Scrambled(s, 12345);
  Plant(s, pic);

  // The planted picture is what the display shows (colour 0 black, others not).
  pc::Frame f;
  pc::RenderFrame(f);
  ASSERT_EQ(f.width, s.width);
  ASSERT_EQ(f.height, s.height);
  int wrong = 0;
  // This proves the planting before the printing is judged. A pixel counts as wrong when exactly
  // one of the two holds: it is not opaque black, or its planted colour is not 0.
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      wrong += (f.rgba[size_t(y * s.width + x)] != 0xFF000000u) != (pic[size_t(y)][size_t(x)] != 0);
  ASSERT_EQ(wrong, 0);

  for (int tiled = 0; tiled < 2; ++tiled)
    for (int invert = 0; invert < 2; ++invert) {
      SCOPED_TRACE(testing::Message() << "tiled " << tiled << " invert " << invert);
      // The low byte is the printer number and the high byte asks for inversion. A dump that
      // succeeds leaves the variable as it was.
      int16_t lpt = int16_t(invert ? 0x0101 : 0x0001);
      Bytes out = Print(style, lpt, int16_t(tiled ? -1 : 0));
      EXPECT_EQ(lpt, invert ? 0x0101 : 0x0001);
      ExpectPageShows(s, pic, style, Decode(style, out), tiled, invert);
    }
}

// Ten screens in four styles make 40 tests, with names such as Cga320_UprightPcl.
INSTANTIATE_TEST_SUITE_P(
    AllScreens, PrintedPage,
    testing::Combine(testing::ValuesIn(kScreens),
                     testing::Values(Style::UprightPcl, Style::RotatedPcl, Style::UprightDots, Style::RotatedDots)),
    [](const testing::TestParamInfo<PrintedPage::ParamType>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + StyleName(std::get<1>(info.param));
    });

const ScreenCase& ScreenNamed(const std::string& name) {
  for (const ScreenCase& s : kScreens)
    if (name == s.name) return s;
  // An unknown name fails the test, yet the caller still gets a valid reference to go on with.
  ADD_FAILURE() << "no screen " << name;
  return kScreens[0];
}

// ---------------------------------------------------------------------------
// The command bytes themselves.
// ---------------------------------------------------------------------------
std::string Str(const Bytes& b, size_t at, size_t n) {
  // A start past the end gives an empty string. It also covers a stream shorter than the expected
  // tail, where out.size() - c.tail.size() wraps to a huge number: the comparison then fails
  // instead of reading outside the vector.
  if (at >= b.size()) return "";
  return std::string(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + n)));
}

struct LayoutCase {
  const char* screen;
  Style style;
  size_t length;
  std::string head;     // the stream starts so
  size_t first_record;  // then records of this size follow, each opening with `record`
  size_t record_size;
  int records;
  std::string record;
  std::string tail;     // and the stream ends so
};

TEST(PrintedStream, CommandsAndLengths) {
  // The PCL start is 7 + 5 = 12 bytes, the end 4 and the dot matrix spacing 3. The escape and the
  // '3' are separate literals because a hex escape takes in all hex digits that follow: "\x1b3"
  // would be one character.
  const std::string start = "\x1b*t150R\x1b*r1A", end = "\x1b*rB", spacing = std::string("\x1b") + "3\x18";
  const std::string band = std::string("\r\n\x1bL\xd0\x02", 6);
  // The lengths add up as opening + records * (6 command bytes + data) + end: Ega350 upright in
  // PCL is 12 + 350 * 86 + 4 = 30116, as dots 3 + 44 * 726 = 31947. The Cga320 dot record gives
  // its length 6 explicitly, because its count C8 00 holds a zero byte that would end a C string.
  const LayoutCase cases[] = {
      {"Ega350", Style::UprightPcl, 12 + 350 * (6 + 80) + 4, start, 12, 6 + 80, 350, "\x1b*b80W", end},
      {"Vga480", Style::UprightPcl, 12 + 480 * (6 + 80) + 4, start, 12, 6 + 80, 480, "\x1b*b80W", end},
      {"Hercules", Style::UprightPcl, 12 + 350 * (6 + 90) + 4, start, 12, 6 + 90, 350, "\x1b*b90W", end},
      {"Cga320", Style::UprightPcl, 12 + 200 * (6 + 40) + 4, start, 12, 6 + 40, 200, "\x1b*b40W", end},
      {"Ega350", Style::RotatedPcl, 12 + 80 * 8 * (6 + 90) + 4, start, 12, 6 + 90, 640, "\x1b*b90W", end},
      {"Vga480", Style::RotatedPcl, 12 + 80 * 8 * (6 + 90) + 4, start, 12, 6 + 90, 640, "\x1b*b90W", end},
      {"Ega350", Style::UprightDots, 3 + 44 * (6 + 720), spacing, 3, 6 + 720, 44, band, ""},
      {"Vga480", Style::UprightDots, 3 + 60 * (6 + 720), spacing, 3, 6 + 720, 60, band, ""},
      {"Ega350", Style::RotatedDots, 3 + 80 * (6 + 350), spacing, 3, 6 + 350, 80, std::string("\r\n\x1bK\x5e\x01"), ""},
      {"Vga480", Style::RotatedDots, 3 + 80 * (6 + 480), spacing, 3, 6 + 480, 80, std::string("\r\n\x1bK\xe0\x01"), ""},
      {"Hercules", Style::RotatedDots, 3 + 90 * (6 + 350), spacing, 3, 6 + 350, 90, std::string("\r\n\x1bK\x5e\x01"), ""},
      {"Ega640", Style::RotatedDots, 3 + 80 * (6 + 400), spacing, 3, 6 + 400, 80, std::string("\r\n\x1bK\x90\x01"), ""},
      {"Cga320", Style::RotatedDots, 3 + 40 * (6 + 200), spacing, 3, 6 + 200, 40, std::string("\r\n\x1bK\xc8\x00", 6), ""},
  };
  for (const LayoutCase& c : cases) {
    const ScreenCase& s = ScreenNamed(c.screen);
    SCOPED_TRACE(testing::Message() << c.screen << " " << StyleName(c.style));
    Boot(s);
    Plant(s, Scrambled(s, 7));
    int16_t lpt = 1;
    Bytes out = Print(c.style, lpt, 0);
    EXPECT_EQ(out.size(), c.length);
    EXPECT_EQ(Str(out, 0, c.head.size()), c.head);
    int bad = 0;
    // Checking the command at each fixed stride also shows that no record is longer or shorter
    // than the others; one extra byte would shift all that follow.
    for (int r = 0; r < c.records; ++r)
      bad += Str(out, c.first_record + size_t(r) * c.record_size, c.record.size()) != c.record;
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(Str(out, out.size() - c.tail.size(), c.tail.size()), c.tail);
  }
}

TEST(PrintedStream, ResolutionTextAndPrinterChoice) {
  const ScreenCase& s = ScreenNamed("Vga480");
  Boot(s);
  const struct {
    std::string res;
    std::string head;
  } cases[] = {
      {"300", "\x1b*t300R\x1b*r1A\x1b*b80W"},
      {"075", "\x1b*t075R\x1b*r1A\x1b*b80W"},
      {"30", std::string("\x1b") + "3\x18\r\n\x1bL"},    // not three characters: dot matrix
      {"3000", std::string("\x1b") + "3\x18\r\n\x1bL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.res);
    int16_t lpt = 1;
    // All four dumps go to one machine without a reset, so each is looked for where the capture
    // ended before it.
    size_t before = pc::PrinterBytes(0).size();
    PrintScreenGraphics(c.res, lpt, 0, 1, 1, 0);
    EXPECT_EQ(Str(pc::PrinterBytes(0), before, c.head.size()), c.head);
  }
}

// A screen ending inside a band: the band is shifted up, blank rows below.
TEST(PrintedStream, LastBandOfA350RowScreenHoldsSixRows) {
  const ScreenCase& s = ScreenNamed("Ega350");
  Boot(s);
  Plant(s, Filled(s, 15));
  int16_t lpt = 1;
  Bytes out = Print(Style::UprightDots, lpt, 0);
  ASSERT_EQ(out.size(), 3u + 44 * 726);
  // Offset of the first column byte of band 44: the spacing command, 43 full records, then that
  // band's own 6 command bytes.
  size_t last = 3 + 43 * 726 + 6;
  for (int col = 0; col < 720; ++col) {
    ASSERT_EQ(out[last - 726 + size_t(col)], col < 640 ? 0xFF : 0x00) << col;
    // 43 bands cover 344 rows, which leaves 6. They sit on the top pins, so the byte is 0xFC with
    // the two lowest bits clear; the band before it is full, 0xFF.
    ASSERT_EQ(out[last + size_t(col)], col < 640 ? 0xFC : 0x00) << col;
  }
}

// ---------------------------------------------------------------------------
// Rotated PCL stretched.
// ---------------------------------------------------------------------------
TEST(RotatedPclScale, StretchesAndClipsAtTheRasterRow) {
  // A raster row holds 720 dots, so 350 rows at yscale 3 keep only the lower 240.
  const struct {
    const char* screen;
    int16_t xscale, yscale;
    int as_x, as_y;  // what the page must show
  } cases[] = {
      {"Ega320", 2, 3, 2, 3},
      {"Cga640", 1, 3, 1, 3},    // 600 dots: fits
      {"Vga480", 1, 2, 1, 2},    // 960 dots: the top 120 rows are dropped
      {"Ega350", 3, 3, 3, 3},    // 1050 dots
      {"Ega320", 0, -5, 1, 1},   // below 1 counts as 1
      {"Ega320", -32768, 0, 1, 1},
  };
  for (const auto& c : cases) {
    const ScreenCase& s = ScreenNamed(c.screen);
    SCOPED_TRACE(testing::Message() << c.screen << " " << c.xscale << "x" << c.yscale);
    Boot(s);
    Picture pic = Scrambled(s, 99);
    Plant(s, pic);
    int16_t lpt = 1;
    Bytes out = Print(Style::RotatedPcl, lpt, -1, c.xscale, c.yscale);
    // Each screen column becomes as_x raster rows of 6 + 90 bytes, whatever yscale is. Ega320 at
    // xscale 2 gives 12 + 640 * 96 + 4 = 61456.
    EXPECT_EQ(out.size(), 12 + size_t(s.width * c.as_x) * 96 + 4);
    ExpectPageShows(s, pic, Style::RotatedPcl, DecodePcl(out), true, false, c.as_x, c.as_y);
  }
}

// ---------------------------------------------------------------------------
// The printer's answers.
// ---------------------------------------------------------------------------
int g_calls = 0;
pc::FarPtr g_bios_printer;

// Counts every INT 17h and passes it on to the BIOS.
void CountPrinterCalls() {
  // To be called once after each reset. Installing it twice on one machine would store the
  // counting handler itself in g_bios_printer, and the handler would then call itself without end.
  g_calls = 0;
  g_bios_printer = pc::GetVector(0x17);
  pc::SetVector(0x17, pc::NewHandler([](pc::Regs& r) {
                  ++g_calls;
                  pc::CallFar(g_bios_printer, r);
                }));
}

TEST(PrinterFault, AbandonsTheDumpAtTheFirstBadStatus) {
  const struct {
    Style style;
    pc::PrinterState state;
    int after;  // bytes the printer takes
  } cases[] = {
      {Style::UprightDots, pc::PrinterState::Offline, 0},
      {Style::RotatedPcl, pc::PrinterState::Offline, 0},
      {Style::UprightPcl, pc::PrinterState::PaperOut, 0},
      {Style::UprightPcl, pc::PrinterState::FailAfter, 5},      // inside the raster start
      {Style::UprightDots, pc::PrinterState::FailAfter, 800},   // inside the second band
      {Style::RotatedDots, pc::PrinterState::FailAfter, 2000},
      {Style::RotatedPcl, pc::PrinterState::FailAfter, 3000},
  };
  const ScreenCase& s = ScreenNamed("Vga480");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << StyleName(c.style) << " after " << c.after);
    Boot(s);
    Plant(s, Scrambled(s, 3));
    CountPrinterCalls();
    pc::SetPrinterState(0, c.state, c.after);
    // The high byte asks for inversion here, so the -1 expected below must replace the whole word,
    // not just the port number.
    int16_t lpt = 0x0101;
    Bytes out = Print(c.style, lpt, 0);
    EXPECT_EQ(lpt, -1);
    EXPECT_EQ(out.size(), size_t(c.after));
    // Each byte is one INT 17h call, and the failing one is the last: after 5 accepted bytes there
    // are 6 calls. The dump does not try a byte again, unlike PrinterSendStr.
    EXPECT_EQ(g_calls, c.after + 1);
  }
}

TEST(PrinterFault, NoSuchPortIsAFault) {
  // The numbers just outside 1 to 3, and the largest low byte. The one call expected is the first
  // byte's, whose status already reports the fault.
  for (int16_t port : {0, 4, 0x00FF}) {
    SCOPED_TRACE(port);
    Boot(ScreenNamed("Cga640"));
    CountPrinterCalls();
    int16_t lpt = port;
    PrintScreenGraphics("", lpt, 0, 1, 1, 0);
    EXPECT_EQ(lpt, -1);
    EXPECT_EQ(g_calls, 1);
  }
}

TEST(PrinterChoice, LowByteChoosesThePort) {
  Boot(ScreenNamed("Cga640"));
  int16_t lpt = 0x0003;
  PrintScreenGraphics("100", lpt, 0, 1, 1, 0);
  EXPECT_EQ(lpt, 3);
  EXPECT_TRUE(pc::PrinterBytes(0).empty());
  EXPECT_TRUE(pc::PrinterBytes(1).empty());
  // Port 3 is printer index 2. Its size is that of a complete PCL dump, 12 + 200 * 86 + 4 = 17216
  // bytes, while the other two stay empty.
  EXPECT_EQ(pc::PrinterBytes(2).size(), 12u + 200 * 86 + 4);
}

// ---------------------------------------------------------------------------
// Screens that print nothing.
// ---------------------------------------------------------------------------
TEST(NotPrintable, TextAndOtherModesSendNothing) {
  const struct {
    pc::Adapter adapter;
    uint8_t bios_mode;
    bool by_bios;  // set through INT 10h, else only the BIOS mode byte says so
  } cases[] = {
      {pc::Adapter::Vga, 3, true},      {pc::Adapter::Vga, 0, true},     {pc::Adapter::Vga, 1, true},
      {pc::Adapter::Vga, 2, true},      {pc::Adapter::Vga, 0x13, true},  {pc::Adapter::Cga, 1, true},
      {pc::Adapter::Mcga, 0x13, true},
      {pc::Adapter::Vga, 8, false},     {pc::Adapter::Vga, 0x0C, false}, {pc::Adapter::Vga, 0x6A, false},
      // The monochrome controller without a moving sync bit is no Hercules
      // card: text on an MDA or a VGA, and the 640 x 350 mode the BIOS runs there.
      {pc::Adapter::Mda, 7, true},      {pc::Adapter::VgaMono, 7, true}, {pc::Adapter::Vga, 0x0F, true},
      {pc::Adapter::EgaMono, 0x0F, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << int(c.adapter) << " mode " << int(c.bios_mode));
    pc::Config cfg;
    cfg.adapter = c.adapter;
    for (auto& lpt : cfg.lpt) lpt = "/dev/null";
    pc::Reset(cfg);
    if (c.by_bios) {
      pc::Regs r;
      r.ax = c.bios_mode;
      pc::Int(0x10, r);
    }
    // Written in both cases. Where the BIOS did not set the mode, this byte alone differs from the
    // machine as pc::Reset left it.
    pc::Poke(pc::kBdaSeg, 0x49, c.bios_mode);
    CountPrinterCalls();
    for (Style style : {Style::UprightPcl, Style::RotatedPcl, Style::UprightDots, Style::RotatedDots}) {
      int16_t lpt = 0x0101;
      Print(style, lpt, 0);
      // An unprintable screen is not a fault: the variable keeps its value, inversion byte
      // included, instead of becoming -1.
      EXPECT_EQ(lpt, 0x0101);
    }
    // One count covers all four styles, so not even a status request may reach the printer.
    EXPECT_EQ(g_calls, 0);
  }
}

// ---------------------------------------------------------------------------
// Texts to the printer.
// ---------------------------------------------------------------------------
TEST(PrinterSendStr, CountsWhatWentOutAndRetriesOnce) {
  std::string long_text;
  for (int i = 0; i < 40000; ++i) long_text += char('A' + i % 26);
  // A result of -1 means all was sent, otherwise it is the number of bytes accepted. The refused
  // byte is tried twice, so a failure after 4 bytes makes 4 + 2 = 6 calls. An empty text makes
  // none and succeeds even offline. 260 would come out as 4 if the count were cut to a byte.
  const struct {
    int16_t lpt_no;
    std::string text;
    pc::PrinterState state;
    int after;
    int32_t result;
    int calls;  // INT 17h calls
  } cases[] = {
      {1, "", pc::PrinterState::Offline, 0, -1, 0},
      {1, "Hello\r\n", pc::PrinterState::Ready, 0, -1, 7},
      {2, "Hello\r\n", pc::PrinterState::Ready, 0, -1, 7},
      {1, "abc", pc::PrinterState::Offline, 0, 0, 2},
      {1, "abcdef", pc::PrinterState::FailAfter, 4, 4, 6},
      {1, long_text.substr(0, 300), pc::PrinterState::FailAfter, 260, 260, 262},   // not 4
      {1, long_text, pc::PrinterState::FailAfter, 33000, 33000, 33002},           // beyond an INTEGER
      {1, long_text, pc::PrinterState::Ready, 0, -1, 40000},
      {0, "abc", pc::PrinterState::Ready, 0, 0, 2},
      {4, "abc", pc::PrinterState::Ready, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "LPT" << c.lpt_no << " " << c.text.size() << " bytes, after " << c.after);
    pc::Config cfg;
    for (auto& lpt : cfg.lpt) lpt = "/dev/null";
    pc::Reset(cfg);
    CountPrinterCalls();
    int printer = c.lpt_no - 1;
    pc::SetPrinterState(printer, c.state, c.after);
    // No case expects 12345, so a result that was never written shows up.
    int32_t result = 12345;
    PrinterSendStr(c.lpt_no, c.text, result);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_calls, c.calls);
    // For -1 the whole text must have arrived; otherwise exactly the counted bytes, from the start
    // of the text.
    size_t went = c.result < 0 ? c.text.size() : size_t(c.result);
    const Bytes& got = pc::PrinterBytes(printer);
    EXPECT_EQ(std::string(got.begin(), got.end()), c.text.substr(0, went));
  }
}

}  // namespace
