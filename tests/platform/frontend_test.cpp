// The entry point and the shot files: PNG pictures, the program registry and
// what Main makes of its settings.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/png_read.h"
#include "dos.h"
#include "frontend.h"
#include "pc.h"
#include "video.h"

namespace {

// The process id keeps test processes that share the temporary folder apart. Within one process
// the same name gives the same path, so a test can work out where a helper put its file. Nothing
// is created here.
std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

// The ASSERT leaves only this helper: if the file cannot be opened, the test is marked as failed
// but the caller runs on.
void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

using testpng::ReadPng;

TEST(Png, KeepsTheNativeSizeAndEveryPixel) {
  pc::Frame f;
  f.width = 5;
  f.height = 3;
  f.aspect_height = 4;  // the stretch is for the window, never for the file
  // Each colour byte follows its own formula, so swapped channels or misplaced pixels show. Pixel
  // 1 is 0xFF11FE03, and the largest product, 14 * 17 = 238, still fits a byte.
  for (int i = 0; i < 15; ++i)
    f.rgba.push_back(0xFF000000u | uint32_t(i * 17) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 3));
  std::string path = TempPath("p.png");
  ASSERT_TRUE(pc::WritePng(path, f));
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadPng(path, w, h, px));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(px, f.rgba);
}

TEST(Png, RefusesAFrameItCannotWriteAndAPathThatFails) {
  pc::Frame empty;
  pc::Frame short_pixels;
  short_pixels.width = 4;
  short_pixels.height = 4;
  // One pixel short of the 16 that 4 by 4 needs.
  short_pixels.rgba.resize(15);
  EXPECT_FALSE(pc::WritePng(TempPath("e.png"), empty));
  EXPECT_FALSE(pc::WritePng(TempPath("s.png"), short_pixels));
  pc::Frame ok;
  ok.width = ok.height = 1;
  ok.rgba = {0xFFFFFFFF};
  // The frame is good and the folder is never made, so the failure can only come from the path.
  EXPECT_FALSE(pc::WritePng(TempPath("no-such-dir") + "/x.png", ok));
}

int g_registrations = 0;
void CountingRegistrar() { ++g_registrations; }

// Adding the same function twice counts as one, and a null one is passed over. The list outlives
// Reset, so registering again calls the function a second time. The exact counts rely on the
// counter starting at 0 in this process.
TEST(Programs, EachRegistrarRunsOncePerRegistration) {
  pc::AddProgramRegistrar(CountingRegistrar);
  pc::AddProgramRegistrar(CountingRegistrar);
  pc::AddProgramRegistrar(nullptr);
  pc::RegisterPrograms();
  EXPECT_EQ(g_registrations, 1);
  pc::Reset();
  pc::RegisterPrograms();
  EXPECT_EQ(g_registrations, 2);
}

// Shots of this test process only: tests run side by side.
std::string ShotsDir() {
  std::string dir = TempPath("shots");
  // The result is ignored because a second call in the same process finds the folder already
  // there.
  mkdir(dir.c_str(), 0755);
  return dir;
}

// A program registrar that notes it was called: Main got as far as the machine.
bool g_ran = false;
void NoteRun() { g_ran = true; }

// Main reads its settings from the environment; each test is its own process.
void HeadlessEnv(const std::string& script) {
  // The last argument, 1, replaces a value that is already set. setenv copies the text, so the
  // temporary strings may go right after each call.
  setenv("PC_FRONTEND", "headless", 1);
  setenv("PC_SHOTS", ShotsDir().c_str(), 1);
  if (script.empty())
    unsetenv("PC_SCRIPT");
  else
    setenv("PC_SCRIPT", script.c_str(), 1);
}

TEST(Main, ABadScriptStopsTheRunWithStatus2NamingTheLine) {
  std::string path = TempPath("bad.scr");
  WriteFile(path, "move 1 2\n\nclick nowhere\n");
  HeadlessEnv(path);
  g_ran = false;
  pc::AddProgramRegistrar(NoteRun);
  char arg0[] = "prog";
  char* argv[] = {arg0, nullptr};
  ::testing::internal::CaptureStderr();
  int status = pc::Main(1, argv, pc::ProgramStart{"PROG", false});
  // The capture has to end before the checks, or their own failure messages could be caught with
  // it.
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find(path + ":3: unknown button 'nowhere'"), std::string::npos) << err;
  EXPECT_FALSE(g_ran);  // found before anything ran
}

TEST(Main, WithNoDisplayAndNoScriptNothingRunsAndNothingIsWritten) {
  // An unknown front end falls back to the choice; with no display and no
  // script there is none: the run says how to get one and leaves no shot.
  std::string dir = TempPath("nodisplay");
  mkdir(dir.c_str(), 0755);
  // With PC_SHOTS unset, the last check looks for a shot in the working directory, so that must be
  // a folder of this test's own.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  setenv("PC_FRONTEND", "vt100", 1);
  // Both variables go, since a desktop session may offer X11, Wayland or both.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("PC_SCRIPT");
  unsetenv("PC_SHOTS");
  g_ran = false;
  pc::AddProgramRegistrar(NoteRun);
  char arg0[] = "prog";
  char* argv[] = {arg0, nullptr};
  ::testing::internal::CaptureStderr();
  int status = pc::Main(1, argv, pc::ProgramStart{"PROG", false});
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_FALSE(g_ran);
  EXPECT_NE(err.find("is not sdl, headless or tty"), std::string::npos) << err;
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
  EXPECT_NE(err.find("set DISPLAY"), std::string::npos) << err;
  EXPECT_NE(err.find("PC_FRONTEND=headless PC_SCRIPT="), std::string::npos) << err;
  EXPECT_NE(access((dir + "/end.png").c_str(), F_OK), 0) << "no shot is left behind";
}

TEST(Main, SettingsThatNameMissingFoldersStopTheRunWithStatus2) {
  std::string file = TempPath("plain-file");
  WriteFile(file, "x");
  std::string folder = TempPath("a-folder");
  mkdir(folder.c_str(), 0755);
  // One row sets a single variable to a bad value and gives a piece of the message expected for
  // it. In the first row the parent of the folder is a plain file, in the second the path itself
  // is.
  struct Case {
    const char* name;
    std::string value;
    const char* says;
  } cases[] = {
      {"PC_PROGRAM_DIR", file + "/vlx", "cannot make the programs' folder"},
      {"PC_PROGRAM_DIR", file, "cannot make the programs' folder"},
      {"PC_DRIVE_D", TempPath("no-such-folder"), "PC_DRIVE_D="},
      {"PC_DRIVE_C", file, "is not a folder"},
      {"PC_SCRIPT", folder, "is a folder"},
  };
  g_ran = false;
  pc::AddProgramRegistrar(NoteRun);
  for (const Case& c : cases) {
    // The settings are rebuilt for each row so that the last row's bad value cannot cause this
    // one's failure. The row's own value must be set after them, as it may replace PC_PROGRAM_DIR
    // or PC_SCRIPT.
    HeadlessEnv("");
    setenv("PC_PROGRAM_DIR", TempPath("prog").c_str(), 1);
    unsetenv("PC_DRIVE_C");
    unsetenv("PC_DRIVE_D");
    setenv(c.name, c.value.c_str(), 1);
    char arg0[] = "prog";
    char* argv[] = {arg0, nullptr};
    ::testing::internal::CaptureStderr();
    int status = pc::Main(1, argv, pc::ProgramStart{"PROG", false});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.name << "=" << c.value;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    EXPECT_FALSE(g_ran) << c.name;
  }
}

TEST(Main, EnumeratedSettingsTakeAnyLetterCase) {
  setenv("PC_ADAPTER", "EGA-Mono", 1);
  setenv("PC_FRONTEND", "Headless", 1);
  pc::Config c = pc::ConfigFromEnv();
  EXPECT_EQ(c.adapter, pc::Adapter::EgaMono);
  // The front end stays a string, so it is its lower-case form that callers compare.
  EXPECT_EQ(c.frontend, "headless");
}

TEST(Main, HelpPrintsTheUsageAndTheSettingsAndRunsNothing) {
  g_ran = false;
  pc::AddProgramRegistrar(NoteRun);
  for (const char* flag : {"--help", "-h"}) {
    char arg0[] = "prog";
    // Main takes writable char pointers, so the literal is copied into a string that lives through
    // the call.
    std::string arg1 = flag;
    char* argv[] = {arg0, arg1.data(), nullptr};
    ::testing::internal::CaptureStdout();
    int status = pc::Main(2, argv, pc::ProgramStart{"PROG", false});
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << flag;
    EXPECT_NE(out.find("Usage: prog"), std::string::npos) << out;
    for (const char* setting : {"PC_ADAPTER", "PC_SCRIPT", "PC_FRONTEND", "PC_PROGRAM_DIR", "PC_LPT1"})
      EXPECT_NE(out.find(setting), std::string::npos) << setting;
  }
  EXPECT_FALSE(g_ran);
}

}  // namespace

namespace {

std::string g_tail;
// Nothing clears this between runs, so a check of its exact contents belongs after the first run
// in a process.
std::vector<uint16_t> g_keys;

// A small program: keeps its command tail, reads keys until Enter, exits 7;
// or, with "forever", keeps reading keys.
void RegisterTiny() {
  pc::dos::RegisterProgram("TINY", [](const std::string& tail) {
    g_tail = tail;
    for (;;) {
      pc::Regs r;
      r.ah = 0x00;
      // INT 16h service 00h waits for a key and returns the scan code in AH and the character in
      // AL.
      pc::Int(0x16, r);
      g_keys.push_back(r.ax);
      // The key is stored before this test, so the closing Enter is in g_keys too. With "forever"
      // the loop has no way out of its own, and the run must be ended from inside the INT 16h
      // call.
      if (r.al == '\r' && tail.find("forever") == std::string::npos) return 7;
    }
  });
}

// args[0] stands for the program's name and the rest becomes the command tail. The standard error
// text comes back through err, and the result is Main's status.
int RunTiny(const std::string& script_text, std::vector<std::string> args, std::string* err) {
  std::string path = TempPath("tiny.scr");
  WriteFile(path, script_text);
  HeadlessEnv(path);
  pc::AddProgramRegistrar(RegisterTiny);
  std::vector<char*> argv;
  // The reference matters: argv must point into the strings of args, which outlive the call to
  // Main, and not into loop copies.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStderr();
  // The count comes from args, as argv holds one more entry, the closing null.
  int status = pc::Main(int(args.size()), argv.data(), pc::ProgramStart{"TINY", false});
  *err = ::testing::internal::GetCapturedStderr();
  return status;
}

TEST(Main, RunsTheProgramWithTheCommandTailAndReturnsItsExitCode) {
  pc::Reset();
  RegisterTiny();
  if (!pc::dos::IsProgramRegistered("TINY")) GTEST_SKIP() << "DOS cannot run programs yet";
  std::string err;
  int status = RunTiny("type \"hi\"\npress Enter\n", {"tiny", "/X", "a.vlx"}, &err);
  EXPECT_EQ(status, 7) << err;
  // The tail keeps the blank that parts it from the program's name.
  EXPECT_EQ(g_tail, " /X a.vlx");
  // Scan code in the high byte, character in the low: h is 23h and 68h, i is 17h and 69h, Enter is
  // 1Ch and 0Dh.
  EXPECT_EQ(g_keys, (std::vector<uint16_t>{0x2368, 0x1769, 0x1C0D}));
  // A DOS switch that looks like a host option is the program's.
  status = RunTiny("press Enter\n", {"tiny", "/h"}, &err);
  EXPECT_EQ(status, 7) << err;
  EXPECT_EQ(g_tail, " /h");
}

TEST(Main, AProgramThatKeepsPollingEndsWithStatus3WhenTheScriptIsUsedUp) {
  pc::Reset();
  RegisterTiny();
  if (!pc::dos::IsProgramRegistered("TINY")) GTEST_SKIP() << "DOS cannot run programs yet";
  std::string err;
  int status = RunTiny("press A\n", {"tiny", "forever"}, &err);
  EXPECT_EQ(status, 3);
  EXPECT_NE(err.find("script used up"), std::string::npos) << err;
  // The script names the key A, but without Shift it types a small a, 61h.
  EXPECT_EQ(g_keys, (std::vector<uint16_t>{0x1E61}));
}

}  // namespace

namespace {

TEST(Main, ShotsAndTheFinalShotLandInTheShotsFolder) {
  pc::Reset();
  RegisterTiny();
  if (!pc::dos::IsProgramRegistered("TINY")) GTEST_SKIP() << "DOS cannot run programs yet";
  std::string err;
  // RunTiny sets PC_SHOTS through the same helper, so this is the folder Main writes to.
  std::string dir = ShotsDir();
  int status = RunTiny("press A\nshot one\npress B\n", {"tiny", "forever"}, &err);
  EXPECT_EQ(status, 3) << err;
  // "one" is asked for by the script; "end" is the shot Main leaves by itself when the run is
  // over.
  for (const char* name : {"one", "end"}) {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    EXPECT_TRUE(ReadPng(dir + "/" + name + ".png", w, h, px)) << name << ": " << err;
    pc::Frame now;
    // The machine still holds its last screen after Main returns. Its size fits both shots because
    // TINY never changes the video mode.
    pc::RenderFrame(now);
    EXPECT_EQ(w, now.width) << name;
    EXPECT_EQ(h, now.height) << name;
    EXPECT_EQ(access((dir + "/" + name + ".raw").c_str(), R_OK), 0) << name;
  }
}

}  // namespace

namespace {

// A file that cannot be opened reads as empty, so the caller's comparison fails and shows the
// difference.
std::string Slurp(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

TEST(Main, APrinterProgramHasTakenEveryByteWhenTheRunIsOver) {
  std::string out = TempPath("printed.txt");
  HeadlessEnv("");
  // The leading bar makes the setting a command that is fed the printed bytes; dd copies its input
  // to the file.
  setenv("PC_LPT1", ("|dd status=none of=" + out).c_str(), 1);
  pc::AddProgramRegistrar([] {
    pc::dos::RegisterProgram("PRINTS", [](const std::string&) {
      // Going through a string leaves out the literal's closing zero, so exactly five bytes are
      // printed.
      for (char c : std::string("page\f")) {
        pc::Regs r;
        r.ah = 0x00;
        r.al = uint8_t(c);
        r.dx = 0;
        // INT 17h service 00h prints the character in AL on the printer numbered in DX, where 0 is
        // LPT1.
        pc::Int(0x17, r);
      }
      return 0;
    });
  });
  char arg0[] = "prints";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(pc::Main(1, argv, pc::ProgramStart{"PRINTS", false}), 0);
  // The file is read straight after Main returns, so Main must have waited for dd to finish.
  EXPECT_EQ(Slurp(out), "page\f");
}

}  // namespace

namespace {

TEST(Main, TheFinalTextScreenGoesToStandardOutput) {
  HeadlessEnv("");
  pc::AddProgramRegistrar([] {
    pc::dos::RegisterProgram("SAYS", [](const std::string&) {
      // Rows 2 and 5 written straight into text memory, as programs do; a
      // box-drawing character comes out as the terminal's own.
      const std::string rows[] = {"Sorry, not here.", std::string("\xC4\xC4 done")};
      int at[] = {1, 4};
      // A text cell is two bytes, character then attribute, and only the character is written. Row
      // 4, column 0 is at (4 * 80 + 0) * 2 = 640.
      for (int i = 0; i < 2; ++i)
        for (size_t c = 0; c < rows[i].size(); ++c)
          pc::Poke(0xB800, uint16_t((at[i] * 80 + int(c)) * 2), uint8_t(rows[i][c]));
      return 4;
    });
  });
  char arg0[] = "says";
  char* argv[] = {arg0, nullptr};
  ::testing::internal::CaptureStdout();
  int status = pc::Main(1, argv, pc::ProgramStart{"SAYS", false});
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 4);
  // Blank rows are left out, also the two between the texts, and so are the blanks that fill a
  // row. Byte C4h comes out as U+2500.
  EXPECT_EQ(out, "Sorry, not here.\n\u2500\u2500 done\n");
}

}  // namespace
