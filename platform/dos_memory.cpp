// The DOS memory arena: the chain of memory control blocks from the first
// segment after DOS's data up to the top of conventional memory, and the
// functions that allocate, free and resize blocks (48h, 49h, 4Ah, 58h) and
// hand out the list of lists (52h). Everything lives in the arena as bytes,
// because resident programs walk the chain themselves.
#include <algorithm>

#include "dos.h"
#include "pc.h"
#include "private/dos_process.h"

namespace pc::dos::proc {
namespace {

constexpr uint8_t kMid = 'M';
constexpr uint8_t kLast = 'Z';
constexpr uint16_t kOwnerOff = 1;
constexpr uint16_t kSizeOff = 3;
constexpr uint16_t kNameOff = 8;
constexpr int kNameLen = 8;

uint16_t g_top = 0;
Fit g_fit = Fit::First;
void (*g_psp_freed_hook)(uint16_t) = nullptr;

Mcb ReadMcb(uint16_t seg) {
  Mcb m;
  m.seg = seg;
  m.kind = Peek(seg, 0);
  m.owner = PeekW(seg, kOwnerOff);
  m.size = PeekW(seg, kSizeOff);
  return m;
}

void WriteMcb(const Mcb& m) {
  Poke(m.seg, 0, m.kind);
  PokeW(m.seg, kOwnerOff, m.owner);
  PokeW(m.seg, kSizeOff, m.size);
}

void NewMcb(uint16_t seg, uint8_t kind, uint16_t owner, uint16_t size) {
  WriteMcb({seg, kind, owner, size});
  for (int i = 0; i < 3; ++i) Poke(seg, uint16_t(5 + i), 0);
  for (int i = 0; i < kNameLen; ++i) Poke(seg, uint16_t(kNameOff + i), 0);
}

// The segment after a block, computed wide so a bad size cannot wrap.
uint32_t NextSeg(const Mcb& m) { return uint32_t(m.seg) + 1 + m.size; }

// Joins every free block with the free blocks that follow it.
bool Coalesce() {
  std::vector<Mcb> chain;
  if (!WalkChain(&chain)) return false;
  for (size_t i = 0; i < chain.size(); ++i) {
    Mcb& a = chain[i];
    if (a.owner != kOwnerFree) continue;
    size_t j = i + 1;
    while (j < chain.size() && chain[j].owner == kOwnerFree) {
      a.size = uint16_t(a.size + 1 + chain[j].size);
      a.kind = chain[j].kind;
      ++j;
    }
    if (j != i + 1) {
      WriteMcb(a);
      chain.erase(chain.begin() + long(i + 1), chain.begin() + long(j));
    }
  }
  return true;
}

// Finds the chain entry of a block (seg = the block, one past its MCB).
bool FindBlock(uint16_t seg, std::vector<Mcb>* chain, size_t* index) {
  if (!WalkChain(chain)) return false;
  for (size_t i = 0; i < chain->size(); ++i)
    if (uint32_t((*chain)[i].seg) + 1 == seg) {
      *index = i;
      return true;
    }
  return false;
}

// Cuts a block to size; the rest becomes a free block of its own.
void Split(Mcb& m, uint16_t paragraphs) {
  if (m.size <= paragraphs) return;
  uint16_t rest = uint16_t(m.size - paragraphs - 1);
  uint16_t rest_seg = uint16_t(m.seg + 1 + paragraphs);
  NewMcb(rest_seg, m.kind, kOwnerFree, rest);
  m.kind = kMid;
  m.size = paragraphs;
  WriteMcb(m);
}

uint16_t LargestFree(const std::vector<Mcb>& chain) {
  uint16_t best = 0;
  for (const Mcb& m : chain)
    if (m.owner == kOwnerFree) best = std::max(best, m.size);
  return best;
}

void MemAllocate(Regs& r) {
  uint16_t seg = 0, largest = 0;
  uint16_t err = Allocate(r.bx, CurrentPsp(), &seg, &largest);
  if (err) {
    Fail(r, err);
    r.bx = largest;
    return;
  }
  r.ax = seg;
  Ok(r);
}

void MemFree(Regs& r) {
  uint16_t err = FreeBlock(r.es);
  if (err) return Fail(r, err);
  Ok(r);
}

void MemResize(Regs& r) {
  uint16_t largest = 0;
  uint16_t err = ResizeBlock(r.es, r.bx, &largest);
  if (err) {
    Fail(r, err);
    r.bx = largest;
    return;
  }
  Ok(r);
}

void MemStrategy(Regs& r) {
  switch (r.al) {
    case 0:
      r.ax = uint16_t(g_fit);
      return Ok(r);
    case 1:
      if (r.bx > 2) return Fail(r, kErrInvalidFunction);
      g_fit = Fit(r.bx);
      return Ok(r);
    default:   // no upper memory here
      return Fail(r, kErrInvalidFunction);
  }
}

void ListOfLists(Regs& r) {
  r.es = kProcDataSeg;
  r.bx = kListOfListsOff;
}

}  // namespace

void SetupMemory(const Config& c) {
  g_fit = Fit::First;
  g_psp_freed_hook = nullptr;
  int kb = std::clamp(c.memory_kb, 64, 640);
  g_top = uint16_t(kb * 64);
  NewMcb(kFirstMcbSeg, kLast, kOwnerFree, uint16_t(g_top - kFirstMcbSeg - 1));
  // The list of lists: the word before it is the first MCB; we keep only the
  // fields a program might look at (block devices, LASTDRIVE).
  for (uint16_t i = 0; i < kListOfListsOff + kListOfListsBytes; ++i) Poke(kProcDataSeg, i, 0);
  PokeW(kProcDataSeg, kListOfListsOff - 2, kFirstMcbSeg);
  Poke(kProcDataSeg, kListOfListsOff + 0x20, 26);
  Poke(kProcDataSeg, kListOfListsOff + 0x21, 26);
  RegisterFunction(0x48, MemAllocate);
  RegisterFunction(0x49, MemFree);
  RegisterFunction(0x4A, MemResize);
  RegisterFunction(0x52, ListOfLists);
  RegisterFunction(0x58, MemStrategy);
}

uint16_t MemoryTop() { return g_top; }

bool WalkChain(std::vector<Mcb>* out) {
  out->clear();
  uint32_t seg = kFirstMcbSeg;
  // Each block takes at least one paragraph, so a sound chain has at most
  // this many blocks; a longer walk means a loop.
  for (uint32_t n = 0; n <= g_top; ++n) {
    if (seg >= g_top) return false;
    Mcb m = ReadMcb(uint16_t(seg));
    if (m.kind != kMid && m.kind != kLast) return false;
    if (NextSeg(m) > g_top) return false;
    out->push_back(m);
    if (m.kind == kLast) return NextSeg(m) == g_top;
    seg = NextSeg(m);
  }
  return false;
}

uint16_t Allocate(uint16_t paragraphs, uint16_t owner, uint16_t* seg, uint16_t* largest) {
  *largest = 0;
  if (!Coalesce()) return kErrArenaTrashed;
  std::vector<Mcb> chain;
  WalkChain(&chain);
  long pick = -1;
  for (size_t i = 0; i < chain.size(); ++i) {
    const Mcb& m = chain[i];
    if (m.owner != kOwnerFree || m.size < paragraphs) continue;
    if (pick < 0 || g_fit == Fit::Last ||
        (g_fit == Fit::Best && m.size < chain[size_t(pick)].size))
      pick = long(i);
    if (g_fit == Fit::First) break;
  }
  if (pick < 0) {
    *largest = LargestFree(chain);
    return kErrNoMemory;
  }
  Mcb m = chain[size_t(pick)];
  if (g_fit == Fit::Last && m.size > paragraphs) {
    // The top of the free block: the low part stays free.
    uint16_t low = uint16_t(m.size - paragraphs - 1);
    uint16_t high_seg = uint16_t(m.seg + 1 + low);
    NewMcb(high_seg, m.kind, owner, paragraphs);
    m.kind = kMid;
    m.size = low;
    WriteMcb(m);
    *seg = uint16_t(high_seg + 1);
    return 0;
  }
  Split(m, paragraphs);
  m.owner = owner;
  WriteMcb(m);
  for (int i = 0; i < kNameLen; ++i) Poke(m.seg, uint16_t(kNameOff + i), 0);
  *seg = uint16_t(m.seg + 1);
  return 0;
}

uint16_t FreeBlock(uint16_t seg) {
  std::vector<Mcb> chain;
  size_t i = 0;
  if (!FindBlock(seg, &chain, &i)) return WalkChain(&chain) ? kErrBadBlock : kErrArenaTrashed;
  Mcb m = chain[i];
  if (m.owner == seg && g_psp_freed_hook) g_psp_freed_hook(seg);
  m.owner = kOwnerFree;
  WriteMcb(m);
  Coalesce();
  return 0;
}

uint16_t ResizeBlock(uint16_t seg, uint16_t paragraphs, uint16_t* largest) {
  *largest = 0;
  if (!Coalesce()) return kErrArenaTrashed;
  std::vector<Mcb> chain;
  size_t i = 0;
  if (!FindBlock(seg, &chain, &i)) return kErrBadBlock;
  Mcb m = chain[i];
  if (m.owner == kOwnerFree) return kErrBadBlock;
  if (paragraphs <= m.size) {
    Split(m, paragraphs);
    Coalesce();
    return 0;
  }
  uint32_t room = m.size;
  bool next_free = i + 1 < chain.size() && chain[i + 1].owner == kOwnerFree;
  if (next_free) room += 1u + chain[i + 1].size;
  if (room < paragraphs) {
    *largest = uint16_t(room);
    return kErrNoMemory;
  }
  const Mcb& n = chain[i + 1];
  m.kind = n.kind;
  m.size = uint16_t(room);
  WriteMcb(m);
  Split(m, paragraphs);
  return 0;
}

void SetBlockOwner(uint16_t seg, uint16_t owner) { PokeW(uint16_t(seg - 1), kOwnerOff, owner); }

void SetBlockName(uint16_t seg, const std::string& name) {
  for (int i = 0; i < kNameLen; ++i)
    Poke(uint16_t(seg - 1), uint16_t(kNameOff + i),
         i < int(name.size()) ? uint8_t(name[size_t(i)]) : 0);
}

uint16_t BlockSize(uint16_t seg) {
  std::vector<Mcb> chain;
  size_t i = 0;
  return FindBlock(seg, &chain, &i) ? chain[i].size : 0;
}

void FreeOwnedBy(uint16_t psp) {
  std::vector<Mcb> chain;
  if (!WalkChain(&chain)) return;
  for (Mcb& m : chain)
    if (m.owner == psp) {
      m.owner = kOwnerFree;
      WriteMcb(m);
    }
  Coalesce();
}

void SetPspFreedHook(void (*hook)(uint16_t)) { g_psp_freed_hook = hook; }

}  // namespace pc::dos::proc

namespace pc::dos {
uint16_t LargestFreeBlock() {
  std::vector<proc::Mcb> chain;
  if (!proc::Coalesce() || !proc::WalkChain(&chain)) return 0;
  return proc::LargestFree(chain);
}
}  // namespace pc::dos
