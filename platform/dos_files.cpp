// DOS drives and the error side of the file layer: drive selection, current
// directories, free space, the DOS error codes and extended error (59h), the
// critical-error path through INT 24h, and the faults tests put on drives.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "private/dos_files.h"
#include "private/setup.h"

namespace pc::dos::files {
namespace {

// Serves the drive and directory calls of INT 21h and turns test faults and host failures into DOS
// errors. A call works out its drive or path, then passes CheckDrive; MakeDir and RemoveDir also
// hand the errno of a failed host call to HostCritical. Both checks go through AskCritical, which
// raises INT 24h and turns the handler's AL into an answer. On Failed the error is already set in
// the registers, so the caller just returns. SetupDosFiles has to run first: it resets the shared
// flags, prepares drives and handles and installs vector 24h.
constexpr int kMaxRetries = 5;
// Raised by AskCritical just before it throws ProgramExit; TakeCriticalAbort reads and clears it.
bool g_crit_abort = false;
bool g_in_critical = false;
Violation g_violation = Violation::None;

struct ErrorClass {
  uint16_t code;
  uint8_t cls, action, locus;
};
// Class, suggested action and locus that 59h gives for each code.
constexpr ErrorClass kErrorClasses[] = {
    {kErrInvalidFunction, 7, 4, 1}, {kErrFileNotFound, 8, 3, 2},  {kErrPathNotFound, 8, 3, 2},
    {kErrTooManyOpen, 1, 4, 1},     {kErrAccessDenied, 3, 3, 2},  {kErrInvalidHandle, 7, 4, 1},
    {kErrNoMemory, 1, 4, 5},        {kErrInvalidAccess, 7, 4, 1}, {kErrInvalidDrive, 8, 3, 2},
    {kErrCurrentDir, 3, 3, 2},      {kErrNotSameDevice, 13, 3, 2}, {kErrNoMoreFiles, 8, 3, 2},
    {kErrWriteProtect, 11, 7, 2},   {kErrNotReady, 5, 7, 2},      {kErrWriteFault, 5, 4, 2},
    {kErrReadFault, 5, 4, 2},       {kErrGeneralFailure, 13, 4, 2}, {kErrSharing, 10, 2, 2},
    {kErrLock, 10, 2, 2},           {kErrFileExists, 12, 3, 2},   {kErrFailOnInt24, 13, 4, 1},
};

// Indexed by the code INT 24h gets in DI, so the order is fixed: CheckDrive sends 0, 2 and 0Ch,
// HostCritical 0, 0Ah and 0Bh.
const char* const kCritTexts[] = {
    "Write protect", "Invalid unit",   "Not ready",        "Invalid device request",
    "Data",          "Invalid device request", "Seek",     "Invalid media type",
    "Sector not found", "Printer out of paper", "Write fault", "Read fault",
    "General failure",
};

// The critical-error flag is the byte just below the InDOS flag in guest memory, so a program that
// polls it there sees what AskCritical sets.
uint8_t& CritFlag() {
  FarPtr p = InDosAddress();
  return RawArena()[Linear(p.seg, uint16_t(p.off - 1))];
}

// Without a handler of the program's own, DOS shows its message and fails the
// call: a prompt would stop a run that has nobody to answer it.
void DefaultCritical(Regs& r) {
  std::string what = r.di < std::size(kCritTexts) ? kCritTexts[r.di] : "Critical";
  std::string msg = "\r\n" + what + " error " + ((r.ah & 1) ? "writing " : "reading ");
  if (r.ah & 0x80) {
    std::string name;
    // The name sits at offset 10 of the device header at BP:SI, eight characters padded with
    // blanks. If all are blank, npos + 1 wraps to 0 and the erase empties the string.
    for (int i = 0; i < 8; ++i) name += char(Peek(r.bp, uint16_t(r.si + 10 + i)));
    name.erase(name.find_last_not_of(' ') + 1);
    msg += "device " + name;
  } else {
    msg += std::string("drive ") + char('A' + (r.al % 26));
  }
  msg += "\r\n";
  ConsoleWrite(reinterpret_cast<const uint8_t*>(msg.data()), int(msg.size()));
  r.al = 3;
}

// Never answers less than 5: with D the highest drive the loop finds 4 and AL stays 5, with G it
// becomes 7.
void Lastdrive(Regs& r) {
  int last = 5;
  for (int d = 0; d < kDriveCount; ++d)
    if (DriveExists(d)) last = std::max(last, d + 1);
  r.al = uint8_t(last);
}

// DL: 0 the current drive, 1 A, 2 B...; -1 for one that does not exist.
int DriveFromDl(uint8_t dl) {
  int d = dl == 0 ? CurrentDrive() : dl - 1;
  return DriveExists(d) ? d : -1;
}

void FreeSpace(Regs& r) {
  int d = DriveFromDl(r.dl);
  std::string root;
  if (d < 0 || !DriveRoot(d, &root)) {
    r.ax = 0xFFFF;
    return;
  }
  // CheckDrive works on a copy because 36h has no error code of its own: the caller's registers
  // stay as they were, and only AX = FFFFh tells of the failure.
  Regs probe = r;
  if (CheckDrive(probe, d, false, false) != Crit::Proceed) {
    r.ax = 0xFFFF;
    return;
  }
  const Drive& dr = DriveAt(d);
  uint64_t free_b = 0, total_b = 0;
  if (dr.space_set) {
    free_b = dr.free_bytes;
    total_b = dr.total_bytes;
  } else {
    struct statvfs vf;
    if (statvfs(root.c_str(), &vf) == 0) {
      total_b = uint64_t(vf.f_blocks) * vf.f_frsize;
      free_b = uint64_t(vf.f_bavail) * vf.f_frsize;
    }
  }
  if (dr.room >= 0) free_b = std::min<uint64_t>(free_b, uint64_t(dr.room));
  // Keeps free from exceeding total when a test sets odd figures, and comes before the cluster
  // size is chosen so that the size suits the larger number.
  total_b = std::max(total_b, free_b);
  // DOS counts at most 65535 clusters of at most 64 sectors of 512 bytes.
  constexpr uint64_t kSector = 512, kMaxClusters = 65535;
  // Doubles the cluster until the count fits. 1 GiB at 32 sectors gives 65536 clusters, one too
  // many, so it ends at 64 sectors and 32768 clusters. 4 GiB would still need 131072 there and is
  // capped at 65535, just under 2 GiB.
  uint16_t spc = 1;
  while (spc < 64 && total_b / (kSector * spc) > kMaxClusters) spc = uint16_t(spc * 2);
  uint64_t cluster = kSector * spc;
  uint64_t total_c = std::min(kMaxClusters, total_b / cluster);
  uint64_t free_c = std::min(total_c, free_b / cluster);
  r.ax = spc;
  r.bx = uint16_t(free_c);
  r.cx = uint16_t(kSector);
  r.dx = uint16_t(total_c);
}

uint16_t ParseForDir(Regs& r, DosPath* p) {
  std::string text;
  if (!ReadPath(r.ds, r.dx, &text)) return kErrPathNotFound;
  uint16_t e = ParsePath(text, false, p);
  // Directory calls report a bad drive or a missing name as path not found; other parse errors
  // pass unchanged.
  return e == kErrInvalidDrive || e == kErrFileNotFound ? kErrPathNotFound : e;
}

// The directory a 39h or 3Ah call names, as an entry of its parent; false
// (with the error set) when it cannot name one.
bool DirTarget(Regs& r, DosPath* p, Target* t) {
  uint16_t e = ParseForDir(r, p);
  if (!e && p->parts.empty()) e = kErrAccessDenied;   // the root
  if (!e) {
    p->dir_only = false;
    e = ResolveFile(*p, t);
  }
  if (e) Fail(r, e);
  return !e;
}

void MakeDir(Regs& r) {
  DosPath p;
  Target t;
  if (!DirTarget(r, &p, &t)) return;
  // Tested before CheckDrive, so a name already taken is refused without raising INT 24h, even on
  // a write-protected drive.
  if (t.dev != Device::None || t.exists) return Fail(r, kErrAccessDenied);
  if (CheckDrive(r, p.drive, true, false) != Crit::Proceed) return;
  std::string host = t.dir + "/" + t.name;
  if (mkdir(host.c_str(), 0777) != 0) {
    if (HostCritical(r, p.drive, true, errno, false) != Crit::Proceed) return;
    // errno is still mkdir's here, since HostCritical returns Proceed before it calls anything
    // else.
    return Fail(r, ErrorFromErrno(errno));
  }
  Ok(r);
}

void RemoveDir(Regs& r) {
  DosPath p;
  Target t;
  if (!DirTarget(r, &p, &t)) return;
  if (t.dev != Device::None || !t.exists || !t.entry.dir) return Fail(r, kErrPathNotFound);
  // Refuses the drive's current directory and each of its parents: with cwd A\B\C, removing A\B
  // matches the first two parts. The size test comes first so that std::equal never reads past the
  // end of cwd.
  const auto& cwd = DriveAt(p.drive).cwd;
  if (cwd.size() >= p.parts.size() && std::equal(p.parts.begin(), p.parts.end(), cwd.begin()))
    return Fail(r, kErrCurrentDir);
  if (CheckDrive(r, p.drive, true, false) != Crit::Proceed) return;
  if (rmdir(t.entry.link.c_str()) != 0) {
    if (HostCritical(r, p.drive, true, errno, false) != Crit::Proceed) return;
    return Fail(r, errno == ENOENT ? kErrPathNotFound : kErrAccessDenied);
  }
  Ok(r);
}

void ChangeDir(Regs& r) {
  DosPath p;
  if (uint16_t e = ParseForDir(r, &p)) return Fail(r, e);
  if (CheckDrive(r, p.drive, false, false) != Crit::Proceed) return;
  size_t len = 0;
  // Counts a separator for every name, so GAMES\DOOM counts as 11 though GetCurDir writes 10
  // characters. A directory accepted here is therefore never cut short there.
  for (const auto& s : p.parts) len += s.size() + 1;
  if (len > kMaxCurDir) return Fail(r, kErrPathNotFound);
  std::string host;
  if (uint16_t e = ResolveDir(p.drive, p.parts, p.parts.size(), &host)) return Fail(r, e);
  // Replaced only after ResolveDir succeeds, so a failed call leaves the old directory. It is the
  // named drive's directory that changes; the current drive stays.
  DriveAt(p.drive).cwd = p.parts;
  Ok(r);
}

void GetCurDir(Regs& r) {
  int d = DriveFromDl(r.dl);
  if (d < 0) return Fail(r, kErrInvalidDrive);
  std::string s;
  // The text has no drive letter and no leading backslash, so the root comes out as an empty
  // string.
  for (const auto& part : DriveAt(d).cwd) s += (s.empty() ? "" : "\\") + part;
  if (s.size() > kMaxCurDir) s.resize(kMaxCurDir);
  WriteAsciiz(r.ds, r.si, s);
  r.ax = 0x0100;
  Ok(r);
}

void ExtendedError(Regs& r) {
  uint16_t code = LastError();
  r.ax = code;
  r.bx = 0;
  r.ch = 0;
  if (code == 0) return;
  // Defaults for a code that kErrorClasses does not list; a match below overwrites all three.
  r.bh = 13;
  r.bl = 4;
  r.ch = 1;
  for (const auto& e : kErrorClasses)
    if (e.code == code) {
      r.bh = e.cls;
      r.bl = e.action;
      r.ch = e.locus;
    }
}

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

}  // namespace

void FailWith(Regs& r, uint16_t ax, uint16_t ext) {
  Fail(r, ext);
  // Set after Fail so that AX and the extended error can differ: an open that meets a forced
  // sharing violation returns access denied in AX while 59h reports the sharing error.
  r.ax = ax;
}

// Callers that try HostCritical first never get here with EROFS or EIO; those cases serve calls
// such as Open and FileTime, which map errno directly.
uint16_t ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooManyOpen;
    case EBADF: return kErrInvalidHandle;
    case ENOMEM: return kErrNoMemory;
    case EXDEV: return kErrNotSameDevice;
    case EROFS: return kErrWriteProtect;
    case EIO: return kErrGeneralFailure;
    default: return kErrAccessDenied;   // EACCES, EPERM, EISDIR, EEXIST, ENOTEMPTY, ELOOP...
  }
}

CritAnswer AskCritical(const CritError& e) {
  // A critical error inside the handler's own calls is failed, as DOS does.
  if (g_in_critical) return CritAnswer::Fail;
  Regs q;
  // Bit 0 is write, bits 1-2 the area (3 data, 2 directory), 08h allows fail, 10h retry, 20h
  // ignore, and 80h marks a device. A file write that may be ignored gives 3Fh, a directory read
  // 1Ch.
  q.ah = uint8_t((e.write ? 0x01 : 0) | (e.ignore_ok ? 0x06 : 0x04) | 0x08 | 0x10 |
                 (e.ignore_ok ? 0x20 : 0) | (e.device ? 0x80 : 0));
  q.al = uint8_t(e.drive);
  q.di = e.code;
  FarPtr hdr = e.device ? DeviceHeader(e.dev) : DiskHeader();
  q.bp = hdr.seg;
  q.si = hdr.off;
  // Fail also changes registers, so it gets a scratch set and leaves q as the handler must see it.
  Regs scratch;
  Fail(scratch, e.ext);   // what 59h tells the handler
  // The destructor clears both flags even when ProgramExit is thrown through here; otherwise every
  // later critical error would be failed unasked. Plain clearing is enough because nested calls
  // return before this point.
  struct Scope {
    Scope() {
      g_in_critical = true;
      CritFlag() = 1;
    }
    ~Scope() {
      g_in_critical = false;
      CritFlag() = 0;
    }
  } scope;
  Int(0x24, q);
  switch (q.al) {
    // An ignore that was not offered counts as a fail, so callers passing ignore_ok false never
    // get Ignored.
    case 0: return e.ignore_ok ? CritAnswer::Ignore : CritAnswer::Fail;
    case 1: return CritAnswer::Retry;
    case 2:
      if (CurrentPsp() == 0) return CritAnswer::Fail;   // no program to end
      g_crit_abort = true;
      throw ProgramExit{0};
    default: return CritAnswer::Fail;
  }
}

Crit CheckDrive(Regs& r, int drive, bool write, bool ignore_ok) {
  // The fault is read again on each pass, so a retry succeeds if it was lifted while the handler
  // ran.
  for (int tries = 0;; ++tries) {
    CritError e;
    e.drive = drive;
    e.write = write;
    e.ignore_ok = ignore_ok;
    switch (DriveAt(drive).fault) {
      case DriveFault::None: return Crit::Proceed;
      case DriveFault::WriteProtected:
        if (!write) return Crit::Proceed;
        e.code = 0;
        e.ext = kErrWriteProtect;
        break;
      case DriveFault::NotReady:
        e.code = 2;
        e.ext = kErrNotReady;
        break;
      case DriveFault::GeneralFailure:
        e.code = 0x0C;
        e.ext = kErrGeneralFailure;
        break;
    }
    CritAnswer a = AskCritical(e);
    if (a == CritAnswer::Ignore) return Crit::Ignored;
    // Retries 0 to 4 go round again; a sixth Retry answer is treated as a fail, which ends a
    // handler that always retries.
    if (a == CritAnswer::Retry && tries < kMaxRetries) continue;
    Fail(r, kErrFailOnInt24);
    return Crit::Failed;
  }
}

// Proceed here means the error is not a critical one, not that the call worked: the caller still
// has to report err itself, as with ENOSPC or EACCES.
Crit HostCritical(Regs& r, int drive, bool write, int err, bool ignore_ok) {
  if (err != EROFS && err != EIO) return Crit::Proceed;
  CritError e;
  e.drive = drive;
  e.write = write;
  e.ignore_ok = ignore_ok;
  e.code = err == EROFS ? 0 : (write ? 0x0A : 0x0B);
  e.ext = err == EROFS ? kErrWriteProtect : (write ? kErrWriteFault : kErrReadFault);
  // The host will not change its mind, so a retry is answered like a fail.
  if (AskCritical(e) == CritAnswer::Ignore) return Crit::Ignored;
  Fail(r, kErrFailOnInt24);
  return Crit::Failed;
}

// Clears as it reads, so one forced violation meets one call. Open asks only after the file is
// found, so an open of a missing file leaves it pending.
Violation TakeViolation() {
  Violation v = g_violation;
  g_violation = Violation::None;
  return v;
}

}  // namespace pc::dos::files

namespace pc::dos {

using namespace files;

void SetDriveFault(char drive, DriveFault fault) {
  int d = DriveIndex(drive);
  if (d >= 0) DriveAt(d).fault = fault;
}

// Write counts this down by the bytes it accepts: with 100 left, a write of 150 returns 100 and
// leaves 0. Delete does not give any back. FreeSpace uses it as an upper bound on free space.
void SetDriveRoom(char drive, int64_t bytes) {
  int d = DriveIndex(drive);
  if (d >= 0) DriveAt(d).room = bytes < 0 ? -1 : bytes;
}

// Changes the reported figures only as far as FreeSpace goes; Write is limited by room, not by
// these.
void SetDriveSpace(char drive, uint64_t free_bytes, uint64_t total_bytes) {
  int d = DriveIndex(drive);
  if (d < 0) return;
  DriveAt(d).space_set = true;
  DriveAt(d).free_bytes = free_bytes;
  DriveAt(d).total_bytes = total_bytes;
}

void ClearDriveSpace(char drive) {
  int d = DriveIndex(drive);
  if (d >= 0) DriveAt(d).space_set = false;
}

void ForceViolation(Violation v) { g_violation = v; }

bool TakeCriticalAbort() {
  bool was = g_crit_abort;
  g_crit_abort = false;
  return was;
}

}  // namespace pc::dos

namespace pc {

void SetupDosFiles(const Config& c) {
  using namespace dos::files;
  g_crit_abort = false;
  g_in_critical = false;
  g_violation = dos::Violation::None;
  SetupDrives(c);
  SetupDevices();
  SetupHandles();
  SetupFind();
  // AskCritical calls INT 24h without checking the vector, so a handler must be there before a
  // drive call can fail.
  SetVector(0x24, NewBiosHandler(DefaultCritical, "dos critical error"));
  // DOS 5.0: the file layer keys its sharing and critical-error paths on 3 or later.
  dos::RegisterFunction(0x30, [](Regs& r) {
    // AL holds the major version 5 and AH the minor 0.
    r.ax = 0x0005;
    r.bx = 0;
    r.cx = 0;
  });
  // Vectors through DOS, as the critical-error trap installs its handler.
  dos::RegisterFunction(0x25, [](Regs& r) { SetVector(r.al, FarPtr{r.ds, r.dx}); });
  dos::RegisterFunction(0x35, [](Regs& r) {
    FarPtr v = GetVector(r.al);
    r.es = v.seg;
    r.bx = v.off;
  });
  // Nothing is left to do here: SettleBuffers makes no exception for 0Dh and flushes all pending
  // writes for it.
  dos::RegisterFunction(0x0D, [](Regs& r) { dos::Ok(r); });
  dos::RegisterFunction(0x0E, [](Regs& r) {
    SetCurrentDrive(r.dl);
    Lastdrive(r);
  });
  dos::RegisterFunction(0x19, [](Regs& r) { r.al = uint8_t(CurrentDrive()); });
  dos::RegisterFunction(0x36, FreeSpace);
  dos::RegisterFunction(0x39, MakeDir);
  dos::RegisterFunction(0x3A, RemoveDir);
  dos::RegisterFunction(0x3B, ChangeDir);
  dos::RegisterFunction(0x47, GetCurDir);
  dos::RegisterFunction(0x59, ExtendedError);
}

}  // namespace pc
