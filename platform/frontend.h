// Front ends and the entry point every executable of the suite shares.
#pragma once

#include <string>

namespace pc {

// Which of the suite's programs an executable starts, and whether it is a
// console program (LIBFORGE, VLXLIB: the tty front end when on a terminal).
struct ProgramStart {
  std::string name;     // DOS name, e.g. "VLX"
  bool console = false;
};

// Registers a function that adds programs to a fresh machine (each executable
// registers the suite's six; tests add their own). Called again after every Reset.
void AddProgramRegistrar(void (*registrar)());
void RegisterPrograms();

// The whole run: settings from the environment, a fresh machine, the front end
// chosen as documented, the DOS command line from argv, and the program. Returns
// the process exit status (the program's, 2 for a bad script, 3 when the
// script was used up or the watchdog ended the run).
int Main(int argc, char** argv, const ProgramStart& start);

// The front end in use: "sdl", "headless" or "tty".
const std::string& FrontEndName();

// The tty front end for console programs run from a terminal: DOS console
// output goes to stdout as it is written, text rows a program writes straight
// into video memory appear as lines, and keys typed on stdin become key
// events. Detach puts the terminal back as it was.
void TtyAttach();
void TtyDetach();

}  // namespace pc
