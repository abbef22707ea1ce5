// The resident kernel on one machine: a small resident test program with a
// pop-up that records what it finds, driven by keys, ticks and INT 28h.
#include "capture/kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "snapit_fixture.h"

namespace {

using namespace capture;
using snaptest::ChainBytes;
using snaptest::Ivt;

// Installs a small resident program on the simulated machine and checks when its pop-up runs, what
// it finds there and what is left behind. The hot key, or a direct write of the request count,
// asks for a pop-up; the timer tick or INT 28h then serves it once DOS and the BIOS allow. The
// pop-up records its surroundings in one global record, and the tests read the kernel's state from
// the resident data segment. Programs run through DOS Exec, so most tests must install first,
// since that segment is unknown until then.
constexpr char kSigText[] = "TESTTSR 1.0 the kernel under test";
// The text sits at offset kKernelBytes of the data segment, and its length leaves out the closing
// NUL.
constexpr DataText kSig{kKernelBytes, sizeof(kSigText) - 1};
constexpr ProgramLayout kLayout{0x100, 0x200, 0x20};
constexpr uint16_t kDoneFlag = 0xF0;   // a word of the test program's data
constexpr pc::Key kAlt = 0x38, kS = 0x1F, kShift = 0x2A, kCtrl = 0x1D;

// What the pop-up saw, filled from inside it and read by the test afterwards. It is global because
// the pop-up takes no arguments, and SetUp clears it for each test.
struct Seen {
  int popups = 0;
  uint16_t psp = 0;
  pc::FarPtr dta;
  uint16_t own_stack = 0;
  pc::Regs frame;
  // Set only if PopDown comes back to its caller, so it must stay false.
  bool past_popdown = false;
  std::vector<uint8_t> vectors_set;   // AL of each 25h call, in order
  std::function<void()> inside;        // runs inside the pop-up
};
Seen g_seen;
// Data segment of the resident copy, 0 until TsrMain has installed its hooks. Tests use it to read
// and change kernel state from outside the program.
uint16_t g_resident_ds = 0;
int16_t g_install_error = -1;

// Works on a copy of the registers, so the caller's own set is unchanged unless it takes the
// result.
pc::Regs Dos(pc::Regs r) {
  pc::Int(0x21, r);
  return r;
}

// Asks DOS for the current process (51h) and transfer area (2Fh), then notes the stack mark and
// the saved frame. A test's own steps run last before PopDown, while the pop-up still counts as
// active.
void TestPopUp() {
  uint16_t ds = DataSegment();
  ++g_seen.popups;
  pc::Regs q;
  q.ah = 0x51;
  g_seen.psp = Dos(q).bx;
  q = pc::Regs{};
  q.ah = 0x2F;
  q = Dos(q);
  g_seen.dta = {q.es, q.bx};
  g_seen.own_stack = pc::PeekW(ds, kOwnStackInUse);
  pc::FarPtr frame = pc::PeekFar(ds, kInterruptedStack);
  g_seen.frame.ax = pc::PeekW(frame.seg, frame.off);
  // The flags lie 18 bytes up the saved frame, above nine words of which AX is the lowest.
  g_seen.frame.flags = pc::PeekW(frame.seg, uint16_t(frame.off + 18));
  if (g_seen.inside) g_seen.inside();
  PopDown();
  g_seen.past_popdown = true;
}

// Puts the signature into the running program's data segment. It has to come before InstallHooks
// and FindResident, which are both given its place and length.
void WriteSignature() {
  pc::WriteBlock(DataSegment(), kSig.off,
                 std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kSigText), kSig.len));
}

// TSR: installs and stays; TSR2: a second start that only looks.
int TsrMain() {
  WriteSignature();
  // The hot key is a shift state in the high byte and a scan code in the low one: 08h is the BIOS
  // bit for Alt, 1Fh is S.
  g_install_error = InstallHooks(0x081F, kSig, TestPopUp);
  if (g_install_error) return 1;
  g_resident_ds = DataSegment();
  // This call does not return, so the data segment has to be noted before it.
  StayResident(kSig);
}

uint16_t g_found = 0;
int16_t g_second_error = -1;
int16_t g_removed = 0;
bool g_remove = false;

// Looks for a resident copy and, if there is one, tries to install over it, which must be refused.
// Removal happens only when a test has set g_remove.
int SecondMain() {
  WriteSignature();
  g_found = FindResident(kSig);
  if (g_found) g_second_error = InstallHooks(0x081F, kSig, TestPopUp);
  if (g_remove && g_found) g_removed = RemoveHooks(g_found, kSig);
  return 0;
}

// A foreground program, for the tests that need one interrupted.
std::function<void()> g_foreground;

class Kernel : public testmachine::TempMachine {
 protected:
  void SetUp() override {
    TempMachine::SetUp();
    // These globals outlive a test, so each is set back here; an error value of -1 means that the
    // call was not reached.
    g_seen = Seen{};
    g_resident_ds = 0;
    g_install_error = -1;
    g_found = 0;
    g_second_error = -1;
    g_removed = 0;
    g_remove = false;
    pc::dos::RegisterProgram("TSR", [](const std::string&) { return RuntimeStart(kLayout, TsrMain); });
    pc::dos::RegisterProgram("TSR2", [](const std::string&) { return RuntimeStart(kLayout, SecondMain); });
    pc::dos::RegisterProgram("FG", [](const std::string&) {
      // A test must set g_foreground before it runs FG, as calling an empty std::function throws.
      g_foreground();
      return 0;
    });
  }
  void Install() {
    ASSERT_EQ(pc::dos::Exec("TSR", ""), 0);
    ASSERT_EQ(g_install_error, 0);
    ASSERT_NE(g_resident_ds, 0);
  }
  static uint16_t Ticks() { return pc::PeekW(g_resident_ds, kRequestTicks); }
  // Presses the modifiers in order and releases them in reverse around the key. The safe points
  // then let the machine drain the keyboard, with a limit of 20 so that a stuck one cannot hang
  // the test.
  static void Press(std::vector<pc::Key> mods, pc::Key key) {
    for (pc::Key m : mods) pc::KeyEvent(m, true);
    pc::KeyEvent(key, true);
    pc::KeyEvent(key, false);
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) pc::KeyEvent(*it, false);
    for (int i = 0; i < 20 && pc::KeyboardBusy(); ++i) pc::SafePoint();
  }
  static int BiosKeys() { return pc::KeyBufferCount(); }
};

TEST_F(Kernel, HooksGoInInTheirOrderKeyboardLastEachChainingToTheOldVector) {
  // A DOS wrapper below the kernel sees every vector the install sets.
  static pc::FarPtr dos;
  dos = pc::GetVector(0x21);
  pc::SetVector(0x21, pc::NewBiosHandler([](pc::Regs& r) {
    if (r.ah == 0x25) g_seen.vectors_set.push_back(r.al);
    pc::CallFar(dos, r);
  }));
  // Taken after the wrapper went in, so the entry for 21h is the wrapper, the very vector the
  // kernel has to save.
  std::vector<pc::FarPtr> before = Ivt();
  Install();
  // With 09h last, no hot key can reach the kernel before its other hooks are in place.
  EXPECT_EQ(g_seen.vectors_set,
            (std::vector<uint8_t>{0x08, 0x10, 0x13, 0x14, 0x16, 0x17, 0x21, 0x25, 0x26, 0x28, 0x09}));
  for (int slot = 0; slot < kHooks; ++slot) {
    uint8_t n = kHookOrder[slot];
    // Saved vectors take four bytes a slot and handler offsets two; all handlers share the one
    // code segment.
    EXPECT_EQ(pc::PeekFar(g_resident_ds, uint16_t(kSavedVector + 4 * slot)), before[n]) << int(n);
    EXPECT_EQ(pc::GetVector(n),
              (pc::FarPtr{pc::PeekW(g_resident_ds, kResidentCode),
                          pc::PeekW(g_resident_ds, uint16_t(kHandlerAt + 2 * slot))}))
        << int(n);
  }
  EXPECT_NE(pc::PeekW(g_resident_ds, kResidentMark), 0);
  // The chains still reach the BIOS and DOS.
  pc::Regs v;
  v.ah = 0x30;
  EXPECT_EQ(Dos(v).al, 5);
  Press({}, 0x1E);
  EXPECT_EQ(BiosKeys(), 1);
}

std::vector<uint8_t> g_below9;   // make codes of S the handler below the kernel saw

TEST_F(Kernel, TheHotKeyNeedsExactlyItsShiftState) {
  static pc::FarPtr bios9;
  bios9 = pc::GetVector(0x09);
  pc::SetVector(0x09, pc::NewBiosHandler([](pc::Regs& r) {
    uint8_t code = pc::In(0x60);
    // Only the press is counted, because a release has bit 7 set and arrives as 9Fh. The handler
    // sits below the kernel, so it sees just the keys the kernel passes on.
    if (code == kS) g_below9.push_back(code);
    pc::CallFar(bios9, r);
  }));
  g_below9.clear();
  Install();
  struct Case {
    const char* what;
    std::vector<pc::Key> mods;
    bool pops;
  } cases[] = {
      {"Alt-S", {kAlt}, true},
      {"S alone", {}, false},
      {"Alt-Shift-S", {kAlt, kShift}, false},
      {"Alt-Ctrl-S", {kAlt, kCtrl}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen.popups = 0;
    g_below9.clear();
    Press(c.mods, kS);
    // No tick has been advanced since the key, so an accepted hot key still shows the full count.
    EXPECT_EQ(Ticks(), c.pops ? kTicksPerRequest : 0);
    EXPECT_EQ(g_below9.size(), c.pops ? 0u : 1u) << "a key that is no hot key goes on";
    pc::AdvanceTicks(1);
    EXPECT_EQ(g_seen.popups, c.pops ? 1 : 0);
    EXPECT_EQ(Ticks(), 0);
    // An interrupt left in service would hold back those of lower priority.
    EXPECT_EQ(pc::PicInService(), 0) << "the swallowed key was acknowledged";
  }
}

TEST_F(Kernel, TheTimerWaitsForDosAndTheBiosAsTheBusyRulesSay) {
  Install();
  uint16_t ds = g_resident_ds;
  pc::FarPtr indos = pc::PeekFar(ds, kInDosFlag);
  // Only the offset of the critical error flag is stored; its segment is that of the InDOS flag.
  pc::FarPtr crit{indos.seg, pc::PeekW(ds, kCritErrFlag)};
  ASSERT_EQ(crit.off, uint16_t(indos.off - 1)) << "DOS 5 keeps the flag before InDOS";
  struct Case {
    const char* what;
    uint8_t indos, crit, bios, console;
    int ticks;          // ticks that pass
    int popups;
    uint16_t left;      // request ticks left
  } cases[] = {
      {"DOS free", 0, 0, 0, 0, 1, 1, 0},
      {"a BIOS service runs: neither served nor counted", 0, 0, 1, 0, 5, 0, 18},
      {"a critical error: counted down", 0, 1, 0, 0, 5, 0, 13},
      {"inside DOS: counted down", 1, 0, 0, 0, 5, 0, 13},
      {"inside DOS for 18 ticks: given up", 1, 0, 0, 0, 20, 0, 0},
      {"inside a DOS console wait: served", 1, 0, 0, 0xFF, 1, 1, 0},
      {"a console wait with a critical error: counted down", 1, 1, 0, 0xFF, 2, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen.popups = 0;
    // Every case sets all four flags and a fresh count of 18, so nothing carries over. Five ticks
    // inside DOS leave 18 - 5 = 13, while a busy BIOS leaves all 18.
    pc::Poke(indos, c.indos);
    pc::Poke(crit, c.crit);
    pc::Poke(ds, kBiosBusy, c.bios);
    pc::Poke(ds, kDosConsoleBusy, c.console);
    pc::PokeW(ds, kRequestTicks, kTicksPerRequest);
    pc::AdvanceTicks(c.ticks);
    EXPECT_EQ(g_seen.popups, c.popups);
    EXPECT_EQ(Ticks(), c.left);
  }
  // These flags lie in DOS's own memory, so they are cleared again before the test ends.
  pc::Poke(indos, 0);
  pc::Poke(crit, 0);
  pc::Poke(ds, kBiosBusy, 0);
}

TEST_F(Kernel, TheIdleInterruptPopsUpUnlessABiosCallOrACriticalErrorIsInProgress) {
  Install();
  uint16_t ds = g_resident_ds;
  pc::FarPtr indos = pc::PeekFar(ds, kInDosFlag);
  pc::FarPtr crit{indos.seg, pc::PeekW(ds, kCritErrFlag)};
  struct Case {
    const char* what;
    uint8_t indos, crit, bios;
    int popups;
  } cases[] = {
      {"inside DOS's wait", 1, 0, 0, 1},
      {"a BIOS service runs", 0, 0, 1, 0},
      {"a critical error", 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen.popups = 0;
    pc::Poke(indos, c.indos);
    pc::Poke(crit, c.crit);
    pc::Poke(ds, kBiosBusy, c.bios);
    pc::PokeW(ds, kRequestTicks, kTicksPerRequest);
    pc::Regs r;
    pc::Int(0x28, r);
    EXPECT_EQ(g_seen.popups, c.popups);
    // Unlike the timer, a refused idle call does not count the request down.
    EXPECT_EQ(Ticks(), c.popups ? 0 : kTicksPerRequest);
  }
  pc::Poke(indos, 0);
  pc::Poke(crit, 0);
  pc::Poke(ds, kBiosBusy, 0);
  // The last case leaves its request pending, so it is removed before the check without one.
  pc::PokeW(ds, kRequestTicks, 0);
  g_seen.popups = 0;
  pc::Regs r;
  pc::Int(0x28, r);
  EXPECT_EQ(g_seen.popups, 0) << "no request, no pop-up";
}

TEST_F(Kernel, AProgramWaitingForAKeyThroughTheBiosPopsUpThroughTheIdleCall) {
  Install();
  pc::PokeW(g_resident_ds, kRequestTicks, kTicksPerRequest);
  // Inside DOS the timer only counts the request down; the idle call serves it.
  pc::FarPtr indos = pc::PeekFar(g_resident_ds, kInDosFlag);
  pc::Poke(indos, 1);
  // The pop-up itself puts the key a (scan code 1Eh, character 61h) into the BIOS buffer. Without
  // it the wait below would have no key to end on.
  g_seen.inside = [] {
    pc::Regs put;
    put.ah = 0x05;
    put.cx = 0x1E61;
    pc::Int(0x16, put);
  };
  pc::Regs r;
  r.ah = 0x00;
  pc::Int(0x16, r);
  EXPECT_EQ(g_seen.popups, 1);
  EXPECT_EQ(r.ax, 0x1E61) << "the wait ends with the key that came";
  // A busy mark left behind would keep later requests from being served.
  EXPECT_EQ(pc::Peek(g_resident_ds, kBiosBusy), 0);
  pc::Poke(indos, 0);
}

TEST_F(Kernel, APopUpRunsOnItsOwnStackAndProcessAndGivesEverythingBack) {
  Install();
  static uint16_t fg_psp;
  static pc::Regs after;
  g_foreground = [] {
    pc::Regs q;
    q.ah = 0x51;
    fg_psp = Dos(q).bx;
    q = pc::Regs{};
    // Function 1Ah sets the transfer area to DS:DX, here an address that is easy to recognise from
    // inside the pop-up.
    q.ah = 0x1A;
    q.ds = 0x7000;
    q.dx = 0x0123;
    Dos(q);
    pc::PokeW(g_resident_ds, kRequestTicks, kTicksPerRequest);
    pc::Regs r;
    // Distinct values in the registers show whether each one survives the switch to the pop-up and
    // back.
    r.ax = 0xA1A1;
    r.bx = 0xB2B2;
    r.si = 0x5151;
    r.es = 0xE5E5;
    pc::Int(0x28, r);
    after = r;
  };
  pc::dos::Exec("FG", "");
  EXPECT_EQ(g_seen.popups, 1);
  EXPECT_FALSE(g_seen.past_popdown) << "PopDown does not return";
  EXPECT_EQ(g_seen.psp, pc::PeekW(g_resident_ds, kOwnPsp));
  EXPECT_NE(g_seen.psp, fg_psp);
  EXPECT_EQ(g_seen.dta, (pc::FarPtr{0x7000, 0x0123})) << "the transfer area is the foreground's until set";
  EXPECT_EQ(g_seen.own_stack, kOwnStackMark);
  EXPECT_EQ(g_seen.frame.ax, 0xA1A1) << "the interrupted registers are kept on the kernel's stack";
  EXPECT_EQ(after.ax, 0xA1A1);
  EXPECT_EQ(after.bx, 0xB2B2);
  EXPECT_EQ(after.si, 0x5151);
  EXPECT_EQ(after.es, 0xE5E5);
  uint16_t ds = g_resident_ds;
  // With all three back at zero, the kernel no longer counts as being inside a pop-up.
  EXPECT_EQ(pc::PeekW(ds, kOwnStackInUse), 0);
  EXPECT_EQ(pc::PeekW(ds, kForegroundPsp), 0);
  EXPECT_EQ(pc::Peek(ds, kPopUpActive), 0);
}

TEST_F(Kernel, AHotKeyDuringAPopUpIsSwallowedAndDropped) {
  Install();
  g_seen.inside = [] {
    Press({kAlt}, kS);
    pc::AdvanceTicks(2);
  };
  Press({kAlt}, kS);
  pc::AdvanceTicks(1);
  // These extra ticks would start a second pop-up if the key pressed inside the first had left a
  // request.
  pc::AdvanceTicks(3);
  EXPECT_EQ(g_seen.popups, 1);
  EXPECT_EQ(Ticks(), 0);
  // Neither press of S may reach the BIOS buffer.
  EXPECT_EQ(BiosKeys(), 0);
}

TEST_F(Kernel, ARequestedPopUpSetsItsDoneFlagAndWaitsOutAnActivePopUp) {
  Install();
  // The request is made from inside the pop-up, in the resident's data.
  g_seen.inside = [] {
    // The same steps run in the second pop-up too, and without this line it would ask for yet
    // another.
    if (g_seen.popups != 1) return;
    EXPECT_EQ(RequestPopUp(5, kDoneFlag), -1);
    EXPECT_EQ(RequestPopUp(5, kDoneFlag), 0) << "one request at a time";
    pc::AdvanceTicks(2);
  };
  pc::PokeW(g_resident_ds, kRequestTicks, kTicksPerRequest);
  pc::AdvanceTicks(1);
  EXPECT_EQ(g_seen.popups, 1);
  EXPECT_EQ(pc::PeekW(g_resident_ds, kDoneFlag), 0);
  // Two ticks passed inside the pop-up, yet the count is still 5: a request is not even counted
  // down while a pop-up is active.
  EXPECT_EQ(Ticks(), 5) << "the request stayed pending";
  pc::AdvanceTicks(1);
  EXPECT_EQ(g_seen.popups, 2);
  EXPECT_EQ(pc::PeekW(g_resident_ds, kDoneFlag), 0xFFFF);
}

TEST_F(Kernel, ASecondStartFindsTheResidentCopyAndNoPlainCopyOfTheText) {
  // A plain copy of the text in memory below the program, as a disk buffer
  // would hold it.
  pc::Regs a;
  a.ah = 0x48;
  a.bx = 0x10;
  uint16_t buf = Dos(a).ax;
  // The copy lies at the same offset as in a real resident program, so the text alone must not be
  // enough for a match.
  pc::WriteBlock(buf, kSig.off, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kSigText), kSig.len));
  pc::dos::Exec("TSR2", "");
  EXPECT_EQ(g_found, 0);
  Install();
  std::vector<pc::FarPtr> ivt = Ivt();
  pc::dos::Exec("TSR2", "");
  EXPECT_EQ(g_found, g_resident_ds);
  EXPECT_EQ(g_second_error, kErrResidentFound);
  EXPECT_EQ(Ivt(), ivt) << "nothing hooked a second time";
}

TEST_F(Kernel, ASecondInstallInOneCopyIsRefused) {
  static int16_t first, second;
  // Both calls have to run in one program, since the refusal depends on that copy's own state.
  pc::dos::RegisterProgram("TWICE", [](const std::string&) {
    return RuntimeStart(kLayout, [] {
      WriteSignature();
      std::vector<pc::FarPtr> before = Ivt();
      first = InstallHooks(0x081F, kSig, TestPopUp);
      std::vector<pc::FarPtr> hooked = Ivt();
      second = InstallHooks(0x081F, kSig, TestPopUp);
      EXPECT_EQ(Ivt(), hooked) << "nothing changes";
      // This program ends without staying resident, so its vectors must go back before its memory
      // is freed.
      for (int slot = 0; slot < kHooks; ++slot) pc::SetVector(kHookOrder[slot], before[kHookOrder[slot]]);
      return 0;
    });
  });
  pc::dos::Exec("TWICE", "");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, kErrAlreadyHooked);
}

TEST_F(Kernel, UninstallPutsBackEveryVectorAndFreesEveryBlock) {
  std::vector<pc::FarPtr> ivt = Ivt();
  std::vector<uint8_t> chain = ChainBytes();
  Install();
  // A block the copy took after going resident belongs to it too.
  pc::Regs a;
  a.ah = 0x48;
  a.bx = 0x20;
  uint16_t extra = Dos(a).ax;
  // The memory control block lies one paragraph below the block and holds its owner at offset 1.
  // Writing the resident's process there hands the block over, so the removal must free it as
  // well.
  pc::PokeW(uint16_t(extra - 1), 1, pc::PeekW(g_resident_ds, kOwnPsp));
  g_remove = true;
  pc::dos::Exec("TSR2", "");
  EXPECT_EQ(g_found, g_resident_ds);
  // -1 means removed and 0 means refused.
  EXPECT_EQ(g_removed, -1);
  EXPECT_EQ(Ivt(), ivt);
  EXPECT_EQ(ChainBytes(), chain) << "the memory chain is as it was before the install";
  g_remove = false;
  pc::dos::Exec("TSR2", "");
  EXPECT_EQ(g_found, 0) << "a third start finds no copy";
}

TEST_F(Kernel, UninstallChangesNothingWhenAnotherProgramHookedAVectorAfterIt) {
  Install();
  pc::FarPtr theirs = pc::NewBiosHandler([](pc::Regs&) {}, "a later resident program");
  // The timer vector now belongs to a later program, and putting the old one back would cut that
  // program out of the chain.
  pc::SetVector(0x08, theirs);
  std::vector<pc::FarPtr> ivt = Ivt();
  std::vector<uint8_t> chain = ChainBytes();
  g_remove = true;
  pc::dos::Exec("TSR2", "");
  EXPECT_EQ(g_removed, 0);
  EXPECT_EQ(Ivt(), ivt) << "not even the keyboard vector went back";
  EXPECT_EQ(ChainBytes(), chain);
  for (int slot = 0; slot < kHooks; ++slot)
    EXPECT_NE(pc::PeekW(g_resident_ds, uint16_t(kSavedVector + 4 * slot + 2)), 0xFFFF);
  // Once the other program has gone, the removal works.
  pc::SetVector(0x08, {pc::PeekW(g_resident_ds, kResidentCode), pc::PeekW(g_resident_ds, kHandlerAt)});
  pc::dos::Exec("TSR2", "");
  EXPECT_EQ(g_removed, -1);
}

TEST_F(Kernel, TheCriticalErrorHandlerFailsTheCallAndNotesIt) {
  Install();
  static pc::FarPtr dos_handler;
  dos_handler = pc::GetVector(0x24);
  g_seen.inside = [] {
    // Cleared first, so the code read below can only come from the INT 24h made here.
    SetKernelError(0);
    HookCritErr();
    pc::FarPtr mine = pc::GetVector(0x24);
    EXPECT_NE(mine, dos_handler);
    // If the second call saved the current vector, it would save the kernel's own handler and the
    // unhook could not bring DOS's back.
    HookCritErr();
    EXPECT_EQ(pc::GetVector(0x24), mine) << "a second hook changes nothing";
    pc::Regs r;
    r.ax = 0x0200;
    r.di = 2;
    pc::Int(0x24, r);
    EXPECT_EQ(r.al, 3) << "fail, never ignore";
    EXPECT_EQ(KernelError(), kErrCritical);
    UnhookCritErr();
    EXPECT_EQ(pc::GetVector(0x24), dos_handler);
    UnhookCritErr();
    EXPECT_EQ(pc::GetVector(0x24), dos_handler);
  };
  pc::PokeW(g_resident_ds, kRequestTicks, kTicksPerRequest);
  pc::AdvanceTicks(1);
  EXPECT_EQ(g_seen.popups, 1);
}

TEST_F(Kernel, DosConsoleFunctionsMarkTheConsoleBusyAndZeroEndsAsFourC) {
  Install();
  static uint8_t during = 0;
  static pc::FarPtr below;
  // At four bytes a slot, slot 7 holds the saved INT 21h vector. Replacing it puts a handler
  // between the kernel and DOS while the vector table stays as it is.
  below = pc::PeekFar(g_resident_ds, uint16_t(kSavedVector + 4 * 7));
  // Stands in below the kernel for DOS's 06h, 30h and 4Ch.
  pc::PokeFar(g_resident_ds, uint16_t(kSavedVector + 4 * 7), pc::NewBiosHandler([](pc::Regs& r) {
                during = pc::Peek(g_resident_ds, kDosConsoleBusy);
                // Function 4Ch is caught here, as DOS would end the program; the value in BX
                // proves that the call arrived under that number.
                if (r.ah == 0x4C) {
                  r.bx = 0x4C4C;
                  return;
                }
                pc::CallFar(below, r);
              }));
  struct Case {
    uint8_t ah;
    uint8_t busy;
  } cases[] = {{0x06, 0xFF}, {0x30, 0x00}, {0x00, 0x00}};
  for (const Case& c : cases) {
    // Starting from FFh shows that functions 30h and 0 clear the mark, not merely leave it alone.
    pc::Poke(g_resident_ds, kDosConsoleBusy, 0xFF);
    pc::Regs r;
    r.ah = c.ah;
    r.dl = 0xFF;
    pc::Int(0x21, r);
    EXPECT_EQ(during, c.busy) << int(c.ah);
    EXPECT_EQ(pc::Peek(g_resident_ds, kDosConsoleBusy), 0) << int(c.ah);
    if (c.ah == 0x00) {
      EXPECT_EQ(r.bx, 0x4C4C) << "function 0 goes on as 4Ch";
    }
  }
}

TEST(KernelSearch, TheOldDosCriticalErrorByteIsTheOperandOfACompareBeforeAnInt28) {
  pc::Reset();
  struct Case {
    std::vector<uint8_t> bytes;   // placed at offset 0x100 of segment 0x5000
    bool found;
    uint16_t offset;
  } cases[] = {
      {{0x80, 0x3E, 0x34, 0x12, 0x00, 0x75, 0x02, 0xCD, 0x28}, true, 0x1234},
      {{0xCD, 0x28, 0x80, 0x3E, 0x78, 0x56, 0x00, 0x75, 0x02, 0xCD, 0x28}, true, 0x5678},
      {{0x80, 0x3F, 0x34, 0x12, 0x00, 0x75, 0x02, 0xCD, 0x28}, false, 0},
      {{0x80, 0x3E, 0x34, 0x12, 0x00, 0x75, 0x02, 0xCD, 0x21}, false, 0},
  };
  for (const Case& c : cases) {
    // The whole segment is cleared so that no bytes of an earlier case can match. The counter has
    // 32 bits because a 16-bit one could never reach 10000h.
    for (uint32_t i = 0; i < 0x10000; ++i) pc::Poke(0x5000, uint16_t(i), 0);
    pc::WriteBlock(0x5000, 0x100, c.bytes);
    uint16_t off = 0;
    EXPECT_EQ(SearchCritErrFlag(0x5000, off), c.found);
    if (c.found) {
      // The offset is stored low byte first, so 34 12 in the code reads as 1234h.
      EXPECT_EQ(off, c.offset);
    }
  }
}

}  // namespace
