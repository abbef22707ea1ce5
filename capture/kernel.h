// The resident kernel: what turns a program into one that stays in memory and
// pops up over whatever runs in the foreground. It hooks eleven interrupts,
// watches for the hot key, waits for a moment when DOS and the BIOS may be
// entered again, swaps in the program's own stack, process and transfer area,
// and runs the program's pop-up routine. A second start finds the resident copy
// by its signature text; the uninstall path puts every vector back and frees
// the copy's memory.
//
// All of the kernel's state lives in the program's own data segment in the
// machine's memory (the first kKernelBytes bytes), so that it stays resident
// with the program and another copy can read it there.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc.h"

namespace capture {

// A text in the program's data segment: its offset and length.
struct DataText {
  uint16_t off = 0;
  uint16_t len = 0;
};

// The program's memory as the start-up lays it out: the program segment
// prefix, then the data segment (the kernel's state first, then the
// program's own data), then the stack at the top. frame_bytes at the very
// top hold the main program's frame, which every pop-up leaves alone.
struct ProgramLayout {
  uint16_t data_bytes = 0;    // including the kernel's kKernelBytes
  uint16_t stack_bytes = 0;
  uint16_t frame_bytes = 0;
};

// ---- ResidentState: offsets in the data segment ---------------------------
constexpr uint16_t kHotScan = 0x00;            // byte: make code of the hot key
constexpr uint16_t kHotShift = 0x01;           // byte: exact low four shift bits
constexpr uint16_t kPopUpEntry = 0x02;         // far: the pop-up routine
constexpr uint16_t kInDosFlag = 0x06;          // far: DOS's InDOS byte
constexpr uint16_t kCritErrFlag = 0x0A;        // word: offset of the critical-error byte
constexpr uint16_t kSavedVector = 0x0C;        // 11 far pointers, in kHookOrder
constexpr uint16_t kBiosBusy = 0x38;           // byte: BIOS services in progress
constexpr uint16_t kDosConsoleBusy = 0x39;     // byte: FFh inside DOS 01h-0Ch
constexpr uint16_t kPopUpActive = 0x3A;        // byte: FFh during a pop-up
constexpr uint16_t kCritErrUnknown = 0x3B;     // byte: FFh when no flag was found
constexpr uint16_t kRequestTicks = 0x3C;       // word: ticks a request has left
constexpr uint16_t kRequestDone = 0x3E;        // word: offset of a requester's done flag
// Far address of the interrupted program's registers, which the pop-up keeps
// on the kernel's stack while it runs (the program's stack is the host's).
constexpr uint16_t kInterruptedStack = 0x40;
constexpr uint16_t kOwnStackInUse = 0x44;      // word: 3FFFh on the kernel's stack
constexpr uint16_t kPopUpStackTop = 0x46;      // word
constexpr uint16_t kResidentMark = 0x48;       // word: non-zero once resident
constexpr uint16_t kOwnPsp = 0x4A;             // word
constexpr uint16_t kForegroundPsp = 0x4C;      // word: the interrupted PSP, or 0
constexpr uint16_t kSavedDta = 0x4E;           // far
constexpr uint16_t kDosVersion = 0x52;         // word: major in the low byte
constexpr uint16_t kResidentCode = 0x54;       // word: segment of the handlers
constexpr uint16_t kSavedCritErrVector = 0x56; // far: offset 0 = INT 24h not hooked
constexpr uint16_t kKernelError = 0x5A;        // word: 0, 111, 112 or 71
// Where each hook's handler stands in the code (offsets in kResidentCode),
// in kHookOrder, then the critical-error handler's far address.
constexpr uint16_t kHandlerAt = 0x5C;
constexpr uint16_t kCritHandler = 0x72;
constexpr uint16_t kKernelBytes = 0x80;

constexpr int kHooks = 11;
// The order of the SavedVector slots.
constexpr uint8_t kHookOrder[kHooks] = {0x08, 0x09, 0x10, 0x13, 0x14, 0x16,
                                        0x17, 0x21, 0x25, 0x26, 0x28};
constexpr uint16_t kOwnStackMark = 0x3FFF;
constexpr uint16_t kTicksPerRequest = 18;
constexpr int16_t kErrAlreadyHooked = 112;
constexpr int16_t kErrResidentFound = 111;
constexpr int16_t kErrCritical = 71;

// The program's data segment (in the current program's context; 0 before
// RuntimeStart).
uint16_t DataSegment();

// Program entry: records the PSP, lays out and clears the data segment, asks
// DOS for its version and flags, shrinks the program's block to the top of
// its stack and runs program. Its result is the program's.
int RuntimeStart(const ProgramLayout& layout, const std::function<int()>& program);

// Hooks the interrupts with popup as the pop-up routine (entered with
// interrupts enabled, on the kernel's stack, with the program's PSP current;
// it ends with PopDown). 0 installed; 112 this copy has hooked already; 111
// a resident copy exists. Nothing is hooked in the last two cases.
int16_t InstallHooks(const uint16_t& HotKey, const DataText& Signature, void (*popup)());
// Complements the signature's first two bytes, marks the program resident
// and ends it with DOS 31h keeping its block.
[[noreturn]] void StayResident(const DataText& Signature);
// Segment of a resident copy's data, 0 when there is none.
uint16_t FindResident(const DataText& Signature);
// Every hooked vector of the copy must still be its own; -1 when all are put
// back and the memory freed, 0 on failure (nothing changed when a vector was
// taken over).
int16_t RemoveHooks(const uint16_t& ResidentSeg, const DataText& Signature);
// -1 when every hooked vector of the copy still points at its handler.
int16_t HooksIntact(const uint16_t& ResidentSeg);
// Frees every memory block of the copy; -1 or 0.
int16_t FreeResident(const uint16_t& ResidentSeg, const DataText& Signature);
// Ends a pop-up and resumes the interrupted program; never returns.
[[noreturn]] void PopDown();
void HookCritErr();
void UnhookCritErr();
// A pop-up request of Ticks ticks whose done flag is the word at DS:Done.
int16_t RequestPopUp(const uint16_t& Ticks, const uint16_t& Done);
int16_t KernelError();
void SetKernelError(int16_t code);

// The DOS 2 and 3.0 way to the critical-error byte: in DOS's segment, the
// operand of a byte compare seven bytes before an INT 28h. False when there
// is none.
bool SearchCritErrFlag(uint16_t dos_seg, uint16_t& offset);

}  // namespace capture
