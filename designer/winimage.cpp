// Image import for the paste buffer. Icons, cursors and bitmaps are decoded
// row by row into the graphics-image layout through the fixed 16-colour map;
// .GMP files are the paste buffer's own words. Everything is read into a
// buffer of this module and handed to the caller only once the file has been
// read to its end, so a bad file never costs the image already held.
#include "designer/winimage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "basic/basic.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "routines/dosfile.h"
#include "routines/leword.h"

namespace designer {

static_assert(std::endian::native == std::endian::little,
              "image arrays are read as the bytes of their words");

namespace {

using formrt::Settings;
namespace slot = formrt::slot;

constexpr int16_t kErrInputPastEnd = 62;
// File colour index -> screen colour of 4-bit images.
constexpr uint8_t kColorMap[16] = {0, 4, 2, 6, 1, 5, 3, 8, 7, 12, 10, 14, 9, 13, 11, 15};

constexpr size_t kIconDirBytes = 6, kIconEntryBytes = 16, kFileHeaderBytes = 14, kInfoBytes = 40;
// Information-header fields.
constexpr size_t kInfoSize = 0, kInfoWidth = 4, kInfoHeight = 8, kInfoBits = 14, kInfoCompression = 16,
                 kInfoColorsUsed = 32;
// A larger information header is a later version of the same one; beyond
// this it is no header at all (an icon that holds a PNG image, say).
constexpr uint32_t kInfoSizeMost = 1024;
// The largest file a single read takes.
constexpr int32_t kGmpBytesMost = 65534;

uint32_t Dword(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int Word(const uint8_t* p) { return uint16_t(routines::GetWord(p)); }

std::span<uint8_t> Bytes(std::vector<int16_t>& image) {
  return {reinterpret_cast<uint8_t*>(image.data()), image.size() * 2};
}

// One read of exactly buf.size() bytes; the latched number otherwise.
bool Read(int16_t handle, std::span<uint8_t> buf, int16_t& err) {
  routines::FileReadVar(handle, buf, uint16_t(buf.size()));
  if (!routines::DOSError()) return true;
  err = routines::WhichError();
  return false;
}

bool Seek(int16_t handle, uint64_t position, int16_t& err) {
  if (position > uint64_t(INT32_MAX)) {
    err = kErrInputPastEnd;
    return false;
  }
  routines::FileSeekAbs(handle, int32_t(position));
  if (!routines::DOSError()) return true;
  err = routines::WhichError();
  return false;
}

// Pixel data words of a width x height image, or kImageTooLarge when it does
// not fit the screen or the paste buffer.
int16_t CheckSize(int width, int height) {
  const auto& s = Settings();
  if (width > s[slot::kScreenWidth] || height > s[slot::kScreenHeight]) return kImageTooLarge;
  int32_t words = 2 * int32_t(height) * ((width + 7) / 8);
  return words >= kPasteWordsLimit ? kImageTooLarge : int16_t(0);
}

// Decodes one file row (leftmost pixel in the high bits) into row y of the
// image's planes.
void PutRow(std::vector<int16_t>& image, int width, int y, const uint8_t* row, int bits, bool is_mask) {
  const size_t p = size_t(width + 7) / 8;
  uint8_t* planes = Bytes(image).data() + 4 + size_t(y) * 4 * p;
  std::memset(planes, 0, 4 * p);
  for (int x = 0; x < width; ++x) {
    int color;
    if (bits == 4) {
      int index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      color = is_mask ? index : kColorMap[index];
    } else {
      color = (row[x / 8] >> (7 - x % 8)) & 1 ? 15 : 0;
    }
    for (int plane = 0; plane < 4; ++plane)
      if (color >> plane & 1) planes[size_t(plane) * p + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  }
}

// The rows of one pass, bottom row first in the file.
bool ReadRows(int16_t handle, std::vector<int16_t>& image, int width, int height, int bits, bool is_mask,
              int16_t& err) {
  std::vector<uint8_t> row(size_t((width * bits + 31) / 32) * 4);
  for (int r = 0; r < height; ++r) {
    if (!Read(handle, row, err)) return false;
    PutRow(image, width, height - 1 - r, row.data(), bits, is_mask);
  }
  return true;
}

std::vector<int16_t> NewImage(int width, int height) {
  std::vector<int16_t> image(formrt::ImageBytes(width, height) / 2, 0);
  image[0] = int16_t(width);
  image[1] = int16_t(height);
  return image;
}

struct Decoded {
  std::vector<int16_t> image, mask;
};

// Reads the open file; ErrCode as LoadWinImage's.
int16_t ReadWinImage(int16_t handle, bool icon, Decoded& out) {
  int16_t err = 0;
  uint8_t info[kInfoBytes] = {};
  int width, height;
  uint64_t pixels;
  if (icon) {
    uint8_t dir[kIconDirBytes], entry[kIconEntryBytes];
    if (!Read(handle, dir, err) || !Read(handle, entry, err)) return err;
    // A byte cannot hold 256: the largest icons write 0.
    width = entry[0] ? entry[0] : 256;
    height = entry[1] ? entry[1] : 256;
    uint32_t at = Dword(&entry[12]);
    if (!Seek(handle, at, err) || !Read(handle, info, err)) return err;
    int bits = Word(&info[kInfoBits]);
    uint32_t colors = Dword(&info[kInfoColorsUsed]);
    if (colors == 0 || colors > (1u << std::min(bits, 8))) colors = 1u << std::min(bits, 8);
    pixels = uint64_t(at) + Dword(&info[kInfoSize]) + 4 * uint64_t(colors);
  } else {
    uint8_t file[kFileHeaderBytes];
    if (!Read(handle, file, err) || !Read(handle, info, err)) return err;
    int32_t w = int32_t(Dword(&info[kInfoWidth])), h = int32_t(Dword(&info[kInfoHeight]));
    // Top-down bitmaps (negative height) and empty ones are not what the
    // rows below read.
    if (w <= 0 || h <= 0) return kImageBadKind;
    width = w > 0xFFFF ? 0xFFFF : int(w);
    height = h > 0xFFFF ? 0xFFFF : int(h);
    pixels = Dword(&file[10]);
  }
  uint32_t info_size = Dword(&info[kInfoSize]);
  if (info_size < kInfoBytes || info_size > kInfoSizeMost) return kImageBadKind;
  int bits = Word(&info[kInfoBits]);
  if (bits != 1 && bits != 4) return kImageBadColors;
  if (Dword(&info[kInfoCompression]) != 0) return kImageBadKind;
  if (int16_t e = CheckSize(width, height)) return e;
  Decoded d;
  d.image = NewImage(width, height);
  if (!Seek(handle, pixels, err) || !ReadRows(handle, d.image, width, height, bits, false, err)) return err;
  if (icon) {
    d.mask = NewImage(width, height);
    if (!ReadRows(handle, d.mask, width, height, 1, true, err)) return err;
  }
  out = std::move(d);
  return 0;
}

int16_t ReadGmp(int16_t handle, int32_t size, std::vector<int16_t>& out) {
  if (size < 4) return kErrInputPastEnd;
  if (size > kGmpBytesMost) return kImageTooLarge;
  int16_t err = 0;
  std::vector<int16_t> image(size_t(size) / 2 + 1, 0);
  if (!Read(handle, Bytes(image).first(size_t(size)), err)) return err;
  int width = image[0], height = image[1];
  if (width < 1 || height < 1) return kErrInputPastEnd;
  if (int16_t e = CheckSize(width, height)) return e;
  if (formrt::ImageBytes(width, height) > size_t(size)) return kErrInputPastEnd;
  out = std::move(image);
  return 0;
}

// The text from the last ".", upper-cased.
std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : basic::UCase(name.substr(dot));
}

}  // namespace

void LoadWinImage(const std::string& FileName, std::vector<int16_t>& Image, std::vector<int16_t>& Mask,
                  int16_t& ErrCode) {
  ErrCode = 0;
  int16_t handle = 0;
  routines::FileOpenRead(FileName, handle);
  if (routines::DOSError()) {
    ErrCode = routines::WhichError();
    return;
  }
  std::string ext = Extension(FileName);
  Decoded d;
  if (ext == ".ICO" || ext == ".CUR")
    ErrCode = ReadWinImage(handle, true, d);
  else if (ext == ".BMP")
    ErrCode = ReadWinImage(handle, false, d);
  else
    ErrCode = kImageBadKind;
  routines::FileClose(handle);
  if (ErrCode) return;
  Image = std::move(d.image);
  if (ext != ".BMP") Mask = std::move(d.mask);
}

void LoadGmpImage(const std::string& FileName, std::vector<int16_t>& Image, int16_t& ErrCode) {
  ErrCode = 0;
  int32_t size = routines::FileSizeNoLatch(FileName);
  int16_t handle = 0;
  routines::FileOpenRead(FileName, handle);
  if (routines::DOSError()) {
    ErrCode = routines::WhichError();
    return;
  }
  ErrCode = ReadGmp(handle, size, Image);
  routines::FileClose(handle);
}

}  // namespace designer
