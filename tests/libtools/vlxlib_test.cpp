// VLXLIB end to end: the library's bytes, the list and argument forms, every
// message with its beep and exit status, and the failures that must leave
// the old library (or none) in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "libtools/vlxlib_fixture.h"
#include "platform/dos_files.h"
#include "routines/dosfile.h"

namespace {

namespace fs = std::filesystem;
using testvlxlib::Outcome;
using Lines = std::vector<std::string>;

// The term i / 251 breaks the pattern's 256-byte period, so data copied from the wrong block does
// not compare equal. Different seeds start at different values: 31 for seed 1 and 62 for seed 2.
std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + size_t(seed) * 31 + i / 251) & 0xFF);
  return s;
}

// Reads a little-endian long: E8 03 00 00 gives 1000. The casts to uint8_t keep bytes above 7Fh
// from spreading their sign into the higher ones.
int32_t Long(const std::string& s, size_t at) {
  return int32_t(uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
                 uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24);
}

class VlxLib : public testvlxlib::VlxLibMachine {
 protected:
  // Names in the root of C: alone, without descending, so a subdirectory counts as one name.
  // Comparing the whole set also catches a temporary file left behind.
  std::set<std::string> Files() {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(c_)) n.insert(e.path().filename().string());
    return n;
  }
};

TEST_F(VlxLib, TwoMembersGiveCountDirectoryAndBytesAtTheirOffsets) {
  const std::string a = Bytes(1000, 1), b = Bytes(500, 2);
  fs::create_directory(c_ / "SUB");
  Put("A.PCX", a);
  PutFile(c_ / "SUB" / "B.PCX", b);
  // Blank lines, blanks around a name, a path and lower case.
  Put("SCREENS.LST", "A.PCX\r\n\r\n   \r\n  sub\\b.pcx  \r\n\r\n");
  Outcome run = Vlxlib("SCREENS");
  EXPECT_EQ(run.status, libtools::kVlxLibOk);
  EXPECT_EQ(run.lines, Lines{"SCREENS.VLB created"});
  EXPECT_EQ(run.beeps, 0u);
  std::string lib = Get("SCREENS.VLB");
  // Two bytes of count, two directory entries of 20 bytes and 1500 bytes of data. An entry is a
  // 12-character name, the size and the offset from the start of the library, so the data begins
  // at 42 and the second member at 1042.
  ASSERT_EQ(lib.size(), 1542u);
  EXPECT_EQ(lib.substr(0, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(lib.substr(2, 12), "A.PCX       ");
  EXPECT_EQ(Long(lib, 14), 1000);
  EXPECT_EQ(Long(lib, 18), 42);
  // The directory keeps the bare name, in upper case and padded with blanks; the path from the
  // list is lost.
  EXPECT_EQ(lib.substr(22, 12), "B.PCX       ");
  EXPECT_EQ(Long(lib, 34), 500);
  EXPECT_EQ(Long(lib, 38), 1042);
  EXPECT_EQ(lib.substr(42, 1000), a);
  EXPECT_EQ(lib.substr(1042), b);
  // Members are only read, and nothing but the library is left behind.
  EXPECT_EQ(Get("A.PCX"), a);
  EXPECT_EQ(Files(), (std::set<std::string>{"A.PCX", "SCREENS.LST", "SCREENS.VLB", "SUB"}));
}

TEST_F(VlxLib, SameNameInTwoFoldersAndAnEmptyMemberAreStoredAsListed) {
  fs::create_directory(c_ / "X");
  fs::create_directory(c_ / "Y");
  PutFile(c_ / "X" / "TITLE.PCX", "xx");
  PutFile(c_ / "Y" / "TITLE.PCX", "yyy");
  Put("EMPTY.DAT", "");
  Put("L.LST", "X\\TITLE.PCX\r\nEMPTY.DAT\r\nC:\\Y\\TITLE.PCX");   // the last line without CR
  Outcome run = Vlxlib("L.LST");
  EXPECT_EQ(run.status, 0);
  std::string lib = Get("L.VLB");
  // Three entries end at byte 62. The first member has 2 bytes, so the empty one gets offset 64,
  // and as it adds nothing the third starts at 64 too. Equal names are neither merged nor refused.
  ASSERT_EQ(lib.size(), 2u + 60 + 5);
  libtools::ScreenLibDirEntry e[3];
  for (int i = 0; i < 3; ++i) {
    std::array<uint8_t, libtools::kDirEntryBytes> raw;
    std::copy_n(lib.begin() + 2 + i * 20, 20, raw.begin());
    e[i] = libtools::UnpackDirEntry(raw);
  }
  EXPECT_EQ(e[0].FileName, "TITLE.PCX   ");
  EXPECT_EQ(e[2].FileName, "TITLE.PCX   ");
  EXPECT_EQ(e[1].FileName, "EMPTY.DAT   ");
  EXPECT_EQ((std::vector<int32_t>{e[0].FileSize, e[1].FileSize, e[2].FileSize}), (std::vector<int32_t>{2, 0, 3}));
  EXPECT_EQ((std::vector<int32_t>{e[0].DataOffset, e[1].DataOffset, e[2].DataOffset}),
            (std::vector<int32_t>{62, 64, 64}));
  EXPECT_EQ(lib.substr(62), "xxyyy");
}

// The list lies on D: while the current directory is on C:. Both the member M.PCX and the new
// library are looked for in the current directory, not beside the list.
TEST_F(VlxLib, ArgumentFormsNameTheListAndTheLibraryInTheCurrentDirectory) {
  fs::create_directory(d_ / "LISTS");
  PutFile(d_ / "LISTS" / "SCREENS.LST", "M.PCX\r\n");
  Put("M.PCX", "m");
  for (const char* arg : {"D:\\LISTS\\SCREENS", "  D:\\LISTS\\SCREENS.LST ", "d:\\lists\\screens.lst"}) {
    // Without this a library left by the previous form would hide a run that wrote none.
    fs::remove(c_ / "SCREENS.VLB");
    Outcome run = Vlxlib(arg);
    EXPECT_EQ(run.status, 0) << arg;
    EXPECT_EQ(run.lines, Lines{"SCREENS.VLB created"}) << arg;
    EXPECT_EQ(Get("SCREENS.VLB").size(), 2u + 20 + 1) << arg;
    EXPECT_FALSE(fs::exists(d_ / "LISTS" / "SCREENS.VLB")) << arg;
  }
}

struct MessageCase {
  const char* what;
  const char* tail;
  const char* list;          // SCREENS.LST's text, nullptr for none
  Lines lines;
  size_t beeps;
};

TEST_F(VlxLib, EveryRefusalSaysWhyEndsWithStatusOneAndLeavesTheOldLibrary) {
  // The case of the library itself spells its path through a folder that does not exist here, so
  // the names must be compared after the dots are resolved, not as text. The last case has its
  // list and message filled in by the loop.
  const MessageCase cases[] = {
      {"no argument", "   ", "A.PCX\r\n", {"List file not specified", "Usage: VLXLIB [path]RspFile.LST"}, 1},
      {"wrong extension", "SCREENS.TXT", "A.PCX\r\n", {"The List file must have a .LST extension"}, 1},
      {"no list file", "NOLIST", nullptr, {"File not found"}, 0},
      {"only blank lines", "SCREENS", "\r\n  \r\n\r\n", {"No files found in List file"}, 0},
      {"a member missing", "SCREENS", "A.PCX\r\n  GONE.PCX \r\n", {"Cannot find GONE.PCX"}, 1},
      {"a wildcard member", "SCREENS", "*.PCX\r\n", {"Wildcards are not allowed: *.PCX"}, 1},
      {"a wildcard list", "SCR?ENS", "A.PCX\r\n", {"Wildcards are not allowed: SCR?ENS"}, 1},
      {"the library itself", "SCREENS", "A.PCX\r\n.\\sub\\..\\screens.vlb\r\n",
       {"The library cannot be a member of itself: .\\sub\\..\\screens.vlb"}, 1},
      {"a line too long", "SCREENS", "A.PCX\r\n  \r\nB.PCX", {}, 1},
  };
  const std::string old = "the library built last time";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Boot();
    // The list of the case before must go, or the case without a list file would find it.
    fs::remove(c_ / "SCREENS.LST");
    Put("SCREENS.VLB", old);
    Put("A.PCX", "a");
    std::string list = c.list ? c.list : "";
    Lines want = c.lines;
    if (std::string(c.what) == "a line too long") {
      list = "A.PCX\r\n\r\n" + std::string(100, 'B') + "\r\n";
      want = {"Line 3 of the List file is too long"};
    }
    if (c.list) Put("SCREENS.LST", list);
    Outcome run = Vlxlib(c.tail);
    EXPECT_EQ(run.status, libtools::kVlxLibFailed);
    EXPECT_EQ(run.lines, want);
    EXPECT_EQ(run.beeps, c.beeps);
    EXPECT_EQ(Get("SCREENS.VLB"), old);
    // The old library and A.PCX, plus the list where there is one. A higher number would mean a
    // leftover temporary file.
    EXPECT_EQ(Files().size(), c.list ? 3u : 2u);
  }
}

TEST_F(VlxLib, ALineThatJustFitsTheBufferIsAName) {
  // Blanks are trimmed after the line is read, so they take up buffer space: 90 + 5 + 4 characters
  // pass here, while the line of 100 in the refusals above does not.
  const std::string name = std::string(90, ' ') + "A.PCX    ";   // 99 characters and the CR fill it
  Put("A.PCX", "a");
  Put("S.LST", name + "\r\n");
  EXPECT_EQ(Vlxlib("S").lines, Lines{"S.VLB created"});
}

TEST_F(VlxLib, AListOfFiveHundredIsTakenOneMoreIsRefused) {
  Put("A.PCX", "a");
  std::string list;
  // One file named 500 times is enough, since repeated names each take an entry and a copy of the
  // data.
  for (int i = 0; i < libtools::kMaxMembers; ++i) list += "A.PCX\r\n";
  Put("S.LST", list);
  Outcome run = Vlxlib("S");
  EXPECT_EQ(run.lines, Lines{"S.VLB created"});
  EXPECT_EQ(Get("S.VLB").size(), 2u + 20 * 500 + 500);
  fs::remove(c_ / "S.VLB");
  // The blank line is not counted; the 501st name causes the refusal, and no library is started.
  Put("S.LST", list + "\r\nA.PCX\r\n");
  run = Vlxlib("S");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.lines, Lines{"More than 500 files in List file"});
  EXPECT_FALSE(fs::exists(c_ / "S.VLB"));
}

TEST_F(VlxLib, FreeSpaceIsComparedWithTheMembersAlone) {
  // DOS counts free space in whole clusters (here 512 bytes): three of them.
  Put("A.PCX", Bytes(1024, 1));
  Put("B.PCX", Bytes(512, 2));
  Put("S.LST", "A.PCX\r\nB.PCX\r\n");
  // Exactly the 1024 + 512 bytes of the members. The finished library takes 1578 bytes and is
  // still accepted.
  pc::dos::SetDriveSpace('C', 1536, 1 << 20);
  // The directory's 42 bytes are not counted.
  EXPECT_EQ(Vlxlib("S").lines, Lines{"S.VLB created"});
  fs::remove(c_ / "S.VLB");
  // One byte more makes 1537 against 1536 free, the first size to be refused.
  Put("B.PCX", Bytes(513, 2));
  Outcome run = Vlxlib("S");
  EXPECT_EQ(run.lines, Lines{"Insufficient disk space available for library"});
  EXPECT_EQ(run.beeps, 1u);
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(c_ / "S.VLB"));
}

TEST_F(VlxLib, MembersBeyondTwoGigabytesAreRefusedBeforeAnythingIsWritten) {
  for (const char* n : {"BIG1.DAT", "BIG2.DAT"}) {
    PutFile(c_ / n, "");
    // Two members of 2^30 bytes add up to 2^31, one more than the signed 32-bit sizes and offsets
    // of the directory can hold.
    fs::resize_file(c_ / n, uint64_t(1) << 30);   // sparse: nothing is really stored
  }
  Put("S.LST", "BIG1.DAT\r\nBIG2.DAT\r\n");
  Outcome run = Vlxlib("S");
  EXPECT_EQ(run.lines, Lines{"The files are too large for one library (2 GB at most)"});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(c_ / "S.VLB"));
}

TEST_F(VlxLib, FailuresWhileWritingKeepTheOldLibraryAndLeaveNoTemporary) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    Lines lines;
    size_t beeps;
  };
  const Case cases[] = {
      {"the directory cannot be written",
       [] { pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected); },
       {"Write protect violation"}, 1},
      {"a member cannot be opened",
       [this] {
         // Error 5 is set in the registers and true is returned, so DOS never sees this open;
         // A.PCX still opens as usual.
         on_open_ = [](const std::string& name, pc::Regs& r) {
           if (name != "B.PCX") return false;
           pc::dos::Fail(r, 5);
           return true;
         };
       },
       {"Access denied"}, 1},
      {"the disk fills during the copy",
       [this] {
         // The room shrinks when B.PCX is opened, and 100 bytes cannot take its 500, so the disk
         // fills after the copy has begun.
         on_open_ = [](const std::string& name, pc::Regs&) {
           if (name == "B.PCX") pc::dos::SetDriveRoom('C', 100);
           return false;
         };
       },
       {"Disk is full"}, 0},
      {"a member shrank after the check",
       [this] {
         // The sizes were taken before this open, so the member now delivers 499 bytes where its
         // directory entry promises 500.
         on_open_ = [this](const std::string& name, pc::Regs&) {
           if (name == "B.PCX") fs::resize_file(c_ / "B.PCX", 499);
           return false;
         };
       },
       {"B.PCX changed while the library was built"}, 1},
  };
  const std::string old = "the library built last time";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Boot();
    // The hook would otherwise still call the function of the case before.
    on_open_ = nullptr;
    // HookDos has to follow Boot. It keeps the vector it finds as the next handler, and hooking
    // twice without a reset would make the hook call itself without end.
    HookDos();
    Put("A.PCX", Bytes(1000, 1));
    Put("B.PCX", Bytes(500, 2));
    Put("S.LST", "A.PCX\r\nB.PCX\r\n");
    Put("S.VLB", old);
    // The fault comes last, when the members, the list and the old library are already in place.
    c.arrange();
    Outcome run = Vlxlib("S");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, c.lines);
    EXPECT_EQ(run.beeps, c.beeps);
    EXPECT_EQ(Get("S.VLB"), old);
    EXPECT_EQ(Files(), (std::set<std::string>{"A.PCX", "B.PCX", "S.LST", "S.VLB"}));
    // Both faults are lifted so that the next case starts on a healthy drive; a room of -1 means
    // no limit.
    pc::dos::SetDriveFault('C', pc::dos::DriveFault::None);
    pc::dos::SetDriveRoom('C', -1);
  }
}

TEST_F(VlxLib, AReadOnlyLibraryIsRefusedAndKeepsItsAttribute) {
  Put("A.PCX", "a");
  Put("S.LST", "A.PCX\r\n");
  Put("S.VLB", "old");
  // All write permissions go, which makes the old library read-only to DOS. The program has to
  // refuse it, not replace it by way of a new file.
  fs::permissions(c_ / "S.VLB", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The list and the members may be read-only too: they are only read.
  fs::permissions(c_ / "S.LST", fs::perms::owner_write, fs::perm_options::remove);
  fs::permissions(c_ / "A.PCX", fs::perms::owner_write, fs::perm_options::remove);
  Outcome run = Vlxlib("S");
  EXPECT_EQ(run.lines, Lines{"Access denied"});
  EXPECT_EQ(Get("S.VLB"), "old");
  EXPECT_EQ(fs::status(c_ / "S.VLB").permissions() & fs::perms::owner_write, fs::perms::none);
  // With the old library gone the same read-only list and member give a library, so the refusal
  // came from the library alone.
  fs::remove(c_ / "S.VLB");
  EXPECT_EQ(Vlxlib("S").lines, Lines{"S.VLB created"});
}

// The pattern of reads from the member and writes to the library shows the
// blocks: a block is read whole before any of it is written.
TEST_F(VlxLib, MembersAreCopiedInBlocksOf4096Bytes) {
  // 4096 bytes fit one block, one read phase and one write phase. The 4097th byte needs a second
  // pair.
  for (size_t size : {size_t(4096), size_t(4097)}) {
    SCOPED_TRACE(size);
    Boot();
    HookDos();
    Put("M.DAT", Bytes(size, 3));
    Put("S.LST", "M.DAT\r\n");
    // The handle is learnt in steps: -1 before the member is opened, 0 once its open is seen, then
    // the handle of the first read after that. Transfers before the open, such as reading the
    // list, are ignored.
    int16_t member = -1;
    std::string pattern;
    size_t read = 0;
    on_open_ = [&](const std::string& name, pc::Regs&) {
      if (name == "M.DAT") member = 0;   // the next open's handle is the member's
      return false;
    };
    on_transfer_ = [&](const pc::Regs& asked, const pc::Regs& answer) {
      if (member == 0 && asked.ah == 0x3F) member = int16_t(asked.bx);
      if (member <= 0) return;
      if (asked.ah == 0x3F && asked.bx == uint16_t(member)) {
        read += answer.ax;
        // Repeated reads or writes count as one letter, so the pattern shows the change of phases
        // and not the number of calls. An extra read after the last write would add an R and fail
        // the test.
        if (pattern.empty() || pattern.back() != 'R') pattern += 'R';
      } else if (asked.ah == 0x40 && !pattern.empty() && pattern.back() != 'W') {
        pattern += 'W';
      }
    };
    EXPECT_EQ(Vlxlib("S").status, 0);
    EXPECT_EQ(pattern, size == 4096 ? "RW" : "RWRW");
    EXPECT_EQ(read, size);
    // One directory entry puts the data at 2 + 20 = 22.
    EXPECT_EQ(Get("S.VLB").substr(22), Bytes(size, 3));
  }
}

}  // namespace
