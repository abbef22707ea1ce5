// PCX screen files: 16-colour, four planes of one bit, run-length encoded.
// Two writers (the whole screen, a rectangle) and a reader that decodes into
// any video page at any byte-aligned place. They do their own DOS calls and
// report failure through their results; the error latch is left alone.
#pragma once

#include <cstdint>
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

}  // namespace routines
