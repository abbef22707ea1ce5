// LIBFORGE's reading side: the procedure table filled from a BASIC program's
// modules and include files, the unused-procedure report, and the small
// file-name and array routines the driver shares.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace libtools {

#pragma pack(push, 1)
struct ProcEntry {
  char ProcName[40];
  char LinkName[40];
  int16_t Defined;   // 0 referenced, -1 defined, -2 defined and used, 1 declared and unused
  int16_t Used;      // 2 once a call or use was seen
};
#pragma pack(pop)
static_assert(sizeof(ProcEntry) == 84);

constexpr int kMaxProcs = 300;
// Records 1 to kMaxProcs; record 0 is never used.
using ProcTable = std::array<ProcEntry, kMaxProcs + 1>;

// A blank record; the table's text fields are blank-padded, never NUL-ended.
ProcEntry BlankProc();
std::string ProcText(const char* field, int width);   // the field as stored

// Scans the program whose main module is main (with its extension) into the
// table, then prints the report. Fatal conditions end the program.
void ScanModules(const std::string& main, ProcTable& table, int16_t& count);

void FindOnPath(std::string& file, const std::string& path_list, int16_t& not_found);
// records starts at record 1; count is the records searched and comes back as
// the 0-based index of the match, or -1.
void FindInFixedArray(std::span<const uint8_t> records, int record_size, int16_t& count,
                      const std::string& key);
void SortFixedArray(std::span<uint8_t> records, int32_t count, int16_t descending, int record_size,
                    int key_offset, int key_type);

// Beep, an empty line, the message + "  Program terminated.", an empty line,
// and the program ends with exit status 1.
[[noreturn]] void Terminate(const std::string& message);
void CheckFileName(const std::string& name);
int16_t ValidFileName(const std::string& name);
void AddDefaultExt(std::string& name, const std::string& ext);
std::string SpecFileName(const std::string& spec);
std::string CutSpecExtension(const std::string& spec);

// FileExists for LIBFORGE: an empty name or one over 64 characters is 0.
int16_t SourceExists(const std::string& name);
// The value of a variable of the running program's environment ("" when absent).
std::string EnvironValue(const std::string& name);
// A whole file through DOS; false when it cannot be read (message filled).
bool ReadWholeFile(const std::string& name, std::string& bytes, std::string& message);
// The lines of a text file (CR LF or LF ends a line; a ^Z line ends the text).
std::vector<std::string> SplitLines(const std::string& bytes);
// Prints text as a line at the cursor's row, column 1.
void PrintLine(const std::string& text);

}  // namespace libtools
