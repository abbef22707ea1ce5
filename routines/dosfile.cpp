// The file, directory and drive routines of the library. Each latched routine
// opens the critical-error trap, makes its DOS calls through DosCallLatched
// and closes the trap on every way out; failures become latch numbers.
// Host texts reach DOS through the library's transfer buffer in the program's
// own memory block, a piece at a time.
#include <algorithm>

#include "dosfile.h"
#include "dosfile_data.h"

namespace routines {
namespace {

constexpr uint8_t kDosInt = 0x21;
constexpr uint16_t kSearchAttr = 0x27;   // read-only, hidden, system, archive
constexpr uint16_t kArchiveAttr = 0x20;
constexpr uint16_t kErrFileNotFound = 2;
constexpr uint16_t kErrInvalidHandle = 6;
constexpr uint16_t kErrInvalidDrive = 15;
constexpr uint16_t kErrNoMoreFiles = 18;
constexpr int kLastStdHandle = 4;
constexpr size_t kListedName = 12;
constexpr size_t kMaxPrivateName = 64;
constexpr size_t kMaxProgramPath = 80;
constexpr uint16_t kEnvScanLimit = 0x8000;
constexpr uint16_t kDtaSize = 26;
constexpr uint16_t kDtaName = 30;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kEofMark = 0x1A;

pc::Regs Plain(uint8_t ah, pc::Regs r = {}) {
  r.ah = ah;
  pc::Int(kDosInt, r);
  return r;
}

// A refinement may itself meet a critical error, whose number is then in the
// latch already and stays.
void LatchUnlessTrapped(uint16_t code) {
  if (WhichError() == 0) DosErrToCode(code);
}

// Reads (3Fh) or writes (40h) n host bytes through the transfer buffer,
// stopping at the first short piece. *moved counts the bytes that went.
DosResult Transfer(uint8_t ah, int16_t handle, uint8_t* p, size_t n, size_t* moved,
                   pc::Regs* last) {
  *moved = 0;
  uint16_t seg = data::Segment();
  if (!seg) {
    SetErrorCode(kErrOutOfMemory);
    return DosResult::Aborted;
  }
  while (*moved < n) {
    uint16_t piece = uint16_t(std::min<size_t>(n - *moved, data::kTransferBytes));
    if (ah == 0x40) pc::WriteBlock(seg, data::kTransfer, std::span<const uint8_t>(p + *moved, piece));
    pc::Regs r;
    r.ah = ah;
    r.bx = uint16_t(handle);
    r.cx = piece;
    r.ds = seg;
    r.dx = data::kTransfer;
    DosResult res = DosCallLatched(r);
    *last = r;
    if (res != DosResult::Ok) return res;
    uint16_t got = std::min(r.ax, piece);
    if (ah == 0x3F) pc::ReadBlock(seg, data::kTransfer, std::span<uint8_t>(p + *moved, got));
    *moved += got;
    if (got < piece) break;
  }
  return DosResult::Ok;
}

// Reads n bytes into p inside a trapped routine; false when the routine is
// over, the latch saying why (nothing to read into counts as a buffer too
// small). *got counts the bytes that came.
bool ReadInto(int16_t handle, uint8_t* p, size_t n, size_t* got) {
  *got = 0;
  if (n == 0) {
    DosErrToCode(kCondBufferSmall);
    return false;
  }
  pc::Regs r;
  DosResult res = Transfer(0x3F, handle, p, n, got, &r);
  if (res == DosResult::Failed) DosErrToCode(r.ax);
  return res == DosResult::Ok;
}

// One DOS read (3Fh) or write (40h) of num_bytes straight at a machine
// address, inside a trapped routine; fewer bytes than asked latch short_cond.
void FarTransfer(uint8_t ah, int16_t handle, pc::FarPtr at, uint16_t num_bytes, uint16_t short_cond) {
  if (num_bytes == 0) return DosErrToCode(kCondBufferSmall);
  pc::Regs r;
  r.ah = ah;
  r.bx = uint16_t(handle);
  r.cx = num_bytes;
  r.ds = at.seg;
  r.dx = at.off;
  DosResult res = DosCallLatched(r);
  if (res == DosResult::Aborted) return;
  if (res == DosResult::Failed) return DosErrToCode(r.ax);
  if (r.ax < num_bytes) DosErrToCode(short_cond);
}

// Points DOS at the shared find area; false (latched) without memory.
bool UseSharedDta() {
  pc::FarPtr dta = SharedDta();
  if (!dta.seg) {
    SetErrorCode(kErrOutOfMemory);
    return false;
  }
  pc::Regs r;
  r.ah = 0x1A;
  r.ds = dta.seg;
  r.dx = dta.off;
  return DosCallLatched(r) == DosResult::Ok;
}

// Find first of spec with attributes 27h into the shared find area.
DosResult FindFirst(const std::string& spec, pc::Regs& r, bool* named) {
  *named = false;
  pc::Regs n;
  if (!MakeAsciiz(spec, n)) return DosResult::Failed;
  *named = true;
  if (!UseSharedDta()) return DosResult::Aborted;
  r = n;
  r.ah = 0x4E;
  r.cx = kSearchAttr;
  return DosCallLatched(r);
}

DosResult FindNext(pc::Regs& r) {
  r = pc::Regs{};
  r.ah = 0x4F;
  return DosCallLatched(r);
}

void Open(const std::string& name, int16_t& handle, uint8_t access) {
  handle = -1;
  Trapped trap;
  pc::Regs r;
  if (!MakeAsciiz(name, r)) return;
  r.ax = uint16_t(0x3D00 | access);
  switch (DosCallLatched(r)) {
    case DosResult::Aborted:
      // Should DOS have opened it all the same, it must not stay open.
      if (!pc::Carry(r)) {
        pc::Regs c;
        c.bx = r.ax;
        Plain(0x3E, c);
      }
      return;
    case DosResult::Failed: LatchUnlessTrapped(MapOpenError(r.ax)); return;
    case DosResult::Ok: handle = int16_t(r.ax); return;
  }
}

uint8_t DriveNumber(char c) {
  if (c >= 'a' && c <= 'z') c = char(c - 32);
  return uint8_t(c - 'A' + 1);
}

}  // namespace

void FileCreate(const std::string& name) {
  Trapped trap;
  pc::Regs r;
  if (!MakeAsciiz(name, r)) return;
  r.ah = 0x3C;
  r.cx = kArchiveAttr;
  switch (DosCallLatched(r)) {
    case DosResult::Aborted: return;
    case DosResult::Failed: LatchUnlessTrapped(MapCreateError(r.ax)); return;
    case DosResult::Ok: break;
  }
  pc::Regs c;
  c.ah = 0x3E;
  c.bx = r.ax;
  DosCallLatched(c);  // a failing close is not reported
}

void FileOpenRW(const std::string& name, int16_t& handle) { Open(name, handle, 2); }
void FileOpenRead(const std::string& name, int16_t& handle) { Open(name, handle, 0); }

void FileClose(const int16_t& handle) {
  Trapped trap;
  if (handle >= 0 && handle <= kLastStdHandle) {
    DosErrToCode(kErrInvalidHandle);
    return;
  }
  pc::Regs r;
  r.ah = 0x3E;
  r.bx = uint16_t(handle);
  if (DosCallLatched(r) == DosResult::Failed) DosErrToCode(r.ax);
}

void FileReadStr(const int16_t& handle, std::string& buffer) {
  Trapped trap;
  size_t got = 0;
  if (!ReadInto(handle, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), &got)) return;
  if (got < buffer.size()) DosErrToCode(kCondShortRead);
}

void FileReadFar(const int16_t& handle, pc::FarPtr dest, const uint16_t& num_bytes) {
  Trapped trap;
  FarTransfer(0x3F, handle, dest, num_bytes, kCondShortRead);
}

void FileReadVar(const int16_t& handle, std::span<uint8_t> dest, const uint16_t& num_bytes) {
  Trapped trap;
  if (num_bytes > dest.size()) return DosErrToCode(kCondBufferSmall);
  size_t got = 0;
  if (!ReadInto(handle, dest.data(), num_bytes, &got)) return;
  if (got < num_bytes) DosErrToCode(kCondShortRead);
}

std::string FileLineInput(const int16_t& handle, std::string& buffer) {
  Trapped trap;
  size_t got = 0;
  if (!ReadInto(handle, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(), &got)) return "";
  if (got == 0) {
    DosErrToCode(kCondShortRead);
    return "";
  }
  // A line ends at a CR, as DOS writes them, or at a lone LF, as a list
  // written on the host ends its lines.
  size_t cr = buffer.find_first_of("\r\n");
  size_t len;
  if (cr != std::string::npos && cr < got) {
    len = cr;
    // The next read starts one byte after the CR: the LF of a CR LF pair, or
    // whatever byte follows, is skipped. After a lone LF it starts at the
    // next byte.
    int32_t skip = buffer[cr] == char(kCr) ? 2 : 1;
    int32_t back = int32_t(cr) + skip - int32_t(got);
    pc::Regs s;
    s.ax = 0x4201;
    s.bx = uint16_t(handle);
    s.cx = uint16_t(uint32_t(back) >> 16);
    s.dx = uint16_t(back);
    DosResult sr = DosCallLatched(s);
    if (sr == DosResult::Aborted) return "";
    if (sr == DosResult::Failed) DosErrToCode(s.ax);
  } else if (got < buffer.size()) {
    len = got;  // a last line without a CR
  } else {
    DosErrToCode(kCondBufferSmall);
    return buffer;
  }
  if (len > 0 && uint8_t(buffer[len - 1]) == kEofMark) --len;
  return buffer.substr(0, len);
}

void FileWriteStr(const int16_t& handle, const std::string& text) {
  Trapped trap;
  if (text.empty()) return DosErrToCode(kCondBufferSmall);
  size_t went = 0;
  pc::Regs r;
  std::string copy = text;
  DosResult res =
      Transfer(0x40, handle, reinterpret_cast<uint8_t*>(copy.data()), copy.size(), &went, &r);
  if (res == DosResult::Aborted) return;
  if (res == DosResult::Failed) return DosErrToCode(r.ax);
  if (went < text.size()) DosErrToCode(kCondShortWrite);
}

void FileWriteFar(const int16_t& handle, pc::FarPtr source, const uint16_t& num_bytes) {
  Trapped trap;
  FarTransfer(0x40, handle, source, num_bytes, kCondShortWrite);
}

void FileSeekAbs(const int16_t& handle, const int32_t& position) {
  Trapped trap;
  if (handle == 0) return DosErrToCode(kErrInvalidHandle);
  pc::Regs r;
  r.ax = 0x4200;
  r.bx = uint16_t(handle);
  r.cx = uint16_t(uint32_t(position) >> 16);
  r.dx = uint16_t(position);
  if (DosCallLatched(r) == DosResult::Failed) DosErrToCode(r.ax);
}

void DeleteFile(const std::string& name) {
  Trapped trap;
  pc::Regs r;
  if (!MakeAsciiz(name, r)) return;
  r.ah = 0x41;
  if (DosCallLatched(r) == DosResult::Failed) DosErrToCode(r.ax);
}

int16_t FileExists(const std::string& spec) {
  Trapped trap;
  pc::Regs r;
  bool named = false;
  switch (FindFirst(spec, r, &named)) {
    case DosResult::Ok: return -1;
    case DosResult::Aborted: return 0;
    case DosResult::Failed:
      if (named && r.ax != kErrFileNotFound) DosErrToCode(r.ax);
      return 0;
  }
  return 0;
}

int16_t FileCountMatches(const std::string& spec) {
  Trapped trap;
  pc::Regs r;
  bool named = false;
  switch (FindFirst(spec, r, &named)) {
    case DosResult::Aborted: return 0;
    case DosResult::Failed:
      if (named && r.ax != kErrFileNotFound && r.ax != kErrNoMoreFiles) DosErrToCode(r.ax);
      return 0;
    case DosResult::Ok: break;
  }
  int16_t count = 1;
  for (;;) {
    DosResult res = FindNext(r);
    if (res == DosResult::Aborted) return 0;
    if (res == DosResult::Failed || count == INT16_MAX) break;
    ++count;
  }
  return count;
}

int32_t FileSizeByName(const std::string& spec) {
  Trapped trap;
  pc::Regs r;
  bool named = false;
  switch (FindFirst(spec, r, &named)) {
    case DosResult::Aborted: return -1;
    case DosResult::Failed:
      if (named) DosErrToCode(r.ax);
      return -1;
    case DosResult::Ok: break;
  }
  pc::FarPtr dta = SharedDta();
  return int32_t(pc::PeekD(dta.seg, uint16_t(dta.off + kDtaSize)));
}

void ReadDirNames(std::vector<std::string>& names, int first) {
  Trapped trap;
  if (first < 0 || size_t(first) >= names.size()) return DosErrToCode(kCondBadParam);
  pc::Regs r;
  bool named = false;
  switch (FindFirst(names[size_t(first)], r, &named)) {
    case DosResult::Aborted: return;
    case DosResult::Failed:
      if (named) DosErrToCode(r.ax);
      return;
    case DosResult::Ok: break;
  }
  pc::FarPtr dta = SharedDta();
  for (size_t at = size_t(first) + 1; at < names.size(); ++at) {
    std::string& slot = names[at];
    if (slot.size() < kListedName) return DosErrToCode(kCondBufferSmall);
    std::string name = pc::ReadAsciiz(dta.seg, uint16_t(dta.off + kDtaName), 13);
    name.resize(kListedName, ' ');
    slot.replace(0, kListedName, name);
    if (FindNext(r) != DosResult::Ok) return;  // the end of the matches, or a trap
  }
}

std::string CurrentDirOf(const std::string& drive) {
  Trapped trap;
  uint16_t seg = data::Segment();
  if (!seg) {
    SetErrorCode(kErrOutOfMemory);
    return "";
  }
  pc::Regs r;
  r.ah = 0x47;
  r.dl = drive.empty() ? 0 : DriveNumber(drive[0]);
  r.ds = seg;
  r.si = data::kDirText;
  DosResult res = DosCallLatched(r);
  if (res == DosResult::Aborted) return "";
  if (res == DosResult::Failed) {
    DosErrToCode(r.ax);
    return "";
  }
  std::string dir = "\\" + pc::ReadAsciiz(seg, data::kDirText, 64);
  if (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
  pc::WriteAsciiz(seg, data::kSharedText, dir.substr(0, data::kSharedTextBytes - 1));
  return dir;
}

int16_t CurrentDriveLetter() {
  SetErrorCode(0);
  return int16_t(Plain(0x19).al + 'A');
}

void SelectDrive(const std::string& drive) {
  SetErrorCode(0);
  if (drive.empty()) return DosErrToCode(kCondBadParam);
  pc::Regs r;
  r.dl = uint8_t(DriveNumber(drive[0]) - 1);
  Plain(0x0E, r);
  if (Plain(0x19).al != r.dl) DosErrToCode(kErrInvalidDrive);
}

void ChangeDirectory(const std::string& path) {
  Trapped trap;
  pc::Regs r;
  if (!MakeAsciiz(path, r)) return;
  r.ah = 0x3B;
  if (DosCallLatched(r) == DosResult::Failed) DosErrToCode(r.ax);
}

std::string OwnProgramPath() {
  if (Plain(0x30).al < 3) return "";
  uint16_t psp = Plain(0x62).bx;
  uint16_t env = pc::PeekW(psp, 0x2C);
  if (env == 0) return "";
  // The strings end with an empty one; then come a count word and the path.
  uint16_t at = 0;
  while (at < kEnvScanLimit && !(pc::Peek(env, at) == 0 && pc::Peek(env, uint16_t(at + 1)) == 0))
    ++at;
  if (at >= kEnvScanLimit) return "";
  return pc::ReadAsciiz(env, uint16_t(at + 4), kMaxProgramPath);
}

int32_t FileSizeNoLatch(const std::string& name) {
  if (name.empty() || name.size() > kMaxPrivateName) return -1;
  uint16_t seg = data::Segment();
  if (!seg) return -1;
  pc::WriteAsciiz(seg, data::kPrivateName, name);
  pc::Regs d;
  d.ds = seg;
  d.dx = data::kPrivateDta;
  Plain(0x1A, d);
  pc::Regs f;
  f.cx = kSearchAttr;
  f.ds = seg;
  f.dx = data::kPrivateName;
  f = Plain(0x4E, f);
  if (pc::Carry(f)) return -1;
  return int32_t(pc::PeekD(seg, uint16_t(data::kPrivateDta + kDtaSize)));
}

}  // namespace routines
