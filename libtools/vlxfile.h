// The file routines VLXLIB adds to the routine library's DOS file layer: disk
// space, end-of-file and length tests on an open handle, a write from a
// variable and the attribute setter. Each clears the error latch on entry,
// traps critical errors and latches a DOS failure as the layer's own do.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace libtools {

// Free (or total) bytes of the drive named by the first letter of drive
// (either case; "" the current drive). A drive that does not exist latches
// 77 and gives 0.
int32_t DiskFreeBytes(const std::string& drive);
int32_t DiskTotalBytes(const std::string& drive);
// -1 when no byte is left to read (or the read failed, latched), else 0; the
// file pointer stays where it was.
int16_t FileAtEnd(const int16_t& handle);
// The file's length, the file pointer left where it was; -1 on a failure.
int32_t FileLength(const int16_t& handle);
// Writes num_bytes bytes of source: 0 bytes (or more than source holds)
// latches 83, a short write 61.
void FileWriteVar(const int16_t& handle, std::span<const uint8_t> source, const uint16_t& num_bytes);
void SetFileAttr(const std::string& name, const int16_t& attr);

}  // namespace libtools
