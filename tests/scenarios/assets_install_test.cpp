// The shipped files going into the program folder at each start: what is
// missing is copied, nothing of the user's is replaced, and the build puts
// the shipped files beside the executable.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "programs/assets.h"

namespace {

namespace fs = std::filesystem;

// Checks that InstallAssets fills a program folder with the shipped files it lacks and leaves
// those already there alone, and that the built executable does the same as it starts. Every test
// gets its own temporary directory with three small files under shipped, and installs go to prog
// beside it. The copied and failed lists that come back are compared with what is on disk. The
// last two tests look at the build's real files instead of the small ones.
class AssetInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/assets-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "shipped");
    Write(dir_ / "shipped" / "Bucket.GMP", "shipped bucket");
    Write(dir_ / "shipped" / "Zoom.GMP", "shipped zoom");
    Write(dir_ / "shipped" / "TilePal.GM4", "shipped tiles");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next call reads it.
  static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

TEST_F(AssetInstallTest, TheFirstStartFillsTheFolderAndLaterStartsCopyOnlyWhatIsMissing) {
  AssetInstall first = InstallAssets(dir_ / "shipped", dir_ / "prog");
  EXPECT_EQ(first.copied.size(), 3u);
  EXPECT_TRUE(first.failed.empty());
  EXPECT_EQ(Read(dir_ / "prog" / "Bucket.GMP"), "shipped bucket");
  EXPECT_EQ(Read(dir_ / "prog" / "TilePal.GM4"), "shipped tiles");

  // The user changes one file and deletes another.
  Write(dir_ / "prog" / "Bucket.GMP", "my bucket");
  fs::remove(dir_ / "prog" / "Zoom.GMP");
  AssetInstall again = InstallAssets(dir_ / "shipped", dir_ / "prog");
  // This has to be an ASSERT: the next line indexes the list, which must not happen when it is
  // empty.
  ASSERT_EQ(again.copied.size(), 1u);
  EXPECT_EQ(again.copied[0], "Zoom.GMP");
  EXPECT_EQ(Read(dir_ / "prog" / "Bucket.GMP"), "my bucket") << "a user's file is never replaced";
  EXPECT_EQ(Read(dir_ / "prog" / "Zoom.GMP"), "shipped zoom");
  EXPECT_TRUE(InstallAssets(dir_ / "shipped", dir_ / "prog").copied.empty());

  // Nothing but the shipped files: no temporary copies left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "prog")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 3);
}

TEST_F(AssetInstallTest, AFileOfTheSameNameInAnotherCaseCountsAsThere) {
  fs::create_directories(dir_ / "prog");
  Write(dir_ / "prog" / "BUCKET.GMP", "mine, as DOS wrote it");
  AssetInstall done = InstallAssets(dir_ / "shipped", dir_ / "prog");
  EXPECT_EQ(done.copied.size(), 2u);
  // This holds only on a file system that tells case apart; elsewhere the name would find
  // BUCKET.GMP.
  EXPECT_FALSE(fs::exists(dir_ / "prog" / "Bucket.GMP"));
  EXPECT_EQ(Read(dir_ / "prog" / "BUCKET.GMP"), "mine, as DOS wrote it");
}

TEST_F(AssetInstallTest, OnlyFilesAreShippedAndNoShippedFolderIsNoError) {
  fs::create_directories(dir_ / "shipped" / "Fonts");
  AssetInstall done = InstallAssets(dir_ / "shipped", dir_ / "prog");
  EXPECT_EQ(done.copied.size(), 3u);
  EXPECT_FALSE(fs::exists(dir_ / "prog" / "Fonts"));
  AssetInstall none = InstallAssets(dir_ / "missing", dir_ / "prog");
  EXPECT_TRUE(none.copied.empty());
  EXPECT_TRUE(none.failed.empty());
}

TEST_F(AssetInstallTest, AFileThatCannotBeCopiedIsReportedAndTheRestIsStillCopied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its mode";
  Write(dir_ / "shipped" / "Scribble.GMP", "shipped scribble");
  // Mode 0 leaves the file listed in its folder but unreadable. TearDown can still delete it,
  // since that depends on the folder's permissions.
  chmod((dir_ / "shipped" / "Scribble.GMP").c_str(), 0);
  AssetInstall done = InstallAssets(dir_ / "shipped", dir_ / "prog");
  EXPECT_EQ(done.copied.size(), 3u);
  ASSERT_EQ(done.failed.size(), 1u);
  // rfind from position 0 can match only at the start, so this tests for a prefix: the file name,
  // then the reason.
  EXPECT_EQ(done.failed[0].rfind("Scribble.GMP: ", 0), 0u) << done.failed[0];
  EXPECT_FALSE(fs::exists(dir_ / "prog" / "Scribble.GMP"));
}

TEST_F(AssetInstallTest, TheBuildShipsTheIconsBesideTheExecutable) {
  fs::path beside = fs::path(VLX_EXE).parent_path() / "assets" / "program";
  for (const auto& entry : fs::directory_iterator(VLX_PROGRAM_ASSETS)) {
    fs::path copy = beside / entry.path().filename();
    ASSERT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(Read(copy), Read(entry.path())) << copy;
  }
  struct Icon {
    const char* name;
    uintmax_t bytes;
  } icons[] = {{"Bucket.GMP", 388}, {"PBrush.GMP", 388}, {"Zoom.GMP", 388}, {"ClrWheel.GMP", 388}, {"Scribble.GMP", 220}};
  for (const Icon& icon : icons) {
    std::string image = Read(beside / icon.name);
    ASSERT_EQ(image.size(), icon.bytes) << icon.name;
    int w = uint8_t(image[0]) | uint8_t(image[1]) << 8, h = uint8_t(image[2]) | uint8_t(image[3]) << 8;
    // Behind the 4 header bytes come four times the height in rows, each rounded up to whole
    // bytes. For 388 bytes that leaves 384, so height times row bytes must be 96; for 220 it must
    // be 54.
    EXPECT_EQ(4u + uintmax_t(h) * 4 * uintmax_t((w + 7) / 8), icon.bytes) << icon.name << ": its header";
  }
}

// The executable installs the shipped files into PC_PROGRAM_DIR as it starts.
TEST_F(AssetInstallTest, TheExecutableInstallsAtItsStart) {
  fs::create_directories(dir_ / "prog");
  Write(dir_ / "prog" / "Zoom.GMP", "mine");
  Write(dir_ / "script", "");
  std::string cmd = "cd " + dir_.string() + " && PC_FRONTEND=headless PC_SCRIPT=script PC_PROGRAM_DIR=" +
                    (dir_ / "prog").string() + " PC_SHOTS=" + dir_.string() + " " + VLX_EXE + " >/dev/null 2>&1";
  // system gives -1 when no child could be run, so the program's own exit status is not judged
  // here; the files it leaves decide the test.
  EXPECT_NE(system(cmd.c_str()), -1);
  EXPECT_EQ(fs::file_size(dir_ / "prog" / "Bucket.GMP"), 388u);
  EXPECT_EQ(fs::file_size(dir_ / "prog" / "Scribble.GMP"), 220u);
  EXPECT_EQ(Read(dir_ / "prog" / "Zoom.GMP"), "mine");
}

}  // namespace
