// VLXLIB's own file routines, built on the trap and latch of the routine
// library so that their failures read exactly like the library's.
#include "libtools/vlxfile.h"

#include <algorithm>

#include "routines/dosfile.h"

namespace libtools {
namespace {

using routines::DosCallLatched;
using routines::DosErrToCode;
using routines::DosResult;
using routines::Trapped;

constexpr uint16_t kErrInvalidDrive = 15;
constexpr uint16_t kNoDrive = 0xFFFF;   // what 36h answers for a drive that is not there

// 36h for the drive letter of drive; false (latched) when there is no such drive.
bool DriveSpace(const std::string& drive, pc::Regs& r) {
  r.ah = 0x36;
  r.dl = 0;
  if (!drive.empty()) {
    char c = drive[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Anything but a letter names no drive; 36h's own answer then says so.
    r.dl = (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 1) : uint8_t(0xFF);
  }
  if (DosCallLatched(r) == DosResult::Aborted) return false;
  if (r.ax == kNoDrive) {
    DosErrToCode(kErrInvalidDrive);
    return false;
  }
  return true;
}

// DOS caps a drive below 2 GiB, but a figure must never wrap negative.
int32_t Bytes(const pc::Regs& r, uint16_t clusters) {
  int64_t b = int64_t(r.ax) * r.cx * clusters;
  return int32_t(std::min<int64_t>(b, INT32_MAX));
}

// A move of the file pointer (4200h-4202h); -1 (latched) on a failure.
int32_t Seek(int16_t handle, uint8_t method, int32_t distance) {
  pc::Regs r;
  r.ah = 0x42;
  r.al = method;
  r.bx = uint16_t(handle);
  r.cx = uint16_t(uint32_t(distance) >> 16);
  r.dx = uint16_t(distance);
  DosResult res = DosCallLatched(r);
  if (res == DosResult::Aborted) return -1;
  if (res == DosResult::Failed) {
    DosErrToCode(r.ax);
    return -1;
  }
  return int32_t((uint32_t(r.dx) << 16) | r.ax);
}

}  // namespace

int32_t DiskFreeBytes(const std::string& drive) {
  Trapped trap;
  pc::Regs r;
  return DriveSpace(drive, r) ? Bytes(r, r.bx) : 0;
}

int32_t DiskTotalBytes(const std::string& drive) {
  Trapped trap;
  pc::Regs r;
  return DriveSpace(drive, r) ? Bytes(r, r.dx) : 0;
}

int16_t FileAtEnd(const int16_t& handle) {
  Trapped trap;
  pc::FarPtr byte = routines::SharedTextBuffer();
  if (!byte.seg) {
    routines::SetErrorCode(routines::kErrOutOfMemory);
    return -1;
  }
  pc::Regs r;
  r.ah = 0x3F;
  r.bx = uint16_t(handle);
  r.cx = 1;
  r.ds = byte.seg;
  r.dx = byte.off;
  DosResult res = DosCallLatched(r);
  if (res == DosResult::Aborted) return -1;
  if (res == DosResult::Failed) {
    DosErrToCode(r.ax);
    return -1;
  }
  if (r.ax == 0) return -1;
  return Seek(handle, 1, -1) < 0 ? -1 : 0;
}

int32_t FileLength(const int16_t& handle) {
  Trapped trap;
  int32_t here = Seek(handle, 1, 0);
  if (here < 0) return -1;
  int32_t length = Seek(handle, 2, 0);
  if (length < 0) return -1;
  return Seek(handle, 0, here) < 0 ? -1 : length;
}

void FileWriteVar(const int16_t& handle, std::span<const uint8_t> source, const uint16_t& num_bytes) {
  if (num_bytes == 0 || num_bytes > source.size()) {
    Trapped trap;
    return DosErrToCode(routines::kCondBufferSmall);
  }
  // FileWriteStr clears the latch, traps and maps a short write itself.
  routines::FileWriteStr(handle, std::string(source.begin(), source.begin() + num_bytes));
}

void SetFileAttr(const std::string& name, const int16_t& attr) {
  Trapped trap;
  pc::Regs r;
  if (!routines::MakeAsciiz(name, r)) return;
  r.ax = 0x4301;
  r.cx = uint16_t(attr);
  if (DosCallLatched(r) == DosResult::Failed) DosErrToCode(r.ax);
}

}  // namespace libtools
