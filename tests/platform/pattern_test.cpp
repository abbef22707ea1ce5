// The drawing program run whole, headless: each screen's shot, as a picture
// and as a raw dump, holds exactly the pixels the pattern defines.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/png_read.h"
#include "dos.h"
#include "frontend.h"
#include "pattern_expect.h"
#include "pattern_program.h"
#include "pc.h"
#include "video.h"

namespace {

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

using testpng::ReadPng;

// The pixel value a raw dump holds for picture pixel (x, y), read by the
// dump's documented layout (text: the attribute nibble that colours the dot,
// which needs the glyph, so text compares cells instead).
int DumpValue(const pc::RawDump& d, int x, int y) {
  switch (d.layout) {
    case pc::Layout::Planar: {
      size_t off = size_t(y) * size_t(d.width / 8) + size_t(x / 8);
      int value = 0;
      for (int p = 0; p < 4; ++p) value |= (d.data[size_t(p) * 0x10000 + off] >> (7 - (x & 7)) & 1) << p;
      return value;
    }
    case pc::Layout::Chain4: {
      size_t a = size_t(y) * size_t(d.width) + size_t(x);
      return d.data[(a % 4) * 0x10000 + a];
    }
    case pc::Layout::Cga4:
      return d.data[size_t((y & 1) * 0x2000 + (y >> 1) * 80 + x / 4)] >> (6 - 2 * (x & 3)) & 3;
    default:
      return -1;
  }
}

// The colour a value shows through the dump's own palette registers and DAC.
uint32_t DumpColour(const pc::RawDump& d, int value) {
  int dac = d.layout == pc::Layout::Chain4 ? value : d.palette[value & 15];
  return pattern::Rgb(d.dac[dac * 3], d.dac[dac * 3 + 1], d.dac[dac * 3 + 2]);
}

class PatternRun : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_ = TempPath("shots");
    program_dir_ = TempPath("progdir");
    mkdir(shots_.c_str(), 0755);
    mkdir(program_dir_.c_str(), 0755);
    pc::Reset();
    pattern::Register();
    if (!pc::dos::IsProgramRegistered(pattern::kProgramName)) GTEST_SKIP() << "DOS cannot run programs yet";
  }
  std::string shots_, program_dir_;
};

TEST_F(PatternRun, EveryScreenShotHoldsExactlyThePattern) {
  // One shot per screen, then the key that moves the program on.
  std::string script;
  for (const auto& s : pattern::kScreens) script += std::string("shot ") + s.name + "\npress Space\n";
  std::string path = TempPath("pattern.scr");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs(script.c_str(), f);
  std::fclose(f);
  setenv("PC_FRONTEND", "headless", 1);
  setenv("PC_SCRIPT", path.c_str(), 1);
  setenv("PC_SHOTS", shots_.c_str(), 1);
  setenv("PC_PROGRAM_DIR", program_dir_.c_str(), 1);
  pc::AddProgramRegistrar(pattern::Register);
  char arg0[] = "pattern";
  char* argv[] = {arg0, nullptr};
  ::testing::internal::CaptureStderr();
  int status = pc::Main(1, argv, pc::ProgramStart{pattern::kProgramName, false});
  std::string err = ::testing::internal::GetCapturedStderr();
  // The program went through every screen and ended by itself.
  ASSERT_EQ(status, 0) << err;

  for (const auto& s : pattern::kScreens) {
    SCOPED_TRACE(s.name);
    const int w = pattern::PictureWidth(s.mode), h = pattern::PictureHeight(s.mode);
    int pw = 0, ph = 0;
    std::vector<uint32_t> png;
    ASSERT_TRUE(ReadPng(shots_ + "/" + s.name + ".png", pw, ph, png));
    ASSERT_EQ(pw, w);
    ASSERT_EQ(ph, h);
    pc::RawDump d;
    ASSERT_TRUE(pc::ReadRawDump(shots_ + "/" + s.name + ".raw", d));
    EXPECT_EQ(d.mode, s.mode);
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    EXPECT_EQ(std::vector<uint8_t>(d.palette, d.palette + 16), pattern::DefaultPalette(s.mode));

    int bad_png = 0, bad_dump = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t want = pattern::ExpectedColour(s.mode, x, y);
        uint32_t got = png[size_t(y) * size_t(w) + size_t(x)];
        if (got != want && bad_png++ == 0) {
          char line[96];
          std::snprintf(line, sizeof line, "picture (%d,%d) is %08X, want %08X", x, y, got, want);
          first = line;
        }
        if (s.mode == 0x03) continue;
        int value = DumpValue(d, x, y);
        int want_value = pattern::ExpectedValue(s.mode, x, y);
        if ((value != want_value || DumpColour(d, value) != want) && bad_dump++ == 0) {
          char line[96];
          std::snprintf(line, sizeof line, "dump (%d,%d) is %d, want %d", x, y, value, want_value);
          first += std::string(" ") + line;
        }
      }
    EXPECT_EQ(bad_png, 0) << first;
    EXPECT_EQ(bad_dump, 0) << first;

    if (s.mode == 0x03) {
      ASSERT_EQ(d.layout, pc::Layout::Text);
      ASSERT_EQ(d.data.size(), size_t(pattern::kTextCols * pattern::kTextRows * 2));
      int bad_cells = 0;
      for (int row = 0; row < pattern::kTextRows; ++row)
        for (int col = 0; col < pattern::kTextCols; ++col) {
          size_t at = size_t(row * pattern::kTextCols + col) * 2;
          uint8_t attr = pattern::TextAttr(col, row);
          if (d.data[at] != pattern::TextChar(col, row) || d.data[at + 1] != attr) ++bad_cells;
          // Both colours of the cell through the dump's palette and DAC.
          for (int nibble : {attr & 15, attr >> 4})
            if (DumpColour(d, nibble) != pattern::ColourOf(0x03, nibble)) ++bad_cells;
        }
      EXPECT_EQ(bad_cells, 0);
    }
  }
}

}  // namespace
