/*
 * Checks the object module and linker response text that libtools builds, then runs the whole
 * LIBFORGE program on an emulated DOS machine. The module tests compare bytes put together by Rec
 * or hand the result to omfcheck, which parses it independently. The Driver tests put sources and
 * libraries on drive C:, call Run, and judge the exit code, the screen text and the files left
 * behind. The linker is set by link_, which takes effect only when Boot runs.
 */
#include "libtools/libforge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "libforge_fixture.h"
#include "omf_check.h"
#include "platform/dos.h"

namespace {

using libforgetest::LibforgeMachine;
using namespace libtools;
namespace fs = std::filesystem;

// Copies at most 40 bytes of each name over a blank entry, so a longer name is cut and a shorter
// one keeps the filler of BlankProc behind it.
ProcEntry Named(const std::string& name, int16_t defined = 0, const std::string& link = "") {
  ProcEntry e = BlankProc();
  std::memcpy(e.ProcName, name.data(), std::min<size_t>(40, name.size()));
  std::memcpy(e.LinkName, link.data(), std::min<size_t>(40, link.size()));
  e.Defined = defined;
  return e;
}

// A record built from its layout: type, length (body + checksum), body, checksum.
std::string Rec(uint8_t type, const std::vector<uint8_t>& body) {
  // The length goes low byte first: a body of six bytes gives 07 00.
  std::vector<uint8_t> r = {type, uint8_t((body.size() + 1) & 0xFF), uint8_t((body.size() + 1) >> 8)};
  r.insert(r.end(), body.begin(), body.end());
  unsigned sum = 0;
  for (uint8_t b : r) sum += b;
  // Makes all bytes of the record add up to 0 modulo 256. For type 8A with the body 00 the sum is
  // 8A + 02 = 8C, so the checksum is 74.
  r.push_back(uint8_t(256 - (sum & 0xFF)));
  return std::string(r.begin(), r.end());
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ObjectModule, ThreeNamesByteForByte) {
  ProcTable t{};
  t[1] = Named("ALPHA");
  t[2] = Named("BETA", -2);   // defined in the sources: no external
  // The link name, where there is one, goes into the module instead of the procedure name.
  t[3] = Named("GAMMA", 0, "G_LINK");
  t[4] = Named("ZED");
  std::vector<std::string> names;
  const std::string obj = BuildObjectModule(t, 4, &names);
  std::string want;
  want += Rec(0x80, Bytes(std::string("\x0C") + "zentrova.ASM"));
  // Later records refer to these names by 1-based index: 1 is empty, 2 DGROUP, 3 ZENTROVA_TEXT, 4
  // DATA, 5 CODE, 6 _DATA. The length bytes stand in literals of their own because "\x04DATA"
  // would take D and A as further hex digits.
  want += Rec(0x96, Bytes(std::string("\x00\x06", 2) + "DGROUP" + "\x0D" + "ZENTROVA_TEXT" + "\x04" + "DATA" +
                          "\x04" + "CODE" + "\x05" + "_DATA"));
  // An empty segment with name 3, class 5 and overlay 1, that is ZENTROVA_TEXT of class CODE; the
  // next record is _DATA of class DATA, which the group record then puts into DGROUP as segment 2.
  want += Rec(0x98, {0x48, 0, 0, 3, 5, 1});
  want += Rec(0x98, {0x48, 0, 0, 6, 4, 1});
  want += Rec(0x9A, {2, 0xFF, 2});
  // The part that does not depend on the table: 17 + 42 + 10 + 10 + 7 bytes.
  ASSERT_EQ(want.size(), 86u);
  want += Rec(0x8C, Bytes(std::string("\x05") + "ALPHA" + '\0' + "\x06" + "G_LINK" + '\0' + "\x03" + "ZED" + '\0'));
  want += Rec(0x88, {0x00, 0xA2, 0x01});
  want += Rec(0x8A, {0x00});
  EXPECT_EQ(obj, want);
  EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "G_LINK", "ZED"}));
  omfcheck::Module m;
  EXPECT_EQ(omfcheck::Check(obj, &m), "");
}

TEST(ObjectModule, TwoHundredNamesSplitAt1018AndEmptyTable) {
  ProcTable t{};
  for (int i = 1; i <= 200; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "P%05d", i);
    t[size_t(i)] = Named(n);
  }
  omfcheck::Module m;
  ASSERT_EQ(omfcheck::Check(BuildObjectModule(t, 200, nullptr), &m), "");
  ASSERT_EQ(m.extdef_bodies.size(), 2u);
  // Each name takes 8 bytes: length, six characters, type index. 127 of them make 1016, and one
  // more would pass 1018, so the other 73 go into a second record.
  EXPECT_EQ(m.extdef_bodies[0], 1016u);
  EXPECT_EQ(m.extdef_bodies[1], 73u * 8);
  EXPECT_EQ(m.externs.size(), 200u);
  // Index 127 is the first name of the second record, so nothing is lost or doubled at the split.
  EXPECT_EQ(m.externs[127], "P00128");
  omfcheck::Module none;
  ASSERT_EQ(omfcheck::Check(BuildObjectModule(t, 0, nullptr), &none), "");
  // With no names the external record is still written, with an empty body.
  ASSERT_EQ(none.extdef_bodies.size(), 1u);
  EXPECT_EQ(none.extdef_bodies[0], 0u);
}

// The checker itself must accept what a real assembler writes, and refuse a
// module with one byte changed.
TEST(ObjectModule, CheckerAcceptsNasmObjects) {
  if (std::system("command -v nasm >/dev/null 2>&1") != 0) GTEST_SKIP() << "nasm is not installed";
  char dir[] = "/tmp/omfcheck-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string base = std::string(dir) + "/t";
  // The temporary stream closes at the end of the statement, so nasm finds the complete source.
  std::ofstream(base + ".asm") << "extern FOO\nextern BARBAZ\nsegment _TEXT class=CODE\n"
                                  "global start\nstart: call FOO\n call BARBAZ\n ret\n";
  ASSERT_EQ(std::system(("nasm -f obj -o " + base + ".obj " + base + ".asm").c_str()), 0);
  std::ifstream in(base + ".obj", std::ios::binary);
  std::string obj((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the checks, since a failing ASSERT leaves the test at once.
  fs::remove_all(dir);
  omfcheck::Module m;
  ASSERT_EQ(omfcheck::Check(obj, &m), "");
  EXPECT_EQ(m.externs, (std::vector<std::string>{"FOO", "BARBAZ"}));
  std::string bad = obj;
  // Byte 5 lies behind the type and length of the first record, so the framing holds but the
  // checksum no longer fits.
  bad[5] = char(bad[5] ^ 0x11);
  omfcheck::Module mb;
  EXPECT_NE(omfcheck::Check(bad, &mb), "");
}

TEST(ResponseFile, FourLines) {
  LibforgeArgs a{"PROG.BAS", "PROG.QLB", "PROG.LST", "UTL.LIB MORE.LIB", "C:\\LIB\\BQLB45.LIB"};
  // The list file PROG.LST does not appear in the text; the map file's place gets nul.
  EXPECT_EQ(ResponseText(a, "Zentrova.obj", " EXTRA.OBJ"),
            "/q/noe/seg:512 Zentrova.obj EXTRA.OBJ,\r\nPROG.QLB,nul,\r\nUTL.LIB MORE.LIB+\r\n"
            "C:\\LIB\\BQLB45.LIB;\r\n");
}

class Driver : public LibforgeMachine {
 protected:
  void Boot() override {
    // config_ outlives a boot, so an earlier LINK entry must go first; with link_ empty the
    // machine then has no linker.
    config_.host_programs.erase("LINK");
    if (!link_.empty()) config_.host_programs["LINK"] = link_;
    pc::Reset(config_);
    pc::dos::RegisterProgram("LIBFORGE", LibforgeProgram);
  }
  int Run(const std::string& tail) { return pc::dos::Exec("LIBFORGE", tail); }
  // One procedure for each outcome: Helper and LibFn% must come from a library, Mine is defined
  // and called, Spare is defined but not called, Unused is only declared.
  void Project() {
    Put("PROG.BAS",
        "'$INCLUDE: 'DECL.BI'\r\nCALL Helper(1)\r\nx = LibFn%(2)\r\nCALL Mine\r\n"
        "SUB Mine\r\nEND SUB\r\nSUB Spare\r\nEND SUB\r\n");
    Put("INC/DECL.BI", "DECLARE SUB Helper (a%)\r\nDECLARE FUNCTION LibFn% (b%)\r\nDECLARE SUB Unused ()\r\n");
    Put("UTL.LIB", "HELPER\r\nLIBFN\r\n");
    Put("BQLB45.LIB", "\r\n");
  }
  std::string link_ = VLX_TEST_LINK;
  void SetUp() override {
    MakeFolders();
    fs::create_directory(c_ / "INC");
    Boot();
  }
};

TEST_F(Driver, ProgSemicolonBuildsTheLibrary) {
  Project();
  SetEnv({"INCLUDE=C:\\INC", "LIB=C:\\"});
  EXPECT_EQ(Run("prog;"), 0);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Version 1.05"), std::string::npos);
  EXPECT_NE(screen.find("PROG.QLB Created."), std::string::npos) << screen;
  EXPECT_NE(screen.find("    SPARE                          is an unused BASIC procedure."), std::string::npos);
  EXPECT_NE(screen.find("    UNUSED                         was DECLAREd but not used."), std::string::npos);
  // Only the names the program needs from outside are listed; Mine, Spare and Unused stay out.
  EXPECT_EQ(GetFile(c_ / "PROG.LST"), "HELPER\r\nLIBFN\r\n");
  EXPECT_EQ(GetFile(c_ / "PROG.QLB"), "TEST QUICK LIBRARY\nHELPER\nLIBFN\n");
  // Both spellings are tried because the host's file names may be case-sensitive.
  for (const char* gone : {"Zentrova.obj", "ZENTROVA.OBJ", "Mirkaden.rsp", "MIRKADEN.RSP", "LinkErr$.Tmp",
                           "LINKERR$.TMP"})
    EXPECT_FALSE(fs::exists(c_ / gone)) << gone;
}

TEST_F(Driver, UnresolvedExternalShowsTheLinkerLines) {
  Project();
  Put("UTL.LIB", "HELPER\r\n");
  Put("PROG.QLB", "old library");
  SetEnv({"INCLUDE=C:\\INC", "LIB=C:\\"});
  // The empty second argument leaves the library at its default PROG.QLB, while MYLIST gets the
  // extension .LST.
  EXPECT_NE(Run("PROG,,MYLIST;"), 0);
  std::string screen = Screen();
  EXPECT_NE(screen.find("LINK : error L2029: 'LIBFN' : unresolved external"), std::string::npos) << screen;
  EXPECT_NE(screen.find("There were 1 errors detected"), std::string::npos);
  EXPECT_EQ(screen.find("Created."), std::string::npos);
  EXPECT_FALSE(fs::exists(c_ / "PROG.QLB"));   // the old library does not pass for a new one
  EXPECT_TRUE(fs::exists(c_ / "MYLIST.LST"));
}

TEST_F(Driver, NoLinker) {
  link_.clear();
  // SetUp has already booted with a linker, so clearing link_ needs another boot to count.
  Boot();
  Project();
  SetEnv({"INCLUDE=C:\\INC", "LIB=C:\\"});
  EXPECT_NE(Run("PROG;"), 0);
  EXPECT_NE(Screen().find("Cannot find [LINK.EXE]!  Program terminated."), std::string::npos) << Screen();
}

TEST_F(Driver, ResponseFilesListFilesAndFatalEnds) {
  // The line of blanks must not count as a name, and the lower-case names must match the
  // upper-case ones in UTL.LIB.
  Put("NAMES.LST", "alpha\r\n   \r\nbeta\r\n");
  Put("ARGS.RSP", "NAMES.LST,\r\nOUT,OUTLIST;");
  Put("UTL.LIB", "ALPHA\r\nBETA\r\n");
  Put("BQLB45.LIB", "");
  EXPECT_EQ(Run("@ARGS.RSP"), 0) << Screen();
  EXPECT_NE(Screen().find("OUT.QLB Created."), std::string::npos);
  // The list given as input must survive the run; the new list goes to OUTLIST.
  EXPECT_EQ(GetFile(c_ / "NAMES.LST"), "alpha\r\n   \r\nbeta\r\n");
  struct Case {
    const char* tail;
    const char* message;
  } cases[] = {
      {",X;", "No Source File Name!"},
      {"@SELF.RSP", "Too many response files (does one name itself?)!"},
      {"EMPTY.LST;", "No external routines required."},
      {"BAD*.BAS;", "`BAD*.QLB' is not a valid file name!"},
  };
  // SELF.RSP names itself, so only a limit on nesting ends its expansion. BAD*.BAS is reported
  // under the library name derived from it.
  for (const Case& c : cases) {
    Boot();
    Put("SELF.RSP", "@SELF.RSP");
    Put("EMPTY.LST", "\r\n");
    Put("UTL.LIB", "");
    Put("BQLB45.LIB", "");
    EXPECT_EQ(Run(c.tail), 1) << c.tail;
    EXPECT_NE(Screen().find(std::string(c.message) + "  Program terminated."), std::string::npos)
        << c.tail << "\n" << Screen();
  }
}

}  // namespace
