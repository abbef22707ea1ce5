// The library's static areas that DOS and the drivers address by segment and
// offset: the find areas, the name and text buffer, the pointer mask and a
// transfer buffer through which host texts reach DOS. BASIC kept them in the
// program's data segment; here each program gets one small DOS memory block,
// taken at the first use and freed with the program's other blocks.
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
constexpr uint16_t kParagraphs = (kTransfer + kTransferBytes) / 16;

// The segment of the current program's block, or 0 when DOS had no memory
// for it.
uint16_t Segment();

}  // namespace routines::data
