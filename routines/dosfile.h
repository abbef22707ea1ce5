// The DOS file layer and its error latch. A routine that fails leaves an error
// number in the latch and returns normally; the caller asks DOSError, reads
// the number with WhichError and shows ErrorMsg's text for it. Device errors
// (a write-protected disk, an empty drive) are caught by a critical-error trap
// around each routine, so DOS never prompts: the routine ends at once and the
// latch holds the mapped number.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/pc.h"

namespace routines {

// ---- Error numbers ---------------------------------------------------------
// The library's own condition codes, mapped through DosErrorMap like DOS's.
constexpr uint16_t kCondBadName = 19;       // empty, or longer than 78 characters
constexpr uint16_t kCondExists = 20;
constexpr uint16_t kCondShortWrite = 21;
constexpr uint16_t kCondDirFull = 22;
constexpr uint16_t kCondShortRead = 23;
constexpr uint16_t kCondBadTime = 24;
constexpr uint16_t kCondBadDate = 25;
constexpr uint16_t kCondBadParam = 26;
constexpr uint16_t kCondBufferSmall = 27;
constexpr uint16_t kCondDirRenamed = 28;
constexpr uint16_t kCondNoNetwork = 29;
constexpr uint16_t kCondLock = 30;
constexpr uint16_t kCondSharing = 31;
constexpr uint16_t kCondReadOnly = 32;
constexpr uint16_t kCondOther = 33;         // every code above counts as this

constexpr int16_t kErrUndefined = 127;      // a DOS error with no text of its own
constexpr int16_t kErrOutOfMemory = 7;

// DOS error code or condition (0-33) -> latch number.
extern const int16_t DosErrorMap[kCondOther + 1];
// Critical-error code (0-13, 13 standing for every higher one) -> latch number.
constexpr int kCritOther = 13;
extern const int16_t CritErrorMap[kCritOther + 1];

struct ErrorText {
  int16_t number;
  const char* text;
};
// The 32 texts; every other number gives "Undefined error".
extern const ErrorText ErrorMsgTable[32];

// ---- The latch -------------------------------------------------------------
int16_t DOSError();                  // -1 when the latch holds a number, else 0
int16_t WhichError();
void SetErrorCode(const int16_t& code);   // stored as it is; 0 clears
// The text of a latch number; numbers outside 0-127 are looked up as 127.
std::string ErrorMsg(const int16_t& er);

// ---- File routines ---------------------------------------------------------
// Handles are DOS handles; 0-4 are the standard devices.
void FileCreate(const std::string& name);
void FileOpenRW(const std::string& name, int16_t& handle);
// Read-only open (access 0), for files the programs only read: read-only
// files and drives then work too. Same results and numbers as FileOpenRW.
void FileOpenRead(const std::string& name, int16_t& handle);
void FileClose(const int16_t& handle);
// Reads LEN(buffer) bytes into buffer's own text; its length stays.
void FileReadStr(const int16_t& handle, std::string& buffer);
void FileReadFar(const int16_t& handle, pc::FarPtr dest, const uint16_t& num_bytes);
// Reads num_bytes into dest; more than dest holds is refused with 83.
void FileReadVar(const int16_t& handle, std::span<uint8_t> dest, const uint16_t& num_bytes);
template <class T>
void FileReadVar(const int16_t& handle, T& dest, const uint16_t& num_bytes) {
  static_assert(std::is_trivially_copyable_v<T>);
  FileReadVar(handle, std::span<uint8_t>(reinterpret_cast<uint8_t*>(&dest), sizeof(T)), num_bytes);
}
// One text line: the bytes before the first CR, read through buffer (whose
// text holds what was read); the byte after the CR is skipped.
std::string FileLineInput(const int16_t& handle, std::string& buffer);
void FileWriteStr(const int16_t& handle, const std::string& text);
void FileWriteFar(const int16_t& handle, pc::FarPtr source, const uint16_t& num_bytes);
void FileSeekAbs(const int16_t& handle, const int32_t& position);
void DeleteFile(const std::string& name);
// Searches use attributes 27h: files of every kind, no directories or labels.
int16_t FileExists(const std::string& spec);
int16_t FileCountMatches(const std::string& spec);
int32_t FileSizeByName(const std::string& spec);
// names[first] holds the search pattern; the matches go into the texts of the
// elements after it, 12 characters each, without changing their lengths. The
// listing stops at the last element of the array.
void ReadDirNames(std::vector<std::string>& names, int first);
std::string CurrentDirOf(const std::string& drive);
int16_t CurrentDriveLetter();
void SelectDrive(const std::string& drive);
void ChangeDirectory(const std::string& path);
std::string OwnProgramPath();
int32_t FileSizeNoLatch(const std::string& name);

// ---- Writing a file without putting the old one at risk ---------------------
// Every writer of a file the user keeps goes through these: screen files, form
// definitions, generated sources, paste buffers, libraries, captures. The new
// contents go to a temporary file that DOS names (5Ah) in the target's own
// directory, and take the target's name only once they are complete and
// closed. Whatever fails, the file already on disk stays as it was, the
// temporary is removed, and the error number is latched and returned (0 for a
// file written and in place). A read-only target is refused with 75, as
// creating it over would be; a name with a wildcard, with 64.
//
// The body writes the whole contents through the open handle it is given
// (and neither closes it nor keeps it) and answers 0, or the latch number of
// its failure. It runs outside the critical-error trap, so a body that makes
// its own DOS calls meets the handler in place, as it would anywhere else.
using FileBody = std::function<int16_t(int16_t handle)>;
int16_t WriteFileReplacing(const std::string& name, const FileBody& body);
// A body that writes bytes (nothing for an empty text) with FileWriteStr.
FileBody TextBody(std::string bytes);

// The same in two steps, for a save of several files that must all be written
// before any of them is replaced: WriteTemporary leaves the complete new file
// under its temporary name, ReplaceByTemporary puts it in place of the target,
// DiscardTemporary removes it (leaving the latch alone, so a caller can clear
// up after a failure without losing its number). A TempFile that was replaced,
// discarded or never written holds no name; the steps then do nothing.
struct TempFile {
  std::string target;
  std::string temp;
};
int16_t WriteTemporary(const std::string& name, const FileBody& body, TempFile& file);
int16_t ReplaceByTemporary(TempFile& file);
void DiscardTemporary(TempFile& file);

// ---- The trap, for the file routines of other modules ----------------------
// A trapped routine: TrapCritErr first, every DOS call through DosCallLatched,
// and UntrapCritErr on every way out. Aborted means a critical error happened
// (its number is latched): the routine goes straight to its exit.
enum class DosResult { Ok, Failed, Aborted };
void TrapCritErr();
void UntrapCritErr();
// Opens the trap for the life of a routine; the destructor is its exit step.
struct Trapped {
  Trapped() { TrapCritErr(); }
  ~Trapped() { UntrapCritErr(); }
  Trapped(const Trapped&) = delete;
  Trapped& operator=(const Trapped&) = delete;
};
DosResult DosCallLatched(pc::Regs& r);
void DosErrToCode(uint16_t code);
void CritErrToCode(uint16_t code);
// Copies a name of 1-78 characters with a NUL into the shared text buffer and
// points DS:DX at it; false (condition 19 latched) for any other length.
bool MakeAsciiz(const std::string& name, pc::Regs& r);
// 59h's answer: conditions 31 and 30 for a sharing or lock violation, else
// the extended error itself. *violation tells which case it was.
uint16_t ExtErrorCode(bool* violation);
// Refinements of "access denied" (5); every other code comes back unchanged.
uint16_t MapCreateError(uint16_t code);
uint16_t MapOpenError(uint16_t code);
uint16_t MapRenameError(uint16_t code);
uint16_t MapLockError(uint16_t code);
// Fills the extended FCB in front of the shared find area for a "???????????"
// search on the current drive.
void SetupVolumeSearch(uint8_t attribute);

// Where the shared areas lie for this program ({0, 0} without memory).
pc::FarPtr SharedDta();
pc::FarPtr SharedTextBuffer();

}  // namespace routines
