// Find first / find next and the disk transfer area they fill. The search
// state lives in the DTA's 21 reserved bytes as on DOS, so a program may run
// several searches at once in different areas; the folder a search walks is
// kept in a small table the state refers to.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "private/dos_files.h"

namespace pc::dos::files {
namespace {

// DTA layout.
constexpr uint16_t kDtaDrive = 0x00;     // drive of the search
constexpr uint16_t kDtaPattern = 0x01;   // 11 bytes, blank-padded name with '?'
constexpr uint16_t kDtaSearchAttr = 0x0C;
constexpr uint16_t kDtaNext = 0x0D;      // word: index of the next entry to look at
constexpr uint16_t kDtaSlot = 0x0F;      // word: folder table slot
constexpr uint16_t kDtaCookie = 0x11;    // dword: the slot's owner, to catch stale state
constexpr uint16_t kDtaAttr = 0x15;
constexpr uint16_t kDtaTime = 0x16;
constexpr uint16_t kDtaDate = 0x18;
constexpr uint16_t kDtaSize = 0x1A;
constexpr uint16_t kDtaName = 0x1E;
constexpr size_t kSlots = 64;

struct Item {
  char fcb[11];
  std::string name;
  uint8_t attr;
  uint64_t size;
  time_t mtime;
};

// What a search walks is listed once and kept until a DOS call that may
// change a file, or the host folder itself changing, makes it stale: a
// find-next over a big folder must not read the whole folder again.
struct Slot {
  std::string dir;
  int drive = 0;
  bool root = false;
  uint32_t cookie = 0;
  bool listed = false;
  struct timespec listed_mtime = {};
  std::vector<Item> items;
};
std::vector<Slot> g_slots;
size_t g_next_slot = 0;
uint32_t g_cookie = 0;
bool g_dta_set = false;
FarPtr g_dta;

size_t SlotFor(const std::string& dir, int drive, bool root) {
  for (size_t i = 0; i < g_slots.size(); ++i)
    if (g_slots[i].dir == dir && g_slots[i].drive == drive) return i;
  Slot s;
  s.dir = dir;
  s.drive = drive;
  s.root = root;
  s.cookie = ++g_cookie;
  if (g_slots.size() < kSlots) {
    g_slots.push_back(s);
    return g_slots.size() - 1;
  }
  size_t i = g_next_slot;
  g_next_slot = (g_next_slot + 1) % kSlots;
  g_slots[i] = s;
  return i;
}

// What a search walks: "." and ".." first in a subfolder, then the entries.
std::vector<Item> Items(const Slot& s, const std::string& root) {
  std::vector<Item> out;
  auto add_dot = [&](const char* name) {
    Item it{};
    std::memset(it.fcb, ' ', 11);
    std::memcpy(it.fcb, name, std::strlen(name));
    it.name = name;
    it.attr = kAttrDirectory;
    struct stat st;
    it.mtime = stat(s.dir.c_str(), &st) == 0 ? st.st_mtime : 0;
    out.push_back(it);
  };
  if (!s.root) {
    add_dot(".");
    add_dot("..");
  }
  for (const Entry& e : ListDir(s.dir, root)) {
    Item it{};
    if (!ToFcbName(e.dos, false, it.fcb)) continue;
    it.name = e.dos;
    it.attr = AttrOf(e);
    it.size = (it.attr & kAttrDirectory) ? 0 : e.size;   // a folder's entry has no size
    it.mtime = e.mtime;
    out.push_back(it);
  }
  return out;
}

bool Wanted(uint8_t search, uint8_t attr) {
  if (search == kAttrVolume) return false;   // a label only, and our drives have none
  return (attr & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~search) == 0;
}

// Fills the DTA with the first wanted entry from the stored index on.
bool Step(FarPtr dta) {
  uint16_t slot = PeekW(dta.seg, uint16_t(dta.off + kDtaSlot));
  uint32_t cookie = PeekD(dta.seg, uint16_t(dta.off + kDtaCookie));
  if (slot >= g_slots.size() || g_slots[slot].cookie != cookie) return false;
  const Slot& s = g_slots[slot];
  std::string root;
  if (!DriveRoot(s.drive, &root)) return false;
  char pattern[11];
  for (int i = 0; i < 11; ++i) pattern[i] = char(Peek(dta.seg, uint16_t(dta.off + kDtaPattern + i)));
  uint8_t search = Peek(dta.seg, uint16_t(dta.off + kDtaSearchAttr));
  struct stat st;
  struct timespec now = stat(s.dir.c_str(), &st) == 0 ? st.st_mtim : timespec{};
  Slot& cache = g_slots[slot];
  if (!cache.listed || cache.listed_mtime.tv_sec != now.tv_sec || cache.listed_mtime.tv_nsec != now.tv_nsec) {
    cache.items = Items(s, root);
    cache.listed = true;
    cache.listed_mtime = now;
  }
  const std::vector<Item>& items = cache.items;
  // A search goes on after the entry it returned last, also when the folder
  // changed since (a loop that deletes each match, or a file made meanwhile).
  size_t next = PeekW(dta.seg, uint16_t(dta.off + kDtaNext));
  std::string last = ReadAsciiz(dta.seg, uint16_t(dta.off + kDtaName), 13);
  if (next > 0 && next <= items.size() && items[next - 1].name != last) {
    auto at = std::find_if(items.begin(), items.end(), [&](const Item& it) { return it.name == last; });
    next = at != items.end() ? size_t(at - items.begin()) + 1 : next - 1;   // gone: the rest moved up
  }
  for (size_t i = next; i < items.size(); ++i) {
    const Item& it = items[i];
    if (!FcbMatch(pattern, it.fcb) || !Wanted(search, it.attr)) continue;
    uint16_t date, time;
    DosDateTime(it.mtime, &date, &time);
    PokeW(dta.seg, uint16_t(dta.off + kDtaNext), uint16_t(i + 1));
    Poke(dta.seg, uint16_t(dta.off + kDtaAttr), it.attr);
    PokeW(dta.seg, uint16_t(dta.off + kDtaTime), time);
    PokeW(dta.seg, uint16_t(dta.off + kDtaDate), date);
    PokeD(dta.seg, uint16_t(dta.off + kDtaSize), uint32_t(std::min<uint64_t>(it.size, 0xFFFFFFFF)));
    for (uint16_t k = 0; k < 13; ++k)
      Poke(dta.seg, uint16_t(dta.off + kDtaName + k), k < it.name.size() ? uint8_t(it.name[k]) : 0);
    return true;
  }
  PokeW(dta.seg, uint16_t(dta.off + kDtaNext), uint16_t(std::min<size_t>(items.size(), 0xFFFF)));
  return false;
}

void FindFirst(Regs& r) {
  std::string text;
  if (!ReadPath(r.ds, r.dx, &text)) return Fail(r, kErrPathNotFound);
  DosPath p;
  uint16_t e = ParsePath(text, true, &p);
  if (e == kErrInvalidDrive) e = kErrPathNotFound;
  if (e) return Fail(r, e);
  if (p.dir_only || p.parts.empty()) return Fail(r, kErrPathNotFound);
  std::string dir;
  if (uint16_t d = ResolveDir(p.drive, p.parts, p.parts.size() - 1, &dir)) return Fail(r, d);
  if (CheckDrive(r, p.drive, false, false) != Crit::Proceed) return;
  char pattern[11];
  if (!ToFcbName(p.parts.back(), true, pattern)) return Fail(r, kErrFileNotFound);
  // Before any process exists there is no area to fill (PSP 0 would be the vectors).
  if (!g_dta_set && CurrentPsp() == 0) return Fail(r, kErrNoMoreFiles);
  FarPtr dta = CurrentDta();
  size_t slot = SlotFor(dir, p.drive, p.parts.size() == 1);
  for (uint16_t k = 0; k < 0x2B; ++k) Poke(dta.seg, uint16_t(dta.off + k), 0);
  Poke(dta.seg, uint16_t(dta.off + kDtaDrive), uint8_t(p.drive + 1));
  for (int i = 0; i < 11; ++i) Poke(dta.seg, uint16_t(dta.off + kDtaPattern + i), uint8_t(pattern[i]));
  Poke(dta.seg, uint16_t(dta.off + kDtaSearchAttr), r.cl);
  PokeW(dta.seg, uint16_t(dta.off + kDtaNext), 0);
  PokeW(dta.seg, uint16_t(dta.off + kDtaSlot), uint16_t(slot));
  PokeD(dta.seg, uint16_t(dta.off + kDtaCookie), g_slots[slot].cookie);
  g_slots[slot].listed = false;   // every search starts from what the folder holds now
  if (!Step(dta)) return Fail(r, p.wild ? kErrNoMoreFiles : kErrFileNotFound);
  r.ax = 0;
  Ok(r);
}

void FindNext(Regs& r) {
  if (!g_dta_set && CurrentPsp() == 0) return Fail(r, kErrNoMoreFiles);
  FarPtr dta = CurrentDta();
  int drive = Peek(dta.seg, uint16_t(dta.off + kDtaDrive)) - 1;
  if (!DriveExists(drive)) return Fail(r, kErrNoMoreFiles);
  if (CheckDrive(r, drive, false, false) != Crit::Proceed) return;
  if (!Step(dta)) return Fail(r, kErrNoMoreFiles);
  r.ax = 0;
  Ok(r);
}

}  // namespace

void DropFindListings() {
  for (Slot& s : g_slots) {
    s.listed = false;
    s.items.clear();
  }
}

void SetupFind() {
  g_slots.clear();
  g_next_slot = 0;
  g_cookie = 0;
  g_dta_set = false;
  g_dta = {};
  RegisterFunction(0x1A, [](Regs& r) { SetDta(FarPtr{r.ds, r.dx}); });
  RegisterFunction(0x2F, [](Regs& r) {
    FarPtr d = CurrentDta();
    r.es = d.seg;
    r.bx = d.off;
  });
  RegisterFunction(0x4E, FindFirst);
  RegisterFunction(0x4F, FindNext);
}

}  // namespace pc::dos::files

namespace pc::dos {

FarPtr CurrentDta() { return files::g_dta_set ? files::g_dta : FarPtr{CurrentPsp(), 0x80}; }

void SetDta(FarPtr dta) {
  files::g_dta_set = true;
  files::g_dta = dta;
}

}  // namespace pc::dos
