// Shared between the process modules of DOS: the memory arena (dos_memory.cpp),
// processes and exec (dos_process.cpp), the console character functions
// (dos_console.cpp), the command processor (command.cpp) and the tty front end.
#pragma once

#include <cstdint>
#include <string>

#include "dos.h"
#include "dos_layout.h"
#include "pc.h"

namespace pc::dos::proc {

// ---------------------------------------------------------------------------
// Memory control blocks.
// ---------------------------------------------------------------------------
constexpr uint16_t kOwnerFree = 0;
constexpr uint16_t kOwnerDos = 8;

struct Mcb {
  uint16_t seg = 0;     // segment of the MCB itself; the block starts at seg + 1
  uint8_t kind = 0;     // 'M' or 'Z'
  uint16_t owner = 0;
  uint16_t size = 0;    // paragraphs, without the MCB
};

enum class Fit : uint8_t { First = 0, Best = 1, Last = 2 };

void SetupMemory(const Config& c);
uint16_t MemoryTop();                      // first paragraph past conventional memory
// Walks the chain; false (and the chain up to the fault) when it is broken.
bool WalkChain(std::vector<Mcb>* out);
// Allocates paragraphs for owner; 0 or a DOS error, with *largest on failure.
uint16_t Allocate(uint16_t paragraphs, uint16_t owner, uint16_t* seg, uint16_t* largest);
uint16_t FreeBlock(uint16_t seg);          // seg = block, not MCB
uint16_t ResizeBlock(uint16_t seg, uint16_t paragraphs, uint16_t* largest);
void SetBlockOwner(uint16_t seg, uint16_t owner);
void SetBlockName(uint16_t seg, const std::string& name);
uint16_t BlockSize(uint16_t seg);          // 0 when seg is not a block of the chain
// Frees every block a process owns.
void FreeOwnedBy(uint16_t psp);
// Called when a block that is a resident process's PSP is freed (the
// uninstall of a resident program), before the block becomes free.
void SetPspFreedHook(void (*hook)(uint16_t psp));

// ---------------------------------------------------------------------------
// Processes.
// ---------------------------------------------------------------------------
// Program and variable names compare in upper case, as DOS keeps them.
inline std::string UpperText(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}
uint16_t RootPsp();
// The registered program's DOS name for a path or name ("C:\X\VLX.EXE" -> "VLX").
std::string BaseProgramName(const std::string& path);
// A program of that name is running (itself or an ancestor of the current
// process); it may not be started again.
bool IsProgramRunning(const std::string& name);
// Exec with an explicit environment to copy (0: the parent's) and the FCBs
// of a parameter block (0:0 for blank ones).
int ExecProgram(const std::string& name, const std::string& tail, uint16_t env_seg, FarPtr fcb1,
                FarPtr fcb2, uint16_t* error);
// The value of a variable in an environment block ("" when absent).
std::string EnvValue(uint16_t env_seg, const std::string& name);
// The environment strings of a block, each "NAME=VALUE".
std::vector<std::string> EnvStrings(uint16_t env_seg);
// Rewrites a process's environment with the given strings, keeping its program
// path; grows the block when it must. False when there is no room.
bool WriteEnvironment(uint16_t psp, const std::vector<std::string>& strings);
// A program's end, for the tty front end to show what it left on the screen.
void SetProgramEndHook(void (*hook)());

// ---------------------------------------------------------------------------
// Console.
// ---------------------------------------------------------------------------
void SetupConsole(const Config& c);
// Waits for a key through INT 16h, issuing INT 28h while it waits; the
// BIOS's (character, scan) word.
// Under virtual time a wait gives up after a very long time without a key:
// it returns 0 and InputEnded() says so (console reads then see end of input).
uint16_t WaitKey();
bool InputEnded();
// Output through standard output (handle 1 of the current process) and input
// from standard input, as the character functions use them.
void StdoutWrite(const uint8_t* p, int n);
void StdoutText(const std::string& s);
// A line from standard input without its CR LF; false at end of input.
bool StdinLine(std::string* line);
// The tty front end sees every byte written to CON; before each write it may
// look at the screen (flush) and afterwards take note of it (absorb).
struct ConsoleSink {
  void (*before)() = nullptr;
  void (*bytes)(const uint8_t* p, int n) = nullptr;
  void (*after)() = nullptr;
};
void SetConsoleSink(const ConsoleSink& sink);
// Throws out of a program whose Ctrl-C went to the default INT 23h.
struct CtrlCExit {};

// ---------------------------------------------------------------------------
// The command processor.
// ---------------------------------------------------------------------------
int CommandMain(const std::string& tail);
constexpr uint16_t kCommandParagraphs = 0x0180;   // what the built-in processor occupies

}  // namespace pc::dos::proc
