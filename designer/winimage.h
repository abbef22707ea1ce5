// Image import for the paste buffer: Windows icons, cursors and bitmaps of
// 1 and 4 bits per pixel, and the designer's own .GMP paste-buffer files.
// Both readers take files from anywhere, so every size is checked against
// the screen and the paste buffer's limit before anything is allocated, and
// the caller's arrays change only when the whole file was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace designer {

// ErrCode values of the readers besides the DOS error numbers of the latch.
constexpr int16_t kImageBadKind = -1;     // not .ICO, .CUR or .BMP, or a layout we cannot read
constexpr int16_t kImageBadColors = -2;   // not 1 or 4 bits per pixel
constexpr int16_t kImageTooLarge = -3;    // wider or taller than the screen, or over the buffer
// The paste buffer holds at most this many words of pixel data.
constexpr int32_t kPasteWordsLimit = 32000;

// Reads an .ICO, .CUR (first image) or .BMP file into Image in the graphics
// image layout and, for icons and cursors, their AND mask into Mask (1 =
// transparent becomes colour 15). ErrCode 0 on success, a DOS error number
// (62 for a file shorter than its headers promise), or one of the codes
// above. On any failure Image and Mask are left as they were.
void LoadWinImage(const std::string& FileName, std::vector<int16_t>& Image, std::vector<int16_t>& Mask,
                  int16_t& ErrCode);

// Reads a .GMP file (the paste buffer's words, no header of their own) into
// Image, which gets size \ 2 + 1 words so a saved buffer keeps its upper
// bound. The image header must describe an image that fits the screen and
// the file: kImageTooLarge, or 62 for a file shorter than its image. On any
// failure Image is left as it was.
void LoadGmpImage(const std::string& FileName, std::vector<int16_t>& Image, int16_t& ErrCode);

}  // namespace designer
