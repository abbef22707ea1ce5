// The error latch, the tables that turn DOS and critical-error codes into its
// numbers, the message texts, and the critical-error trap that every latched
// file routine runs inside. Owns the latch and the trap state, one of each per
// program, so a resident program's file calls never disturb its host's.
#include <array>

#include "dosfile.h"
#include "dosfile_data.h"

namespace routines {

const int16_t DosErrorMap[kCondOther + 1] = {
    0,    // 0 no error
    127,  // 1 invalid function
    53,   // 2 file not found
    76,   // 3 path not found
    78,   // 4 too many open files
    75,   // 5 access denied
    52,   // 6 invalid handle
    127, 127, 127, 127, 127, 127, 127, 127,  // 7-14 memory, environment, format, access, data
    77,   // 15 invalid drive
    75,   // 16 removing the current directory
    74,   // 17 not the same device
    53,   // 18 no more files
    64,   // 19 bad file name
    58,   // 20 the named file exists
    61,   // 21 fewer bytes written than asked
    67,   // 22 no room in the directory
    62,   // 23 fewer bytes read than asked
    80,   // 24 invalid time
    81,   // 25 invalid date
    82,   // 26 invalid parameter
    83,   // 27 buffer too small
    84,   // 28 current directory renamed
    73,   // 29 no network or sharing support
    85,   // 30 lock violation
    86,   // 31 sharing violation
    87,   // 32 read-only file
    127,  // 33 and above
};

const int16_t CritErrorMap[kCritOther + 1] = {
    70,   // 0 write-protected
    68,   // 1 unknown unit
    71,   // 2 drive not ready
    57,   // 3 unknown command
    57,   // 4 data error
    57,   // 5 bad request length
    57,   // 6 seek error
    72,   // 7 unknown media
    57,   // 8 sector not found
    27,   // 9 printer out of paper
    25,   // 10 write fault
    57,   // 11 read fault
    57,   // 12 general failure
    127,  // 13 and above
};

const ErrorText ErrorMsgTable[32] = {
    {7, "Out of memory"},
    {14, "Out of string space"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file number"},
    {53, "File not found"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk is full"},
    {62, "Input past end"},
    {64, "Bad filename"},
    {67, "Directory is full"},
    {68, "Device unavailable"},
    {70, "Write protect violation"},
    {71, "Drive not ready"},
    {72, "Disk media error"},
    {73, "Network not installed"},
    {74, "Rename across disks"},
    {75, "Access denied"},
    {76, "Path not found"},
    {77, "Invalid drive spec"},
    {78, "Too many handles"},
    {79, "Bad FAT image"},
    {80, "Invalid time data"},
    {81, "Invalid date data"},
    {82, "Invalid parameter"},
    {83, "Buffer too small"},
    {84, "Current directory renamed"},
    {85, "Locking conflict"},
    {86, "Sharing conflict"},
    {87, "Read-only conflict"},
    {100, "Insufficient number of elements"},
};

namespace {

constexpr uint8_t kDosInt = 0x21;
constexpr uint8_t kCritInt = 0x24;
constexpr uint16_t kExtSharing = 0x20;
constexpr uint16_t kExtLock = 0x21;
constexpr int16_t kErrSharing = 86;
constexpr int16_t kErrLock = 85;
constexpr size_t kMaxName = 78;

struct Trap {
  uint8_t crit_flag = 0;       // set by the handler, cleared when seen
  uint8_t dos_major = 0;       // read again by every trapped routine
  bool exit_recorded = false;  // a routine has opened the trap at least once
  pc::FarPtr saved;            // the critical-error vector before the trap
  pc::FarPtr handler;          // ours, registered once per program
};

struct LatchState {
  int16_t value = 0;
};

pc::ProgramLocal<LatchState> g_latch;
pc::ProgramLocal<Trap> g_trap;

void Latch(int16_t v) { g_latch->value = v; }

pc::Regs Dos(uint8_t ah, pc::Regs r = {}) {
  r.ah = ah;
  pc::Int(kDosInt, r);
  return r;
}

// INT 24h while a trapped routine runs: latch what happened and answer
// "ignore", so that DOS returns to the routine instead of asking the user.
void CritErrHandler(pc::Regs& r) {
  Trap& t = *g_trap;
  pc::Sti();
  bool latched = false;
  if (t.dos_major >= 3) {
    pc::Regs e;
    e.bx = 0;
    e = Dos(0x59, e);
    if (e.ax == kExtSharing || e.ax == kExtLock) {
      Latch(e.ax == kExtSharing ? kErrSharing : kErrLock);
      latched = true;
    }
  }
  if (!latched) CritErrToCode(uint8_t(r.di));
  t.crit_flag = 1;
  r.al = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The latch.
// ---------------------------------------------------------------------------
int16_t DOSError() { return g_latch->value != 0 ? -1 : 0; }
int16_t WhichError() { return g_latch->value; }
void SetErrorCode(const int16_t& code) { Latch(code); }

std::string ErrorMsg(const int16_t& er) {
  int16_t n = (er < 0 || er >= 128) ? kErrUndefined : er;
  std::string text = "Undefined error";
  for (const ErrorText& e : ErrorMsgTable)
    if (e.number == n) text = e.text;
  pc::FarPtr buf = SharedTextBuffer();
  if (buf.seg) pc::WriteAsciiz(buf.seg, buf.off, text);
  return text;
}

void DosErrToCode(uint16_t code) { Latch(DosErrorMap[code > kCondOther ? kCondOther : code]); }

void CritErrToCode(uint16_t code) { Latch(CritErrorMap[code > kCritOther ? kCritOther : code]); }

// ---------------------------------------------------------------------------
// The trap.
// ---------------------------------------------------------------------------
void TrapCritErr() {
  Trap& t = *g_trap;
  if (t.handler.seg == 0) t.handler = pc::NewHandler(CritErrHandler, "CritErrHandler");
  pc::Regs v;
  v.al = kCritInt;
  v = Dos(0x35, v);
  t.saved = {v.es, v.bx};
  pc::Regs s;
  s.al = kCritInt;
  s.ds = t.handler.seg;
  s.dx = t.handler.off;
  Dos(0x25, s);
  t.exit_recorded = true;
  t.dos_major = Dos(0x30).al;
  Latch(0);
  t.crit_flag = 0;
}

void UntrapCritErr() {
  Trap& t = *g_trap;
  pc::Regs s;
  s.al = kCritInt;
  s.ds = t.saved.seg;
  s.dx = t.saved.off;
  Dos(0x25, s);
}

DosResult DosCallLatched(pc::Regs& r) {
  pc::Int(kDosInt, r);
  Trap& t = *g_trap;
  if (t.crit_flag) {
    t.crit_flag = 0;
    if (t.exit_recorded) return DosResult::Aborted;
    return DosResult::Failed;
  }
  return pc::Carry(r) ? DosResult::Failed : DosResult::Ok;
}

bool MakeAsciiz(const std::string& name, pc::Regs& r) {
  pc::FarPtr buf = SharedTextBuffer();
  if (name.empty() || name.size() > kMaxName) {
    DosErrToCode(kCondBadName);
    return false;
  }
  if (!buf.seg) {
    Latch(kErrOutOfMemory);
    return false;
  }
  for (size_t i = 0; i < name.size(); ++i)
    pc::Poke(buf.seg, uint16_t(buf.off + i), uint8_t(name[i]));
  pc::Poke(buf.seg, uint16_t(buf.off + name.size()), 0);
  r.ds = buf.seg;
  r.dx = buf.off;
  return true;
}

uint16_t ExtErrorCode(bool* violation) {
  pc::Regs e;
  e.bx = 0;
  e = Dos(0x59, e);
  bool v = e.ax == kExtSharing || e.ax == kExtLock;
  if (violation) *violation = v;
  if (e.ax == kExtSharing) return kCondSharing;
  if (e.ax == kExtLock) return kCondLock;
  return e.ax;
}

namespace {

// The attributes of the name still in the shared buffer; false when DOS
// finds no such file.
bool SharedNameAttributes(uint16_t* attributes) {
  pc::FarPtr buf = SharedTextBuffer();
  pc::Regs r;
  r.ax = 0x4300;
  r.ds = buf.seg;
  r.dx = buf.off;
  if (DosCallLatched(r) != DosResult::Ok) return false;
  *attributes = r.cx;
  return true;
}

}  // namespace

uint16_t MapCreateError(uint16_t code) {
  if (code != 5) return code;
  uint16_t attributes = 0;
  if (!SharedNameAttributes(&attributes)) return kCondDirFull;
  return (attributes & 0x01) ? kCondReadOnly : code;
}

uint16_t MapOpenError(uint16_t code) {
  if (code != 5 || g_trap->dos_major < 3) return code;
  bool violation = false;
  uint16_t ext = ExtErrorCode(&violation);
  return violation ? ext : code;
}

uint16_t MapRenameError(uint16_t code) {
  if (code != 5) return code;
  uint16_t attributes = 0;
  return SharedNameAttributes(&attributes) ? kCondExists : code;
}

uint16_t MapLockError(uint16_t code) {
  if (code == 1) return kCondNoNetwork;
  if (code == kExtSharing) return kCondSharing;
  if (code == kExtLock) return kCondLock;
  bool violation = false;
  uint16_t ext = ExtErrorCode(&violation);
  return violation ? ext : 5;
}

void SetupVolumeSearch(uint8_t attribute) {
  uint16_t seg = data::Segment();
  if (!seg) return;
  for (uint16_t i = 0; i < data::kXfcbBytes; ++i) pc::Poke(seg, uint16_t(data::kXfcb + i), 0);
  pc::Poke(seg, data::kXfcb, 0xFF);
  pc::Poke(seg, uint16_t(data::kXfcb + 6), attribute);
  for (uint16_t i = 0; i < 11; ++i) pc::Poke(seg, uint16_t(data::kXfcb + 8 + i), '?');
}

pc::FarPtr SharedDta() {
  uint16_t seg = data::Segment();
  return seg ? pc::FarPtr{seg, data::kSharedDta} : pc::FarPtr{};
}

pc::FarPtr SharedTextBuffer() {
  uint16_t seg = data::Segment();
  return seg ? pc::FarPtr{seg, data::kSharedText} : pc::FarPtr{};
}

}  // namespace routines
