// VLXLIB's file routines: drive space from 36h, the end and length of an
// open file with its pointer kept, the write from a variable and attributes.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/machine_fixture.h"
#include "libtools/vlxfile.h"
#include "platform/dos_files.h"
#include "routines/dosfile.h"

namespace {

namespace fs = std::filesystem;
using namespace libtools;
using namespace routines;

class VlxFile : public testmachine::TempMachine {};

TEST_F(VlxFile, DriveSpaceIsWholeClustersOfTheNamedDrive) {
  pc::dos::SetDriveSpace('D', 10000, 1 << 20);
  pc::dos::SetDriveSpace('C', 4096, 8192);
  // Just the first letter names the drive, in either case; what follows it is ignored.
  for (const char* d : {"D", "d:", "dx"}) {
    // An old error is planted so that the 0 below proves a good call clears it.
    SetErrorCode(53);
    EXPECT_EQ(DiskFreeBytes(d), 9728) << d;   // 19 clusters of 512 bytes
    EXPECT_EQ(DiskTotalBytes(d), 1 << 20) << d;
    EXPECT_EQ(WhichError(), 0);
  }
  EXPECT_EQ(DiskFreeBytes(""), 4096);   // the current drive, C:
  EXPECT_EQ(DiskTotalBytes(""), 8192);
  // A letter without a drive and a character that is no letter both give 0 bytes, so the error
  // code 77 is what tells them from a full drive.
  for (const char* d : {"Q", "1"}) {
    EXPECT_EQ(DiskFreeBytes(d), 0) << d;
    EXPECT_EQ(WhichError(), 77) << d;
    EXPECT_EQ(DiskTotalBytes(d), 0) << d;
    EXPECT_EQ(WhichError(), 77) << d;
  }
}

TEST_F(VlxFile, EndAndLengthLeaveTheFilePointerWhereItWas) {
  PutFile(c_ / "T.DAT", "abc");
  PutFile(c_ / "E.DAT", "");
  int16_t h = 0, e = 0;
  FileOpenRead("T.DAT", h);
  FileOpenRead("E.DAT", e);
  ASSERT_EQ(WhichError(), 0);
  EXPECT_EQ(FileAtEnd(e), -1);
  EXPECT_EQ(FileLength(e), 0);
  std::string one(1, ' ');
  for (char want : {'a', 'b', 'c'}) {
    EXPECT_EQ(FileAtEnd(h), 0);
    EXPECT_EQ(FileLength(h), 3);
    FileReadStr(h, one);
    EXPECT_EQ(one[0], want);   // neither moved the pointer
  }
  EXPECT_EQ(FileAtEnd(h), -1);
  EXPECT_EQ(WhichError(), 0);
  FileClose(h);
  FileClose(e);
  // The end test answers true on a bad handle, so a loop reading to the end stops; the error code
  // 52 tells the difference.
  EXPECT_EQ(FileAtEnd(h), -1);   // a closed handle
  EXPECT_EQ(WhichError(), 52);
  EXPECT_EQ(FileLength(h), -1);
  EXPECT_EQ(WhichError(), 52);
}

TEST_F(VlxFile, WriteVarWritesTheBytesAskedForAndRefusesNone) {
  FileCreate("W.DAT");
  int16_t h = 0;
  FileOpenRW("W.DAT", h);
  const std::vector<uint8_t> bytes = {1, 2, 3, 4};
  FileWriteVar(h, bytes, 3);
  EXPECT_EQ(WhichError(), 0);
  // A count of zero or one beyond the variable is refused before anything is written, as the
  // file's final bytes show.
  FileWriteVar(h, bytes, 0);
  EXPECT_EQ(WhichError(), 83);
  FileWriteVar(h, bytes, 5);   // more than the variable holds
  EXPECT_EQ(WhichError(), 83);
  // With room for one byte the two-byte write is cut short: its first byte stays in the file, the
  // last 01h checked below, and the error is 61.
  pc::dos::SetDriveRoom('C', 1);
  FileWriteVar(h, bytes, 2);
  EXPECT_EQ(WhichError(), 61);
  FileClose(h);
  EXPECT_EQ(GetFile(c_ / "W.DAT"), std::string("\x01\x02\x03\x01", 4));
}

TEST_F(VlxFile, SetFileAttrChangesTheReadOnlyBit) {
  PutFile(c_ / "R.DAT", "r");
  // Attribute 1 is the read-only bit, which shows on the host as a missing owner write permission.
  SetFileAttr("R.DAT", 1);
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(fs::status(c_ / "R.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
  SetFileAttr("R.DAT", 0);
  EXPECT_NE(fs::status(c_ / "R.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
  SetFileAttr("NONE.DAT", 0);
  EXPECT_EQ(WhichError(), 53);
}

}  // namespace
