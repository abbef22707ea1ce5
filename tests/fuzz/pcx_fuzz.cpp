// PCX files come from anywhere: the reader must take any bytes as a file,
// decode what its checks let through into both pages, and stay in bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/pc.h"
#include "routines/pcx.h"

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
  std::string path = dir + "/FUZZ.PCX";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::string header(routines::kPcxHeaderStrBytes, '\0');
  // The first byte of the input chooses the page and the origin.
  int16_t page = size ? int16_t(data[0] & 1) : 0;
  int16_t row = size > 1 ? int16_t(data[1] * 2) : 0;
  int16_t col = size > 1 ? int16_t(1 + data[0] % 80) : 1;
  if (routines::OpenPcxFile("C:\\FUZZ.PCX", header)) {
    routines::SetPcxOrigin(row, col);
    routines::DecodePcxToPage(page);
  }
  return 0;
}
