// Shots: the picture as a PNG at the mode's own resolution, and the raw dump
// beside it, for scenario checks and bug reports.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "pc.h"
#include "video.h"

namespace pc {

// The range test comes first, so a zero or negative side never reaches the size_t casts; a 320x200
// frame must hold exactly 64000 pixels.
bool WritePng(const std::string& path, const Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 || frame.width > 4096 || frame.height > 4096 ||
      frame.rgba.size() != size_t(frame.width) * size_t(frame.height)) {
    Log(path + ": no picture to write (" + std::to_string(frame.width) + "x" +
        std::to_string(frame.height) + ", " + std::to_string(frame.rgba.size()) + " pixels)");
    return false;
  }
  std::vector<uint8_t> rgb(frame.rgba.size() * 3);
  for (size_t i = 0; i < frame.rgba.size(); ++i) {
    uint32_t p = frame.rgba[i];
    // The top byte is dropped: 0x00AA5500 becomes the bytes AA 55 00, and pixel 2 fills bytes 6 to
    // 8.
    rgb[i * 3] = uint8_t(p >> 16);
    rgb[i * 3 + 1] = uint8_t(p >> 8);
    rgb[i * 3 + 2] = uint8_t(p);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(frame.width);
  image.height = png_uint_32(frame.height);
  image.format = PNG_FORMAT_RGB;
  // Cleared so that an error left by an earlier call is not added to libpng's message below.
  errno = 0;
  // A row stride of 0 tells libpng the rows are packed without padding, as rgb is.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    std::string why = image.message;
    if (errno) why += std::string(" (") + std::strerror(errno) + ")";
    Log(path + ": cannot write the PNG: " + why);
    png_image_free(&image);
    return false;
  }
  return true;
}

bool WriteShot(const std::string& folder, const std::string& name) {
  std::string base = (folder.empty() ? std::string(".") : folder) + "/" + name;
  Frame frame;
  RenderFrame(frame);
  // Both files are tried before the result is combined, so a failed PNG still leaves the raw dump;
  // WritePng logs its own failures.
  bool png = WritePng(base + ".png", frame);
  bool raw = WriteRawDump(base + ".raw");
  if (!raw) Log(base + ".raw: cannot write the screen dump");
  return png && raw;
}

}  // namespace pc
