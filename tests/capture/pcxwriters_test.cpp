// The CGA, Hercules and 256-colour PCX writers: their headers, the walk
// through interleaved banks, the palette behind a 256-colour picture, every
// block of the output reaching the disk, what netpbm sees in the files, and
// no file left by a write that fails.
#include "capture/pcxwriters.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "common/ppm_read.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "routines/dosfile.h"
#include "routines/pcx.h"
#include "routines/planar_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Writer = int16_t (*)(const std::string&);

// Each screen as a writer must see it: what the header says, and where
// row y lies: (y mod banks) * 2000h + (y div banks) * bytes per line.
struct Screen {
  const char* name;
  pc::Adapter adapter;
  int mode;   // BIOS mode, or -1 for Hercules graphics entered through its ports
  Writer write;
  uint8_t version, bits;
  int xmax, ymax, bpl;
  uint16_t segment;
  int banks;
  bool palette;   // 0Ch and 768 colour bytes behind the picture
};

const Screen kMode4 = {"mode 4", pc::Adapter::Cga, 4, capture::SavePcxCga, 3, 2, 319, 199, 80, 0xB800, 2, false};
const Screen kMode5 = {"mode 5", pc::Adapter::Cga, 5, capture::SavePcxCga, 3, 2, 319, 199, 80, 0xB800, 2, false};
const Screen kMode6 = {"mode 6", pc::Adapter::Cga, 6, capture::SavePcxCga, 3, 1, 639, 199, 80, 0xB800, 2, false};
const Screen kHerc = {"Hercules", pc::Adapter::Hercules, -1, capture::SavePcxHerc, 3, 1, 719, 349, 90, 0xB000, 4, false};
const Screen kMode13 = {"mode 13h", pc::Adapter::Vga, 0x13, capture::SavePcx256, 5, 8, 319, 199, 320, 0xA000, 1, true};
const Screen kScreens[] = {kMode4, kMode5, kMode6, kHerc, kMode13};

int Rows(const Screen& s) { return s.ymax + 1; }
uint16_t RowAt(const Screen& s, int y) { return uint16_t((y % s.banks) * 0x2000 + (y / s.banks) * s.bpl); }
int Word(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
constexpr size_t kPaletteTail = 769;

// A row of its own for every y: runs of one to five bytes, values above C0h
// among them, and the same three bytes at both ends, so a run carried on
// into the next row would show.
Bytes RowPattern(const Screen& s, int y) {
  Bytes row(size_t(s.bpl));
  for (int i = 0; i < s.bpl; ++i) row[size_t(i)] = uint8_t((i / (1 + y % 5)) * 37 + y * 11);
  for (int i = 0; i < 3; ++i) row[size_t(i)] = row[size_t(s.bpl - 1 - i)] = 0x33;
  return row;
}

void PutRow(const Screen& s, int y, const Bytes& row) { pc::WriteBlock(s.segment, RowAt(s, y), row); }

// The body's rows, each decoded on its own: false when a run crosses the end
// of a row or the bytes end first. at moves past what was read.
bool DecodeRows(const Bytes& f, size_t& at, const Screen& s, std::vector<Bytes>& rows) {
  rows.clear();
  for (int y = 0; y < Rows(s); ++y) {
    Bytes row;
    while (int(row.size()) < s.bpl) {
      if (at >= f.size()) return false;
      uint8_t c = f[at++], v = c;
      int n = 1;
      if (c >= 0xC0) {
        if (at >= f.size()) return false;
        n = c - 0xC0;
        v = f[at++];
      }
      if (int(row.size()) + n > s.bpl) return false;
      row.insert(row.end(), size_t(n), v);
    }
    rows.push_back(row);
  }
  return true;
}

// The colour index of pixel (x, y), from video memory.
int PixelIndex(const Screen& s, int x, int y) {
  int per_byte = 8 / s.bits;
  uint8_t b = pc::Peek(s.segment, uint16_t(RowAt(s, y) + x / per_byte));
  int shift = 8 - s.bits * (x % per_byte + 1);
  return (b >> shift) & ((1 << s.bits) - 1);
}

class PcxWriters : public testmachine::TempMachine {
 protected:
  // A fresh machine with the screen's adapter, in the screen's mode.
  void Enter(const Screen& s) {
    config_.adapter = s.adapter;
    pc::Reset(config_);
    if (s.mode >= 0) {
      planartest::BiosMode(s.mode);
    } else {
      pc::Out(0x3BF, 0x03);   // allow graphics and the second page
      pc::Out(0x3B8, 0x0A);   // graphics, video on
    }
  }
  void PaintPattern(const Screen& s) {
    for (int y = 0; y < Rows(s); ++y) PutRow(s, y, RowPattern(s, y));
  }
  // Distinct colours in all 256 DAC registers, through the video BIOS.
  static void LoadDac(std::vector<uint8_t>& rgb) {
    rgb.clear();
    for (int i = 0; i < 256; ++i) {
      pc::Regs r;
      r.ax = 0x1010;
      r.bx = uint16_t(i);
      r.dh = uint8_t(i % 64);
      r.ch = uint8_t((i / 64) * 21);
      r.cl = uint8_t((i * 5 + 9) % 64);
      pc::Int(0x10, r);
      rgb.insert(rgb.end(), {r.dh, r.ch, r.cl});
    }
  }
  Bytes Get(const std::string& name) {
    std::string f = GetFile(c_ / name);
    return Bytes(f.begin(), f.end());
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(c_)) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(PcxWriters, HeaderBytes) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    Enter(s);
    ASSERT_EQ(s.write("C:\\SHOT.PCX"), 0);
    Bytes f = Get("SHOT.PCX");
    ASSERT_GE(f.size(), 128u);
    EXPECT_EQ(f[0], 0x0A);
    EXPECT_EQ(f[1], s.version);
    EXPECT_EQ(f[2], 1);
    EXPECT_EQ(f[3], s.bits);
    EXPECT_EQ(Word(f, 4), 0);
    EXPECT_EQ(Word(f, 6), 0);
    EXPECT_EQ(Word(f, 8), s.xmax);
    EXPECT_EQ(Word(f, 10), s.ymax);
    EXPECT_EQ(Word(f, 12), s.xmax + 1);
    EXPECT_EQ(Word(f, 14), s.ymax + 1);
    for (size_t i = 16; i <= 64; ++i) EXPECT_EQ(f[i], 0) << "colour map and reserved byte " << i;
    EXPECT_EQ(f[65], 1);
    EXPECT_EQ(Word(f, 66), s.bpl);
    for (size_t i = 68; i < 128; ++i) EXPECT_EQ(f[i], 0) << "filler byte " << i;
  }
}

TEST_F(PcxWriters, RowsComeFromTheInterleavedBanks) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    Enter(s);
    PaintPattern(s);
    ASSERT_EQ(s.write("C:\\SHOT.PCX"), 0);
    Bytes f = Get("SHOT.PCX");
    size_t at = 128;
    std::vector<Bytes> rows;
    ASSERT_TRUE(DecodeRows(f, at, s, rows)) << "a run crosses a row, or rows are missing";
    for (int y = 0; y < Rows(s); ++y) ASSERT_EQ(rows[size_t(y)], RowPattern(s, y)) << "row " << y;
    EXPECT_EQ(f.size() - at, s.palette ? kPaletteTail : 0);
  }
}

TEST_F(PcxWriters, OneValueScreens) {
  struct Case {
    const Screen& screen;
    uint8_t value;
    Bytes row;   // the code of every row
  } cases[] = {
      {kMode6, 0x55, {0xFF, 0x55, 0xD1, 0x55}},
      {kHerc, 0xAA, {0xFF, 0xAA, 0xDB, 0xAA}},
      {kMode13, 0x07, {0xFF, 0x07, 0xFF, 0x07, 0xFF, 0x07, 0xFF, 0x07, 0xFF, 0x07, 0xC5, 0x07}},
      {kMode4, 0xE4, {0xFF, 0xE4, 0xD1, 0xE4}},
  };
  for (const Case& c : cases) {
    const Screen& s = c.screen;
    SCOPED_TRACE(s.name);
    Enter(s);
    for (int y = 0; y < Rows(s); ++y) PutRow(s, y, Bytes(size_t(s.bpl), c.value));
    ASSERT_EQ(s.write("C:\\ONE.PCX"), 0);
    Bytes f = Get("ONE.PCX");
    ASSERT_EQ(f.size(), 128 + size_t(Rows(s)) * c.row.size() + (s.palette ? kPaletteTail : 0));
    for (int y = 0; y < Rows(s); ++y) {
      auto from = f.begin() + 128 + long(size_t(y) * c.row.size());
      ASSERT_EQ(Bytes(from, from + long(c.row.size())), c.row) << "row " << y;
    }
  }
}

TEST_F(PcxWriters, PaletteFromTheDacAtTheEnd) {
  Enter(kMode13);
  std::vector<uint8_t> dac;
  LoadDac(dac);
  PaintPattern(kMode13);
  ASSERT_EQ(capture::SavePcx256("C:\\PAL.PCX"), 0);
  Bytes f = Get("PAL.PCX");
  ASSERT_GT(f.size(), 128 + kPaletteTail);
  size_t at = f.size() - kPaletteTail;
  EXPECT_EQ(f[at], 0x0C);
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(f[at + 1 + i], dac[i] * 4) << "colour " << i / 3;
}

// The image's code ending exactly on a block and a few bytes past one: the
// last block and the last piece both reach the disk.
TEST_F(PcxWriters, EveryEncodedByteReachesTheDisk) {
  const Screen& s = kMode6;
  Bytes flat(size_t(s.bpl), 0x00), plain(size_t(s.bpl));
  for (int i = 0; i < s.bpl; ++i) plain[size_t(i)] = uint8_t(i % 2 ? 0x10 : 0x20);
  auto code_size = [](const Bytes& row) {
    std::vector<uint8_t> out;
    routines::EncodePcxLine(row, out);
    return out.size();
  };
  // `plain_rows` rows of single bytes, one row of `m` single bytes then a run,
  // the rest of one value.
  auto mixed = [&](int m) {
    Bytes row = flat;
    for (int i = 0; i < m; ++i) row[size_t(i)] = plain[size_t(i)];
    return row;
  };
  for (size_t residue : {size_t(0), size_t(5)}) {
    SCOPED_TRACE(residue);
    int plain_rows = -1, m = 0;
    size_t total = 0;
    for (int n = 1; n < Rows(s) - 1 && plain_rows < 0; ++n)
      for (int k = 0; k < s.bpl - 2 && plain_rows < 0; ++k) {
        total = size_t(n) * code_size(plain) + code_size(mixed(k)) + size_t(Rows(s) - 1 - n) * code_size(flat);
        if (total % 512 == residue) plain_rows = n, m = k;
      }
    ASSERT_GE(plain_rows, 0);
    Enter(s);
    for (int y = 0; y < Rows(s); ++y)
      PutRow(s, y, y < plain_rows ? plain : y == plain_rows ? mixed(m) : flat);
    ASSERT_EQ(s.write("C:\\BLOCKS.PCX"), 0);
    Bytes f = Get("BLOCKS.PCX");
    EXPECT_EQ(f.size(), 128 + total);
    size_t at = 128;
    std::vector<Bytes> rows;
    ASSERT_TRUE(DecodeRows(f, at, s, rows));
    EXPECT_EQ(rows[size_t(plain_rows)], mixed(m));
    EXPECT_EQ(rows.back(), flat);
  }
}

TEST_F(PcxWriters, NetpbmSeesTheScreen) {
  if (!testppm::HaveTool("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed";
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    Enter(s);
    std::vector<uint8_t> dac;
    if (s.palette) LoadDac(dac);
    PaintPattern(s);
    ASSERT_EQ(s.write("C:\\SHOT.PCX"), 0);
    std::string ppm = (c_ / "shot.ppm").string();
    ASSERT_TRUE(testppm::Shell("pcxtoppm " + (c_ / "SHOT.PCX").string() + " > " + ppm));
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(testppm::ReadPpm(ppm, w, h, rgb));
    ASSERT_EQ(w, s.xmax + 1);
    ASSERT_EQ(h, s.ymax + 1);
    // With a palette the colours are the DAC's; without one the reader picks
    // its own, so each index must keep one colour and no two share one.
    std::map<int, uint32_t> colour_of;
    std::map<uint32_t, int> index_of;
    int bad = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
        uint32_t got = uint32_t(rgb[at]) << 16 | uint32_t(rgb[at + 1]) << 8 | rgb[at + 2];
        int index = PixelIndex(s, x, y);
        if (s.palette) {
          size_t d = size_t(index) * 3;
          bad += got != (uint32_t(dac[d] * 4) << 16 | uint32_t(dac[d + 1] * 4) << 8 | uint32_t(dac[d + 2] * 4));
        } else {
          bad += colour_of.emplace(index, got).first->second != got;
          bad += index_of.emplace(got, index).first->second != index;
        }
      }
    EXPECT_EQ(bad, 0);
    if (!s.palette) {
      EXPECT_EQ(colour_of.size(), size_t(1) << s.bits) << "every index appears";
    }
  }
}

TEST_F(PcxWriters, FailedWritesLeaveNoFile) {
  struct Fault {
    const char* name;
    void (*arm)();
  } faults[] = {
      {"disk full half-way", [] { pc::dos::SetDriveRoom('C', 300); }},
      {"write-protected", [] { pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected); }},
      // A handler that answers "ignore" must not turn a failed write into a good file.
      {"critical error answered ignore",
       [] {
         pc::SetVector(0x24, pc::NewHandler([](pc::Regs& r) { r.al = 0; }, "ignore"));
         pc::dos::ForceViolation(pc::dos::Violation::Lock);
       }},
  };
  auto lift = [] {
    pc::dos::SetDriveRoom('C', -1);
    pc::dos::SetDriveFault('C', pc::dos::DriveFault::None);
    pc::dos::ForceViolation(pc::dos::Violation::None);
  };
  for (const Screen& s : {kMode4, kHerc, kMode13}) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(s.name) + ", " + fault.name);
      fs::remove_all(c_);
      fs::create_directory(c_);
      Enter(s);
      PaintPattern(s);
      ASSERT_EQ(s.write("C:\\SHOT.PCX"), 0);
      Bytes good = Get("SHOT.PCX");
      for (int y = 0; y < Rows(s); ++y) PutRow(s, y, Bytes(size_t(s.bpl), uint8_t(y)));
      routines::SetErrorCode(53);
      fault.arm();
      EXPECT_EQ(s.write("C:\\SHOT.PCX"), -1);
      fault.arm();
      EXPECT_EQ(s.write("C:\\NEW.PCX"), -1);
      lift();
      EXPECT_EQ(routines::WhichError(), 53) << "the latch is left alone";
      EXPECT_EQ(Names(), std::vector<std::string>{"SHOT.PCX"}) << "no new or temporary file";
      EXPECT_EQ(Get("SHOT.PCX"), good) << "the old file stays as it was";
      EXPECT_EQ(FreeHandle(), 5);
    }
  }
}

// A capture pops up inside another program: the file that program is
// decoding stays open and decodes as it would have.
TEST_F(PcxWriters, ACaptureLeavesTheInterruptedProgramsFileAlone) {
  Enter(kMode13);
  planartest::BiosMode(0x12);
  planartest::Scribble(38400, 5);
  std::vector<uint8_t> planes;
  for (int p = 0; p < 4; ++p)
    for (uint16_t i = 0; i < 38400; ++i) planes.push_back(pc::VgaPlaneByte(p, i));
  pc::SetContextPsp(0x1000);
  ASSERT_EQ(routines::SavePcxScreen("C:\\FORM.PCX"), 0);
  std::string header(routines::kPcxHeaderStrBytes, '\0');
  ASSERT_EQ(routines::OpenPcxFile("C:\\FORM.PCX", header), -1);
  routines::SetPcxOrigin(0, 1);
  planartest::Scribble(38400, 9);
  pc::SetContextPsp(0x2000);
  ASSERT_EQ(capture::SavePcxCga("C:\\SNAP.PCX"), 0);
  pc::SetContextPsp(0x1000);
  routines::DecodePcxToPage(0);
  size_t differ = 0;
  for (int p = 0; p < 4; ++p)
    for (uint16_t i = 0; i < 38400; ++i) differ += pc::VgaPlaneByte(p, i) != planes[size_t(p) * 38400 + i];
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(FreeHandle(), 5);
}

}  // namespace
