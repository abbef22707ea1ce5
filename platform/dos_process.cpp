// DOS processes: the root process the machine starts with, program segment
// prefixes and environment blocks in the arena, exec of the registered
// programs (4Bh and from host code), their ends (00h, 4Ch, INT 20h), keep
// resident (31h, INT 27h) and the return code (4Dh).
#include <algorithm>
#include <cctype>
#include <map>

#include "dos.h"
#include "pc.h"
#include "private/dos_files.h"
#include "private/dos_process.h"
#include "private/setup.h"

namespace pc::dos::proc {
namespace {

constexpr uint16_t kRootEnvBytes = 512;
constexpr uint16_t kRootParagraphs = 0x40;   // the machine's own shell: PSP and a little
constexpr size_t kMaxEnvBytes = 32768;

struct Program {
  ProgramEntry entry;
  uint16_t paragraphs = 0;   // 0: the configured size of a program of the suite
};

struct Process {
  uint16_t psp = 0;
  std::string name;
  std::vector<std::function<void()>> at_exit;
};

std::map<std::string, Program> g_programs;
uint16_t g_root = 0;
std::vector<Process> g_running;    // the exec chain, innermost last
std::vector<Process> g_resident;
std::vector<uint16_t> g_drop_later;  // resident processes freed by an uninstall
uint16_t g_return_code = 0;          // 4Dh: type in the high byte
void (*g_end_hook)() = nullptr;
uint8_t g_break_check = 0;             // 33h: Ctrl-C checked at every DOS call

// The drive and folder the programs of the suite are found in, as DOS text:
// their own drive when there is one, so a program finds its files beside it.
std::string ProgramFolder() {
  std::string p = ProgramDrivePath();
  return p.empty() ? "C:\\" : p;
}

std::string ProgramPath(const std::string& name) {
  return ProgramFolder() + name + (name == "COMMAND" ? ".COM" : ".EXE");
}

// Bytes of an environment block: the strings, an empty one, the word 1, the path.
std::vector<uint8_t> EnvBytes(const std::vector<std::string>& strings, const std::string& path) {
  std::vector<uint8_t> b;
  for (const std::string& s : strings) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }
  if (strings.empty()) b.push_back(0);
  b.push_back(0);
  b.push_back(1);
  b.push_back(0);
  b.insert(b.end(), path.begin(), path.end());
  b.push_back(0);
  return b;
}

// The program path behind the strings of an environment block.
std::string EnvProgramPath(uint16_t env) {
  uint32_t off = 0;
  while (off + 1 < kMaxEnvBytes && (Peek(env, uint16_t(off)) || Peek(env, uint16_t(off + 1)))) ++off;
  if (off + 1 >= kMaxEnvBytes) return "";
  off += 2;
  if (PeekW(env, uint16_t(off)) == 0) return "";
  return ReadAsciiz(env, uint16_t(off + 2), 80);
}

uint16_t AllocEnv(const std::vector<uint8_t>& bytes, uint16_t min_bytes, uint16_t owner,
                  uint16_t* seg) {
  size_t want = std::max(bytes.size(), size_t(min_bytes));
  uint16_t largest = 0;
  uint16_t err = Allocate(uint16_t((want + 15) / 16), owner, seg, &largest);
  if (err) return err;
  WriteBlock(*seg, 0, bytes);
  return 0;
}

void BuildPsp(uint16_t psp, uint16_t paragraphs, uint16_t parent, uint16_t env,
              const std::string& tail, FarPtr fcb1, FarPtr fcb2) {
  for (uint16_t i = 0; i < 0x100; ++i) Poke(psp, i, 0);
  Poke(psp, 0, 0xCD);
  Poke(psp, 1, 0x20);
  PokeW(psp, kPspMemTop, uint16_t(psp + paragraphs));
  // Termination address and the Ctrl-C and critical-error handlers in force
  // when the program started: put back when it ends.
  for (uint8_t n = 0; n < 3; ++n) PokeFar(psp, uint16_t(kPspInt22 + 4 * n), GetVector(uint8_t(0x22 + n)));
  PokeW(psp, kPspParent, parent);
  for (int i = 0; i < kPspJftSize; ++i) Poke(psp, uint16_t(kPspJft + i), 0xFF);
  PokeW(psp, kPspEnv, env);
  PokeW(psp, kPspHandleCount, kPspJftSize);
  PokeFar(psp, kPspJftPtr, {psp, kPspJft});
  Poke(psp, kPspDosCall, 0xCD);
  Poke(psp, kPspDosCall + 1, 0x21);
  Poke(psp, kPspDosCall + 2, 0xCB);
  for (uint16_t f : {kPspFcb1, kPspFcb2})
    for (uint16_t i = 1; i < 12; ++i) Poke(psp, uint16_t(f + i), ' ');
  if (fcb1.seg || fcb1.off)
    for (uint16_t i = 0; i < 12; ++i) Poke(psp, uint16_t(kPspFcb1 + i), Peek(fcb1.seg, uint16_t(fcb1.off + i)));
  if (fcb2.seg || fcb2.off)
    for (uint16_t i = 0; i < 12; ++i) Poke(psp, uint16_t(kPspFcb2 + i), Peek(fcb2.seg, uint16_t(fcb2.off + i)));
  std::string t = tail.substr(0, std::min(tail.size(), size_t(kMaxTail)));
  Poke(psp, kPspTail, uint8_t(t.size()));
  for (size_t i = 0; i < t.size(); ++i) Poke(psp, uint16_t(kPspTail + 1 + i), uint8_t(t[i]));
  Poke(psp, uint16_t(kPspTail + 1 + t.size()), 0x0D);
}

std::string PspTail(uint16_t psp) {
  int n = std::min<int>(Peek(psp, kPspTail), kMaxTail + 1);
  std::string t;
  for (int i = 0; i < n; ++i) {
    uint8_t c = Peek(psp, uint16_t(kPspTail + 1 + i));
    if (c == 0x0D) break;
    t.push_back(char(c));
  }
  return t;
}

// The uninstall of a resident program frees its PSP's block: the process is
// gone, its handles are closed, its state goes once the code that freed it
// has finished.
void OnPspFreed(uint16_t psp) {
  auto it = std::find_if(g_resident.begin(), g_resident.end(),
                         [psp](const Process& p) { return p.psp == psp; });
  if (it == g_resident.end()) return;
  g_resident.erase(it);
  CloseProcessHandles(psp);
  g_drop_later.push_back(psp);
}

int g_hook_depth = 0;   // exit hooks running, whose END ends only the hook

void RunExitHooks(Process& p) {
  ++g_hook_depth;
  struct Leave {
    ~Leave() { --g_hook_depth; }
  } leave;
  while (!p.at_exit.empty()) {
    std::function<void()> fn = std::move(p.at_exit.back());
    p.at_exit.pop_back();
    try {
      fn();
    } catch (const ProgramExit&) {
      // END inside an exit hook ends nothing more than the hook.
    } catch (const CtrlCExit&) {
    }
  }
}

enum ExitType : uint8_t { kNormal = 0, kCtrlC = 1, kCritical = 2, kResident = 3 };

[[noreturn]] void Terminate(int code) {
  if (g_running.empty() && g_hook_depth == 0) throw MachineStop{code & 0xFF, "the root process ended"};
  throw ProgramExit{code & 0xFF};
}

void Exit00(Regs&) { Terminate(0); }
void Exit4C(Regs& r) { Terminate(r.al); }
void Keep31(Regs& r) {
  if (g_running.empty()) throw MachineStop{r.al, "the root process went resident"};
  throw StayResident{r.al, r.dx};
}
void ReturnCode4D(Regs& r) {
  r.ax = g_return_code;
  g_return_code = 0;
  Ok(r);
}

void Exec4B(Regs& r) {
  if (r.al != 0) return Fail(r, kErrInvalidFunction);
  std::string path = ReadAsciiz(r.ds, r.dx, 128);
  uint16_t env = PeekW(r.es, r.bx);
  FarPtr tail_ptr = PeekFar(r.es, uint16_t(r.bx + 2));
  FarPtr fcb1 = PeekFar(r.es, uint16_t(r.bx + 6));
  FarPtr fcb2 = PeekFar(r.es, uint16_t(r.bx + 10));
  int len = std::min<int>(Peek(tail_ptr), kMaxTail);
  std::string tail;
  for (int i = 0; i < len; ++i) {
    uint8_t c = Peek(tail_ptr.seg, uint16_t(tail_ptr.off + 1 + i));
    if (c == 0x0D) break;
    tail.push_back(char(c));
  }
  uint16_t err = 0;
  if (ExecProgram(BaseProgramName(path), tail, env, fcb1, fcb2, &err) < 0) return Fail(r, err);
  Ok(r);
}

}  // namespace

uint16_t RootPsp() { return g_root; }

std::string BaseProgramName(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
  size_t dot = base.find('.');
  if (dot != std::string::npos) base.resize(dot);
  return UpperText(base);
}

bool IsProgramRunning(const std::string& name) {
  std::string n = UpperText(name);
  if (n == "COMMAND") return false;   // a shell may start a shell
  for (const Process& p : g_running)
    if (p.name == n) return true;
  return false;
}

std::vector<std::string> EnvStrings(uint16_t env) {
  std::vector<std::string> out;
  uint32_t off = 0;
  while (off < kMaxEnvBytes && Peek(env, uint16_t(off))) {
    std::string s = ReadAsciiz(env, uint16_t(off), kMaxEnvBytes - off);
    off += uint32_t(s.size()) + 1;
    out.push_back(std::move(s));
  }
  return out;
}

std::string EnvValue(uint16_t env, const std::string& name) {
  std::string key = UpperText(name) + "=";
  for (const std::string& s : EnvStrings(env))
    if (s.compare(0, key.size(), key) == 0) return s.substr(key.size());
  return "";
}

bool WriteEnvironment(uint16_t psp, const std::vector<std::string>& strings) {
  uint16_t env = PeekW(psp, kPspEnv);
  std::vector<uint8_t> bytes = EnvBytes(strings, EnvProgramPath(env));
  if (bytes.size() > kMaxEnvBytes) return false;
  uint16_t need = uint16_t((bytes.size() + 15) / 16);
  if (BlockSize(env) < need) {
    uint16_t largest = 0;
    if (ResizeBlock(env, need, &largest)) return false;
  }
  WriteBlock(env, 0, bytes);
  return true;
}

void SetProgramEndHook(void (*hook)()) { g_end_hook = hook; }

int ExecProgram(const std::string& raw_name, const std::string& tail, uint16_t env_from,
                FarPtr fcb1, FarPtr fcb2, uint16_t* error) {
  uint16_t dummy = 0;
  if (!error) error = &dummy;
  std::string name = BaseProgramName(raw_name);
  auto prog = g_programs.find(name);
  if (prog == g_programs.end()) {
    *error = kErrFileNotFound;
    return -1;
  }
  if (IsProgramRunning(name)) {
    *error = kErrAccessDenied;
    return -1;
  }
  uint16_t parent = CurrentPsp();
  uint16_t source_env = env_from ? env_from : PeekW(parent, kPspEnv);
  std::vector<uint8_t> env_bytes = EnvBytes(EnvStrings(source_env), ProgramPath(name));
  if (env_bytes.size() > kMaxEnvBytes) {
    *error = kErrBadEnvironment;
    return -1;
  }
  uint16_t env = 0;
  // A shell gets room to SET variables of its own, as COMMAND.COM's /E did.
  uint16_t room = name == "COMMAND" ? uint16_t(env_bytes.size() + 256) : 0;
  if ((*error = AllocEnv(env_bytes, room, parent, &env))) return -1;
  uint32_t paragraphs = prog->second.paragraphs
                            ? prog->second.paragraphs
                            : uint32_t(CurrentConfig().program_kb) * 64;
  paragraphs = std::clamp<uint32_t>(paragraphs, kPspParagraphs, 0xFFFF);
  uint16_t psp = 0, largest = 0;
  if ((*error = Allocate(uint16_t(paragraphs), parent, &psp, &largest))) {
    FreeBlock(env);
    return -1;
  }
  SetBlockOwner(psp, psp);
  SetBlockOwner(env, psp);
  SetBlockName(psp, name);
  BuildPsp(psp, uint16_t(paragraphs), parent, env, tail, fcb1, fcb2);
  InheritHandles(psp, parent);
  // A process that lived at this segment before (a resident copy uninstalled
  // while its remover still runs) may have left state behind: not ours.
  DropProgramLocals(psp);

  // The child runs as a program of its own: outside any DOS call, with
  // interrupts enabled, its PSP and per-program state current.
  uint8_t saved_indos = InDos();
  Poke(InDosAddress(), 0);
  bool saved_if = InterruptsEnabled();
  uint16_t saved_ctx = ContextPsp();
  Sti();
  FarPtr saved_dta = CurrentDta();
  g_running.push_back({psp, name, {}});
  SetCurrentPsp(psp);
  SetDta({psp, kPspTail});
  ProgramEntry entry = prog->second.entry;
  // Files the parent wrote are on the disk when the child starts, and the
  // child's are when it ends, whatever ends it.
  files::SettleAllBuffers();

  int code = 0;
  uint8_t type = kNormal;
  uint16_t keep = 0;
  try {
    code = entry(PspTail(psp));
  } catch (const ProgramExit& e) {
    code = e.code;
    if (TakeCriticalAbort()) type = kCritical;
  } catch (const StayResident& s) {
    code = s.code;
    keep = std::max<uint16_t>(s.paragraphs, kPspParagraphs);
    type = kResident;
  } catch (const CtrlCExit&) {
    code = 0;
    type = kCtrlC;
  } catch (...) {
    // The run as a whole ends (MachineStop): leave DOS in a sane state.
    files::SettleAllBuffers();
    g_running.pop_back();
    SetCurrentPsp(parent);
    SetDta(saved_dta);
    SetContextPsp(saved_ctx);
    Poke(InDosAddress(), saved_indos);
    throw;
  }
  code &= 0xFF;
  files::SettleAllBuffers();   // a resident program keeps its handles open

  Process self = std::move(g_running.back());
  g_running.pop_back();
  SetContextPsp(psp);
  if (type != kResident) RunExitHooks(self);
  for (uint8_t n = 0; n < 3; ++n) SetVector(uint8_t(0x22 + n), PeekFar(psp, uint16_t(kPspInt22 + 4 * n)));
  if (type == kResident) {
    uint16_t ignored = 0;
    ResizeBlock(psp, keep, &ignored);
    self.at_exit.clear();
    g_resident.push_back(std::move(self));
  } else {
    CloseProcessHandles(psp);
    FreeOwnedBy(psp);
  }
  SetCurrentPsp(parent);
  SetDta(saved_dta);
  if (type != kResident) DropProgramLocals(psp);
  for (uint16_t gone : g_drop_later) DropProgramLocals(gone);
  g_drop_later.clear();
  SetContextPsp(saved_ctx);
  Poke(InDosAddress(), saved_indos);
  if (saved_if)
    Sti();
  else
    Cli();
  g_return_code = uint16_t((type << 8) | code);
  *error = 0;
  if (g_end_hook) g_end_hook();
  return code;
}

static void RegisterSizedProgram(const std::string& name, ProgramEntry entry, uint16_t paragraphs) {
  g_programs[BaseProgramName(name)] = {std::move(entry), paragraphs};
}

}  // namespace pc::dos::proc

namespace pc::dos {

void RegisterProgram(const std::string& name, ProgramEntry entry) {
  proc::RegisterSizedProgram(name, std::move(entry), 0);
}

bool IsProgramRegistered(const std::string& name) {
  return proc::g_programs.count(proc::BaseProgramName(name)) != 0;
}

int Exec(const std::string& name, const std::string& tail, uint16_t* error) {
  return proc::ExecProgram(name, tail, 0, {}, {}, error);
}

void AtExit(std::function<void()> fn) {
  uint16_t psp = ContextPsp();
  for (auto it = proc::g_running.rbegin(); it != proc::g_running.rend(); ++it)
    if (it->psp == psp) {
      it->at_exit.push_back(std::move(fn));
      return;
    }
}

}  // namespace pc::dos

namespace pc {

void SetupDosProcess(const Config& c) {
  using namespace dos::proc;
  g_programs.clear();
  g_running.clear();
  g_resident.clear();
  g_drop_later.clear();
  g_return_code = 0;
  g_end_hook = nullptr;
  SetupMemory(c);
  SetPspFreedHook(OnPspFreed);

  // The root process stands for the shell DOS started with: it owns the
  // standard handles and the master environment every program inherits.
  std::vector<std::string> env = {"COMSPEC=" + ProgramPath("COMMAND"), "PATH=" + ProgramFolder(),
                                  "PROMPT=$P$G"};
  std::vector<uint8_t> bytes = EnvBytes(env, "");
  // A root environment has no program path: drop the count word and path.
  bytes.resize(bytes.size() - 3);
  uint16_t env_seg = 0, psp = 0, largest = 0;
  AllocEnv(bytes, kRootEnvBytes, kOwnerDos, &env_seg);
  Allocate(kRootParagraphs, kOwnerDos, &psp, &largest);
  SetBlockOwner(psp, psp);
  SetBlockOwner(env_seg, psp);
  SetBlockName(psp, "COMMAND");
  BuildPsp(psp, kRootParagraphs, psp, env_seg, "", {}, {});
  dos::InitStandardHandles(psp);
  g_root = psp;
  dos::SetCurrentPsp(psp);

  dos::RegisterFunction(0x00, Exit00);
  dos::RegisterFunction(0x4C, Exit4C);
  dos::RegisterFunction(0x31, Keep31);
  dos::RegisterFunction(0x4B, Exec4B);
  dos::RegisterFunction(0x4D, ReturnCode4D);
  // The break flag (the file module serves vectors and the version).
  g_break_check = 0;
  dos::RegisterFunction(0x33, [](Regs& r) {
    switch (r.al) {
      case 0: r.dl = g_break_check; break;
      case 1: g_break_check = r.dl & 1; break;
      case 5: r.dl = 3; break;           // started from C:
      case 6: r.bx = 0x0005; r.dx = 0; break;
      default: r.al = 0xFF; break;
    }
  });
  SetVector(0x20, NewBiosHandler([](Regs&) { Terminate(0); }, "int20"));
  SetVector(0x27, NewBiosHandler(
                      [](Regs& r) {
                        if (g_running.empty()) throw MachineStop{0, "the root process went resident"};
                        throw dos::StayResident{0, uint16_t((uint32_t(r.dx) + 15) / 16)};
                      },
                      "int27"));
  SetupConsole(c);
  RegisterSizedProgram("COMMAND", CommandMain, kCommandParagraphs);
}

}  // namespace pc
