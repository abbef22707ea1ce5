// DOS names on host folders: drives, 8.3 names and their aliases, and the
// resolution of a DOS path to a host path that never leaves its drive's folder.
// Every lookup goes through a listing of the host folder, so a DOS name only
// ever reaches a host entry that the listing let through.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "printer.h"
#include "private/dos_files.h"

namespace pc::dos::files {
namespace {

// Indexed from zero, so 0 is A and 2 is C. Each drive carries its folder as configured, a resolved
// root filled in by DriveRoot, and its own current directory.
Drive g_drives[kDriveCount];
int g_current = 2;
int g_program_drive = -1;
std::map<std::string, uint8_t> g_attr_bits;   // real path -> hidden/system/archive

// The attributes the host file system has no place for. Read-only and directory are left out
// because AttrOf takes them from the host mode each time.
constexpr uint8_t kKeptBits = kAttrHidden | kAttrSystem | kAttrArchive;

struct DeviceName {
  const char* name;
  Device dev;
};
constexpr DeviceName kDevices[] = {
    {"CON", Device::Con},   {"NUL", Device::Nul},   {"AUX", Device::Aux},
    {"PRN", Device::Prn},   {"LPT1", Device::Lpt1}, {"LPT2", Device::Lpt2},
    {"LPT3", Device::Lpt3}, {"COM1", Device::Com1}, {"COM2", Device::Com2},
    {"COM3", Device::Com3}, {"COM4", Device::Com4},
};

// Control characters go first: strchr would also match a zero byte against the string's
// terminator. Bytes from 0x80 up are accepted.
bool ValidChar(unsigned char c) {
  if (c < 0x20 || c == 0x7F || c == ' ') return false;
  return !std::strchr("\"*+,./:;<=>?[\\]|", c);
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// An empty result means the path could not be resolved; Inside and DriveRoot both treat it as a
// failure.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  if (!realpath(p.c_str(), buf)) return {};
  return buf;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// A host name that is already a DOS name: one dot at most, 1-8 and 0-3 valid
// characters, and not a device (a host "con.txt" would be unreachable).
bool FitsDos(const std::string& host) {
  size_t dot = host.find('.');
  std::string base = host.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : host.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A trailing dot is refused because FromFcbName never produces one, so a lookup could not match
  // it. A second dot ends up in ext, where ValidChar rejects it.
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!ValidChar(static_cast<unsigned char>(c))) return false;
  std::string up;
  for (char c : host) up += Upper(c);
  return DeviceOf(up) == Device::None;
}

std::string Clean(const std::string& s, size_t max) {
  std::string out;
  for (char c : s)
    if (ValidChar(static_cast<unsigned char>(c)) && out.size() < max) out += Upper(c);
  return out;
}

// NAME~N.EXT from a host name that does not fit: the valid characters of the
// part before the last dot and of the part after it.
std::string Alias(const std::string& host, const std::set<std::string>& taken) {
  // Leading dots are skipped so they don't count as the start of an extension: ".bashrc" gives the
  // base BASHRC and becomes BASHRC~1.
  size_t start = host.find_first_not_of('.');
  std::string h = start == std::string::npos ? "" : host.substr(start);
  size_t dot = h.rfind('.');
  std::string base = Clean(h.substr(0, dot), 8);
  std::string ext = dot == std::string::npos ? "" : Clean(h.substr(dot + 1), 3);
  if (base.empty()) base = "_";
  for (int n = 1;; ++n) {
    std::string tail = "~" + std::to_string(n);
    // The base shrinks as the number grows, keeping the whole within eight characters: LONGFILE
    // gives LONGFI~1, and at ten LONGF~10.
    std::string name = base.substr(0, 8 - tail.size()) + tail;
    if (!ext.empty()) name += "." + ext;
    if (!taken.count(name) && DeviceOf(name) == Device::None) return name;
  }
}

}  // namespace

Drive& DriveAt(int d) { return g_drives[d]; }
int ProgramDrive() { return g_program_drive; }
bool DriveExists(int d) { return d >= 0 && d < kDriveCount && g_drives[d].present; }
int CurrentDrive() { return g_current; }
void SetCurrentDrive(int d) {
  if (DriveExists(d)) g_current = d;
}

bool DriveRoot(int d, std::string* root) {
  if (!DriveExists(d)) return false;
  Drive& dr = g_drives[d];
  // Resolved on first use and then kept. A failure leaves the root empty, so the next call tries
  // again.
  if (dr.root.empty()) dr.root = RealPath(dr.folder);
  if (dr.root.empty()) return false;
  *root = dr.root;
  return true;
}

void SetupDrives(const Config& c) {
  // Resetting each drive also drops its current directory and cached root, so nothing carries over
  // from an earlier setup.
  for (Drive& d : g_drives) d = Drive{};
  g_program_drive = -1;
  g_attr_bits.clear();
  for (const auto& [letter, folder] : c.drives) {
    char l = Upper(letter);
    if (l < 'A' || l > 'Z' || folder.empty()) continue;
    g_drives[l - 'A'].present = true;
    g_drives[l - 'A'].folder = folder;
  }
  // Without a configured C, the host's working directory takes its place.
  if (!g_drives[2].present) {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) {
      g_drives[2].present = true;
      g_drives[2].folder = buf;
    }
  }
  // The program folder gets the first unused letter from P upward, and if those are all taken, the
  // first from D upward. With no letter left, g_program_drive stays -1.
  if (!c.program_dir.empty()) {
    int p = 'P' - 'A';
    while (p < kDriveCount && g_drives[p].present) ++p;
    if (p == kDriveCount)
      for (p = 'D' - 'A'; p < kDriveCount && g_drives[p].present; ++p) {
      }
    if (p < kDriveCount) {
      g_drives[p].present = true;
      g_drives[p].folder = c.program_dir;
      g_program_drive = p;
    }
  }
  g_current = 2;
  // When C is missing, the lowest present drive becomes current. With no drives at all, g_current
  // stays 2 and ParsePath reports an invalid drive for it.
  if (!g_drives[2].present)
    for (int d = 0; d < kDriveCount; ++d)
      if (g_drives[d].present) {
        g_current = d;
        break;
      }
}

// Fills eleven blank-padded, upper-case characters with no dot: "readme.text" becomes "README
// TEX". On false, out may be partly filled and must not be used.
bool ToFcbName(const std::string& comp, bool allow_wild, char out[11]) {
  std::memset(out, ' ', 11);
  size_t dot = comp.find('.');
  std::string base = comp.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : comp.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string::npos) return false;
  auto fill = [&](const std::string& part, char* dst, size_t width) {
    size_t k = 0;
    for (char c : part) {
      // A star fills the rest of its field with question marks and ends the scan, so "A*B.C"
      // equals "A*.C"; what follows the star in that field is ignored.
      if (c == '*') {
        if (!allow_wild) return false;
        while (k < width) dst[k++] = '?';
        break;
      }
      if (c == '?') {
        if (!allow_wild) return false;
      } else if (!ValidChar(static_cast<unsigned char>(c))) {
        return false;
      }
      if (k < width) dst[k++] = Upper(c);   // DOS drops what does not fit
    }
    return true;
  };
  return fill(base, out, 8) && fill(ext, out + 8, 3);
}

std::string FromFcbName(const char fcb[11]) {
  std::string base(fcb, 8), ext(fcb + 8, 3);
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') == std::string::npos ? 0 : ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

// A question mark also matches padding, so the pattern from "*.*" finds names without an
// extension. Letters are compared exactly, so both sides must already be upper case.
bool FcbMatch(const char pattern[11], const char name[11]) {
  for (int i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// The extension is ignored, so NUL.TXT is still the NUL device. The name must come in upper case.
Device DeviceOf(const std::string& dos_name) {
  std::string base = dos_name.substr(0, dos_name.find('.'));
  for (const auto& d : kDevices)
    if (base == d.name) return d.dev;
  return Device::None;
}

bool ReadPath(uint16_t seg, uint16_t off, std::string* out) {
  *out = ReadAsciiz(seg, off, kMaxPath + 1);
  return out->size() <= kMaxPath;
}

// Works on the text alone and never looks at the host folders; ResolveDir and ResolveFile do that
// later. With the current directory \GAMES, "..\DOC\A.TXT" yields the parts DOC and A.TXT.
uint16_t ParsePath(const std::string& text, bool allow_wild_last, DosPath* out) {
  *out = DosPath{};
  std::string rest = text;
  out->drive = g_current;
  if (rest.size() >= 2 && rest[1] == ':') {
    char l = Upper(rest[0]);
    if (l < 'A' || l > 'Z') return kErrInvalidDrive;
    out->drive = l - 'A';
    rest = rest.substr(2);
  }
  if (!DriveExists(out->drive)) return kErrInvalidDrive;
  // Tests the whole text rather than rest, so "C:" alone passes and means that drive's current
  // directory.
  if (text.empty()) return kErrPathNotFound;
  std::vector<std::string> raw;
  size_t i = 0;
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  // Running up to and including the end gives a trailing separator an empty last piece: "DIR\"
  // splits into "DIR" and "".
  while (i <= rest.size()) {
    size_t j = rest.find_first_of("\\/", i);
    if (j == std::string::npos) j = rest.size();
    raw.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  if (!absolute) out->parts = g_drives[out->drive].cwd;
  for (size_t k = 0; k < raw.size(); ++k) {
    const std::string& c = raw[k];
    bool last = k + 1 == raw.size();
    // Set again for every piece and cleared only by a real name, so a path ending in a separator,
    // "." or ".." is left marked as a directory.
    out->dir_only = true;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      if (!out->parts.empty()) out->parts.pop_back();  // ".." stops at the root
      continue;
    }
    char fcb[11];
    bool wild = c.find_first_of("*?") != std::string::npos;
    if (!ToFcbName(c, last && allow_wild_last, fcb))
      return last ? kErrFileNotFound : kErrPathNotFound;
    // The trip through the FCB form gives upper case and cuts long parts, the same shape as the
    // names ListDir hands out.
    out->parts.push_back(FromFcbName(fcb));
    out->dir_only = false;
    if (last) {
      out->wild = wild;
      out->last_raw = c;
    }
  }
  // Two for the drive and colon, then a backslash with each part: C:\DOC\A.TXT counts 2 + 4 + 6 =
  // 12.
  size_t len = 2;
  for (const auto& p : out->parts) len += p.size() + 1;
  if (len > kMaxPath) return kErrPathNotFound;
  return 0;
}

// The separator after the prefix matters: with root /home/a, the path /home/ab shares the prefix
// but lies outside. Root "/" needs its own case because it already ends in the separator.
bool Inside(const std::string& real, const std::string& root) {
  if (real.empty() || root.empty()) return false;
  if (root == "/") return real[0] == '/';
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

// Every name DOS opens, makes, finds or removes is looked up here, so this is
// where a printer's file is made whole before DOS sees its size or bytes.
std::vector<Entry> ListDir(const std::string& host_dir, const std::string& root) {
  FlushPrinters();
  std::vector<Entry> raw;
  DIR* d = opendir(host_dir.c_str());
  if (!d) return raw;
  while (dirent* de = readdir(d)) {
    std::string name = de->d_name;
    if (name == "." || name == "..") continue;
    Entry e;
    e.host = name;
    e.link = Join(host_dir, name);
    e.path = e.link;
    struct stat st;
    // lstat looks at the link itself, which stat would silently follow before the containment
    // check.
    if (lstat(e.link.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      // A link is seen only when what it names lies inside the drive.
      e.path = RealPath(e.link);
      // A dangling link resolves to an empty path, which Inside refuses. For a link that passes,
      // stat replaces st, so size, time and type are the target's.
      if (!Inside(e.path, root) || stat(e.path.c_str(), &st) != 0) continue;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    e.dir = S_ISDIR(st.st_mode);
    e.mode = st.st_mode;
    e.size = uint64_t(st.st_size);
    e.mtime = st.st_mtime;
    raw.push_back(std::move(e));
  }
  closedir(d);
  // Aliases follow the sorted host names, so they stay the same from run to run.
  std::sort(raw.begin(), raw.end(), [](const Entry& a, const Entry& b) { return a.host < b.host; });
  std::set<std::string> taken;
  std::vector<size_t> misfits;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (FitsDos(raw[i].host)) {
      std::string up;
      for (char c : raw[i].host) up += Upper(c);
      // Names differing only in case collide here. README sorts before readme and keeps its name;
      // readme waits and becomes README~1.
      if (taken.insert(up).second) {
        raw[i].dos = up;
        continue;
      }
    }
    misfits.push_back(i);
  }
  // Aliases are made only after all fitting names are claimed, so an alias can't take the name of
  // a file that really has it.
  for (size_t i : misfits) {
    raw[i].dos = Alias(raw[i].host, taken);
    taken.insert(raw[i].dos);
  }
  // FindEntry does a binary search on this order.
  std::sort(raw.begin(), raw.end(), [](const Entry& a, const Entry& b) { return a.dos < b.dos; });
  return raw;
}

bool FindEntry(const std::vector<Entry>& list, const std::string& dos, Entry* out) {
  auto it = std::lower_bound(list.begin(), list.end(), dos,
                             [](const Entry& e, const std::string& n) { return e.dos < n; });
  if (it == list.end() || it->dos != dos) return false;
  *out = *it;
  return true;
}

// Walks down one listing at a time, continuing from each entry's resolved path. A count of zero
// gives the drive's root.
uint16_t ResolveDir(int drive, const std::vector<std::string>& parts, size_t count,
                    std::string* host) {
  std::string root;
  if (!DriveRoot(drive, &root)) return kErrPathNotFound;
  std::string cur = root;
  for (size_t i = 0; i < count && i < parts.size(); ++i) {
    Entry e;
    if (!FindEntry(ListDir(cur, root), parts[i], &e) || !e.dir) return kErrPathNotFound;
    cur = e.path;
  }
  *host = cur;
  return 0;
}

uint16_t ResolveFile(const DosPath& p, Target* t) {
  *t = Target{};
  if (p.dir_only || p.parts.empty()) return kErrPathNotFound;
  t->name = p.parts.back();
  t->dev = DeviceOf(t->name);
  // Devices are answered before the directory is resolved, so \NOWHERE\NUL works even if NOWHERE
  // doesn't exist.
  if (t->dev != Device::None) return 0;
  if (uint16_t e = ResolveDir(p.drive, p.parts, p.parts.size() - 1, &t->dir)) return e;
  std::string root;
  if (!DriveRoot(p.drive, &root)) return kErrPathNotFound;
  // A missing file is not an error here: the result is 0 with exists false, leaving dir and name
  // for a caller that wants to create it.
  t->exists = FindEntry(ListDir(t->dir, root), t->name, &t->entry);
  return 0;
}

uint8_t AttrOf(const Entry& e) {
  uint8_t a = e.dir ? kAttrDirectory : kAttrArchive;
  if (!e.host.empty() && e.host[0] == '.') a |= kAttrHidden;
  auto it = g_attr_bits.find(e.path);
  // Stored bits replace the defaults completely, so a dot file whose hidden bit was cleared
  // through SetAttrBits is no longer hidden.
  if (it != g_attr_bits.end()) a = uint8_t((a & ~kKeptBits) | it->second);
  if ((e.mode & 0222) == 0) a |= kAttrReadOnly;
  return a;
}

void SetAttrBits(const std::string& real_path, uint8_t bits) {
  g_attr_bits[real_path] = bits & kKeptBits;
}

void MarkArchive(const std::string& real_path) {
  auto it = g_attr_bits.find(real_path);
  // A file without stored bits needs nothing, since AttrOf already reports it as archive.
  if (it != g_attr_bits.end()) it->second |= kAttrArchive;
}

void DosDateTime(time_t t, uint16_t* date, uint16_t* time) {
  struct tm tm {};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    *date = (1 << 5) | 1;   // 1980-01-01, the earliest date DOS can hold
    *time = 0;
    return;
  }
  // The year field has seven bits, so 2107 is the last year it can hold; later times are pinned to
  // its final moment. As an example of the packing, 1995-03-14 is 15, 3 and 14, giving 0x1E6E.
  if (tm.tm_year > 80 + 127) {
    *date = uint16_t((127 << 9) | (12 << 5) | 31);
    *time = uint16_t((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// Fields out of range are clamped, so a zero month or day becomes 1. A day too large for its month
// passes, and mktime carries it into the next one.
time_t HostTime(uint16_t date, uint16_t time) {
  struct tm tm {};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = std::clamp((date >> 5) & 15, 1, 12) - 1;
  tm.tm_mday = std::clamp(date & 31, 1, 31);
  tm.tm_hour = std::min(time >> 11, 23);
  tm.tm_min = std::min((time >> 5) & 63, 59);
  tm.tm_sec = std::min((time & 31) * 2, 59);
  // Leaves it to mktime to work out whether daylight saving applied on that date.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

}  // namespace pc::dos::files

namespace pc::dos {

char ProgramDriveLetter() { return files::ProgramDrive() < 0 ? 0 : char('A' + files::ProgramDrive()); }

std::string ProgramDrivePath() {
  char l = ProgramDriveLetter();
  return l ? std::string(1, l) + ":\\" : std::string();
}

bool HostFolderOf(const std::string& dos_dir, std::string* host) {
  files::DosPath p;
  // ParsePath refuses an empty text, so "." stands in for it and yields the current directory of
  // the current drive.
  if (files::ParsePath(dos_dir.empty() ? "." : dos_dir, false, &p)) return false;
  return files::ResolveDir(p.drive, p.parts, p.parts.size(), host) == 0;
}

}  // namespace pc::dos
