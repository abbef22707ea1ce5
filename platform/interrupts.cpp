// Software interrupts, native handlers at far addresses, the port bus and the
// interrupt flag. Handlers live in ROM space at F000:1000 onwards; each address
// holds an IRET byte so that code which inspects a vector sees something sane.
#include <cstdio>
#include <unordered_map>

#include "pc.h"
#include "video.h"

namespace pc {
namespace {

constexpr uint16_t kHandlerSeg = 0xF000;
constexpr uint16_t kHandlerFirst = 0x1000;
constexpr uint16_t kHandlerLast = 0x7FFF;
constexpr uint16_t kNoProgram = 0;

struct Entry {
  Handler fn;
  std::string name;
  uint16_t owner;   // PSP of the registering program, 0 for the machine
};

std::unordered_map<uint32_t, Entry> g_handlers;
uint16_t g_next_off = kHandlerFirst;
std::vector<uint16_t> g_free_offs;
bool g_if = true;
uint16_t g_context = 0;

std::unordered_map<uint16_t, std::pair<PortRead, PortWrite>> g_ports;

uint32_t Key(FarPtr p) { return (uint32_t(p.seg) << 16) | p.off; }

FarPtr Register(Handler fn, const char* name, uint16_t owner) {
  uint16_t off;
  if (!g_free_offs.empty()) {
    off = g_free_offs.back();
    g_free_offs.pop_back();
  } else {
    if (g_next_off > kHandlerLast) {
      Log("out of handler addresses");
      throw MachineStop{4, "out of handler addresses"};
    }
    off = g_next_off++;
  }
  FarPtr at{kHandlerSeg, off};
  RawArena()[Linear(at.seg, at.off)] = 0xCF;  // IRET
  g_handlers[Key(at)] = Entry{std::move(fn), name ? name : "", owner};
  return at;
}

}  // namespace

void ResetInterrupts() {
  g_handlers.clear();
  g_next_off = kHandlerFirst;
  g_free_offs.clear();
  g_if = true;
  g_context = 0;
  g_ports.clear();
}

FarPtr NewHandler(Handler fn, const char* name) { return Register(std::move(fn), name, g_context); }
FarPtr NewBiosHandler(Handler fn, const char* name) { return Register(std::move(fn), name, kNoProgram); }

void FreeHandler(FarPtr where) {
  if (g_handlers.erase(Key(where)) && where.seg == kHandlerSeg) g_free_offs.push_back(where.off);
}

bool IsHandler(FarPtr where) { return g_handlers.count(Key(where)) != 0; }
std::string HandlerName(FarPtr where) {
  auto it = g_handlers.find(Key(where));
  return it == g_handlers.end() ? std::string() : it->second.name;
}

FarPtr GetVector(uint8_t n) { return PeekFar(0, uint16_t(n * 4)); }
void SetVector(uint8_t n, FarPtr where) { PokeFar(0, uint16_t(n * 4), where); }

bool InterruptsEnabled() { return g_if; }
void Sti() { g_if = true; }
void Cli() { g_if = false; }

uint16_t ContextPsp() { return g_context; }
void SetContextPsp(uint16_t psp) { g_context = psp; }

void CallFar(FarPtr where, Regs& r) {
  auto it = g_handlers.find(Key(where));
  if (it == g_handlers.end()) return;  // a bare IRET
  // Copy what we need: the handler may register or free handlers and rehash.
  Handler fn = it->second.fn;
  uint16_t owner = it->second.owner;
  bool saved_if = g_if;
  uint16_t saved_ctx = g_context;
  g_if = false;
  if (owner != kNoProgram) g_context = owner;
  struct Restore {
    bool i;
    uint16_t c;
    ~Restore() {
      g_if = i;
      g_context = c;
    }
  } restore{saved_if, saved_ctx};
  fn(r);
}

void Int(uint8_t n, Regs& r) {
  CallFar(GetVector(n), r);
  SafePoint();
}

void RegisterPort(uint16_t port, PortRead read, PortWrite write) {
  g_ports[port] = {std::move(read), std::move(write)};
}

uint8_t In(uint16_t port) {
  SafePoint();
  auto it = g_ports.find(port);
  if (it == g_ports.end() || !it->second.first) return 0xFF;
  return it->second.first(port);
}

void Out(uint16_t port, uint8_t value) {
  // The display adapters' ports, MDA/Hercules, EGA/VGA and CGA: a write may
  // change the picture.
  if (port >= 0x3B0 && port <= 0x3DF) NoteVideoChange();
  auto it = g_ports.find(port);
  if (it == g_ports.end() || !it->second.second) return;
  it->second.second(port, value);
}

uint16_t InW(uint16_t port) {
  uint8_t lo = In(port);
  return uint16_t(lo | (In(uint16_t(port + 1)) << 8));
}
void OutW(uint16_t port, uint16_t value) {
  Out(port, uint8_t(value));
  Out(uint16_t(port + 1), uint8_t(value >> 8));
}

void Log(const std::string& line) { std::fprintf(stderr, "pc: %s\n", line.c_str()); }

}  // namespace pc
