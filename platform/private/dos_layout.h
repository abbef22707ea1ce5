// What every DOS module agrees on: where DOS keeps its own data in low memory,
// the layout of a program segment prefix, and the DOS error codes. One place,
// so two modules can never put their data on the same bytes.
#pragma once

#include <cstdint>

namespace pc::dos {

// ---------------------------------------------------------------------------
// Low memory, above the BIOS data area (0040:0000-00FF) and the DOS
// communication area at 0050h.
// ---------------------------------------------------------------------------
// 0070:0000 the critical-error flag, 0070:0001 the InDOS flag (34h points at
// it), then from 0070:0010 the headers of the character devices and of the
// disk device, 18 bytes each.
constexpr uint16_t kDosDataSeg = 0x0070;
constexpr uint16_t kCritErrOff = 0x0000;
constexpr uint16_t kInDosOff = 0x0001;
constexpr uint16_t kDeviceHeadersOff = 0x0010;
constexpr uint16_t kDeviceHeaderSize = 18;
constexpr int kDeviceHeaders = 12;   // NUL CON AUX PRN LPT1-3 COM1-4, then the disk
// 0080:0000 the process modules' data: the list of lists (52h) with the first
// MCB segment in the word before it, then a scratch buffer through which the
// character functions reach the handles.
constexpr uint16_t kProcDataSeg = 0x0080;
constexpr uint16_t kListOfListsOff = 0x0010;
constexpr uint16_t kListOfListsBytes = 0x0030;
constexpr uint16_t kScratchOff = 0x0100;
constexpr uint16_t kScratchSize = 0x0400;
// 0100:0000 the first memory control block; the chain runs to the top of
// conventional memory.
constexpr uint16_t kFirstMcbSeg = 0x0100;

constexpr uint32_t LinearOf(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }
static_assert(LinearOf(kDosDataSeg, kInDosOff) < LinearOf(kDosDataSeg, kDeviceHeadersOff));
static_assert(LinearOf(kDosDataSeg, kDeviceHeadersOff + kDeviceHeaders * kDeviceHeaderSize) <=
                  LinearOf(kProcDataSeg, 0),
              "the device headers run into the process data");
static_assert(kListOfListsOff + kListOfListsBytes <= kScratchOff);
static_assert(LinearOf(kProcDataSeg, kScratchOff + kScratchSize) <= LinearOf(kFirstMcbSeg, 0),
              "the scratch buffer runs into the memory chain");

// ---------------------------------------------------------------------------
// The program segment prefix.
// ---------------------------------------------------------------------------
constexpr uint16_t kPspParagraphs = 0x10;
constexpr uint16_t kPspMemTop = 0x02;       // first paragraph past the program's block
constexpr uint16_t kPspInt22 = 0x0A;        // INT 22h, 23h, 24h as the program started
constexpr uint16_t kPspParent = 0x16;
constexpr uint16_t kPspJft = 0x18;          // the built-in handle table
constexpr uint16_t kPspJftSize = 20;
constexpr uint16_t kPspEnv = 0x2C;          // environment segment
constexpr uint16_t kPspHandleCount = 0x32;
constexpr uint16_t kPspJftPtr = 0x34;       // far pointer to the handle table in use
constexpr uint16_t kPspDosCall = 0x50;      // INT 21h, RETF
constexpr uint16_t kPspFcb1 = 0x5C;
constexpr uint16_t kPspFcb2 = 0x6C;
constexpr uint16_t kPspTail = 0x80;         // length byte, text, CR; also the first DTA
constexpr int kMaxTail = 126;               // bytes between the length byte and the CR

// ---------------------------------------------------------------------------
// DOS error codes.
// ---------------------------------------------------------------------------
constexpr uint16_t kErrInvalidFunction = 1;
constexpr uint16_t kErrFileNotFound = 2;
constexpr uint16_t kErrPathNotFound = 3;
constexpr uint16_t kErrTooManyOpen = 4;
constexpr uint16_t kErrAccessDenied = 5;
constexpr uint16_t kErrInvalidHandle = 6;
constexpr uint16_t kErrArenaTrashed = 7;
constexpr uint16_t kErrNoMemory = 8;
constexpr uint16_t kErrBadBlock = 9;
constexpr uint16_t kErrBadEnvironment = 10;
constexpr uint16_t kErrBadFormat = 11;
constexpr uint16_t kErrInvalidAccess = 12;
constexpr uint16_t kErrInvalidDrive = 15;
constexpr uint16_t kErrCurrentDir = 16;
constexpr uint16_t kErrNotSameDevice = 17;
constexpr uint16_t kErrNoMoreFiles = 18;
constexpr uint16_t kErrWriteProtect = 19;
constexpr uint16_t kErrNotReady = 21;
constexpr uint16_t kErrWriteFault = 29;
constexpr uint16_t kErrReadFault = 30;
constexpr uint16_t kErrGeneralFailure = 31;
constexpr uint16_t kErrSharing = 32;
constexpr uint16_t kErrLock = 33;
constexpr uint16_t kErrFileExists = 80;
constexpr uint16_t kErrFailOnInt24 = 83;

}  // namespace pc::dos
