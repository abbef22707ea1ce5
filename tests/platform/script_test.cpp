// The headless script: what each line compiles to, which lines are refused
// and where, and how the engine hands input to a polling program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend.h"
#include "pc.h"
#include "timer.h"

namespace {

// What the engine did, one word per call: D2A / U2A key make / break,
// M5,6 move, B0 / R0 button down / release, T3 ticks, S:name shot.
std::vector<std::string> g_log;
uint64_t g_micros = 0;
bool g_busy = false;

void Record(const std::string& s) { g_log.push_back(s); }
std::string Hex(pc::Key k) {
  char b[8];
  std::snprintf(b, sizeof b, "%X", unsigned(k));
  return b;
}

// The keyboard's own key names are used; the rest of the machine is watched.
uint32_t g_mouse_reads = 0;  // how often the "program" read the mouse

void InstallFakes() {
  pc::ScriptDevices& d = pc::CurrentScriptDevices();
  d.key_event = [](pc::Key k, bool down) { Record((down ? "D" : "U") + Hex(k)); };
  d.keyboard_busy = [] { return g_busy; };
  d.mouse_move = [](int x, int y) { Record("M" + std::to_string(x) + "," + std::to_string(y)); };
  d.mouse_button = [](int b, bool down) { Record((down ? "B" : "R") + std::to_string(b)); };
  d.advance_ticks = [](int n) {
    // To the start of the n-th tick from here, as the clock counts ticks.
    uint64_t tick = g_micros * 1193182 / 65536000000 + uint64_t(n);
    g_micros = (tick * 65536000000 + 1193181) / 1193182;
    Record("T" + std::to_string(n));
  };
  d.machine_micros = [] { return g_micros; };
  d.mouse_reads = [] { return g_mouse_reads; };
  d.write_shot = [](const std::string&, const std::string& name) {
    Record("S:" + name);
    return true;
  };
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& w : v) s += (s.empty() ? "" : " ") + w;
  return s;
}

// The compiled actions in the log's words, Y for the end of one poll's input.
std::string Compiled(const pc::Script& s) {
  std::vector<std::string> out;
  for (const auto& a : s.actions) {
    switch (a.op) {
      case pc::ScriptOp::KeyDown: out.push_back("D" + Hex(a.key)); break;
      case pc::ScriptOp::KeyUp: out.push_back("U" + Hex(a.key)); break;
      case pc::ScriptOp::Move: out.push_back("M" + std::to_string(a.x) + "," + std::to_string(a.y)); break;
      case pc::ScriptOp::ButtonDown: out.push_back("B" + std::to_string(a.button)); break;
      case pc::ScriptOp::ButtonUp: out.push_back("R" + std::to_string(a.button)); break;
      case pc::ScriptOp::Ticks: out.push_back("T" + std::to_string(a.ticks)); break;
      case pc::ScriptOp::Wait: out.push_back("W" + std::to_string(a.ticks)); break;
      case pc::ScriptOp::Shot: out.push_back("S:" + a.name); break;
      case pc::ScriptOp::Yield: out.push_back("Y"); break;
    }
  }
  return Join(out);
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Reset();
    InstallFakes();
    g_log.clear();
    g_micros = 0;
    g_busy = false;
  }
  // The fakes must not outlive the test: later tests run the real machine.
  void TearDown() override { pc::ResetScriptDevices(); }
  pc::Script Parse(const std::string& text) {
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::ParseScript(text, "t.scr", s, error)) << error;
    return s;
  }
  // Polls once and returns what that poll delivered.
  std::string Poll() {
    g_log.clear();
    pc::ScriptPoll();
    return Join(g_log);
  }
};

TEST_F(ScriptTest, StepsCompileToOnePollsInputEach) {
  struct Case {
    const char* line;
    const char* actions;
  } cases[] = {
      {"press A", "D1E U1E Y"},
      {"PRESS enter", "D1C U1C Y"},
      // Modifiers go down in a fixed order and come up in reverse.
      {"press Alt+Ctrl+Shift+A", "D2A D1D D38 D1E U1E U38 U1D U2A Y"},
      {"press !", "D2A D2 U2 U2A Y"},          // shifted punctuation brings its Shift
      {"press Shift+!", "D2A D2 U2 U2A Y"},    // and a second Shift is not added
      {"press +", "D2A DD UD U2A Y"},          // '+' is a key, not a prefix
      {"press Ctrl++", "D2A D1D DD UD U1D U2A Y"},
      {"press Up", "D148 U148 Y"},
      {"down Shift", "D2A Y"},
      {"up A", "U1E Y"},
      {"type \"aB\"", "D1E U1E Y D2A D30 U30 U2A Y"},
      {"type \"\\\"\\\\\"", "D2A D28 U28 U2A Y D2B U2B Y"},
      {"type \"a b\"", "D1E U1E Y D39 U39 Y D30 U30 Y"},
      {"type \"\"", ""},
      {"move 639 479", "M639,479 Y"},
      {"click left", "B0 Y R0 Y"},
      {"click Right 10 20", "M10,20 B1 Y R1 Y"},
      {"dblclick middle 3 4", "M3,4 B2 Y R2 Y T1 B2 Y R2 Y"},
      {"mousedown left", "B0 Y"},
      {"mouseup right", "R1 Y"},
      {"wait 18", "W18"},
      {"shot menu-1_a.b", "S:menu-1_a.b"},
      {"  # a comment", ""},
      {"", ""},
      {"press A\r", "D1E U1E Y"},
  };
  for (const auto& c : cases) EXPECT_EQ(Compiled(Parse(c.line)), c.actions) << c.line;
}

TEST_F(ScriptTest, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* line;
    const char* what;
  } cases[] = {
      {"jump 3", "unknown step"},
      {"press", "press takes one key"},
      {"press A B", "press takes one key"},
      {"press Hyper", "unknown key 'Hyper'"},
      {"press Ctrl+", "unknown key 'Ctrl+'"},
      {"down Shift+A", "without Shift+"},
      {"up !", "typed with Shift"},
      {"type abc", "quoted text"},
      {"type \"abc", "no closing quote"},
      {"type \"a\" b", "after the closing quote"},
      {"type \"\\n\"", "escapes"},
      {"type \"\xE9\"", "no key types the character E9"},
      {"move 1", "move takes X Y"},
      {"move -1 5", "whole numbers"},
      {"move 1 99999", "whole numbers"},
      {"click", "takes a button"},
      {"click left 1", "takes a button"},
      {"click up", "unknown button 'up'"},
      {"dblclick left x 2", "whole numbers"},
      {"mousedown", "takes a button"},
      {"wait", "wait takes"},
      {"wait 0", "wait takes"},
      {"wait 2x", "wait takes"},
      {"wait 99999999", "wait takes"},
      {"shot", "shot takes"},
      {"shot ../x", "shot takes"},
      {"shot a/b", "shot takes"},
      {"shot ..", "shot takes"},
  };
  for (const auto& c : cases) {
    pc::Script s;
    std::string error;
    std::string text = "# start\n\npress A\n" + std::string(c.line) + "\npress B\n";
    EXPECT_FALSE(pc::ParseScript(text, "dir/t.scr", s, error)) << c.line;
    EXPECT_EQ(error.rfind("dir/t.scr:4: ", 0), 0u) << c.line << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << c.line << " -> " << error;
    EXPECT_TRUE(s.actions.empty()) << c.line;
  }
}

TEST_F(ScriptTest, EachPollDeliversOneInputAndShotsWaitForItToBeTaken) {
  pc::StartScript(Parse("press Shift+A\nshot s1\ntype \"ab\"\nclick left 5 6\nshot s2\n"));
  EXPECT_EQ(Poll(), "D2A D1E U1E U2A");
  EXPECT_EQ(Poll(), "");  // the program took the key at that poll; this is its poll after
  // No mouse reading followed that poll: it told the program no key was
  // waiting, and the next key may come.
  EXPECT_EQ(Poll(), "S:s1 D1E U1E");
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(Poll(), "D30 U30");
  EXPECT_EQ(Poll(), "");  // a click after a key waits for that poll too
  EXPECT_EQ(Poll(), "M5,6 B0");
  ++g_mouse_reads;  // the program reads the mouse and sees the button down
  EXPECT_EQ(Poll(), "R0");
  EXPECT_EQ(Poll(), "");  // the release is not read yet
  EXPECT_EQ(Poll(), "");
  ++g_mouse_reads;
  EXPECT_EQ(Poll(), "");  // the poll that finds it taken ...
  EXPECT_EQ(Poll(), "S:s2");  // ... and the one after it
  EXPECT_EQ(Poll(), "");
}

// Holding Alt puts nothing into the buffer: the program looks at the shift
// state later in its turn, so the shot waits until the program has come round
// to the keyboard twice more and found nothing (a mouse reading after a poll
// marks that poll as the mouse's).
TEST_F(ScriptTest, AShotAfterAHeldModifierWaitsForTheProgramsNextTurns) {
  pc::StartScript(Parse("down Alt\nshot bar\n"));
  EXPECT_EQ(Poll(), "D38");
  EXPECT_EQ(Poll(), "") << "a keyboard poll: the Alt is taken";
  ++g_mouse_reads;
  EXPECT_EQ(Poll(), "") << "a mouse reading: the poll before it was the keyboard's (one)";
  ++g_mouse_reads;
  EXPECT_EQ(Poll(), "") << "the program reads the mouse again on its way";
  EXPECT_EQ(Poll(), "") << "its keyboard poll of the next turn";
  EXPECT_EQ(Poll(), "S:bar") << "two keyboard polls found nothing";
}

TEST_F(ScriptTest, AShotWaitsForAKeyTheProgramPutsInItselfAsItStarts) {
  // A first poll finds nothing waiting; then the program puts a key into its
  // own buffer and acts on it: the shot comes a poll after the key is taken.
  static int waiting = 0;
  waiting = 0;
  pc::CurrentScriptDevices().keys_waiting = [] { return waiting; };
  pc::StartScript(Parse("shot start\n"));
  EXPECT_EQ(Poll(), "");
  waiting = 1;
  EXPECT_EQ(Poll(), "");
  waiting = 0;
  EXPECT_EQ(Poll(), "") << "the poll that finds the key taken";
  EXPECT_EQ(Poll(), "S:start");
}

TEST_F(ScriptTest, AWaitLetsTheProgramPollUntilItsTicksHavePassed) {
  // The program's own waits move the clock; the engine only watches it.
  pc::StartScript(Parse("press A\nwait 3\nshot s\npress B\n"));
  EXPECT_EQ(Poll(), "D1E U1E");
  g_micros = 1000;  // inside tick 0: three boundaries from here end at tick 3
  int polls = 0;
  std::string got;
  while (got.empty() && polls < 1000) {
    g_micros += 3433;  // one of the clock's small steps
    got = Poll();
    ++polls;
  }
  // The key after it had its empty keyboard poll during the wait.
  EXPECT_EQ(got, "S:s D30 U30");
  EXPECT_GE(g_micros, 3u * 54925u);
  EXPECT_LT(g_micros, 3u * 54925u + 2 * 3433u) << "the shot comes as soon as the ticks have passed";
  EXPECT_GT(polls, 40) << "the program polled all the while";
}

TEST_F(ScriptTest, ALongWaitIsHurriedByATickAPollUntilItsLastSecond) {
  pc::StartScript(Parse("wait 100\npress A\n"));
  int hurried = 0;
  for (int i = 0; i < 200; ++i) {
    std::string got = Poll();
    if (got == "T1") ++hurried;
  }
  EXPECT_EQ(hurried, 100 - 18) << "the last second is left to the program's own pace";
  g_micros += 18 * 54925 + 100;
  EXPECT_EQ(Poll(), "D1E U1E");
}

TEST_F(ScriptTest, AKeyWaitsWhileKeysAreInTheBufferAndUntilAPollFindsNone) {
  // A loop that empties the keyboard must end instead of swallowing the script.
  static int waiting = 0;
  pc::CurrentScriptDevices().keys_waiting = [] { return waiting; };
  pc::StartScript(Parse("press A\npress B\npress C\n"));
  EXPECT_EQ(Poll(), "D1E U1E");
  waiting = 1;
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(Poll(), "");
  waiting = 0;
  EXPECT_EQ(Poll(), "");  // the flush loop is told "no key" and ends
  EXPECT_EQ(Poll(), "D30 U30");
}

TEST_F(ScriptTest, AButtonGoesUpOnlyAfterTheProgramHasReadTheMouse) {
  // A click delivered at a keyboard poll must not be let go before the
  // program's next mouse reading sees it down.
  pc::StartScript(Parse("click left\npress A\n"));
  EXPECT_EQ(Poll(), "B0");
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(Poll(), "");
  ++g_mouse_reads;
  EXPECT_EQ(Poll(), "R0");
}

TEST_F(ScriptTest, KeysWaitWhileTheControllerIsBusyAndSoDoesTheMouseAfterThem) {
  pc::StartScript(Parse("press A\npress B\nclick left\nmove 3 4\n"));
  EXPECT_EQ(Poll(), "D1E U1E");
  g_busy = true;
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(Poll(), "");
  g_busy = false;
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(Poll(), "D30 U30");
  g_busy = true;
  EXPECT_EQ(Poll(), "") << "the key is not taken yet";
  g_busy = false;
  EXPECT_EQ(Poll(), "") << "the poll that finds no key";
  EXPECT_EQ(Poll(), "B0");
  ++g_mouse_reads;
  EXPECT_EQ(Poll(), "R0");
}

TEST_F(ScriptTest, EachInputStepWaitsUntilTheProgramHasTakenTheOneBefore) {
  // A tool that reads the mouse and then the keyboard at each turn: every
  // position of a drag, the button held before it and a key before the click
  // after it are each seen by a reading of their own.
  static int waiting = 0;
  waiting = 0;
  pc::CurrentScriptDevices().keys_waiting = [] { return waiting; };
  pc::StartScript(Parse("move 1 2\nmousedown left\nmove 5 6\nmouseup left\npress A\nmove 7 8\npress B\n"));
  struct Step {
    int reads;        // mouse readings by the program before this poll
    int keys;         // keys in the buffer at this poll
    const char* got;  // what the poll delivers
  } steps[] = {
      {0, 0, "M1,2"},
      {1, 0, ""},  // seen once: the program acts on it
      {1, 0, "B0"},  // and has come back to the mouse
      {0, 0, ""},  // the keyboard poll of the same turn
      {1, 0, ""},
      {1, 0, "M5,6"},
      {1, 0, "R0"},  // a release needs one reading only: a click is quick
      {1, 0, ""},  // a key after a mouse step waits for its readings too
      {1, 0, "D1E U1E"},
      {0, 1, ""},  // the key is in the buffer, not yet read
      {1, 1, ""},
      {0, 0, ""},  // taken: this poll tells the program no key is waiting
      {0, 0, "M7,8"},
      {1, 0, ""},
      {1, 0, "D30 U30"},
  };
  int i = 0;
  for (const Step& st : steps) {
    g_mouse_reads += uint32_t(st.reads);
    waiting = st.keys;
    EXPECT_EQ(Poll(), st.got) << "poll " << i++;
  }
}

TEST_F(ScriptTest, OnlyAKeyboardPollThatFindsNoKeyLetsTheNextStepIn) {
  // A turn that reads a key and then the mouse: the mouse's poll tells the
  // program nothing about the keyboard.
  pc::StartScript(Parse("press A\npress B\n"));
  EXPECT_EQ(Poll(), "D1E U1E");  // read at the keyboard poll
  EXPECT_EQ(Poll(), "");         // the mouse's poll of the same turn ...
  ++g_mouse_reads;               // ... with its reading
  EXPECT_EQ(Poll(), "");         // the keyboard poll of the next turn finds none
  EXPECT_EQ(Poll(), "D30 U30");
}

TEST_F(ScriptTest, AProgramThatNeverReadsTheMouseGetsTheNextStepAfterTheGrace) {
  pc::StartScript(Parse("move 1 2\nmove 3 4\npress A\n"));
  EXPECT_EQ(Poll(), "M1,2");
  for (int i = 0; i < pc::kGracePolls; ++i) ASSERT_EQ(Poll(), "") << i;
  EXPECT_EQ(Poll(), "M3,4");
  for (int i = 0; i < pc::kGracePolls; ++i) ASSERT_EQ(Poll(), "") << i;
  EXPECT_EQ(Poll(), "D1E U1E");
}

TEST_F(ScriptTest, UsedUpEndsTheRunAfterTheGraceWithAFinalShot) {
  pc::StartScript(Parse("press A\n"));
  EXPECT_EQ(Poll(), "D1E U1E");
  for (int i = 0; i < pc::kGracePolls; ++i) ASSERT_EQ(Poll(), "") << i;
  g_log.clear();
  try {
    pc::ScriptPoll();
    FAIL() << "the run did not end";
  } catch (const pc::MachineStop& stop) {
    EXPECT_EQ(stop.status, 3);
    EXPECT_EQ(stop.why, "script used up");
  }
  EXPECT_EQ(Join(g_log), "S:end");
  EXPECT_EQ(Poll(), "");  // the engine has stopped
}

TEST_F(ScriptTest, AScriptWithNoStepsEndsAtTheFirstPoll) {
  pc::StartScript(Parse("# nothing to do\n\n"));
  try {
    pc::ScriptPoll();
    FAIL() << "the run did not end";
  } catch (const pc::MachineStop& stop) {
    EXPECT_EQ(stop.status, 3);
  }
  EXPECT_EQ(Join(g_log), "S:end");
}

TEST_F(ScriptTest, APollFromInsideAStepGetsNothing) {
  // A timer hook that reads the keyboard while the tick of a double click
  // passes must not take the next input out of order.
  pc::CurrentScriptDevices().advance_ticks = [](int n) {
    Record("T" + std::to_string(n));
    pc::ScriptPoll();
  };
  pc::StartScript(Parse("dblclick left\npress A\n"));
  EXPECT_EQ(Poll(), "B0");
  ++g_mouse_reads;
  EXPECT_EQ(Poll(), "R0");
  g_mouse_reads += 2;
  EXPECT_EQ(Poll(), "T1 B0");
}

TEST_F(ScriptTest, AStepThatUnwindsLeavesTheEngineRunning) {
  // A program's timer hook may end the program (or the run) in the middle of
  // a double click's tick; the polls after it must still get the rest of the script.
  pc::CurrentScriptDevices().advance_ticks = [](int) { throw pc::MachineStop{0, "ended in a hook"}; };
  pc::StartScript(Parse("dblclick left\npress A\n"));
  EXPECT_EQ(Poll(), "B0");
  ++g_mouse_reads;
  EXPECT_EQ(Poll(), "R0");
  g_mouse_reads += 2;
  EXPECT_THROW(pc::ScriptPoll(), pc::MachineStop);
  EXPECT_EQ(Poll(), "B0");
}

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

pc::Config Headless(const std::string& script) {
  pc::Config c;
  c.frontend = "headless";
  c.script = script;
  c.shots = TempPath("shots");
  mkdir(c.shots.c_str(), 0755);  // this process's own: tests run side by side
  return c;
}

TEST_F(ScriptTest, ResetLoadsTheConfiguredScriptAndKeepsItsError) {
  std::string good = TempPath("good.scr"), bad = TempPath("bad.scr");
  WriteFile(good, "press A\n");
  WriteFile(bad, "press A\nfly\n");
  pc::Reset(Headless(good));
  EXPECT_EQ(pc::ScriptLoadError(), "");
  EXPECT_EQ(pc::FrontEndName(), "headless");
  g_log.clear();
  pc::InputPoll();
  EXPECT_EQ(Join(g_log), "D1E U1E");

  pc::Reset(Headless(bad));
  EXPECT_EQ(pc::ScriptLoadError().rfind(bad + ":2: unknown step 'fly'", 0), 0u) << pc::ScriptLoadError();
  pc::Reset(Headless(TempPath("missing.scr")));
  EXPECT_NE(pc::ScriptLoadError().find("cannot read the script"), std::string::npos);
  // A machine with no front end has no script and answers polls with nothing.
  pc::Reset();
  EXPECT_EQ(pc::ScriptLoadError(), "");
  g_log.clear();
  pc::InputPoll();
  EXPECT_TRUE(g_log.empty());
}

TEST_F(ScriptTest, WatchdogEndsARunThatWaitsWithoutTakingSteps) {
  std::string path = TempPath("dog.scr");
  WriteFile(path, "press A\npress B\n");
  pc::Reset(Headless(path));
  pc::InputPoll();
  // The program now only waits on the clock; its waits see time pass.
  for (int i = 0; i < 100; ++i) {
    g_micros += 1000000;
    pc::Idle(pc::IdleKind::TickRead);
  }
  g_micros += uint64_t(pc::kWatchdogMachineMinutes) * 60 * 1000000;
  g_log.clear();
  try {
    pc::Idle(pc::IdleKind::TickRead);
    FAIL() << "the watchdog did not end the run";
  } catch (const pc::MachineStop& stop) {
    EXPECT_EQ(stop.status, 3);
    EXPECT_EQ(stop.why, "watchdog: no progress");
  }
  EXPECT_EQ(Join(g_log), "S:end");
}

TEST_F(ScriptTest, ALongWaitStepIsProgressNotAStall) {
  std::string path = TempPath("longwait.scr");
  WriteFile(path, "press B\nwait 40000\npress A\npress B\n");  // about 37 minutes of ticks
  pc::Reset(Headless(path));
  pc::InputPoll();
  // The program only reads the clock, past the watchdog's limit, while the
  // wait runs; then the wait ends and the next key comes.
  pc::InputPoll();
  g_micros += uint64_t(pc::kWatchdogMachineMinutes + 1) * 60 * 1000000;
  EXPECT_NO_THROW(pc::Idle(pc::IdleKind::TickRead));
  g_micros = 40000ull * 54925 + 40000;
  g_log.clear();
  pc::InputPoll();  // the polls of the wait found no key: the next one comes at once
  EXPECT_EQ(Join(g_log), "D1E U1E");
  EXPECT_NO_THROW(pc::Idle(pc::IdleKind::TickRead));
}

}  // namespace

namespace {

// The engine with the machine's own keyboard: what a program reading INT 16h gets.
TEST(ScriptOnTheKeyboard, ProgramReadsTheScriptedKeysThenTheRunEnds) {
  std::string path = TempPath("keys.scr");
  WriteFile(path, "press Shift+A\ntype \"b!\"\npress Ctrl+Up\npress Alt+X\npress Ctrl+Shift+Del\n");
  pc::Reset(Headless(path));
  ASSERT_EQ(pc::ScriptLoadError(), "");
  const uint16_t want[] = {0x1E41, 0x3062, 0x0221, 0x8DE0, 0x2D00, 0x93E0};
  for (uint16_t w : want) {
    pc::Regs r;
    r.ah = 0x10;
    pc::Int(0x16, r);
    EXPECT_EQ(r.ax, w);
  }
  // The modifiers went up again.
  pc::Regs flags;
  flags.ah = 0x02;
  pc::Int(0x16, flags);
  EXPECT_EQ(flags.al & 0x0F, 0);
  pc::Regs r;
  r.ah = 0x00;
  ::testing::internal::CaptureStderr();
  try {
    pc::Int(0x16, r);
    FAIL() << "the run did not end";
  } catch (const pc::MachineStop& stop) {
    EXPECT_EQ(stop.status, 3);
    EXPECT_EQ(stop.why, "script used up");
  }
  ::testing::internal::GetCapturedStderr();
}

}  // namespace

namespace {

// A program that polls the button state (INT 33h 03h) sees each click's
// press, and the button up twice before the next press: once to act on,
// once more as it looks again.
TEST(ScriptOnTheMouse, EveryClickIsSeenDownByAProgramPollingTheButtons) {
  std::string path = TempPath("mouse.scr");
  WriteFile(path, "click left 100 50\ndblclick right\nmousedown middle\nmouseup middle\n");
  pc::Reset(Headless(path));
  pc::Regs r;
  r.ax = 0x0000;
  pc::Int(0x33, r);
  ASSERT_EQ(r.ax, 0xFFFF) << "no mouse driver";
  std::vector<int> states;
  uint32_t tick_first_click = 0, tick_second_click = 0;
  for (int i = 0; i < 12; ++i) {
    pc::Regs q;
    q.ax = 0x0003;
    pc::Int(0x33, q);
    states.push_back(q.bx & 7);
    if (i == 3) tick_first_click = pc::BiosTickCount();
    if (i == 6) tick_second_click = pc::BiosTickCount();
  }
  EXPECT_EQ(states, (std::vector<int>{1, 0, 0, 2, 0, 0, 2, 0, 0, 4, 0, 0}));
  // The two clicks of the double click are a tick apart: well inside any
  // double-click limit, yet not the same instant.
  EXPECT_EQ(tick_second_click - tick_first_click, 1u);
}

}  // namespace
