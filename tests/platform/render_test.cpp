// The picture as the monitor shows it: known memory contents must give exactly
// the expected pixels in each mode family, through the palette registers, the
// DAC or the CGA/EGA colour rules; and the raw dump must hold what is shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "pc.h"
#include "video.h"

namespace {

uint32_t Rgb6(int r, int g, int b) {
  auto up = [](int v) { return uint32_t(v * 4 + v / 16); };
  return 0xFF000000u | up(r) << 16 | up(g) << 8 | up(b);
}
uint32_t Rgb(uint32_t rgb) { return 0xFF000000u | rgb; }

void Attr(uint8_t index, uint8_t value) {
  (void)pc::In(0x3DA);
  pc::Out(0x3C0, index);
  pc::Out(0x3C0, value);
  pc::Out(0x3C0, 0x20);
}
void Gfx(uint8_t index, uint8_t value) {
  pc::Out(0x3CE, index);
  pc::Out(0x3CF, value);
}

// Identity palette registers and sixteen distinct DAC colours.
void LoadDistinctColours() {
  for (int i = 0; i < 16; ++i) pc::VgaSetPaletteReg(i, uint8_t(i));
  for (int i = 0; i < 256; ++i) pc::VgaSetDac(i, uint8_t(i & 63), uint8_t(63 - (i & 63)), uint8_t((i * 5) & 63));
}
uint32_t Dac(int i) { return Rgb6(i & 63, 63 - (i & 63), (i * 5) & 63); }

// One pixel the way the planar library does it: write mode 2 through a bit mask.
void Plot(uint16_t seg, int x, int y, int colour, int row_bytes = 80) {
  uint16_t off = uint16_t(y * row_bytes + x / 8);
  Gfx(5, 0x02);
  Gfx(8, uint8_t(0x80 >> (x & 7)));
  (void)pc::Peek(seg, off);
  pc::Poke(seg, off, uint8_t(colour));
  Gfx(8, 0xFF);
  Gfx(5, 0x00);
}

struct Pixel {
  int x, y, colour;
};

// The whole expected frame: a background and a few pixels.
void ExpectFrame(const pc::Frame& f, int w, int h, uint32_t background, const std::vector<std::pair<int, uint32_t>>& at) {
  ASSERT_EQ(f.width, w);
  ASSERT_EQ(f.height, h);
  ASSERT_EQ(f.rgba.size(), size_t(w) * size_t(h));
  std::vector<uint32_t> expect(f.rgba.size(), background);
  for (auto [index, colour] : at) expect[size_t(index)] = colour;
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < expect.size(); ++i)
    if (f.rgba[i] != expect[i] && wrong++ == 0) first = i;
  EXPECT_EQ(wrong, 0u) << "first at x " << first % size_t(w) << " y " << first / size_t(w) << ": got " << std::hex
                       << (wrong ? f.rgba[first] : 0) << " want " << (wrong ? expect[first] : 0);
}

pc::ModeInfo Planar(int mode, int height) {
  pc::ModeInfo m;
  m.mode = mode;
  m.layout = pc::Layout::Planar;
  m.width = 640;
  m.height = height;
  m.segment = 0xA000;
  return m;
}

const Pixel kPattern[] = {{0, 0, 15}, {639, 0, 1}, {7, 1, 9}, {8, 1, 3}, {320, 200, 12}, {5, 349, 6}};

TEST(Render, Mode12hThroughPaletteRegistersAndDac) {
  pc::Reset();
  pc::VgaSetMode(Planar(0x12, 480), true);
  LoadDistinctColours();
  std::vector<std::pair<int, uint32_t>> at;
  for (const Pixel& p : kPattern) {
    Plot(0xA000, p.x, p.y, p.colour);
    at.push_back({p.y * 640 + p.x, Dac(p.colour)});
  }
  pc::Frame f;
  pc::RenderFrame(f);
  ExpectFrame(f, 640, 480, Dac(0), at);
  EXPECT_EQ(f.aspect_height, 480);

  // Palette register 9 points elsewhere.
  pc::VgaSetPaletteReg(9, 0x2A);
  pc::RenderFrame(f);
  at.clear();
  for (const Pixel& p : kPattern) at.push_back({p.y * 640 + p.x, Dac(p.colour == 9 ? 0x2A : p.colour)});
  ExpectFrame(f, 640, 480, Dac(0), at);
  // Colour plane enable drops planes 2 and 3 before the palette.
  Attr(0x12, 0x03);
  pc::RenderFrame(f);
  at.clear();
  for (const Pixel& p : kPattern)
    if (p.colour & 3) at.push_back({p.y * 640 + p.x, Dac(p.colour & 3)});
  ExpectFrame(f, 640, 480, Dac(0), at);

  // Palette bits 5-4 from colour select, bits 7-6 always from it.
  Attr(0x12, 0x0F);
  Attr(0x10, 0x81);
  Attr(0x14, 0x05);
  pc::RenderFrame(f);
  EXPECT_EQ(f.rgba[1 * 640 + 7], Dac(0x0A | 0x10 | 0x40));  // colour 9 -> register 2Ah
  EXPECT_EQ(f.rgba[1 * 640 + 8], Dac(0x03 | 0x10 | 0x40));
}

TEST(Render, Mode10hOnEgaUsesSixBitPaletteColours) {
  pc::Config c;
  c.adapter = pc::Adapter::Ega;
  pc::Reset(c);
  pc::VgaSetMode(Planar(0x10, 350), true);
  // rgbRGB: bit 2/5 red high/low, 1/4 green, 0/3 blue.
  const std::pair<uint8_t, uint32_t> kColours[] = {
      {0x00, 0x000000}, {0x01, 0x0000AA}, {0x38, 0x555555}, {0x3F, 0xFFFFFF},
      {0x06, 0xAAAA00}, {0x14, 0xAA5500}, {0x24, 0xFF0000}, {0x0B, 0x00AAFF},
  };
  for (int i = 0; i < 8; ++i) pc::VgaSetPaletteReg(i, kColours[i].first);
  std::vector<std::pair<int, uint32_t>> at;
  for (int i = 1; i < 8; ++i) {
    Plot(0xA800, i * 10, i, i);  // page 1
    at.push_back({i * 640 + i * 10, Rgb(kColours[i].second)});
  }
  pc::Frame f;
  pc::RenderFrame(f);
  ExpectFrame(f, 640, 350, Rgb(0), {});  // page 0 shows
  pc::VgaSetDisplayStart(0x8000);
  pc::RenderFrame(f);
  ExpectFrame(f, 640, 350, Rgb(0), at);
  EXPECT_EQ(f.aspect_height, 480);
}

TEST(Render, TwoHundredLineEgaModesUseCgaColours) {
  pc::Config c;
  c.adapter = pc::Adapter::Ega;
  pc::Reset(c);
  pc::VgaSetMode(Planar(0x0E, 200), true);
  pc::VgaSetPaletteReg(1, 0x06);  // brown on a CGA-type monitor
  pc::VgaSetPaletteReg(2, 0x14);  // intensity + red
  Plot(0xA000, 3, 4, 1);
  Plot(0xA000, 4, 4, 2);
  pc::Frame f;
  pc::RenderFrame(f);
  ExpectFrame(f, 640, 200, Rgb(0), {{4 * 640 + 3, Rgb(0xAA5500)}, {4 * 640 + 4, Rgb(0xFF5555)}});
}

TEST(Render, Mode13hThroughTheDacAndPixelMask) {
  pc::Reset();
  pc::ModeInfo m;
  m.mode = 0x13;
  m.layout = pc::Layout::Chain4;
  m.width = 320;
  m.height = 200;
  m.segment = 0xA000;
  pc::VgaSetMode(m, true);
  LoadDistinctColours();
  const Pixel pixels[] = {{0, 0, 200}, {1, 0, 201}, {319, 199, 255}, {100, 50, 17}};
  std::vector<std::pair<int, uint32_t>> at;
  for (const Pixel& p : pixels) {
    pc::Poke(0xA000, uint16_t(p.y * 320 + p.x), uint8_t(p.colour));
    at.push_back({p.y * 320 + p.x, Dac(p.colour)});
  }
  pc::Frame f;
  pc::RenderFrame(f);
  ExpectFrame(f, 320, 200, Dac(0), at);
  pc::Out(0x3C6, 0x0F);
  pc::RenderFrame(f);
  EXPECT_EQ(f.rgba[0], Dac(200 & 0x0F));
  EXPECT_EQ(f.rgba[199 * 320 + 319], Dac(0x0F));
}

pc::ModeInfo Cga(int mode) {
  pc::ModeInfo m;
  m.mode = mode;
  m.layout = mode == 6 ? pc::Layout::Cga2 : pc::Layout::Cga4;
  m.width = mode == 6 ? 640 : 320;
  m.height = 200;
  m.cols = mode == 6 ? 80 : 40;
  m.cell_height = 8;
  m.segment = 0xB800;
  m.page_bytes = 0x4000;
  return m;
}

struct CgaCase {
  uint8_t colour_select;  // 3D9h
  bool mode5;
  uint32_t colours[4];
};

TEST(Render, CgaFourColourBanksAndPalettes) {
  const CgaCase cases[] = {
      {0x00, false, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}},
      {0x10, false, {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}},
      {0x21, false, {0x0000AA, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
      {0x30, false, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
      {0x00, true, {0x000000, 0x00AAAA, 0xAA0000, 0xAAAAAA}},
  };
  for (const CgaCase& c : cases) {
    SCOPED_TRACE(int(c.colour_select));
    pc::Config cfg;
    cfg.adapter = pc::Adapter::Cga;
    pc::Reset(cfg);
    pc::VgaSetMode(Cga(c.mode5 ? 5 : 4), true);
    pc::Out(0x3D9, c.colour_select);
    // Row 3 is in the odd bank, row 3/2 = 1 of it; pixels 4-7 are byte 1.
    pc::Poke(0xB800, 0x2000 + 80 + 1, 0x1B);  // values 0, 1, 2, 3
    pc::Poke(0xB800, 0x0000 + 80 * 2, 0xC0);  // row 4, pixel 0: value 3
    pc::Frame f;
    pc::RenderFrame(f);
    ExpectFrame(f, 320, 200, Rgb(c.colours[0]),
                {{3 * 320 + 5, Rgb(c.colours[1])},
                 {3 * 320 + 6, Rgb(c.colours[2])},
                 {3 * 320 + 7, Rgb(c.colours[3])},
                 {4 * 320 + 0, Rgb(c.colours[3])}});
  }
}

TEST(Render, CgaModesOnVgaGoThroughPaletteRegisters) {
  pc::Reset();
  pc::VgaSetMode(Cga(4), true);
  LoadDistinctColours();
  pc::VgaSetPaletteReg(2, 0x15);
  pc::Poke(0xB800, 0x2000, 0x24);  // row 1: values 0, 2, 1, 0
  pc::Frame f;
  pc::RenderFrame(f);
  ExpectFrame(f, 320, 200, Dac(0), {{320 + 1, Dac(0x15)}, {320 + 2, Dac(1)}});
  pc::VgaSetMode(Cga(6), true);
  pc::Poke(0xB800, 0x2000 + 80, 0x81);  // row 3: pixels 0 and 7
  pc::RenderFrame(f);
  ExpectFrame(f, 640, 200, Dac(0), {{3 * 640, Dac(1)}, {3 * 640 + 7, Dac(1)}});
}

TEST(Render, HerculesFourBanks) {
  pc::Config cfg;
  cfg.adapter = pc::Adapter::Hercules;
  pc::Reset(cfg);
  pc::ModeInfo m;
  m.mode = 0x7F;
  m.layout = pc::Layout::Hercules;
  m.width = 720;
  m.height = 348;
  m.segment = 0xB000;
  m.mono = true;
  pc::VgaSetMode(m, true);
  // Row r at 2000h * (r % 4) + 90 * (r / 4).
  pc::Poke(0xB000, 0x2000 * 3 + 90 * 2 + 5, 0x81);  // row 11, pixels 40 and 47
  pc::Poke(0xB000, 90 * 86 + 89, 0x01);             // row 344, pixel 719
  pc::Frame f;
  pc::RenderFrame(f);
  uint32_t on = f.rgba[11 * 720 + 40];
  EXPECT_NE(on, Rgb(0));
  ExpectFrame(f, 720, 348, Rgb(0), {{11 * 720 + 40, on}, {11 * 720 + 47, on}, {344 * 720 + 719, on}});
  // Page 1 at B800h is shown when the mode register says so.
  pc::Out(0x3B8, 0x8A);
  pc::RenderFrame(f);
  ExpectFrame(f, 720, 348, Rgb(0), {});
  pc::Poke(0xB800, 0, 0x80);
  pc::RenderFrame(f);
  ExpectFrame(f, 720, 348, Rgb(0), {{0, on}});
  // No BIOS knows this mode: a program switches by the mode and configuration ports.
  pc::Out(0x3B8, 0x28);
  EXPECT_EQ(pc::VgaMode().layout, pc::Layout::Text);
  pc::Out(0x3BF, 0x03);
  pc::Out(0x3B8, 0x0A);
  EXPECT_EQ(pc::VgaMode().layout, pc::Layout::Hercules);
  pc::RenderFrame(f);
  EXPECT_EQ(f.rgba[11 * 720 + 40], on);
}

// Without glyphs the cells show their background; the cursor and the
// underline are drawn from the attribute and the CRTC alone.
TEST(Render, TextBackgroundsBlinkBitAndCursor) {
  pc::Reset();
  pc::ModeInfo m;  // mode 3, 80x25, 8x16 cells
  pc::VgaSetMode(m, true);
  LoadDistinctColours();
  pc::PokeW(0xB800, 0, 0x1E20);            // row 0 col 0: blue background
  pc::PokeW(0xB800, 2, 0x9E20);            // col 1: blinking, background 1
  pc::PokeW(0xB800, 2 * (80 + 2), 0x4F20); // row 1 col 2: red background, white text
  pc::Out(0x3D4, 0x0A);
  pc::Out(0x3D5, 14);
  pc::Out(0x3D4, 0x0B);
  pc::Out(0x3D5, 15);
  pc::Out(0x3D4, 0x0E);
  pc::Out(0x3D5, 0);
  pc::Out(0x3D4, 0x0F);
  pc::Out(0x3D5, 82);
  pc::Frame f;
  pc::RenderFrame(f);
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 400);
  auto cell_pixel = [&](int row, int col, int x, int y) { return f.rgba[size_t((row * 16 + y) * 720 + col * 9 + x)]; };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(cell_pixel(0, 0, x, y), Dac(1));
      EXPECT_EQ(cell_pixel(0, 1, x, y), Dac(1));
      EXPECT_EQ(cell_pixel(0, 2, x, y), Dac(0));  // blank 07h cell
      // A fresh machine's clock stands in the cursor's visible phase.
      EXPECT_EQ(cell_pixel(1, 2, x, y), y >= 14 ? Dac(15) : Dac(4));
    }
  // Without blink, bit 7 is a bright background.
  Attr(0x10, 0x04);
  pc::Out(0x3D4, 0x0A);
  pc::Out(0x3D5, 0x20);  // cursor off
  pc::RenderFrame(f);
  EXPECT_EQ(cell_pixel(0, 1, 4, 4), Dac(9));
  EXPECT_EQ(cell_pixel(1, 2, 4, 15), Dac(4));
}

TEST(Render, TextPagesFollowTheDisplayStart) {
  pc::Reset();
  pc::VgaSetMode(pc::ModeInfo{}, true);
  LoadDistinctColours();
  pc::PokeW(0xB800, 0x1000 + 2 * 81, 0x5020);  // page 1, row 1 col 1
  pc::VgaSetDisplayStart(0x1000);
  pc::Frame f;
  pc::RenderFrame(f);
  EXPECT_EQ(f.rgba[size_t(16 * 720 + 9)], Dac(5));
  EXPECT_EQ(f.rgba[0], Dac(0));
}

TEST(Render, MonochromeNinthColumnAndAttributes) {
  pc::Config cfg;
  cfg.adapter = pc::Adapter::Mda;
  pc::Reset(cfg);
  // Underlined: the underline row shows which cells repeat column 8 in column 9.
  pc::PokeW(0xB000, 0, 0x01C4);  // box-drawing range
  pc::PokeW(0xB000, 2, 0x0141);
  pc::PokeW(0xB000, 4, 0x7020);  // reverse
  pc::PokeW(0xB000, 6, 0x0020);  // nothing shown
  pc::PokeW(0xB000, 8, 0x0920);  // bright underline
  pc::Out(0x3B4, 0x0A);
  pc::Out(0x3B5, 0x20);
  pc::Frame f;
  pc::RenderFrame(f);
  ASSERT_EQ(f.width, 720);
  ASSERT_EQ(f.height, 350);
  const uint32_t normal = f.rgba[size_t(13 * 720)];
  const uint32_t black = Rgb(0);
  ASSERT_NE(normal, black);
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(f.rgba[size_t(13 * 720 + x)], normal);
    EXPECT_EQ(f.rgba[size_t(13 * 720 + 9 + x)], x < 8 ? normal : black);
    EXPECT_EQ(f.rgba[size_t(12 * 720 + x)], black);
    EXPECT_EQ(f.rgba[size_t(5 * 720 + 18 + x)], normal);
    EXPECT_EQ(f.rgba[size_t(5 * 720 + 27 + x)], black);
  }
  uint32_t bright = f.rgba[size_t(13 * 720 + 36)];
  EXPECT_NE(bright, normal);
  EXPECT_NE(bright, black);
}

std::string TempPath(const char* name) { return "/tmp/vga_test_" + std::to_string(getpid()) + "_" + name; }

TEST(Render, RawDumpHoldsModePaletteAndMemory) {
  pc::Reset();
  pc::VgaSetMode(Planar(0x12, 480), true);
  LoadDistinctColours();
  pc::VgaSetPaletteReg(16, 0x07);
  Plot(0xA000, 9, 2, 10);
  std::string path = TempPath("planar.raw");
  ASSERT_TRUE(pc::WriteRawDump(path));
  pc::RawDump d;
  ASSERT_TRUE(pc::ReadRawDump(path, d));
  EXPECT_EQ(d.mode, 0x12);
  EXPECT_EQ(d.layout, pc::Layout::Planar);
  EXPECT_EQ(d.width, 640);
  EXPECT_EQ(d.height, 480);
  EXPECT_EQ(d.palette[9], 9);
  EXPECT_EQ(d.palette[16], 7);
  EXPECT_EQ(d.dac[3 * 20 + 1], 63 - 20);
  ASSERT_EQ(d.data.size(), 4u * 65536);
  const uint8_t expect[4] = {0x00, 0x40, 0x00, 0x40};  // colour 10 = planes 1 and 3
  for (int p = 0; p < 4; ++p) EXPECT_EQ(d.data[size_t(p) * 65536 + 2 * 80 + 1], expect[p]);

  pc::VgaSetMode(pc::ModeInfo{}, true);
  pc::PokeW(0xB800, 0x1000 + 2 * 80, 0x2E58);
  pc::VgaSetDisplayStart(0x1000);
  ASSERT_TRUE(pc::WriteRawDump(path));
  ASSERT_TRUE(pc::ReadRawDump(path, d));
  EXPECT_EQ(d.layout, pc::Layout::Text);
  EXPECT_EQ(d.cols, 80);
  EXPECT_EQ(d.rows, 25);
  ASSERT_EQ(d.data.size(), 80u * 25 * 2);
  EXPECT_EQ(d.data[160], 0x58);
  EXPECT_EQ(d.data[161], 0x2E);
  EXPECT_EQ(d.data[0], 0x20);

  // A truncated or foreign file is refused.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ftruncate(fileno(file), 900), 0);
  std::fclose(file);
  EXPECT_FALSE(pc::ReadRawDump(path, d));
  file = std::fopen(path.c_str(), "wb");
  std::fputs("PCRAW2 not a dump", file);
  std::fclose(file);
  EXPECT_FALSE(pc::ReadRawDump(path, d));
  std::remove(path.c_str());
  EXPECT_FALSE(pc::ReadRawDump(path, d));
}

}  // namespace

namespace {

void Mouse(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
  pc::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.es = es;
  pc::Int(0x33, r);
}

// The pointer is drawn over the picture: AND with the screen mask, XOR with
// the cursor mask, on pixel values, at the position less the hot spot; video
// memory keeps the picture under it.
TEST(Render, GraphicsPointerOverThePictureNotInMemory) {
  pc::Reset();
  pc::Regs mode;  // through the BIOS, so the mouse driver sees the mode in the data area
  mode.ax = 0x0012;
  pc::Int(0x10, mode);
  LoadDistinctColours();
  Gfx(0, 0x05);
  Gfx(1, 0x0F);
  for (uint16_t off = 0; off < 38400; ++off) pc::Poke(0xA000, off, 0);
  Gfx(1, 0x00);
  uint16_t screen[16], cursor[16];
  for (int i = 0; i < 16; ++i) {
    screen[i] = 0xFFFF;
    cursor[i] = 0x0000;
  }
  screen[0] = 0x0FFF;  // pixels 0-3 of row 0 cleared, then 0 and 2 set
  cursor[0] = 0xA000;
  cursor[1] = 0xFFFF;  // row 1 inverted
  for (int i = 0; i < 16; ++i) {
    pc::PokeW(0x2000, uint16_t(2 * i), screen[i]);
    pc::PokeW(0x2000, uint16_t(32 + 2 * i), cursor[i]);
  }
  Mouse(0x0000);
  Mouse(0x0009, 2, 1, 0, 0x2000);
  Mouse(0x0004, 0, 100, 50);
  Mouse(0x0001);
  pc::Frame f;
  pc::RenderFrame(f);
  std::vector<std::pair<int, uint32_t>> at = {
      {49 * 640 + 98, Dac(15)}, {49 * 640 + 99, Dac(0)}, {49 * 640 + 100, Dac(15)}, {49 * 640 + 101, Dac(0)}};
  for (int x = 98; x < 114; ++x) at.push_back({50 * 640 + x, Dac(5 ^ 15)});
  ExpectFrame(f, 640, 480, Dac(5), at);
  EXPECT_EQ(pc::VgaPlaneByte(0, 49 * 80 + 12), 0xFF);  // colour 5 still there
  EXPECT_EQ(pc::VgaPlaneByte(1, 49 * 80 + 12), 0x00);
  Mouse(0x0002);
  pc::RenderFrame(f);
  ExpectFrame(f, 640, 480, Dac(5), {});
}

TEST(Render, TextPointerRecoloursItsCell) {
  pc::Reset();
  pc::VgaSetMode(pc::ModeInfo{}, true);
  LoadDistinctColours();
  pc::Out(0x3D4, 0x0A);
  pc::Out(0x3D5, 0x20);
  Mouse(0x0000);
  Mouse(0x000A, 0, 0x00FF, 0x4F00);  // keep the character, attribute 4Fh
  Mouse(0x0004, 0, 3 * 8, 2 * 8);
  Mouse(0x0001);
  pc::Frame f;
  pc::RenderFrame(f);
  std::vector<std::pair<int, uint32_t>> at;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) at.push_back({(2 * 16 + y) * 720 + 3 * 9 + x, Dac(4)});
  ExpectFrame(f, 720, 400, Dac(0), at);
  EXPECT_EQ(pc::PeekW(0xB800, 2 * (2 * 80 + 3)), 0x0720);
}

}  // namespace
