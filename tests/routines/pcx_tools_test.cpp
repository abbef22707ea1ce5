// PCX files against other readers and writers: Pillow and netpbm must see in
// our files the colour indices of the screen they came from, and we must read
// netpbm's 16-colour planar files. Skipped when the tools are not installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "common/ppm_read.h"
#include "planar_fixture.h"
#include "routines/egadraw.h"
#include "routines/pcx.h"

namespace {

namespace fs = std::filesystem;
using namespace planartest;
using namespace routines;
using Bytes = std::vector<uint8_t>;

using testppm::ReadPpm;
using testppm::Shell;

std::string PythonWithPillow() {
  // The import is the probe: an interpreter without Pillow fails it and the next one is tried. An
  // empty result means neither has it.
  for (const char* py : {"python3", "/usr/bin/python3"})
    if (Shell(std::string(py) + " -c 'import PIL.Image'")) return py;
  return "";
}

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  return Bytes(s.begin(), s.end());
}

class PcxTools : public testmachine::TempMachine {
 protected:
  void SetUp() override {
    TempMachine::SetUp();
    BiosMode(0x12);
    // Distinct colours, and palette registers that are not the identity, so
    // that a reader which ignores the colour map is caught.
    for (int i = 0; i < 16; ++i) {
      // Colour i points at DAC entry 15 - i, which holds (4i, 63 - 4i, 23i & 63). Colour 1 goes
      // through entry 14 to (4, 59, 23), so a map built from the DAC in plain order would give
      // colour 1 the values of colour 14.
      SetPaletteReg(int16_t(i), int16_t(15 - i));
      SetDacReg(int16_t(15 - i), int16_t(i * 4), int16_t(63 - i * 4), int16_t((i * 23) & 63));
    }
    // Random pixels above, a form-like picture below.
    Scribble(38400, 11);
    FillRectG(0, 240, 639, 479, 7);
    FillRectG(20, 260, 300, 300, 15);
    DrawBox(10, 250, 629, 470, 1);
    DrawLine(0, 479, 639, 240, 12);
  }
};

TEST_F(PcxTools, PillowSeesTheScreenIndices) {
  std::string py = PythonWithPillow();
  if (py.empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  ASSERT_EQ(SavePcxScreen("C:\\SHOT.PCX"), 0);
  ASSERT_TRUE(pc::WriteRawDump((c_ / "SHOT.RAW").string()));
  // The script rebuilds each pixel from the dumped planes: for x = 10, y = 2 the byte is 2 * 80 +
  // 1 = 161 and the bit 5. A failed assert also ends in a non-zero exit status.
  std::string script = R"(
import sys, PIL.Image
img = PIL.Image.open(sys.argv[1])
assert img.mode == 'P', img.mode
assert img.size == (640, 480), img.size
px = img.load()
raw = open(sys.argv[2], 'rb').read()
planes = raw[806:806 + 4 * 65536]
bad = 0
for y in range(480):
    for x in range(640):
        off = y * 80 + x // 8
        bit = 7 - (x & 7)
        c = sum(((planes[p * 65536 + off] >> bit) & 1) << p for p in range(4))
        if px[x, y] != c:
            bad += 1
sys.exit(1 if bad else 0)
)";
  std::ofstream(c_ / "check.py") << script;
  EXPECT_TRUE(Shell(py + " " + (c_ / "check.py").string() + " " + (c_ / "SHOT.PCX").string() + " " +
                  (c_ / "SHOT.RAW").string()));
}

TEST_F(PcxTools, PcxtoppmSeesTheScreenIndices) {
  if (!Shell("command -v pcxtoppm >/dev/null")) GTEST_SKIP() << "netpbm is not installed";
  ASSERT_EQ(SavePcxScreen("C:\\SHOT.PCX"), 0);
  ASSERT_TRUE(Shell("pcxtoppm " + (c_ / "SHOT.PCX").string() + " > " + (c_ / "shot.ppm").string()));
  int w, h;
  Bytes rgb;
  ASSERT_TRUE(ReadPpm(c_ / "shot.ppm", w, h, rgb));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Back to indices through the file's own colour map.
  Bytes file = ReadFile(c_ / "SHOT.PCX");
  std::map<uint32_t, int> index;
  // Looking a colour up backwards needs 16 different entries; emplace reports a repeated key with
  // second == false.
  for (int i = 0; i < 16; ++i) {
    uint32_t key = uint32_t(file[size_t(16 + 3 * i)]) << 16 | file[size_t(17 + 3 * i)] << 8 | file[size_t(18 + 3 * i)];
    ASSERT_TRUE(index.emplace(key, i).second) << "colour map entries must differ";
  }
  int bad = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      size_t at = (size_t(y) * 640 + size_t(x)) * 3;
      auto it = index.find(uint32_t(rgb[at]) << 16 | rgb[at + 1] << 8 | rgb[at + 2]);
      // A colour missing from the map counts as a miss, and the short circuit keeps the end
      // iterator from being read.
      bad += it == index.end() || it->second != Pixel(x, y);
    }
  EXPECT_EQ(bad, 0);
}

TEST_F(PcxTools, WeReadPpmtopcxPlanarFiles) {
  if (!Shell("command -v ppmtopcx >/dev/null")) GTEST_SKIP() << "netpbm is not installed";
  // A picture of 16 colours, odd width, made outside.
  const int w = 203, h = 57;
  Bytes rgb(size_t(w) * h * 3);
  uint32_t s = 99;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      int c = (x / 13 + y / 7 + int((s >> 16) % 3)) % 16;
      size_t at = (size_t(y) * w + size_t(x)) * 3;
      rgb[at] = uint8_t(c * 16);
      rgb[at + 1] = uint8_t(255 - c * 16);
      rgb[at + 2] = uint8_t((c * 71) & 255);
    }
  {
    // The inner block closes the stream, which flushes the file before ppmtopcx opens it.
    std::ofstream out(c_ / "in.ppm", std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), long(rgb.size()));
  }
  ASSERT_TRUE(Shell("ppmtopcx -planes=4 " + (c_ / "in.ppm").string() + " > " + (c_ / "NETPBM.PCX").string()));
  std::string header(836, '\0');
  ASSERT_EQ(OpenPcxFile("C:\\NETPBM.PCX", header), -1);
  ASSERT_EQ(uint8_t(header[65]), 4);
  FillRectG(0, 0, 639, 479, 0);
  // The check below expects the picture at x = 16, y = 30: a pixel row first, then a column of 8
  // pixels counted from 1, (3 - 1) * 8 = 16.
  SetPcxOrigin(30, 3);
  DecodePcxToPage(0);
  int bad = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int c = Pixel(16 + x, 30 + y);
      size_t at = (size_t(y) * w + size_t(x)) * 3;
      // The converter may number the colours in its own order, so pixels are compared through the
      // file's colour map, not by index.
      for (int k = 0; k < 3; ++k) bad += uint8_t(header[size_t(16 + 3 * c + k)]) != rgb[at + size_t(k)];
    }
  EXPECT_EQ(bad, 0);
  // Width 203 leaves 3 pixels in the last byte of a row; the pixel after them must keep the
  // background, not show padding bits.
  EXPECT_EQ(Pixel(16 + w, 30), 0);
}

}  // namespace
