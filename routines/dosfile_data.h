// The library's static areas that DOS and the drivers address by segment and
// offset: the find areas, the name and text buffer, the pointer mask, a
// transfer buffer through which host texts reach DOS, the names of a write
// under a temporary name, and the PCX module's areas. BASIC kept them in the
// program's data segment; here each program gets one small DOS memory block,
// taken at the first use and freed with the program's other blocks. This is
// the one layout of that block: a module that needs DOS-addressable memory of
// its own gets an area here.
#pragma once

#include <cstdint>

namespace routines::data {

constexpr uint16_t kXfcb = 0x0000;          // 44-byte extended file control block
constexpr uint16_t kXfcbBytes = 44;
constexpr uint16_t kSharedDta = 0x002C;     // 43-byte find area, right behind it
constexpr uint16_t kDtaBytes = 43;
constexpr uint16_t kSharedText = 0x0058;    // 80-byte text buffer
constexpr uint16_t kSharedTextBytes = 80;
constexpr uint16_t kPrivateDta = 0x00A8;    // the find area of the latch-free size query
constexpr uint16_t kPrivateName = 0x00D4;   // its 65-byte name area
constexpr uint16_t kPrivateNameBytes = 65;
constexpr uint16_t kPointerMask = 0x0118;   // 64 bytes of graphics pointer masks
constexpr uint16_t kDirText = 0x0158;       // 64-byte answer of "current directory"
constexpr uint16_t kTransfer = 0x0200;      // bulk bytes between host texts and DOS
constexpr uint16_t kTransferBytes = 0x0800;
// The two names of a write under a temporary name: the directory that 5Ah
// completes with the name it makes (it wants 13 bytes behind the directory),
// and the other side of a rename.
constexpr uint16_t kTempName = 0x0A00;
constexpr uint16_t kOtherName = 0x0A50;
constexpr uint16_t kNameBytes = 80;
// PCX files: the 512-byte block with its look-ahead byte, the file's name (65
// characters and a NUL), the find area of a 256-colour file's size and its
// palette.
constexpr uint16_t kPcxBuffer = 0x0AA0;
constexpr uint16_t kPcxBufferBytes = 513;
constexpr uint16_t kPcxName = 0x0CB0;
constexpr uint16_t kPcxNameBytes = 66;
constexpr uint16_t kPcxDta = 0x0D00;
constexpr uint16_t kPcxPalette = 0x0D30;
constexpr uint16_t kPcxPaletteBytes = 768;
constexpr uint16_t kBlockEnd = kPcxPalette + kPcxPaletteBytes;
constexpr uint16_t kParagraphs = (kBlockEnd + 15) / 16;

static_assert(kTransfer + kTransferBytes <= kTempName && kTempName + kNameBytes <= kOtherName &&
              kOtherName + kNameBytes <= kPcxBuffer && kPcxBuffer + kPcxBufferBytes <= kPcxName &&
              kPcxName + kPcxNameBytes <= kPcxDta && kPcxDta + kDtaBytes <= kPcxPalette,
              "the areas of the block overlap");

// The segment of the current program's block, or 0 when DOS had no memory
// for it.
uint16_t Segment();

}  // namespace routines::data
