// The headless front end: a script compiled up front into input actions, fed
// to the program one input per poll, with the end rule and the watchdog that
// keep every run finite.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "frontend.h"
#include "keyboard.h"
#include "mouse.h"
#include "pc.h"
#include "private/frontend_parts.h"
#include "timer.h"
#include "video.h"

namespace pc {
namespace {

// Set-1 make codes of the modifiers the script's prefixes stand for.
constexpr Key kKeyShift = 0x2A;
constexpr Key kKeyCtrl = 0x1D;
constexpr Key kKeyAlt = 0x38;
constexpr Key kKeyRightShift = 0x36;

// A key that only changes the shift state: nothing goes into the buffer.
bool IsModifier(Key k) { return k == kKeyShift || k == kKeyRightShift || k == kKeyCtrl || k == kKeyAlt; }

constexpr int kMaxWaitTicks = 1573040;  // one day of ticks
constexpr int kMaxCoordinate = 32767;
// A wait step's last second runs at the pace of the program's own waits.
constexpr uint64_t kTicksHurriedTo = 18;

ScriptDevices MachineDevices() {
  return ScriptDevices{KeyFromName, KeysForChar, KeyEvent,       KeyboardBusy, MouseHostMove,
                       MouseHostButton, AdvanceTicks, MachineMicros, WriteShot, KeyBufferCount, MouseReads};
}

ScriptDevices g_devices = MachineDevices();

// ----- parsing -------------------------------------------------------------

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && Lower(s.substr(0, n)) == Lower(prefix);
}

// Splits at blanks and tabs.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseButton(const std::string& s, int& button) {
  std::string w = Lower(s);
  if (w == "left") button = 0;
  else if (w == "right") button = 1;
  else if (w == "middle") button = 2;
  else return false;
  return true;
}

bool ValidShotName(const std::string& s) {
  if (s.empty() || s.size() > 64 || s == "." || s == "..") return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

struct Parser {
  Script* script = nullptr;
  int line = 0;
  std::string error;

  bool Fail(const std::string& what) {
    error = script->file + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  void Add(ScriptAction a) {
    a.line = line;
    script->actions.push_back(std::move(a));
  }
  void AddKey(Key key, bool down) {
    ScriptAction a;
    a.op = down ? ScriptOp::KeyDown : ScriptOp::KeyUp;
    a.key = key;
    Add(a);
  }
  void AddYield() { Add(ScriptAction{}); }
  void AddButton(int button, bool down) {
    ScriptAction a;
    a.op = down ? ScriptOp::ButtonDown : ScriptOp::ButtonUp;
    a.button = button;
    Add(a);
  }
  void AddMove(int x, int y) {
    ScriptAction a;
    a.op = ScriptOp::Move;
    a.x = x;
    a.y = y;
    Add(a);
  }
  void AddTicks(int n) {
    ScriptAction a;
    a.op = ScriptOp::Ticks;
    a.ticks = n;
    Add(a);
  }

  // Modifier makes, the key, modifier breaks in reverse: one poll's input.
  void AddChord(Key key, bool shift, bool ctrl, bool alt) {
    Key mods[3];
    int n = 0;
    if (shift) mods[n++] = kKeyShift;
    if (ctrl) mods[n++] = kKeyCtrl;
    if (alt) mods[n++] = kKeyAlt;
    for (int i = 0; i < n; ++i) AddKey(mods[i], true);
    AddKey(key, true);
    AddKey(key, false);
    for (int i = n - 1; i >= 0; --i) AddKey(mods[i], false);
    AddYield();
  }

  bool KeyName(const std::string& arg, bool allow_modifiers, Key& key, bool& shift, bool& ctrl,
               bool& alt) {
    std::string rest = arg;
    shift = ctrl = alt = false;
    // A prefix only counts when a key name follows it, so "Ctrl++" is Ctrl with '+'.
    for (;;) {
      if (rest.size() > 6 && StartsWithNoCase(rest, "shift+")) {
        shift = true;
        rest = rest.substr(6);
      } else if (rest.size() > 5 && StartsWithNoCase(rest, "ctrl+")) {
        ctrl = true;
        rest = rest.substr(5);
      } else if (rest.size() > 4 && StartsWithNoCase(rest, "alt+")) {
        alt = true;
        rest = rest.substr(4);
      } else {
        break;
      }
    }
    if (!allow_modifiers && (shift || ctrl || alt))
      return Fail("'" + arg + "': down and up take one key without Shift+, Ctrl+ or Alt+");
    bool needs_shift = false;
    if (!g_devices.key_from_name(rest, key, needs_shift)) return Fail("unknown key '" + rest + "'");
    if (needs_shift && !allow_modifiers)
      return Fail("'" + arg + "' is typed with Shift: use down Shift and the unshifted key");
    shift = shift || needs_shift;
    return true;
  }

  // `type "text"`: the quoted argument with \" and \\ escapes, nothing after it.
  bool Quoted(const std::string& s, std::string& out) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size() || s[i] != '"') return Fail("type needs a quoted text: type \"text\"");
    ++i;
    for (;; ++i) {
      if (i >= s.size()) return Fail("the text has no closing quote");
      char c = s[i];
      if (c == '"') break;
      if (c == '\\') {
        if (i + 1 >= s.size() || (s[i + 1] != '"' && s[i + 1] != '\\'))
          return Fail("only \\\" and \\\\ are escapes in a text");
        c = s[++i];
      }
      out += c;
    }
    for (++i; i < s.size(); ++i)
      if (s[i] != ' ' && s[i] != '\t') return Fail("unexpected text after the closing quote");
    return true;
  }

  bool Coordinates(const std::vector<std::string>& w, size_t at, int& x, int& y) {
    if (!ParseInt(w[at], 0, kMaxCoordinate, x) || !ParseInt(w[at + 1], 0, kMaxCoordinate, y))
      return Fail("X and Y must be whole numbers from 0 to " + std::to_string(kMaxCoordinate));
    return true;
  }

  bool Click(const std::vector<std::string>& w, bool twice) {
    if (w.size() != 2 && w.size() != 4) return Fail(w[0] + " takes a button and optionally X Y");
    int button;
    if (!ParseButton(w[1], button)) return Fail("unknown button '" + w[1] + "' (left, right, middle)");
    int x = 0, y = 0;
    if (w.size() == 4) {
      if (!Coordinates(w, 2, x, y)) return false;
      AddMove(x, y);
    }
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
      if (i == 1) AddTicks(1);
      AddButton(button, true);
      AddYield();
      AddButton(button, false);
      AddYield();
    }
    return true;
  }

  bool Line(const std::string& raw) {
    std::string text = raw;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::vector<std::string> w = Words(text);
    if (w.empty() || w[0][0] == '#') return true;
    std::string op = Lower(w[0]);
    Key key;
    bool shift, ctrl, alt;
    if (op == "press") {
      if (w.size() != 2) return Fail("press takes one key");
      if (!KeyName(w[1], true, key, shift, ctrl, alt)) return false;
      AddChord(key, shift, ctrl, alt);
    } else if (op == "down" || op == "up") {
      if (w.size() != 2) return Fail(op + " takes one key");
      if (!KeyName(w[1], false, key, shift, ctrl, alt)) return false;
      AddKey(key, op == "down");
      AddYield();
    } else if (op == "type") {
      std::string s;
      size_t at = text.find_first_not_of(" \t");
      if (!Quoted(text.substr(at + w[0].size()), s)) return false;
      for (char c : s) {
        if (!g_devices.keys_for_char(c, key, shift)) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
          return Fail(std::string("no key types the character ") + buf + "h");
        }
        AddChord(key, shift, false, false);
      }
    } else if (op == "move") {
      int x, y;
      if (w.size() != 3) return Fail("move takes X Y");
      if (!Coordinates(w, 1, x, y)) return false;
      AddMove(x, y);
      AddYield();
    } else if (op == "click" || op == "dblclick") {
      return Click(w, op == "dblclick");
    } else if (op == "mousedown" || op == "mouseup") {
      int button;
      if (w.size() != 2) return Fail(op + " takes a button");
      if (!ParseButton(w[1], button)) return Fail("unknown button '" + w[1] + "' (left, right, middle)");
      AddButton(button, op == "mousedown");
      AddYield();
    } else if (op == "wait") {
      int n;
      if (w.size() != 2 || !ParseInt(w[1], 1, kMaxWaitTicks, n))
        return Fail("wait takes a number of ticks from 1 to " + std::to_string(kMaxWaitTicks));
      ScriptAction a;
      a.op = ScriptOp::Wait;
      a.ticks = n;
      Add(a);
    } else if (op == "shot") {
      if (w.size() != 2 || !ValidShotName(w[1]))
        return Fail("shot takes a file name of letters, digits, '-', '_' and '.'");
      ScriptAction a;
      a.op = ScriptOp::Shot;
      a.name = w[1];
      Add(a);
    } else {
      return Fail("unknown step '" + w[0] + "'");
    }
    return true;
  }
};

// ----- running -------------------------------------------------------------

using HostClock = std::chrono::steady_clock;

// Machine time, in microseconds, of the start of tick boundary n, as the
// clock counts it (65536 PIT clocks a tick).
constexpr uint64_t kPitClocks = uint64_t(kPitHz);
constexpr uint64_t kTickClockMicros = 65536ull * 1000000ull;
uint64_t TickBoundaryMicros(uint64_t n) {
  return uint64_t((unsigned __int128)n * kTickClockMicros / kPitClocks);
}
uint64_t TicksAt(uint64_t micros) {
  return uint64_t((unsigned __int128)micros * kPitClocks / kTickClockMicros);
}

struct Engine {
  Script script;
  size_t next = 0;                // next action
  bool consumed_any = false;      // a step has been taken since the start
  int grace_polls = 0;            // polls since the script ran out
  uint64_t progress_us = 0;       // machine time of the last step taken
  HostClock::time_point progress_host;
  bool running = false;
  bool busy = false;              // a step is being carried out
  bool told_empty = true;         // a keyboard poll found no key waiting since the last key went in
  // The poll before this one: a keyboard poll when no mouse reading followed it.
  bool polled = false;
  uint32_t reads_at_poll = 0;     // mouse readings at that poll
  bool empty_at_poll = false;     // no key was waiting at it
  int untold_polls = 0;           // polls a step has waited for a keyboard poll to find no key
  bool waiting = false;           // a wait step runs until ...
  uint64_t wait_end_us = 0;       // ... this machine time
  // What the next input step and a shot wait for: the program has taken the
  // input delivered last (keys read, a mouse step seen); a shot also waits
  // for one poll more.
  bool mouse_pending = false;     // a mouse step went in ...
  uint32_t reads_at_mouse = 0;    // ... when the program had read the mouse this often
  bool taken_seen = false;        // a poll found the last input taken
  bool modifiers_only = false;    // the last input changed only the shift state
  int empty_polls = 0;            // keyboard polls that found no key since it was taken
  int untaken_polls = 0;          // polls that found the last input not yet taken
  std::string load_error;
  IdleHookFn chained_idle = nullptr;
};

Engine g_engine;

void Progress() {
  g_engine.consumed_any = true;
  g_engine.progress_us = g_devices.machine_micros();
  g_engine.progress_host = HostClock::now();
}

std::string ShotFolder() {
  const std::string& f = CurrentConfig().shots;
  return f.empty() ? std::string(".") : f;
}

void Shot(const std::string& name, int line) {
  if (g_devices.write_shot(ShotFolder(), name)) return;
  std::string where = line ? g_engine.script.file + ":" + std::to_string(line) + ": " : "";
  std::fprintf(stderr, "%scannot write the shot %s in %s\n", where.c_str(), name.c_str(),
               ShotFolder().c_str());
}

[[noreturn]] void EndRun(const char* why) {
  g_engine.running = false;
  Shot("end", 0);
  throw MachineStop{3, why};
}

void CheckWatchdog() {
  if (!g_engine.running || g_engine.busy) return;
  uint64_t now = g_devices.machine_micros();
  // A wait step is progress while its time runs; once over, it is the mark
  // the program's next step is measured from.
  if (g_engine.waiting) {
    if (now < g_engine.wait_end_us) {
      g_engine.progress_host = HostClock::now();
      return;
    }
    if (g_engine.progress_us < g_engine.wait_end_us) g_engine.progress_us = g_engine.wait_end_us;
  }
  bool machine = now > g_engine.progress_us &&
                 now - g_engine.progress_us > uint64_t(kWatchdogMachineMinutes) * 60 * 1000000;
  bool host = HostClock::now() - g_engine.progress_host > std::chrono::seconds(kWatchdogHostSeconds);
  if (machine || host) EndRun("watchdog: no progress");
}

void Execute(const ScriptAction& a) {
  switch (a.op) {
    case ScriptOp::KeyDown: g_devices.key_event(a.key, true); break;
    case ScriptOp::KeyUp: g_devices.key_event(a.key, false); break;
    case ScriptOp::Move: g_devices.mouse_move(a.x, a.y); break;
    case ScriptOp::ButtonDown: g_devices.mouse_button(a.button, true); break;
    case ScriptOp::ButtonUp: g_devices.mouse_button(a.button, false); break;
    case ScriptOp::Ticks: g_devices.advance_ticks(a.ticks); break;
    case ScriptOp::Shot: Shot(a.name, a.line); break;
    case ScriptOp::Wait:
    case ScriptOp::Yield: break;
  }
}

void HeadlessIdle(IdleKind kind) {
  if (g_engine.chained_idle) g_engine.chained_idle(kind);
  CheckWatchdog();
}

// The wait step in progress: false while its ticks have not all passed. The
// program's own waits move the clock; a long wait is hurried on by a tick a
// poll until its last second, so that a day of ticks takes no day of polls
// and the program still sees every tick and the time before the next step.
bool WaitOver() {
  if (!g_engine.waiting) return true;
  uint64_t now = g_devices.machine_micros();
  if (now >= g_engine.wait_end_us) {
    g_engine.waiting = false;
    Progress();
    return true;
  }
  if (TicksAt(g_engine.wait_end_us) > TicksAt(now) + kTicksHurriedTo) g_devices.advance_ticks(1);
  return false;
}

void StartWait(int ticks) {
  uint64_t now = g_devices.machine_micros();
  // One past the boundary's microsecond, so the tick is counted when the
  // wait is over.
  g_engine.wait_end_us = TickBoundaryMicros(TicksAt(now) + uint64_t(ticks)) + 1;
  g_engine.waiting = true;
  Progress();
}

bool KeysWaiting() {
  return g_devices.keyboard_busy() || (g_devices.keys_waiting && g_devices.keys_waiting() > 0);
}

// Whether the program has taken the input delivered last: its keys read
// from the buffer and, after a mouse step, the mouse read `reads` times
// since. A program that never takes an input (it does not read the mouse)
// is waited for only kGracePolls polls.
bool LastInputTaken(uint32_t reads) {
  bool mouse = g_engine.mouse_pending && g_devices.mouse_reads &&
               g_devices.mouse_reads() - g_engine.reads_at_mouse < reads;
  return !(KeysWaiting() || mouse) || ++g_engine.untaken_polls > kGracePolls;
}

// Whether a shot may be taken at this poll: the program has seen the last
// input and polled once more. The program's own keys count too (VLX puts an
// Esc into the buffer as it starts): a poll that finds one waiting starts the
// count again, or a shot taken as the program starts would come while it is
// still acting on that key. A step that only holds or lets go of Shift, Ctrl
// or Alt is taken as it goes in, and the program looks at the shift state
// later in its turn (VLX shows its menu bar for a held Alt): the shot waits
// until the program has come round to the keyboard twice more and found
// nothing there (kGracePolls polls at most).
bool Settled() {
  if (!LastInputTaken(1)) {
    g_engine.taken_seen = false;
    return false;
  }
  if (!g_engine.taken_seen) {
    g_engine.taken_seen = true;
    g_engine.empty_polls = 0;
    g_engine.untaken_polls = 0;
    return false;
  }
  return !g_engine.modifiers_only || g_engine.empty_polls >= 2 || ++g_engine.untaken_polls > kGracePolls;
}

void Delivered(bool mouse, bool modifiers_only) {
  g_engine.modifiers_only = modifiers_only;
  g_engine.taken_seen = false;
  g_engine.untaken_polls = 0;
  if (mouse) {
    g_engine.mouse_pending = true;
    g_engine.reads_at_mouse = g_devices.mouse_reads ? g_devices.mouse_reads() : 0;
  }
}

}  // namespace

bool ParseScript(const std::string& text, const std::string& file, Script& out, std::string& error) {
  out.file = file;
  out.actions.clear();
  Parser p;
  p.script = &out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    ++p.line;
    if (!p.Line(line)) {
      error = p.error;
      out.actions.clear();
      return false;
    }
  }
  return true;
}

bool LoadScript(const std::string& path, Script& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": cannot read the script: " + std::strerror(errno);
    return false;
  }
  std::ostringstream all;
  all << f.rdbuf();
  return ParseScript(all.str(), path, out, error);
}

void StartScript(const Script& script) {
  IdleHookFn chained = g_engine.chained_idle;
  std::string load_error = g_engine.load_error;
  g_engine = Engine{};
  g_engine.chained_idle = chained;
  g_engine.load_error = load_error;
  g_engine.script = script;
  g_engine.progress_us = g_devices.machine_micros();
  g_engine.progress_host = HostClock::now();
  g_engine.running = true;
}

const std::string& ScriptLoadError() { return g_engine.load_error; }

void ScriptPoll() {
  // A poll from inside a step (a timer hook that reads the keyboard while a
  // tick of a double click passes) gets nothing: the step in progress comes first.
  if (!g_engine.running || g_engine.busy) return;
  const auto& actions = g_engine.script.actions;
  CheckWatchdog();
  // A mouse reading counts itself after its poll: when none followed the last
  // poll, that poll was the keyboard's (or another device's), and its answer
  // told the program whether a key was waiting.
  uint32_t reads = g_devices.mouse_reads ? g_devices.mouse_reads() : 0;
  if (g_engine.polled && reads == g_engine.reads_at_poll && g_engine.empty_at_poll) {
    g_engine.told_empty = true;
    ++g_engine.empty_polls;
  }
  g_engine.polled = true;
  g_engine.reads_at_poll = reads;
  g_engine.empty_at_poll = !KeysWaiting();
  for (;;) {
    if (!WaitOver()) return;
    if (g_engine.next >= actions.size()) {
      if (!g_engine.consumed_any || ++g_engine.grace_polls > kGracePolls) EndRun("script used up");
      return;
    }
    const ScriptAction& step = actions[g_engine.next];
    if (step.op == ScriptOp::Wait) {
      ++g_engine.next;
      StartWait(step.ticks);
      continue;
    }
    if (step.op == ScriptOp::Shot) {
      if (!Settled()) return;
      ++g_engine.next;
      Shot(step.name, step.line);
      Progress();
      continue;
    }
    break;
  }
  bool keys = false, mouse = false, lets_go = true, modifiers_only = true;
  for (size_t i = g_engine.next; i < actions.size() && actions[i].op != ScriptOp::Yield; ++i) {
    ScriptOp op = actions[i].op;
    if (op == ScriptOp::KeyDown || op == ScriptOp::KeyUp) {
      keys = true;
      modifiers_only = modifiers_only && IsModifier(actions[i].key);
    }
    if (op == ScriptOp::Move || op == ScriptOp::ButtonDown || op == ScriptOp::ButtonUp) mouse = true;
    if (op != ScriptOp::ButtonUp) lets_go = false;
  }
  // An input step goes in only once the program has taken the one before.
  // After a mouse step the program must have read the mouse twice: it saw
  // the step and came back to find it as it was, as a hand rests where it
  // stops. Only a button let go follows the first reading, as a click is
  // quick. So a tool that reads the mouse and then the keyboard at each
  // turn, or reads the mouse again as it starts a drag, sees every position
  // of a drag from where the button went down, and the button let go before
  // the key after it.
  if ((keys || mouse) && !LastInputTaken(lets_go ? 1 : 2)) {
    return;
  }
  // Hold key input back while the controller still has codes of the last key,
  // so nothing is lost to an overrun.
  if (keys && KeysWaiting()) {
    g_engine.told_empty = false;
    return;
  }
  // After a key, the next step comes only once the program has been told, at
  // a poll of its own, that no key is waiting: a loop that empties the
  // keyboard ("while a key is there, read it") then ends instead of
  // swallowing the rest of the script, and a turn that reads the keyboard
  // and then the mouse acts on the key before a button after it.
  // A program that reads only the mouse is waited for kGracePolls polls.
  if (!g_engine.told_empty && ++g_engine.untold_polls <= kGracePolls) return;
  // A step can unwind (a program's timer hook ends the program during the
  // tick of a double click); the engine must not stay busy, or no poll would
  // get input again and the watchdog, which keeps away from busy steps,
  // would never fire.
  struct Busy {
    Busy() { g_engine.busy = true; }
    ~Busy() { g_engine.busy = false; }
  } busy;
  while (g_engine.next < actions.size()) {
    const ScriptAction& a = actions[g_engine.next++];
    if (a.op == ScriptOp::Yield) break;
    Execute(a);
  }
  if (keys) g_engine.told_empty = g_engine.empty_at_poll = false;
  g_engine.untold_polls = 0;
  Delivered(mouse, keys && !mouse && modifiers_only);
  Progress();
}

ScriptDevices& CurrentScriptDevices() { return g_devices; }
void ResetScriptDevices() { g_devices = MachineDevices(); }

void DetachHeadless() { g_engine = Engine{}; }

// Called by SetupFrontEnd for a headless machine: load the configured script
// (or none: an empty one) and take the input polls and waits.
void AttachHeadless(const Config& c) {
  g_engine = Engine{};
  Script script;
  script.file = c.script;
  if (!c.script.empty() && !LoadScript(c.script, script, g_engine.load_error)) script.actions.clear();
  StartScript(script);
  if (!g_engine.load_error.empty()) g_engine.running = false;
  SetInputPollHook(ScriptPoll);
  g_engine.chained_idle = CurrentIdleHook();
  SetIdleHook(HeadlessIdle);
}

}  // namespace pc
