// The 1 MiB real-mode address space. Ordinary bytes live in one host array;
// the video aperture is routed to the adapter. Every address is computed from
// a segment and a 16-bit offset, so no access can leave the arena.
#include <algorithm>
#include <cstring>

#include "pc.h"

namespace pc {
namespace {

struct Mapping {
  uint32_t first, last;
  MemRead read;
  MemWrite write;
  MemWriteBlock write_block;
  MemReadBlock read_block;
};

std::vector<uint8_t> g_arena(kArenaSize);
std::vector<Mapping> g_maps;
void (*g_tick_read_hook)() = nullptr;

constexpr uint32_t kTickFirst = 0x46C, kTickLast = 0x470;
constexpr uint32_t kRoutedFirst = 0xA0000, kRoutedLast = 0xBFFFF;

// The routed range in 4 KiB pieces, each pointing at the mapping that covers
// it whole (null: plain bytes, or a piece split between mappings). Every
// access to video memory goes through here, so it must stay one lookup.
constexpr int kPieceShift = 12;
constexpr int kPieces = (kRoutedLast - kRoutedFirst + 1) >> kPieceShift;
const Mapping* g_piece[kPieces] = {};

const Mapping* Find(uint32_t a) {
  const Mapping* m = g_piece[(a - kRoutedFirst) >> kPieceShift];
  if (m) return m;
  for (const Mapping& x : g_maps)
    if (a >= x.first && a <= x.last) return &x;
  return nullptr;
}

void Index() {
  for (int i = 0; i < kPieces; ++i) {
    uint32_t lo = kRoutedFirst + (uint32_t(i) << kPieceShift), hi = lo + (1u << kPieceShift) - 1;
    g_piece[i] = nullptr;
    for (const Mapping& m : g_maps)
      if (m.first <= lo && m.last >= hi) g_piece[i] = &m;
  }
}

// `waits` is false for the later bytes of a word or dword read: the whole value
// is one read, so time (and a tick that changes the count) may pass only
// before its first byte, never between its bytes.
inline uint8_t ReadLinear(uint32_t a, bool waits = true) {
  if (a >= kRoutedFirst && a <= kRoutedLast) {
    if (const Mapping* m = Find(a)) return m->read ? m->read(a) : 0xFF;
  } else if (waits && a >= kTickFirst && a <= kTickLast && g_tick_read_hook) {
    g_tick_read_hook();
  }
  return g_arena[a];
}

inline void WriteLinear(uint32_t a, uint8_t v) {
  if (a >= kRoutedFirst && a <= kRoutedLast) {
    if (const Mapping* m = Find(a)) {
      if (m->write) m->write(a, v);
      return;
    }
  }
  g_arena[a] = v;
}

}  // namespace

void ResetMemory() {
  std::fill(g_arena.begin(), g_arena.end(), 0);
  g_maps.clear();
  Index();
  g_tick_read_hook = nullptr;
}

uint8_t* RawArena() { return g_arena.data(); }

void MapMemory(uint32_t first, uint32_t last, MemRead read, MemWrite write, MemWriteBlock write_block,
               MemReadBlock read_block) {
  first &= kArenaSize - 1;
  last &= kArenaSize - 1;
  for (Mapping& m : g_maps)
    if (m.first == first && m.last == last) {
      m.read = read;
      m.write = write;
      m.write_block = write_block;
      m.read_block = read_block;
      return;
    }
  g_maps.push_back({first, last, read, write, write_block, read_block});
  Index();  // the vector may have moved
}

void SetTickReadHook(void (*hook)()) { g_tick_read_hook = hook; }

uint8_t Peek(uint16_t seg, uint16_t off) { return ReadLinear(Linear(seg, off)); }
void Poke(uint16_t seg, uint16_t off, uint8_t v) { WriteLinear(Linear(seg, off), v); }

uint16_t PeekW(uint16_t seg, uint16_t off) {
  uint8_t lo = ReadLinear(Linear(seg, off));
  return uint16_t(lo | (ReadLinear(Linear(seg, uint16_t(off + 1)), false) << 8));
}
void PokeW(uint16_t seg, uint16_t off, uint16_t v) {
  Poke(seg, off, uint8_t(v));
  Poke(seg, uint16_t(off + 1), uint8_t(v >> 8));
}
uint32_t PeekD(uint16_t seg, uint16_t off) {
  uint32_t v = ReadLinear(Linear(seg, off));
  for (uint16_t i = 1; i < 4; ++i)
    v |= uint32_t(ReadLinear(Linear(seg, uint16_t(off + i)), false)) << (8 * i);
  return v;
}
void PokeD(uint16_t seg, uint16_t off, uint32_t v) {
  PokeW(seg, off, uint16_t(v));
  PokeW(seg, uint16_t(off + 2), uint16_t(v >> 16));
}
FarPtr PeekFar(uint16_t seg, uint16_t off) {
  FarPtr p;
  p.off = PeekW(seg, off);
  p.seg = PeekW(seg, uint16_t(off + 2));
  return p;
}
void PokeFar(uint16_t seg, uint16_t off, FarPtr v) {
  PokeW(seg, off, v.off);
  PokeW(seg, uint16_t(off + 2), v.seg);
}

namespace {
// How many bytes from linear a (seg:off) lie in one stretch that a block
// access can take at once: inside one segment, inside 1 MiB, and either
// inside one 4 KiB piece of video memory or wholly outside video memory.
uint32_t StretchAt(uint32_t a, uint16_t off, size_t n) {
  uint32_t end;
  if (a < kRoutedFirst) end = kRoutedFirst;
  else if (a <= kRoutedLast) end = (a | ((1u << kPieceShift) - 1)) + 1;
  else end = kArenaSize;
  return uint32_t(std::min({n, size_t(end - a), size_t(0x10000u - off)}));
}
}  // namespace

void ReadBlock(uint16_t seg, uint16_t off, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    // One mapping lookup for the stretch inside a 4 KiB piece of video
    // memory; plain memory copied as it is, the tick count read as Peek
    // reads it (time may pass before it).
    uint32_t a = Linear(seg, off);
    uint32_t n = StretchAt(a, off, out.size() - done);
    if (a < kRoutedFirst || a > kRoutedLast) {
      if (g_tick_read_hook && a <= kTickLast && a + n > kTickFirst) g_tick_read_hook();
      std::copy_n(g_arena.begin() + a, n, out.begin() + ptrdiff_t(done));
    } else if (const Mapping* m = Find(a); m && m->read_block) {
      m->read_block(a, out.data() + done, n);
    } else {
      for (uint32_t i = 0; i < n; ++i) out[done + i] = m ? (m->read ? m->read(a + i) : 0xFF) : g_arena[a + i];
    }
    done += n;
    off = uint16_t(off + n);
  }
}
namespace {
// Writes n bytes from src at seg:off, in stretches that stay inside one piece
// of video memory and one segment; src null means n copies of fill.
void WriteStretches(uint16_t seg, uint16_t off, const uint8_t* src, uint32_t n, uint8_t fill) {
  uint8_t run[1u << kPieceShift];
  while (n > 0) {
    uint32_t a = Linear(seg, off);
    uint32_t k = StretchAt(a, off, n);
    const Mapping* m = a >= kRoutedFirst && a <= kRoutedLast ? Find(a) : nullptr;
    if (!m) {
      if (src) std::copy_n(src, k, g_arena.begin() + a);
      else std::fill_n(g_arena.begin() + a, k, fill);
    } else {
      const uint8_t* bytes = src;
      if (!bytes) {
        std::fill_n(run, k, fill);   // a routed stretch stays inside one piece
        bytes = run;
      }
      if (m->write_block) m->write_block(a, bytes, k);
      else if (m->write)
        for (uint32_t i = 0; i < k; ++i) m->write(a + i, bytes[i]);
    }
    if (src) src += k;
    n -= k;
    off = uint16_t(off + k);
  }
}
}  // namespace

void WriteBlock(uint16_t seg, uint16_t off, std::span<const uint8_t> in) {
  WriteStretches(seg, off, in.data(), uint32_t(in.size()), 0);
}

void FillBlock(uint16_t seg, uint16_t off, uint32_t count, uint8_t value) {
  WriteStretches(seg, off, nullptr, count, value);
}

std::string ReadAsciiz(uint16_t seg, uint16_t off, size_t max) {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    uint8_t c = Peek(seg, uint16_t(off + i));
    if (!c) break;
    s.push_back(char(c));
  }
  return s;
}
void WriteAsciiz(uint16_t seg, uint16_t off, const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) Poke(seg, uint16_t(off + i), uint8_t(s[i]));
  Poke(seg, uint16_t(off + s.size()), 0);
}

}  // namespace pc
