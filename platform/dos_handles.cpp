// DOS file handles: the system file table (one entry per open file or device,
// shared by duplicated and inherited handles) and each process's handle table
// in its PSP, with the handle calls of INT 21h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "printer.h"
#include "private/dos_files.h"

namespace pc::dos::files {
namespace {

constexpr int kSftSize = 64;
constexpr uint8_t kUnused = 0xFF;
constexpr uint16_t kMaxHandles = 255;
// Files stay below 2 GiB, as on the FAT disks the programs knew.
constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;
// Programs read and write in small blocks, and a small host transfer costs
// about what a whole page does: each entry keeps what was written to it last
// in a write-behind buffer and what follows its last read in a read-ahead
// buffer. Every other DOS call that can see or change a file settles them
// first (see SettleBuffers), so no other call, handle or program sees the
// file otherwise than as written.
constexpr size_t kBehindBytes = 32 * 1024;
constexpr size_t kAheadBytes = 32 * 1024;

struct Sft {
  int refs = 0;
  int fd = -1;
  Device dev = Device::None;
  uint8_t access = 0;        // 0 read, 1 write, 2 read/write
  bool no_inherit = false;
  uint32_t pos = 0;
  int drive = 0;
  std::string path;          // real host path
  bool written = false;
  std::vector<uint8_t> behind;   // written, not yet handed to the host
  uint32_t behind_pos = 0;       // where those bytes go in the file
  int behind_err = 0;            // errno of a flush no call could report yet
  std::vector<uint8_t> ahead;    // the file's bytes from ahead_pos on
  uint32_t ahead_pos = 0;
};

std::vector<Sft> g_sft;
uint32_t g_temp_counter = 0;
bool g_buffered = false;   // some entry may hold buffered bytes

// Hands the entry's pending bytes to the host; returns how many got there and
// leaves in *err the errno of a failure (ENOSPC for a write that stopped short).
size_t FlushBehind(Sft& e, int* err) {
  size_t done = 0;
  *err = 0;
  while (done < e.behind.size()) {
    ssize_t n = pwrite(e.fd, e.behind.data() + done, e.behind.size() - done, off_t(e.behind_pos + done));
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    *err = n < 0 ? errno : ENOSPC;
    break;
  }
  e.behind.clear();
  return done;
}

// A flush outside a write: its failure is told by the entry's next write or close.
void FlushForLater(Sft& e) {
  if (e.behind.empty()) return;
  int err;
  FlushBehind(e, &err);
  if (err && !e.behind_err) e.behind_err = err;
}

// Before a read or write of entry `self` (-1: before any other call): what
// the others wrote reaches the host, and a read sees the reader's own
// writes; a write or any other call also drops every read-ahead.
void Settle(int self, bool writing) {
  if (!g_buffered) return;
  g_buffered = false;
  for (int s = 0; s < kSftSize; ++s) {
    Sft& e = g_sft[s];
    if (!(writing && s == self)) FlushForLater(e);
    if (writing || self < 0) e.ahead.clear();
    g_buffered = g_buffered || !e.behind.empty() || !e.ahead.empty();
  }
}

bool DiskFull(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

struct Jft {
  uint16_t seg = 0, off = 0, count = 0;
};

Jft JftOf(uint16_t psp) {
  if (psp == 0) return {};   // no process: never the interrupt table at 0000:0018
  FarPtr p = PeekFar(psp, kPspJftPtr);
  uint16_t n = PeekW(psp, kPspHandleCount);
  if (n == 0 || (p.seg == 0 && p.off == 0)) return {psp, kPspJft, kPspJftSize};
  return {p.seg, p.off, std::min(n, kMaxHandles)};
}

uint8_t JftGet(const Jft& j, uint16_t h) { return Peek(j.seg, uint16_t(j.off + h)); }
void JftSet(const Jft& j, uint16_t h, uint8_t v) { Poke(j.seg, uint16_t(j.off + h), v); }

int SftOfIn(const Jft& j, uint16_t h) {
  if (h >= j.count) return -1;
  uint8_t s = JftGet(j, h);
  if (s == kUnused || s >= kSftSize || g_sft[s].refs <= 0) return -1;
  return s;
}
int SftOf(uint16_t h) { return SftOfIn(JftOf(CurrentPsp()), h); }

int FreeHandle(const Jft& j) {
  for (uint16_t h = 0; h < j.count; ++h)
    if (SftOfIn(j, h) < 0) return h;
  return -1;
}

int FreeSft() {
  for (int s = 0; s < kSftSize; ++s)
    if (g_sft[s].refs <= 0) return s;
  return -1;
}

void Release(int s) {
  Sft& e = g_sft[s];
  FlushForLater(e);
  if (--e.refs > 0) return;
  if (e.fd >= 0) close(e.fd);
  e = Sft{};
}

// Only regular files are ever opened: never a host device or pipe, and never
// through a link (the path handed in has its links resolved already).
int OpenHost(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A name the folder's listing does not hold is made new; O_EXCL never follows
// a link or opens what is already there (a link out of the drive, a FIFO).
int CreateHost(const std::string& path, int flags, mode_t mode) {
  return open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Reserves a handle and a table entry for an open that is about to happen.
bool Reserve(Regs& r, int* h, int* s) {
  Jft j = JftOf(CurrentPsp());
  *h = FreeHandle(j);
  *s = FreeSft();
  if (*h < 0 || *s < 0) {
    Fail(r, kErrTooManyOpen);
    return false;
  }
  return true;
}

void Install(Regs& r, int h, int s, Sft e) {
  e.refs = 1;
  g_sft[s] = std::move(e);
  JftSet(JftOf(CurrentPsp()), uint16_t(h), uint8_t(s));
  r.ax = uint16_t(h);
  Ok(r);
}

uint16_t ParseFile(const std::string& text, DosPath* p, Target* t) {
  uint16_t e = ParsePath(text, false, p);
  if (e == kErrInvalidDrive) e = kErrPathNotFound;
  if (e) return e;
  return ResolveFile(*p, t);
}

void OpenDevice(Regs& r, int h, int s, Device d, uint8_t access, bool no_inherit) {
  Sft e;
  e.dev = d;
  e.access = access;
  e.no_inherit = no_inherit;
  Install(r, h, s, e);
}

void Open(Regs& r) {
  uint8_t access = r.al & 7;
  bool no_inherit = r.al & 0x80;
  if (access > 2) return Fail(r, kErrInvalidAccess);
  std::string text;
  if (!ReadPath(r.ds, r.dx, &text)) return Fail(r, kErrPathNotFound);
  DosPath p;
  Target t;
  if (uint16_t e = ParseFile(text, &p, &t)) return Fail(r, e);
  int h, s;
  if (!Reserve(r, &h, &s)) return;
  if (t.dev != Device::None) return OpenDevice(r, h, s, t.dev, access, no_inherit);
  if (CheckDrive(r, p.drive, false, false) != Crit::Proceed) return;
  if (!t.exists) return Fail(r, kErrFileNotFound);
  if (t.entry.dir) return Fail(r, kErrAccessDenied);
  switch (TakeViolation()) {
    case Violation::Sharing: return FailWith(r, kErrAccessDenied, kErrSharing);
    case Violation::Lock: return FailWith(r, kErrAccessDenied, kErrLock);
    case Violation::None: break;
  }
  if (access != 0 && (AttrOf(t.entry) & kAttrReadOnly)) return Fail(r, kErrAccessDenied);
  int fd = OpenHost(t.entry.path, access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
  if (fd < 0) return Fail(r, ErrorFromErrno(errno));
  Sft e;
  e.fd = fd;
  e.access = access;
  e.no_inherit = no_inherit;
  e.drive = p.drive;
  e.path = t.entry.path;
  Install(r, h, s, e);
}

void CreateNamed(Regs& r, const std::string& text, bool must_be_new) {
  uint16_t attr = r.cx;
  if (attr & (kAttrVolume | kAttrDirectory)) return Fail(r, kErrAccessDenied);
  DosPath p;
  Target t;
  if (uint16_t e = ParseFile(text, &p, &t)) return Fail(r, e);
  int h, s;
  if (!Reserve(r, &h, &s)) return;
  if (t.dev != Device::None) return OpenDevice(r, h, s, t.dev, 2, false);
  if (CheckDrive(r, p.drive, true, false) != Crit::Proceed) return;
  int fd;
  std::string path;
  if (t.exists) {
    if (must_be_new) return Fail(r, kErrFileExists);
    if (t.entry.dir || (AttrOf(t.entry) & kAttrReadOnly)) return Fail(r, kErrAccessDenied);
    path = t.entry.path;
    fd = OpenHost(path, O_RDWR | O_TRUNC);
    if (fd >= 0 && (attr & kAttrReadOnly)) fchmod(fd, t.entry.mode & 07555);
  } else {
    // New names get the DOS spelling on the host.
    path = t.dir + "/" + t.name;
    fd = CreateHost(path, O_RDWR, (attr & kAttrReadOnly) ? 0444 : 0666);
  }
  if (fd < 0) {
    int err = errno;
    if (HostCritical(r, p.drive, true, err, false) != Crit::Proceed) return;
    return Fail(r, ErrorFromErrno(err));
  }
  SetAttrBits(path, uint8_t((attr & (kAttrHidden | kAttrSystem)) | kAttrArchive));
  Sft e;
  e.fd = fd;
  e.access = 2;
  e.drive = p.drive;
  e.path = path;
  Install(r, h, s, e);
}

void ReadPathArg(Regs& r, uint16_t seg, uint16_t off, std::string* text, bool* ok) {
  *ok = ReadPath(seg, off, text);
  if (!*ok) Fail(r, kErrPathNotFound);
}

void Create(Regs& r) {
  std::string text;
  bool ok;
  ReadPathArg(r, r.ds, r.dx, &text, &ok);
  if (ok) CreateNamed(r, text, false);
}

void CreateNew(Regs& r) {
  std::string text;
  bool ok;
  ReadPathArg(r, r.ds, r.dx, &text, &ok);
  if (ok) CreateNamed(r, text, true);
}

// 5Ah: a unique name in the folder DS:DX names; the name is appended to the
// caller's text as DOS does (the caller leaves 13 bytes for it).
void CreateTemp(Regs& r) {
  std::string dir;
  bool ok;
  ReadPathArg(r, r.ds, r.dx, &dir, &ok);
  if (!ok) return;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  for (int tries = 0; tries < 1000; ++tries) {
    char name[9];
    std::snprintf(name, sizeof name, "%08X", unsigned(++g_temp_counter * 2654435761u));
    std::string text = dir + name;
    DosPath p;
    Target t;
    if (uint16_t e = ParseFile(text, &p, &t)) return Fail(r, e);
    if (t.exists) continue;
    if (text.size() > kMaxPath) return Fail(r, kErrPathNotFound);
    WriteAsciiz(r.ds, r.dx, text);
    return CreateNamed(r, text, true);
  }
  Fail(r, kErrAccessDenied);
}

void Close(Regs& r) {
  Jft j = JftOf(CurrentPsp());
  int s = SftOfIn(j, r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  JftSet(j, r.bx, kUnused);
  // Closing any handle of an entry puts its writes on the disk; a write that
  // failed there fails the close.
  FlushForLater(g_sft[s]);
  int err = std::exchange(g_sft[s].behind_err, 0);
  Release(s);
  if (err) return Fail(r, DiskFull(err) ? kErrWriteFault : ErrorFromErrno(err));
  Ok(r);
}

// A forced violation meets the transfer as a critical error: the program's
// handler sees the extended error through 59h.
Crit Violated(Regs& r, const Sft& e, bool write) {
  Violation v = TakeViolation();
  if (v == Violation::None) return Crit::Proceed;
  CritError c;
  c.drive = e.drive;
  c.write = write;
  c.code = 0x0C;
  c.ext = v == Violation::Sharing ? kErrSharing : kErrLock;
  c.ignore_ok = true;
  switch (AskCritical(c)) {
    case CritAnswer::Ignore: return Crit::Ignored;
    case CritAnswer::Retry: return Crit::Proceed;   // the violation was for one call only
    case CritAnswer::Fail: break;
  }
  Fail(r, kErrFailOnInt24);
  return Crit::Failed;
}

// A handle opened on a printer's file before the printing reads it whole.
void Read(Regs& r) {
  FlushPrinters();
  int s = SftOf(r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  Sft& e = g_sft[s];
  if (e.access == 1) return Fail(r, kErrAccessDenied);
  if (e.dev != Device::None) {
    std::vector<uint8_t> buf(r.cx);
    int got = DeviceRead(r, e.dev, buf.data(), int(buf.size()));
    if (got < 0) return;
    got = std::min(got, int(buf.size()));
    WriteBlock(r.ds, r.dx, std::span<const uint8_t>(buf.data(), size_t(got)));
    r.ax = uint16_t(got);
    return Ok(r);
  }
  Crit c = CheckDrive(r, e.drive, false, true);
  if (c == Crit::Proceed) c = Violated(r, e, false);
  if (c == Crit::Failed) return;
  if (c == Crit::Ignored) {
    r.ax = 0;
    return Ok(r);
  }
  Settle(s, false);
  size_t want = r.cx;
  if (e.pos < e.ahead_pos || e.pos - e.ahead_pos + want > e.ahead.size()) {
    e.ahead.resize(std::max(want, kAheadBytes));
    ssize_t got;
    do got = pread(e.fd, e.ahead.data(), e.ahead.size(), off_t(e.pos));
    while (got < 0 && errno == EINTR);
    if (got < 0) {
      int err = errno;
      e.ahead.clear();
      c = HostCritical(r, e.drive, false, err, true);
      if (c == Crit::Failed) return;
      if (c == Crit::Ignored) {
        r.ax = 0;
        return Ok(r);
      }
      return Fail(r, ErrorFromErrno(err));
    }
    e.ahead.resize(size_t(got));
    e.ahead_pos = e.pos;
    g_buffered = true;
  }
  size_t from = e.pos - e.ahead_pos;
  size_t got = std::min(want, e.ahead.size() - from);
  e.pos += uint32_t(got);
  WriteBlock(r.ds, r.dx, std::span<const uint8_t>(e.ahead.data() + from, got));
  r.ax = uint16_t(got);
  Ok(r);
}

void Write(Regs& r) {
  int s = SftOf(r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  Sft& e = g_sft[s];
  if (e.access == 0) return Fail(r, kErrAccessDenied);
  std::vector<uint8_t> buf(r.cx);
  ReadBlock(r.ds, r.dx, buf);
  if (e.dev != Device::None) {
    int put = DeviceWrite(r, e.dev, buf.data(), int(buf.size()));
    if (put < 0) return;
    put = std::min(put, int(buf.size()));
    r.ax = uint16_t(put);
    return Ok(r);
  }
  Crit c = CheckDrive(r, e.drive, true, true);
  if (c == Crit::Proceed) c = Violated(r, e, true);
  if (c == Crit::Failed) return;
  if (c == Crit::Ignored) {
    r.ax = r.cx;
    return Ok(r);
  }
  Drive& dr = DriveAt(e.drive);
  e.written = true;
  MarkArchive(e.path);
  Settle(s, true);
  if (r.cx == 0) {
    // A write of nothing sets the file's end at the pointer.
    FlushForLater(e);
    if (ftruncate(e.fd, off_t(std::min<uint64_t>(e.pos, kMaxFileSize))) != 0) {
      int err = errno;
      if (HostCritical(r, e.drive, true, err, true) == Crit::Failed) return;
    }
    r.ax = 0;
    return Ok(r);
  }
  uint64_t want = e.pos >= kMaxFileSize ? 0 : std::min<uint64_t>(r.cx, kMaxFileSize - e.pos);
  if (dr.room >= 0) want = std::min<uint64_t>(want, uint64_t(dr.room));
  // The bytes join the entry's pending ones when they follow them; a full
  // buffer goes to the host now, and a failure there is this write's.
  if (!e.behind.empty() && e.behind_pos + e.behind.size() != e.pos) FlushForLater(e);
  size_t done = 0;
  int err = std::exchange(e.behind_err, 0);
  if (!err) {
    if (e.behind.empty()) e.behind_pos = e.pos;
    size_t before = e.behind.size();
    e.behind.insert(e.behind.end(), buf.begin(), buf.begin() + ptrdiff_t(want));
    g_buffered = true;
    done = size_t(want);
    if (e.behind.size() >= kBehindBytes) {
      size_t flushed = FlushBehind(e, &err);
      if (err) done = flushed > before ? flushed - before : 0;
    }
  }
  if (err && !DiskFull(err)) {   // a full disk is a short write
    c = HostCritical(r, e.drive, true, err, true);
    if (c == Crit::Failed) return;
    if (c == Crit::Ignored) {
      r.ax = r.cx;
      return Ok(r);
    }
    return Fail(r, ErrorFromErrno(err));
  }
  if (dr.room >= 0) dr.room -= int64_t(done);
  e.pos += uint32_t(done);
  r.ax = uint16_t(done);
  Ok(r);
}

void Seek(Regs& r) {
  FlushPrinters();
  int s = SftOf(r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  Sft& e = g_sft[s];
  int64_t off = int32_t((uint32_t(r.cx) << 16) | r.dx);
  int64_t base;
  switch (r.al) {
    case 0: base = 0; break;
    case 1: base = e.pos; break;
    case 2: {
      struct stat st;
      base = (e.fd >= 0 && fstat(e.fd, &st) == 0) ? st.st_size : 0;
      break;
    }
    default: return Fail(r, kErrInvalidFunction);
  }
  // DOS keeps any 32-bit pointer, even one before the start; reads there give nothing.
  uint32_t pos = e.dev != Device::None ? 0 : uint32_t(base + off);
  e.pos = pos;
  r.ax = uint16_t(pos);
  r.dx = uint16_t(pos >> 16);
  Ok(r);
}

void Delete(Regs& r) {
  std::string text;
  if (!ReadPath(r.ds, r.dx, &text)) return Fail(r, kErrPathNotFound);
  DosPath p;
  Target t;
  if (uint16_t e = ParseFile(text, &p, &t)) return Fail(r, e);
  if (t.dev != Device::None) return Fail(r, kErrAccessDenied);
  if (CheckDrive(r, p.drive, false, false) != Crit::Proceed) return;
  if (!t.exists) return Fail(r, kErrFileNotFound);
  if (t.entry.dir || (AttrOf(t.entry) & kAttrReadOnly)) return Fail(r, kErrAccessDenied);
  if (CheckDrive(r, p.drive, true, false) != Crit::Proceed) return;
  if (unlink(t.entry.link.c_str()) != 0) {
    int err = errno;
    if (HostCritical(r, p.drive, true, err, false) != Crit::Proceed) return;
    return Fail(r, ErrorFromErrno(err));
  }
  Ok(r);
}

void Attributes(Regs& r) {
  if (r.al > 1) return Fail(r, kErrInvalidFunction);
  std::string text;
  if (!ReadPath(r.ds, r.dx, &text)) return Fail(r, kErrPathNotFound);
  DosPath p;
  Target t;
  if (uint16_t e = ParseFile(text, &p, &t)) return Fail(r, e);
  if (t.dev != Device::None) return Fail(r, kErrFileNotFound);
  if (CheckDrive(r, p.drive, false, false) != Crit::Proceed) return;
  if (!t.exists) return Fail(r, kErrFileNotFound);
  if (r.al == 0) {
    r.cx = AttrOf(t.entry);
    r.ax = r.cx;
    return Ok(r);
  }
  uint16_t attr = r.cx;
  if (attr & (kAttrVolume | kAttrDirectory)) return Fail(r, kErrAccessDenied);
  if (CheckDrive(r, p.drive, true, false) != Crit::Proceed) return;
  if (!t.entry.dir) {
    // Read-only is the host's write bits; the owner gets write back when it is cleared.
    mode_t m = (attr & kAttrReadOnly) ? (t.entry.mode & 07555) : (t.entry.mode | 0200);
    if (chmod(t.entry.path.c_str(), m & 07777) != 0) {
      int err = errno;
      if (HostCritical(r, p.drive, true, err, false) != Crit::Proceed) return;
      return Fail(r, ErrorFromErrno(err));
    }
  }
  SetAttrBits(t.entry.path, uint8_t(attr));
  Ok(r);
}

void Ioctl(Regs& r) {
  uint8_t fn = r.al;
  if (fn == 8 || fn == 9) {
    int d = r.bl == 0 ? CurrentDrive() : r.bl - 1;
    if (!DriveExists(d)) return Fail(r, kErrInvalidDrive);
    if (fn == 8) r.ax = 1;   // fixed media
    else r.dx = 0;           // local
    return Ok(r);
  }
  int s = SftOf(r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  const Sft& e = g_sft[s];
  switch (fn) {
    case 0:
      r.dx = e.dev != Device::None ? DeviceInfo(e.dev)
                                   : uint16_t(e.drive | (e.written ? 0 : 0x40));
      r.ax = r.dx;
      return Ok(r);
    case 1: return Ok(r);
    case 6: {
      bool more = true;
      if (e.dev == Device::None) {
        struct stat st;
        more = fstat(e.fd, &st) == 0 && off_t(e.pos) < st.st_size;
      }
      r.al = more ? 0xFF : 0x00;
      return Ok(r);
    }
    case 7: r.al = 0xFF; return Ok(r);
    case 0x0A: r.dx = 0; return Ok(r);
    default: return Fail(r, kErrInvalidFunction);
  }
}

void Dup(Regs& r) {
  Jft j = JftOf(CurrentPsp());
  int s = SftOfIn(j, r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  int h = FreeHandle(j);
  if (h < 0) return Fail(r, kErrTooManyOpen);
  ++g_sft[s].refs;
  JftSet(j, uint16_t(h), uint8_t(s));
  r.ax = uint16_t(h);
  Ok(r);
}

void ForceDup(Regs& r) {
  Jft j = JftOf(CurrentPsp());
  int s = SftOfIn(j, r.bx);
  if (s < 0 || r.cx >= j.count) return Fail(r, kErrInvalidHandle);
  if (r.cx == r.bx) return Ok(r);
  int old = SftOfIn(j, r.cx);
  ++g_sft[s].refs;
  if (old >= 0) Release(old);
  JftSet(j, r.cx, uint8_t(s));
  Ok(r);
}

void Rename(Regs& r) {
  std::string from, to;
  if (!ReadPath(r.ds, r.dx, &from) || !ReadPath(r.es, r.di, &to))
    return Fail(r, kErrPathNotFound);
  DosPath pf, pt;
  Target tf, tt;
  if (uint16_t e = ParseFile(from, &pf, &tf)) return Fail(r, e);
  if (uint16_t e = ParsePath(to, false, &pt)) return Fail(r, e == kErrInvalidDrive ? kErrPathNotFound : e);
  if (pf.drive != pt.drive) return Fail(r, kErrNotSameDevice);
  if (uint16_t e = ResolveFile(pt, &tt)) return Fail(r, e);
  if (tf.dev != Device::None || tt.dev != Device::None) return Fail(r, kErrAccessDenied);
  if (CheckDrive(r, pf.drive, false, false) != Crit::Proceed) return;
  if (!tf.exists) return Fail(r, kErrFileNotFound);
  if (tt.exists) return Fail(r, kErrAccessDenied);
  if (CheckDrive(r, pf.drive, true, false) != Crit::Proceed) return;
  std::string dest = tt.dir + "/" + tt.name;
  struct stat st;
  if (lstat(dest.c_str(), &st) == 0) return Fail(r, kErrAccessDenied);   // never replace
  if (rename(tf.entry.link.c_str(), dest.c_str()) != 0) {
    int err = errno;
    if (HostCritical(r, pf.drive, true, err, false) != Crit::Proceed) return;
    return Fail(r, ErrorFromErrno(err));
  }
  Ok(r);
}

void FileTime(Regs& r) {
  int s = SftOf(r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  const Sft& e = g_sft[s];
  if (r.al == 0) {
    time_t t = std::time(nullptr);
    struct stat st;
    if (e.fd >= 0 && fstat(e.fd, &st) == 0) t = st.st_mtime;
    DosDateTime(t, &r.dx, &r.cx);
    return Ok(r);
  }
  if (r.al != 1) return Fail(r, kErrInvalidFunction);
  if (e.fd >= 0) {
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = HostTime(r.dx, r.cx);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    if (futimens(e.fd, ts) != 0) return Fail(r, ErrorFromErrno(errno));
  }
  Ok(r);
}

void SetHandleCount(Regs& r) {
  uint16_t psp = CurrentPsp();
  if (psp == 0) return Fail(r, kErrInvalidHandle);
  Jft j = JftOf(psp);
  uint16_t want = std::min<uint16_t>(r.bx, kMaxHandles);
  if (want <= j.count) return Ok(r);
  Regs q;
  q.ah = 0x48;
  q.bx = uint16_t((want + 15) / 16);
  Int(0x21, q);
  if (Carry(q)) return Fail(r, kErrNoMemory);
  for (uint16_t h = 0; h < want; ++h) Poke(q.ax, h, h < j.count ? JftGet(j, h) : kUnused);
  PokeFar(psp, kPspJftPtr, FarPtr{q.ax, 0});
  PokeW(psp, kPspHandleCount, want);
  Ok(r);
}

void Commit(Regs& r) {
  int s = SftOf(r.bx);
  if (s < 0) return Fail(r, kErrInvalidHandle);
  int err = std::exchange(g_sft[s].behind_err, 0);
  if (g_sft[s].fd >= 0 && !err && fsync(g_sft[s].fd) != 0) err = errno;
  if (err) return Fail(r, DiskFull(err) ? kErrWriteFault : ErrorFromErrno(err));
  Ok(r);
}

int StandardEntry(int s, Device d) {
  if (g_sft[s].refs <= 0 || g_sft[s].dev != d) {
    if (g_sft[s].refs > 0) return -1;
    g_sft[s] = Sft{};
    g_sft[s].dev = d;
    g_sft[s].access = 2;
  }
  return s;
}

}  // namespace

void SettleAllBuffers() {
  Settle(-1, false);
  DropFindListings();
}

void SettleBuffers(const Regs& r) {
  switch (r.ah) {
    case 0x3F:
      return;   // it settles what it needs itself
    case 0x40:
      DropFindListings();   // a size changes; the write settles itself
      return;
    case 0x4E:
    case 0x4F:
      // A search changes nothing: the listing of one in progress stays.
      Settle(-1, false);
      return;
    // Calls that neither look at a file nor change one: the console (whose
    // redirected transfers come back through 3Fh, 40h and 4400h), drive and
    // directory names, vectors, the clock, memory, processes, versions and
    // duplicating a handle.
    case 0x01: case 0x02: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B:
    case 0x0C: case 0x0E: case 0x19: case 0x1A: case 0x25: case 0x2A: case 0x2B: case 0x2C:
    case 0x2D: case 0x2F: case 0x30: case 0x33: case 0x34: case 0x35: case 0x47: case 0x48:
    case 0x49: case 0x4A: case 0x4D: case 0x50: case 0x51: case 0x52: case 0x58: case 0x59:
    case 0x45: case 0x62: case 0x67:
      return;
    case 0x42:
      if (r.al != 2) return;   // only a seek from the end looks at the file (its size)
      break;
    case 0x44:
      if (r.al <= 0x01) return;   // device information
      break;
    default:
      break;
  }
  SettleAllBuffers();
}

void SetupHandles() {
  for (Sft& e : g_sft) {
    FlushForLater(e);
    if (e.fd >= 0) close(e.fd);
  }
  g_sft.assign(kSftSize, Sft{});
  g_temp_counter = 0;
  g_buffered = false;
  RegisterFunction(0x3C, Create);
  RegisterFunction(0x3D, Open);
  RegisterFunction(0x3E, Close);
  RegisterFunction(0x3F, Read);
  RegisterFunction(0x40, Write);
  RegisterFunction(0x41, Delete);
  RegisterFunction(0x42, Seek);
  RegisterFunction(0x43, Attributes);
  RegisterFunction(0x44, Ioctl);
  RegisterFunction(0x45, Dup);
  RegisterFunction(0x46, ForceDup);
  RegisterFunction(0x56, Rename);
  RegisterFunction(0x57, FileTime);
  RegisterFunction(0x5A, CreateTemp);
  RegisterFunction(0x5B, CreateNew);
  RegisterFunction(0x67, SetHandleCount);
  RegisterFunction(0x68, Commit);
}

}  // namespace pc::dos::files

namespace pc::dos {

using namespace files;

void InitStandardHandles(uint16_t psp) {
  if (psp == 0) return;
  PokeW(psp, kPspHandleCount, kPspJftSize);
  PokeFar(psp, kPspJftPtr, FarPtr{psp, kPspJft});
  Jft j = JftOf(psp);
  for (uint16_t h = 0; h < j.count; ++h) JftSet(j, h, kUnused);
  const struct {
    uint16_t handle;
    int sft;
    Device dev;
  } kStd[] = {{0, 0, Device::Con}, {1, 0, Device::Con}, {2, 0, Device::Con},
              {3, 1, Device::Aux}, {4, 2, Device::Prn}};
  for (const auto& s : kStd) {
    int e = StandardEntry(s.sft, s.dev);
    if (e < 0) continue;
    ++g_sft[e].refs;
    JftSet(j, s.handle, uint8_t(e));
  }
}

void InheritHandles(uint16_t child, uint16_t parent) {
  if (child == 0) return;
  Jft pj = JftOf(parent);
  for (uint16_t h = 0; h < kPspJftSize; ++h) {
    int s = h < pj.count ? SftOfIn(pj, h) : -1;
    if (s >= 0 && !g_sft[s].no_inherit) {
      ++g_sft[s].refs;
      Poke(child, uint16_t(kPspJft + h), uint8_t(s));
    } else {
      Poke(child, uint16_t(kPspJft + h), kUnused);
    }
  }
  PokeW(child, kPspHandleCount, kPspJftSize);
  PokeFar(child, kPspJftPtr, FarPtr{child, kPspJft});
}

int OpenRootFileToAppend(char letter, const std::string& host_name) {
  std::string root;
  if (letter < 'A' || letter > 'Z' || !DriveRoot(letter - 'A', &root)) {
    errno = ENOENT;
    return -1;
  }
  if (host_name.empty() || host_name == "." || host_name == ".." ||
      host_name.find('/') != std::string::npos) {
    errno = EINVAL;
    return -1;
  }
  for (const Entry& e : ListDir(root, root)) {
    if (e.host != host_name) continue;
    if (e.dir) {
      errno = EISDIR;
      return -1;
    }
    return OpenHost(e.path, O_WRONLY | O_APPEND);
  }
  return CreateHost(root + "/" + host_name, O_WRONLY | O_APPEND, 0666);
}

void CloseProcessHandles(uint16_t psp) {
  Jft j = JftOf(psp);
  for (uint16_t h = 0; h < j.count; ++h) {
    int s = SftOfIn(j, h);
    if (s >= 0) Release(s);
    JftSet(j, h, kUnused);
  }
}

}  // namespace pc::dos
