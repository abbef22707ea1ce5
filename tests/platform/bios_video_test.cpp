// The video BIOS: mode sets and the BIOS data area, the answers of each
// adapter profile, font loads and pointers, palette recording through the
// save pointer, text output, and the ROM character sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "pc.h"
#include "private/bios_video.h"
#include "video.h"

namespace {

using pc::Adapter;
using pc::FarPtr;
using pc::Regs;

// Segment of the BIOS data area; the tests name its fields by their offsets.
constexpr uint16_t kBda = 0x40;

// Calls INT 10h with AH as the function and AL as its subfunction or value, and returns the
// registers as the BIOS left them. Calls that also take ES or BP need a Regs of their own.
Regs Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  pc::Int(0x10, r);
  return r;
}

// Resets the whole machine to one adapter. The memory size matters to the EGA profiles, whose
// answers report it.
void PowerOn(Adapter a, int ega_kb = 256) {
  pc::Config c;
  c.adapter = a;
  c.ega_kb = ega_kb;
  pc::Reset(c);
}

// A save pointer table of our own in RAM whose second entry names an area,
// as a resident screen grabber sets it up.
constexpr uint16_t kTableSeg = 0x3000, kAreaSeg = 0x3100;
// The table is seven far pointers, 28 bytes. It is copied to RAM because the ROM's own cannot be
// changed, and the second pointer, at offset 4, is set to the area. The area is filled with EEh so
// that bytes the BIOS leaves alone stand out, and the data area is switched to the new table last,
// when it is complete.
void InstallSaveArea(uint16_t table_seg = kTableSeg, uint16_t area_seg = kAreaSeg) {
  FarPtr rom = pc::PeekFar(kBda, 0xA8);
  std::vector<uint8_t> copy(28);
  pc::ReadBlock(rom.seg, rom.off, copy);
  pc::WriteBlock(table_seg, 0, copy);
  pc::PokeFar(table_seg, 4, FarPtr{area_seg, 0});
  for (int i = 0; i < 17; ++i) pc::Poke(area_seg, uint16_t(i), 0xEE);
  pc::PokeFar(kBda, 0xA8, FarPtr{table_seg, 0});
}
// The area holds the 16 palette registers followed by the overscan colour.
std::array<uint8_t, 17> Area(uint16_t area_seg = kAreaSeg) {
  std::array<uint8_t, 17> a;
  pc::ReadBlock(area_seg, 0, a);
  return a;
}

// Brown is register 6 with the value 14h, which the default DAC turns into 42, 21, 0.
constexpr std::array<uint8_t, 17> kEgaPalette = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39,
                                                 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0};
// For 200-line modes the bright colours sit at 10h to 17h, and register 6 keeps the value 6: here
// the DAC itself makes that entry brown.
constexpr std::array<uint8_t, 17> kCgaPalette = {0, 1, 2, 3, 4, 5, 6, 7, 0x10, 0x11,
                                                 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0};
constexpr std::array<uint8_t, 17> kIdentity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

// The expected data area after a mode set: regen is the page size in bytes at 4Ch, crtc the
// controller's port at 63h, and rows are stored less one, so 480 lines of 16-line characters give
// 29.
struct ModeCase {
  Adapter adapter;
  uint8_t mode;
  uint8_t cols;
  uint16_t regen;
  uint8_t rows_less_one;
  uint8_t cell;
  uint16_t crtc;
  std::array<uint8_t, 17> palette;
};

TEST(BiosVideo, ModeSetWritesTheDataAreaFontVectorAndPalette) {
  const ModeCase cases[] = {
      {Adapter::Vga, 0x03, 80, 0x1000, 24, 16, 0x3D4, kEgaPalette},
      {Adapter::Vga, 0x01, 40, 0x0800, 24, 16, 0x3D4, kEgaPalette},
      {Adapter::Vga, 0x0D, 40, 0x2000, 24, 8, 0x3D4, kCgaPalette},
      {Adapter::Vga, 0x0E, 80, 0x4000, 24, 8, 0x3D4, kCgaPalette},
      {Adapter::Vga, 0x10, 80, 0x8000, 24, 14, 0x3D4, kEgaPalette},
      {Adapter::Vga, 0x12, 80, 0xA000, 29, 16, 0x3D4, kEgaPalette},
      {Adapter::Vga, 0x13, 40, 0xFA00, 24, 8, 0x3D4, kIdentity},
      {Adapter::Vga, 0x07, 80, 0x1000, 24, 16, 0x3B4,
       {0, 8, 8, 8, 8, 8, 8, 8, 0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0}},
      {Adapter::Ega, 0x03, 80, 0x1000, 24, 14, 0x3D4, kEgaPalette},
      {Adapter::Ega, 0x10, 80, 0x8000, 24, 14, 0x3D4, kEgaPalette},
      {Adapter::EgaCgaMonitor, 0x03, 80, 0x1000, 24, 8, 0x3D4, kCgaPalette},
      {Adapter::EgaMono, 0x0F, 80, 0x8000, 24, 14, 0x3B4,
       {0, 8, 0, 0, 0x18, 0x18, 0, 0, 0, 8, 0, 0, 0, 0x18, 0, 0, 0}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << int(c.adapter) << " mode " << int(c.mode));
    PowerOn(c.adapter);
    InstallSaveArea();
    pc::PokeW(kBda, 0x50 + 2 * 3, 0x0505);  // page 3's cursor, which a mode set resets
    Video(c.mode);
    EXPECT_EQ(pc::Peek(kBda, 0x49), c.mode);
    EXPECT_EQ(pc::PeekW(kBda, 0x4A), c.cols);
    EXPECT_EQ(pc::PeekW(kBda, 0x4C), c.regen);
    EXPECT_EQ(pc::PeekW(kBda, 0x4E), 0);
    EXPECT_EQ(pc::PeekW(kBda, 0x50 + 2 * 3), 0);
    EXPECT_EQ(pc::Peek(kBda, 0x62), 0);
    EXPECT_EQ(pc::PeekW(kBda, 0x63), c.crtc);
    EXPECT_EQ(pc::Peek(kBda, 0x84), c.rows_less_one);
    EXPECT_EQ(pc::PeekW(kBda, 0x85), c.cell);
    // INT 43h points at the ROM set of the mode's character height.
    FarPtr font = pc::GetVector(0x43);
    const uint8_t* rom = pc::RomFont(c.cell);
    // Two of the three codes are above 127, so the vector has to lead to all 256 characters and
    // not just the lower half.
    for (int code : {65, 219, 196})
      for (int y = 0; y < c.cell; ++y)
        ASSERT_EQ(pc::Peek(font.seg, uint16_t(font.off + code * c.cell + y)), rom[code * c.cell + y]);
    EXPECT_EQ(Area(), c.palette);
    Regs r = Video(0x0F00);
    EXPECT_EQ(r.al, c.mode);
    EXPECT_EQ(r.ah, c.cols);
    EXPECT_EQ(r.bh, 0);
  }
}

TEST(BiosVideo, MemoryIsClearedUnlessBit7AndBit7IsReported) {
  // Bit 7 of the mode number keeps the old cell and comes back with the mode. Without it the whole
  // 32 KB are filled with blanks of attribute 7, which the last word at 7FFEh proves.
  PowerOn(Adapter::Vga);
  pc::PokeW(0xB800, 0, 0x1E41);
  Video(0x0083);
  EXPECT_EQ(pc::PeekW(0xB800, 0), 0x1E41);
  EXPECT_EQ(Video(0x0F00).al, 0x83);
  Video(0x0003);
  EXPECT_EQ(pc::PeekW(0xB800, 0), 0x0720);
  EXPECT_EQ(pc::PeekW(0xB800, 0x7FFE), 0x0720);
  EXPECT_EQ(Video(0x0F00).al, 0x03);
}

// Mode 0Fh is a monochrome mode at A000h: its controller answers where the
// data area says (3B4h), and only planes 0 and 2 reach its palette.
TEST(BiosVideo, Mode0FhIsMonochromeToTheControllerAndThePalette) {
  for (Adapter a : {Adapter::Vga, Adapter::EgaMono}) {
    SCOPED_TRACE(int(a));
    PowerOn(a);
    Video(0x000F);
    EXPECT_EQ(pc::PeekW(0x40, 0x63), 0x3B4);
    EXPECT_EQ(pc::In(0x3CC) & 1, 0) << "the I/O select bit of the misc output";
    Video(0x0501);
    EXPECT_EQ(pc::VgaDisplayStart(), 0x8000) << "page 1 through the controller at 3B4h";
    // Port 3C0h takes index and data in turn, and reading the status port makes the next write an
    // index. 32h is register 12h with bit 5 set, which keeps the display on. The answer 05h is the
    // bits of planes 0 and 2.
    pc::In(0x3BA);   // the attribute flip-flop to the index
    pc::Out(0x3C0, 0x32);
    EXPECT_EQ(pc::In(0x3C1), 0x05) << "colour plane enable";
    // The pixels below are written at A000:0000, which is page 0, so that page has to be shown
    // again.
    Video(0x0500);
    for (uint16_t i = 0; i < 8; ++i) pc::Poke(0xA000, i, 0xFF);   // colour 15
    pc::Frame f;
    pc::RenderFrame(f);
    // The mask leaves the fourth byte of the pixel out of the comparison.
    EXPECT_NE(f.rgba[0] & 0xFFFFFF, 0u) << "colour 15 is not black";
  }
}

TEST(BiosVideo, ModesTheAdapterLacksAreRefused) {
  struct Case {
    Adapter adapter;
    uint8_t mode;
  } cases[] = {{Adapter::Ega, 0x12}, {Adapter::Ega, 0x13}, {Adapter::Cga, 0x0D}, {Adapter::Cga, 0x07},
               {Adapter::Mcga, 0x10}, {Adapter::Mda, 0x03}, {Adapter::Hercules, 0x06},
               {Adapter::EgaCgaMonitor, 0x10}, {Adapter::Vga, 0x14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    PowerOn(c.adapter);
    // The mode is read after power-on because adapters start in different modes; a refused call
    // must leave that number as it is.
    uint8_t before = pc::Peek(kBda, 0x49);
    Video(c.mode);
    EXPECT_EQ(pc::Peek(kBda, 0x49), before);
  }
}

// The adapter identification of the routine library, from the answers of
// 1A00h, 12h/10h and BDA 63h (the Hercules status-port probe aside).
int ProbeAdapters() {
  int bits = 0;
  // The low byte of the controller port tells a monochrome address (3B4h) from a colour one
  // (3D4h).
  bool mono_crtc = pc::Peek(kBda, 0x63) == 0xB4;
  Regs dcc = Video(0x1A00);
  // A card answering 1A00h with display code 7 or 8 is decided here. Code 7 on a colour port gives
  // 200h, the VgaMonoColour profile; on a monochrome port it gives 10h.
  if (dcc.al == 0x1A && dcc.bl == 7) return bits | (mono_crtc ? 0x10 : 0x200);
  if (dcc.al == 0x1A && dcc.bl == 8) return bits | (!mono_crtc ? 0x20 : 0x10);
  // BL goes in as 10h and comes back changed only where there is an EGA BIOS, so an unchanged
  // value means none.
  Regs ega = Video(0x1200, 0x0010);
  if (ega.bl != 0x10) {
    // The switch bits single out the EGA on a CGA monitor: 07h & 6 is 6, giving 100h. 09h and 0Bh
    // fail the test, and BH then decides between colour (8) and monochrome (4).
    if ((ega.cl & 6) == 6) {
      if (ega.bh == 0) return bits | 0x100;
    } else {
      return bits | (ega.bh == 0 ? 8 : 4);
    }
  }
  // This must come after the EGA test, since an EGA on a monochrome monitor also has its
  // controller at 3B4h. What is left is an MDA or Hercules card, which gives 0.
  if (mono_crtc) return bits;
  // Without an EGA BIOS an answer to 1A00h means an MCGA, with code 0Bh for the monochrome
  // display; no answer means a CGA.
  dcc = Video(0x1A00);
  if (dcc.al != 0x1A) return bits | 2;
  return bits | (dcc.bl == 0x0B ? 0x40 : 0x80);
}

TEST(BiosVideo, EachProfileAnswersAsItsCard) {
  struct Case {
    Adapter adapter;
    bool dcc;
    uint8_t active;
    bool ega;
    uint8_t bh, switches;
    uint16_t crtc;
    int probe;
  } cases[] = {
      {Adapter::Vga, true, 0x08, true, 0, 0x09, 0x3D4, 0x20},
      {Adapter::VgaMono, true, 0x07, true, 1, 0x0B, 0x3B4, 0x10},
      {Adapter::VgaMonoColour, true, 0x07, true, 0, 0x09, 0x3D4, 0x200},
      {Adapter::Ega, false, 0, true, 0, 0x09, 0x3D4, 0x08},
      {Adapter::EgaCgaMonitor, false, 0, true, 0, 0x07, 0x3D4, 0x100},
      {Adapter::EgaMono, false, 0, true, 1, 0x0B, 0x3B4, 0x04},
      {Adapter::Mcga, true, 0x0C, false, 0, 0, 0x3D4, 0x80},
      {Adapter::McgaMono, true, 0x0B, false, 0, 0, 0x3D4, 0x40},
      {Adapter::Cga, false, 0, false, 0, 0, 0x3D4, 0x02},
      {Adapter::Hercules, false, 0, false, 0, 0, 0x3B4, 0},
      {Adapter::Mda, false, 0, false, 0, 0, 0x3B4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.adapter));
    PowerOn(c.adapter);
    // BX carries a pattern so that a card without this call can be seen to leave it untouched.
    Regs dcc = Video(0x1A00, 0x5555);
    EXPECT_EQ(dcc.al == 0x1A, c.dcc);
    if (c.dcc) {
      EXPECT_EQ(dcc.bl, c.active);
      EXPECT_EQ(dcc.bh, 0);
    } else {
      EXPECT_EQ(dcc.ax, 0x1A00);
      EXPECT_EQ(dcc.bx, 0x5555);
    }
    // BH and CX are patterns too. A card with an EGA BIOS returns its colour flag in BH, memory
    // code 3 for 256 KB in BL and the switches in CL.
    Regs ega = Video(0x1200, 0xFF10, 0x1234);
    EXPECT_EQ(ega.bl != 0x10, c.ega);
    if (c.ega) {
      EXPECT_EQ(ega.bh, c.bh);
      EXPECT_EQ(ega.bl, 3);
      EXPECT_EQ(ega.cl, c.switches);
    } else {
      EXPECT_EQ(ega.bx, 0xFF10);
      EXPECT_EQ(ega.cx, 0x1234);
    }
    EXPECT_EQ(pc::PeekW(kBda, 0x63), c.crtc);
    EXPECT_EQ(ProbeAdapters(), c.probe);
  }
}

TEST(BiosVideo, EgaMemoryCodeFollowsTheFittedMemory) {
  // The codes run 0, 1 and 3 for 64, 128 and 256 KB. The call and bits 5 and 6 of the data area's
  // byte 87h have to agree.
  for (auto [kb, code] : {std::pair{64, 0}, {128, 1}, {256, 3}}) {
    PowerOn(Adapter::Ega, kb);
    EXPECT_EQ(Video(0x1200, 0x0010).bl, code);
    EXPECT_EQ((pc::Peek(kBda, 0x87) >> 5) & 3, code);
  }
}

TEST(BiosVideo, FontLoadsMoveRowsHeightRegenAndVectorTogether) {
  struct Case {
    Adapter adapter;
    uint8_t mode;
    // In text modes the rows are the scan lines divided by the character height: 400 / 8 = 50,
    // stored as 49, and 350 / 8 = 43, stored as 42. The page size follows, 50 rows of 160 bytes
    // being 1F40h and rounded up to 2000h. In graphics modes BL picks the rows: 0 takes them from
    // DL, 2 means 25 and 3 means 43.
    uint16_t ax, bx, dx;
    uint8_t rows_less_one, cell;
    uint16_t regen;
  } cases[] = {
      {Adapter::Vga, 0x03, 0x1112, 0, 0, 49, 8, 0x2000},
      {Adapter::Vga, 0x03, 0x1111, 0, 0, 27, 14, 0x1200},
      {Adapter::Ega, 0x03, 0x1112, 0, 0, 42, 8, 0x1B00},
      {Adapter::Vga, 0x12, 0x1123, 0x0000, 60, 59, 8, 0xA000},
      {Adapter::Vga, 0x12, 0x1123, 0x0000, 0, 59, 8, 0xA000},
      {Adapter::Vga, 0x10, 0x1123, 0x0003, 0, 42, 8, 0x8000},
      {Adapter::Ega, 0x10, 0x1122, 0x0002, 0, 24, 14, 0x8000},
      {Adapter::Vga, 0x12, 0x1124, 0x0002, 0, 24, 16, 0xA000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.ax << " in mode " << int(c.mode));
    PowerOn(c.adapter);
    // The mode has to come first, because a mode set loads its own font and would undo the change.
    Video(c.mode);
    Video(c.ax, c.bx, 0, c.dx);
    EXPECT_EQ(pc::Peek(kBda, 0x84), c.rows_less_one);
    EXPECT_EQ(pc::PeekW(kBda, 0x85), c.cell);
    EXPECT_EQ(pc::PeekW(kBda, 0x4C), c.regen);
    // BH = 1 asks for the INT 43h pointer. The call returns the character height in CX and the
    // rows less one in DL, so both can be checked against the data area.
    Regs r = Video(0x1130, 0x0100);  // the INT 43h pointer
    EXPECT_EQ((FarPtr{r.es, r.bp}), pc::GetVector(0x43));
    EXPECT_EQ(r.cx, c.cell);
    EXPECT_EQ(r.dl, c.rows_less_one);
    const uint8_t* rom = pc::RomFont(c.cell);
    for (int y = 0; y < c.cell; ++y) ASSERT_EQ(pc::Peek(r.es, uint16_t(r.bp + 'A' * c.cell + y)), rom['A' * c.cell + y]);
  }
}

TEST(BiosVideo, TextFontLoadRestoresTwentyFiveLines) {
  PowerOn(Adapter::Vga);
  Video(0x1112);
  Video(0x1114);
  EXPECT_EQ(pc::Peek(kBda, 0x84), 24);
  EXPECT_EQ(pc::PeekW(kBda, 0x85), 16);
  EXPECT_EQ(pc::PeekW(kBda, 0x4C), 0x1000);
  // The 60-line count also governs teletype scrolling in graphics modes.
  Video(0x12);
  Video(0x1123, 0, 0, 60);
  // A line feed on row 59 has to scroll and leave the cursor there. If the row count were ignored,
  // the cursor would move on to row 60.
  pc::PokeW(kBda, 0x50, 0x3B00);  // row 59
  Video(0x0E0A);
  EXPECT_EQ(pc::PeekW(kBda, 0x50) >> 8, 59);
}

TEST(BiosVideo, FontPointerQuery) {
  struct Case {
    Adapter adapter;
    uint8_t bh;
    int height;  // 0: not answered
  } cases[] = {{Adapter::Vga, 2, 14}, {Adapter::Vga, 3, 8}, {Adapter::Vga, 6, 16}, {Adapter::Ega, 2, 14},
               {Adapter::Ega, 6, 0}, {Adapter::Cga, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.adapter) << " BH=" << int(c.bh));
    PowerOn(c.adapter);
    // Video cannot pass ES and BP, so the registers are filled by hand. The patterns in them show
    // when a card does not know the font asked for.
    Regs in;
    in.ax = 0x1130;
    in.bh = c.bh;
    in.es = 0x1111;
    in.bp = 0x2222;
    pc::Int(0x10, in);
    if (!c.height) {
      EXPECT_EQ(in.es, 0x1111);
      EXPECT_EQ(in.bp, 0x2222);
      continue;
    }
    EXPECT_EQ(in.es, 0xF000);
    EXPECT_GE(in.bp, 0x8000);  // above the native handler stubs
    // CX reports the character height now in use on the screen, not the height of the font asked
    // for.
    EXPECT_EQ(in.cx, pc::PeekW(kBda, 0x85));
    const uint8_t* rom = pc::RomFont(c.height);
    for (int i = 0; i < 256 * c.height; ++i)
      ASSERT_EQ(pc::Peek(in.es, uint16_t(in.bp + i)), rom[i]) << "byte " << i;
  }
  // The upper half of the 8x8 set serves INT 1Fh.
  PowerOn(Adapter::Vga);
  // BH = 4 asks for this half, whose first byte belongs to character 128, at 128 * 8 in the full
  // set.
  Regs upper = Video(0x1130, 0x0400);
  EXPECT_EQ((FarPtr{upper.es, upper.bp}), pc::GetVector(0x1F));
  EXPECT_EQ(pc::Peek(upper.es, upper.bp), pc::RomFont(8)[128 * 8]);
}

TEST(BiosVideo, PaletteChangesAreRecordedOnlyWhenTheSaveAreaIsSet) {
  PowerOn(Adapter::Vga);
  // The ROM table's second entry is empty: nothing is written anywhere,
  // least of all through a null pointer into the interrupt table.
  FarPtr rom = pc::PeekFar(kBda, 0xA8);
  EXPECT_EQ(pc::PeekFar(rom.seg, uint16_t(rom.off + 4)), FarPtr{});
  // A palette record is 17 bytes, so one written through a null pointer would fall within these
  // first 64 bytes of memory.
  std::vector<uint8_t> ivt(64), after(64);
  pc::ReadBlock(0, 0, ivt);
  Video(0x1000, 0x3F03);
  Video(0x0012);
  pc::ReadBlock(0, 0, after);
  EXPECT_EQ(ivt, after);

  InstallSaveArea();
  Video(0x0012);
  EXPECT_EQ(Area(), kEgaPalette);
  Video(0x1000, 0x2A03);  // register 3 := 2Ah
  auto expect = kEgaPalette;
  expect[3] = 0x2A;
  EXPECT_EQ(Area(), expect);
  // The overscan colour comes in BH and is recorded as the 17th byte, after the 16 registers.
  Video(0x1001, 0x0500);  // overscan
  expect[16] = 5;
  EXPECT_EQ(Area(), expect);
  std::array<uint8_t, 17> all;
  // The values run down from 3Fh to 2Fh, no two alike, so a byte stored in the wrong place is
  // noticed.
  for (int i = 0; i < 17; ++i) all[i] = uint8_t(0x3F - i);
  pc::WriteBlock(0x2000, 0x10, all);
  Regs r;
  r.ax = 0x1002;
  r.es = 0x2000;
  r.dx = 0x10;
  pc::Int(0x10, r);
  EXPECT_EQ(Area(), all);

  // The pointer is read afresh on every call.
  InstallSaveArea(0x3200, 0x3300);
  Video(0x1000, 0x0101);
  // The second area receives the change, while the first keeps the 3Eh from the full palette load.
  EXPECT_EQ(Area(0x3300)[1], 1);
  EXPECT_EQ(Area()[1], all[1]);
}

TEST(BiosVideo, EgaHasPaletteRegistersButNoDacCalls) {
  PowerOn(Adapter::Ega);
  InstallSaveArea();
  Video(0x1000, 0x1502);
  EXPECT_EQ(Area()[2], 0x15);
  // Reading a DAC register would replace CX and DH; on an EGA the patterns must come back
  // unchanged.
  Regs r = Video(0x1015, 0x0001, 0x7777, 0x7777);
  EXPECT_EQ(r.cx, 0x7777);
  EXPECT_EQ(r.dx, 0x7777);
  EXPECT_EQ(Video(0x1007, 0x5501).bh, 0x55);  // no read-back on an EGA
}

TEST(BiosVideo, DefaultDacFollowsTheMode) {
  // In mode 12h the low three bits of an index give blue, green and red at 42, and the next three
  // add 21 to each in the same order. 14h is red plus the weak green, so 42, 21, 0; 3Ch is red 42
  // + 21 with weak green and blue, so 63, 21, 21.
  struct Case {
    uint8_t mode;
    int index;
    std::array<uint8_t, 3> rgb;
  } cases[] = {
      {0x12, 0x00, {0, 0, 0}},    {0x12, 0x14, {42, 21, 0}},  {0x12, 0x07, {42, 42, 42}},
      {0x12, 0x38, {21, 21, 21}}, {0x12, 0x3F, {63, 63, 63}}, {0x12, 0x06, {42, 42, 0}},
      {0x03, 0x3C, {63, 21, 21}}, {0x0D, 0x06, {42, 21, 0}},  {0x0D, 0x10, {21, 21, 21}},
      {0x0D, 0x16, {63, 63, 21}}, {0x13, 0x06, {42, 21, 0}},  {0x13, 0x0F, {63, 63, 63}},
      {0x13, 0x10, {0, 0, 0}},    {0x13, 0x1F, {63, 63, 63}}, {0x13, 0x20, {0, 0, 63}},
      {0x13, 0x28, {63, 0, 0}},   {0x13, 0x30, {0, 63, 0}},   {0x13, 0x68, {0, 0, 28}},
      {0x13, 0xF8, {0, 0, 0}},    {0x07, 0x08, {42, 42, 42}}, {0x07, 0x18, {63, 63, 63}},
  };
  PowerOn(Adapter::Vga);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " DAC " << c.index);
    Video(c.mode);
    std::array<uint8_t, 3> rgb;
    // The colours are worked out from the current mode's description, so the mode has to be set
    // first.
    pc::DefaultDac(*pc::Bv().spec, c.index, rgb.data());
    EXPECT_EQ(rgb, c.rgb);
  }
}

// Reads a character and its attribute from an 80-column text page; pages lie 1000h bytes apart.
// The attribute is the high byte, so 1E41h is an A in 1Eh.
uint16_t Cell(int row, int col, int page = 0) {
  return pc::PeekW(0xB800, uint16_t(page * 0x1000 + (row * 80 + col) * 2));
}

TEST(BiosVideo, TeletypeWritesWrapsAndScrolls) {
  PowerOn(Adapter::Vga);
  pc::PokeW(0xB800, 0, 0x1E00);  // attribute 1Eh at the first cell is kept
  for (char ch : std::string("AB\r\nC")) Video(uint16_t(0x0E00 | uint8_t(ch)));
  EXPECT_EQ(Cell(0, 0), 0x1E41);
  EXPECT_EQ(Cell(0, 1), 0x0742);
  EXPECT_EQ(Cell(1, 0), 0x0743);
  // A cursor word has the row in its high byte and the column in the low one: 0101h is row 1,
  // column 1, after the C.
  EXPECT_EQ(pc::PeekW(kBda, 0x50), 0x0101);
  Video(0x0E08);
  Video(0x0E08);
  Video(0x0E08);  // backspace stops at column 0
  EXPECT_EQ(pc::PeekW(kBda, 0x50), 0x0100);

  // Column 80 wraps to the next row; leaving row 24 scrolls the screen up
  // and the new row takes the attribute under the cursor.
  Video(0x0200, 0, 0, 0x184F);
  pc::PokeW(0xB800, uint16_t(24 * 80 * 2), 0x4F20);
  Video(0x0E5A);
  // The Z was written on row 24 and moved up with the scroll, keeping the attribute of its cell.
  EXPECT_EQ(Cell(23, 79), 0x075A);
  EXPECT_EQ(Cell(23, 0), 0x4F20);
  EXPECT_EQ(Cell(0, 0), 0x0743);  // row 1 moved up
  EXPECT_EQ(Cell(24, 0), 0x4F20);
  EXPECT_EQ(Cell(24, 79), 0x4F20);
  EXPECT_EQ(pc::PeekW(kBda, 0x50), 0x1800);
}

TEST(BiosVideo, ScrollWindowsAndCharacterCalls) {
  PowerOn(Adapter::Vga);
  // Byte 20 of a row is column 10, so the rows carry the letters a to y from top to bottom.
  for (int row = 0; row < 25; ++row) pc::PokeW(0xB800, uint16_t(row * 160 + 20), uint16_t(0x0700 | ('a' + row)));
  // CX and DX hold the window's corners as row and column. Scrolling by 2 brings the e of row 4 to
  // row 2 and leaves rows 6 and 7 blank in attribute 1Fh, while row 8, outside the window, keeps
  // its i.
  Video(0x0602, 0x1F00, 0x0205, 0x0714);  // rows 2-7, columns 5-20 up by 2
  EXPECT_EQ(Cell(2, 10), 0x0700 | 'e');
  EXPECT_EQ(Cell(5, 10), 0x0700 | 'h');
  EXPECT_EQ(Cell(6, 10), 0x1F20);
  EXPECT_EQ(Cell(7, 10), 0x1F20);
  EXPECT_EQ(Cell(8, 10), 0x0700 | 'i');
  Video(0x0701, 0x2000, 0x0000, 0xFFFF);  // a window past the screen is clipped
  EXPECT_EQ(Cell(0, 0), 0x2020);
  EXPECT_EQ(Cell(1, 10), 0x0700 | 'a');
  EXPECT_EQ(Cell(24, 10), 0x0700 | 'x');
  Video(0x0600, 0x3000, 0x0000, 0x184F);  // lines 0 clears
  EXPECT_EQ(Cell(12, 40), 0x3020);

  Video(0x0200, 0x0000, 0, 0x0A4E);
  // The four copies fill columns 78 and 79 and go on into columns 0 and 1 of the next row. The
  // cursor stays at column 78, so the calls that follow work on the first of them.
  Video(0x0958, 0x0071, 4);  // four cells from row 10 column 78
  EXPECT_EQ(Cell(10, 78), 0x7158);
  EXPECT_EQ(Cell(11, 1), 0x7158);
  EXPECT_EQ(Cell(11, 2), 0x3020);
  Video(0x0A59, 0x0000, 1);  // character only
  EXPECT_EQ(Cell(10, 78), 0x7159);
  EXPECT_EQ(Video(0x0800).ax, 0x7159);
}

TEST(BiosVideo, CursorPerPageAndActivePage) {
  PowerOn(Adapter::Vga);
  // BH names the page: row 12, column 34 on page 2. Page 0 gets another position to show that the
  // two are kept apart.
  Video(0x0200, 0x0200, 0, 0x0C22);
  Video(0x0200, 0x0000, 0, 0x0102);
  EXPECT_EQ(Video(0x0300, 0x0200).dx, 0x0C22);
  EXPECT_EQ(Video(0x0300, 0x0000).dx, 0x0102);
  Video(0x0100, 0, 0x2000);  // hidden cursor shape is kept as asked
  EXPECT_EQ(Video(0x0300).cx, 0x2000);
  EXPECT_EQ(pc::PeekW(kBda, 0x60), 0x2000);
  Video(0x0502);
  EXPECT_EQ(pc::Peek(kBda, 0x62), 2);
  // The start of page 2 is twice the 1000h bytes of a page.
  EXPECT_EQ(pc::PeekW(kBda, 0x4E), 0x2000);
  EXPECT_EQ(Video(0x0F00).bh, 2);
  Video(0x0E41);  // teletype goes to the active page
  EXPECT_EQ(Cell(12, 34, 2) & 0xFF, 'A');
  // A page the mode does not have must leave the active one alone.
  Video(0x0509);  // no page 9
  EXPECT_EQ(pc::Peek(kBda, 0x62), 2);
}

TEST(BiosVideo, CgaAndTwoFiftySixColourGraphics) {
  PowerOn(Adapter::Vga);
  Video(0x04);
  Video(0x0C03, 0, 5, 3);  // colour 3 at (5, 3): odd row, second bank
  // Row 3 is the second line of the odd bank at 2000h, so it starts 80 bytes in. At four pixels a
  // byte, pixel 5 is the second pixel of byte 1, which puts colour 3 in bits 5 and 4.
  EXPECT_EQ(pc::Peek(0xB800, 0x2000 + 1 * 80 + 1), 0x03 << 4);
  EXPECT_EQ(Video(0x0D00, 0, 5, 3).al, 3);
  // Bit 7 of the colour asks for XOR: 3 ^ 2 leaves 1.
  Video(0x0C82, 0, 5, 3);  // XOR 2
  EXPECT_EQ(Video(0x0D00, 0, 5, 3).al, 1);
  EXPECT_EQ(Video(0x0D00, 0, 320, 3).al, 0);  // off the screen

  Video(0x06);
  Video(0x0200, 0, 0, 0x0001);
  Video(0x0941, 0x0001, 1);
  const uint8_t* font = pc::RomFont(8);
  // Character lines alternate between the even and the odd bank, and a step of 80 bytes comes
  // after each pair.
  for (int y = 0; y < 8; ++y)
    EXPECT_EQ(pc::Peek(0xB800, uint16_t((y & 1) * 0x2000 + (y / 2) * 80 + 1)), font['A' * 8 + y]);
  // Graphics memory holds no character codes, so the BIOS has to find the A by comparing the
  // cell's pixels with the font.
  EXPECT_EQ(Video(0x0800).al, 'A');

  Video(0x13);
  Video(0x0200, 0, 0, 0x0102);  // row 1, column 2
  Video(0x0E42, 0x002C);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = font['B' * 8 + y] & (0x80 >> x);
      ASSERT_EQ(pc::Peek(0xA000, uint16_t((8 + y) * 320 + 16 + x)), on ? 0x2C : 0);
    }
  EXPECT_EQ(pc::PeekW(kBda, 0x50), 0x0103);
}

TEST(RomFonts, GlyphsHaveThePcForms) {
  for (int h : {8, 14, 16}) {
    SCOPED_TRACE(h);
    const uint8_t* f = pc::RomFont(h);
    auto glyph = [&](int code) { return std::span<const uint8_t>(f + code * h, size_t(h)); };
    auto same = [](std::span<const uint8_t> a, std::span<const uint8_t> b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    for (uint8_t b : glyph(219)) EXPECT_EQ(b, 0xFF);
    for (uint8_t b : glyph(255)) EXPECT_EQ(b, 0x00);
    for (uint8_t b : glyph(32)) EXPECT_EQ(b, 0x00);
    int lines = 0, other = 0;
    // Rows are sorted into full, partly lit and blank. The horizontal line must be one full row
    // and nothing else, so that it joins with its neighbours.
    for (uint8_t b : glyph(196)) b == 0xFF ? ++lines : b ? ++other : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(other, 0);
    // A vertical line is the same in every row, so it joins across rows,
    // and the cross lies on the horizontal line's row and the vertical's columns.
    auto vert = glyph(179), cross = glyph(197), horz = glyph(196);
    for (int y = 0; y < h; ++y) {
      EXPECT_EQ(vert[y], vert[0]);
      EXPECT_EQ(cross[y], uint8_t(vert[y] | horz[y]));
    }
    auto light = glyph(176), dark = glyph(178);
    for (int y = 0; y < h; ++y) {
      // A shade needs both lit and dark pixels in each row; a solid or an empty row would not look
      // like a shade.
      EXPECT_NE(light[y], 0);
      EXPECT_NE(light[y], 0xFF);
      EXPECT_EQ(uint8_t(light[y] & dark[y]), 0) << "shades 176 and 178 are complements";
    }
    EXPECT_FALSE(same(glyph('A'), glyph(0)));
    EXPECT_FALSE(same(glyph('A'), glyph('B')));
    int lit = 0;
    for (uint8_t b : glyph(1)) lit += b != 0;  // the smiley is drawn
    // More than half of the rows must have a lit pixel, which an empty or nearly empty glyph would
    // fail.
    EXPECT_GT(lit, h / 2);
  }
}

}  // namespace

namespace {

// With the adapter in place: what the BIOS programs reaches the hardware.
TEST(BiosVideoHardware, ModeSetProgramsTheAdapter) {
  struct Case {
    uint8_t mode;
    std::array<uint8_t, 17> palette;
    int dac_index;
    std::array<uint8_t, 3> rgb;
  } cases[] = {{0x03, kEgaPalette, 0x14, {42, 21, 0}}, {0x12, kEgaPalette, 0x3F, {63, 63, 63}},
               {0x0D, kCgaPalette, 0x16, {63, 63, 21}}, {0x13, kIdentity, 0x20, {0, 0, 63}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    PowerOn(Adapter::Vga);
    Video(c.mode);
    EXPECT_EQ(pc::VgaMode().mode, c.mode);
    // Here the registers are read from the adapter itself, not from the save area, including the
    // overscan as number 16.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(pc::VgaPaletteReg(i), c.palette[i]) << i;
    Regs r = Video(0x1015, uint16_t(c.dac_index));
    // The DAC read returns red in DH, green in CH and blue in CL.
    EXPECT_EQ((std::array<uint8_t, 3>{r.dh, r.ch, r.cl}), c.rgb);
    EXPECT_EQ(Video(0x1007, 0x0006).bh, c.palette[6]);
  }
}

TEST(BiosVideoHardware, PlanarPixelsAndGlyphs) {
  PowerOn(Adapter::Vga);
  Video(0x12);
  Video(0x0C0A, 0, 33, 7);
  EXPECT_EQ(Video(0x0D00, 0, 33, 7).al, 0x0A);
  // Pixel 33 is the second bit of byte 4, so 40h. Colour 0Ah has bits 1 and 3 set, so plane 1
  // holds the pixel and plane 0 does not.
  EXPECT_EQ(pc::VgaPlaneByte(1, 7 * 80 + 4), 0x80 >> 1);
  EXPECT_EQ(pc::VgaPlaneByte(0, 7 * 80 + 4), 0);
  // 0Ah XOR 3 is 09h. The pixel to its left shares the byte and must stay 0.
  Video(0x0C83, 0, 33, 7);  // XOR 3
  EXPECT_EQ(Video(0x0D00, 0, 33, 7).al, 0x09);
  EXPECT_EQ(Video(0x0D00, 0, 32, 7).al, 0);

  Video(0x0200, 0, 0, 0x0201);  // row 2, column 1
  Video(0x0941, 0x000E, 1);
  const uint8_t* font = pc::RomFont(16);
  for (int y = 0; y < 16; ++y) {
    uint16_t at = uint16_t((32 + y) * 80 + 1);
    EXPECT_EQ(pc::VgaPlaneByte(0, at), 0);
    EXPECT_EQ(pc::VgaPlaneByte(1, at), font['A' * 16 + y]);
    EXPECT_EQ(pc::VgaPlaneByte(3, at), font['A' * 16 + y]);
  }
  EXPECT_EQ(Video(0x0800).al, 'A');
  // A scroll moves the glyph up one text row.
  Video(0x0601, 0, 0, 0x1D4F);
  EXPECT_EQ(pc::VgaPlaneByte(1, uint16_t((16 + 5) * 80 + 1)), font['A' * 16 + 5]);
  EXPECT_EQ(pc::VgaPlaneByte(1, uint16_t((32 + 5) * 80 + 1)), 0);
}

}  // namespace
