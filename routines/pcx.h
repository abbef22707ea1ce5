// PCX screen files: 16-colour, four planes of one bit, run-length encoded.
// Two writers (the whole screen, a rectangle) and a reader that decodes into
// any video page at any byte-aligned place. They do their own DOS calls and
// report failure through their results; the error latch is left alone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace routines {

constexpr int kPcxHeaderBytes = 128;
constexpr int kPcxHeaderStrBytes = 836;   // Header$ of OpenPcxFile: 68 header bytes, 768 palette
constexpr size_t kPcxMaxName = 65;
constexpr int kPcxMaxAreaWidth = 624;

// The 16 standard EGA colours as 8-bit red, green, blue.
extern const uint8_t kEgaColormap[16][3];

// 0 when written and closed, -1 on failure. The file is written under a
// temporary name in the same directory and takes its own name only when it is
// complete, so a failed write never replaces a good file.
int16_t SavePcxScreen(const std::string& Name);
// Pixels X1..X2-1 of rows Y1..Y2-1; at most 624 pixels wide.
int16_t SavePcxArea(const std::string& Name, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);

// -1 when the file is open and ready to decode, 0 on failure (no file left
// open). Header must hold at least 836 characters: bytes 0-67 of the file's
// header go to its first 68, and for a 256-colour file the palette at the
// file's end to the next 768.
int16_t OpenPcxFile(const std::string& Name, std::string& Header);
void SetPcxOrigin(int16_t Row, int16_t Col);
// Decodes the open file into page Page (0 or 1) from the origin and closes it.
void DecodePcxToPage(int16_t Page);
// Closes a file OpenPcxFile left open without decoding it.
void ClosePcxFile();

// One plane line in the writers' run-length code, appended to out.
void EncodePcxLine(std::span<const uint8_t> line, std::vector<uint8_t>& out);

// ---- For writers of other screens ---------------------------------------------
// The fields of the header every PCX file starts with; PackPcxHeader lays them
// out in its 128 bytes (words low byte first, bytes 68-127 zero).
struct PcxHeader {
  uint8_t Manufacturer = 0x0A;
  uint8_t Version = 5;
  uint8_t Encoding = 1;
  uint8_t BitsPerPixel = 1;
  int16_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
  int16_t HDpi = 0, VDpi = 0;   // the image size, not a resolution
  uint8_t Colormap[48] = {};
  uint8_t Reserved = 0;
  uint8_t NPlanes = 1;
  int16_t BytesPerLine = 0;
};
std::array<uint8_t, kPcxHeaderBytes> PackPcxHeader(const PcxHeader& h);

// The longest line the output takes in one piece (a 256-colour row).
constexpr size_t kPcxMaxLineBytes = 320;
// Encoded bytes on their way to the file: they collect behind what is pending
// and go to DOS in 512-byte blocks, one write each, the rest at the end.
struct PcxOutput;
// A line of at most kPcxMaxLineBytes in run-length code; a longer one fails
// the file.
void PutPcxLine(PcxOutput& out, std::span<const uint8_t> line);
// Bytes as they stand (a palette behind the picture).
void PutPcxBytes(PcxOutput& out, std::span<const uint8_t> bytes);
// False once a write has failed: the rest of the picture need not be read.
bool PcxOutputOk(const PcxOutput& out);
// Writes Name: the header, what body puts, then what is still pending. The
// file is written under a temporary name and takes its own only when it is
// complete; a critical error fails it whatever handler is in place. 0 when
// written, -1 on failure, the error latch as it was.
using PcxBody = std::function<void(PcxOutput&)>;
int16_t WritePcxFile(const std::string& Name, const PcxHeader& header, const PcxBody& body);

}  // namespace routines
