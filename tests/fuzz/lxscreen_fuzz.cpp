// Lumatext screens and libraries come from anywhere: the loaders must take
// any bytes as a .SCR or a .LXL file, show what their checks let through
// with any transition, and stay inside the file and the screen.
//
// An input whose first byte is odd is shaped so that the checks in front of
// the decoder pass more often: its second and third bytes become the display
// word of a .SCR behind the signature, and the rest is the packed screen; a
// .LXL gets the rest behind a header. An even first byte takes the input as
// the whole file for both.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "converters/lxscreen.h"
#include "converters/texttool.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Header(size_t data_bytes) {
  std::string h(1, char(0xFD));
  h += std::string("\0\xB8\0\0", 4);
  h += char(data_bytes & 0xFF);
  h += char((data_bytes >> 8) & 0xFF);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder = [] {
    char tmpl[] = "/tmp/lxfuzz-XXXXXX";
    std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    pc::Config c;
    c.drives['C'] = dir;
    c.program_dir = dir;
    pc::Reset(c);
    int16_t there = 0;
    routines::InitMouse(there);
    return dir;
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string scr = input, lxl = input;
  if (size >= 3 && (data[0] & 1)) {
    std::string rest = input.substr(3);
    std::string scr_data = std::string("\x1a\0", 2) + input.substr(1, 2) + rest;
    scr = Header(scr_data.size()) + scr_data + '\x1a';
    lxl = Header(rest.size()) + rest + '\x1a';
  }
  Write(folder + "/FUZZ.SCR", scr);
  Write(folder + "/FUZZ.LXL", lxl);
  if (converters::TextRows() != 25) converters::LxSetTextRows(25);

  int16_t display = 0, rows = 0, status = 0;
  converters::LoadScrFile("C:\\FUZZ", 0, display, rows, status);

  std::string lib = "C:\\FUZZ";
  std::vector<int16_t> buffer(size_t(converters::LibWordCount(lib)));
  converters::CheckLibFile(lib, buffer, status);
  // The first slot's name, when the file has one, so that a slot is found.
  std::string name = lxl.size() >= 35 ? lxl.substr(27, 8) : "MAIN";
  converters::LoadLibScreen(lib, name, 0, display, rows, status);
  return 0;
}
