// The emulated PC: one machine per process, addressed by the programs as hardware.
// This header is the core every device and every program builds on: the 1 MiB
// real-mode address space, the register record and software interrupts, the port
// bus, the interrupt controller with its safe points, per-program state and the
// machine's settings.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pc {

// ---------------------------------------------------------------------------
// Settings. Read from the environment by ConfigFromEnv(); tests build one by hand.
// ---------------------------------------------------------------------------
enum class Adapter {
  Vga, VgaMono, VgaMonoColour, Ega, EgaCgaMonitor, EgaMono, Mcga, McgaMono, Cga, Hercules, Mda
};

struct Config {
  std::string frontend;              // "sdl", "headless", "tty" or "" (choose)
  Adapter adapter = Adapter::Vga;
  int ega_kb = 256;                  // 64, 128 or 256
  bool mouse = true;                 // a mouse driver is installed
  std::map<char, std::string> drives;  // 'C' -> host folder
  int memory_kb = 640;
  int program_kb = 200;
  int string_bytes = 40000;
  int stack_bytes = 8000;
  std::string program_dir;           // host folder of the programs' own directory
  std::string lpt[3];                // printer output: file, or "|program args"
  std::map<std::string, std::string> host_programs;  // DOS name -> host program
  std::string script;                // headless script file
  std::string shots;                 // folder for shots
  int scale = 0;                     // window scale, 0 = fit the screen
  bool virtual_time = true;          // headless runs use virtual time
};

// Reads the PC_* variables. Unknown values of a setting are reported on stderr
// and the default is kept.
Config ConfigFromEnv();
// The host folder of the programs' own directory: PC_PROGRAM_DIR, else the
// per-user data folder.
std::string ProgramDirFromEnv();
const Config& CurrentConfig();

// Throws away the current machine and powers on a fresh one.
void Reset(const Config& config = Config{});

// ---------------------------------------------------------------------------
// Non-local exits. They unwind host frames the way DOS abandoned a program.
// ---------------------------------------------------------------------------
struct MachineStop {   // the run as a whole ends (script used up, watchdog, power off)
  int status;
  std::string why;
};

// ---------------------------------------------------------------------------
// Address space.
// ---------------------------------------------------------------------------
constexpr uint32_t kArenaSize = 0x100000;

struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  friend bool operator==(FarPtr, FarPtr) = default;
};

// Linear address of seg:off, wrapped to 1 MiB as a PC with A20 off does.
constexpr uint32_t Linear(uint16_t seg, uint16_t off) {
  return ((uint32_t(seg) << 4) + off) & (kArenaSize - 1);
}

uint8_t Peek(uint16_t seg, uint16_t off);
void Poke(uint16_t seg, uint16_t off, uint8_t value);
// Word access: the second byte is at off+1 wrapped inside the segment.
uint16_t PeekW(uint16_t seg, uint16_t off);
void PokeW(uint16_t seg, uint16_t off, uint16_t value);
uint32_t PeekD(uint16_t seg, uint16_t off);
void PokeD(uint16_t seg, uint16_t off, uint32_t value);
inline uint8_t Peek(FarPtr p) { return Peek(p.seg, p.off); }
inline void Poke(FarPtr p, uint8_t v) { Poke(p.seg, p.off, v); }
FarPtr PeekFar(uint16_t seg, uint16_t off);    // offset word, then segment word
void PokeFar(uint16_t seg, uint16_t off, FarPtr value);

// Block copies between host buffers and the arena; each byte's offset wraps inside seg.
void ReadBlock(uint16_t seg, uint16_t off, std::span<uint8_t> out);
void WriteBlock(uint16_t seg, uint16_t off, std::span<const uint8_t> in);
// count bytes of value from seg:off on, each written as a Poke would (video
// memory through the adapter), the offset wrapping inside seg.
void FillBlock(uint16_t seg, uint16_t off, uint32_t count, uint8_t value);
// NUL-terminated text at seg:off, at most max bytes.
std::string ReadAsciiz(uint16_t seg, uint16_t off, size_t max = 256);
void WriteAsciiz(uint16_t seg, uint16_t off, const std::string& s);

// Plain RAM below the video area, for devices that need raw access (no routing,
// no side effects). Only addresses outside A0000h-BFFFFh are plain bytes.
uint8_t* RawArena();

// Memory-mapped devices: linear ranges [first, last] routed to handlers.
// Used for the video aperture A0000h-BFFFFh.
using MemRead = uint8_t (*)(uint32_t linear);
using MemWrite = void (*)(uint32_t linear, uint8_t value);
// A device may also take a stretch of bytes at once (the same effect as n
// single writes, in order), which block copies into video memory use.
using MemWriteBlock = void (*)(uint32_t linear, const uint8_t* bytes, uint32_t n);
using MemReadBlock = void (*)(uint32_t linear, uint8_t* bytes, uint32_t n);
void MapMemory(uint32_t first, uint32_t last, MemRead read, MemWrite write, MemWriteBlock write_block = nullptr,
               MemReadBlock read_block = nullptr);

// A read of the BIOS tick count (0040:006C-0070) is a point where time may pass.
// A PeekW or PeekD is one read: time passes before its first byte only.
void SetTickReadHook(void (*hook)());

// BIOS data area offsets used across devices.
constexpr uint16_t kBdaSeg = 0x0040;

// ---------------------------------------------------------------------------
// Registers and software interrupts.
// ---------------------------------------------------------------------------
struct Regs {
  union {
    uint16_t ax = 0;
    struct {
      uint8_t al, ah;
    };
  };
  union {
    uint16_t bx = 0;
    struct {
      uint8_t bl, bh;
    };
  };
  union {
    uint16_t cx = 0;
    struct {
      uint8_t cl, ch;
    };
  };
  union {
    uint16_t dx = 0;
    struct {
      uint8_t dl, dh;
    };
  };
  uint16_t si = 0, di = 0, bp = 0, ds = 0, es = 0;
  uint16_t flags = 0x0202;
};

constexpr uint16_t kFlagCF = 0x0001;
constexpr uint16_t kFlagZF = 0x0040;
constexpr uint16_t kFlagIF = 0x0200;

inline bool Carry(const Regs& r) { return r.flags & kFlagCF; }
inline void SetCarry(Regs& r, bool on) { r.flags = on ? (r.flags | kFlagCF) : (r.flags & ~kFlagCF); }
inline void SetZero(Regs& r, bool on) { r.flags = on ? (r.flags | kFlagZF) : (r.flags & ~kFlagZF); }

using Handler = std::function<void(Regs&)>;

// Registers a native interrupt handler and gives it a far address of its own
// (an IRET byte in the arena marks the spot). The handler runs with the
// per-program state of the program that registered it.
FarPtr NewHandler(Handler handler, const char* name = "");
// Built-in BIOS/DOS services: same, but owned by the machine (no program).
FarPtr NewBiosHandler(Handler handler, const char* name = "");
// Removes a handler a program registered (its address then acts as a bare IRET).
void FreeHandler(FarPtr where);

FarPtr GetVector(uint8_t n);
void SetVector(uint8_t n, FarPtr where);

// INT n: calls what the IVT holds for n, with interrupts disabled for the call
// as the CPU does; afterwards pending hardware interrupts are delivered (the
// return to the issuer is a safe point). A vector that holds no handler acts as IRET.
void Int(uint8_t n, Regs& r);
// Calls the handler at a far address as an interrupt would (for chaining).
void CallFar(FarPtr where, Regs& r);
// True when a native handler lives at that address.
bool IsHandler(FarPtr where);
// The name a handler was registered with ("" for none).
std::string HandlerName(FarPtr where);

// The CPU's interrupt flag.
bool InterruptsEnabled();
void Sti();
void Cli();

// ---------------------------------------------------------------------------
// Ports.
// ---------------------------------------------------------------------------
using PortRead = std::function<uint8_t(uint16_t port)>;
using PortWrite = std::function<void(uint16_t port, uint8_t value)>;
// Claims a port. Either handler may be empty (reads then give FFh, writes vanish).
void RegisterPort(uint16_t port, PortRead read, PortWrite write);
uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);
uint16_t InW(uint16_t port);                  // port, then port+1
void OutW(uint16_t port, uint16_t value);     // low byte to port, high to port+1

// ---------------------------------------------------------------------------
// Interrupt controller (8259) and safe points.
// ---------------------------------------------------------------------------
constexpr uint16_t kPortPicCommand = 0x20;
constexpr uint16_t kPortPicMask = 0x21;
// A device asks for an interrupt on line irq (0 timer, 1 keyboard, ...).
void RaiseIrq(int irq);
// Delivers pending hardware interrupts while the interrupt flag is set and the
// controller allows it: IRQ0 before IRQ1, a line in service blocks itself and
// the lines below it until its EOI.
void SafePoint();
// A line is pending (requested but not yet serviced).
bool IrqPending(int irq);
uint8_t PicInService();

// ---------------------------------------------------------------------------
// Waiting. A program that waits (an empty input poll, a tick read, a status
// port read) calls Idle(): under virtual time the clock advances by one small
// step, under wall time the front end may sleep until the next event or tick.
// Then pending interrupts are delivered.
// ---------------------------------------------------------------------------
enum class IdleKind { InputPoll, TickRead, PortRead, Other };
void Idle(IdleKind kind);
// Installed by the clock; a front end that must see every wait (the headless
// watchdog) saves the clock's hook and chains to it.
void SetIdleHook(void (*hook)(IdleKind kind));
using IdleHookFn = void (*)(IdleKind kind);
IdleHookFn CurrentIdleHook();
// An input poll: the front end delivers host input (headless: the next script step).
void InputPoll();
void SetInputPollHook(void (*hook)());

// ---------------------------------------------------------------------------
// Per-program state. Code that two programs of one machine can both run keeps
// its module state in a ProgramLocal<T>: one instance per program (keyed by
// the PSP segment), following the current context. The context is the current
// PSP, except while a native handler runs: then it is the PSP of the program
// that registered the handler.
// ---------------------------------------------------------------------------
uint16_t ContextPsp();
void SetContextPsp(uint16_t psp);

namespace detail {
struct LocalBase {
  LocalBase();
  virtual ~LocalBase();
  virtual void Drop(uint16_t psp) = 0;
  virtual void DropAll() = 0;
};
}  // namespace detail

// Drops every instance a program had (when it ends), or all (at Reset).
void DropProgramLocals(uint16_t psp);

template <class T>
class ProgramLocal : detail::LocalBase {
 public:
  T& get() {
    uint16_t psp = ContextPsp();
    auto it = items_.find(psp);
    if (it == items_.end()) it = items_.emplace(psp, std::make_unique<T>()).first;
    return *it->second;
  }
  T& operator*() { return get(); }
  T* operator->() { return &get(); }
  void Drop(uint16_t psp) override { items_.erase(psp); }
  void DropAll() override { items_.clear(); }

 private:
  std::map<uint16_t, std::unique_ptr<T>> items_;
};

void Log(const std::string& line);   // a line on stderr, prefixed "pc: "

}  // namespace pc
