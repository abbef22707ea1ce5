// The display adapter's hardware as programs reach it: the planar write and
// read pipeline, the memory layouts of each mode, the status ports, the
// attribute controller's flip-flop and the DAC.
#include <gtest/gtest.h>

#include <array>

#include "pc.h"
#include "video.h"

namespace {

using Planes = std::array<uint8_t, 4>;

void Seq(uint8_t index, uint8_t value) {
  pc::Out(0x3C4, index);
  pc::Out(0x3C5, value);
}
void Gfx(uint8_t index, uint8_t value) {
  pc::Out(0x3CE, index);
  pc::Out(0x3CF, value);
}
uint8_t GfxRead(uint8_t index) {
  pc::Out(0x3CE, index);
  return pc::In(0x3CF);
}

pc::ModeInfo Mode12() {
  pc::ModeInfo m;
  m.mode = 0x12;
  m.layout = pc::Layout::Planar;
  m.width = 640;
  m.height = 480;
  m.rows = 30;
  m.segment = 0xA000;
  m.page_bytes = 0xA000;
  return m;
}

pc::ModeInfo Mode13() {
  pc::ModeInfo m;
  m.mode = 0x13;
  m.layout = pc::Layout::Chain4;
  m.width = 320;
  m.height = 200;
  m.cols = 40;
  m.cell_height = 8;
  m.segment = 0xA000;
  m.page_bytes = 0xFA00;
  return m;
}

// Puts one byte into each plane through the map mask, as a program does.
void StorePlanes(uint16_t off, const Planes& p) {
  Gfx(5, 0x00);
  Gfx(3, 0x00);
  Gfx(1, 0x00);
  Gfx(8, 0xFF);
  for (int i = 0; i < 4; ++i) {
    Seq(2, uint8_t(1 << i));
    pc::Poke(0xA000, off, p[i]);
  }
  Seq(2, 0x0F);
}

Planes LoadPlanes(uint16_t off) {
  Planes p{};
  Gfx(5, 0x00);
  for (int i = 0; i < 4; ++i) {
    Gfx(4, uint8_t(i));
    p[i] = pc::Peek(0xA000, off);
  }
  return p;
}

class Planar : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    pc::VgaSetMode(Mode12(), true);
  }
};

struct WriteCase {
  const char* what;
  uint8_t write_mode, data_rotate, set_reset, enable_set_reset, bit_mask, map_mask, cpu;
  Planes expect;
};

// Latches come from offset 100h holding kLatch; the write goes to offset 200h
// holding kTarget, so a plane the map mask leaves alone keeps kTarget's byte
// and every other bit comes from the pipeline or the latches.
constexpr Planes kLatch{0x0F, 0xF0, 0x55, 0xAA};
constexpr Planes kTarget{0x11, 0x22, 0x33, 0x44};
constexpr uint8_t AND = 0x08, OR = 0x10, XOR = 0x18;

const WriteCase kWriteCases[] = {
    {"mode 0 replace", 0, 0, 0, 0, 0xFF, 0x0F, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
    {"mode 0 bit mask keeps latch bits", 0, 0, 0, 0, 0x0F, 0x0F, 0xFF, {0x0F, 0xFF, 0x5F, 0xAF}},
    {"mode 0 AND", 0, AND, 0, 0, 0xFF, 0x0F, 0x3C, {0x0C, 0x30, 0x14, 0x28}},
    {"mode 0 OR", 0, OR, 0, 0, 0xFF, 0x0F, 0x3C, {0x3F, 0xFC, 0x7D, 0xBE}},
    {"mode 0 XOR", 0, XOR, 0, 0, 0xFF, 0x0F, 0xFF, {0xF0, 0x0F, 0xAA, 0x55}},
    {"mode 0 rotate 1", 0, 1, 0, 0, 0xFF, 0x0F, 0x01, {0x80, 0x80, 0x80, 0x80}},
    {"mode 0 rotate 4", 0, 4, 0, 0, 0xFF, 0x0F, 0x12, {0x21, 0x21, 0x21, 0x21}},
    {"mode 0 rotate then XOR", 0, XOR | 7, 0, 0, 0xFF, 0x0F, 0x80, {0x0E, 0xF1, 0x54, 0xAB}},
    {"mode 0 set/reset all planes", 0, 0, 0x05, 0x0F, 0xFF, 0x0F, 0x00, {0xFF, 0x00, 0xFF, 0x00}},
    {"mode 0 set/reset some planes", 0, 0, 0x05, 0x03, 0xFF, 0x0F, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
    {"mode 0 map mask", 0, 0, 0, 0, 0xFF, 0x05, 0x3C, {0x3C, 0x22, 0x3C, 0x44}},
    {"mode 0 set/reset XOR through bit mask", 0, XOR, 0x0F, 0x0F, 0x81, 0x0F, 0x00, {0x8E, 0x71, 0xD4, 0x2B}},
    {"mode 1 stores the latches", 1, 0, 0, 0, 0xFF, 0x0F, 0x00, {0x0F, 0xF0, 0x55, 0xAA}},
    {"mode 1 ignores bit mask and function", 1, XOR, 0x0F, 0x0F, 0x00, 0x0E, 0xFF, {0x11, 0xF0, 0x55, 0xAA}},
    {"mode 2 colour", 2, 0, 0, 0, 0xFF, 0x0F, 0x06, {0x00, 0xFF, 0xFF, 0x00}},
    {"mode 2 bit mask", 2, 0, 0, 0, 0xF0, 0x0F, 0x09, {0xFF, 0x00, 0x05, 0xFA}},
    {"mode 2 XOR", 2, XOR, 0, 0, 0xFF, 0x0F, 0x0F, {0xF0, 0x0F, 0xAA, 0x55}},
    {"mode 2 AND", 2, AND, 0, 0, 0xFF, 0x0F, 0x05, {0x0F, 0x00, 0x55, 0x00}},
    {"mode 2 does not rotate", 2, 3, 0, 0, 0xFF, 0x0F, 0x01, {0xFF, 0x00, 0x00, 0x00}},
    {"mode 3 CPU byte masks set/reset", 3, 0, 0x0A, 0, 0xFF, 0x0F, 0xF0, {0x0F, 0xF0, 0x05, 0xFA}},
    {"mode 3 ANDed with bit mask", 3, 0, 0x0F, 0, 0x3C, 0x0F, 0xFF, {0x3F, 0xFC, 0x7D, 0xBE}},
    {"mode 3 rotates the CPU byte", 3, 4, 0x01, 0, 0xFF, 0x0F, 0x0F, {0xFF, 0x00, 0x05, 0x0A}},
};

TEST_F(Planar, WriteModesFollowTheLatchRules) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    StorePlanes(0x100, kLatch);
    StorePlanes(0x200, kTarget);
    (void)pc::Peek(0xA000, 0x100);  // loads the latches
    Gfx(0, c.set_reset);
    Gfx(1, c.enable_set_reset);
    Gfx(3, c.data_rotate);
    Gfx(8, c.bit_mask);
    Seq(2, c.map_mask);
    Gfx(5, c.write_mode);
    pc::Poke(0xA000, 0x200, c.cpu);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::VgaPlaneByte(p, 0x200), c.expect[p]) << "plane " << p;
    EXPECT_EQ(LoadPlanes(0x100), kLatch);  // the source is untouched
  }
}

struct CompareCase {
  uint8_t color_compare, dont_care, expect;
};

// Pixels, left to right, of planes F0h, CCh, AAh, 00h: 7 3 5 1 6 2 4 0.
const CompareCase kCompareCases[] = {
    {0x07, 0x0F, 0x80}, {0x03, 0x0F, 0x40}, {0x00, 0x0F, 0x01}, {0x08, 0x0F, 0x00},
    {0x07, 0x03, 0xC0}, {0x01, 0x01, 0xF0}, {0x0F, 0x07, 0x80}, {0x05, 0x00, 0xFF},
};

TEST_F(Planar, ReadModesGiveAPlaneOrAColourMatch) {
  StorePlanes(0x40, {0xF0, 0xCC, 0xAA, 0x00});
  EXPECT_EQ(LoadPlanes(0x40), (Planes{0xF0, 0xCC, 0xAA, 0x00}));
  for (const CompareCase& c : kCompareCases) {
    SCOPED_TRACE(testing::Message() << "compare " << int(c.color_compare) << " care " << int(c.dont_care));
    Gfx(2, c.color_compare);
    Gfx(7, c.dont_care);
    Gfx(5, 0x08);
    EXPECT_EQ(pc::Peek(0xA000, 0x40), c.expect);
  }
  // A read-mode-1 read still loads the latches for a mode 1 copy.
  StorePlanes(0x41, {1, 2, 3, 4});
  Gfx(5, 0x08);
  (void)pc::Peek(0xA000, 0x40);
  Gfx(5, 0x01);
  pc::Poke(0xA000, 0x41, 0);
  EXPECT_EQ(LoadPlanes(0x41), (Planes{0xF0, 0xCC, 0xAA, 0x00}));
}

TEST_F(Planar, ModeSetLeavesTheControllerAsTheBiosDoes) {
  Gfx(5, 0x0A);
  Gfx(8, 0x0F);
  Gfx(3, 0x18);
  Gfx(1, 0x0F);
  Seq(2, 0x01);
  pc::VgaSetMode(Mode12(), false);
  EXPECT_EQ(GfxRead(5) & 0x0B, 0);   // write mode 0, read mode 0
  EXPECT_EQ(GfxRead(8), 0xFF);
  EXPECT_EQ(GfxRead(3), 0x00);
  EXPECT_EQ(GfxRead(1), 0x00);
  EXPECT_EQ(GfxRead(7), 0x0F);
  pc::Out(0x3C4, 2);
  EXPECT_EQ(pc::In(0x3C5), 0x0F);
  // A mode set without clearing keeps the picture.
  pc::Poke(0xA000, 0x10, 0x5A);
  pc::VgaSetMode(Mode12(), false);
  EXPECT_EQ(pc::Peek(0xA000, 0x10), 0x5A);
  pc::VgaSetMode(Mode12(), true);
  EXPECT_EQ(pc::Peek(0xA000, 0x10), 0x00);
}

TEST_F(Planar, PagesLieAtA000PlusMultiplesOf800h) {
  for (uint16_t page = 0; page < 2; ++page) {
    uint16_t seg = uint16_t(0xA000 + page * 0x800);
    pc::Poke(seg, 0x0010, uint8_t(0x50 + page));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::VgaPlaneByte(p, uint16_t(page * 0x8000 + 0x10)), 0x50 + page);
  }
  EXPECT_EQ(pc::Peek(0xA000, 0x8010), 0x51);
  // Off-screen save area behind the 480-line page.
  pc::Poke(0xAA00, 0, 0x77);
  EXPECT_EQ(pc::VgaPlaneByte(2, 0xA000), 0x77);
}

TEST_F(Planar, MemoryMapSelectDecidesWhatAnswers) {
  // Mode 12h: only A0000h-AFFFFh.
  EXPECT_EQ(pc::Peek(0xB800, 0), 0xFF);
  pc::Poke(0xB800, 0, 0x12);
  EXPECT_EQ(pc::Peek(0xB800, 0), 0xFF);
  // Map 0: the planes answer at B0000h too, at offset 10000h wrapped.
  Gfx(6, 0x01);
  pc::Poke(0xB000, 0x0020, 0x66);
  EXPECT_EQ(pc::VgaPlaneByte(0, 0x0020), 0x66);
  // Map 3: text memory at B800h, planes gone.
  Gfx(6, 0x0C);
  EXPECT_EQ(pc::Peek(0xA000, 0x0020), 0xFF);
  pc::Poke(0xB800, 2, 0x41);
  EXPECT_EQ(pc::Peek(0xB800, 2), 0x41);
}

TEST(VgaMemory, SmallEgaWrapsPlaneOffsets) {
  pc::Config c;
  c.adapter = pc::Adapter::Ega;
  c.ega_kb = 64;
  pc::Reset(c);
  pc::ModeInfo m = Mode12();
  m.mode = 0x0E;
  m.height = 200;
  pc::VgaSetMode(m, true);
  pc::Poke(0xA000, 0x0005, 0x3C);
  EXPECT_EQ(pc::Peek(0xA000, 0x4005), 0x3C);  // 16 KiB a plane
  pc::Poke(0xA000, 0x7FFF, 0x99);
  EXPECT_EQ(pc::VgaPlaneByte(1, 0x3FFF), 0x99);
}

TEST(VgaMemory, Chain4SpreadsLinearBytesOverThePlanes) {
  pc::Reset();
  pc::VgaSetMode(Mode13(), true);
  for (uint16_t a = 0; a < 8; ++a) pc::Poke(0xA000, uint16_t(1000 + a), uint8_t(0x10 + a));
  for (uint16_t a = 0; a < 8; ++a) {
    uint16_t off = uint16_t(1000 + a);
    EXPECT_EQ(pc::VgaPlaneByte(off & 3, off), 0x10 + a);
    EXPECT_EQ(pc::VgaPlaneByte((off + 1) & 3, off), 0);
  }
  // The read map does not matter; every plane read gives the linear bytes.
  for (uint8_t p = 0; p < 4; ++p) {
    Gfx(4, p);
    EXPECT_EQ(pc::Peek(0xA000, 1003), 0x13);
  }
  // Restoring plane by plane through the map mask puts back only that plane's bytes.
  Seq(2, 0x02);
  for (uint16_t a = 0; a < 4; ++a) pc::Poke(0xA000, uint16_t(2000 + a), 0xEE);
  Seq(2, 0x0F);
  EXPECT_EQ(pc::Peek(0xA000, 2000), 0x00);
  EXPECT_EQ(pc::Peek(0xA000, 2001), 0xEE);
  EXPECT_EQ(pc::Peek(0xA000, 2002), 0x00);
  EXPECT_EQ(pc::Peek(0xA000, 2003), 0x00);
}

TEST(VgaMemory, TextPagesAtB800AndNothingElse) {
  pc::Reset();
  pc::ModeInfo m;  // mode 3
  pc::VgaSetMode(m, true);
  EXPECT_EQ(pc::PeekW(0xB800, 0), 0x0720);  // cleared to blanks
  for (uint16_t page = 0; page < 8; ++page) pc::PokeW(0xB800, uint16_t(page * 0x1000 + 6), uint16_t(0x1E41 + page));
  for (uint16_t page = 0; page < 8; ++page) EXPECT_EQ(pc::PeekW(0xB800, uint16_t(page * 0x1000 + 6)), 0x1E41 + page);
  EXPECT_EQ(pc::Peek(0xA000, 0), 0xFF);
  EXPECT_EQ(pc::Peek(0xB000, 0), 0xFF);
}

struct WindowCase {
  pc::Adapter adapter;
  uint16_t seg, alias;  // alias: another offset that reaches the same byte, 0 for none
  uint16_t dead_seg;    // a segment nothing answers at
};

TEST(VgaMemory, EachCardDecodesItsOwnWindow) {
  const WindowCase cases[] = {
      {pc::Adapter::Cga, 0xB800, 0x4000, 0xB000},
      {pc::Adapter::Mda, 0xB000, 0x1000, 0xB800},
      {pc::Adapter::VgaMono, 0xB000, 0, 0xB800},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(int(c.adapter));
    pc::Config cfg;
    cfg.adapter = c.adapter;
    pc::Reset(cfg);
    pc::Poke(c.seg, 0x0101, 0x5C);
    EXPECT_EQ(pc::Peek(c.seg, 0x0101), 0x5C);
    if (c.alias) {
      EXPECT_EQ(pc::Peek(c.seg, uint16_t(c.alias + 0x0101)), 0x5C);
    }
    EXPECT_EQ(pc::Peek(c.dead_seg, 0x0101), 0xFF);
    EXPECT_EQ(pc::Peek(0xA000, 0x0101), 0xFF);
  }
}

struct StatusCase {
  pc::Adapter adapter;
  uint16_t port;
  bool answers;
  uint8_t toggling;  // bits that change over many reads
};

TEST(VgaPorts, StatusPortsToggleAsEachCardDoes) {
  const StatusCase cases[] = {
      {pc::Adapter::Vga, 0x3DA, true, 0x09},      {pc::Adapter::Vga, 0x3BA, false, 0},
      {pc::Adapter::Ega, 0x3DA, true, 0x09},      {pc::Adapter::Cga, 0x3DA, true, 0x09},
      {pc::Adapter::Mcga, 0x3DA, true, 0x09},     {pc::Adapter::Cga, 0x3BA, false, 0},
      {pc::Adapter::Hercules, 0x3BA, true, 0x89}, {pc::Adapter::Hercules, 0x3DA, false, 0},
      {pc::Adapter::Mda, 0x3BA, true, 0x09},      {pc::Adapter::VgaMono, 0x3BA, true, 0x09},
      {pc::Adapter::VgaMono, 0x3DA, false, 0},    {pc::Adapter::EgaMono, 0x3BA, true, 0x09},
      {pc::Adapter::VgaMonoColour, 0x3DA, true, 0x09},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << int(c.adapter) << " port " << std::hex << c.port);
    pc::Config cfg;
    cfg.adapter = c.adapter;
    pc::Reset(cfg);
    uint8_t all_or = 0, all_and = 0xFF;
    for (int i = 0; i < 200; ++i) {
      uint8_t v = pc::In(c.port);
      all_or |= v;
      all_and &= v;
    }
    if (!c.answers) {
      EXPECT_EQ(all_and, 0xFF);
    } else {
      EXPECT_EQ(all_or ^ all_and, c.toggling);
    }
  }
}

int g_port_idles = 0;
void CountIdle(pc::IdleKind kind) {
  if (kind == pc::IdleKind::PortRead) ++g_port_idles;
}

TEST(VgaPorts, StatusReadsLetTimePassNowAndThen) {
  pc::Reset();
  pc::SetIdleHook(CountIdle);
  g_port_idles = 0;
  for (int i = 0; i < 32768; ++i) (void)pc::In(0x3DA);
  EXPECT_GT(g_port_idles, 0);
  EXPECT_LE(g_port_idles, 32768 / 64);
  // A wait for the vertical retrace ends within a frame's worth of reads.
  int reads = 0;
  while (!(pc::In(0x3DA) & 0x08) && reads < 1000) ++reads;
  EXPECT_LT(reads, 1000);
}

TEST(VgaPorts, AttributeFlipFlopAlternatesAndStatusReadResetsIt) {
  const std::pair<pc::Adapter, uint16_t> cases[] = {{pc::Adapter::Vga, 0x3DA}, {pc::Adapter::VgaMono, 0x3BA}};
  for (auto [adapter, status] : cases) {
    pc::Config cfg;
    cfg.adapter = adapter;
    pc::Reset(cfg);
    const uint8_t reg2 = pc::VgaPaletteReg(2);  // as the BIOS mode set left it
    (void)pc::In(status);
    pc::Out(0x3C0, 0x01);
    pc::Out(0x3C0, 0x15);       // data for register 1
    pc::Out(0x3C0, 0x02);       // index 2 ...
    (void)pc::In(status);       // ... abandoned: the next write is an index again
    pc::Out(0x3C0, 0x03);
    pc::Out(0x3C0, 0x2A);
    EXPECT_EQ(pc::VgaPaletteReg(1), 0x15);
    EXPECT_EQ(pc::VgaPaletteReg(2), reg2);
    EXPECT_EQ(pc::VgaPaletteReg(3), 0x2A);
    pc::Out(0x3C0, 0x23);
    EXPECT_EQ(pc::In(0x3C0), 0x23);
    EXPECT_EQ(pc::In(0x3C1), 0x2A);
    pc::Out(0x3C0, 0x11);        // the flip-flop stood at data: this lands in register 3
    EXPECT_EQ(pc::VgaPaletteReg(3), 0x11);
    (void)pc::In(status);
    pc::Out(0x3C0, 0x11);
    pc::Out(0x3C0, 0x09);
    EXPECT_EQ(pc::VgaPaletteReg(16), 0x09);
  }
}

TEST(VgaPorts, DacIndicesAutoIncrement) {
  pc::Reset();
  pc::Out(0x3C8, 254);
  const uint8_t colours[] = {1, 2, 3, 0xFF, 5, 6, 7, 8, 9};  // 254, 255, then wraps to 0
  for (uint8_t v : colours) pc::Out(0x3C9, v);
  uint8_t r, g, b;
  pc::VgaDac(255, r, g, b);
  EXPECT_EQ(r, 0x3F);  // 6 bits kept
  EXPECT_EQ(g, 5);
  EXPECT_EQ(b, 6);
  pc::VgaDac(0, r, g, b);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(pc::In(0x3C8), 1);
  pc::Out(0x3C7, 254);
  EXPECT_EQ(pc::In(0x3C7), 0x03);
  const uint8_t expect[] = {1, 2, 3, 0x3F, 5, 6, 7, 8, 9};
  for (uint8_t v : expect) EXPECT_EQ(pc::In(0x3C9), v);
  // A colour is stored only when its three parts are in.
  uint8_t r20, g20, b20;
  pc::VgaDac(20, r20, g20, b20);  // as the BIOS mode set left it
  pc::Out(0x3C8, 20);
  pc::Out(0x3C9, 30);
  pc::Out(0x3C9, 31);
  pc::Out(0x3C8, 21);
  pc::VgaDac(20, r, g, b);
  EXPECT_EQ(r, r20);
  EXPECT_NE(r20, 30);
  EXPECT_EQ(pc::In(0x3C7), 0x00);
}

TEST(VgaPorts, EgaHasNoDac) {
  pc::Config cfg;
  cfg.adapter = pc::Adapter::Ega;
  pc::Reset(cfg);
  pc::Out(0x3C8, 1);
  pc::Out(0x3C9, 9);
  EXPECT_EQ(pc::In(0x3C9), 0xFF);
  EXPECT_EQ(pc::In(0x3C8), 0xFF);
}

TEST(VgaPorts, CrtcAnswersWhereTheCardPutsIt) {
  pc::Reset();
  pc::Out(0x3D4, 0x0E);
  pc::Out(0x3D5, 0x12);
  pc::Out(0x3D4, 0x0F);
  pc::Out(0x3D5, 0x34);
  pc::Out(0x3D4, 0x0E);
  EXPECT_EQ(pc::In(0x3D5), 0x12);
  EXPECT_EQ(pc::In(0x3B5), 0xFF);
  // Misc output bit 0 moves it to 3B4h.
  pc::Out(0x3C2, uint8_t(pc::In(0x3CC) & ~1));
  pc::Out(0x3B4, 0x0F);
  EXPECT_EQ(pc::In(0x3B5), 0x34);
  EXPECT_EQ(pc::In(0x3D5), 0xFF);
  // The display start in bytes follows the mode's address units.
  pc::VgaSetMode(pc::ModeInfo{}, false);
  pc::VgaSetDisplayStart(0x1000);
  pc::Out(0x3D4, 0x0C);
  EXPECT_EQ(pc::In(0x3D5), 0x08);  // text counts in words
  pc::VgaSetMode(Mode12(), false);
  pc::VgaSetDisplayStart(0x8000);
  pc::Out(0x3D4, 0x0C);
  EXPECT_EQ(pc::In(0x3D5), 0x80);  // planar counts in bytes
  EXPECT_EQ(pc::VgaDisplayStart(), 0x8000);
}

}  // namespace

namespace {

TEST(VideoChanges, MoveOnEveryChangeThatCanAlterThePictureAndOnNothingElse) {
  pc::Reset();
  pc::VgaSetMode(Mode12(), true);
  struct Case {
    const char* what;
    void (*act)();
    bool moves;
  } cases[] = {
      {"a planar byte written", [] { pc::Poke(0xA000, 100, 0x5A); }, true},
      {"a text byte written", [] { pc::Poke(0xB800, 2, 'A'); }, true},
      {"a block of planar bytes", [] { pc::PokeW(0xA000, 200, 0x1234); }, true},
      {"a DAC register through its ports", [] { pc::Out(0x3C8, 1), pc::Out(0x3C9, 63); }, true},
      {"a palette register", [] { pc::VgaSetPaletteReg(3, 9); }, true},
      {"the DAC loaded directly", [] { pc::VgaSetDac(2, 1, 2, 3); }, true},
      {"the start address", [] { pc::VgaSetDisplayStart(80); }, true},
      {"a mode set", [] { pc::VgaSetMode(Mode12(), false); }, true},
      {"video memory read", [] { (void)pc::Peek(0xA000, 100); }, false},
      {"the status port read", [] { (void)pc::In(0x3DA); }, false},
      {"a byte of conventional memory", [] { pc::Poke(0x2000, 0, 1); }, false},
      {"the keyboard port", [] { pc::Out(0x61, pc::In(0x61)); }, false},
  };
  for (const Case& c : cases) {
    uint64_t before = pc::VideoChanges();
    c.act();
    EXPECT_EQ(pc::VideoChanges() != before, c.moves) << c.what;
  }
  EXPECT_EQ(pc::TextBlinkPhase(), 0u) << "nothing blinks in graphics modes";
}

}  // namespace
