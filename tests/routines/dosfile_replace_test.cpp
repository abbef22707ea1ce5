// Writing a file under a temporary name: whatever fails, the old file keeps
// its bytes, no temporary stays behind and the number reaches the caller; a
// good write leaves the new file alone in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "common/machine_fixture.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "routines/dosfile.h"

namespace {

namespace fs = std::filesystem;
using namespace routines;
using Names = std::set<std::string>;

class ReplaceWrite : public testmachine::TempMachine {
 protected:
  void Put(const std::string& name, const std::string& text) { PutFile(c_ / name, text); }
  std::string Get(const std::string& name) { return GetFile(c_ / name); }
  Names Files(const fs::path& dir) {
    Names n;
    for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
    return n;
  }
  Names Files() { return Files(c_); }
};

TEST_F(ReplaceWrite, AGoodWriteTakesTheNameAndLeavesNothingElse) {
  Put("KEEP.TXT", "other");
  Put("OLD.TXT", "old contents");
  SetErrorCode(53);   // a file routine starts with a clear latch
  EXPECT_EQ(WriteFileReplacing("C:\\OLD.TXT", TextBody("new")), 0);
  EXPECT_EQ(WhichError(), 0);
  EXPECT_EQ(Get("OLD.TXT"), "new");
  // A name in the current directory, one with only a drive, a new file, and
  // a file in a folder of its own.
  fs::create_directory(c_ / "SUB");
  EXPECT_EQ(WriteFileReplacing("FRESH.TXT", TextBody("a")), 0);
  EXPECT_EQ(WriteFileReplacing("C:OLD.TXT", TextBody("")), 0);
  EXPECT_EQ(WriteFileReplacing("C:\\SUB\\IN.TXT", TextBody("b")), 0);
  EXPECT_EQ(Get("FRESH.TXT"), "a");
  EXPECT_EQ(Get("OLD.TXT"), "");
  EXPECT_EQ(GetFile(c_ / "SUB" / "IN.TXT"), "b");
  EXPECT_EQ(Files(), (Names{"FRESH.TXT", "KEEP.TXT", "OLD.TXT", "SUB"}));
  EXPECT_EQ(Files(c_ / "SUB"), Names{"IN.TXT"});
}

TEST_F(ReplaceWrite, EveryFailureKeepsTheOldFileRemovesTheTemporaryAndReportsItsNumber) {
  int prompts = 0;
  pc::FarPtr prompt = pc::NewHandler([&](pc::Regs& r) { ++prompts, r.al = 3; }, "prompt");
  pc::SetVector(0x24, prompt);
  const std::string old = "the definition already saved";
  const FileBody long_text = TextBody(std::string(5000, 'x'));
  struct Case {
    const char* what;
    std::string name;
    std::function<void()> before, after;
    FileBody body;
    int16_t number;
  } cases[] = {
      {"the body fails", "C:\\OLD.TXT", [] {}, [] {},
       [](int16_t h) {
         FileWriteStr(h, "half");
         return int16_t(57);
       },
       57},
      {"the disk fills up", "C:\\OLD.TXT", [] { pc::dos::SetDriveRoom('C', 1000); },
       [] { pc::dos::SetDriveRoom('C', -1); }, long_text, 61},
      {"write-protected", "C:\\OLD.TXT",
       [] { pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected); },
       [] { pc::dos::SetDriveFault('C', pc::dos::DriveFault::None); }, long_text, 70},
      {"not ready", "C:\\OLD.TXT", [] { pc::dos::SetDriveFault('C', pc::dos::DriveFault::NotReady); },
       [] { pc::dos::SetDriveFault('C', pc::dos::DriveFault::None); }, long_text, 71},
      {"read-only target", "C:\\OLD.TXT",
       [this] { fs::permissions(c_ / "OLD.TXT", fs::perms::owner_read); },
       [this] { fs::permissions(c_ / "OLD.TXT", fs::perms::owner_all); }, long_text, 75},
      {"a directory of that name", "C:\\DIR", [this] { fs::create_directory(c_ / "DIR"); },
       [this] { fs::remove(c_ / "DIR"); }, long_text, 75},
      {"missing directory", "C:\\NODIR\\OLD.TXT", [] {}, [] {}, long_text, 76},
      {"empty name", "", [] {}, [] {}, long_text, 64},
      {"79 characters", "C:\\" + std::string(76, 'N'), [] {}, [] {}, long_text, 64},
      {"a pattern", "C:\\OLD.*", [] {}, [] {}, long_text, 64},
      {"a device", "NUL", [] {}, [] {}, long_text, 75},
  };
  const pc::FarPtr vector = pc::GetVector(0x24);
  for (const Case& c : cases) {
    Put("OLD.TXT", old);
    c.before();
    EXPECT_EQ(WriteFileReplacing(c.name, c.body), c.number) << c.what;
    EXPECT_EQ(WhichError(), c.number) << c.what;
    c.after();
    EXPECT_EQ(Get("OLD.TXT"), old) << c.what;
    EXPECT_EQ(Files(), Names{"OLD.TXT"}) << c.what;
    EXPECT_EQ(pc::GetVector(0x24), vector) << c.what;
  }
  EXPECT_EQ(prompts, 0);
}

TEST_F(ReplaceWrite, TwoStepsWriteEveryFileBeforeAnyIsReplaced) {
  Put("A.FRM", "old a");
  Put("A.BI", "old b");
  TempFile frm, bi;
  ASSERT_EQ(WriteTemporary("C:\\A.FRM", TextBody("new a"), frm), 0);
  ASSERT_EQ(WriteTemporary("C:\\A.BI", TextBody("new b"), bi), 0);
  // Both new files are complete beside the old ones, which nothing touched.
  EXPECT_EQ(Files().size(), 4u);
  EXPECT_EQ(Get("A.FRM"), "old a");
  ASSERT_EQ(frm.target, "C:\\A.FRM");
  ASSERT_EQ(frm.temp.substr(0, 3), "C:\\");
  EXPECT_EQ(Get(frm.temp.substr(3)), "new a");
  EXPECT_EQ(ReplaceByTemporary(frm), 0);
  EXPECT_TRUE(frm.temp.empty());
  EXPECT_EQ(Get("A.FRM"), "new a");
  // Clearing up after a failure of the caller's own keeps its number.
  SetErrorCode(61);
  DiscardTemporary(bi);
  DiscardTemporary(frm);   // already in place: nothing to do
  EXPECT_EQ(WhichError(), 61);
  EXPECT_EQ(Get("A.BI"), "old b");
  EXPECT_EQ(Files(), (Names{"A.BI", "A.FRM"}));
  // A step with nothing written behind it says so and changes nothing.
  EXPECT_EQ(ReplaceByTemporary(bi), 82);
  EXPECT_EQ(Files(), (Names{"A.BI", "A.FRM"}));
}

}  // namespace
