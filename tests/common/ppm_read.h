// Runs outside picture tools and reads the binary PPM files they write, for
// the tests that check our files against other readers.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testppm {

// Runs a shell command line; its messages are dropped, its output goes where it says.
inline bool Shell(const std::string& cmd) { return std::system(("{ " + cmd + "; } 2>/dev/null").c_str()) == 0; }

inline bool HaveTool(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null"); }

// A binary PPM (P6, maxval 255): width, height, RGB bytes.
inline bool ReadPpm(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  if (!in || magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return false;
  rgb.resize(size_t(w) * size_t(h) * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), long(rgb.size()));
  return bool(in);
}

}  // namespace testppm
