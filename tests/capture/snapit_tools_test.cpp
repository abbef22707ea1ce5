// A capture over a 640 x 480 screen read by other programs: Pillow must find
// each pixel's colour index of the screen, netpbm its colour. Skipped when
// the tools are not installed.
#include <gtest/gtest.h>

#include <fstream>

#include "common/ppm_read.h"
#include "snapit_fixture.h"

namespace {

using namespace snaptest;

std::string PythonWithPillow() {
  for (const char* py : {"python3", "/usr/bin/python3"})
    if (testppm::Shell(std::string(py) + " -c 'import PIL.Image'")) return py;
  return "";
}

class SnapitTools : public SnapRun {
 protected:
  // Captures the drawing program's screen as SHOT.PCX; the screen's colour
  // index of each pixel, row by row, goes to `indices`.
  void Capture() {
    Run(CaptureScript("type \"SHOT\"\npress Enter\n"), [] {
      pc::dos::Exec("SNAPIT", "");
      pc::dos::Exec("DRAW", "");
    });
    ASSERT_TRUE(g_fg.ended);
    ASSERT_TRUE(Exists("SHOT.PCX"));
    indices_.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        int c = 0;
        for (int p = 0; p < 4; ++p) c |= ((g_fg.before[size_t(p * 38400 + y * 80 + x / 8)] >> (7 - x % 8)) & 1) << p;
        indices_[size_t(y * 640 + x)] = uint8_t(c);
      }
  }
  Bytes indices_;
};

TEST_F(SnapitTools, PillowSeesTheScreensIndices) {
  std::string py = PythonWithPillow();
  if (py.empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
  Capture();
  std::ofstream(base_ / "indices.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(indices_.data()), long(indices_.size()));
  std::ofstream(base_ / "check.py") << R"(
import sys, PIL.Image
img = PIL.Image.open(sys.argv[1])
assert img.mode == 'P', img.mode
assert img.size == (640, 480), img.size
want = open(sys.argv[2], 'rb').read()
sys.exit(0 if img.tobytes() == want else 1)
)";
  EXPECT_TRUE(testppm::Shell(py + " " + (base_ / "check.py").string() + " " + (c_ / "SHOT.PCX").string() + " " +
                             (base_ / "indices.bin").string()));
}

TEST_F(SnapitTools, NetpbmSeesTheScreensColours) {
  if (!testppm::HaveTool("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed";
  Capture();
  std::string ppm = (base_ / "shot.ppm").string();
  ASSERT_TRUE(testppm::Shell("pcxtoppm " + (c_ / "SHOT.PCX").string() + " > " + ppm));
  int w = 0, h = 0;
  Bytes rgb;
  ASSERT_TRUE(testppm::ReadPpm(ppm, w, h, rgb));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // The screen's colours: its DAC registers, as the file's map carries them.
  int bad = 0;
  for (size_t i = 0; i < indices_.size(); ++i) {
    uint8_t r, g, b;
    pc::VgaDac(indices_[i], r, g, b);
    if (rgb[3 * i] != r * 4 || rgb[3 * i + 1] != g * 4 || rgb[3 * i + 2] != b * 4) ++bad;
  }
  EXPECT_EQ(bad, 0);
}

}  // namespace
