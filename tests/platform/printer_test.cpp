// The printers behind INT 17h: where the bytes go, the status the BIOS
// reports for each printer state, printer programs run without a shell, and
// the default file that only ever takes bytes as a plain file of drive C:.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "dos_fixture.h"
#include "pc.h"
#include "printer.h"

namespace {

namespace fs = std::filesystem;

class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/printer_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    config_.drives['C'] = dir_;
  }
  void TearDown() override {
    pc::ClosePrinters();
    fs::remove_all(dir_);
  }
  void Start() { pc::Reset(config_); }

  std::string dir_;
  pc::Config config_;
};

uint8_t Call(uint8_t ah, uint16_t lpt, uint8_t al = 0) {
  pc::Regs r;
  r.ah = ah;
  r.al = al;
  r.dx = lpt;
  pc::Int(0x17, r);
  return r.ah;
}
uint8_t Print(uint16_t lpt, uint8_t byte) { return Call(0x00, lpt, byte); }
// The test programs put a printer's answer through: busy forced off, acknowledge ignored.
bool Good(uint8_t status) { return uint8_t((status | 0x80) & ~0x40) == 0x90; }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Bytes(int lpt) {
  const auto& b = pc::PrinterBytes(lpt);
  return std::string(b.begin(), b.end());
}

TEST_F(Printer, TheBdaListsThreePortsAndTheEquipmentWordCountsThem) {
  Start();
  EXPECT_EQ(pc::PeekW(0x40, 0x08), 0x378);
  EXPECT_EQ(pc::PeekW(0x40, 0x0A), 0x278);
  EXPECT_EQ(pc::PeekW(0x40, 0x0C), 0x3BC);
  EXPECT_EQ(pc::PeekW(0x40, 0x10) >> 14, 3);
}

TEST_F(Printer, BytesAreAppendedToTheDefaultFileInDriveC) {
  { std::ofstream(fs::path(dir_) / "LPT2.PRN") << "old\n"; }
  Start();
  const std::string text = "AB\r\n\x1b@";
  for (char c : text) EXPECT_TRUE(Good(Print(1, uint8_t(c))));
  pc::FlushPrinters();  // as DOS does before a program looks at the file
  EXPECT_EQ(ReadFile(fs::path(dir_) / "LPT2.PRN"), "old\n" + text);
  EXPECT_EQ(Bytes(1), text);
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "LPT1.PRN"));  // opened only when used
  EXPECT_TRUE(Bytes(0).empty());
}

TEST_F(Printer, TheSettingNamesTheFile) {
  config_.lpt[2] = dir_ + "/listing.txt";
  Start();
  EXPECT_TRUE(Good(Print(2, 'x')));
  pc::FlushPrinters();
  EXPECT_EQ(ReadFile(config_.lpt[2]), "x");
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "LPT3.PRN"));
}

TEST_F(Printer, EachStateGivesItsStatusAndAcceptsOnlyWhatItShould) {
  struct Case {
    const char* name;
    pc::PrinterState state;
    int after;
    size_t accepted;     // of 5 bytes sent
    uint8_t fault_bit;   // set in the status once it fails (0: never fails)
  };
  const Case cases[] = {
      {"ready", pc::PrinterState::Ready, 0, 5, 0},
      {"offline", pc::PrinterState::Offline, 0, 0, 0x08},
      {"paper out", pc::PrinterState::PaperOut, 0, 0, 0x20},
      {"fail after 3", pc::PrinterState::FailAfter, 3, 3, 0x08},
      {"fail after 0", pc::PrinterState::FailAfter, 0, 0, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    fs::remove(fs::path(dir_) / "LPT1.PRN");
    pc::SetPrinterState(0, c.state, c.after);
    for (size_t i = 0; i < 5; ++i) {
      uint8_t st = Print(0, uint8_t('a' + i));
      EXPECT_EQ(Good(st), i < c.accepted) << "byte " << i;
      if (i >= c.accepted) {
        EXPECT_TRUE(st & c.fault_bit);
      }
    }
    EXPECT_EQ(pc::PrinterBytes(0).size(), c.accepted);
    pc::FlushPrinters();
    EXPECT_EQ(ReadFile(fs::path(dir_) / "LPT1.PRN"), Bytes(0));
    uint8_t status = Call(0x02, 0);
    EXPECT_EQ(Good(status), c.fault_bit == 0);
    if (c.fault_bit) {
      EXPECT_TRUE(status & c.fault_bit);
    }
    EXPECT_EQ(Call(0x01, 0), status);  // initialise answers with the status
    EXPECT_TRUE(Good(Call(0x02, 1))) << "the other printers are not affected";
  }
}

// A file that stops taking the block breaks the printer as a failed write
// does: said once, every later byte an I/O error, until the printers close.
TEST_F(Printer, AFileThatRefusesTheBlockBreaksThePrinter) {
  config_.lpt[0] = dir_ + "/small.txt";
  Start();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*old_xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 8;
  // stderr goes to a pipe: the size limit would cut a captured file short.
  int catcher[2];
  ASSERT_EQ(pipe(catcher), 0);
  int saved = dup(2);
  dup2(catcher[1], 2);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  for (char c : std::string("0123456789ab")) EXPECT_TRUE(Good(Print(0, uint8_t(c))));
  pc::FlushPrinters();
  uint8_t next = Print(0, 'z');
  uint8_t again = Print(0, 'z');
  pc::FlushPrinters();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_xfsz);
  dup2(saved, 2);
  close(saved);
  close(catcher[1]);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = read(catcher[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(catcher[0]);
  EXPECT_TRUE(next & 0x08);
  EXPECT_TRUE(again & 0x08);
  EXPECT_TRUE(Call(0x02, 0) & 0x08);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("LPT1: output failed"), std::string::npos) << err;
  EXPECT_EQ(Bytes(0), "0123456789ab");
  pc::ClosePrinters();
  EXPECT_TRUE(Good(Print(0, 'x'))) << "closing mends the printer";
}

TEST_F(Printer, APortThatDoesNotExistAnswersTimeOut) {
  Start();
  const uint16_t ports[] = {3, 0x80, 0xFFFF};
  for (uint16_t dx : ports) {
    EXPECT_EQ(Print(dx, 'q'), 0x01) << dx;
    EXPECT_EQ(Call(0x02, dx), 0x01) << dx;
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pc::PrinterBytes(i).empty());
  EXPECT_TRUE(pc::PrinterBytes(3).empty());
  EXPECT_TRUE(pc::PrinterBytes(-1).empty());
}

TEST_F(Printer, APrinterProgramGetsTheBytesOnItsInputWithoutAShell) {
  // A shell would expand $NOTSET to nothing and write "piped".
  config_.lpt[0] = "|dd  of=" + dir_ + "/piped$NOTSET status=none";
  Start();
  const std::string text = "hello, printer\r\n";
  for (char c : text) ASSERT_TRUE(Good(Print(0, uint8_t(c))));
  pc::ClosePrinters();  // end of input: the program finishes and is waited for
  EXPECT_EQ(ReadFile(fs::path(dir_) / "piped$NOTSET"), text);
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "piped"));
  EXPECT_EQ(Bytes(0), text);
}

TEST_F(Printer, AnOutputThatCannotBeMadeGivesAnErrorStatus) {
  const std::string settings[] = {
      "|/nonexistent/printer-program -x",
      "|",
      "|   ",
      "/nonexistent-folder/LPT1.PRN",
  };
  for (const std::string& s : settings) {
    SCOPED_TRACE(s);
    config_.lpt[0] = s;
    Start();
    uint8_t st = Print(0, 'z');
    EXPECT_FALSE(Good(st));
    EXPECT_TRUE(st & 0x08);
    EXPECT_TRUE(Call(0x02, 0) & 0x08);
    EXPECT_FALSE(Good(Print(0, 'z')));
    EXPECT_TRUE(pc::PrinterBytes(0).empty());
  }
}

TEST_F(Printer, AProgramThatEndsEarlyTurnsIntoAnErrorNotACrash) {
  config_.lpt[1] = "|true";
  Start();
  // Once the program is gone its pipe breaks; before that the pipe may take
  // up to its capacity.
  size_t sent = 0;
  while (sent < (1u << 20) && Good(Print(1, 'p'))) ++sent;
  EXPECT_LT(sent, 1u << 20);
  EXPECT_TRUE(Call(0x02, 1) & 0x08);
  EXPECT_EQ(pc::PrinterBytes(1).size(), sent);
}

// A printer program that stops reading keeps the printer busy: once its pipe
// is full the BIOS gives up after its time-out count (0040:0078) and answers
// time-out, the machine does not hang, and the printer is not broken.
TEST_F(Printer, AProgramThatStopsReadingTimesOutInsteadOfHanging) {
  config_.lpt[0] = "|sleep 30";
  Start();
  pc::Poke(pc::kBdaSeg, 0x78, 1);   // one tenth of a second
  size_t sent = 0;
  uint8_t st = 0;
  while (sent < (1u << 22) && Good(st = Print(0, 'q'))) ++sent;
  EXPECT_LT(sent, 1u << 22);
  EXPECT_EQ(st & 0x09, 0x01) << "time-out, not an I/O error";
  EXPECT_FALSE(Call(0x02, 0) & 0x08);
  EXPECT_EQ(pc::PrinterBytes(0).size(), sent);
}

// With no setting the printer's file is LPTn.PRN in drive C:'s folder, a name
// any program on the drive can plant something under. The fixture's drives
// and the folder outside them all sit in one temporary folder.
class DefaultPrinterFile : public dostest::DosFiles {
 protected:
  void Boot() override {
    for (std::string& l : config_.lpt) l.clear();
    DosFiles::Boot();
  }
  fs::path File() const { return c_ / "LPT1.PRN"; }
};

// Everything below a folder as it stands, links read but never followed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string what;
    auto st = e.symlink_status();
    if (fs::is_symlink(st)) what = "link " + fs::read_symlink(e.path()).string();
    else if (fs::is_directory(st)) what = "folder";
    else if (fs::is_fifo(st)) what = "fifo";
    else what = "file " + ReadFile(e.path());
    out[e.path().lexically_relative(root).string()] = what;
  }
  return out;
}

// Opens the read end of a FIFO should the test stall, which lets a writer
// blocked in open() go on, so a regression fails the test instead of hanging it.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(fs::path fifo)
      : fifo_(std::move(fifo)), thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
          fired_ = true;
          reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }) {}
  ~FifoWatchdog() { Stop(); }
  // True when the watchdog had to step in.
  bool Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
    if (reader_ >= 0) close(reader_);
    reader_ = -1;
    return fired_;
  }

 private:
  fs::path fifo_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  bool fired_ = false;
  int reader_ = -1;
  std::thread thread_;
};

TEST_F(DefaultPrinterFile, WhatIsPlantedUnderItsNameGetsNoByteAndHangsNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& name, const fs::path& outside)> plant;
  };
  const Case cases[] = {
      {"a link to a file outside",
       [](const fs::path& name, const fs::path& outside) {
         std::ofstream(outside / "TARGET.TXT") << "keep";
         fs::create_symlink(outside / "TARGET.TXT", name);
       }},
      {"a dangling link",
       [](const fs::path& name, const fs::path& outside) { fs::create_symlink(outside / "MADE.TXT", name); }},
      {"a link to a folder outside",
       [](const fs::path& name, const fs::path& outside) { fs::create_directory_symlink(outside, name); }},
      {"a folder", [](const fs::path& name, const fs::path&) { fs::create_directory(name); }},
      {"a FIFO", [](const fs::path& name, const fs::path&) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(c_);
    fs::remove_all(outside_);
    fs::create_directory(c_);
    fs::create_directory(outside_);
    c.plant(File(), outside_);
    Boot();
    const auto before = Snapshot(base_);

    FifoWatchdog watchdog(File());
    ::testing::internal::CaptureStderr();
    uint8_t first = Print(0, 'x');
    uint8_t second = Print(0, 'y');
    uint8_t status = ::Call(0x02, 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(watchdog.Stop()) << "the open blocked";

    // Time-out without paper-out: DOS and the screen dump take it for a
    // printer that is not ready.
    EXPECT_EQ(first & 0x21, 0x01);
    EXPECT_EQ(second & 0x21, 0x01);
    EXPECT_FALSE(Good(status));
    EXPECT_TRUE(pc::PrinterBytes(0).empty());
    EXPECT_EQ(Snapshot(base_), before);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("LPT1.PRN"), std::string::npos) << err;
    EXPECT_NE(err.find("not ready"), std::string::npos) << err;
    EXPECT_NE(err.find("set PC_LPT1 "), std::string::npos) << err;
    pc::ClosePrinters();
  }
}

TEST_F(DefaultPrinterFile, AProgramPrintingThroughDosMeetsANotReadyPrinter) {
  std::ofstream(outside_ / "TARGET.TXT") << "keep";
  fs::create_symlink(outside_ / "TARGET.TXT", File());
  int calls = 0;
  uint8_t code = 0xFF;
  pc::SetVector(0x24, pc::NewHandler([&](pc::Regs& r) {
    ++calls;
    code = uint8_t(r.di);
    r.al = 3;   // fail the call
  }));
  ::testing::internal::CaptureStderr();
  pc::Regs r = Open("PRN", 1);
  ASSERT_FALSE(pc::Carry(r));
  r = Write(r.ax, "page");
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 83) << "failed on INT 24h";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(code, 2) << "drive not ready";
  EXPECT_EQ(ReadFile(outside_ / "TARGET.TXT"), "keep");
}

// A plain file is written a block at a time, yet whoever looks at it sees
// every byte printed: a full block goes out at once, and the rest when the
// machine waits, when a program reads the file through DOS, or at close.
class PrinterFileInDrive : public dostest::DosFiles {
 protected:
  void Boot() override {
    config_.lpt[0] = (c_ / "PAGES.TXT").string();
    DosFiles::Boot();
  }
};

TEST_F(PrinterFileInDrive, ItTakesItsBytesInBlocksYetNoReaderMissesOne) {
  const fs::path file = c_ / "PAGES.TXT";
  struct Case {
    const char* name;
    size_t bytes;
    std::function<std::string()> look;  // the file as the reader finds it
  };
  const Case cases[] = {
      {"a full block, unasked", 4096, [&] { return ReadFile(file); }},
      {"the machine waits", 10, [&] {
         pc::Idle(pc::IdleKind::Other);
         return ReadFile(file);
       }},
      {"the machine polls for input", 10, [&] {
         pc::InputPoll();
         return ReadFile(file);
       }},
      {"a DOS open and read", 4000, [] { return DosRead("C:\\PAGES.TXT"); }},
      {"the printers close", 10, [&] {
         pc::ClosePrinters();
         return ReadFile(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    Boot();
    std::string text;
    for (size_t i = 0; i < c.bytes; ++i) {
      text.push_back(char('a' + i % 26));
      ASSERT_TRUE(Good(Print(0, uint8_t(text.back()))));
    }
    if (c.bytes < 4096) {
      EXPECT_EQ(ReadFile(file), "") << "a part block is held back";
    }
    EXPECT_EQ(c.look(), text);
  }
}

// The drive reaches a file through a link that stays inside it, as a DOS
// open would; and a file the user names is the user's choice, links and all.
TEST_F(DefaultPrinterFile, LinksTheDriveOrTheUserAllowsStillPrint) {
  std::ofstream(c_ / "PAPER.TXT") << "a";
  fs::create_symlink(c_ / "PAPER.TXT", File());
  std::ofstream(outside_ / "CHOSEN.TXT") << "b";
  fs::create_symlink(outside_ / "CHOSEN.TXT", base_ / "chosen-link");
  config_.lpt[1] = (base_ / "chosen-link").string();
  DosFiles::Boot();
  EXPECT_TRUE(Good(Print(0, '1')));
  EXPECT_TRUE(Good(Print(1, '2')));
  pc::ClosePrinters();
  EXPECT_EQ(ReadFile(c_ / "PAPER.TXT"), "a1");
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(ReadFile(outside_ / "CHOSEN.TXT"), "b2");
}

}  // namespace
