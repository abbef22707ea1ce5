// Shared between the file modules of DOS: drives and name resolution
// (dos_paths.cpp), the handle tables (dos_handles.cpp), find first/next
// (dos_find.cpp), the character devices (dos_devices.cpp) and the drive calls,
// error codes and critical errors (dos_files.cpp).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "../dos.h"
#include "../dos_files.h"  // the public one, beside this folder
#include "../pc.h"
#include "dos_layout.h"

namespace pc::dos::files {

// Attribute bits of directory entries.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

constexpr int kDriveCount = 26;
// Longest current directory 47h can hand back (its buffer is 64 bytes).
constexpr size_t kMaxCurDir = 63;
// Longest DOS path a call may pass, without the NUL.
constexpr size_t kMaxPath = 127;

struct Drive {
  bool present = false;
  std::string folder;                 // host folder as configured
  std::string root;                   // its real path, "" until it resolves
  std::vector<std::string> cwd;       // current directory, DOS components
  DriveFault fault = DriveFault::None;
  int64_t room = -1;                  // bytes that may still be written, -1 no limit
  bool space_set = false;             // 36h answers the numbers below
  uint64_t free_bytes = 0, total_bytes = 0;
};

Drive& DriveAt(int d);               // d = 0 (A) .. 25 (Z); caller checks the range
bool DriveExists(int d);
int CurrentDrive();
void SetCurrentDrive(int d);
// The drive's real root, resolving it now if it did not exist before.
bool DriveRoot(int d, std::string* root);
void SetupDrives(const Config& c);
int ProgramDrive();                  // -1 when there is none

enum class Device : uint8_t { None, Con, Nul, Aux, Prn, Lpt1, Lpt2, Lpt3, Com1, Com2, Com3, Com4 };

// A name component in the blank-padded 11-byte form of a directory entry
// ("FOO     TXT"). Wildcards become '?', and text past 8.3 is dropped as DOS does.
bool ToFcbName(const std::string& component, bool allow_wild, char out[11]);
std::string FromFcbName(const char fcb[11]);   // "FOO.TXT"
bool FcbMatch(const char pattern[11], const char name[11]);
Device DeviceOf(const std::string& dos_name);   // "LPT1.TXT" -> Lpt1

// A DOS path taken apart: the drive and the canonical upper-case components
// from the root. dir_only: the text named a directory (trailing separator,
// ".", "..", or nothing but a drive).
struct DosPath {
  int drive = 0;
  std::vector<std::string> parts;
  bool dir_only = false;
  bool wild = false;             // the last component holds wildcards
  std::string last_raw;          // the last component as given (for find)
};
// 0 or a DOS error: 15 for a drive that does not exist, 3 for a bad path,
// 2 for a bad last component.
uint16_t ParsePath(const std::string& text, bool allow_wild_last, DosPath* out);
// Reads an ASCIIZ path from the arena; false when it is longer than DOS allows.
bool ReadPath(uint16_t seg, uint16_t off, std::string* out);

struct Entry {
  std::string dos;        // 8.3 name as DOS lists it
  std::string host;       // name in the host folder
  std::string link;       // host folder + "/" + host (the entry itself)
  std::string path;       // real path of what it names (== link unless a symlink)
  bool dir = false;
  mode_t mode = 0;
  uint64_t size = 0;
  time_t mtime = 0;
};

// The entries of a host folder that DOS may see, sorted by DOS name. Entries
// that lead outside root, and anything but files and folders, are left out.
std::vector<Entry> ListDir(const std::string& host_dir, const std::string& root);
bool FindEntry(const std::vector<Entry>& list, const std::string& dos, Entry* out);
bool Inside(const std::string& real, const std::string& root);

// The host folder of a drive's directory given by DOS components; 0 or 3.
uint16_t ResolveDir(int drive, const std::vector<std::string>& parts, size_t count,
                    std::string* host);

struct Target {
  Device dev = Device::None;
  std::string dir;        // host folder that holds (or would hold) the name
  std::string name;       // the DOS name of the last component
  bool exists = false;
  Entry entry;
};
// Resolves a file path: its folder must exist (else 3); the last component may not.
uint16_t ResolveFile(const DosPath& p, Target* t);

// Attributes of an entry: read-only from the host write bits, the rest kept
// for the session (the host has no place for them).
uint8_t AttrOf(const Entry& e);
void SetAttrBits(const std::string& real_path, uint8_t bits);  // hidden, system, archive
void MarkArchive(const std::string& real_path);

void DosDateTime(time_t t, uint16_t* date, uint16_t* time);
time_t HostTime(uint16_t date, uint16_t time);

// errno -> DOS error code; path_context chooses 3 over 2 for a missing folder.
uint16_t ErrorFromErrno(int e);

// Critical errors: call the INT 24h handler in place and honour its answer.
enum class Crit { Proceed, Ignored, Failed };
struct CritError {
  int drive = 0;             // for disk errors
  bool write = false;
  uint8_t code = 0;          // 0 write-protect, 2 not ready, 9 paper out, 0Ah write fault, 0Ch general
  uint16_t ext = 0;          // extended error for 59h while the handler runs
  bool ignore_ok = false;    // data transfers may be ignored; other calls turn ignore into fail
  bool device = false;       // a character device (BP:SI points at its header)
  Device dev = Device::None;
};
// One round with the handler: Ignore, Retry or Fail (abort does not return).
enum class CritAnswer { Ignore, Retry, Fail };
CritAnswer AskCritical(const CritError& e);
// Runs the drive's injected faults through the handler before a disk access.
// On Failed the registers already hold the error.
Crit CheckDrive(Regs& r, int drive, bool write, bool ignore_ok);
// A host error that DOS would report as a critical error (EROFS, EIO).
Crit HostCritical(Regs& r, int drive, bool write, int err, bool ignore_ok);
// Sets the error of a call as DOS does: 59h reports ext, AX the code.
void FailWith(Regs& r, uint16_t ax, uint16_t ext);

// A forced sharing or lock violation, taken by the next open, read or write.
Violation TakeViolation();

// Character devices.
FarPtr DeviceHeader(Device d);
FarPtr DiskHeader();
void SetupDevices();
// Returns bytes moved, or -1 with the registers holding the error.
int DeviceRead(Regs& r, Device d, uint8_t* p, int n);
int DeviceWrite(Regs& r, Device d, const uint8_t* p, int n);
uint16_t DeviceInfo(Device d);

// Module setup: each registers its INT 21h functions.
void SetupHandles();
// Before the DOS call in r: hands every buffered write to the host and drops
// every read-ahead, unless the call can neither see nor change a file.
void SettleBuffers(const Regs& r);
// The same for every call: when a program starts or ends however it ends
// (also by a machine stop or staying resident) and around a host program.
void SettleAllBuffers();
void SetupFind();
// Forgets the folder listings that searches in progress walk (a file may have
// changed).
void DropFindListings();

}  // namespace pc::dos::files
