// Writing a file under a temporary name and then putting it in place of the
// old one; see dosfile.h. The old file is renamed aside (to a second name DOS
// makes) before the new one takes its name, and comes back should that fail,
// so no step leaves the user without the file the save started from.
#include <algorithm>
#include <utility>

#include "dosfile.h"
#include "dosfile_data.h"

namespace routines {
namespace {

constexpr uint16_t kArchiveAttr = 0x20;
constexpr uint16_t kReadOnlyAttr = 0x01;
constexpr uint16_t kDirectoryAttr = 0x10;
constexpr uint16_t kErrFileNotFound = 2;
constexpr uint16_t kErrAccessDenied = 5;
constexpr size_t kMaxName = 78;
// 5Ah appends a name of its own and a NUL behind the directory.
constexpr size_t kTempNameRoom = 13;

// The name DOS sees: the text up to a NUL.
std::string DosName(const std::string& name) { return name.substr(0, name.find('\0')); }

// The directory part of a DOS name, with its drive: what lies up to the last
// separator ("" for a name in the current directory).
std::string DirectoryOf(const std::string& name) {
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

// The latch number of an ordinary DOS failure.
int16_t NumberOf(uint16_t code) { return DosErrorMap[std::min<uint16_t>(code, kCondOther)]; }

// The number a trapped call leaves: the critical error's, already latched,
// or the DOS error's.
int16_t Failure(DosResult res, const pc::Regs& r) {
  int16_t n = res == DosResult::Aborted ? WhichError() : NumberOf(r.ax);
  return n ? n : kErrUndefined;   // a failure never reads as success
}

// One DOS call on a name (in the area at `at`) inside a trap of its own.
int16_t NamedCall(uint16_t at, const std::string& name, pc::Regs r) {
  uint16_t seg = data::Segment();
  if (!seg) return kErrOutOfMemory;
  pc::WriteAsciiz(seg, at, name);
  Trapped trap;
  r.ds = seg;
  r.dx = at;
  DosResult res = DosCallLatched(r);
  return res == DosResult::Ok ? 0 : Failure(res, r);
}

int16_t Rename(const std::string& from, const std::string& to) {
  uint16_t seg = data::Segment();
  if (!seg) return kErrOutOfMemory;
  pc::WriteAsciiz(seg, data::kOtherName, to);
  pc::Regs r;
  r.ah = 0x56;
  r.es = seg;
  r.di = data::kOtherName;
  return NamedCall(data::kTempName, from, r);
}

int16_t Remove(const std::string& name) {
  pc::Regs r;
  r.ah = 0x41;
  return NamedCall(data::kTempName, name, r);
}

// Removes a file whatever the latch holds, and leaves the latch as it was.
void RemoveQuietly(const std::string& name) {
  int16_t kept = WhichError();
  Remove(name);
  SetErrorCode(kept);
}

int16_t CloseHandle(int16_t handle) {
  Trapped trap;
  pc::Regs r;
  r.ah = 0x3E;
  r.bx = uint16_t(handle);
  DosResult res = DosCallLatched(r);
  return res == DosResult::Ok ? 0 : Failure(res, r);
}

// Creates a file of a new name in dir (5Ah); its full name goes to `made`.
int16_t CreateUnique(const std::string& dir, uint16_t attributes, std::string& made, int16_t& handle) {
  uint16_t seg = data::Segment();
  if (!seg) return kErrOutOfMemory;
  if (dir.size() + kTempNameRoom > data::kNameBytes) return NumberOf(kCondBadName);
  pc::WriteAsciiz(seg, data::kTempName, dir);
  Trapped trap;
  pc::Regs r;
  r.ah = 0x5A;
  r.cx = attributes;
  r.ds = seg;
  r.dx = data::kTempName;
  DosResult res = DosCallLatched(r);
  if (res != DosResult::Ok) return Failure(res, r);
  handle = int16_t(r.ax);
  made = pc::ReadAsciiz(seg, data::kTempName, data::kNameBytes);
  return 0;
}

// A name DOS has just shown to be free beside the target, for the old file
// while the new one takes its place.
int16_t FreeName(const std::string& dir, std::string& name) {
  int16_t handle = 0;
  if (int16_t e = CreateUnique(dir, 0, name, handle)) return e;
  CloseHandle(handle);
  return Remove(name);
}

// The target's attributes; exists false when there is no such file.
int16_t TargetAttributes(const std::string& target, bool& exists, uint16_t& attributes) {
  uint16_t seg = data::Segment();
  if (!seg) return kErrOutOfMemory;
  pc::WriteAsciiz(seg, data::kOtherName, target);
  Trapped trap;
  pc::Regs r;
  r.ax = 0x4300;
  r.ds = seg;
  r.dx = data::kOtherName;
  DosResult res = DosCallLatched(r);
  exists = res == DosResult::Ok;
  attributes = exists ? r.cx : 0;
  if (res == DosResult::Failed && r.ax == kErrFileNotFound) return 0;
  return res == DosResult::Ok ? 0 : Failure(res, r);
}

int16_t Done(int16_t number) {
  SetErrorCode(number);
  return number;
}

}  // namespace

FileBody TextBody(std::string bytes) {
  return [bytes = std::move(bytes)](int16_t handle) -> int16_t {
    if (bytes.empty()) return 0;
    FileWriteStr(handle, bytes);
    return WhichError();
  };
}

int16_t WriteTemporary(const std::string& name, const FileBody& body, TempFile& file) {
  file = TempFile{};
  SetErrorCode(0);
  const std::string target = DosName(name);
  // A pattern names no one file to write.
  if (target.empty() || target.size() > kMaxName || target.find_first_of("*?") != std::string::npos)
    return Done(NumberOf(kCondBadName));
  std::string temp;
  int16_t handle = 0;
  if (int16_t e = CreateUnique(DirectoryOf(target), kArchiveAttr, temp, handle)) return Done(e);
  int16_t err = body(handle);
  int16_t closed = CloseHandle(handle);
  if (!err) err = closed;
  if (err) {
    Remove(temp);
    return Done(err);
  }
  file = TempFile{target, temp};
  return Done(0);
}

int16_t ReplaceByTemporary(TempFile& file) {
  SetErrorCode(0);
  TempFile f = std::exchange(file, TempFile{});
  if (f.temp.empty()) return Done(NumberOf(kCondBadParam));
  auto fail = [&](int16_t err) {
    Remove(f.temp);
    return Done(err);
  };
  bool exists = false;
  uint16_t attributes = 0;
  if (int16_t e = TargetAttributes(f.target, exists, attributes)) return fail(e);
  if (!exists) {
    if (int16_t e = Rename(f.temp, f.target)) return fail(e);
    return Done(0);
  }
  if (attributes & (kReadOnlyAttr | kDirectoryAttr)) return fail(NumberOf(kErrAccessDenied));
  std::string aside;
  if (int16_t e = FreeName(DirectoryOf(f.target), aside)) return fail(e);
  if (int16_t e = Rename(f.target, aside)) return fail(e);
  if (int16_t e = Rename(f.temp, f.target)) {
    Rename(aside, f.target);
    return fail(e);
  }
  // The new file is in place: an old copy that cannot be removed costs
  // nothing but a stray file, so the save still counts.
  Remove(aside);
  return Done(0);
}

void DiscardTemporary(TempFile& file) {
  TempFile f = std::exchange(file, TempFile{});
  if (!f.temp.empty()) RemoveQuietly(f.temp);
}

int16_t WriteFileReplacing(const std::string& name, const FileBody& body) {
  TempFile file;
  if (int16_t e = WriteTemporary(name, body, file)) return e;
  return ReplaceByTemporary(file);
}

}  // namespace routines
