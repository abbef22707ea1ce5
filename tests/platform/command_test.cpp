// The built-in command processor: one line with /C, the interactive loop,
// internal commands, programs of this machine, host programs and redirection.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdlib.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console_standin.h"
#include "dos.h"
#include "pc.h"

namespace {

using standin::Console;
using standin::g_con;

// Filled in by the registered programs, whose lambdas capture nothing and so report through this
// global. Both PROG and NEST add to runs; Start clears the record, and tests clear it again
// between cases.
struct Seen {
  std::string tail;
  std::string foo;
  int runs = 0;
};
Seen g_seen;

// The value of a variable in the running program's environment, read as a
// program reads it.
std::string EnvVar(const std::string& name) {
  // The word at offset 2Ch of a PSP is the segment of that program's environment. Called inside a
  // program this reads the child's copy, called from a test body it reads the root's.
  uint16_t env = pc::PeekW(pc::dos::CurrentPsp(), 0x2C);
  // The block is a run of zero-terminated strings closed by an empty one, so a zero byte at the
  // start of a string ends the walk. After "A=1" the offset moves from 0 to 4.
  for (uint16_t off = 0; pc::Peek(env, off);) {
    std::string s = pc::ReadAsciiz(env, off, 1024);
    // The "=" belongs to the match, so that FOO does not pick up a variable such as FOOBAR.
    if (s.rfind(name + "=", 0) == 0) return s.substr(name.size() + 1);
    off = uint16_t(off + s.size() + 1);
  }
  return "";
}

// Prints through DOS function 09h, so redirection of standard output applies. The text ends at the
// first "$", so s must not contain one. The bytes at 9000:0000 are overwritten.
void Print(const std::string& s) {
  pc::WriteAsciiz(0x9000, 0, s + "$");
  pc::Regs r;
  r.ah = 0x09;
  r.ds = 0x9000;
  r.dx = 0;
  pc::Int(0x21, r);
}

class Command : public ::testing::Test {
 protected:
  // Puts the machine into a known state and may be called again in a test with another
  // configuration. The reset has to come first, because the console handlers and programs are
  // installed on the machine it leaves.
  void Start(const pc::Config& base = pc::Config{}) {
    pc::Reset(base);
    g_seen = {};
    standin::Install(&con);
    pc::dos::RegisterProgram("PROG", [](const std::string& tail) {
      g_seen.tail = tail;
      g_seen.foo = EnvVar("FOO");
      ++g_seen.runs;
      Print("out:" + tail + "\r\n");
      // The exit code is the tail's length, leading blank included: " A B" gives 4. Tests can thus
      // tell from the code alone that PROG ran and with how much text.
      return int(tail.size());
    });
    pc::dos::RegisterProgram("NEST", [](const std::string& tail) {
      ++g_seen.runs;
      // The tail brings its own leading blank, so " NEST" becomes " /C NEST". The inner
      // processor's code is handed on as this program's own.
      return pc::dos::Exec("COMMAND", " /C" + tail);
    });
  }
  void SetUp() override { Start(); }
  void Type(const std::string& text) {
    // Each key carries a character and a zero scan code. The cast to an unsigned byte keeps
    // characters above 7Fh from being sign-extended into the scan half.
    for (char ch : text) con.keys.push_back(uint8_t(ch));
  }
  Console con;
};

// Switch and program name match in either case, and path and extension do not hinder the lookup.
// The tail starts right behind the name, so "PROG.COM/Q" passes "/Q" without a blank.
TEST_F(Command, OneLineRunsAProgramWithItsTail) {
  struct Case {
    const char* line;
    const char* tail;
  } cases[] = {
      {" /C PROG A B", " A B"},
      {" /c prog.exe X", " X"},
      {" /C C:\\BIN\\PROG.COM/Q", "/Q"},
      {" /C   PROG", ""},
  };
  for (const Case& c : cases) {
    g_seen = {};
    con.screen.clear();
    EXPECT_EQ(pc::dos::Exec("COMMAND", c.line), int(std::string(c.tail).size())) << c.line;
    EXPECT_EQ(g_seen.runs, 1) << c.line;
    EXPECT_EQ(g_seen.tail, c.tail) << c.line;
    EXPECT_EQ(con.screen, std::string("out:") + c.tail + "\r\n") << c.line;
  }
}

TEST_F(Command, UnknownProgramsAndExtensions) {
  for (const char* line : {" /C NOSUCH", " /C PROG.BAT", " /C FOO.TXT A"}) {
    con.screen.clear();
    EXPECT_EQ(pc::dos::Exec("COMMAND", line), 1) << line;
    EXPECT_EQ(con.screen, "Bad command or file name\r\n") << line;
  }
  // The count is not cleared between the lines, so this covers all three, including PROG.BAT,
  // whose base name is registered.
  EXPECT_EQ(g_seen.runs, 0);
}

TEST_F(Command, AProgramAlreadyRunningIsNotStartedAgain) {
  // The outer NEST starts a processor, which refuses the second NEST with code 1. That code comes
  // back through both levels, and only the outer body has counted a run.
  EXPECT_EQ(pc::dos::Exec("NEST", " NEST"), 1);
  EXPECT_EQ(g_seen.runs, 1);
  EXPECT_NE(con.screen.find("NEST is already running.\r\n"), std::string::npos) << con.screen;
  // A shell inside a shell is fine.
  g_seen = {};
  EXPECT_EQ(pc::dos::Exec("NEST", " COMMAND /C PROG Z"), 2);
  EXPECT_EQ(g_seen.tail, " Z");
}

TEST_F(Command, InteractivePromptsRunsLinesUntilExit) {
  Type("SET FOO=bar baz\rprog 1\rECHO hi there\rexit\rPROG never\r");
  // PROG gets " 1" and returns 2; ECHO and EXIT after it leave that code alone.
  EXPECT_EQ(pc::dos::Exec("COMMAND", ""), 2) << "the last command's code";
  EXPECT_EQ(g_seen.runs, 1);
  EXPECT_EQ(g_seen.foo, "bar baz") << "the child inherits what SET put in the processor's environment";
  EXPECT_NE(con.screen.find("C:\\>SET FOO=bar baz\r\n"), std::string::npos) << con.screen;
  EXPECT_NE(con.screen.find("out: 1\r\n"), std::string::npos);
  // The line break in front distinguishes ECHO's output from the typed command, where the same
  // words follow "ECHO ".
  EXPECT_NE(con.screen.find("\r\nhi there\r\n"), std::string::npos);
  EXPECT_EQ(con.keys.size(), std::string("PROG never\r").size()) << "nothing read after EXIT";
  EXPECT_EQ(EnvVar("FOO"), "") << "the root environment is untouched";
}

TEST_F(Command, CtrlCAtThePromptDropsTheLineNotTheProcessor) {
  // The low byte 03h is the Ctrl-C character and the high byte the scan code of the C key.
  con.keys.push_back(0x2E03);
  Type("PROG ok\rEXIT\r");
  EXPECT_EQ(pc::dos::Exec("COMMAND", ""), 3) << "the errorlevel PROG left";
  EXPECT_NE(con.screen.find("^C\r\n"), std::string::npos) << con.screen;
  EXPECT_NE(con.screen.find("out: ok\r\n"), std::string::npos) << "the next line ran";
}

TEST_F(Command, ComspecNamesTheProcessor) {
  EXPECT_EQ(EnvVar("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_TRUE(pc::dos::IsProgramRegistered("C:\\COMMAND.COM"));
}

TEST_F(Command, HostProgramsRunAsArgumentVectors) {
  pc::Config c;
  c.drives['C'] = ::testing::TempDir();
  c.host_programs["HECHO"] = "echo";
  c.host_programs["HFALSE"] = "false";
  c.host_programs["HNONE"] = "/nonexistent/program-of-nobody";
  // SetUp has already started a default machine; this second start replaces it with one that knows
  // the host programs.
  Start(c);
  struct Case {
    const char* line;
    int code;
    const char* screen;
  } cases[] = {
      // No shell: the quote groups one argument, the semicolon is plain text.
      {" /C HECHO a  \"b  c\";ls", 0, "a b  c;ls\r\n"},
      {" /C hfalse", 1, ""},
      {" /C HNONE x", 1, "Bad command or file name\r\n"},
  };
  // The codes of HECHO and HFALSE are the host programs' own exit codes. HNONE cannot be started
  // and ends like an unknown command. The line feed that echo writes reaches the screen as CR LF.
  for (const Case& k : cases) {
    con.screen.clear();
    EXPECT_EQ(pc::dos::Exec("COMMAND", k.line), k.code) << k.line;
    EXPECT_EQ(con.screen, k.screen) << k.line;
  }
}

// Descriptors above 2 of this process that a child would inherit and that name target.
int InheritedOpenOn(const std::string& target) {
  int n = 0;
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    // A failing fcntl means the number is not open. Close-on-exec descriptors are passed over
    // because a child loses them when it executes its program.
    if (flags < 0 || (flags & FD_CLOEXEC)) continue;
    char buf[256];
    ssize_t len = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    // readlink adds no terminating zero, so the string is built from the returned length.
    if (len > 0 && std::string(buf, size_t(len)) == target) ++n;
  }
  return n;
}

TEST_F(Command, AHostProgramGetsOnlyItsStandardHandlesFromTheMachine) {
  pc::Config c;
  c.drives['C'] = ::testing::TempDir();
  // $$ stays the shell's own process number, so each readlink child looks at the shell's
  // descriptors and not its own. The closing true makes the exit code 0 even if the last readlink
  // fails.
  c.host_programs["HFDS"] = "sh -c \"for f in /proc/$$/fd/*; do readlink $f; done; true\"";
  Start(c);
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C HFDS"), 0);
  size_t nulls = 0;
  for (size_t at = con.screen.find("/dev/null"); at != std::string::npos;
       at = con.screen.find("/dev/null", at + 1))
    ++nulls;
  // Standard input, and whatever this test process itself hands down.
  EXPECT_EQ(nulls, 1u + size_t(InheritedOpenOn("/dev/null"))) << con.screen;
}

}  // namespace

// ---------------------------------------------------------------------------
// With drives on host folders: redirection, directories, host folders.
// ---------------------------------------------------------------------------
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF visible to the comparisons. A missing file reads as an empty string, so
// comparing with non-empty text also proves that the file exists.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives each test its own temporary folder tree behind C:, D: and the program directory, and
// removes it afterwards. Tests can then compare what DOS programs do with the files on the host.
class CommandOnDrives : public Command {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/command-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    // The order matters: create_directory makes a single level, so "c" must exist before "c/SUB".
    for (const char* d : {"c", "d", "prog", "c/SUB"}) fs::create_directory(base_ / d);
    config_.drives['C'] = (base_ / "c").string();
    config_.drives['D'] = (base_ / "d").string();
    config_.program_dir = (base_ / "prog").string();
    config_.host_programs["HECHO"] = "echo";
    config_.host_programs["HPWD"] = "pwd";
    Start(config_);
    pc::dos::RegisterProgram("UPCASE", [](const std::string&) {
      // Reads standard input line by line and writes it back in capitals.
      std::string out;
      for (;;) {
        pc::Poke(0x9000, 0, 100);
        pc::Regs r;
        // Function 3Fh reads up to 100 bytes from handle 0 into 9000:0010 and returns the count in
        // AX; zero means end of input.
        r.ah = 0x3F;
        r.bx = 0;
        r.cx = 100;
        r.ds = 0x9000;
        r.dx = 0x10;
        pc::Int(0x21, r);
        if (pc::Carry(r) || r.ax == 0) break;
        for (int i = 0; i < r.ax; ++i) out.push_back(char(std::toupper(pc::Peek(0x9000, uint16_t(0x10 + i)))));
      }
      // Printing waits until all input is collected, since Print writes over the same segment the
      // reads use.
      Print(out);
      return 0;
    });
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path base_;
  pc::Config config_;
};

TEST_F(CommandOnDrives, OutputRedirectionWritesTheChildsOutputToTheFile) {
  // The code 4 is the length of " A B"; the blank before ">" is not counted.
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C PROG A B > OUT.TXT"), 4);
  EXPECT_EQ(g_seen.tail, " A B") << "the redirection is not part of the tail";
  EXPECT_EQ(Slurp(base_ / "c" / "OUT.TXT"), "out: A B\r\n");
  EXPECT_EQ(con.screen, "");
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C PROG C>>OUT.TXT"), 2);
  EXPECT_EQ(Slurp(base_ / "c" / "OUT.TXT"), "out: A B\r\nout: C\r\n");
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C PROG D >SUB\\NEW.TXT"), 2);
  EXPECT_EQ(Slurp(base_ / "c" / "SUB" / "NEW.TXT"), "out: D\r\n");
  // Afterwards the console is standard output again.
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C PROG E"), 2);
  EXPECT_EQ(con.screen, "out: E\r\n");
  // PROG with an empty tail would return 0, so the 1 comes from the failed redirection, and no
  // "out:" line shows that PROG never ran.
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C PROG > NOSUCH\\X.TXT"), 1);
  EXPECT_EQ(con.screen, "out: E\r\nFile creation error\r\n");
  // A program that is not there makes no file: the library builder takes a
  // missing linker output for a missing linker.
  con.screen.clear();
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C LINK @X.RSP > LINKERR$.TMP"), 1);
  EXPECT_FALSE(fs::exists(base_ / "c" / "LINKERR$.TMP"));
  EXPECT_EQ(con.screen, "Bad command or file name\r\n");
}

TEST_F(CommandOnDrives, InputRedirectionFeedsTheChildsStandardInput) {
  // The temporary stream is closed at the end of this statement, so the contents are on disk
  // before the program reads them.
  std::ofstream(base_ / "c" / "IN.TXT", std::ios::binary) << "abc\r\nxyz\r\n";
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C UPCASE < IN.TXT > UP.TXT"), 0);
  EXPECT_EQ(Slurp(base_ / "c" / "UP.TXT"), "ABC\r\nXYZ\r\n");
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C UPCASE < MISSING.TXT"), 1);
  EXPECT_EQ(con.screen, "File not found\r\n");
}

TEST_F(CommandOnDrives, HostProgramsRunInTheCurrentFolderWithRedirectedOutput) {
  // As the library builder runs the linker: its lines land in a DOS file.
  EXPECT_EQ(pc::dos::Exec("COMMAND", " /C HECHO error L2029 > LINKERR$.TMP"), 0);
  EXPECT_EQ(Slurp(base_ / "c" / "LINKERR$.TMP"), "error L2029\r\n");
  Type("CD SUB\rHPWD > WHERE.TXT\rEXIT\r");
  pc::dos::Exec("COMMAND", "");
  // WHERE.TXT is itself a relative name and so also lands in SUB. The expected path is made
  // canonical in case the temporary folder is reached through a symbolic link.
  EXPECT_EQ(Slurp(base_ / "c" / "SUB" / "WHERE.TXT"),
            fs::canonical(base_ / "c" / "SUB").string() + "\r\n");
}

TEST_F(CommandOnDrives, DirectoriesDrivesAndThePrompt) {
  // Each drive keeps its own current directory: C: stays in SUB while D: is current, "CD C:"
  // reports it without switching, and "C:" returns there.
  Type("CD SUB\rD:\rCD\rCD C:\rC:\rCD ..\rCD NOPE\rQ:\rEXIT\r");
  pc::dos::Exec("COMMAND", "");
  const std::string& s = con.screen;
  for (const char* want : {"C:\\>CD SUB\r\n", "C:\\SUB>D:\r\n", "D:\\>CD\r\nD:\\\r\n",
                           "D:\\>CD C:\r\nC:\\SUB\r\n", "C:\\SUB>CD ..\r\n",
                           "C:\\>CD NOPE\r\nInvalid directory\r\n",
                           "C:\\>Q:\r\nInvalid drive specification\r\n"})
    EXPECT_NE(s.find(want), std::string::npos) << want << "\nin:\n" << s;
}

TEST_F(CommandOnDrives, ProgramsAreFoundOnTheProgramDrive) {
  char p = pc::dos::ProgramDriveLetter();
  ASSERT_NE(p, 0);
  EXPECT_EQ(EnvVar("COMSPEC"), std::string(1, p) + ":\\COMMAND.COM");
  static std::string path;
  pc::dos::RegisterProgram("WHOAMI", [](const std::string&) {
    uint16_t env = pc::PeekW(pc::dos::CurrentPsp(), 0x2C);
    uint16_t off = 0;
    while (pc::Peek(env, off) || pc::Peek(env, uint16_t(off + 1))) ++off;
    // The loop stops at the first of two zero bytes. Skipping both and the count word behind them
    // takes 4 bytes: with "A=1" as the only string, off is 3 and the program's path starts at 7.
    path = pc::ReadAsciiz(env, uint16_t(off + 4));
    return 0;
  });
  pc::dos::Exec("WHOAMI", "");
  EXPECT_EQ(path, std::string(1, p) + ":\\WHOAMI.EXE");
}

}  // namespace
