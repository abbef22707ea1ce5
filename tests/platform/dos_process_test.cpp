// DOS memory blocks, processes, exec and its ends, resident programs and the
// console character functions, checked through INT 21h and the arena bytes.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console_standin.h"
#include "dos.h"
#include "keyboard.h"
#include "pc.h"

namespace {

// Issues INT 21h on a copy of the registers and returns the result. The caller's request stays
// unchanged unless it assigns the result back to it.
pc::Regs Dos(pc::Regs r) {
  pc::Int(0x21, r);
  return r;
}

// One memory block as its control block (MCB) describes it. The memory itself starts one paragraph
// after mcb, size counts paragraphs without the MCB, and owner is the PSP of the holder or 0 for a
// free block.
struct Block {
  uint16_t mcb;
  char kind;
  uint16_t owner, size;
  std::string name;
};

// The chain as a program walks it: from the word before the list of lists,
// each block's next MCB right after it, until 'Z'. Fails on a broken link.
std::vector<Block> Chain(std::string* fault) {
  pc::Regs r;
  r.ah = 0x52;
  r = Dos(r);
  uint32_t seg = pc::PeekW(r.es, uint16_t(r.bx - 2));
  std::vector<Block> out;
  // The BIOS data area holds the memory size in KB, and one KB is 64 paragraphs: 640 KB gives
  // 40960, or A000h, where the last block must end.
  uint32_t top = uint32_t(pc::PeekW(pc::kBdaSeg, 0x13)) * 64;
  // The limit keeps a chain that loops back on itself from hanging the test; it is reported as "no
  // end".
  for (int n = 0; n < 1000; ++n) {
    Block b;
    b.mcb = uint16_t(seg);
    b.kind = char(pc::Peek(b.mcb, 0));
    b.owner = pc::PeekW(b.mcb, 1);
    b.size = pc::PeekW(b.mcb, 3);
    b.name = pc::ReadAsciiz(b.mcb, 8, 8);
    if (b.kind != 'M' && b.kind != 'Z') {
      *fault = "bad signature at " + std::to_string(seg);
      return out;
    }
    out.push_back(b);
    // One paragraph for the MCB plus the size leads to the next MCB. The sum is kept in 32 bits,
    // so a size that runs past FFFFh shows as a wrong end instead of wrapping round.
    seg += 1u + b.size;
    if (b.kind == 'Z') {
      if (seg != top) *fault = "last block ends at " + std::to_string(seg);
      return out;
    }
  }
  *fault = "no end";
  return out;
}

// Chain writes to the fault text only when something is wrong, so an empty string means that every
// link was good and the last block ended at the top of memory.
void ExpectChainIntact() {
  std::string fault;
  Chain(&fault);
  EXPECT_EQ(fault, "");
}

// Keys the console reads, fed through a stand-in keyboard service, and the
// characters the console puts on the screen through the video teletype.
using standin::Console;
using standin::g_con;
pc::FarPtr g_bios16;   // the machine's own keyboard service

class DosProcess : public ::testing::Test {
 protected:
  // Boots a machine and may be called again within a test to boot one of another size. program_kb
  // sets the size of the block a started program gets, at 64 paragraphs per KB.
  void Start(int memory_kb = 640, int program_kb = 200) {
    pc::Config c;
    c.memory_kb = memory_kb;
    c.program_kb = program_kb;
    pc::Reset(c);
    g_bios16 = pc::GetVector(0x16);
    // A console wait with nothing left to type ends the run.
    standin::Install(&con);
  }
  void SetUp() override { Start(); }
  // Queues plain characters with scan code 0. Tests that need a scan code put whole words into
  // con.keys, with the scan code in the high byte and the character in the low one.
  void Type(const std::string& text) {
    for (char ch : text) con.keys.push_back(uint8_t(ch));
  }
  Console con;
};

TEST_F(DosProcess, ChainCoversConventionalMemory) {
  for (int kb : {640, 256, 64}) {
    Start(kb);
    std::string fault;
    std::vector<Block> chain = Chain(&fault);
    EXPECT_EQ(fault, "") << kb;
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.back().owner, 0) << "the rest is free";
    // Below the chain: the DOS data with the InDOS byte.
    pc::Regs r;
    r.ah = 0x34;
    r = Dos(r);
    // Linear addresses are compared, so the segment in the front MCB is multiplied by 16.
    EXPECT_LT(pc::Linear(r.es, r.bx), uint32_t(chain.front().mcb) * 16);
    // Nothing has been allocated after the boot blocks, so the free block at the end is also the
    // largest one.
    EXPECT_EQ(uint32_t(pc::dos::LargestFreeBlock()), uint32_t(chain.back().size));
  }
}

TEST_F(DosProcess, AllocateFreeAndResize) {
  uint16_t free0 = pc::dos::LargestFreeBlock();
  pc::Regs a;
  a.ah = 0x48;
  a.bx = 0x100;
  a = Dos(a);
  ASSERT_FALSE(pc::Carry(a));
  uint16_t seg = a.ax;
  EXPECT_EQ(pc::PeekW(uint16_t(seg - 1), 1), pc::dos::CurrentPsp()) << "owned by the caller";
  EXPECT_EQ(pc::PeekW(uint16_t(seg - 1), 3), 0x100);
  // The block costs its 100h paragraphs plus one for its own MCB.
  EXPECT_EQ(pc::dos::LargestFreeBlock(), free0 - 0x101);

  // Too much: error 8 and the largest block there is.
  pc::Regs big;
  big.ah = 0x48;
  // FFFFh paragraphs are close to 1 MB, more than conventional memory can hold, so this request
  // fails on a machine of any size.
  big.bx = 0xFFFF;
  big = Dos(big);
  EXPECT_TRUE(pc::Carry(big));
  EXPECT_EQ(big.ax, 8);
  EXPECT_EQ(big.bx, pc::dos::LargestFreeBlock());

  // Shrink, grow into the free space after it, and fail beyond it.
  struct Case {
    uint16_t to;
    bool ok;
  } cases[] = {{0x40, true}, {0x200, true}, {0xFFFF, false}};
  // The steps build on each other: the block shrinks from 100h to 40h, then grows to 200h into the
  // space behind it, which works only if the freed tail has merged with the free block that
  // follows.
  for (const Case& c : cases) {
    pc::Regs r;
    r.ah = 0x4A;
    r.es = seg;
    r.bx = c.to;
    r = Dos(r);
    EXPECT_EQ(!pc::Carry(r), c.ok) << c.to;
    if (c.ok) {
      EXPECT_EQ(pc::PeekW(uint16_t(seg - 1), 3), c.to);
    } else {
      EXPECT_EQ(r.ax, 8);
      // The block was cut from the front of the free block, so its MCB stands where the free one
      // stood. Together with all the space after it, it can again reach free0 paragraphs.
      EXPECT_EQ(r.bx, free0) << "the block and all the free memory after it";
    }
    ExpectChainIntact();
  }

  pc::Regs f;
  f.ah = 0x49;
  f.es = seg;
  f = Dos(f);
  EXPECT_FALSE(pc::Carry(f));
  EXPECT_EQ(pc::dos::LargestFreeBlock(), free0) << "free blocks merge again";
  pc::Regs bad;
  bad.ah = 0x49;
  // Three paragraphs into the former block there is no MCB in front of the segment, so the call
  // must refuse with error 9 and leave the chain as it is.
  bad.es = uint16_t(seg + 3);
  bad = Dos(bad);
  EXPECT_TRUE(pc::Carry(bad));
  EXPECT_EQ(bad.ax, 9);
  ExpectChainIntact();
}

TEST_F(DosProcess, FreeingAMiddleBlockLeavesAHoleThatBestFitPrefers) {
  uint16_t segs[3];
  for (uint16_t& s : segs) {
    pc::Regs a;
    a.ah = 0x48;
    a.bx = 0x20;
    a = Dos(a);
    ASSERT_FALSE(pc::Carry(a));
    s = a.ax;
  }
  pc::Regs f;
  // Only the middle block is freed. Its neighbours stay allocated, so the hole keeps its 20h
  // paragraphs and cannot merge with the large free block behind.
  f.ah = 0x49;
  f.es = segs[1];
  Dos(f);
  struct Case {
    uint16_t strategy;
    bool in_hole;
    bool at_top;
  } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}};
  // A request for 10h fits the hole. First fit (0) meets it first and best fit (1) finds it the
  // tightest, so both return segs[1]. Last fit (2) carves the block from the end of the highest
  // free block, so it must end at the top of memory.
  for (const Case& c : cases) {
    pc::Regs s;
    s.ax = 0x5801;
    s.bx = c.strategy;
    s = Dos(s);
    ASSERT_FALSE(pc::Carry(s));
    pc::Regs a;
    a.ah = 0x48;
    a.bx = 0x10;
    a = Dos(a);
    ASSERT_FALSE(pc::Carry(a));
    EXPECT_EQ(a.ax == segs[1], c.in_hole) << c.strategy;
    uint32_t end = uint32_t(a.ax) + pc::PeekW(uint16_t(a.ax - 1), 3);
    EXPECT_EQ(end == uint32_t(pc::PeekW(pc::kBdaSeg, 0x13)) * 64, c.at_top) << c.strategy;
    ExpectChainIntact();
    // Each block is given back so that the next strategy starts from the same hole.
    pc::Regs g;
    g.ah = 0x49;
    g.es = a.ax;
    Dos(g);
  }
  pc::Regs q;
  q.ax = 0x5800;
  q = Dos(q);
  // The strategy is read back as the loop left it, at last fit.
  EXPECT_EQ(q.ax, 2);
}

TEST_F(DosProcess, ABrokenChainIsReportedNotFollowed) {
  pc::Regs a;
  a.ah = 0x48;
  a.bx = 0x10;
  a = Dos(a);
  // Overwrites the signature in the MCB, so the walk can no longer trust the size that leads to
  // the next block. Allocation must give error 7, and the largest free block is reported as 0.
  pc::Poke(uint16_t(a.ax - 1), 0, 'X');
  pc::Regs b;
  b.ah = 0x48;
  b.bx = 0x10;
  b = Dos(b);
  EXPECT_TRUE(pc::Carry(b));
  EXPECT_EQ(b.ax, 7);
  EXPECT_EQ(pc::dos::LargestFreeBlock(), 0);
}

// ---------------------------------------------------------------------------
// Processes.
// ---------------------------------------------------------------------------

struct Seen {
  uint16_t psp = 0, parent = 0, env = 0;
  std::vector<uint8_t> psp_bytes;
  std::string env_text;
  std::string tail;
  // Starts at a value other than 0, so the tests that expect 0 fail if the probe did not run.
  uint8_t indos = 0xFF;
  uint16_t mcb_owner = 0, mcb_size = 0, env_owner = 0;
  std::string mcb_name;
};

// Filled by Observe while the child runs, because the child's PSP and environment are freed once
// it ends. It is not cleared between runs, so each test must start a probe before it reads the
// fields.
Seen g_seen;

// The entry point of the probe program. It asks DOS for its own PSP and reaches the rest from
// there: the parent at 16h, the environment segment at 2Ch, and the MCBs one paragraph below each
// block. The return value 7 lets the caller check that the exit code comes through.
int Observe(const std::string& tail) {
  g_seen.tail = tail;
  pc::Regs r;
  r.ah = 0x62;
  r = Dos(r);
  g_seen.psp = r.bx;
  g_seen.psp_bytes.resize(256);
  pc::ReadBlock(r.bx, 0, g_seen.psp_bytes);
  g_seen.parent = pc::PeekW(r.bx, 0x16);
  g_seen.env = pc::PeekW(r.bx, 0x2C);
  g_seen.env_text.clear();
  // Copies a fixed span with its zero bytes, since the environment is a run of zero-terminated
  // strings and an ordinary string read would stop after the first.
  for (uint16_t i = 0; i < 512; ++i) g_seen.env_text.push_back(char(pc::Peek(g_seen.env, i)));
  pc::Regs d;
  d.ah = 0x34;
  d = Dos(d);
  g_seen.indos = pc::Peek(d.es, d.bx);
  g_seen.mcb_owner = pc::PeekW(uint16_t(r.bx - 1), 1);
  g_seen.mcb_size = pc::PeekW(uint16_t(r.bx - 1), 3);
  g_seen.mcb_name = pc::ReadAsciiz(uint16_t(r.bx - 1), 8, 8);
  g_seen.env_owner = pc::PeekW(uint16_t(g_seen.env - 1), 1);
  return 7;
}

// Exec through INT 21h 4Bh as a program does, with its own parameter block.
pc::Regs Exec4B(const std::string& path, const std::string& tail, uint16_t env = 0) {
  // The segment is shared by three parts that must not overlap: the path at 00h, the parameter
  // block at 40h and the command tail at 80h. A path must therefore stay under 64 bytes with its
  // zero.
  uint16_t seg = 0x9000;   // a scratch area high in free memory
  pc::WriteAsciiz(seg, 0x00, path);
  // The length byte does not count the carriage return that follows the text, so " A B" gives 4
  // and puts 0Dh at 85h.
  pc::Poke(seg, 0x80, uint8_t(tail.size()));
  for (size_t i = 0; i < tail.size(); ++i) pc::Poke(seg, uint16_t(0x81 + i), uint8_t(tail[i]));
  pc::Poke(seg, uint16_t(0x81 + tail.size()), 0x0D);
  // The parameter block starts with the environment segment, where 0 means a copy of the caller's
  // own. The pointers to the tail and to two file control blocks follow.
  pc::PokeW(seg, 0x40, env);
  pc::PokeFar(seg, 0x42, {seg, 0x80});
  pc::PokeFar(seg, 0x46, {0, 0});
  pc::PokeFar(seg, 0x4A, {0, 0});
  pc::Regs r;
  r.ax = 0x4B00;
  r.ds = seg;
  r.dx = 0;
  r.es = seg;
  r.bx = 0x40;
  return Dos(r);
}

TEST_F(DosProcess, ChildPspEnvironmentAndBlocks) {
  pc::dos::RegisterProgram("probe", Observe);
  uint16_t root = pc::dos::CurrentPsp();
  uint16_t free0 = pc::dos::LargestFreeBlock();
  // Starts at a value other than 0, so the check shows that a successful Exec sets it.
  uint16_t err = 99;
  // The program was registered as "probe", so Exec has to drop the folder and the extension and
  // ignore case to find it.
  EXPECT_EQ(pc::dos::Exec("C:\\TOOLS\\PROBE.EXE", " A B", &err), 7);
  EXPECT_EQ(err, 0);
  const std::vector<uint8_t>& p = g_seen.psp_bytes;
  // CDh 20h is the INT 20h instruction, so a jump to offset 0 of the PSP ends the program.
  EXPECT_EQ(p[0], 0xCD);
  EXPECT_EQ(p[1], 0x20);
  // The block holds 200 KB, or 12800 paragraphs, so the word at offset 2 must be the PSP segment
  // plus that.
  EXPECT_EQ(p[2] | (p[3] << 8), g_seen.psp + 200 * 64) << "memory top: the end of its block";
  EXPECT_EQ(g_seen.parent, root);
  EXPECT_EQ(p[0x32], 20);
  // The far pointer at 34h leads back into the PSP itself, to the table of 20 handles at 18h.
  EXPECT_EQ(p[0x34] | (p[0x35] << 8), 0x18);
  EXPECT_EQ(p[0x36] | (p[0x37] << 8), g_seen.psp);
  // The file names in the two default file control blocks are eleven blanks each.
  EXPECT_EQ(std::string(p.begin() + 0x5D, p.begin() + 0x68), std::string(11, ' '));
  EXPECT_EQ(std::string(p.begin() + 0x6D, p.begin() + 0x78), std::string(11, ' '));
  EXPECT_EQ(p[0x80], 4);
  EXPECT_EQ(std::string(p.begin() + 0x81, p.begin() + 0x86), " A B\r");
  EXPECT_EQ(g_seen.tail, " A B");
  EXPECT_EQ(g_seen.mcb_owner, g_seen.psp);
  EXPECT_EQ(g_seen.mcb_size, 200 * 64);
  EXPECT_EQ(g_seen.mcb_name, "PROBE");
  EXPECT_EQ(g_seen.indos, 0);
  // The parent's variables, then an empty string, the word 1 and the path.
  const std::string& e = g_seen.env_text;
  EXPECT_EQ(e.find("COMSPEC=C:\\COMMAND.COM"), 0u);
  // The first pair of zero bytes ends the last variable and then the list. The length is given
  // explicitly because the literal would otherwise be taken as an empty string.
  size_t end = e.find(std::string("\0\0", 2));
  ASSERT_NE(end, std::string::npos);
  // The word is stored low byte first, so 1 and 0 follow the two zeros and the path begins four
  // bytes after end.
  EXPECT_EQ(e[end + 2], 1);
  EXPECT_EQ(e[end + 3], 0);
  EXPECT_EQ(pc::ReadAsciiz(g_seen.env, uint16_t(end + 4)), "C:\\PROBE.EXE");
  EXPECT_EQ(g_seen.env_owner, g_seen.psp) << "the child owns its environment";

  EXPECT_EQ(pc::dos::CurrentPsp(), root);
  EXPECT_EQ(pc::dos::LargestFreeBlock(), free0) << "its blocks are free again";
  ExpectChainIntact();
}

TEST_F(DosProcess, ExecFromAProgramGivesTheChildInDosZeroAndItsEnvironment) {
  pc::dos::RegisterProgram("PROBE", Observe);
  // A set of variables of the caller's choosing, given in the parameter block.
  uint16_t env = 0x8000;
  pc::WriteAsciiz(env, 0, "MINE=1");
  // "MINE=1" fills offsets 0 to 5 and its zero is at 6. The second zero at 7 ends the list.
  pc::Poke(env, 7, 0);
  pc::Regs r = Exec4B("PROBE.COM", " X");
  EXPECT_FALSE(pc::Carry(r));
  // The child was started from inside an INT 21h call, yet it must see the InDOS byte at 0, or a
  // program that checks it would hold back its own DOS calls.
  EXPECT_EQ(g_seen.indos, 0);
  EXPECT_EQ(g_seen.tail, " X");
  EXPECT_NE(g_seen.env_text.find("PROMPT="), std::string::npos);
  r = Exec4B("PROBE", "", env);
  EXPECT_FALSE(pc::Carry(r));
  EXPECT_EQ(g_seen.env_text.find("MINE=1"), 0u);
  // A given environment replaces the parent's variables and is not merged with them.
  EXPECT_EQ(g_seen.env_text.find("COMSPEC"), std::string::npos);
  pc::Regs d;
  d.ah = 0x34;
  d = Dos(d);
  EXPECT_EQ(pc::Peek(d.es, d.bx), 0) << "back outside DOS";
}

TEST_F(DosProcess, ExitCodesAndTypes) {
  // Most entries return 1 after the call that should end them. If that call came back, 4Dh would
  // report 0001h, which no case expects.
  struct Case {
    const char* name;
    int (*entry)(const std::string&);
    uint16_t ax;   // 4Dh: type in AH, code in AL
  } cases[] = {
      {"RET", [](const std::string&) { return 3; }, 0x0003},
      {"QUIT4C", [](const std::string&) {
         pc::Regs r;
         r.ax = 0x4C2A;
         Dos(r);
         return 1;
       }, 0x002A},
      {"QUIT00", [](const std::string&) {
         pc::Regs r;
         r.ah = 0x00;
         Dos(r);
         return 1;
       }, 0x0000},
      {"INT20", [](const std::string&) {
         pc::Regs r;
         pc::Int(0x20, r);
         return 1;
       }, 0x0000},
      {"END", [](const std::string&) -> int { throw pc::dos::ProgramExit{9}; }, 0x0009},
      {"TSR", [](const std::string&) {
         pc::Regs r;
         r.ax = 0x3105;
         r.dx = 0x40;
         Dos(r);
         return 1;
       }, 0x0305},
      {"BREAK", [](const std::string&) {
         pc::Regs r;
         r.ah = 0x01;   // reads the Ctrl-C typed below
         Dos(r);
         return 1;
       }, 0x0100},
  };
  for (const Case& c : cases) {
    pc::dos::RegisterProgram(c.name, c.entry);
    // A Ctrl-C is waiting in every round, but only BREAK reads the console. Assigning the queue
    // anew keeps unread keys from piling up.
    con.keys = {0x2E03};
    pc::Regs r = Exec4B(c.name, "");
    EXPECT_FALSE(pc::Carry(r)) << c.name;
    pc::Regs q;
    q.ah = 0x4D;
    q = Dos(q);
    EXPECT_EQ(q.ax, c.ax) << c.name;
    ExpectChainIntact();
  }
}

// Ctrl-C, and Ctrl-Break (0000h in the BIOS ring), reach INT 23h from the
// console calls that check for a break; a handler that returns lets the call go on.
TEST_F(DosProcess, CtrlCAndCtrlBreakReachInt23FromTheConsoleCalls) {
  // Static, so that the handler lambda can count without a capture.
  static int breaks;
  pc::SetVector(0x23, pc::NewBiosHandler([](pc::Regs&) { ++breaks; }));
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    uint8_t ah;
    uint8_t al;   // what 01h gives after the break
  } cases[] = {
      {"01h Ctrl-Break", {0x0000, 0x1E41}, 0x01, 'A'},
      {"01h Ctrl-C", {0x2E03, 0x1E41}, 0x01, 'A'},
      {"0Ah Ctrl-Break", {0x0000, 0x1E41, 0x1C0D}, 0x0A, 0},
      {"0Bh Ctrl-C", {0x2E03}, 0x0B, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    breaks = 0;
    con.keys.assign(c.keys.begin(), c.keys.end());
    // The first byte of the buffer for 0Ah is its capacity, carriage return included. The other
    // functions do not take a buffer.
    pc::Poke(0x9000, 0, 20);
    pc::Regs r;
    r.ah = c.ah;
    r.ds = 0x9000;
    r.dx = 0;
    r = Dos(r);
    // One break key must raise the interrupt once, even where the call goes on and takes more
    // keys.
    EXPECT_EQ(breaks, 1);
    if (c.ah == 0x01) {
      EXPECT_EQ(r.al, c.al);
    }
    if (c.ah == 0x0A) {
      EXPECT_EQ(pc::Peek(0x9000, 1), 1) << "the line typed after the break";
    }
  }
}

TEST_F(DosProcess, ExecFailures) {
  pc::dos::RegisterProgram("BIG", [](const std::string&) { return 0; });
  pc::Regs r = Exec4B("NOSUCH.EXE", "");
  EXPECT_TRUE(pc::Carry(r));
  EXPECT_EQ(r.ax, 2);
  uint16_t err = 0;
  EXPECT_EQ(pc::dos::Exec("NOSUCH", "", &err), -1);
  EXPECT_EQ(err, 2);
  // A 639 KB program cannot fit beside the DOS data in 640 KB, so Exec fails on the program block.
  // The environment is taken before that and must not be left allocated.
  Start(640, 639);
  pc::dos::RegisterProgram("BIG", [](const std::string&) { return 0; });
  uint16_t free0 = pc::dos::LargestFreeBlock();
  EXPECT_EQ(pc::dos::Exec("BIG", "", &err), -1);
  EXPECT_EQ(err, 8);
  EXPECT_EQ(pc::dos::LargestFreeBlock(), free0) << "the environment it took is given back";
  ExpectChainIntact();
}

// The program tries to start itself, first through 4Bh and then through Exec. Both must fail with
// the same error, and the entry must have run once. The test does not fix which error it is.
TEST_F(DosProcess, AProgramIsNotStartedWhileItRuns) {
  static uint16_t inner_err, inner_ax;
  static int runs;
  runs = 0;
  pc::dos::RegisterProgram("SELF", [](const std::string&) {
    ++runs;
    pc::Regs r = Exec4B("SELF.EXE", "");
    // Success is turned into 0, so the check for a value other than 0 below proves that the inner
    // start failed.
    inner_ax = pc::Carry(r) ? r.ax : 0;
    pc::dos::Exec("SELF", "", &inner_err);
    return 0;
  });
  pc::dos::Exec("SELF", "");
  EXPECT_EQ(runs, 1);
  EXPECT_NE(inner_ax, 0);
  EXPECT_EQ(inner_err, inner_ax);
  ExpectChainIntact();
}

TEST_F(DosProcess, ExitHooksRunInReverseUnlessResident) {
  static std::vector<std::string> log;
  log.clear();
  pc::dos::RegisterProgram("HOOKS", [](const std::string& tail) {
    pc::dos::AtExit([] { log.push_back("first"); });
    pc::dos::AtExit([] { log.push_back("second"); });
    // A thrown ProgramExit must run the hooks just as a plain return does. StayResident must not,
    // since the program's code and data remain in use.
    if (tail == " END") throw pc::dos::ProgramExit{0};
    if (tail == " TSR") throw pc::dos::StayResident{0, 0x20};
    return 0;
  });
  struct Case {
    const char* tail;
    std::vector<std::string> want;
  } cases[] = {{"", {"second", "first"}}, {" END", {"second", "first"}}, {" TSR", {}}};
  for (const Case& c : cases) {
    log.clear();
    pc::dos::Exec("HOOKS", c.tail);
    EXPECT_EQ(log, c.want) << c.tail;
  }
  // END inside a hook of the first program ends that hook only.
  pc::dos::RegisterProgram("ENDHOOK", [](const std::string&) {
    pc::dos::AtExit([] { log.push_back("after"); });
    // Registered last, so it runs first. Its exit with code 7 must neither keep the earlier hook
    // from running nor replace the code 3 that the program had already returned.
    pc::dos::AtExit([] {
      pc::Regs r;
      r.ax = 0x4C07;
      pc::Int(0x21, r);
    });
    return 3;
  });
  log.clear();
  EXPECT_EQ(pc::dos::Exec("ENDHOOK", ""), 3);
  EXPECT_EQ(log, std::vector<std::string>{"after"});
}

TEST_F(DosProcess, ChildVectorsForBreakAndCriticalErrorAreRestored) {
  pc::dos::RegisterProgram("HOOKER", [](const std::string&) {
    // The handlers belong to the child, whose memory is gone after it ends. Vectors left pointing
    // to them would lead nowhere, so Exec has to put the parent's back.
    for (uint8_t n : {0x22, 0x23, 0x24}) pc::SetVector(n, pc::NewHandler([](pc::Regs&) {}));
    return 0;
  });
  pc::FarPtr before[3] = {pc::GetVector(0x22), pc::GetVector(0x23), pc::GetVector(0x24)};
  pc::dos::Exec("HOOKER", "");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pc::GetVector(uint8_t(0x22 + i)), before[i]) << i;
}

// A resident program keeps its blocks and its hook; the hook keeps its own
// per-program state while another program runs and types.
struct HookState {
  int keys = 0;
  pc::FarPtr old9;
};
// Each program sees its own copy, chosen by the PSP in context. Within the hook that is the
// resident program's copy, even while another program is running.
pc::ProgramLocal<HookState> g_hook;

TEST_F(DosProcess, ResidentHookCountsKeysOfTheNextProgram) {
  pc::dos::RegisterProgram("TSRKEY", [](const std::string&) {
    g_hook->old9 = pc::GetVector(0x09);
    pc::FarPtr mine = pc::NewHandler([](pc::Regs& r) {
      // The keyboard port gives a scan code below 80h for a press and the same code with the high
      // bit set for a release, so each stroke counts once.
      if (pc::In(0x60) < 0x80) ++g_hook->keys;   // makes only
      // The old handler must run too, or the keystroke would not reach the BIOS buffer that the
      // typist reads.
      pc::CallFar(g_hook->old9, r);
    });
    pc::SetVector(0x09, mine);
    pc::Regs keep;
    keep.ax = 0x3100;
    keep.dx = 0x30;
    Dos(keep);
    return 1;
  });
  static uint16_t typist_psp;
  static std::string typed;
  pc::dos::RegisterProgram("TYPIST", [](const std::string&) {
    typist_psp = pc::dos::CurrentPsp();
    typed.clear();
    for (char ch : std::string("hello")) {
      pc::Key k = 0;
      bool shift = false;
      if (!pc::KeysForChar(ch, k, shift)) return 1;
      pc::KeyEvent(k, true);
      pc::KeyEvent(k, false);
      // Lets the machine deliver the pending scan codes, press and release. The count is bounded
      // so that a stuck keyboard fails the test instead of hanging it.
      for (int i = 0; i < 10 && pc::KeyboardBusy(); ++i) pc::SafePoint();
      // The hook chained on: the BIOS still has the key.
      pc::Regs r;
      r.ah = 0x00;
      pc::CallFar(g_bios16, r);
      typed.push_back(char(r.al));
    }
    return 0;
  });
  uint16_t free0 = pc::dos::LargestFreeBlock();
  EXPECT_EQ(pc::dos::Exec("TSRKEY", ""), 0);
  pc::Regs q;
  q.ah = 0x4D;
  q = Dos(q);
  EXPECT_EQ(q.ah, 3);
  std::string fault;
  std::vector<Block> chain = Chain(&fault);
  ASSERT_EQ(fault, "");
  uint16_t tsr = 0;
  for (const Block& b : chain)
    if (b.name == "TSRKEY") tsr = uint16_t(b.mcb + 1);
  ASSERT_NE(tsr, 0);
  EXPECT_EQ(pc::PeekW(uint16_t(tsr - 1), 3), 0x30) << "kept at the size asked for";
  EXPECT_LT(pc::dos::LargestFreeBlock(), free0);

  EXPECT_EQ(pc::dos::Exec("TYPIST", ""), 0);
  EXPECT_EQ(typed, "hello");
  // Selects whose copy of g_hook the test looks at. The context is set back to the current PSP
  // before the test goes on.
  pc::SetContextPsp(tsr);
  EXPECT_EQ(g_hook->keys, 5);
  pc::SetContextPsp(typist_psp);
  EXPECT_EQ(g_hook->keys, 0) << "the typist has state of its own";
  pc::SetContextPsp(pc::dos::CurrentPsp());
  ExpectChainIntact();
  std::vector<Block> after = Chain(&fault);
  for (const Block& b : after) EXPECT_NE(b.name, "TYPIST") << "the typist's blocks are gone";
}

TEST_F(DosProcess, ResidentProgramCanBeFreedByWalkingTheChain) {
  pc::dos::RegisterProgram("TSR", [](const std::string&) {
    pc::Regs a;
    a.ah = 0x48;
    a.bx = 0xA1;   // a buffer that stays with the resident copy
    Dos(a);
    throw pc::dos::StayResident{0, 0x40};
    // Not reached after the throw; it gives the lambda its int return type.
    return 0;
  });
  uint16_t free0 = pc::dos::LargestFreeBlock();
  pc::dos::Exec("TSR", "");
  std::string fault;
  std::vector<Block> chain = Chain(&fault);
  uint16_t tsr = 0;
  for (const Block& b : chain)
    if (b.name == "TSR") tsr = b.owner;
  ASSERT_NE(tsr, 0);
  int owned = 0;
  // The list is a copy taken before the first block is freed, so merging blocks in memory does not
  // disturb the loop.
  for (const Block& b : chain)
    if (b.owner == tsr) {
      ++owned;
      pc::Regs f;
      f.ah = 0x49;
      f.es = uint16_t(b.mcb + 1);
      f = Dos(f);
      EXPECT_FALSE(pc::Carry(f));
    }
  // All three carry the PSP as owner, the environment included, so a walk by owner finds them
  // without knowing what they hold.
  EXPECT_EQ(owned, 3) << "environment, program and buffer";
  EXPECT_EQ(pc::dos::LargestFreeBlock(), free0);
  ExpectChainIntact();
}

pc::ProgramLocal<int> g_latch;
uint16_t g_new_psp = 0;
// Starts at -1, so a NEW that did not run cannot be mistaken for one that saw a clean 0.
int g_new_saw = -1;

TEST_F(DosProcess, AProgramStartsWithFreshStateWhereAnUninstalledOneLived) {
  Start(640, 1);   // programs of 64 paragraphs, so the new one fits the freed hole
  pc::dos::RegisterProgram("TSR", [](const std::string&) -> int {
    *g_latch = 42;
    throw pc::dos::StayResident{0, 0x40};
  });
  pc::dos::RegisterProgram("NEW", [](const std::string&) {
    g_new_psp = pc::dos::CurrentPsp();
    g_new_saw = *g_latch;
    return 0;
  });
  static uint16_t tsr;
  tsr = 0;
  // The resident copy is freed from inside OUTER because OUTER needs blocks of its own. Started
  // after the freeing, OUTER would have taken the hole itself and NEW would have landed elsewhere.
  pc::dos::RegisterProgram("OUTER", [](const std::string&) {
    std::string fault;
    for (const Block& b : Chain(&fault))   // the uninstall: every block of the resident copy
      if (b.owner == tsr) {
        pc::Regs f;
        f.ah = 0x49;
        f.es = uint16_t(b.mcb + 1);
        Dos(f);
      }
    pc::dos::Exec("NEW", "");
    return 0;
  });
  pc::dos::Exec("TSR", "");
  std::string fault;
  for (const Block& b : Chain(&fault))
    if (b.name == "TSR") tsr = b.owner;
  ASSERT_NE(tsr, 0);
  pc::dos::Exec("OUTER", "");
  // Without the same PSP the next check would prove nothing, as the state is kept by PSP. Hence
  // ASSERT here.
  ASSERT_EQ(g_new_psp, tsr) << "the new program lives where the resident one did";
  EXPECT_EQ(g_new_saw, 0) << "and sees none of its state";
  ExpectChainIntact();
}

// ---------------------------------------------------------------------------
// Console.
// ---------------------------------------------------------------------------

TEST_F(DosProcess, CharacterOutput) {
  pc::Regs r;
  r.ah = 0x02;
  r.dl = 'A';
  Dos(r);
  // 09h prints up to the dollar sign and leaves it out, so "DE" must not show on the screen.
  pc::WriteAsciiz(0x8000, 0, "BC$DE");
  pc::Regs s;
  s.ah = 0x09;
  s.ds = 0x8000;
  s.dx = 0;
  Dos(s);
  pc::Regs d;
  d.ah = 0x06;
  d.dl = 'Z';
  Dos(d);
  EXPECT_EQ(con.screen, "ABCZ");
}

TEST_F(DosProcess, BufferedInputEditsTheLine) {
  struct Case {
    std::string typed;
    uint8_t max;
    std::string line;
    std::string echo;
  } cases[] = {
      {"ab\bc\r", 10, "ac", "ab\b \bc\r"},
      {"abcdef\r", 4, "abc", "abc\a\a\a\r"},
      {"xy\x1bz\r", 10, "z", "xy\\\r\nz\r"},
      {"\b\r", 10, "", "\r"},
  };
  // The capacity counts the carriage return: with 4, three characters fit and d, e and f each
  // sound the bell. Backspace wipes with "\b \b", and on an empty line it echoes nothing. Escape
  // prints a backslash, moves to a new line and drops what was typed before it.
  for (const Case& c : cases) {
    con.keys.clear();
    con.screen.clear();
    Type(c.typed);
    pc::Poke(0x8000, 0, c.max);
    pc::Regs r;
    r.ah = 0x0A;
    r.ds = 0x8000;
    r.dx = 0;
    Dos(r);
    uint8_t n = pc::Peek(0x8000, 1);
    std::string got;
    for (int i = 0; i < n; ++i) got.push_back(char(pc::Peek(0x8000, uint16_t(2 + i))));
    EXPECT_EQ(got, c.line) << c.typed;
    // The carriage return stands right after the text but is not part of the count at offset 1.
    EXPECT_EQ(pc::Peek(0x8000, uint16_t(2 + n)), 0x0D);
    EXPECT_EQ(con.screen, c.echo) << c.typed;
  }
}

TEST_F(DosProcess, KeyFunctionsEchoAndExtendedKeys) {
  con.keys = {0x1E61, 0x4800, 0x3062, 0x3163};   // a, Up, b, c
  struct Step {
    uint8_t fn;
    uint8_t al;
  } steps[] = {{0x01, 'a'}, {0x08, 0x00}, {0x08, 0x48}, {0x07, 'b'}, {0x01, 'c'}};
  // Four keys serve five calls, because an extended key takes two: Up first gives 0 and the next
  // call its scan code 48h.
  for (const Step& s : steps) {
    pc::Regs r;
    r.ah = s.fn;
    r = Dos(r);
    EXPECT_EQ(r.al, s.al) << int(s.fn);
  }
  EXPECT_EQ(con.screen, "ac") << "only 01h echoes";
  pc::Regs st;
  st.ah = 0x0B;
  st = Dos(st);
  EXPECT_EQ(st.al, 0);
  pc::Regs d;
  d.ah = 0x06;
  // With DL=FFh function 06h reads instead of writing. It does not wait, and the zero flag says
  // that no key was there.
  d.dl = 0xFF;
  d = Dos(d);
  EXPECT_TRUE(d.flags & pc::kFlagZF);
  con.keys = {0x1E61};
  // The earlier results are sent again as requests, which relies on AH and, for 06h, DL coming
  // back unchanged.
  st = Dos(st);
  EXPECT_EQ(st.al, 0xFF);
  d = Dos(d);
  EXPECT_FALSE(d.flags & pc::kFlagZF);
  EXPECT_EQ(d.al, 'a');
}

TEST_F(DosProcess, WaitingForAKeyCallsTheIdleInterrupt) {
  static int idles;
  idles = 0;
  pc::SetVector(0x28, pc::NewBiosHandler([](pc::Regs&) {
    // The key appears only on the third idle call, so the read can finish only if the wait keeps
    // raising INT 28h.
    if (++idles == 3) g_con->keys.push_back('k');
  }));
  pc::Regs r;
  r.ah = 0x08;
  r = Dos(r);
  EXPECT_EQ(r.al, 'k');
  EXPECT_EQ(idles, 3);
}

TEST_F(DosProcess, ConsoleReadGivesALineWithCrLfInPieces) {
  Type("hi there\r");
  uint8_t buf[4];
  std::string got;
  // The line with its CR and LF is ten bytes, so a buffer of four gives pieces of 4, 4 and 2. What
  // does not fit must be kept for the next read.
  for (int i = 0; i < 3; ++i) {
    int n = pc::dos::ConsoleRead(buf, 4);
    got.append(reinterpret_cast<char*>(buf), size_t(n));
  }
  EXPECT_EQ(got, "hi there\r\n");
  EXPECT_EQ(con.screen, "hi there\r\n");
  EXPECT_EQ(pc::dos::ConsoleWrite(reinterpret_cast<const uint8_t*>("ok\tx"), 4), 4);
  // The ten characters echoed above come first, so the written text starts at offset 10. The width
  // of the tab is left open.
  EXPECT_EQ(con.screen.substr(10, 2), "ok");
  EXPECT_EQ(con.screen.back(), 'x');
}

}  // namespace

namespace {

TEST(DosConsole, AWaitThatNoOneCanAnswerEndsAsEndOfInput) {
  pc::Reset();   // virtual time, no front end: nothing will ever type
  uint8_t buf[8];
  EXPECT_EQ(pc::dos::ConsoleRead(buf, 8), 0);
  pc::Regs r;
  r.ah = 0x08;
  pc::Int(0x21, r);
  // 1Ah is Ctrl-Z, the DOS mark for end of file, so a program that reads by character can stop
  // too.
  EXPECT_EQ(r.al, 0x1A);
}

}  // namespace

namespace {

// A typist at the host keyboard: one key per input poll, then nothing more to type.
std::string g_typed;
size_t g_typed_next = 0;

void TypeOnePerPoll() {
  // Stops the machine once the text is used up, so a call that keeps polling ends in an exception
  // rather than waiting forever.
  if (g_typed_next >= g_typed.size()) throw pc::MachineStop{3, "no more keys"};
  pc::Key key;
  bool shift;
  ASSERT_TRUE(pc::KeysForChar(g_typed[g_typed_next++], key, shift));
  pc::KeyEvent(key, true);
  pc::KeyEvent(key, false);
}

TEST(DosConsole, FlushDropsWhatWasTypedAheadNotWhatComesNext) {
  pc::Reset();
  g_typed = "abc";
  g_typed_next = 0;
  pc::SetInputPollHook(TypeOnePerPoll);
  pc::Regs stuff;
  stuff.ah = 0x05;
  stuff.cx = 0x2D78;   // an 'x' typed before the flush
  pc::Int(0x16, stuff);
  pc::Regs r;
  // 0Ch empties the buffer and then runs the function in AL. It may drop only the x put there
  // beforehand: if it polled for more keys while flushing, it would swallow a, b and c and run
  // into the stop.
  r.ax = 0x0C07;       // flush, then read a key without echo
  try {
    pc::Int(0x21, r);
  } catch (const pc::MachineStop&) {
    FAIL() << "the flush went on taking keys typed after it";
  }
  EXPECT_EQ(r.al, 'a');
  // One key typed means that the input was polled just for the read itself.
  EXPECT_EQ(g_typed_next, 1u);
}

}  // namespace

namespace {

TEST(DosBreakFlag, IsOffOnAFreshMachine) {
  pc::Reset();
  pc::Regs set;
  set.ax = 0x3301;
  set.dl = 1;
  pc::Int(0x21, set);
  pc::Regs get;
  get.ax = 0x3300;
  pc::Int(0x21, get);
  EXPECT_EQ(get.dl, 1);
  pc::Reset();
  get.ax = 0x3300;
  // Preset to a value other than 0, so a call that left DL untouched would not pass for a flag
  // that is off.
  get.dl = 0xAA;
  pc::Int(0x21, get);
  EXPECT_EQ(get.dl, 0);
}

}  // namespace
