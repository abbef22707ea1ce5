// Buffered file transfers: whatever order of reads, writes and seeks a
// program uses on one or two handles, every call sees the file as written, the
// disk holds it once the handle is closed, committed or a duplicate closed,
// and a write the host refuses later is still told to the program.
#include <signal.h>
#include <sys/resource.h>

#include <random>

#include "dos_fixture.h"

namespace dostest {
namespace {

class Buffers : public DosFiles {
 protected:
  static uint16_t OpenRW(const std::string& name) {
    pc::Regs r = Open(name, 2);
    EXPECT_FALSE(pc::Carry(r));
    return r.ax;
  }
  // The size a directory search reports.
  static uint32_t FindSize(const std::string& name) {
    pc::Regs q;
    q.cx = 0x27;
    EXPECT_FALSE(pc::Carry(PathCall(0x4E, name, q)));
    pc::Regs d = Call(0x2F);
    return pc::PeekD(d.es, uint16_t(d.bx + 0x1A));
  }
};

TEST_F(Buffers, TwoHandlesOnOneFileAgreeWithAPlainModelThroughAnyMix) {
  pc::Regs c = Create("MIX.BIN");
  ASSERT_FALSE(pc::Carry(c));
  Close(c.ax);
  const uint16_t h[2] = {OpenRW("MIX.BIN"), OpenRW("MIX.BIN")};
  std::string model;
  size_t pos[2] = {0, 0};
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  for (int step = 0; step < 3000; ++step) {
    int k = int(pick(2));
    // Small blocks mostly, now and then one longer than a whole buffer.
    size_t len = pick(10) == 0 ? 20000 + pick(40000) : 1 + pick(1500);
    switch (pick(4)) {
      case 0: {
        std::string data(len, '\0');
        for (char& c : data) c = char(rng());
        pc::Regs r = Write(h[k], data);
        ASSERT_FALSE(pc::Carry(r));
        ASSERT_EQ(r.ax, len);
        if (model.size() < pos[k] + len) model.resize(pos[k] + len, '\0');
        model.replace(pos[k], len, data);
        pos[k] += len;
        break;
      }
      case 1: {
        std::string want = pos[k] < model.size() ? model.substr(pos[k], len) : "";
        ASSERT_TRUE(Read(h[k], uint16_t(len)) == want) << "step " << step;
        pos[k] += want.size();
        break;
      }
      case 2:
        pos[k] = pick(model.size() + 2000);
        ASSERT_EQ(Seek(h[k], 0, int32_t(pos[k])).ax, uint16_t(pos[k]));
        break;
      default: {
        pc::Regs end = Seek(h[k], 2, 0);
        pos[k] = (uint32_t(end.dx) << 16) | end.ax;
        ASSERT_EQ(pos[k], model.size()) << "step " << step;
        break;
      }
    }
    if (step % 500 == 0) {
      ASSERT_EQ(FindSize("MIX.BIN"), model.size()) << "step " << step;
    }
  }
  pc::Regs end = Seek(h[0], 2, 0);
  EXPECT_EQ((uint32_t(end.dx) << 16) | end.ax, model.size());
  EXPECT_FALSE(pc::Carry(Close(h[0])));
  EXPECT_FALSE(pc::Carry(Close(h[1])));
  EXPECT_TRUE(Get(c_ / "MIX.BIN") == model);
}

TEST_F(Buffers, CloseOfADuplicateCommitAndAnotherProgramsOpenSeeTheWrites) {
  uint16_t h = Create("LOG.TXT").ax;
  Write(h, std::string(100, 'a'));
  pc::Regs r;
  r.bx = h;
  pc::Regs d = Call(0x45, r);
  ASSERT_FALSE(pc::Carry(d));
  EXPECT_FALSE(pc::Carry(Close(d.ax)));
  EXPECT_EQ(Get(c_ / "LOG.TXT"), std::string(100, 'a')) << "closing a duplicate flushes";
  Write(h, std::string(50, 'b'));
  EXPECT_FALSE(pc::Carry(Call(0x68, r)));
  EXPECT_EQ(fs::file_size(c_ / "LOG.TXT"), 150u) << "commit flushes";
  Write(h, "tail");
  EXPECT_EQ(DosRead("LOG.TXT"), std::string(100, 'a') + std::string(50, 'b') + "tail");
  // A host change between two reads of an open handle is seen after a seek.
  uint16_t rd = OpenRW("LOG.TXT");
  EXPECT_EQ(Read(rd, 3), "aaa");
  Close(h);
  Put(c_ / "LOG.TXT", "xyz123");
  Seek(rd, 0, 3);
  EXPECT_EQ(Read(rd, 10), "123");
  Close(rd);
}

// However a program's run ends while it holds a file with written bytes (the
// machine stops inside it, it stays resident with its handles open, it hands
// the file to a host program), the bytes are on the disk.
class RunEnds : public Buffers {
 protected:
  void Boot() override {
    config_.host_programs["HCP"] = "cp";
    Buffers::Boot();
  }
};

TEST_F(RunEnds, WrittenBytesAreOnTheDiskHoweverTheRunEnds) {
  enum End { kMachineStop, kStayResident, kHostProgram };
  static End end;
  pc::dos::RegisterProgram("KEEP", [](const std::string&) {
    uint16_t h = Create("KEEP.TXT").ax;
    Write(h, "data");
    pc::Regs r;
    switch (end) {
      case kMachineStop: throw pc::MachineStop{3, "script used up"};
      case kStayResident:
        r.dx = 0x200;
        pc::Int(0x27, r);
        break;
      case kHostProgram: pc::dos::Exec("COMMAND", " /C HCP KEEP.TXT COPY.TXT"); break;
    }
    return 0;
  });
  for (End e : {kMachineStop, kStayResident, kHostProgram}) {
    SCOPED_TRACE(int(e));
    end = e;
    fs::remove(c_ / "KEEP.TXT");
    try {
      pc::dos::Exec("KEEP", "");
    } catch (const pc::MachineStop&) {
    }
    EXPECT_EQ(Get(c_ / "KEEP.TXT"), "data");
  }
  EXPECT_EQ(Get(c_ / "COPY.TXT"), "data") << "the host program saw the written bytes";
}

// The host refuses to grow files past a limit, as a full disk does, when the
// buffered bytes reach it: after the write was already answered.
class HostLimit {
 public:
  explicit HostLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~HostLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_F(Buffers, AWriteTheHostRefusesLaterFailsTheNextWriteOrTheClose) {
  {
    // Small: every write fits the buffer, so only the close can tell.
    uint16_t h = Create("SMALL.BIN").ax;
    HostLimit limit(1000);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Write(h, std::string(512, 'x')).ax, 512);
    pc::Regs c = Close(h);
    EXPECT_TRUE(pc::Carry(c));
    EXPECT_EQ(c.ax, 29) << "write fault";
  }
  EXPECT_EQ(fs::file_size(c_ / "SMALL.BIN"), 1000u);
  {
    // Large: a later write of the same handle comes back short.
    uint16_t h = Create("LARGE.BIN").ax;
    HostLimit limit(40000);
    uint32_t told = 0;
    bool short_write = false;
    for (int i = 0; i < 200 && !short_write; ++i) {
      pc::Regs r = Write(h, std::string(512, 'y'));
      ASSERT_FALSE(pc::Carry(r));
      told += r.ax;
      short_write = r.ax < 512;
    }
    EXPECT_TRUE(short_write);
    EXPECT_LE(fs::file_size(c_ / "LARGE.BIN"), 40000u);
    EXPECT_GT(told, 0u);
    Close(h);
  }
}

}  // namespace
}  // namespace dostest
