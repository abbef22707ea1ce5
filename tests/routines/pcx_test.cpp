// PCX screen files: header and run-length bytes of the writers, the area
// writer's realignment, decoding into pages, the reader's checks of
// everything a file says, and no handle or half-written file left behind.
#include "routines/pcx.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "planar_fixture.h"
#include "platform/dos_files.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace {

namespace fs = std::filesystem;
using namespace planartest;
using namespace routines;
using Bytes = std::vector<uint8_t>;

// Files live in a temporary directory that serves as drive C:, so a test can write one through the
// routines and read its bytes directly, or the other way round.
class Pcx : public testmachine::TempMachine {
 protected:
  void SetUp() override {
    // The base class comes first: the mode can only be set once the machine is ready.
    TempMachine::SetUp();
    BiosMode(0x12);
  }
  Bytes Get(const std::string& name) {
    std::string s = GetFile(c_ / name);
    return Bytes(s.begin(), s.end());
  }
  void Put(const std::string& name, const Bytes& b) { PutFile(c_ / name, std::string(b.begin(), b.end())); }
  // Counts what the writers left in the directory, apart from PROBE. A forgotten temporary file
  // would raise the number.
  size_t FileCount() {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(c_)) n += e.path().filename() != "PROBE";
    return n;
  }
};

// Reads a word stored low byte first. The caller must make sure that both bytes exist.
int Word(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// A header as the writers make it, for files built by hand.
Bytes Header(int w, int h, int planes, int bpl) {
  // The minimum corner stays 0, so the maximum is the size less one: 16 by 3 pixels store 15 and
  // 2. Of the bytes per line only the low byte is written, which limits `bpl` to 255.
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = 1;
  b[8] = uint8_t(w - 1);
  b[9] = uint8_t((w - 1) >> 8);
  b[10] = uint8_t(h - 1);
  b[11] = uint8_t((h - 1) >> 8);
  b[65] = uint8_t(planes);
  b[66] = uint8_t(bpl);
  return b;
}

// A count byte is C0h plus a length of at most 63, so 80 zeros become runs of 63 and 17: FF 00 D1
// 00. A single byte below C0h stands for itself; from C0h up it would look like a count and needs
// a run of one, as in C1 C5.
TEST(PcxEncode, RunLengthTable) {
  struct Case {
    Bytes line, want;
  } cases[] = {
      {Bytes(80, 0x00), {0xFF, 0x00, 0xD1, 0x00}},
      {{0xC5}, {0xC1, 0xC5}},
      {{0xC5, 0xC5}, {0xC2, 0xC5}},
      {{0xBF}, {0xBF}},
      {{0xC0}, {0xC1, 0xC0}},
      {Bytes(63, 0x07), {0xFF, 0x07}},
      {Bytes(64, 0x07), {0xFF, 0x07, 0x07}},
      {Bytes(65, 0xE0), {0xFF, 0xE0, 0xC2, 0xE0}},
      {Bytes(126, 0xAA), {0xFF, 0xAA, 0xFF, 0xAA}},
      {{0x01, 0x02, 0x02, 0xFF}, {0x01, 0xC2, 0x02, 0xC1, 0xFF}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Bytes out;
    EncodePcxLine(c.line, out);
    EXPECT_EQ(out, c.want) << "line of " << c.line.size();
  }
}

TEST_F(Pcx, BlackVgaScreenBytes) {
  ASSERT_EQ(SavePcxScreen("C:\\BLACK.PCX"), 0);
  Bytes f = Get("BLACK.PCX");
  // A black plane line packs into 4 bytes, so the file has 128 + 480 * 4 * 4 = 7808.
  ASSERT_EQ(f.size(), 7808u);
  EXPECT_EQ(f[0], 0x0A);
  EXPECT_EQ(f[1], 5);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[3], 1);
  EXPECT_EQ(Word(f, 4), 0);
  EXPECT_EQ(Word(f, 6), 0);
  EXPECT_EQ(Word(f, 8), 639);
  EXPECT_EQ(Word(f, 10), 479);
  EXPECT_EQ(Word(f, 12), 640);
  EXPECT_EQ(Word(f, 14), 480);
  for (int i = 0; i < 16; ++i) {
    uint8_t r, g, b;
    // A colour goes through two tables: the palette register names a DAC entry, which holds the
    // levels. DAC levels have 6 bits, hence the factor of 4, and the brightest stored value is
    // 252.
    pc::VgaDac(pc::VgaPaletteReg(i), r, g, b);
    EXPECT_EQ(f[size_t(16 + 3 * i)], r * 4);
    EXPECT_EQ(f[size_t(17 + 3 * i)], g * 4);
    EXPECT_EQ(f[size_t(18 + 3 * i)], b * 4);
  }
  EXPECT_EQ(f[64], 0);
  EXPECT_EQ(f[65], 4);
  EXPECT_EQ(Word(f, 66), 80);
  for (size_t i = 68; i < 128; ++i) EXPECT_EQ(f[i], 0) << i;
  // Each step of 4 bytes is one plane line of 80 zeros.
  for (size_t i = 128; i < f.size(); i += 4) {
    ASSERT_EQ(f[i], 0xFF);
    ASSERT_EQ(f[i + 1], 0x00);
    ASSERT_EQ(f[i + 2], 0xD1);
    ASSERT_EQ(f[i + 3], 0x00);
  }
}

TEST_F(Pcx, BlackEgaScreenBytes) {
  BiosMode(0x10);
  ASSERT_EQ(SavePcxScreen("C:\\EGA.PCX"), 0);
  Bytes f = Get("EGA.PCX");
  // 350 rows of 4 plane lines at 4 bytes each, plus the header: 128 + 5600.
  ASSERT_EQ(f.size(), 5728u);
  EXPECT_EQ(Word(f, 10), 349);
  EXPECT_EQ(Word(f, 14), 350);
  // In mode 10h the file must hold these fixed levels. FFh could not come from a DAC level times
  // 4, which ends at 252, so the two modes need separate palette code.
  const uint8_t table[16][3] = {{0, 0, 0},          {0, 0, 0xAA},       {0, 0xAA, 0},       {0, 0xAA, 0xAA},
                                {0xAA, 0, 0},       {0xAA, 0, 0xAA},    {0xAA, 0x55, 0},    {0xAA, 0xAA, 0xAA},
                                {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                                {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(f[size_t(16 + 3 * i + c)], table[i][c]);
}

TEST_F(Pcx, PlaneLinesAreEncodedOneByOne) {
  // Row 0: plane 0 ends in C5h, plane 1 starts with C5h: no run joins them.
  SeqWrite(2, 1);
  pc::Poke(0xA000, 79, 0xC5);
  SeqWrite(2, 2);
  pc::Poke(0xA000, 0, 0xC5);
  // All planes are enabled again before the save.
  SeqWrite(2, 0x0F);
  ASSERT_EQ(SavePcxScreen("C:\\ONE.PCX"), 0);
  Bytes f = Get("ONE.PCX");
  // Plane 0 has 79 zeros, as 63 + 16, and then C5h; plane 1 has C5h and then 79 zeros. Joined
  // across the border, the two C5h bytes would have become one run, C2 C5.
  Bytes want = {0xFF, 0x00, 0xD0, 0x00, 0xC1, 0xC5, 0xC1, 0xC5, 0xFF, 0x00, 0xD0, 0x00};
  EXPECT_EQ(Bytes(f.begin() + 128, f.begin() + 128 + long(want.size())), want);
}

TEST_F(Pcx, ScreensDecodeIntoPageOne) {
  // EGA: the whole 350-row picture fits behind the screen.
  BiosMode(0x10);
  // 28000 bytes are 80 * 350, which fits into the 32768 bytes of page 1.
  Scribble(28000, 7);
  Planes shown = Snapshot();
  ASSERT_EQ(SavePcxScreen("C:\\EGA.PCX"), 0);
  // Page 1 is filled with a marker so that bytes written behind the picture can be seen.
  for (int p = 0; p < 4; ++p) {
    SeqWrite(2, uint8_t(1 << p));
    // The counter is wider than the 16-bit offset, which could not reach the end value 10000h and
    // would loop for ever.
    for (uint32_t i = 0x8000; i < 0x10000; ++i) pc::Poke(0xA000, uint16_t(i), 0x5A);
  }
  SeqWrite(2, 0x0F);
  // The buffer takes 68 bytes of header and 768 of palette, 836 in all.
  std::string h(836, ' ');
  // OpenPcxFile returns -1 for success and 0 for failure, while the writers return 0 for success
  // and -1 for failure.
  ASSERT_EQ(OpenPcxFile("C:\\EGA.PCX", h), -1);
  Bytes file = Get("EGA.PCX");
  EXPECT_EQ(h.substr(0, 68), std::string(file.begin(), file.begin() + 68));
  DecodePcxToPage(1);
  for (int p = 0; p < 4; ++p) {
    for (uint32_t i = 0; i < 28000; ++i)
      ASSERT_EQ(pc::VgaPlaneByte(p, uint16_t(0x8000 + i)), shown[size_t(p) * 0x10000 + i]) << p << " " << i;
    EXPECT_EQ(pc::VgaPlaneByte(p, 0x8000 + 28000), 0x5A);
  }
  // DOS gives out the lowest free handle, and 0 to 4 are the standard ones. Getting 5 means that
  // the decoder has closed its file.
  EXPECT_EQ(FreeHandle(), 5);

  // VGA: decoded into a cleared page 0 it is the screen again; into page 1
  // the rows that pass the end of video memory are dropped.
  BiosMode(0x12);
  Scribble(38400, 8);
  shown = Snapshot();
  ASSERT_EQ(SavePcxScreen("C:\\VGA.PCX"), 0);
  FillRectG(0, 0, 639, 479, 0);
  ASSERT_EQ(OpenPcxFile("C:\\VGA.PCX", h), -1);
  DecodePcxToPage(0);
  for (int p = 0; p < 4; ++p)
    for (uint32_t i = 0; i < 38400; ++i)
      ASSERT_EQ(pc::VgaPlaneByte(p, uint16_t(i)), shown[size_t(p) * 0x10000 + i]);
  // Decoding closed the file, so it is opened again for the second page. Page 1 has room for 32768
  // of the picture's 38400 bytes a plane, which ends inside row 409.
  ASSERT_EQ(OpenPcxFile("C:\\VGA.PCX", h), -1);
  DecodePcxToPage(1);
  for (int p = 0; p < 4; ++p) {
    for (uint32_t i = 0; i < 0x8000; ++i)
      ASSERT_EQ(pc::VgaPlaneByte(p, uint16_t(0x8000 + i)), shown[size_t(p) * 0x10000 + i]);
    for (uint32_t i = 0; i < 0x8000; ++i)   // a wrap would have hit page 0
      ASSERT_EQ(pc::VgaPlaneByte(p, uint16_t(i)), shown[size_t(p) * 0x10000 + i]);
  }
  EXPECT_EQ(FreeHandle(), 5);
}

TEST_F(Pcx, AreaHeaderAndRealignment) {
  Scribble(38400, 3);
  Planes shown = Snapshot();
  // The right and bottom bounds are not part of the area: 13 to 29 is 16 pixels and 40 to 52 is 12
  // rows.
  ASSERT_EQ(SavePcxArea("C:\\AREA.PCX", 13, 40, 29, 52), 0);
  Bytes f = Get("AREA.PCX");
  EXPECT_EQ(Word(f, 8), 15);
  EXPECT_EQ(Word(f, 10), 11);
  EXPECT_EQ(Word(f, 12), 16);
  EXPECT_EQ(Word(f, 14), 12);
  // A line takes w / 8 + 1 bytes, so 16 pixels need 3, the last of them only padding.
  EXPECT_EQ(Word(f, 66), 3);
  FillRectG(0, 0, 639, 479, 0);
  std::string h(836, '\0');
  ASSERT_EQ(OpenPcxFile("C:\\AREA.PCX", h), -1);
  // The origin is a row and a byte column that counts from 1, so the picture starts at x = 0.
  // Pixel 13 of the source must come back as pixel 0.
  SetPcxOrigin(100, 1);
  DecodePcxToPage(0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Pixel(x, 100 + y), PixelIn(shown, 13 + x, 40 + y)) << x << "," << y;
  // The padding byte of a line must not be drawn, nor a row below the picture.
  EXPECT_EQ(Lit(16, 100, 639, 111), PixelSet{});
  EXPECT_EQ(Lit(0, 112, 639, 130), PixelSet{});
}

TEST_F(Pcx, WidthNotAMultipleOf8KeepsPixelsToTheRight) {
  Scribble(38400, 4);
  Planes shown = Snapshot();
  ASSERT_EQ(SavePcxArea("C:\\ODD.PCX", 0, 0, 13, 3), 0);
  // A background in colour 9 shows whether pixels beside the picture survive.
  FillRectG(0, 200, 639, 210, 9);
  std::string h(900, '\0');
  ASSERT_EQ(OpenPcxFile("C:\\ODD.PCX", h), -1);
  SetPcxOrigin(200, 1);
  DecodePcxToPage(0);
  // The picture ends inside its second byte: pixels 13 to 15 share that byte with it and must keep
  // colour 9.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(Pixel(x, 200 + y), x < 13 ? PixelIn(shown, x, y) : 9) << x;
}

TEST_F(Pcx, RunAcrossPlaneLines) {
  // 16 pixels, 2 bytes a plane line, 4 planes: one run of 8 fills the row.
  Bytes f = Header(16, 2, 4, 2);
  // C8 AA fills the 8 bytes of row 0, so the even pixels are set in all four planes. In row 1, C3
  // 0F covers plane 0 and half of plane 1, and C5 F0 the rest.
  for (uint8_t b : {0xC8, 0xAA, 0xC3, 0x0F, 0xC5, 0xF0}) f.push_back(b);
  Put("RUN.PCX", f);
  std::string h(836, '\0');
  ASSERT_EQ(OpenPcxFile("C:\\RUN.PCX", h), -1);
  DecodePcxToPage(0);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Pixel(x, 0), x % 2 ? 0 : 15);
  // Row 1: a run of 3 (plane 0 and the first byte of plane 1), then a run of 5.
  for (int x = 0; x < 16; ++x) {
    int c = 0;
    int bit = 7 - (x & 7);
    uint8_t planes[4][2] = {{0x0F, 0x0F}, {0x0F, 0xF0}, {0xF0, 0xF0}, {0xF0, 0xF0}};
    // Gathers one bit from each plane into a colour. Pixel 0 has planes 2 and 3 set and gives 12;
    // pixel 4 has planes 0 and 1 and gives 3.
    for (int p = 0; p < 4; ++p) c |= ((planes[p][x / 8] >> bit) & 1) << p;
    EXPECT_EQ(Pixel(x, 1), c) << x;
  }
  EXPECT_EQ(FreeHandle(), 5);
}

TEST_F(Pcx, ReaderRejectsBadHeaders) {
  struct Case {
    const char* why;
    size_t at;
    int value;   // -1: cut the file to `at` bytes
  } cases[] = {
      {"manufacturer", 0, 0x0B}, {"encoding", 2, 0},      {"bits per pixel", 3, 4},
      {"no planes", 65, 0},      {"five planes", 65, 5},  {"Xmin above Xmax", 4, 200},
      {"Ymin above Ymax", 6, 9}, {"81 bytes a line", 66, 81}, {"width past the line", 66, 1},
      {"short header", 100, -1},
  };
  for (const Case& c : cases) {
    // The header is good before one field is changed, so a refusal can only come from that field.
    Bytes f = Header(16, 3, 4, 2);
    f.resize(200, 0);
    if (c.value < 0) f.resize(c.at);
    else f[c.at] = uint8_t(c.value);
    Put("BAD.PCX", f);
    std::string h(836, '\0');
    EXPECT_EQ(OpenPcxFile("C:\\BAD.PCX", h), 0) << c.why;
    // A refused file must be closed as well, or each bad header would cost the program a handle.
    EXPECT_EQ(FreeHandle(), 5) << c.why;
    DecodePcxToPage(0);   // nothing is open: nothing happens
  }
  Put("OK.PCX", Header(16, 3, 4, 2));
  // One byte short of the 836 needed: the buffer is refused although the file itself is good.
  std::string shorter(835, '\0');
  EXPECT_EQ(OpenPcxFile("C:\\OK.PCX", shorter), 0);
  EXPECT_EQ(FreeHandle(), 5);
  std::string h(836, '\0');
  EXPECT_EQ(OpenPcxFile("", h), 0);
  EXPECT_EQ(OpenPcxFile("C:\\MISSING.PCX", h), 0);
  EXPECT_EQ(OpenPcxFile("C:\\" + std::string(63, 'A'), h), 0);   // 66 characters
  EXPECT_EQ(FreeHandle(), 5);
}

TEST_F(Pcx, DecodeStopsAtEndOfFileAndInsideThePage) {
  Scribble(38400, 5);
  ASSERT_EQ(SavePcxScreen("C:\\FULL.PCX"), 0);
  Bytes f = Get("FULL.PCX");
  // Keeps the header and a third of the packed data, so the file ends in the middle of the
  // picture.
  f.resize(128 + (f.size() - 128) / 3);
  Put("CUT.PCX", f);
  FillRectG(0, 0, 639, 479, 6);
  std::string h(836, '\0');
  ASSERT_EQ(OpenPcxFile("C:\\CUT.PCX", h), -1);
  DecodePcxToPage(0);
  EXPECT_EQ(FreeHandle(), 5);
  EXPECT_EQ(Pixel(639, 479), 6);   // never reached
  // A picture placed near the right edge stays in its rows; one placed near
  // the bottom of page 1 stops at the end of video memory.
  Bytes g = Header(64, 2, 4, 8);
  // Two rows of 4 planes with 8 bytes each are 64 bytes, packed as 8 runs of 8.
  for (int i = 0; i < 8; ++i) g.push_back(0xC8), g.push_back(0xFF);
  Put("WIDE.PCX", g);
  FillRectG(0, 0, 639, 479, 0);
  ASSERT_EQ(OpenPcxFile("C:\\WIDE.PCX", h), -1);
  SetPcxOrigin(10, 78);
  DecodePcxToPage(0);
  // Column 78 is byte 77 of the row, so only 3 of the 8 bytes fit: 24 pixels in each of two rows.
  EXPECT_EQ(Lit(616, 10, 639, 11).size(), size_t(24 * 2));
  EXPECT_EQ(Lit(0, 0, 639, 479).size(), size_t(24 * 2));   // nothing spilled into the next rows
  ASSERT_EQ(OpenPcxFile("C:\\WIDE.PCX", h), -1);
  // The row starts at 32768 + 409 * 80 = 65488 and leaves 48 bytes, enough for the 8 of the first
  // line. The second row would start at 65568, past the end of the plane.
  SetPcxOrigin(409, 1);   // page 1 row 409 is the last whole row in the planes
  DecodePcxToPage(1);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::VgaPlaneByte(p, 0x8000 + 409 * 80), 0xFF);
  EXPECT_EQ(pc::VgaPlaneByte(0, 0), 0);
  EXPECT_EQ(FreeHandle(), 5);
}

TEST_F(Pcx, WritersRefuseAndNeverLeaveHalfFiles) {
  Scribble(38400, 6);
  ASSERT_EQ(SavePcxScreen("C:\\GOOD.PCX"), 0);
  Bytes good = Get("GOOD.PCX");
  // The path has 66 characters, the same length the reader refuses.
  EXPECT_EQ(SavePcxScreen("C:\\" + std::string(63, 'N')), -1);
  // 625 pixels are one too many; the 624 written at the end of this test are the widest area
  // taken.
  EXPECT_EQ(SavePcxArea("C:\\WIDE.PCX", 0, 0, 625, 10), -1);
  // The bounds are exclusive, so equal or reversed ones describe an empty area and are refused
  // before a file appears.
  EXPECT_EQ(SavePcxArea("C:\\ZERO.PCX", 10, 10, 10, 20), -1);
  EXPECT_EQ(SavePcxArea("C:\\ZERO.PCX", 10, 10, 20, 10), -1);
  EXPECT_EQ(SavePcxArea("C:\\ZERO.PCX", 20, 10, 10, 20), -1);
  EXPECT_EQ(FileCount(), 1u);
  // A disk that fills up half-way: -1, the old file intact, no temporary left.
  FillRectG(0, 0, 639, 479, 3);
  // 3000 bytes take the header and part of the rows, so the failure comes while writing, not when
  // the file is created.
  pc::dos::SetDriveRoom('C', 3000);
  EXPECT_EQ(SavePcxScreen("C:\\GOOD.PCX"), -1);
  pc::dos::SetDriveRoom('C', -1);
  // The old contents must survive a failed save, so a new picture may replace the file only once
  // it is complete.
  EXPECT_EQ(Get("GOOD.PCX"), good);
  EXPECT_EQ(FileCount(), 1u);
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected);
  EXPECT_EQ(SavePcxArea("C:\\GOOD.PCX", 0, 0, 100, 100), -1);
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::None);
  EXPECT_EQ(Get("GOOD.PCX"), good);
  EXPECT_EQ(FreeHandle(), 5);
  // A good write replaces the old file, and callers can patch its header.
  ASSERT_EQ(SavePcxScreen("GOOD.PCX"), 0);
  // The screen was filled with colour 3 after the first save, so the new file must differ.
  EXPECT_NE(Get("GOOD.PCX"), good);
  EXPECT_EQ(FileCount(), 1u);
  ASSERT_EQ(SavePcxArea("C:\\A.PCX", 0, 0, 624, 2), 0);
  EXPECT_EQ(Word(Get("A.PCX"), 66), 79);
}

TEST_F(Pcx, WritersLeaveTheErrorLatchAlone) {
  // An error code set beforehand must outlast both a successful save and a failed one; callers
  // learn of failure from the return value alone.
  SetErrorCode(53);
  ASSERT_EQ(SavePcxScreen("C:\\GOOD.PCX"), 0);
  EXPECT_EQ(WhichError(), 53);
  // 100 bytes do not even hold the header.
  pc::dos::SetDriveRoom('C', 100);
  EXPECT_EQ(SavePcxArea("C:\\GOOD.PCX", 0, 0, 600, 300), -1);
  pc::dos::SetDriveRoom('C', -1);
  EXPECT_EQ(WhichError(), 53);
  // The other direction: a failed save must not set a code where there was none.
  SetErrorCode(0);
  EXPECT_EQ(SavePcxScreen("C:\\NODIR\\X.PCX"), -1);
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(FileCount(), 1u);
}

// With 8 bits a pixel the palette lies in the last 769 bytes of the file, a 0Ch marker and 256
// entries of 3 bytes, and OpenPcxFile copies it behind the header in the buffer.
TEST_F(Pcx, WideColourFilePalette) {
  Bytes f = Header(16, 1, 1, 16);
  f[3] = 8;
  for (int i = 0; i < 16; ++i) f.push_back(uint8_t(i));
  f.push_back(0x0C);
  for (int i = 0; i < 768; ++i) f.push_back(uint8_t(i * 7));
  Put("VGA256.PCX", f);
  pc::Regs d;
  // Function 1Ah sets the program's disk transfer address to 9100:0010, and 2Fh reads it back
  // below, to show that opening a file leaves it as it was.
  d.ah = 0x1A;
  d.ds = 0x9100;
  d.dx = 0x10;
  pc::Int(0x21, d);
  // The filler shows which part of the buffer was written.
  std::string h(836, '\x55');
  ASSERT_EQ(OpenPcxFile("C:\\VGA256.PCX", h), -1);
  EXPECT_EQ(uint8_t(h[3]), 8);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(uint8_t(h[size_t(68 + i)]), uint8_t(i * 7));
  d.ah = 0x2F;
  pc::Int(0x21, d);
  EXPECT_EQ(d.es, 0x9100);   // the program's DTA is back
  EXPECT_EQ(d.bx, 0x10);
  DecodePcxToPage(0);   // not a planar picture: closed, nothing drawn
  EXPECT_EQ(Lit(0, 0, 639, 10), PixelSet{});
  EXPECT_EQ(FreeHandle(), 5);
  // Too short to hold a palette: the header is taken, the rest left alone.
  f.resize(300);
  Put("SHORT.PCX", f);
  std::string k(836, '\x55');
  ASSERT_EQ(OpenPcxFile("C:\\SHORT.PCX", k), -1);
  EXPECT_EQ(k.substr(68), std::string(768, '\x55'));
  DecodePcxToPage(0);
}

// The open picture and its origin belong to the program that set them. The second program's decode
// must not close or use the first one's file, which is closed only by its owner's call.
TEST_F(Pcx, StatePerProgram) {
  Put("OK.PCX", Header(16, 3, 4, 2));
  std::string h(836, '\0');
  pc::SetContextPsp(0x1000);
  ASSERT_EQ(OpenPcxFile("C:\\OK.PCX", h), -1);
  SetPcxOrigin(5, 5);
  pc::SetContextPsp(0x2000);
  DecodePcxToPage(0);   // this program has nothing open
  pc::SetContextPsp(0x1000);
  DecodePcxToPage(0);
  EXPECT_EQ(FreeHandle(), 5);
}

}  // namespace
