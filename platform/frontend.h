// Front ends and the entry point every executable of the suite shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard.h"

namespace pc {

// Which of the suite's programs an executable starts, and whether it is a
// console program (LIBFORGE, VLXLIB: the tty front end when on a terminal).
struct ProgramStart {
  std::string name;     // DOS name, e.g. "VLX"
  bool console = false;
  // Runs once the settings are checked, before the machine starts (the
  // shipped files go into the program folder): never for --help or a run
  // that stops at its settings.
  void (*prepare)() = nullptr;
};

// Registers a function that adds programs to a fresh machine (each executable
// registers the suite's six; tests add their own). A registrar is kept once
// however often it is added. RegisterPrograms runs them all: Main calls it
// after its Reset; a test that resets the machine itself calls it too.
void AddProgramRegistrar(void (*registrar)());
void RegisterPrograms();

// The whole run: settings from the environment, a fresh machine, the front end
// chosen as documented, the DOS command line from argv, and the program. Returns
// the process exit status: the program's own; 2 when nothing ran (a bad script,
// a setting naming a folder that is not there, no front end that can run); 3
// when the script was used up or the watchdog ended the run. "--help" or "-h"
// alone prints the usage and returns 0. A program that ends leaves the
// non-blank rows of a final text screen on stdout.
//
// The front end is PC_FRONTEND when set; otherwise tty for a console program
// whose stdin and stdout are terminals, else sdl when a display is there
// (DISPLAY or WAYLAND_DISPLAY set and SDL can open video), else headless when
// PC_SCRIPT is set; else nothing runs and stderr says how to get a window or
// run headless.
int Main(int argc, char** argv, const ProgramStart& start);

// The front end in use: "sdl", "headless", "tty", or "" for a bare machine
// (a test's Reset with no front end: nothing answers input polls).
const std::string& FrontEndName();

// Implemented by the tty front end. SetupFrontEnd calls TtyAttach when the
// machine is reset with frontend "tty" (it installs the tty's input poll hook
// and whatever it needs to show the text screen); Main calls TtyDetach when the
// run is over, so the terminal gets its modes back.
void TtyAttach();
void TtyDetach();

// ---------------------------------------------------------------------------
// The headless script.
//
// One step a line; blank lines and lines whose first non-blank character is
// '#' are skipped. Words are case-insensitive.
//   press KEY            KEY: a key name with optional Shift+, Ctrl+, Alt+
//   down KEY / up KEY    one make or break of a plain key
//   type "text"          the keys that type the text; \" and \\ escape
//   move X Y             pointer to picture pixel (X, Y)
//   click B [X Y]        B: left, right, middle
//   dblclick B [X Y]
//   mousedown B / mouseup B
//   wait N               N timer ticks pass (1 to one day of ticks)
//   shot NAME            NAME.png and NAME.raw in PC_SHOTS (NAME: letters,
//                        digits, '-', '_', '.'; no path)
//
// Delivery. Every input poll of the program runs the script on from where it
// stopped, and the first input found is delivered, then the poll returns, so
// the program sees one input per poll. One input is: a press (modifier makes,
// the key's make and break, modifier breaks in reverse order), one character
// of a type, a move, one button edge (a click is a press at one poll and the
// release at the next, so a program that reads the button state sees it
// down), or a down/up. A double click is two clicks with one timer tick
// between them. Key input waits while the keyboard controller still holds
// scan codes of the previous key, and until a poll of the program has found
// no key waiting; a button goes up only after the program has read the mouse
// since it went down.
//
// A wait lets the program run: its polls get no input until N ticks of
// machine time have passed (the program's own waits move the clock; all but
// the last second of a long wait go by a tick a poll). A shot is taken at a
// poll once the program has taken the input delivered last (no key waiting,
// the mouse read since a mouse step; a program that never takes it holds the
// shot back kGracePolls polls at most) and has polled once more since; after
// an input that only changed the shift state, once two keyboard polls since
// have found no key.
//
// The end. Once every step has been delivered the program gets kGracePolls
// more input polls to react to the last input; at the poll after those (at the
// first poll, for a script with no steps at all) the shot `end` is written and
// the run ends: MachineStop{3, "script used up"}.
//
// Watchdog. When kWatchdogMachineMinutes of machine time or
// kWatchdogHostSeconds of host time pass without a step being consumed, the
// shot `end` is written and the run ends: MachineStop{3, "watchdog: no progress"}.
// It is checked at every input poll and every wait of the program; a wait
// step is progress while its ticks pass.
// ---------------------------------------------------------------------------
constexpr int kGracePolls = 200;
constexpr int kWatchdogMachineMinutes = 30;
constexpr int kWatchdogHostSeconds = 60;

// Ticks pass at once (inside a double click); Wait lets the program run.
enum class ScriptOp { KeyDown, KeyUp, Move, ButtonDown, ButtonUp, Ticks, Wait, Shot, Yield };

// A script compiles to a flat list of actions; Yield ends one poll's input.
struct ScriptAction {
  ScriptOp op = ScriptOp::Yield;
  int line = 0;        // script line it came from
  Key key = 0;         // KeyDown / KeyUp
  int x = 0, y = 0;    // Move
  int button = 0;      // ButtonDown / ButtonUp: 0 left, 1 right, 2 middle
  int ticks = 0;       // Ticks, Wait
  std::string name;    // Shot
};

struct Script {
  std::string file;    // as named, for messages
  std::vector<ScriptAction> actions;
};

// Compiles script text. On a bad line returns false with error set to
// "FILE:LINE: what is wrong".
bool ParseScript(const std::string& text, const std::string& file, Script& out,
                 std::string& error);
// Reads and compiles a script file.
bool LoadScript(const std::string& path, Script& out, std::string& error);

// Makes the headless engine run this script from its first action (Reset
// with frontend "headless" loads Config::script this way).
void StartScript(const Script& script);
// The error of the script Reset tried to load ("" when it loaded or there was none).
const std::string& ScriptLoadError();
// The input poll hook of the headless front end (tests call it as a program's poll would).
void ScriptPoll();

// What the engine drives. Tests replace entries to watch the engine work;
// ResetScriptDevices puts the machine's own back.
struct ScriptDevices {
  bool (*key_from_name)(const std::string& name, Key& key, bool& shift);
  bool (*keys_for_char)(char c, Key& key, bool& shift);
  void (*key_event)(Key key, bool down);
  bool (*keyboard_busy)();
  void (*mouse_move)(int x, int y);
  void (*mouse_button)(int button, bool down);
  void (*advance_ticks)(int n);
  uint64_t (*machine_micros)();
  bool (*write_shot)(const std::string& folder, const std::string& name);
  int (*keys_waiting)();   // keys in the BIOS ring
  uint32_t (*mouse_reads)();  // readings of the mouse state so far
};
ScriptDevices& CurrentScriptDevices();
void ResetScriptDevices();

}  // namespace pc
