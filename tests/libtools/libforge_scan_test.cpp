/*
 * Runs the BASIC source scanner over small programs on a test drive, and checks the file name,
 * sorting and path helpers next to it. A scan test puts sources on C:, Run hands the main module
 * to ScanModules, and Find then looks up the procedures in the table the scan filled. Messages are
 * read back from the text screen. The table and its count belong to the fixture, so Find has
 * nothing to give before a Run, and a test that scans more than once has to reset the count
 * itself.
 */
#include "libtools/libforge_scan.h"

#include <gtest/gtest.h>

#include <cstring>

#include "libforge_fixture.h"
#include "platform/dos.h"

namespace {

using libforgetest::LibforgeMachine;
using namespace libtools;
namespace fs = std::filesystem;

class Scanner : public LibforgeMachine {
 protected:
  // Entries are counted from 1: Find walks slots 1 to count and leaves slot 0 out.
  ProcTable table{};
  int16_t count = 0;
  // Scans main and returns the exit code of a fatal end, or -1.
  int Run(const std::string& main) {
    // A fatal end arrives as a ProgramExit exception. Catching it here keeps the machine alive, so
    // the message on the screen can still be read afterwards.
    try {
      ScanModules(main, table, count);
    } catch (const pc::dos::ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
  // Names sit in 40-byte fields padded with blanks, so the padding is cut before comparing. Ask in
  // upper case and without a type sign: Lib2% is found as LIB2. The pointer leads into the table
  // itself and shows new contents after another scan.
  const ProcEntry* Find(const std::string& name) {
    for (int i = 1; i <= count; ++i)
      if (basic_rtrim(ProcText(table[size_t(i)].ProcName, 40)) == name) return &table[size_t(i)];
    return nullptr;
  }
  static std::string basic_rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// The source holds one procedure for each outcome in Defined: 0 is declared and called but has no
// body (EXT1), 1 is declared only (NEVER), -1 is a body that is never called (LONELY) and -2 is a
// body that is called (MINE).
TEST_F(Scanner, DefinitionsCallsDeclaresAndStrings) {
  Put("PROG.BAS",
      "DECLARE SUB Ext1 (a%)\r\n"
      "DECLARE FUNCTION Lib2% (b$)\r\n"
      "DECLARE SUB Never ()\r\n"
      "CALL Ext1(3): x = Lib2%(\"q\")\r\n"
      "PRINT \"CALL Hidden\"\r\n"
      "DECLARE SUB Renamed ALIAS \"B_ALIAS\" (x%)\r\n"
      "CALL Renamed(1)\r\n"
      "GOSUB 100\r\n"
      "CALL Mine: CALL Mine\r\n"
      "100 RETURN\r\n"
      "SUB Mine\r\n"
      "END SUB\r\n"
      "FUNCTION Lonely\r\n"
      "  Lonely = 1\r\n"
      "END FUNCTION\r\n");
  EXPECT_EQ(Run("PROG.BAS"), -1);
  const ProcEntry* e = Find("EXT1");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Defined, 0);
  // Used is a mark and not a count: a single call already gives 2, and so do the hundreds of calls
  // in FiftyModuleProject.
  EXPECT_EQ(e->Used, 2);
  e = Find("LIB2");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Used, 2);
  // Neither a CALL inside a string literal nor the line number after GOSUB may enter the table.
  EXPECT_EQ(Find("HIDDEN"), nullptr);
  EXPECT_EQ(Find("100"), nullptr);
  e = Find("RENAMED");
  ASSERT_NE(e, nullptr);
  // The ALIAS goes to LinkName, while the entry is still found under its BASIC name.
  EXPECT_EQ(basic_rtrim(ProcText(e->LinkName, 40)), "B_ALIAS");
  e = Find("MINE");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Defined, -2);
  e = Find("NEVER");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Defined, 1);
  e = Find("LONELY");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Defined, -1);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Note: The following procedures have been declared or defined but never used."),
            std::string::npos);
  EXPECT_NE(screen.find("PROG.BAS\n"), std::string::npos);
  EXPECT_NE(screen.find("    NEVER                          was DECLAREd but not used."), std::string::npos);
  EXPECT_NE(screen.find("    LONELY                         is an unused BASIC procedure."),
            std::string::npos);
  // The blank after the name matches the padded name column of the report, where a procedure both
  // defined and called must not appear.
  EXPECT_EQ(screen.find("MINE "), std::string::npos);
}

TEST_F(Scanner, MakeFileAndIncludesAlongInclude) {
  fs::create_directory(c_ / "SRC");
  fs::create_directory(c_ / "INC");
  Put("SRC/MAIN.BAS", "'$INCLUDE: 'COMMON.BI'\r\nCALL FromMain\r\n");
  // The make file beside the main module names the other modules. Its blank lines are skipped and
  // OTHER gets the extension .BAS.
  Put("SRC/MAIN.MAK", "MAIN.BAS\r\n\r\n   \r\nOTHER\r\n");
  Put("SRC/OTHER.BAS", "REM $INCLUDE: 'HERE.BI'\r\nCALL FromOther\r\n");
  Put("SRC/HERE.BI", "DECLARE SUB InHere ()\r\nCALL InHere\r\n");
  Put("INC/COMMON.BI", "CALL FromInclude\r\n");
  // COMMON.BI is reached through the second directory, past one that does not exist and the blank
  // after the semicolon. HERE.BI lies in SRC, beside the module that includes it, and is not on
  // this list.
  SetEnv({"INCLUDE=C:\\NOPE; C:\\INC"});
  EXPECT_EQ(Run("C:\\SRC\\MAIN.BAS"), -1);
  for (const char* name : {"FROMMAIN", "FROMOTHER", "INHERE", "FROMINCLUDE"}) {
    const ProcEntry* e = Find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->Used, 2) << name;
  }
  EXPECT_EQ(count, 4);
}

TEST_F(Scanner, FatalEnds) {
  struct Case {
    const char* file;
    const char* text;
    const char* main;
    const char* message;
  } cases[] = {
      {"A.BAS", "'$INCLUDE: 'MISSING.BI'\r\n", "A.BAS", "Include file MISSING.BI not found!"},
      {"B.BAS", "\xFC\x01\x02", "B.BAS", "Cannot process QuickBASIC - Fast Load and Save files!"},
      {"C.BAS", "'$INCLUDE: 'C.BAS'\r\n", "C.BAS", "Include file C.BAS includes itself!"},
      {"D.BAS", "", "NOPE.BAS", "Cannot find NOPE.BAS!"},
      {"E.BAS", "", "E*.BAS", "`E*.BAS' is not a valid file name!"},
      {"F.MAK", "F.BAS\r\nGONE\r\n", "F.BAS", "GONE.BAS not found!"},
  };
  for (const Case& c : cases) {
    Boot();
    // The count would otherwise carry over from the case before.
    count = 0;
    Put(c.file, c.text);
    // The main module has to exist, or the scan would end on F.BAS before it reached GONE in the
    // make file.
    if (std::string(c.file) == "F.MAK") Put("F.BAS", "");
    EXPECT_EQ(Run(c.main), 1) << c.main;
    EXPECT_NE(Screen().find(std::string(c.message) + "  Program terminated."), std::string::npos)
        << c.main << "\n" << Screen();
  }
}

// The table takes 300 procedures. P0 to P299 fill it, and the 301st name ends the program with the
// count still at 300.
TEST_F(Scanner, TooManyProcedures) {
  std::string src;
  for (int i = 0; i < 301; ++i) src += "CALL P" + std::to_string(i) + "\r\n";
  Put("MANY.BAS", src);
  EXPECT_EQ(Run("MANY.BAS"), 1);
  EXPECT_EQ(count, 300);
  EXPECT_NE(Screen().find("Too many procedures!  Program terminated."), std::string::npos);
}

TEST_F(Scanner, LongNamesCut) {
  const std::string n45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRS";
  Put("L.BAS", "DECLARE SUB " + n45 + " ()\r\n");
  EXPECT_EQ(Run("L.BAS"), -1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ProcText(table[1].ProcName, 40), n45.substr(0, 40));
  // The table keeps 40 characters of the 45, but the report's name column shows just the first 30.
  EXPECT_NE(Screen().find("    " + n45.substr(0, 30) + " was DECLAREd"), std::string::npos);
}

// Results follow BASIC's truth values, -1 for a valid name and 0 for a bad one. Characters above
// 7Fh are accepted; relative paths, doubled or trailing backslashes and forward slashes are not.
TEST(FileNames, ValidAndParts) {
  struct V {
    const char* name;
    int16_t ok;
  } valid[] = {{"PROG.BAS", -1}, {"C:\\DIR\\PROG.BAS", -1}, {"..\\X", 0},   {".X", 0},
               {"A.B.C", 0},     {"A.B\\C", 0},            {"A\\\\B", 0},  {"AB:C", 0},
               {"1:X", 0},       {"A\\", 0},               {"A:", 0},      {"A[1]", 0},
               {"A B", 0},       {"A;B", 0},               {"", 0},        {"\x82X.BAS", -1},
               {"D:X", -1},      {"A/B", 0}};
  for (const V& v : valid) EXPECT_EQ(ValidFileName(v.name), v.ok) << v.name;
  EXPECT_EQ(ValidFileName(std::string(65, 'A')), 0);
  EXPECT_EQ(SpecFileName("C:\\A\\B.BAS"), "B.BAS");
  EXPECT_EQ(SpecFileName("C:B.BAS"), "B.BAS");
  // The dot in the directory A.D is not an extension. In the next case the name ends at the first
  // blank, so OTHER.BAS is dropped.
  EXPECT_EQ(CutSpecExtension("C:\\A.D\\B.BAS"), "C:\\A.D\\B");
  EXPECT_EQ(CutSpecExtension("PROG OTHER.BAS"), "PROG");
  EXPECT_EQ(CutSpecExtension("PROG"), "PROG");
  std::string n = "C:\\A.D\\B";
  AddDefaultExt(n, ".BAS");
  EXPECT_EQ(n, "C:\\A.D\\B.BAS");
  AddDefaultExt(n, ".LST");
  EXPECT_EQ(n, "C:\\A.D\\B.BAS");
}

TEST(FixedArrays, SortAndFind) {
  struct Rec {
    char key[4];
    int16_t i;
    float f;
  };
  // The literal is split because \xFFAA would be read as one hex escape.
  std::vector<Rec> r = {{"DDD", 5, 1.5f}, {"AAA", -3, -2.0f}, {"CCC", 9, 0.0f}, {"BBB", 0, 7.0f},
                        {"\xFF" "AA", 1, 3.0f}};
  auto bytes = std::span<uint8_t>(reinterpret_cast<uint8_t*>(r.data()), r.size() * sizeof(Rec));
  // The arguments after the bytes are the element count, the direction (0 rising, -1 falling), the
  // element size, the key's offset and its type: a positive number is a string length, -1 a 16-bit
  // integer and -3 a float.
  SortFixedArray(bytes, 5, 0, sizeof(Rec), 0, 3);
  EXPECT_EQ(std::string(r[0].key), "AAA");
  EXPECT_EQ(std::string(r[3].key), "DDD");
  EXPECT_EQ(uint8_t(r[4].key[0]), 0xFF);   // unsigned bytes
  SortFixedArray(bytes, 5, -1, sizeof(Rec), offsetof(Rec, i), -1);
  EXPECT_EQ(r[0].i, 9);
  EXPECT_EQ(r[4].i, -3);
  SortFixedArray(bytes, 5, 0, sizeof(Rec), offsetof(Rec, f), -3);
  EXPECT_EQ(r[0].f, -2.0f);
  EXPECT_EQ(r[4].f, 7.0f);
  // On entry n is the number of elements; on return it is a 0-based index, or -1 for no match. The
  // question mark matches one character. After the float sort CCC, with 0.0, is at index 1.
  int16_t n = 5;
  FindInFixedArray(bytes, sizeof(Rec), n, "C?C");
  ASSERT_GE(n, 0);
  EXPECT_EQ(std::string(r[size_t(n)].key), "CCC");
  n = 5;
  FindInFixedArray(bytes, sizeof(Rec), n, "ZZZ");
  EXPECT_EQ(n, -1);
}

TEST_F(Scanner, FindOnPathTriesEachDirectory) {
  fs::create_directory(c_ / "LIBS");
  Put("LIBS/UTL.LIB", "x");
  std::string f = "UTL.LIB";
  int16_t nf = 0;
  // On a hit the name is replaced by the full path; on a miss it stays as it was and nf becomes
  // -1. Blanks around a directory are dropped.
  FindOnPath(f, "C:\\NONE;  C:\\LIBS  ", nf);
  EXPECT_EQ(nf, 0);
  EXPECT_EQ(f, "C:\\LIBS\\UTL.LIB");
  f = "OTHER.LIB";
  FindOnPath(f, "C:\\LIBS", nf);
  EXPECT_EQ(nf, -1);
  EXPECT_EQ(f, "OTHER.LIB");
}

TEST_F(Scanner, FiftyModuleProject) {
  std::string mak;
  for (int m = 0; m < 50; ++m) {
    std::string src;
    // The 400 lines of a module use 40 names ten times each, so 50 modules make 20000 calls that
    // must still collapse into 40 entries.
    for (int l = 0; l < 400; ++l)
      src += "  IF x% = " + std::to_string(l) + " THEN CALL Proc" + std::to_string(l % 40) +
             "(x%): y$ = \"text\" ' note\r\n";
    Put("M" + std::to_string(m) + ".BAS", src);
    mak += "M" + std::to_string(m) + ".BAS\r\n";
  }
  Put("M0.MAK", mak);
  EXPECT_EQ(Run("M0.BAS"), -1);
  EXPECT_EQ(count, 40);
  for (int i = 1; i <= count; ++i) EXPECT_EQ(table[size_t(i)].Used, 2);
}

}  // namespace
