// DOS as the programs see it: INT 21h, files on host folders, processes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc.h"

namespace pc::dos {

// INT 21h is one dispatcher over a table of functions (AH); each DOS module
// registers the functions it serves. An unserved function returns with CF set
// and AX = 1 (invalid function).
using Function = std::function<void(Regs&)>;
void RegisterFunction(uint8_t ah, Function fn);

// The PSP DOS holds current (INT 21h 50h/51h/62h). Setting it moves the
// per-program context with it.
uint16_t CurrentPsp();
void SetCurrentPsp(uint16_t psp);

// The InDOS flag and, one byte before it, the critical-error flag (INT 21h 34h).
FarPtr InDosAddress();
uint8_t InDos();

// DOS error of the last failing call, for 59h, and the usual AX/CF return.
void Fail(Regs& r, uint16_t code);
void Ok(Regs& r);
uint16_t LastError();

// Programs of the suite (and of the tests) that exec can start in this machine.
// A program's entry gets its command tail (without the leading length byte or
// the CR) and returns its exit code; END and INT 21h 00h/4Ch unwind to the exec.
using ProgramEntry = std::function<int(const std::string& tail)>;
void RegisterProgram(const std::string& name, ProgramEntry entry);  // name like "VLX"
bool IsProgramRegistered(const std::string& name);

// Thrown by END / INT 21h 00h / 4Ch; caught by the exec that started the program.
struct ProgramExit {
  int code;
};
// Thrown by INT 21h 31h; caught by the exec, which keeps the program's memory.
struct StayResident {
  int code;
  uint16_t paragraphs;
};

// Runs when the program that registers it ends (not when it stays resident),
// the last registered first: BASIC's exit hooks.
void AtExit(std::function<void()> fn);

// Paragraphs of the largest free memory block (FRE(-1) reports it in bytes).
uint16_t LargestFreeBlock();

// Runs a registered program as a child of the current process (the first
// program of a run is a child of the machine's root process) and returns its
// exit code, or -1 with *error set to a DOS error code when it cannot start.
int Exec(const std::string& name, const std::string& tail, uint16_t* error = nullptr);

// Between the file and the process modules: a new process's handle table
// inherits the parent's handles; an ending process closes its own.
void InheritHandles(uint16_t child_psp, uint16_t parent_psp);
void CloseProcessHandles(uint16_t psp);


// ---------------------------------------------------------------------------
// Files, drives and the console, between the file module and the others.
// ---------------------------------------------------------------------------

// The root process's handles: 0-2 CON (one shared entry), 3 AUX, 4 PRN; the
// handle count (PSP:32h) and table pointer (PSP:34h) point at PSP:18h.
void InitStandardHandles(uint16_t psp);

// The CON device's data path (dos_console.cpp): output to the screen, input as
// a cooked line. Each returns the bytes moved.
int ConsoleWrite(const uint8_t* p, int n);
int ConsoleRead(uint8_t* p, int max);

// The drive that holds the programs' own directory ('P' unless that letter is
// taken by a setting), and its root as DOS text (P:\ ); 0 and "" when no
// program directory is set.
char ProgramDriveLetter();
std::string ProgramDrivePath();

// The host folder of a DOS directory ("" = the current directory of the
// current drive), confined to its drive; false when it does not resolve.
bool HostFolderOf(const std::string& dos_dir, std::string* host);

// A host file in the root folder of drive `letter` ('A'..'Z'), opened for
// appending as DOS reaches its own files: a plain file the drive's listing
// shows (through a link only when it stays inside the drive), or a new one
// made there; never a folder, FIFO or device, never a link out of the drive,
// and the open never blocks. The descriptor (close-on-exec), or -1 with errno:
// EEXIST when something DOS never shows holds the name, EISDIR for a folder.
int OpenRootFileToAppend(char letter, const std::string& host_name);

// The disk transfer area (1Ah/2Fh). Until a program sets one it is the current
// PSP's 80h; exec sets the child's and puts the parent's back afterwards.
FarPtr CurrentDta();
void SetDta(FarPtr dta);

// True once after a program was ended by an "abort" answer to INT 24h (exec
// reports termination type 2 for it).
bool TakeCriticalAbort();

}  // namespace pc::dos
