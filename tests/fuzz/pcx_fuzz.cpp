// PCX files come from anywhere: the reader must take any bytes as a file,
// decode what its checks let through into both pages, and stay in bounds.
//
// An input that starts with the PCX mark 0Ah is a whole file as it is, its
// header's filler bytes choosing the page and the origin. Any other input is
// a few bytes that shape a header the checks let through (so that the fuzzer
// spends its time in the decoder, not in front of the first check), followed
// by the body.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/pc.h"
#include "routines/leword.h"
#include "routines/pcx.h"

namespace {

constexpr size_t kShapeBytes = 14;

struct Decode {
  int16_t page = 0, row = 0, col = 1;
};

std::string ShapedFile(const uint8_t* data, size_t size, Decode& d) {
  auto at = [&](size_t i) -> unsigned { return i < size ? data[i] : 0; };
  std::string file(routines::kPcxHeaderBytes, '\0');
  auto* h = reinterpret_cast<uint8_t*>(file.data());
  int width = 1 + int((at(3) | (at(4) << 8)) % 640);
  int height = 1 + int((at(5) | (at(6) << 8)) % 600);
  int xmin = int(at(1) % 16), ymin = int(at(2) % 16);
  int bpl = std::min(80, (width + 7) / 8 + int(at(8) % 3));
  h[0] = 0x0A;
  h[1] = 5;
  h[2] = 1;
  h[3] = at(9) % 8 == 0 ? 8 : 1;
  routines::PutWord(&h[4], xmin);
  routines::PutWord(&h[6], ymin);
  routines::PutWord(&h[8], xmin + width - 1);
  routines::PutWord(&h[10], ymin + height - 1);
  h[65] = uint8_t(1 + at(7) % 4);
  routines::PutWord(&h[66], bpl);
  d.page = int16_t(at(10) & 3);
  d.row = int16_t((at(11) | (at(12) << 8)) % 1200);
  d.col = int16_t(at(13) % 90);
  if (size > kShapeBytes) file.append(reinterpret_cast<const char*>(data) + kShapeBytes, size - kShapeBytes);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/pcxfuzz-XXXXXX";
    std::string d = mkdtemp(tmpl) ? tmpl : "/tmp";
    pc::Config c;
    c.drives['C'] = d;
    pc::Reset(c);
    pc::Regs r;
    r.ax = 0x12;
    pc::Int(0x10, r);
    return d;
  }();
  Decode d;
  std::string file;
  if (size && data[0] == 0x0A) {
    file.assign(reinterpret_cast<const char*>(data), size);
    // Filler bytes of the header, which the reader never looks at.
    d.page = size > 70 ? int16_t(data[70] & 3) : 0;
    d.row = size > 72 ? int16_t((data[71] | (data[72] << 8)) % 1200) : 0;
    d.col = size > 73 ? int16_t(data[73] % 90) : 1;
  } else {
    file = ShapedFile(data, size, d);
  }
  std::string path = dir + "/FUZZ.PCX";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  std::string header(routines::kPcxHeaderStrBytes, '\0');
  if (routines::OpenPcxFile("C:\\FUZZ.PCX", header)) {
    routines::SetPcxOrigin(d.row, d.col);
    routines::DecodePcxToPage(d.page);
  }
  return 0;
}
