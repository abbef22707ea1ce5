// Image import: icons, cursors and bitmaps made here by the Debian image
// tools decode to the planes their pixels call for; every refusal leaves the
// caller's buffers as they were; .GMP files load with their upper bound and
// are checked against their own header.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "designer/winimage.h"
#include "formrt/settings.h"
#include "common/machine_fixture.h"

namespace {

using namespace designer;
namespace fs = std::filesystem;
namespace slot = formrt::slot;

// File colour index -> screen colour of 4-bit images.
constexpr int kMap[16] = {0, 4, 2, 6, 1, 5, 3, 8, 7, 12, 10, 14, 9, 13, 11, 15};
constexpr int16_t kInputPastEnd = 62, kFileNotFound = 53;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// The 16 colours in the order a Windows 16-colour table lists them.
const Rgb kWindows16[16] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                            {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                            {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                            {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Pixels an icon's mask makes transparent may carry any colour in the file.
constexpr Rgb kAnyColour{-1, -1, -1};

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

uint32_t Dword(const std::string& f, size_t at) {
  auto b = [&](size_t i) { return uint32_t(uint8_t(f[at + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}
void SetDword(std::string& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + size_t(i)] = char(v >> (8 * i));
}

// Screen colour of a pixel of a decoded image.
int PixelOf(const std::vector<int16_t>& image, int x, int y) {
  const auto* b = reinterpret_cast<const uint8_t*>(image.data());
  size_t p = size_t(image[0] + 7) / 8;
  int c = 0;
  for (int plane = 0; plane < 4; ++plane)
    if (b[4 + (size_t(y) * 4 + size_t(plane)) * p + size_t(x) / 8] >> (7 - x % 8) & 1) c |= 1 << plane;
  return c;
}

class WinImage : public testmachine::TempMachine {
 protected:
  void SetUp() override {
    TempMachine::SetUp();
    auto& s = formrt::Settings();
    s[slot::kScreenWidth] = 640;
    s[slot::kScreenHeight] = 480;
  }
  // Skips the test, saying why, when a tool the fixtures need is missing.
  bool Need(std::initializer_list<const char*> tools) {
    for (const char* t : tools)
      if (!Have(t)) {
        missing_ = t;
        return false;
      }
    return true;
  }
  // Runs a shell line in drive C:'s folder.
  void Sh(const std::string& line) {
    ASSERT_EQ(std::system(("cd '" + c_.string() + "' && " + line + " 2>/dev/null").c_str()), 0) << line;
  }
  // A binary PPM of w x h pixels.
  void Ppm(const std::string& name, int w, int h, const std::function<Rgb(int, int)>& at) {
    std::string f = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgb c = at(x, y);
        f += char(c.r), f += char(c.g), f += char(c.b);
      }
    PutFile(c_ / name, f);
  }
  // The same picture with an alpha channel as a PNG (opaque where solid).
  void Png(const std::string& name, int w, int h, const std::function<Rgb(int, int)>& at,
           const std::function<bool(int, int)>& solid) {
    std::string f = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgb c = at(x, y);
        f += char(c.r), f += char(c.g), f += char(c.b), f += char(solid(x, y) ? 255 : 0);
      }
    PutFile(c_ / "alpha.pam", f);
    Sh("convert alpha.pam PNG32:" + name);
  }
  std::string File(const std::string& name) { return GetFile(c_ / name); }

  struct Loaded {
    std::vector<int16_t> image{7}, mask{9};
    int16_t err = -99;
  };
  Loaded Load(const std::string& name) {
    Loaded l;
    LoadWinImage("C:\\" + name, l.image, l.mask, l.err);
    return l;
  }

  // Each pixel of the decoded image is the screen colour its file index
  // maps to; the colour table (at table, bits per pixel) names the index.
  void ExpectPixels(const Loaded& l, int w, int h, const std::string& file, size_t table, int bits,
                    const std::function<Rgb(int, int)>& at) {
    ASSERT_EQ(l.err, 0);
    ASSERT_EQ(l.image.size(), (4 + size_t(h) * 4 * size_t((w + 7) / 8)) / 2);
    ASSERT_EQ(l.image[0], w);
    ASSERT_EQ(l.image[1], h);
    int entries = 1 << bits;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgb c = at(x, y);
        if (c == kAnyColour) continue;
        int index = -1;
        for (int i = 0; i < entries && index < 0; ++i) {
          size_t e = table + size_t(i) * 4;
          if (Rgb{uint8_t(file[e + 2]), uint8_t(file[e + 1]), uint8_t(file[e])} == c) index = i;
        }
        ASSERT_GE(index, 0) << "colour not in the file's table";
        int want = bits == 4 ? kMap[index] : index ? 15 : 0;
        if (PixelOf(l.image, x, y) != want && ++wrong < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << PixelOf(l.image, x, y) << ", want " << want;
      }
  }
  std::string missing_;
};

#define NEED(...)                                                                           \
  if (!Need({__VA_ARGS__}))                                                                 \
  GTEST_SKIP() << missing_ << " is not installed (make test installs it with tools/setup.sh --test)"

Rgb Pattern16(int x, int y) { return kWindows16[(x + 3 * y) % 16]; }
Rgb Pattern4(int x, int y) { return kWindows16[(x / 3 + y) % 4 * 5 % 16]; }
Rgb Pattern2(int x, int y) { return (x + y) % 3 == 0 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; }

TEST_F(WinImage, BitmapsDecodeThroughTheColourMap) {
  NEED("ppmtobmp", "convert");
  // A map file puts the 16 colours at the file indices of the Windows table,
  // so file index i must become screen colour kMap[i].
  Ppm("map.ppm", 16, 1, [](int x, int) { return kWindows16[x]; });
  Ppm("p16.ppm", 21, 7, Pattern16);
  Sh("ppmtobmp -bpp 4 -mapfile=map.ppm p16.ppm > P16.BMP");
  Ppm("p2.ppm", 20, 5, Pattern2);
  Sh("ppmtobmp -bpp 1 p2.ppm > P2.BMP");
  Ppm("p4.ppm", 19, 6, Pattern4);
  Sh("convert p4.ppm -colors 4 BMP3:IM3.BMP");
  // A version-5 information header (124 bytes) before the colour table.
  Sh("convert p4.ppm -colors 4 -type Palette BMP:IM5.BMP");
  struct Case {
    const char* name;
    int w, h, bits;
    Rgb (*at)(int, int);
  } cases[] = {{"P16.BMP", 21, 7, 4, Pattern16},
               {"P2.BMP", 20, 5, 1, Pattern2},
               {"IM3.BMP", 19, 6, 4, Pattern4},
               {"IM5.BMP", 19, 6, 4, Pattern4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = File(c.name);
    ASSERT_EQ(int(uint8_t(f[28])), c.bits) << "the tool wrote another depth";
    Loaded l = Load(c.name);
    ExpectPixels(l, c.w, c.h, f, 14 + Dword(f, 14), c.bits, c.at);
    EXPECT_EQ(l.mask, std::vector<int16_t>{9}) << "a bitmap has no mask";
  }
  // 20 pixels of 1 bit: plane rows of 3 bytes.
  EXPECT_EQ(Load("P2.BMP").image.size(), (4 + 5 * 4 * 3) / 2);
}

TEST_F(WinImage, IconsAndCursorsBringTheirMask) {
  NEED("ppmtowinicon", "icotool", "convert");
  Ppm("i16.ppm", 16, 16, Pattern4);
  Sh("ppmtowinicon i16.ppm > NETPBM.ICO");
  Ppm("i32.ppm", 32, 32, Pattern2);
  Sh("ppmtowinicon i32.ppm > BW.ICO");
  auto solid = [](int x, int y) { return (x * y) % 5 != 1; };
  Png("t4.png", 16, 16, Pattern4, solid);
  Sh("icotool -c -b 4 -o ALPHA.ICO t4.png");
  Png("t1.png", 20, 18, Pattern2, solid);
  Sh("icotool -c --cursor -X 3 -Y 4 -b 1 -o ARROW.CUR t1.png");
  // Two images: the second entry stands between the first and its image.
  Sh("icotool -c -b 4 -o TWO.ICO t4.png t1.png");
  struct Case {
    const char* name;
    int w, h, bits;
    Rgb (*at)(int, int);
    bool masked;
  } cases[] = {{"NETPBM.ICO", 16, 16, 4, Pattern4, false}, {"BW.ICO", 32, 32, 1, Pattern2, false},
               {"ALPHA.ICO", 16, 16, 4, Pattern4, true},   {"ARROW.CUR", 20, 18, 1, Pattern2, true},
               {"TWO.ICO", 16, 16, 4, Pattern4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string f = File(c.name);
    uint32_t at = Dword(f, 18);
    ASSERT_EQ(int(uint8_t(f[at + 14])), c.bits) << "the tool wrote another depth";
    Loaded l = Load(c.name);
    ExpectPixels(l, c.w, c.h, f, at + Dword(f, at), c.bits, [&](int x, int y) {
      return !c.masked || solid(x, y) ? c.at(x, y) : kAnyColour;
    });
    ASSERT_EQ(l.mask.size(), l.image.size());
    ASSERT_EQ(l.mask[0], c.w);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        int want = c.masked && !solid(x, y) ? 15 : 0;
        if (PixelOf(l.mask, x, y) != want && ++wrong < 5) ADD_FAILURE() << "mask " << x << "," << y;
      }
  }
  // 16 pixels of 4 bits: colour rows of 8 bytes, mask rows of 4 (2 of
  // padding); the file holds 16 x (8 + 4) bytes of rows after the table.
  std::string f = File("NETPBM.ICO");
  EXPECT_EQ(f.size(), Dword(f, 18) + 40 + 64 + 16 * (8 + 4));
}

TEST_F(WinImage, AnIconEntryOfWidthZeroIs256Wide) {
  NEED("icotool", "convert");
  Png("big.png", 256, 256, Pattern4, [](int x, int) { return x < 200; });
  Sh("icotool -c -b 4 -o BIG.ICO big.png");
  ASSERT_EQ(File("BIG.ICO")[6], 0);
  Loaded l = Load("BIG.ICO");
  ASSERT_EQ(l.err, 0);
  EXPECT_EQ(l.image[0], 256);
  EXPECT_EQ(l.image[1], 256);
  EXPECT_EQ(PixelOf(l.mask, 199, 10), 0);
  EXPECT_EQ(PixelOf(l.mask, 200, 10), 15);
}

TEST_F(WinImage, RefusedFilesLeaveTheBuffersAsTheyWere) {
  NEED("ppmtobmp");
  Ppm("p16.ppm", 21, 7, Pattern16);
  Sh("ppmtobmp -bpp 4 p16.ppm > GOOD.BMP");
  Sh("ppmtobmp -bpp 24 p16.ppm > DEEP.BMP");
  Ppm("big.ppm", 512, 256, Pattern4);
  Sh("ppmtobmp -bpp 4 big.ppm > BIG.BMP");
  Ppm("fits.ppm", 256, 256, Pattern4);
  Sh("ppmtobmp -bpp 4 fits.ppm > FITS.BMP");
  Ppm("wide.ppm", 700, 4, Pattern2);
  Sh("ppmtobmp -bpp 1 wide.ppm > WIDE.BMP");
  Ppm("tall.ppm", 8, 400, Pattern2);
  Sh("ppmtobmp -bpp 1 tall.ppm > TALL.BMP");
  std::string good = File("GOOD.BMP");
  auto patched = [&](const char* name, size_t at, uint32_t v) {
    std::string f = good;
    SetDword(f, at, v);
    PutFile(c_ / name, f);
  };
  patched("RLE.BMP", 30, 2);                       // 4-bit run-length compression
  patched("TOPDOWN.BMP", 22, uint32_t(-7));        // rows stored top row first
  patched("HUGE.BMP", 18, 0x10000 + 21);           // 65557 wide: not 21
  patched("CORE.BMP", 14, 12);                     // an OS/2 header of another layout
  PutFile(c_ / "CUT.BMP", good.substr(0, good.size() - 5));
  PutFile(c_ / "HEAD.BMP", good.substr(0, 20));
  PutFile(c_ / "GOOD.TXT", good);
  struct Case {
    const char* name;
    int16_t err;
  } cases[] = {{"DEEP.BMP", kImageBadColors}, {"BIG.BMP", kImageTooLarge},  {"WIDE.BMP", kImageTooLarge},
               {"RLE.BMP", kImageBadKind},    {"TOPDOWN.BMP", kImageBadKind}, {"HUGE.BMP", kImageTooLarge},
               {"CORE.BMP", kImageBadKind},   {"CUT.BMP", kInputPastEnd},   {"HEAD.BMP", kInputPastEnd},
               {"GOOD.TXT", kImageBadKind},   {"NONE.BMP", kFileNotFound}};
  for (const Case& c : cases) {
    Loaded l = Load(c.name);
    EXPECT_EQ(l.err, c.err) << c.name;
    EXPECT_EQ(l.image, std::vector<int16_t>{7}) << c.name;
    EXPECT_EQ(l.mask, std::vector<int16_t>{9}) << c.name;
  }
  EXPECT_EQ(Load("FITS.BMP").err, 0) << "256 x 256 at 4 bits is 16384 words";
  EXPECT_EQ(Load("TALL.BMP").err, 0);
  formrt::Settings()[slot::kScreenHeight] = 350;
  EXPECT_EQ(Load("TALL.BMP").err, kImageTooLarge) << "taller than the EGA screen";
}

TEST_F(WinImage, ImageFilesAreOpenedReadOnly) {
  NEED("ppmtobmp");
  Ppm("p2.ppm", 20, 5, Pattern2);
  Sh("ppmtobmp -bpp 1 p2.ppm > RO.BMP");
  fs::permissions(c_ / "RO.BMP", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Load("RO.BMP").err, 0);
}

std::string Words(std::initializer_list<int> words) {
  std::string s;
  for (int w : words) s += char(w & 0xFF), s += char((w >> 8) & 0xFF);
  return s;
}

TEST_F(WinImage, GmpFilesKeepTheirUpperBoundAndMatchTheirHeader) {
  // 12 x 3: 2 bytes a plane row, 24 bytes of rows.
  std::string rows(24, '\x5A');
  PutFile(c_ / "SAVED.GMP", Words({12, 3}) + rows);
  std::vector<int16_t> image{1, 2, 3};
  int16_t err = -99;
  LoadGmpImage("C:\\SAVED.GMP", image, err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(image.size(), 15u) << "28 bytes: elements 0 to 14";
  EXPECT_EQ(image[0], 12);
  EXPECT_EQ(image[1], 3);
  EXPECT_EQ(uint16_t(image[13]), 0x5A5A);

  struct Case {
    const char* name;
    std::string bytes;
    int16_t err;
  } cases[] = {
      {"SHORT.GMP", Words({12, 3}) + rows.substr(1), kInputPastEnd},
      {"TINY.GMP", Words({12}), kInputPastEnd},
      {"EMPTY.GMP", Words({0, 3}) + rows, kInputPastEnd},
      {"NEG.GMP", Words({12, -3}) + rows, kInputPastEnd},
      {"WIDE.GMP", Words({641, 1}) + std::string(324, '\0'), kImageTooLarge},
      {"TALL.GMP", Words({8, 481}) + std::string(4 * 481, '\0'), kImageTooLarge},
      {"HUGE.GMP", Words({640, 200}) + std::string(64000, '\0'), kImageTooLarge},
  };
  for (const Case& c : cases) {
    PutFile(c_ / c.name, c.bytes);
    std::vector<int16_t> kept{1, 2, 3};
    LoadGmpImage(std::string("C:\\") + c.name, kept, err);
    EXPECT_EQ(err, c.err) << c.name;
    EXPECT_EQ(kept, (std::vector<int16_t>{1, 2, 3})) << c.name;
  }
  LoadGmpImage("C:\\NONE.GMP", image, err);
  EXPECT_EQ(err, kFileNotFound);
}

}  // namespace
