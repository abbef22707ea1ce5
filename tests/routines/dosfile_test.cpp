// The file layer over the emulated DOS: error numbers and texts, the
// critical-error trap, names, handles, reads, lines, searches and drives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "basic/basic.h"
#include "common/machine_fixture.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "routines/dosfile.h"

namespace {

namespace fs = std::filesystem;
using namespace routines;

// The tests put and read files on the host in c_, the directory behind the emulated drive C, while
// the routines reach the same files by their DOS names. What a routine did is therefore checked
// without going through the routine again.
class DosFile : public testmachine::TempMachine {
 protected:
  void Put(const std::string& name, const std::string& text) { PutFile(c_ / name, text); }
  std::string Get(const std::string& name) { return GetFile(c_ / name); }
  // A failed open is reported with the name but does not end the test, so the caller may go on
  // with a handle of -1.
  int16_t OpenRW(const std::string& name) {
    int16_t h = 0;
    FileOpenRW(name, h);
    EXPECT_EQ(WhichError(), 0) << name;
    return h;
  }
};

// Stands in front of DOS: counts the calls of each function and, for the
// function it is told, answers with a failure of its own making.
struct DosShim {
  // The interrupt 21h handler that was installed before, to which calls are passed on.
  pc::FarPtr dos;
  // Indexed by the function number in AH. Calls that the shim fails itself are counted too.
  int calls[256] = {};
  // Has no effect while fail is empty, so a shim that sets neither field just counts and passes
  // everything on.
  uint8_t fail_ah = 0;
  std::function<void(pc::Regs&)> fail;
};
// The installed handler captures nothing and finds its shim here. One shim is therefore in effect
// at a time, and it has to outlive the calls made through the vector.
DosShim* g_shim = nullptr;

// The old vector has to be read before the new one is set. The other way round, dos would point at
// the shim's own handler, and passing a call on would recurse without end.
void InstallShim(DosShim& s) {
  g_shim = &s;
  s.dos = pc::GetVector(0x21);
  pc::SetVector(0x21, pc::NewHandler(
                          [](pc::Regs& r) {
                            ++g_shim->calls[r.ah];
                            // The return skips the real DOS altogether, so the registers hold just
                            // what the callback put there and no file is touched.
                            if (g_shim->fail && r.ah == g_shim->fail_ah) return g_shim->fail(r);
                            pc::CallFar(g_shim->dos, r);
                          },
                          "dos shim"));
}

// ---------------------------------------------------------------------------
// Numbers and texts.
// ---------------------------------------------------------------------------
TEST(ErrorTexts, EveryNumberHasItsTextAndTheRestAreUndefined) {
  // These tests run without the fixture and so have to bring the machine to its starting state
  // themselves.
  pc::Reset();
  // The undefined cases include gaps between known numbers and both ends of the range. -249 has
  // the low byte 7, so a lookup that dropped the high byte would wrongly answer "Out of memory".
  struct Case {
    int16_t n;
    const char* text;
  } cases[] = {
      {0, "Undefined error"},    {127, "Undefined error"},  {128, "Undefined error"},
      {-1, "Undefined error"},   {99, "Undefined error"},   {-32768, "Undefined error"},
      {6, "Undefined error"},    {101, "Undefined error"},  {-249, "Undefined error"},
      {7, "Out of memory"},      {14, "Out of string space"}, {25, "Device fault"},
      {27, "Out of paper"},      {52, "Bad file number"},   {53, "File not found"},
      {57, "Device I/O error"},  {58, "File already exists"}, {61, "Disk is full"},
      {62, "Input past end"},    {64, "Bad filename"},      {67, "Directory is full"},
      {68, "Device unavailable"}, {70, "Write protect violation"}, {71, "Drive not ready"},
      {72, "Disk media error"},  {73, "Network not installed"}, {74, "Rename across disks"},
      {75, "Access denied"},     {76, "Path not found"},    {77, "Invalid drive spec"},
      {78, "Too many handles"},  {79, "Bad FAT image"},     {80, "Invalid time data"},
      {81, "Invalid date data"}, {82, "Invalid parameter"}, {83, "Buffer too small"},
      {84, "Current directory renamed"}, {85, "Locking conflict"}, {86, "Sharing conflict"},
      {87, "Read-only conflict"}, {100, "Insufficient number of elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorMsg(c.n), c.text) << c.n;
}

TEST(Latch, SetErrorCodeStoresUnmappedAndDOSErrorFollows) {
  pc::Reset();
  EXPECT_EQ(DOSError(), 0);
  EXPECT_EQ(WhichError(), 0);
  // The latch takes a number as it stands, even a negative one or one without a text, and DOSError
  // reduces whatever is not zero to -1.
  for (int16_t v : {int16_t(5), int16_t(-3), int16_t(999)}) {
    SetErrorCode(v);
    EXPECT_EQ(WhichError(), v);
    EXPECT_EQ(DOSError(), -1);
  }
  SetErrorCode(0);
  EXPECT_EQ(DOSError(), 0);
}

TEST_F(DosFile, EveryDosErrorCodeReachesTheLatchThroughItsNumber) {
  // What the latch holds when DOS fails a delete with each code.
  const int16_t expect[] = {
      0,   127, 53,  76,  78,  75,  52,  127, 127, 127,  // 0-9
      127, 127, 127, 127, 127, 77,  75,  74,  53,  64,   // 10-19
      58,  61,  67,  62,  80,  81,  82,  83,  84,  73,   // 20-29
      85,  86,  87,  127, 127, 127, 127, 127, 127, 127,  // 30-39
      127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
  };
  DosShim shim;
  InstallShim(shim);
  // 41h is the DOS delete function. The shim answers it, so X.TXT need not exist and the code
  // under test is the sole cause of the failure.
  shim.fail_ah = 0x41;
  // The index is the DOS code and the element is the number expected in the latch: code 2 gives
  // 53, code 5 gives 75, and code 0 leaves the latch at 0.
  for (uint16_t code = 0; code < std::size(expect); ++code) {
    shim.fail = [code](pc::Regs& r) { pc::dos::Fail(r, code); };
    DeleteFile("X.TXT");
    EXPECT_EQ(WhichError(), expect[code]) << "DOS error " << code;
  }
  // A code that does not fit in one byte and lies far beyond the table also ends as 127.
  shim.fail = [](pc::Regs& r) { pc::dos::Fail(r, 0x1234); };
  DeleteFile("X.TXT");
  EXPECT_EQ(WhichError(), 127);
}

TEST_F(DosFile, RealDosFailuresGiveTheirNumbersAndTexts) {
  fs::create_directories(c_ / "DIR");
  Put("F.TXT", "x");
  int16_t h = 0;
  // The results of the calls are dropped on purpose. What counts is the latch and the text that
  // belongs to it, for failures that the emulated DOS or the routine's own checks produce without
  // a shim.
  struct Case {
    const char* what;
    std::function<void()> call;
    int16_t number;
    const char* text;
  } cases[] = {
      {"open a missing file", [&] { FileOpenRW("NONE.TXT", h); }, 53, "File not found"},
      {"open in a missing folder", [&] { FileOpenRW("NODIR\\F.TXT", h); }, 76, "Path not found"},
      {"open a folder", [&] { FileOpenRW("DIR", h); }, 75, "Access denied"},
      {"close a handle never opened", [&] { FileClose(19); }, 52, "Bad file number"},
      {"directory of a drive that is not there", [&] { CurrentDirOf("Q"); }, 77,
       "Invalid drive spec"},
      {"change to a missing folder", [&] { ChangeDirectory("NODIR"); }, 76, "Path not found"},
      {"an empty name", [&] { DeleteFile(""); }, 64, "Bad filename"},
      {"size of nothing that matches", [&] { FileSizeByName("*.NO"); }, 53, "File not found"},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(WhichError(), c.number) << c.what;
    EXPECT_EQ(ErrorMsg(WhichError()), c.text) << c.what;
  }
  // Too many open files: the process's table has room for 15 more handles.
  std::vector<int16_t> open;
  // The last case above left 53 in the latch, and the loop condition would stop on it before the
  // first open.
  SetErrorCode(0);
  // The bound of 30 is well above the 15 free handles, so the latch should end the loop, but the
  // loop still ends if the limit is not enforced.
  for (int i = 0; i < 30 && WhichError() == 0; ++i) {
    FileOpenRW("F.TXT", h);
    // The open that fails sets h to -1, which must not go into the list of handles to close.
    if (h >= 0) open.push_back(h);
  }
  EXPECT_EQ(WhichError(), 78);
  EXPECT_EQ(h, -1);
  for (int16_t o : open) FileClose(o);
}

TEST_F(DosFile, EveryCriticalErrorCodeIsLatchedWithoutAPrompt) {
  const int16_t expect[] = {70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57, 127, 127, 127};
  DosShim shim;
  InstallShim(shim);
  shim.fail_ah = 0x41;
  int prompts = 0;
  pc::FarPtr prompt = pc::NewHandler([&](pc::Regs& r) { ++prompts, r.al = 3; }, "prompt");
  pc::SetVector(0x24, prompt);
  // After the 16 codes come two more rounds, with DI = 1000h and 1100h. The low byte is 0 in both,
  // so both must give the number of code 0, which is 70.
  for (uint16_t code = 0; code < std::size(expect) + 2; ++code) {
    uint16_t di = code < std::size(expect) ? code : uint16_t(0x100 * code);   // high byte ignored
    int16_t want = code < std::size(expect) ? expect[code] : expect[0];
    bool after_call = false;
    // The critical error is raised from inside the DOS call, because the routine's trap replaces
    // the prompt handler just for the length of the call.
    shim.fail = [&](pc::Regs& r) {
      pc::Regs scratch;
      // The failure goes into scratch registers so that it changes the extended error but not the
      // registers of the delete that is under way.
      pc::dos::Fail(scratch, 0x1F);   // what 59h reports: general failure
      pc::Regs q;
      // These are the registers DOS passes to interrupt 24h: AH with bit 7 clear means a disk
      // error, AL = 2 is drive C, and the low byte of DI is the error code.
      q.ah = 0x39;
      q.al = 2;
      q.di = di;
      pc::Int(0x24, q);
      EXPECT_EQ(q.al, 0) << "the trap answers ignore";
      // The delete itself then fails with a different code. The latch must still hold the number
      // the trap took from DI, not one derived from this later failure.
      pc::dos::Fail(r, 0x53);
      after_call = true;
    };
    DeleteFile("X.TXT");
    // Shows that the callback ran to its end. Without this check, a delete that did not reach DOS
    // would skip the expectations inside it unnoticed.
    EXPECT_TRUE(after_call);
    EXPECT_EQ(WhichError(), want) << "critical error " << di;
    EXPECT_EQ(pc::GetVector(0x24), prompt) << "the vector goes back";
  }
  EXPECT_EQ(prompts, 0);
}

// ---------------------------------------------------------------------------
// Device faults of the emulated DOS.
// ---------------------------------------------------------------------------
TEST_F(DosFile, WriteProtectedDriveLatches70AndNeverPrompts) {
  int prompts = 0;
  // Stands in for the DOS prompt. It counts its calls and answers 3, which means fail, so a
  // critical error that slipped past the trap would show up in prompts.
  pc::FarPtr prompt = pc::NewHandler([&](pc::Regs& r) { ++prompts, r.al = 3; }, "prompt");
  pc::SetVector(0x24, prompt);
  Put("OLD.TXT", "old");
  // The handle is opened while the drive is still healthy, so that the fault first meets the write
  // and not the open.
  int16_t h = OpenRW("OLD.TXT");
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected);
  FileWriteStr(h, "new text");
  EXPECT_EQ(WhichError(), 70);
  EXPECT_EQ(ErrorMsg(70), "Write protect violation");
  FileCreate("NEW.TXT");
  EXPECT_EQ(WhichError(), 70);
  EXPECT_FALSE(fs::exists(c_ / "NEW.TXT"));
  // Reading is still allowed on a write-protected disk.
  std::string buf(3, ' ');
  // Seeking back and reading "old" also shows that the refused write changed no bytes.
  FileSeekAbs(h, 0);
  FileReadStr(h, buf);
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(buf, "old");
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(pc::GetVector(0x24), prompt);
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::NotReady);
  // The answer 0 is the same as for a file that is not there. The latch tells the two apart, here
  // with 71.
  EXPECT_EQ(FileExists("OLD.TXT"), 0);
  EXPECT_EQ(WhichError(), 71);
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::GeneralFailure);
  EXPECT_EQ(FileSizeByName("OLD.TXT"), -1);
  EXPECT_EQ(WhichError(), 57);
  EXPECT_EQ(prompts, 0);
  // The fault is lifted before the close, so that closing can end with a clear latch.
  pc::dos::SetDriveFault('C', pc::dos::DriveFault::None);
  FileClose(h);
  EXPECT_EQ(WhichError(), 0);
}

TEST_F(DosFile, FullDiskLatches61AndTheBytesThatFitAreWritten) {
  FileCreate("OUT.TXT");
  int16_t h = OpenRW("OUT.TXT");
  // With room for 4 bytes, a write of 10 stores "0123" and drops the rest. The routine reports 61
  // but does not take back the part already written.
  pc::dos::SetDriveRoom('C', 4);
  FileWriteStr(h, "0123456789");
  EXPECT_EQ(WhichError(), 61);
  EXPECT_EQ(ErrorMsg(61), "Disk is full");
  FileClose(h);
  EXPECT_EQ(Get("OUT.TXT"), "0123");
}

TEST_F(DosFile, SharingAndLockViolationsLatch86And85) {
  Put("F.TXT", "abcdef");
  struct Case {
    pc::dos::Violation v;
    int16_t number;
  } cases[] = {{pc::dos::Violation::Sharing, 86}, {pc::dos::Violation::Lock, 85}};
  for (const Case& c : cases) {
    int16_t h = 0;
    // A forced violation is used up by the call that meets it. It is therefore set again before
    // each failing call, and the plain open further down succeeds without any clearing.
    pc::dos::ForceViolation(c.v);
    FileOpenRW("F.TXT", h);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(WhichError(), c.number) << "on open";
    pc::dos::ForceViolation(c.v);
    FileOpenRead("F.TXT", h);
    EXPECT_EQ(WhichError(), c.number) << "on a read-only open";
    h = OpenRW("F.TXT");
    pc::dos::ForceViolation(c.v);
    std::string buf(3, '-');
    FileReadStr(h, buf);   // a critical error with the violation as extended error
    EXPECT_EQ(WhichError(), c.number) << "on read";
    FileClose(h);
  }
}

// ---------------------------------------------------------------------------
// Names and handles.
// ---------------------------------------------------------------------------
TEST_F(DosFile, NamesOf1To78CharactersReachDosAndOthersDoNot) {
  DosShim shim;
  InstallShim(shim);
  struct Case {
    size_t length;
    bool reaches_dos;
  } cases[] = {{0, false}, {1, true}, {78, true}, {79, false}, {200, false}};
  // The tested lengths sit on both sides of the limits. No file has such a name, so h is -1 in
  // each case, and 64 in the latch is what separates a refused name from an open that DOS failed.
  for (const Case& c : cases) {
    std::string name(c.length, 'A');
    int before = shim.calls[0x3D];
    int16_t h = 0;
    FileOpenRW(name, h);
    EXPECT_EQ(shim.calls[0x3D] - before, c.reaches_dos ? 1 : 0) << c.length;
    EXPECT_EQ(h, -1);
    EXPECT_EQ(WhichError() == 64, !c.reaches_dos) << c.length;
  }
}

TEST_F(DosFile, StandardHandlesAreRefusedWhereTheRoutinesSaySo) {
  DosShim shim;
  InstallShim(shim);
  for (int16_t h = 0; h <= 4; ++h) {
    FileClose(h);
    EXPECT_EQ(WhichError(), 52) << h;
  }
  // The refusal comes from the routine itself: not one close request got through to DOS.
  EXPECT_EQ(shim.calls[0x3E], 0);
  FileSeekAbs(0, 10);
  EXPECT_EQ(WhichError(), 52);
  EXPECT_EQ(shim.calls[0x42], 0);
  FileSeekAbs(1, 0);   // the console: DOS is asked
  EXPECT_EQ(shim.calls[0x42], 1);
  // AUX is still open after the refused close.
  pc::Regs r;
  // Function 4400h asks for device information and succeeds on an open handle, so a clear carry
  // proves that handle 3 is still there.
  r.ax = 0x4400;
  r.bx = 3;
  pc::Int(0x21, r);
  EXPECT_FALSE(pc::Carry(r));
}

TEST_F(DosFile, CreateTruncatesOpensAndClosesAndRefinesAccessDenied) {
  Put("OLD.TXT", "long old text");
  FileCreate("OLD.TXT");
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(fs::file_size(c_ / "OLD.TXT"), 0u);
  // Nothing stays open: the process table's handle 5 is free again.
  int16_t h = OpenRW("OLD.TXT");
  // Handles 0 to 4 are the standard ones, which makes 5 the first free number. Had the create left
  // its handle open, this would be 6.
  EXPECT_EQ(h, 5);
  FileClose(h);
  Put("RO.TXT", "x");
  fs::permissions(c_ / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
  // A read-only file gets the more exact 87, while the directory at the end of this test keeps the
  // general 75.
  FileCreate("RO.TXT");
  EXPECT_EQ(WhichError(), 87);
  EXPECT_EQ(ErrorMsg(87), "Read-only conflict");
  // A name the host already uses for something DOS does not show (a link that
  // leads nowhere) cannot be created and is not there: a full directory.
  fs::create_symlink(base_ / "nowhere", c_ / "FULL.TXT");
  FileCreate("FULL.TXT");
  EXPECT_EQ(WhichError(), 67);
  fs::create_directories(c_ / "DIR");
  FileCreate("DIR");
  EXPECT_EQ(WhichError(), 75);
}

TEST_F(DosFile, ReadOnlyOpenReadsWhatReadWriteOpenRefuses) {
  Put("RO.TXT", "locked");
  fs::permissions(c_ / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
  int16_t h = 0;
  FileOpenRW("RO.TXT", h);
  // A failed open overwrites the handle with -1, so an old value cannot be mistaken for an open
  // file.
  EXPECT_EQ(h, -1);
  EXPECT_EQ(WhichError(), 75);
  FileOpenRead("RO.TXT", h);
  ASSERT_EQ(WhichError(), 0);
  std::string buf(6, ' ');
  FileReadStr(h, buf);
  EXPECT_EQ(buf, "locked");
  FileWriteStr(h, "x");   // DOS refuses writes on a read-only handle
  EXPECT_EQ(WhichError(), 75);
  FileClose(h);
  FileOpenRead("NONE.TXT", h);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(WhichError(), 53);
}

// ---------------------------------------------------------------------------
// Reading and writing.
// ---------------------------------------------------------------------------
TEST_F(DosFile, ReadStrFillsTheTextInPlaceAndLatches62WhenShort) {
  Put("F.BIN", "0123456789abcdefghij");
  int16_t h = OpenRW("F.BIN");
  // The file has 20 bytes, so 4 are left after offset 16. A read of 10 puts those 4 at the front,
  // leaves the other six characters of the text as they were and latches 62.
  FileSeekAbs(h, 16);
  std::string buf = "----------";
  FileReadStr(h, buf);
  EXPECT_EQ(WhichError(), 62);
  EXPECT_EQ(buf, "ghij------");
  // The length of the text is the number of bytes asked for, so an empty text is a request for
  // nothing and is refused with 83.
  std::string empty;
  FileReadStr(h, empty);
  EXPECT_EQ(WhichError(), 83);
  // A text longer than the transfer buffer arrives whole.
  std::string big(5000, 'z');
  // The pattern repeats after 23 characters. A transfer block whose size is not a multiple of 23
  // would therefore show if it were lost, repeated or put in the wrong place.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char('A' + i % 23);
  FileCreate("BIG.BIN");
  int16_t w = OpenRW("BIG.BIN");
  FileWriteStr(w, big);
  EXPECT_EQ(WhichError(), 0);
  FileSeekAbs(w, 0);
  std::string back(5000, ' ');
  FileReadStr(w, back);
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(back, big);
  FileWriteStr(w, "");
  EXPECT_EQ(WhichError(), 83);
  FileClose(w);
  FileClose(h);
}

TEST_F(DosFile, FarAndVariableTransfers) {
  // The first four bytes are two words with the low byte first: 34 12 reads as 1234h and 78 56 as
  // 5678h.
  Put("F.BIN", std::string("\x34\x12\x78\x56xyz", 7));
  int16_t h = OpenRW("F.BIN");
  struct {
    uint16_t a;
    uint16_t b;
  } rec{};
  FileReadVar(h, rec, 4);
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(rec.a, 0x1234);
  EXPECT_EQ(rec.b, 0x5678);
  uint8_t small[2] = {};
  // A refused request must not move the file position. The far read below relies on that: it still
  // starts at offset 4 and finds "xyz".
  FileReadVar(h, std::span<uint8_t>(small), 3);   // more than the variable holds
  EXPECT_EQ(WhichError(), 83);
  FileReadVar(h, std::span<uint8_t>(small), 0);
  EXPECT_EQ(WhichError(), 83);
  constexpr uint16_t kSeg = 0x7000;
  // Five bytes are asked for and three are left, so the three arrive in memory and the latch says
  // 62.
  FileReadFar(h, {kSeg, 0x10}, 5);
  EXPECT_EQ(WhichError(), 62);
  EXPECT_EQ(pc::ReadAsciiz(kSeg, 0x10, 3), "xyz");
  FileReadFar(h, {kSeg, 0x10}, 0);
  EXPECT_EQ(WhichError(), 83);
  pc::WriteAsciiz(kSeg, 0x100, "far bytes");
  FileSeekAbs(h, 0);
  // The count of 9 covers the text without its closing zero byte. The write starts at offset 0 and
  // runs past the old 7 bytes, so nothing of the old contents remains.
  FileWriteFar(h, {kSeg, 0x100}, 9);
  EXPECT_EQ(WhichError(), 0);
  FileWriteFar(h, {kSeg, 0x100}, 0);
  EXPECT_EQ(WhichError(), 83);
  FileClose(h);
  EXPECT_EQ(Get("F.BIN"), "far bytes");
  // Failures leave the caller's handle open and usable.
  h = OpenRW("F.BIN");
  // The whole file is 9 bytes, so a request for 100 falls short. The seek to offset 4 and the read
  // of "bytes" then show that the handle still works.
  FileReadFar(h, {kSeg, 0}, 100);
  EXPECT_EQ(WhichError(), 62);
  FileSeekAbs(h, 4);
  std::string buf(5, ' ');
  FileReadStr(h, buf);
  EXPECT_EQ(buf, "bytes");
  FileClose(h);
  EXPECT_EQ(WhichError(), 0);
}

TEST_F(DosFile, LineInputReadsLinesAndSkipsTheByteAfterEachCr) {
  struct Case {
    std::string file;
    size_t buffer;
    std::vector<std::string> lines;   // one per call; "!NN" means "" with NN latched
  } cases[] = {
      {"ab\r\ncd\r\n", 20, {"ab", "cd", "!62"}},
      {"ab\rXcd\r\n", 20, {"ab", "cd", "!62"}},            // the X after a lone CR is lost
      {"ab\x1a\r\ncd", 20, {"ab", "cd", "!62"}},           // no EOF mark before a CR; a last line without CR
      {"ab\r\n\x1a", 20, {"ab", "", "!62"}},               // a lone EOF mark is dropped
      {"abc\r\nd", 4, {"abc", "d", "!62"}},                // the CR is the last byte read
      {"abcdefgh\r\n", 4, {"abcd+83", "efgh+83", "", "!62"}},
      {"\r\n\r\nx", 20, {"", "", "x", "!62"}},
      {"ab\ncd\n", 20, {"ab", "cd", "!62"}},              // lines ended with a lone LF, as on the host
      {"ab\r\ncd\nef", 20, {"ab", "cd", "ef", "!62"}},
      {"\n\nx", 20, {"", "", "x", "!62"}},
  };
  for (const Case& c : cases) {
    Put("T.TXT", c.file);
    int16_t h = OpenRW("T.TXT");
    // The buffer sets how much one call can take in. The line comes back as the result, and the
    // buffer must keep its length.
    std::string buf(c.buffer, '.');
    for (size_t i = 0; i < c.lines.size(); ++i) {
      std::string want = c.lines[i];
      int16_t latch = 0;
      if (want.size() == 3 && want[0] == '!') {
        latch = int16_t(std::stoi(want.substr(1)));
        // What follows the "!" is the latch number, and the expected line itself is empty. An
        // entry such as "abcd+83" is split the same way into the line "abcd" and the number 83.
        want.clear();
      } else if (auto plus = want.find('+'); plus != std::string::npos) {
        latch = int16_t(std::stoi(want.substr(plus + 1)));
        want.resize(plus);
      }
      EXPECT_EQ(FileLineInput(h, buf), want) << c.file.size() << " call " << i;
      EXPECT_EQ(WhichError(), latch) << c.file.size() << " call " << i;
      EXPECT_EQ(buf.size(), c.buffer);
    }
    FileClose(h);
  }
  std::string empty;
  // The handle from the loop is closed by now, yet the answer is 83 and not 52: the empty buffer
  // is refused before the handle matters.
  EXPECT_EQ(FileLineInput(5, empty), "");
  EXPECT_EQ(WhichError(), 83);
}

// ---------------------------------------------------------------------------
// Searches and the shared find area.
// ---------------------------------------------------------------------------
TEST_F(DosFile, ExistsCountAndSizeByName) {
  Put("A.TXT", "1");
  Put("B.TXT", "22");
  Put("C.DAT", "333");
  fs::create_directories(c_ / "SUB.TXT");   // directories never count
  // The three routines report a missing file differently. The count takes no match as a plain 0
  // with a clear latch, the size latches 53, and the existence test depends on which error DOS
  // gives. For a pattern, the size is that of the first match, here the 1 byte of A.TXT.
  struct Case {
    std::string spec;
    int16_t exists, count;
    int32_t size;
    int16_t exists_latch, count_latch, size_latch;
  } cases[] = {
      {"A.TXT", -1, 1, 1, 0, 0, 0},
      {"*.TXT", -1, 2, 1, 0, 0, 0},
      {"*.*", -1, 3, 1, 0, 0, 0},
      {"C.DAT", -1, 1, 3, 0, 0, 0},
      {"NONE.TXT", 0, 0, -1, 0, 0, 53},       // DOS: file not found
      {"*.NO", 0, 0, -1, 53, 0, 53},          // DOS: no more files
      {"NODIR\\A.TXT", 0, 0, -1, 76, 76, 76},
      {"SUB.TXT", 0, 0, -1, 0, 0, 53},
      {"", 0, 0, -1, 64, 64, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.spec), c.exists) << c.spec;
    // The latch has to be read straight after its call, because the next routine overwrites it.
    EXPECT_EQ(WhichError(), c.exists_latch) << c.spec;
    EXPECT_EQ(FileCountMatches(c.spec), c.count) << c.spec;
    EXPECT_EQ(WhichError(), c.count_latch) << c.spec;
    EXPECT_EQ(FileSizeByName(c.spec), c.size) << c.spec;
    EXPECT_EQ(WhichError(), c.size_latch) << c.spec;
  }
}

TEST_F(DosFile, SearchesUseTheSharedFindAreaAndTheLatchFreeSizeItsOwn) {
  Put("SIZED.BIN", std::string(1234, 'x'));
  EXPECT_EQ(FileExists("SIZED.BIN"), -1);
  pc::Regs r;
  // Function 2Fh returns the current disk transfer area in ES:BX, which shows which area the last
  // search used.
  r.ah = 0x2F;
  pc::Int(0x21, r);
  pc::FarPtr dta = SharedDta();
  EXPECT_EQ((pc::FarPtr{r.es, r.bx}), dta);
  // In a DOS find record the name starts at offset 30 and the file size is the double word at
  // offset 26.
  EXPECT_EQ(pc::ReadAsciiz(dta.seg, uint16_t(dta.off + 30), 13), "SIZED.BIN");
  EXPECT_EQ(pc::PeekD(dta.seg, uint16_t(dta.off + 26)), 1234u);
  // 99 serves as a marker: both clearing the latch and storing an error in it would show at the
  // end.
  SetErrorCode(99);
  EXPECT_EQ(FileSizeNoLatch("SIZED.BIN"), 1234);
  EXPECT_EQ(FileSizeNoLatch("NONE.BIN"), -1);
  EXPECT_EQ(FileSizeNoLatch(""), -1);
  EXPECT_EQ(FileSizeNoLatch(std::string(64, 'A')), -1);
  EXPECT_EQ(FileSizeNoLatch(std::string(65, 'A')), -1);
  EXPECT_EQ(WhichError(), 99) << "the latch-free size leaves the latch alone";
  r.ah = 0x2F;
  pc::Int(0x21, r);
  EXPECT_NE((pc::FarPtr{r.es, r.bx}), dta);
  // The searches that leave the latch alone ran in an area of their own, so the earlier result is
  // still whole in the shared one.
  EXPECT_EQ(pc::ReadAsciiz(dta.seg, uint16_t(dta.off + 30), 13), "SIZED.BIN");
}

TEST_F(DosFile, ReadDirNamesWritesIntoTheElementsAfterTheSpec) {
  Put("ONE.TXT", "");
  Put("TWO.TXT", "");
  Put("THREE.TXT", "");
  // Skips element 0, which holds the pattern, cuts each name to 12 characters and sorts them,
  // because the order in which DOS finds the files is not fixed.
  auto listed = [](const std::vector<std::string>& a) {
    std::vector<std::string> v;
    for (size_t i = 1; i < a.size(); ++i) v.push_back(a[i].substr(0, 12));
    std::sort(v.begin(), v.end());
    return v;
  };
  const std::string blank12(12, ' ');
  // Room for all: names padded to 12, lengths kept (a longer element keeps its tail).
  std::vector<std::string> a = {"*.TXT", blank12, blank12 + "tail", blank12, blank12};
  ReadDirNames(a, 0);
  EXPECT_EQ(WhichError(), 0);
  // A blank sorts before the letters, so the one element left unused comes first here although it
  // is the last in the list.
  EXPECT_EQ(listed(a), (std::vector<std::string>{blank12, "ONE.TXT     ", "THREE.TXT   ",
                                                 "TWO.TXT     "}));
  EXPECT_EQ(a[2].substr(12), "tail");
  EXPECT_EQ(a[4], blank12) << "three names fill the three elements after the pattern";
  // More matches than elements: the listing stops at the last element.
  std::vector<std::string> b = {"x", "*.TXT", blank12, blank12};
  // The pattern stands at index 1 here, so the names go to indexes 2 and 3. Which two of the three
  // files are listed is left open.
  ReadDirNames(b, 1);
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(b.size(), 4u);
  EXPECT_NE(b[2], blank12);
  EXPECT_NE(b[3], blank12);
  // A short element stops the listing with 83; the names before it stay.
  std::vector<std::string> c = {"*.TXT", blank12, "short", blank12};
  ReadDirNames(c, 0);
  EXPECT_EQ(WhichError(), 83);
  EXPECT_NE(c[1], blank12);
  EXPECT_EQ(c[2], "short");
  EXPECT_EQ(c[3], blank12);
  // Nothing matches.
  std::vector<std::string> d = {"*.NO", blank12};
  ReadDirNames(d, 0);
  EXPECT_EQ(WhichError(), 53);
  EXPECT_EQ(d[1], blank12);
  // The list has two elements, so index 2 lies just past its end. That is a bad parameter, 82, and
  // not a search without matches.
  ReadDirNames(d, 2);
  EXPECT_EQ(WhichError(), 82);
}

// ---------------------------------------------------------------------------
// Drives and directories.
// ---------------------------------------------------------------------------
TEST_F(DosFile, DrivesAndCurrentDirectories) {
  fs::create_directories(c_ / "SUB" / "DEEP");
  EXPECT_EQ(CurrentDriveLetter(), 'C');
  // An empty drive means the current one. The same call further down answers for D once that drive
  // is selected.
  EXPECT_EQ(CurrentDirOf(""), "\\");
  ChangeDirectory("SUB\\DEEP");
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(CurrentDirOf("c"), "\\SUB\\DEEP");
  // Each drive has its own current directory, so the change on C leaves D at its root.
  EXPECT_EQ(CurrentDirOf("D"), "\\");
  EXPECT_EQ(CurrentDirOf("q"), "");
  EXPECT_EQ(WhichError(), 77);
  ChangeDirectory("");
  EXPECT_EQ(WhichError(), 64);
  SelectDrive("d");
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(CurrentDriveLetter(), 'D');
  EXPECT_EQ(CurrentDirOf(""), "\\");
  SelectDrive("");
  EXPECT_EQ(WhichError(), 82);
  SelectDrive("Q:");
  EXPECT_EQ(WhichError(), 77);
  // A failed selection leaves the earlier drive current.
  EXPECT_EQ(CurrentDriveLetter(), 'D');
  SetErrorCode(5);
  EXPECT_EQ(CurrentDriveLetter(), 'D');
  EXPECT_EQ(WhichError(), 0) << "the drive letter clears the latch";
}

TEST_F(DosFile, EveryTrappedRoutinePutsTheCriticalErrorVectorBack) {
  pc::FarPtr before = pc::GetVector(0x24);
  Put("F.TXT", "abc\r\n");
  std::string buf(8, ' ');
  std::vector<std::string> names = {"*.*", std::string(12, ' ')};
  int16_t h = 0;
  // The order matters: the open supplies the handle for the entries after it, and N.TXT is created
  // first so that the later delete has something to remove. Calls refused early, such as closing
  // handle 2 or deleting an empty name, are included because they leave the routine by a different
  // path.
  const std::vector<std::function<void()>> calls = {
      [&] { FileCreate("N.TXT"); },         [&] { FileOpenRW("F.TXT", h); },
      [&] { FileLineInput(h, buf); },       [&] { FileSeekAbs(h, 0); },
      [&] { FileReadStr(h, buf); },         [&] { FileWriteStr(h, "x"); },
      [&] { FileClose(h); },                [&] { FileClose(2); },
      [&] { FileExists("*.*"); },           [&] { FileCountMatches("*.*"); },
      [&] { FileSizeByName("F.TXT"); },     [&] { ReadDirNames(names, 0); },
      [&] { CurrentDirOf("Q"); },           [&] { ChangeDirectory("NODIR"); },
      [&] { DeleteFile("N.TXT"); },         [&] { DeleteFile(""); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    calls[i]();
    EXPECT_EQ(pc::GetVector(0x24), before) << "call " << i;
  }
  EXPECT_FALSE(fs::exists(c_ / "N.TXT"));
}

// ---------------------------------------------------------------------------
// Programs.
// ---------------------------------------------------------------------------
TEST_F(DosFile, EachProgramHasItsOwnLatchAndAreasAndGivesThemBack) {
  // Gives the parent a failure of its own, 53, which differs from the child's 64, so a shared
  // latch would be noticed.
  DeleteFile("NONE.TXT");
  ASSERT_EQ(WhichError(), 53);
  pc::FarPtr root_dta = SharedDta();
  // Measured after the parent has already used the file layer, so that a difference at the end
  // points to memory the child did not give back.
  int32_t free_before = basic::FreFar();
  // Static, so that the child program, a lambda without captures, can leave its findings here for
  // the parent to check.
  static int16_t child_latch_at_start, child_latch;
  static std::string child_path;
  static pc::FarPtr child_dta;
  pc::dos::RegisterProgram("CHILD", [](const std::string&) {
    child_latch_at_start = WhichError();
    int16_t h = 0;
    FileOpenRW("", h);
    child_latch = WhichError();
    child_path = OwnProgramPath();
    FileExists("*.*");
    child_dta = SharedDta();
    return 0;
  });
  EXPECT_EQ(pc::dos::Exec("CHILD", ""), 0);
  EXPECT_EQ(child_latch_at_start, 0);
  EXPECT_EQ(child_latch, 64);
  EXPECT_EQ(WhichError(), 53) << "the child's failure is not the parent's";
  // The shortest valid path is a drive letter, a colon and the ten characters of "\CHILD.EXE", 12
  // in all. The length is asserted first because the substr calls below depend on it.
  ASSERT_GE(child_path.size(), 12u);
  EXPECT_EQ(child_path.substr(1, 2), ":\\");
  EXPECT_EQ(child_path.substr(child_path.size() - 10), "\\CHILD.EXE");
  EXPECT_NE(child_dta, root_dta);
  EXPECT_EQ(SharedDta(), root_dta);
  EXPECT_EQ(basic::FreFar(), free_before) << "the child's areas went with it";
}

TEST_F(DosFile, BeforeDos3NoProgramPathAndNoSharingRefinement) {
  DosShim shim;
  InstallShim(shim);
  shim.fail_ah = 0x30;
  // Function 30h returns the major version in AL and the minor in AH: 02h is 2 and 1Eh is 30.
  shim.fail = [](pc::Regs& r) { r.ax = 0x1E02; };   // DOS 2.30
  EXPECT_EQ(OwnProgramPath(), "");
  Put("F.TXT", "x");
  int16_t h = 0;
  // The same violation gives 86 in the sharing test above. With a version below 3 the routine
  // stays with the plain access denied, 75.
  pc::dos::ForceViolation(pc::dos::Violation::Sharing);
  FileOpenRW("F.TXT", h);
  EXPECT_EQ(WhichError(), 75);
}

}  // namespace
