// Power-on, settings and the waiting protocol of the machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>
#include <unistd.h>

#include "pc.h"
#include "printer.h"
#include "private/bda.h"
#include "private/setup.h"

// Turns environment variables into a Config, powers the machine on from it, and runs the hooks
// that let the host act while a program waits. ConfigFromEnv only builds the settings; they take
// effect when Reset copies them into g_config, which CurrentConfig then hands out by reference.
// Reset also clears both hooks, so a hook set before it is lost. Idle and InputPoll share one
// pattern: flush the printers, call the hook if there is one, then reach a safe point.
extern char** environ;

namespace pc {

void ResetMemory();
void ResetInterrupts();

namespace {

Config g_config;
void (*g_idle_hook)(IdleKind) = nullptr;
void (*g_input_hook)() = nullptr;

// A function-local static is built on first use, so a LocalBase with static storage in another
// source file can register during start-up whatever the initialisation order. The pointers are not
// owned; each object removes itself in its destructor.
std::vector<detail::LocalBase*>& Locals() {
  static std::vector<detail::LocalBase*> locals;
  return locals;
}

// A variable set to nothing counts as unset, so callers get their default for it.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

int EnvInt(const char* name, int fallback, int lo, int hi) {
  const char* v = Env(name);
  if (!v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // Trailing characters reject the whole value, so "12k" gives the fallback rather than 12. A
  // number too large for long is clamped by strtol and then fails the range test.
  if (*end || n < lo || n > hi) {
    Log(std::string(name) + "=" + v + " is not a number from " + std::to_string(lo) + " to " +
        std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
  }
  return int(n);
}

struct AdapterName {
  const char* name;
  Adapter adapter;
};
constexpr AdapterName kAdapters[] = {
    {"vga", Adapter::Vga},           {"vga-mono", Adapter::VgaMono},
    {"vga-mono-colour", Adapter::VgaMonoColour}, {"ega", Adapter::Ega},
    {"ega-cgamonitor", Adapter::EgaCgaMonitor},  {"ega-mono", Adapter::EgaMono},
    {"mcga", Adapter::Mcga},         {"mcga-mono", Adapter::McgaMono},
    {"cga", Adapter::Cga},           {"hercules", Adapter::Hercules},
    {"mda", Adapter::Mda},
};

std::string DefaultProgramDir() {
  if (const char* x = Env("XDG_DATA_HOME")) return std::string(x) + "/vlx";
  if (const char* h = Env("HOME")) return std::string(h) + "/.local/share/vlx";
  return ".vlx";
}

}  // namespace

namespace detail {
LocalBase::LocalBase() { Locals().push_back(this); }
LocalBase::~LocalBase() {
  auto& v = Locals();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == this) {
      v.erase(v.begin() + long(i));
      break;
    }
}
}  // namespace detail

void DropProgramLocals(uint16_t psp) {
  // The loop walks the live list, so Drop must not create or destroy a LocalBase: that would
  // invalidate the iteration.
  for (auto* l : Locals()) l->Drop(psp);
}

std::string ProgramDirFromEnv() {
  if (const char* v = Env("PC_PROGRAM_DIR")) return v;
  return DefaultProgramDir();
}

Config ConfigFromEnv() {
  Config c;
  if (const char* v = Env("PC_FRONTEND")) {
    std::string f = v;
    for (char& ch : f) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (f == "sdl" || f == "headless" || f == "tty")
      c.frontend = f;
    else
      Log(std::string("PC_FRONTEND=") + v + " is not sdl, headless or tty; choosing one");
  }
  if (const char* v = Env("PC_ADAPTER")) {
    bool found = false;
    for (const auto& a : kAdapters)
      if (strcasecmp(a.name, v) == 0) {
        c.adapter = a.adapter;
        found = true;
      }
    if (!found) Log(std::string("PC_ADAPTER=") + v + " is not a known adapter; using vga");
  }
  c.ega_kb = EnvInt("PC_EGA_KB", 256, 64, 256);
  // The range check alone lets through sizes between the three steps: 100 passes EnvInt and is
  // turned into 256 here.
  if (c.ega_kb != 64 && c.ega_kb != 128 && c.ega_kb != 256) {
    Log("PC_EGA_KB must be 64, 128 or 256; using 256");
    c.ega_kb = 256;
  }
  c.mouse = EnvInt("PC_MOUSE", 1, 0, 1) == 1;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string name = std::string("PC_DRIVE_") + d;
    if (const char* v = Env(name.c_str())) c.drives[d] = v;
  }
  // Without PC_DRIVE_C, drive C is the host's current directory; if getcwd fails, C stays
  // unmapped.
  if (!c.drives.count('C')) {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) c.drives['C'] = buf;
  }
  c.memory_kb = EnvInt("PC_MEMORY_KB", 640, 64, 640);
  c.program_kb = EnvInt("PC_PROGRAM_KB", 200, 1, 640);
  c.string_bytes = EnvInt("PC_STRING_BYTES", 40000, 0, 65535);
  c.stack_bytes = EnvInt("PC_STACK_BYTES", 8000, 0, 65535);
  c.program_dir = ProgramDirFromEnv();
  for (int i = 0; i < 3; ++i) {
    std::string name = "PC_LPT" + std::to_string(i + 1);
    if (const char* v = Env(name.c_str())) c.lpt[i] = v;
  }
  // The names after PC_HOST_ are open-ended, so the whole environment is scanned.
  // PC_HOST_edit=/bin/vi gives host_programs["EDIT"] = "/bin/vi"; an entry with an empty name or
  // value is skipped.
  for (char** e = environ; e && *e; ++e) {
    const char* kv = *e;
    if (std::strncmp(kv, "PC_HOST_", 8) != 0) continue;
    const char* eq = std::strchr(kv, '=');
    if (!eq || eq == kv + 8 || !eq[1]) continue;
    std::string dos(kv + 8, eq);
    for (char& ch : dos) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    c.host_programs[dos] = eq + 1;
  }
  if (const char* v = Env("PC_SCRIPT")) c.script = v;
  if (const char* v = Env("PC_SHOTS")) c.shots = v;
  c.scale = EnvInt("PC_SCALE", 0, 0, 16);
  return c;
}

const Config& CurrentConfig() { return g_config; }

void SetIdleHook(void (*hook)(IdleKind)) { g_idle_hook = hook; }
IdleHookFn CurrentIdleHook() { return g_idle_hook; }
void SetInputPollHook(void (*hook)()) { g_input_hook = hook; }

// A program that waits is past a burst of printing: its pages reach the file.
void Idle(IdleKind kind) {
  FlushPrinters();
  if (g_idle_hook) g_idle_hook(kind);
  // Comes after the hook, so that an interrupt the hook made pending can be taken before the wait
  // returns.
  SafePoint();
}

void InputPoll() {
  FlushPrinters();
  if (g_input_hook) g_input_hook();
  SafePoint();
}

namespace {
// The BIOS start-up: every vector points at a bare IRET in ROM, the data area
// holds the equipment word and the memory size, which INT 11h and 12h read
// back (the devices fill in their own equipment bits as they power on).
void BiosPowerOn(const Config& c) {
  FarPtr iret = NewBiosHandler([](Regs&) {}, "iret");
  // Overwrites all 256 vectors, so it must run before any device installs its own handler. The
  // counter is an int because a uint8_t would wrap and never reach 256.
  for (int n = 0; n < 256; ++n) SetVector(uint8_t(n), iret);
  PokeW(kBdaSeg, kBdaMemoryKb, uint16_t(c.memory_kb));
  SetVector(0x11, NewBiosHandler([](Regs& r) { r.ax = PeekW(kBdaSeg, kBdaEquipment); }, "bios equipment"));
  SetVector(0x12, NewBiosHandler([](Regs& r) { r.ax = PeekW(kBdaSeg, kBdaMemoryKb); }, "bios memory size"));
}
}  // namespace

void Reset(const Config& config) {
  for (auto* l : Locals()) l->DropAll();
  g_config = config;
  g_idle_hook = nullptr;
  g_input_hook = nullptr;
  ResetMemory();
  ResetInterrupts();
  // Needs the memory reset behind it, since it writes the vectors and the data area, and the
  // device setups after it, since they replace some of those vectors.
  BiosPowerOn(config);
  SetupPic(config);
  SetupTimer(config);
  SetupKeyboard(config);
  SetupMouse(config);
  SetupPrinter(config);
  SetupVideo(config);
  SetupVideoBios(config);
  SetupDos(config);
  SetupFrontEnd(config);
}

}  // namespace pc
