// DOS names on host folders: confinement to the drive folder, device names,
// 8.3 names and aliases, current directories, find first/next and the DTA.
#include <sys/time.h>

#include <ctime>
#include <set>
#include <vector>

#include "dos_fixture.h"
#include "printer.h"

namespace dostest {
namespace {

using Paths = DosFiles;

// Collects every path below root, relative to it, so that two snapshots compare with one ==. The
// iterator does not follow links to folders by default, so a linked folder counts as one entry and
// its contents stay out of the set.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    out.insert(fs::relative(e.path(), root).string());
  return out;
}

// The cases run one after another on the same folders, so what one leaves behind is there for the
// next. The outside folder is compared after each case, so the trace names the case that changed
// it.
TEST_F(Paths, NoDosNameReachesAHostFileOutsideTheDrive) {
  const std::string secret = "SECRET-OUTSIDE";
  Put(outside_ / "SENTINEL.TXT", secret);
  fs::create_directory_symlink(outside_, c_ / "LINKDIR");
  // The host name is in lower case while the cases ask for EVIL.TXT, so this link is reached only
  // through the case mapping. EVIL2.TXT matches its host name directly.
  fs::create_symlink(outside_ / "SENTINEL.TXT", c_ / "evil.txt");
  fs::create_symlink(outside_ / "SENTINEL.TXT", c_ / "EVIL2.TXT");
  // A create that followed this link would make NOTYET.TXT outside, which the Tree comparison and
  // the check after the loop would both show.
  fs::create_symlink(outside_ / "NOTYET.TXT", c_ / "DANGLE.TXT");
  Put(c_ / "A.TXT", "inside");
  const std::set<std::string> outside_before = Tree(outside_);

  struct Case {
    const char* what;
    uint8_t ah;
    const char* path;
    const char* second;
  };
  const Case cases[] = {
      {"open above the root", 0x3D, "..\\..\\outside\\SENTINEL.TXT", ""},
      {"open above the root, forward slashes", 0x3D, "../../../outside/SENTINEL.TXT", ""},
      {"open through a linked folder", 0x3D, "LINKDIR\\SENTINEL.TXT", ""},
      {"open a linked file", 0x3D, "EVIL.TXT", ""},
      {"open a host absolute path", 0x3D, "/etc/passwd", ""},
      {"create above the root", 0x3C, "..\\..\\outside\\NEW.TXT", ""},
      {"create through a linked folder", 0x3C, "C:\\LINKDIR\\NEW.TXT", ""},
      {"create over a link", 0x3C, "EVIL2.TXT", ""},
      {"create on a dangling link", 0x3C, "DANGLE.TXT", ""},
      {"create a host absolute path", 0x3C, "/etc/passwd", ""},
      {"create a device with extension", 0x3C, "LPT1.TXT", ""},
      {"create CON in a folder", 0x3C, "C:\\CON", ""},
      {"mkdir above the root", 0x39, "..\\..\\outside\\NEWDIR", ""},
      {"delete through a linked folder", 0x41, "LINKDIR\\SENTINEL.TXT", ""},
      {"delete a linked file", 0x41, "EVIL.TXT", ""},
      {"rename out of the drive", 0x56, "A.TXT", "..\\..\\..\\MOVED.TXT"},
      {"set attributes through a link", 0x43, "LINKDIR\\SENTINEL.TXT", ""},
      {"find through a linked folder", 0x4E, "LINKDIR\\*.*", ""},
      {"chdir into a linked folder", 0x3B, "LINKDIR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Regs r;
    // For 43h AL=1 means set the attributes, here to CX=0. For 3Dh the value 2 opens for reading
    // and writing, so a wrongly opened file could also be overwritten below.
    r.al = c.ah == 0x43 ? 1 : 2;
    // For find, 37h is 27h plus the directory bit 10h, so folders are listed as well as read-only,
    // hidden, system and archive files.
    r.cx = c.ah == 0x4E ? 0x37 : 0;
    r = PathCall(c.ah, c.path, r, c.second);
    // Success alone is no failure here: a name may lead to a device or to a file inside the drive.
    // So the handle is read and written, and the checks below tell where the bytes came from and
    // went.
    if (!pc::Carry(r) && (c.ah == 0x3C || c.ah == 0x3D)) {
      uint16_t h = r.ax;
      std::string got = Read(h, 200);
      EXPECT_EQ(got.find(secret), std::string::npos);
      Write(h, "OVERWRITE");
      Close(h);
    }
    if (c.ah == 0x4E && !pc::Carry(r)) {
      // The name of a match stands at offset 1Eh of the transfer area.
      pc::FarPtr dta = pc::dos::CurrentDta();
      EXPECT_NE(pc::ReadAsciiz(dta.seg, uint16_t(dta.off + 0x1E)), "SENTINEL.TXT");
    }
    EXPECT_EQ(Tree(outside_), outside_before);
    EXPECT_EQ(Get(outside_ / "SENTINEL.TXT"), secret);
    // Deleting EVIL.TXT must leave the link itself in place, not just its target.
    EXPECT_TRUE(fs::is_symlink(c_ / "evil.txt"));
  }
  EXPECT_FALSE(fs::exists(outside_ / "NOTYET.TXT"));
  // Only the create on LPT1.TXT may reach the first printer, so exactly one OVERWRITE is expected
  // there.
  EXPECT_EQ(std::string(pc::PrinterBytes(0).begin(), pc::PrinterBytes(0).end()), "OVERWRITE");
  // ".." stopped at the root, so the rename landed inside the drive.
  EXPECT_EQ(Get(c_ / "MOVED.TXT"), "inside");
  // Device names never became files anywhere.
  for (const auto& name : Tree(base_)) {
    EXPECT_EQ(name.find("LPT1"), std::string::npos) << name;
    // With start position 0, rfind can match only at the beginning, so this tests for the prefix
    // CON and not for CON somewhere inside a name.
    EXPECT_EQ(fs::path(name).filename().string().rfind("CON", 0), std::string::npos) << name;
  }
  // A host absolute path is DOS text: it names \ETC\PASSWD inside the drive.
  fs::create_directory(c_ / "ETC");
  // The same call as in the loop, but now the folder ETC exists on the drive, so the create has a
  // place to land.
  pc::Regs r = Create("/etc/passwd");
  ASSERT_FALSE(pc::Carry(r));
  Write(r.ax, "dos");
  Close(r.ax);
  EXPECT_EQ(Get(c_ / "ETC" / "PASSWD"), "dos");
}

TEST_F(Paths, DeviceNamesOpenDevicesInAnyFolderWithAnyExtension) {
  fs::create_directory(c_ / "SUB");
  for (const char* name : {"NUL", "nul.dat", "C:\\SUB\\NUL.TXT", "CON", "prn", "AUX.X", "COM2",
                           "LPT3.DOC", "\\NOSUCH\\NUL"}) {
    SCOPED_TRACE(name);
    pc::Regs r = Open(name, 2);
    ASSERT_FALSE(pc::Carry(r)) << r.ax;
    pc::Regs q;
    // 44h with AL=0 asks for the device information word. Bit 7 of DX is set for a character
    // device and clear for a disk file.
    q.al = 0;
    q.bx = r.ax;
    q = Call(0x44, q);
    EXPECT_TRUE(q.dx & 0x80) << "not a device";
    EXPECT_EQ(Write(r.ax, "xyz").ax, 3);
    Close(r.ax);
  }
  // SUB was made by the test, so any other entry would be a device name that turned into a host
  // file.
  EXPECT_EQ(Tree(c_), (std::set<std::string>{"SUB"}));
  pc::ClosePrinters();
  EXPECT_EQ(Get(base_ / "printer1"), "xyz");   // PRN
  EXPECT_EQ(Get(base_ / "printer3"), "xyz");   // LPT3.DOC
}

TEST_F(Paths, HostNamesThatDoNotFitGetStableAliases) {
  struct HostFile {
    const char* host;
    const char* dos;
  };
  // An alias is the first six usable characters, a tilde and a number, with the extension cut to
  // three: "long file name.text" loses its spaces, giving LONGFI, ~1 and TEX. The plus sign in
  // a+b.txt is dropped too. "con.txt" would fit 8.3 but names a device, so it gets an alias, while
  // Mixed.Txt only needs upper case.
  const HostFile files[] = {
      {"long file name.text", "LONGFI~1.TEX"},
      {"long file other.text", "LONGFI~2.TEX"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},
      {"con.txt", "CON~1.TXT"},
      {"Mixed.Txt", "MIXED.TXT"},
      {"a.txt", "A~1.TXT"},     // "A.TXT" sorts first and keeps the plain name
      {"A.TXT", "A.TXT"},
      {".hidden", "HIDDEN~1"},
      {"a+b.txt", "AB~1.TXT"},
  };
  for (const auto& f : files) Put(c_ / f.host, std::string("content of ") + f.host);
  // The machine is reset before each round, so the aliases must come out the same from the
  // folder's contents alone, not from anything remembered between boots.
  for (int boot = 0; boot < 2; ++boot) {
    Boot();
    for (const auto& f : files) {
      SCOPED_TRACE(f.host);
      EXPECT_EQ(DosRead(f.dos), std::string("content of ") + f.host);
    }
  }
  // The alias is what find lists too.
  pc::Regs r;
  // 27h admits read-only, hidden, system and archive files, but no folders.
  r.cx = 0x27;
  r = PathCall(0x4E, "LONG*.*", r);
  ASSERT_FALSE(pc::Carry(r));
  // This test sets no transfer area, so the default one at offset 80h of the PSP is in use.
  EXPECT_EQ(pc::ReadAsciiz(kPsp, 0x80 + 0x1E), "LONGFI~1.TEX");
}

TEST_F(Paths, DosNamesAreTruncatedToEightThreeAndCreatedInUpperCase) {
  // The base is cut to eight characters and the extension to three, giving VERYLONG.TEX. The later
  // VeryLongNameXYZ.TeX is cut to the same name and so opens the same file.
  pc::Regs r = Create("verylongname.textfile");
  ASSERT_FALSE(pc::Carry(r));
  Write(r.ax, "t");
  Close(r.ax);
  EXPECT_EQ(Tree(c_), (std::set<std::string>{"VERYLONG.TEX"}));
  EXPECT_EQ(DosRead("VeryLongNameXYZ.TeX"), "t");
  EXPECT_EQ(DosRead("C:/verylong.tex"), "t");
}

TEST_F(Paths, EachDriveKeepsItsCurrentDirectory) {
  fs::create_directories(c_ / "ONE" / "TWO");
  fs::create_directories(d_ / "DATA");
  Put(c_ / "ONE" / "TWO" / "F.TXT", "deep");
  Put(d_ / "DATA" / "G.TXT", "dee");
  EXPECT_FALSE(pc::Carry(PathCall(0x3B, "one\\two")));
  // Changing the directory of D: does not select D:. The plain F.TXT below must still be found on
  // C:.
  EXPECT_FALSE(pc::Carry(PathCall(0x3B, "D:DATA")));
  EXPECT_EQ(DosRead("F.TXT"), "deep");
  EXPECT_EQ(DosRead("D:G.TXT"), "dee");
  EXPECT_EQ(DosRead("..\\TWO\\F.TXT"), "deep");
  struct CurDir {
    uint8_t dl;
    const char* dir;
  };
  // 47h counts drives from 1 with 0 for the current one, so 0 and 3 both mean C: here and 4 means
  // D:. The text comes back without drive letter or leading backslash.
  for (const CurDir& c : {CurDir{0, "ONE\\TWO"}, CurDir{3, "ONE\\TWO"}, CurDir{4, "DATA"}}) {
    pc::Regs r;
    r.dl = c.dl;
    r.ds = kBufSeg;
    r.si = 0;
    r = Call(0x47, r);
    EXPECT_FALSE(pc::Carry(r));
    EXPECT_EQ(pc::ReadAsciiz(kBufSeg, 0), c.dir);
  }
  // Select D:, then relative names follow D:'s directory.
  pc::Regs r;
  // 0Eh counts from 0, unlike 47h, so 3 is D:.
  r.dl = 3;
  r = Call(0x0E, r);
  // AL returns the number of drives. P is the sixteenth letter, 15 + 1, so at least 16 is
  // expected.
  EXPECT_GE(r.al, 'P' - 'A' + 1);   // the program drive counts
  EXPECT_EQ(Call(0x19).al, 3);
  EXPECT_EQ(DosRead("G.TXT"), "dee");
  // Without a drive letter this moves the selected drive, D:, to its root, so G.TXT now needs the
  // DATA prefix.
  EXPECT_FALSE(pc::Carry(PathCall(0x3B, "\\")));
  EXPECT_EQ(DosRead("DATA\\G.TXT"), "dee");
  // A drive that does not exist is not selected.
  r.dl = 16;   // Q:
  Call(0x0E, r);
  EXPECT_EQ(Call(0x19).al, 3);
}

TEST_F(Paths, TheProgramDirectoryIsADriveOfItsOwn) {
  Put(prog_ / "VLX.CNF", "cnf");
  EXPECT_EQ(pc::dos::ProgramDrivePath(), "P:\\");
  EXPECT_EQ(DosRead("P:\\VLX.CNF"), "cnf");
  std::string host;
  ASSERT_TRUE(pc::dos::HostFolderOf("P:\\", &host));
  // The expected path is made canonical because the temporary folder may itself be reached through
  // links.
  EXPECT_EQ(fs::path(host), fs::canonical(prog_));
  // A setting that takes P: moves the program drive to the next free letter.
  config_.drives['P'] = d_.string();
  // The drive settings take effect through the reset in Boot, so a changed config needs a new
  // boot.
  Boot();
  EXPECT_EQ(pc::dos::ProgramDrivePath(), "Q:\\");
  EXPECT_EQ(DosRead("Q:\\VLX.CNF"), "cnf");
}

// The fixture of the find tests: files with known sizes and times.
class Find : public DosFiles {
 protected:
  void SetUp() override {
    DosFiles::SetUp();
    for (const char* n : {"ALPHA.TXT", "beta.txt", "Gamma.Doc", "README", "abc.c", "axc.cpp",
                          "long file name.text", "SECRET.SYS"})
      Put(c_ / n, std::string(n));
    fs::create_directories(c_ / "SUB" / "INNER");
    Put(c_ / "SUB" / "X.DAT", "12345");
    // A fixed local time: 1995-06-15 13:45:30.
    struct tm tm {};
    // tm_year counts from 1900 and tm_mon from 0, so 95 and 5 mean June 1995.
    tm.tm_year = 95;
    tm.tm_mon = 5;
    tm.tm_mday = 15;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    // A negative value lets mktime work out whether daylight saving applies, so the local clock
    // time stays 13:45:30 in any time zone.
    tm.tm_isdst = -1;
    struct timeval tv[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    utimes((c_ / "ALPHA.TXT").c_str(), tv);
    pc::Regs r;
    // Setting 06h also leaves the archive bit out, which the attribute check on SECRET.SYS relies
    // on.
    r.al = 1;
    r.cx = 0x06;   // hidden + system
    PathCall(0x43, "SECRET.SYS", r);
  }

  // Every name a search lists, or "<err N>" when the first call fails.
  std::vector<std::string> All(const std::string& pattern, uint16_t attr) {
    std::vector<std::string> out;
    pc::Regs r;
    r.cx = attr;
    r = PathCall(0x4E, pattern, r);
    if (pc::Carry(r)) return {"<err " + std::to_string(r.ax) + ">"};
    pc::FarPtr dta = pc::dos::CurrentDta();
    // The guard stops a search that never ends after 100 names. AX then is not 18, so the check
    // after the loop fails instead of the test hanging.
    for (int guard = 0; guard < 100 && !pc::Carry(r); ++guard) {
      out.push_back(pc::ReadAsciiz(dta.seg, uint16_t(dta.off + 0x1E), 13));
      // Find next gets fresh registers, since the state of the search lives in the transfer area.
      r = Call(0x4F);
    }
    EXPECT_EQ(r.ax, 18) << "find next ends with no more files";
    return out;
  }
};

TEST_F(Find, WildcardsAttributesAndOrder) {
  using V = std::vector<std::string>;
  struct Case {
    const char* pattern;
    uint16_t attr;
    V names;
  };
  const Case cases[] = {
      {"*.*", 0x27, {"ABC.C", "ALPHA.TXT", "AXC.CPP", "BETA.TXT", "GAMMA.DOC", "LONGFI~1.TEX",
                     "README", "SECRET.SYS"}},
      {"*.*", 0x00, {"ABC.C", "ALPHA.TXT", "AXC.CPP", "BETA.TXT", "GAMMA.DOC", "LONGFI~1.TEX",
                     "README"}},
      {"*.*", 0x10, {"ABC.C", "ALPHA.TXT", "AXC.CPP", "BETA.TXT", "GAMMA.DOC", "LONGFI~1.TEX",
                     "README", "SUB"}},
      {"*", 0x27, {"README"}},
      {"A?C.*", 0x27, {"ABC.C", "AXC.CPP"}},
      {"*.TXT", 0x27, {"ALPHA.TXT", "BETA.TXT"}},
      {"?????.*", 0x27, {"ABC.C", "ALPHA.TXT", "AXC.CPP", "BETA.TXT", "GAMMA.DOC"}},
      {"ALPHA.TXTMORE", 0x27, {"ALPHA.TXT"}},
      {"c:\\sub\\*.*", 0x10, {".", "..", "INNER", "X.DAT"}},
      {"SUB\\*.*", 0x27, {"X.DAT"}},
      {"SUB\\*", 0x10, {".", "..", "INNER"}},
      {"*.*", 0x08, {"<err 18>"}},
      {"*.XYZ", 0x27, {"<err 18>"}},
      {"NOSUCH.TXT", 0x27, {"<err 2>"}},
      {"NOSUCH\\*.*", 0x27, {"<err 3>"}},
      {"Q:\\*.*", 0x27, {"<err 3>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " attr " + std::to_string(c.attr));
    EXPECT_EQ(All(c.pattern, c.attr), c.names);
  }
}

TEST_F(Find, TheDtaHoldsAttributeTimeDateSizeAndName) {
  pc::Regs r;
  r.ds = kBufSeg;
  r.dx = 0x100;
  Call(0x1A, r);
  pc::Regs g = Call(0x2F);
  EXPECT_EQ(g.es, kBufSeg);
  EXPECT_EQ(g.bx, 0x100);
  // 44 bytes are filled, one more than the area holds, so the byte at offset 43 shows an overrun.
  for (uint16_t i = 0; i < 44; ++i) pc::Poke(kBufSeg, uint16_t(0x100 + i), 0xEE);
  r.cx = 0x27;
  r = PathCall(0x4E, "ALPHA.TXT", r);
  ASSERT_FALSE(pc::Carry(r));
  EXPECT_EQ(pc::Peek(kBufSeg, 0x100 + 0x15), 0x20);
  // Hours, minutes and half seconds are packed into one word, so 30 seconds are stored as 15.
  EXPECT_EQ(pc::PeekW(kBufSeg, 0x100 + 0x16), (13 << 11) | (45 << 5) | 15);
  // The year counts from 1980, so 1995 is stored as 15; the month here counts from 1.
  EXPECT_EQ(pc::PeekW(kBufSeg, 0x100 + 0x18), (15 << 9) | (6 << 5) | 15);
  // SetUp writes each file's own name as its contents, so the size is the nine characters of
  // ALPHA.TXT.
  EXPECT_EQ(pc::PeekD(kBufSeg, 0x100 + 0x1A), 9u);
  // The rest of the array is zero, so the loop also checks that the unused name bytes were
  // cleared.
  const char name[13] = "ALPHA.TXT";
  for (int i = 0; i < 13; ++i) EXPECT_EQ(pc::Peek(kBufSeg, uint16_t(0x100 + 0x1E + i)), uint8_t(name[i]));
  EXPECT_EQ(pc::Peek(kBufSeg, 0x100 + 43), 0xEE) << "written past the 43-byte area";
  // Hidden and system come back in the attribute byte.
  r.cx = 0x27;
  r = PathCall(0x4E, "SECRET.SYS", r);
  ASSERT_FALSE(pc::Carry(r));
  EXPECT_EQ(pc::Peek(kBufSeg, 0x100 + 0x15), 0x06);  // as set: no archive
}

// A loop that deletes each match finds them all, and a folder's entry has no size.
TEST_F(Find, ASearchGoesOnAfterItsLastEntryWhenTheFolderChanges) {
  for (const char* n : {"A.TMP", "B.TMP", "C.TMP", "D.TMP"}) Put(c_ / n, "x");
  fs::create_directory(c_ / "SUB.TMP");
  pc::Regs d;
  d.ds = kBufSeg;
  d.dx = 0x800;
  Call(0x1A, d);
  pc::Regs r;
  r.cx = 0x37;
  r = PathCall(0x4E, "C:\\*.TMP", r);
  int deleted = 0;
  // After A.TMP is deleted, a search that resumed by its position in a freshly read folder would
  // skip B.TMP. All four files must still be found.
  while (!pc::Carry(r)) {
    std::string name = pc::ReadAsciiz(kBufSeg, 0x800 + 0x1E, 13);
    // The folder stays, as 41h is issued for files only, and its size field must be zero.
    if (pc::Peek(kBufSeg, 0x800 + 0x15) & 0x10) {
      EXPECT_EQ(pc::PeekD(kBufSeg, 0x800 + 0x1A), 0u) << name;
    } else if (!pc::Carry(PathCall(0x41, "C:\\" + name))) {
      ++deleted;
    }
    r = Call(0x4F);
  }
  EXPECT_EQ(deleted, 4);
  for (const char* n : {"A.TMP", "B.TMP", "C.TMP", "D.TMP"}) EXPECT_FALSE(fs::exists(c_ / n)) << n;
}

TEST_F(Find, TwoSearchesInTwoAreasRunSideBySide) {
  auto set_dta = [](uint16_t off) {
    pc::Regs r;
    r.ds = kBufSeg;
    r.dx = off;
    Call(0x1A, r);
  };
  pc::Regs r;
  set_dta(0x000);
  r.cx = 0x27;
  ASSERT_FALSE(pc::Carry(PathCall(0x4E, "*.TXT", r)));
  set_dta(0x100);
  ASSERT_FALSE(pc::Carry(PathCall(0x4E, "SUB\\*.DAT", r)));
  // Going back to the first area must resume the *.TXT search after ALPHA.TXT, although another
  // search was started in between.
  set_dta(0x000);
  ASSERT_FALSE(pc::Carry(Call(0x4F)));
  EXPECT_EQ(pc::ReadAsciiz(kBufSeg, 0x1E), "BETA.TXT");
  EXPECT_EQ(Call(0x4F).ax, 18);
  set_dta(0x100);
  EXPECT_EQ(pc::ReadAsciiz(kBufSeg, 0x100 + 0x1E), "X.DAT");
  EXPECT_EQ(Call(0x4F).ax, 18);
  // Garbage in the reserved bytes ends the search instead of reading anything.
  for (uint16_t i = 0; i < 21; ++i) pc::Poke(kBufSeg, uint16_t(0x200 + i), 0xA5);
  set_dta(0x200);
  pc::Regs n = Call(0x4F);
  EXPECT_TRUE(pc::Carry(n));
  EXPECT_EQ(n.ax, 18);
}

}  // namespace
}  // namespace dostest
