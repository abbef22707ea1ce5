// VLXLIB: packs the files named in a list file (.LST) into one screen
// library (.VLB): a member count, a directory of fixed entries and the
// members' bytes one after another.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace libtools {

// One directory entry of a .VLB file, 20 bytes on disk.
struct ScreenLibDirEntry {
  std::string FileName;   // name and extension, upper case, at most 12 characters
  int32_t FileSize = 0;
  int32_t DataOffset = 0;
};
constexpr size_t kDirEntryBytes = 20;
constexpr size_t kFileNameBytes = 12;
constexpr int kMaxMembers = 500;
constexpr size_t kCopyBlock = 4096;

// The name blank-padded (or cut) to its 12 bytes, then the two numbers.
std::array<uint8_t, kDirEntryBytes> PackDirEntry(const ScreenLibDirEntry& e);
ScreenLibDirEntry UnpackDirEntry(const std::array<uint8_t, kDirEntryBytes>& bytes);

// Exit statuses: 0 the library was written, 1 nothing was written (every
// message but the success line).
constexpr int kVlxLibOk = 0;
constexpr int kVlxLibFailed = 1;

// The program's entry: tail is the DOS command tail.
int VlxLibProgram(const std::string& tail);

}  // namespace libtools
