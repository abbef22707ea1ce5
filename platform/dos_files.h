// Faults a test can put on DOS drives and files, so the paths a program takes
// on a write-protected, empty-drive or full disk can be reached on a host
// folder that has none of these troubles.
#pragma once

#include <cstdint>

namespace pc::dos {

enum class DriveFault : uint8_t {
  None,
  WriteProtected,   // every write-type call meets a write-protect critical error
  NotReady,         // every access meets a not-ready critical error
  GeneralFailure,   // every access meets a general-failure critical error
};
// drive: 'A'..'Z' (either case); other letters are ignored.
void SetDriveFault(char drive, DriveFault fault);

// Bytes that may still be written on the drive; beyond them writes come back
// short (CF clear, AX < CX), as DOS reports a full disk. -1 lifts the limit.
void SetDriveRoom(char drive, int64_t bytes);

// What 36h answers for the drive instead of the host's figures.
void SetDriveSpace(char drive, uint64_t free_bytes, uint64_t total_bytes);
void ClearDriveSpace(char drive);

enum class Violation : uint8_t { None, Sharing, Lock };
// The next open (error 5, extended error 32 or 33), read or write (a critical
// error with that extended error) meets the violation once.
void ForceViolation(Violation v);

}  // namespace pc::dos
