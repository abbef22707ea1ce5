// DOS handles, error codes, free space and critical errors on host folders.
#include <sys/stat.h>

#include <functional>
#include <vector>

#include "dos_fixture.h"
#include "printer.h"

namespace dostest {
namespace {

using Files = DosFiles;

// Issues INT 21h file calls as a DOS program and checks both the registers that come back and the
// files in the host folder behind drive C. The fixture's helpers make the calls; a set carry flag
// means failure, with the error code in AX. Other tests force conditions a healthy host does not
// give, such as a full disk, a drive fault or a sharing violation. For those, InstallHandler hooks
// INT 24h and a CritLog both scripts the handler's answers and records what it was given, so the
// log must be filled in before the failing call.
TEST_F(Files, HandlesReadWriteSeekAndTruncate) {
  pc::Regs r = Create("DATA.BIN");
  ASSERT_FALSE(pc::Carry(r));
  uint16_t h = r.ax;
  EXPECT_EQ(h, 5) << "0-4 are the standard devices";
  EXPECT_EQ(Write(h, "hello world").ax, 11);
  r = Seek(h, 0, 6);
  EXPECT_EQ(r.ax, 6);
  EXPECT_EQ(Read(h, 100), "world");
  r = Seek(h, 2, -5);   // from the end
  EXPECT_EQ(r.ax, 6);
  EXPECT_EQ(r.dx, 0);
  // The pointer is at 6, so moving by -10 gives -4, returned in DX:AX as FFFF:FFFC.
  r = Seek(h, 1, -10);  // before the start: DOS keeps the pointer, reads give nothing
  EXPECT_FALSE(pc::Carry(r));
  EXPECT_EQ((uint32_t(r.dx) << 16) | r.ax, uint32_t(-4));
  EXPECT_EQ(Read(h, 10), "");
  Seek(h, 0, 5);
  EXPECT_EQ(Write(h, "").ax, 0);   // a write of nothing cuts the file here
  EXPECT_EQ(fs::file_size(c_ / "DATA.BIN"), 5u);
  Seek(h, 0, 8);
  Write(h, "");                    // ... or extends it
  EXPECT_EQ(fs::file_size(c_ / "DATA.BIN"), 8u);
  // A duplicate shares the pointer; closing one leaves the other open.
  r.bx = h;
  pc::Regs d = Call(0x45, r);
  ASSERT_FALSE(pc::Carry(d));
  // Both handles move one pointer: the duplicate reads offsets 1 to 4, so the next read through h
  // starts at 5, the first zero byte added by the extension.
  Seek(h, 0, 1);
  EXPECT_EQ(Read(d.ax, 4), "ello");
  EXPECT_EQ(Read(h, 1), std::string(1, '\0'));
  Close(h);
  Seek(d.ax, 0, 0);
  EXPECT_EQ(Read(d.ax, 5), "hello");
  EXPECT_FALSE(pc::Carry(Close(d.ax)));
  EXPECT_TRUE(pc::Carry(Close(d.ax)));
}

TEST_F(Files, ForceDupRedirectsStandardOutputIntoAFile) {
  pc::Regs r = Create("OUT.TXT");
  uint16_t f = r.ax;
  pc::Regs q;
  q.bx = 1;
  // Function 46h makes handle CX refer to what BX refers to. Without this duplicate of handle 1
  // there would be nothing to restore the console from.
  pc::Regs saved = Call(0x45, q);   // keep the console
  q.bx = f;
  q.cx = 1;
  EXPECT_FALSE(pc::Carry(Call(0x46, q)));
  Write(1, "to the file");
  q.bx = saved.ax;
  q.cx = 1;
  Call(0x46, q);
  Write(1, "to the console");
  Close(f);
  Close(saved.ax);
  EXPECT_EQ(Get(c_ / "OUT.TXT"), "to the file");
}

TEST_F(Files, SixteenthOpenOfAProcessFailsWithTooManyOpenFiles) {
  Put(c_ / "F.TXT", "x");
  std::vector<uint16_t> got;
  // The handle table has 20 entries and the standard devices take 5, which leaves 15 for the
  // program.
  for (int i = 0; i < 15; ++i) {
    pc::Regs r = Open("F.TXT", 0);
    ASSERT_FALSE(pc::Carry(r)) << "open " << i + 1;
    got.push_back(r.ax);
  }
  pc::Regs r = Open("F.TXT", 0);
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 4);
  // A duplicate needs a table entry of its own, so it fails with the same code as an open.
  r.bx = got[0];
  r = Call(0x45, r);
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 4);
  Close(got[3]);
  r = Open("F.TXT", 0);
  EXPECT_FALSE(pc::Carry(r));
  EXPECT_EQ(r.ax, got[3]);
}

TEST_F(Files, ChildInheritsHandlesExceptNoInheritOnesAndClosesOnlyItsOwn) {
  Put(c_ / "SHARED.TXT", "abcdef");
  pc::Regs a = Open("SHARED.TXT", 0);
  pc::Regs b = Open("SHARED.TXT", 0x80);   // no-inherit
  constexpr uint16_t kChild = 0x2800;
  for (uint16_t i = 0; i < 0x100; ++i) pc::Poke(kChild, i, 0);
  pc::dos::InheritHandles(kChild, kPsp);
  // The child's PSP describes its own table: the entry count at 32h, a far pointer at 34h, and the
  // entries themselves from 18h. FFh marks a free entry.
  EXPECT_EQ(pc::PeekW(kChild, 0x32), 20);
  EXPECT_EQ(pc::PeekFar(kChild, 0x34), (pc::FarPtr{kChild, 0x18}));
  EXPECT_EQ(pc::Peek(kChild, 0x18 + b.ax), 0xFF);
  // Handle numbers are looked up in the current process's table, so the same numbers now go
  // through the child's entries.
  pc::dos::SetCurrentPsp(kChild);
  EXPECT_EQ(Read(a.ax, 2), "ab");
  EXPECT_EQ(Read(b.ax, 2), "<err 6>");
  Write(1, "child on CON");
  pc::dos::SetCurrentPsp(kPsp);
  pc::dos::CloseProcessHandles(kChild);
  EXPECT_EQ(pc::Peek(kChild, 0x18 + a.ax), 0xFF);
  // The parent's entry survives and shares the child's pointer.
  EXPECT_EQ(Read(a.ax, 2), "cd");
  // The child's attempt on this handle failed, so its pointer is still at the start.
  EXPECT_EQ(Read(b.ax, 6), "abcdef");
  EXPECT_EQ(Write(1, "parent").ax, 6);
}

TEST_F(Files, FailingCallsReturnTheirDosErrorCodes) {
  fs::create_directories(c_ / "DIR" / "SUB");
  Put(c_ / "DIR" / "IN.TXT", "x");
  Put(c_ / "RO.TXT", "x");
  fs::permissions(c_ / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
  Put(c_ / "F.TXT", "x");
  pc::Regs ro = Open("F.TXT", 0);   // a handle open for reading only
  struct Case {
    const char* what;
    // The call is stored and not made here, so that each one runs inside the loop, right before
    // 59h is asked about it.
    std::function<pc::Regs()> call;
    uint16_t code;
  };
  // The returned closure copies the function number and the filler, since the parameters of this
  // lambda are gone when the case runs.
  auto with = [](uint8_t ah, std::function<void(pc::Regs&)> fill) {
    return [=] {
      pc::Regs r;
      fill(r);
      return Call(ah, r);
    };
  };
  auto path = [](uint8_t ah, std::string p, uint8_t al = 0, uint16_t cx = 0, std::string p2 = "") {
    return [=] {
      pc::Regs r;
      r.al = al;
      r.cx = cx;
      return PathCall(ah, p, r, p2);
    };
  };
  const Case cases[] = {
      {"open a missing file", path(0x3D, "NOFILE.TXT"), 2},
      {"open in a missing folder", path(0x3D, "NODIR\\F.TXT"), 3},
      {"open on a drive that does not exist", path(0x3D, "Q:\\F.TXT"), 3},
      {"open with a bad access code", path(0x3D, "F.TXT", 3), 12},
      {"open a folder", path(0x3D, "DIR"), 5},
      {"open a read-only file for writing", path(0x3D, "RO.TXT", 1), 5},
      {"open with a wildcard", path(0x3D, "*.TXT"), 2},
      {"open a name with a bad character", path(0x3D, "A|B.TXT"), 2},
      {"close a handle never opened", with(0x3E, [](pc::Regs& r) { r.bx = 9; }), 6},
      {"close a handle past the table", with(0x3E, [](pc::Regs& r) { r.bx = 300; }), 6},
      {"read a handle never opened", with(0x3F, [](pc::Regs& r) { r.bx = 12; r.cx = 1; }), 6},
      {"write a read-only handle", with(0x40, [&](pc::Regs& r) { r.bx = ro.ax; r.cx = 1; }), 5},
      {"seek with a bad method", with(0x42, [&](pc::Regs& r) { r.bx = ro.ax; r.al = 3; }), 1},
      {"create in a missing folder", path(0x3C, "NODIR\\NEW.TXT"), 3},
      {"create over a read-only file", path(0x3C, "RO.TXT"), 5},
      {"create with the folder attribute", path(0x3C, "NEW.TXT", 0, 0x10), 5},
      {"create over a folder", path(0x3C, "DIR"), 5},
      {"create-new over an existing file", path(0x5B, "F.TXT"), 80},
      {"delete a missing file", path(0x41, "NOFILE.TXT"), 2},
      {"delete in a missing folder", path(0x41, "NODIR\\F.TXT"), 3},
      {"delete a folder", path(0x41, "DIR"), 5},
      {"delete a read-only file", path(0x41, "RO.TXT"), 5},
      {"mkdir an existing name", path(0x39, "DIR"), 5},
      {"mkdir in a missing folder", path(0x39, "NODIR\\NEW"), 3},
      {"rmdir a folder that is not empty", path(0x3A, "DIR"), 5},
      {"rmdir a missing folder", path(0x3A, "NODIR"), 3},
      {"rmdir the root", path(0x3A, "\\"), 5},
      {"chdir to a missing folder", path(0x3B, "NODIR"), 3},
      {"chdir to a file", path(0x3B, "F.TXT"), 3},
      {"current dir of a missing drive", with(0x47, [](pc::Regs& r) { r.dl = 17; r.ds = kBufSeg; }), 15},
      {"rename across drives", path(0x56, "F.TXT", 0, 0, "D:\\F.TXT"), 17},
      {"rename a missing file", path(0x56, "NOFILE.TXT", 0, 0, "G.TXT"), 2},
      {"rename onto an existing file", path(0x56, "F.TXT", 0, 0, "RO.TXT"), 5},
      {"rename into a missing folder", path(0x56, "F.TXT", 0, 0, "NODIR\\G.TXT"), 3},
      {"attributes of a missing file", path(0x43, "NOFILE.TXT"), 2},
      {"set the folder attribute", path(0x43, "F.TXT", 1, 0x10), 5},
      {"find next with no search", with(0x4F, [](pc::Regs&) {}), 18},
      {"a function no one serves", with(0x99, [](pc::Regs&) {}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Regs r = c.call();
    EXPECT_TRUE(pc::Carry(r));
    EXPECT_EQ(r.ax, c.code);
    // 59h describes the latest failure, so it has to be asked before the next case runs.
    EXPECT_EQ(ExtError(), c.code) << "59h";
  }
  // The rmdir of the current directory needs one.
  PathCall(0x3B, "DIR\\SUB");
  // SUB is empty, so code 16 comes from its being the current directory and not from its contents,
  // which would give 5.
  pc::Regs r = PathCall(0x3A, "\\DIR\\SUB");
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 16);
  // Nothing above changed the files.
  EXPECT_TRUE(fs::exists(c_ / "F.TXT"));
  EXPECT_TRUE(fs::exists(c_ / "RO.TXT"));
  EXPECT_TRUE(fs::exists(c_ / "DIR" / "IN.TXT"));
}

TEST_F(Files, ExtendedErrorGivesClassActionAndLocus) {
  pc::Regs r = Open("NOFILE.TXT");
  ASSERT_EQ(r.ax, 2);
  r = Call(0x59);
  EXPECT_EQ(r.ax, 2);
  EXPECT_EQ(r.bh, 8);   // not found
  EXPECT_EQ(r.ch, 2);   // block device
}

TEST_F(Files, ReadOnlyAttributeIsTheHostWriteBit) {
  Put(c_ / "F.TXT", "x");
  auto attr = [] {
    pc::Regs r;
    r.al = 0;
    r = PathCall(0x43, "F.TXT", r);
    return r.cx;
  };
  // 20h is the archive bit and 01h the read-only bit. A writable file reads back as 20h.
  EXPECT_EQ(attr(), 0x20);
  pc::Regs r;
  r.al = 1;
  r.cx = 0x01;
  EXPECT_FALSE(pc::Carry(PathCall(0x43, "F.TXT", r)));
  EXPECT_EQ(fs::status(c_ / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(attr(), 0x01);
  EXPECT_EQ(Open("F.TXT", 2).ax, 5);
  r.cx = 0x20;
  PathCall(0x43, "F.TXT", r);
  EXPECT_NE(fs::status(c_ / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(attr(), 0x20);
  // A file created read-only is writable through its handle, read-only after.
  r = Create("RO.NEW", 0x01);
  ASSERT_FALSE(pc::Carry(r));
  EXPECT_EQ(Write(r.ax, "abc").ax, 3);
  Close(r.ax);
  EXPECT_EQ(Get(c_ / "RO.NEW"), "abc");
  EXPECT_EQ(Open("RO.NEW", 1).ax, 5);
}

TEST_F(Files, FileDateAndTimeRoundTripThroughTheHost) {
  pc::Regs r = Create("T.TXT");
  uint16_t h = r.ax;
  // The year counts from 1980 in bits 9-15, the month is in bits 5-8 and the day in bits 0-4: 1997
  // is stored as 17.
  const uint16_t date = (17 << 9) | (3 << 5) | 9;          // 1997-03-09
  // Seconds are stored in units of two, so 21 stands for 42 and an odd second could not survive
  // the round trip.
  const uint16_t time = (8 << 11) | (30 << 5) | 21;        // 08:30:42
  r.al = 1;
  r.bx = h;
  r.cx = time;
  r.dx = date;
  EXPECT_FALSE(pc::Carry(Call(0x57, r)));
  r.al = 0;
  r = Call(0x57, r);
  EXPECT_EQ(r.dx, date);
  EXPECT_EQ(r.cx, time);
  Close(h);
  struct stat st;
  ASSERT_EQ(stat((c_ / "T.TXT").c_str(), &st), 0);
  struct tm tm {};
  // DOS times are local times, so the host's stamp is converted with localtime_r before comparing.
  // tm_year counts from 1900.
  localtime_r(&st.st_mtime, &tm);
  EXPECT_EQ(tm.tm_year, 97);
  EXPECT_EQ(tm.tm_mday, 9);
  EXPECT_EQ(tm.tm_sec, 42);
}

TEST_F(Files, FreeSpaceFitsDosLimits) {
  struct Case {
    uint64_t free_b, total_b;
  };
  // The cases cover a mid-sized disk, a floppy with nothing free, and a disk far above what DOS
  // can describe.
  for (const Case& c : {Case{1000000, 40000000}, Case{0, 1440 * 1024}, Case{1ull << 40, 1ull << 41},
                        Case{20000000, 30000000}}) {
    SCOPED_TRACE(c.total_b);
    pc::dos::SetDriveSpace('C', c.free_b, c.total_b);
    pc::Regs r;
    r.dl = 3;
    r = Call(0x36, r);
    uint64_t spc = r.ax, bps = r.cx, cluster = spc * bps;
    EXPECT_EQ(bps, 512u);
    // Sectors per cluster must be a power of two, at most 64, which makes clusters of up to 32768
    // bytes.
    EXPECT_TRUE(spc >= 1 && spc <= 64 && (spc & (spc - 1)) == 0) << spc;
    EXPECT_LE(r.bx, r.dx);
    EXPECT_LE(uint64_t(r.dx) * cluster, c.total_b);
    EXPECT_LE(uint64_t(r.bx) * cluster, c.free_b);
    // 65535 clusters of 32768 bytes, just under 2 GB, are the most the registers can express. The
    // 2 TB case is therefore reported at that ceiling.
    if (c.total_b < 65535ull * 32768) {
      // Below the limit the answer is exact to one cluster.
      EXPECT_GT((uint64_t(r.bx) + 1) * cluster, c.free_b);
      EXPECT_GT((uint64_t(r.dx) + 1) * cluster, c.total_b);
    } else {
      EXPECT_EQ(spc, 64u);
      EXPECT_EQ(r.dx, 65535);
    }
  }
  pc::Regs r;
  // Drive numbers count from 1 for A, so 17 is Q, 3 is C, and 0 means the current drive.
  r.dl = 17;   // Q: does not exist
  EXPECT_EQ(Call(0x36, r).ax, 0xFFFF);
  pc::dos::ClearDriveSpace('C');
  r.dl = 0;
  r = Call(0x36, r);
  EXPECT_NE(r.ax, 0xFFFF);
  EXPECT_GT(r.dx, 0);
}

TEST_F(Files, AFullDiskGivesShortWrites) {
  pc::Regs r = Create("BIG.BIN");
  uint16_t h = r.ax;
  pc::dos::SetDriveRoom('C', 10);
  // Only 10 of the 25 bytes fit. Carry stays clear, so a program learns of the full disk by
  // comparing AX with the count it asked for.
  r = Write(h, "0123456789ABCDEFGHIJKLMNO");
  EXPECT_FALSE(pc::Carry(r));
  EXPECT_EQ(r.ax, 10);
  r = Write(h, "more");
  EXPECT_FALSE(pc::Carry(r));
  EXPECT_EQ(r.ax, 0);
  Close(h);
  EXPECT_EQ(Get(c_ / "BIG.BIN"), "0123456789");
  r.dl = 3;
  EXPECT_EQ(Call(0x36, r).bx, 0) << "no free clusters left";
}

// A program's own INT 24h handler that records what DOS handed it.
struct CritLog {
  int calls = 0;
  uint8_t ah = 0, al = 0, flag = 0;
  uint16_t di = 0, ext = 0, dev_attr = 0;
  // The values are 0 ignore, 1 retry, 2 abort and 3 fail. At least one is needed before the
  // handler runs, because the index is taken from size() - 1.
  std::vector<uint8_t> answers;   // one per call; the last repeats
  std::function<void()> on_call;
};

// The handler keeps a reference to the log, so the log must outlive every critical error raised
// while this vector is in place. A test that starts a new log object installs the handler again.
void InstallHandler(CritLog& log) {
  pc::SetVector(0x24, pc::NewHandler([&log](pc::Regs& r) {
    log.ah = r.ah;
    log.al = r.al;
    log.di = r.di;
    // BP:SI points at the header of the failing device. Its attribute word is at offset 4, and bit
    // 15 is set for a character device.
    log.dev_attr = pc::PeekW(r.bp, uint16_t(r.si + 4));
    pc::FarPtr indos = pc::dos::InDosAddress();
    // The critical-error flag is the byte just before the InDOS flag.
    log.flag = pc::Peek(indos.seg, uint16_t(indos.off - 1));
    // 59h changes many registers, so it gets its own set; r must go back to DOS with nothing but
    // AL altered.
    pc::Regs e;
    e.ah = 0x59;
    pc::Int(0x21, e);
    log.ext = e.ax;
    // With answers {3, 1} the first call gets 3 and each later one gets 1.
    size_t i = std::min<size_t>(size_t(log.calls), log.answers.size() - 1);
    ++log.calls;
    // This runs after the count goes up and before the answer is returned, so a test can repair
    // the drive on a chosen call and have the retry find it repaired.
    if (log.on_call) log.on_call();
    r.al = log.answers[i];
  }));
}

TEST_F(Files, WriteProtectedDriveCallsTheProgramsCriticalErrorHandler) {
  pc::Regs r = Create("W.TXT");
  uint16_t h = r.ax;
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected);
  struct Case {
    const char* what;
    uint8_t answer;
    bool carry;
    uint16_t ax;
    const char* file;
  };
  // Fail returns carry and code 83. Ignore claims that all 5 bytes were written. The file stays
  // empty in both cases.
  for (const Case& c : {Case{"fail", 3, true, 83, ""}, Case{"ignore", 0, false, 5, ""}}) {
    SCOPED_TRACE(c.what);
    CritLog log;
    log.answers = {c.answer};
    InstallHandler(log);
    r = Write(h, "abcde");
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.di & 0xFF, 0) << "write-protect";
    EXPECT_EQ(log.ah & 0x81, 0x01) << "a disk error while writing";
    EXPECT_EQ(log.al, 2) << "drive C";
    EXPECT_EQ(log.flag, 1) << "critical-error flag while the handler runs";
    // INT 24h codes start at 0 and their extended error codes at 19, so write-protect, code 0,
    // appears here as 19.
    EXPECT_EQ(log.ext, 19);
    EXPECT_EQ(log.dev_attr & 0x8000, 0) << "a block device header at BP:SI";
    EXPECT_EQ(pc::Carry(r), c.carry);
    EXPECT_EQ(r.ax, c.ax);
    EXPECT_EQ(Get(c_ / "W.TXT"), c.file);
  }
  pc::FarPtr indos = pc::dos::InDosAddress();
  EXPECT_EQ(pc::Peek(indos.seg, uint16_t(indos.off - 1)), 0);
  // Reading is fine on a write-protected disk; creating is not.
  CritLog log;
  log.answers = {3};
  InstallHandler(log);
  EXPECT_EQ(Create("NEW.TXT").ax, 83);
  EXPECT_FALSE(fs::exists(c_ / "NEW.TXT"));
  EXPECT_EQ(PathCall(0x41, "W.TXT").ax, 83);
  EXPECT_TRUE(fs::exists(c_ / "W.TXT"));
  Seek(h, 0, 0);
  EXPECT_EQ(Read(h, 10), "");
  // The refused create and the refused delete make up the two calls; the read raised no critical
  // error.
  EXPECT_EQ(log.calls, 2);
}

TEST_F(Files, RetryAfterTheDiskIsFixedSucceeds) {
  pc::Regs r = Create("W.TXT");
  uint16_t h = r.ax;
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected);
  CritLog log;
  log.answers = {1};
  log.on_call = [&] {
    // The first retry still fails. The drive is repaired during the second call, so the third
    // attempt writes the data and the count stays at 2.
    if (log.calls == 2) pc::dos::SetDriveFault('C', pc::dos::DriveFault::None);
  };
  InstallHandler(log);
  r = Write(h, "abc");
  EXPECT_FALSE(pc::Carry(r));
  EXPECT_EQ(r.ax, 3);
  EXPECT_EQ(log.calls, 2);
  Close(h);
  EXPECT_EQ(Get(c_ / "W.TXT"), "abc");
  // A disk that stays bad is retried a bounded number of times, then failed.
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::NotReady);
  // The installed handler refers to this same object, so assigning a fresh value resets it without
  // a new install. It also clears on_call, which would otherwise repair the drive again.
  log = CritLog{};
  log.answers = {1};
  r = Open("W.TXT");
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 83);
  EXPECT_GT(log.calls, 1);
  EXPECT_LT(log.calls, 20);
  EXPECT_EQ(log.di & 0xFF, 2) << "not ready";
  EXPECT_EQ(log.ah & 1, 0) << "reading";
}

TEST_F(Files, AbortEndsTheProgram) {
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::NotReady);
  CritLog log;
  log.answers = {2};
  InstallHandler(log);
  // An abort does not return to the caller: the program's end travels as a C++ exception out of
  // the interrupt call.
  EXPECT_THROW(Open("X.TXT"), pc::dos::ProgramExit);
  EXPECT_TRUE(pc::dos::TakeCriticalAbort());
  // Taking the abort mark also clears it, so a second query finds nothing.
  EXPECT_FALSE(pc::dos::TakeCriticalAbort());
  // The exception leaves DOS in mid-call, yet InDOS and the critical-error flag must both be back
  // at 0, or the next program would see DOS as busy.
  EXPECT_EQ(pc::dos::InDos(), 0);
  pc::FarPtr indos = pc::dos::InDosAddress();
  EXPECT_EQ(pc::Peek(indos.seg, uint16_t(indos.off - 1)), 0);
}

TEST_F(Files, WithoutAHandlerOfItsOwnDosFailsTheCall) {
  pc::dos::SetDriveFault('D', pc::dos::DriveFault::GeneralFailure);
  // No INT 24h handler is installed here, so the fault comes straight back as error 83.
  pc::Regs r = PathCall(0x3B, "D:\\");
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 83);
  r.dl = 4;
  EXPECT_EQ(Call(0x36, r).ax, 0xFFFF);
  // The other drives work on.
  EXPECT_FALSE(pc::Carry(Create("OK.TXT")));
}

TEST_F(Files, ForcedViolations) {
  Put(c_ / "F.TXT", "data");
  // On open: access denied, and 59h tells which violation.
  for (auto [v, ext] : {std::pair{pc::dos::Violation::Sharing, 32}, std::pair{pc::dos::Violation::Lock, 33}}) {
    // A forced violation is used up by one call, so each pass sets it anew and the plain open
    // after the loop succeeds.
    pc::dos::ForceViolation(v);
    pc::Regs r = Open("F.TXT");
    EXPECT_TRUE(pc::Carry(r));
    EXPECT_EQ(r.ax, 5);
    EXPECT_EQ(ExtError(), ext);
  }
  // On a read: a critical error whose 59h names it; only that one call.
  pc::Regs r = Open("F.TXT");
  ASSERT_FALSE(pc::Carry(r));
  uint16_t h = r.ax;
  CritLog log;
  log.answers = {0};
  InstallHandler(log);
  pc::dos::ForceViolation(pc::dos::Violation::Lock);
  // The ignore answer turns the failed read into a successful one of no bytes. The pointer does
  // not move, so the next read still gets the whole file.
  EXPECT_EQ(Read(h, 4), "");
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.ext, 33);
  EXPECT_EQ(Read(h, 4), "data");
}

TEST_F(Files, PrinterDeviceErrorsReachTheHandlerAsDeviceErrors) {
  pc::SetPrinterState(0, pc::PrinterState::PaperOut);
  CritLog log;
  log.answers = {3};
  InstallHandler(log);
  pc::Regs r = Open("PRN", 1);
  ASSERT_FALSE(pc::Carry(r));
  r = Write(r.ax, "page");
  EXPECT_TRUE(pc::Carry(r));
  // Code 9 is printer out of paper. Bit 7 of AH marks an error that is not a disk error, and the
  // device attribute confirms a character device.
  EXPECT_EQ(log.di & 0xFF, 9);
  EXPECT_EQ(log.ah & 0x80, 0x80);
  EXPECT_EQ(log.dev_attr & 0x8000, 0x8000);
}

TEST_F(Files, CreateTempAndCreateNew) {
  fs::create_directory(c_ / "TMP");
  pc::Regs r;
  r.cx = 0;
  r = PathCall(0x5A, "C:\\TMP\\", r);
  ASSERT_FALSE(pc::Carry(r));
  // Function 5Ah appends the name it made up to the folder path in the caller's own buffer, so the
  // full path is read back from there.
  std::string name = pc::ReadAsciiz(kStrSeg, 0);
  ASSERT_EQ(name.rfind("C:\\TMP\\", 0), 0u);
  Write(r.ax, "t");
  Close(r.ax);
  EXPECT_EQ(DosRead(name), "t");
  r = PathCall(0x5A, "C:\\TMP\\", r);
  EXPECT_NE(pc::ReadAsciiz(kStrSeg, 0), name);
  r = PathCall(0x5B, "FRESH.TXT");
  EXPECT_FALSE(pc::Carry(r));
}

TEST_F(Files, RenameMovesWithinADrive) {
  fs::create_directory(c_ / "DIR");
  Put(c_ / "a.txt", "a");
  // The host file has a lower-case name, so finding it as A.TXT also relies on matching without
  // regard to case.
  EXPECT_FALSE(pc::Carry(PathCall(0x56, "A.TXT", {}, "DIR\\B.TXT")));
  EXPECT_EQ(Get(c_ / "DIR" / "B.TXT"), "a");
  EXPECT_FALSE(fs::exists(c_ / "a.txt"));
  EXPECT_FALSE(pc::Carry(PathCall(0x56, "DIR", {}, "NEWDIR")));
  EXPECT_EQ(DosRead("NEWDIR\\B.TXT"), "a");
}

TEST_F(Files, HandleCallsWithoutAProcessTouchNoMemory) {
  // A PSP of 0 would place the handle table at 0000:0018, inside the interrupt vectors. The first
  // 400h bytes, 256 vectors of 4 bytes, are compared before and after to show that nothing was
  // written there.
  pc::dos::SetCurrentPsp(0);
  std::vector<uint8_t> ivt(0x400);
  pc::ReadBlock(0, 0, ivt);
  Put(c_ / "F.TXT", "x");
  pc::Regs r = Open("F.TXT");
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 4);
  r.cx = 0x37;
  r = PathCall(0x4E, "*.*", r);
  EXPECT_TRUE(pc::Carry(r));
  std::vector<uint8_t> after(0x400);
  pc::ReadBlock(0, 0, after);
  EXPECT_EQ(ivt, after);
}

}  // namespace
}  // namespace dostest
