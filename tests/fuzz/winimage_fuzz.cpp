// Icons, cursors, bitmaps and paste-buffer files come from anywhere: the
// readers must take any bytes, hand back only an image that fits the screen
// and the paste buffer and that the image put can draw whole, and leave the
// caller's buffers alone on every refusal.
//
// The first byte picks the file kind (.ICO, .CUR, .BMP, .GMP). With its bit
// 2 set the next bytes shape headers the checks let through (so the fuzzer
// spends its time in the row decoder), followed by the rows; otherwise the
// rest is the whole file as it is.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "designer/vlx.h"
#include "designer/winimage.h"
#include "formrt/gfxops.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "designer_machine.h"

namespace {

constexpr size_t kShapeBytes = 6;
const char* const kNames[4] = {"FUZZ.ICO", "FUZZ.CUR", "FUZZ.BMP", "FUZZ.GMP"};

void Dword(std::string& f, uint32_t v) {
  for (int i = 0; i < 4; ++i) f += char(v >> (8 * i));
}
void Word(std::string& f, int v) { f += char(v & 0xFF), f += char((v >> 8) & 0xFF); }

// Headers of a w x h image of 1 or 4 bits that every check lets through.
std::string Shaped(int kind, const uint8_t* data, size_t size) {
  auto at = [&](size_t i) -> unsigned { return i < size ? data[i] : 0; };
  int w = 1 + int(at(1) % 96), h = 1 + int(at(2) % 96), bits = at(3) & 1 ? 4 : 1;
  std::string f;
  if (kind == 3) {
    Word(f, w);
    Word(f, h);
  } else {
    std::string info;
    Dword(info, 40);
    Dword(info, uint32_t(w));
    Dword(info, uint32_t(kind == 2 ? h : 2 * h));
    Word(info, 1);
    Word(info, bits);
    info.append(24, '\0');
    info.append(size_t(4) << bits, '\0');   // the colour table
    if (kind == 2) {
      f = "BM";
      Dword(f, 0);
      Dword(f, 0);
      Dword(f, uint32_t(14 + info.size() + at(4) % 4));
    } else {
      Word(f, 0);
      Word(f, kind == 0 ? 1 : 2);
      Word(f, 1);
      f += char(w), f += char(h), f.append(6, '\0');
      Dword(f, 0);
      Dword(f, uint32_t(22 + at(5) % 4));
      f.append(at(5) % 4, '\0');
    }
    f += info;
    if (kind == 2) f.append(at(4) % 4, '\0');
  }
  if (size > kShapeBytes) f.append(reinterpret_cast<const char*>(data) + kShapeBytes, size - kShapeBytes);
  return f;
}

bool Fits(const std::vector<int16_t>& image, bool exact) {
  if (image.size() < 2) return false;
  int w = image[0], h = image[1];
  size_t need = formrt::ImageBytes(w, h);
  if (w < 1 || h < 1 || w > 640 || h > 480 || 2 * int32_t(h) * ((w + 7) / 8) >= 32000) return false;
  if (exact ? image.size() * 2 != need : image.size() * 2 < need) return false;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(image.data()), image.size() * 2);
  return formrt::PutImage(0, 0, bytes, formrt::ImageAction::kXor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = DesignerFuzzMachine("imgfuzz");
  if (size == 0) return 0;
  int kind = data[0] % 4;
  std::string file = data[0] & 4 ? Shaped(kind, data, size)
                                 : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string path = dir + "/" + kNames[kind];
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  const std::vector<int16_t> kImage{1, 2, 3}, kMask{4, 5};
  std::vector<int16_t> image = kImage, mask = kMask;
  int16_t err = -99;
  std::string name = std::string("C:\\") + kNames[kind];
  if (kind == 3)
    designer::LoadGmpImage(name, image, err);
  else
    designer::LoadWinImage(name, image, mask, err);
  bool ok;
  if (err != 0) {
    ok = image == kImage && mask == kMask;
  } else if (kind == 3) {
    ok = Fits(image, false) && image.size() == file.size() / 2 + 1 && mask == kMask;
  } else {
    ok = Fits(image, true) && (kind == 2 ? mask == kMask : Fits(mask, true) && mask[0] == image[0] &&
                                                               mask[1] == image[1]);
  }
  if (!ok) std::abort();
  return 0;
}
