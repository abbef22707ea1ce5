// VLXLIB, the screen-library builder: reads the list file, checks every
// member before anything is written, then writes the count, the directory and
// the members' bytes under a temporary name, so that a run that fails at any
// point leaves the library that was there before (or none) untouched.
#include "libtools/vlxlib.h"

#include <algorithm>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "converters/filespec.h"
#include "libtools/vlxfile.h"
#include "routines/dosfile.h"
#include "routines/leword.h"

namespace libtools {
namespace {

using namespace routines;

const char* const kBanner[] = {
    "VLXLIB - custom library file maker",
    "Screen libraries for the VLX form designer",
    "Version 1.01",
    "",
};
constexpr size_t kLineBuffer = 100;
constexpr int16_t kErrBufferSmall = 83;
constexpr int64_t kLargestLibrary = INT32_MAX;   // offsets and sizes are signed 32-bit
constexpr size_t kCountBytes = 2;

void PutLong(uint8_t* p, int32_t v) {
  PutWord(p, int(uint32_t(v) & 0xFFFF));
  PutWord(p + 2, int(uint32_t(v) >> 16));
}
int32_t GetLong(const uint8_t* p) {
  return int32_t(uint32_t(uint16_t(GetWord(p))) | (uint32_t(uint16_t(GetWord(p + 2))) << 16));
}

enum class Beep { None, Before, After };

struct Member {
  std::string name;   // as listed, trimmed
  int32_t size = 0;   // as found when the list was checked
};

// What the copy left to say when it failed inside the library write.
struct Failure {
  bool set = false;
  std::string text;
  Beep beep = Beep::None;
};
Failure g_failure;

int Fail(const std::string& text, Beep beep) {
  if (beep == Beep::Before) basic::BeepStmt();
  basic::Print(text);
  if (beep == Beep::After) basic::BeepStmt();
  return kVlxLibFailed;
}

// Inside the library write: keeps the message for after the temporary is
// gone and hands the write a failure number.
int16_t FailInside(const std::string& text, Beep beep, int16_t number) {
  g_failure = {true, text, beep};
  return number ? number : kErrUndefined;
}

std::string Trim(const std::string& s) { return basic::LTrim(basic::RTrim(s)); }

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The file a DOS path names, as one comparable text: drive, folders
// with "." and ".." folded away, name and extension, all upper case.
std::string FullName(const std::string& spec) {
  std::string drive, path, name, ext;
  converters::SplitFileSpec(spec, drive, path, name, ext);
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < path.size()) {
    size_t sep = path.find('\\', at);
    if (sep == std::string::npos) sep = path.size();
    std::string part = path.substr(at, sep - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = sep + 1;
  }
  std::string full = drive + "\\";
  for (const auto& p : parts) full += p + "\\";
  return basic::UCase(full + name + ext);
}

// The name and extension a member is stored under.
std::string StoredName(const std::string& spec) {
  std::string drive, path, name, ext;
  converters::SplitFileSpec(spec, drive, path, name, ext);
  return basic::UCase(name + ext).substr(0, kFileNameBytes);
}

// Reads the names of the list file. Returns 0, or the run's exit status
// once the failure has been told.
int ReadList(const std::string& list, std::vector<Member>& members) {
  int16_t handle = 0;
  FileOpenRead(list, handle);
  if (DOSError()) return Fail(ErrorMsg(WhichError()), Beep::None);
  std::string buffer(kLineBuffer, ' ');
  int status = 0;
  int line_no = 0;
  while (status == 0) {
    int16_t at_end = FileAtEnd(handle);
    if (DOSError()) {
      status = Fail(ErrorMsg(WhichError()), Beep::None);
      break;
    }
    if (at_end) break;
    ++line_no;
    std::string line = FileLineInput(handle, buffer);
    if (DOSError()) {
      // A line that does not fit the buffer would be split into two names.
      status = WhichError() == kErrBufferSmall
                   ? Fail("Line " + std::to_string(line_no) + " of the List file is too long", Beep::Before)
                   : Fail(ErrorMsg(WhichError()), Beep::None);
      break;
    }
    line = Trim(line);
    if (line.empty()) continue;
    if (members.size() == size_t(kMaxMembers)) {
      status = Fail("More than " + std::to_string(kMaxMembers) + " files in List file", Beep::Before);
      break;
    }
    members.push_back({line, 0});
  }
  FileClose(handle);
  if (status == 0 && members.empty()) status = Fail("No files found in List file", Beep::None);
  return status;
}

// Every member must be there, a single file, not the library itself, and
// all of them must fit one library and the disk. Fills in the sizes.
int CheckMembers(std::vector<Member>& members, const std::string& library) {
  const std::string self = FullName(library);
  int64_t total = 0;
  for (auto& m : members) {
    if (HasWildcard(m.name)) return Fail("Wildcards are not allowed: " + m.name, Beep::Before);
    if (FullName(m.name) == self)
      return Fail("The library cannot be a member of itself: " + m.name, Beep::Before);
    if (!FileExists(m.name)) return Fail("Cannot find " + m.name, Beep::Before);
    m.size = FileSizeByName(m.name);
    if (m.size < 0) return Fail(ErrorMsg(WhichError()), Beep::Before);
    total += m.size;
  }
  if (total + int64_t(kCountBytes + kDirEntryBytes * members.size()) > kLargestLibrary)
    return Fail("The files are too large for one library (2 GB at most)", Beep::Before);
  if (total > DiskFreeBytes("")) return Fail("Insufficient disk space available for library", Beep::Before);
  return 0;
}

std::vector<uint8_t> Directory(const std::vector<Member>& members) {
  std::vector<uint8_t> bytes(kCountBytes + kDirEntryBytes * members.size());
  PutWord(bytes.data(), int(members.size()));
  int32_t offset = int32_t(bytes.size());
  for (size_t i = 0; i < members.size(); ++i) {
    ScreenLibDirEntry e{StoredName(members[i].name), members[i].size, offset};
    auto packed = PackDirEntry(e);
    std::copy(packed.begin(), packed.end(), bytes.begin() + long(kCountBytes + i * kDirEntryBytes));
    offset += members[i].size;
  }
  return bytes;
}

// Copies the member's recorded size to the end of the library in blocks;
// 0 or the failure's number.
int16_t AppendFile(const Member& m, int16_t library) {
  int16_t handle = 0;
  FileOpenRead(m.name, handle);
  if (DOSError()) return FailInside(ErrorMsg(WhichError()), Beep::After, WhichError());
  int16_t result = 0;
  int32_t length = FileLength(handle);
  if (DOSError()) {
    result = FailInside(ErrorMsg(WhichError()), Beep::None, WhichError());
  } else if (length < m.size) {
    // Its directory entry is written already: fewer bytes would shift every
    // member after it.
    result = FailInside(m.name + " changed while the library was built", Beep::Before, kErrUndefined);
  } else {
    std::string block;
    for (int32_t left = m.size; left > 0 && !result; left -= int32_t(block.size())) {
      block.assign(std::min<size_t>(kCopyBlock, size_t(left)), '\0');
      FileReadStr(handle, block);
      if (!DOSError()) FileWriteStr(library, block);
      if (DOSError()) result = FailInside(ErrorMsg(WhichError()), Beep::None, WhichError());
    }
  }
  FileClose(handle);
  return result;
}

int16_t WriteLibrary(const std::vector<Member>& members, int16_t library) {
  std::vector<uint8_t> dir = Directory(members);
  FileWriteVar(library, std::span<const uint8_t>(dir).first(kCountBytes), uint16_t(kCountBytes));
  if (!DOSError())
    FileWriteVar(library, std::span<const uint8_t>(dir).subspan(kCountBytes), uint16_t(dir.size() - kCountBytes));
  if (DOSError()) return FailInside(ErrorMsg(WhichError()), Beep::After, WhichError());
  for (const auto& m : members)
    if (int16_t e = AppendFile(m, library)) return e;
  return 0;
}

}  // namespace

std::array<uint8_t, kDirEntryBytes> PackDirEntry(const ScreenLibDirEntry& e) {
  std::array<uint8_t, kDirEntryBytes> b;
  b.fill(' ');
  std::copy_n(e.FileName.begin(), std::min(e.FileName.size(), kFileNameBytes), b.begin());
  PutLong(&b[12], e.FileSize);
  PutLong(&b[16], e.DataOffset);
  return b;
}

ScreenLibDirEntry UnpackDirEntry(const std::array<uint8_t, kDirEntryBytes>& b) {
  ScreenLibDirEntry e;
  e.FileName.assign(b.begin(), b.begin() + kFileNameBytes);
  e.FileSize = GetLong(&b[12]);
  e.DataOffset = GetLong(&b[16]);
  return e;
}

int VlxLibProgram(const std::string& tail) {
  g_failure = {};
  for (const char* line : kBanner) basic::Print(line);
  std::string spec = Trim(tail);
  if (spec.empty()) {
    basic::BeepStmt();
    basic::Print("List file not specified");
    basic::Print("Usage: VLXLIB [path]RspFile.LST");
    return kVlxLibFailed;
  }
  if (HasWildcard(spec)) return Fail("Wildcards are not allowed: " + spec, Beep::Before);
  std::string drive, path, name, ext;
  converters::SplitFileSpec(spec, drive, path, name, ext);
  if (!ext.empty() && basic::UCase(ext) != ".LST")
    return Fail("The List file must have a .LST extension", Beep::After);
  const std::string list = drive + path + name + ".LST";
  const std::string library = basic::UCase(name) + ".VLB";

  std::vector<Member> members;
  if (int status = ReadList(list, members)) return status;
  if (int status = CheckMembers(members, library)) return status;

  int16_t e = WriteFileReplacing(library, [&](int16_t handle) { return WriteLibrary(members, handle); });
  if (e) {
    if (g_failure.set) return Fail(g_failure.text, g_failure.beep);
    return Fail(ErrorMsg(e), Beep::After);
  }
  basic::Print(library + " created");
  return kVlxLibOk;
}

}  // namespace libtools
