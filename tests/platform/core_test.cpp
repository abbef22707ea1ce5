// The address space, software interrupts, the port bus, the interrupt
// controller and per-program state.
#include <gtest/gtest.h>

#include "pc.h"

namespace {

// Drives the machine through its pc:: calls, with C++ lambdas as interrupt and port handlers. The
// machine is shared global state, so SetUp resets it before each test of this fixture. A test
// usually installs handlers, triggers them with Int, a port write or RaiseIrq, then checks
// registers, memory or a log the lambdas filled. A raised line is not delivered at once: the
// handler runs at a later SafePoint, if the mask, the interrupt flag and the lines in service
// allow it.
class Core : public ::testing::Test {
 protected:
  void SetUp() override { pc::Reset(); }
};

TEST_F(Core, OffsetsWrapInsideTheSegmentAndAddressesWrapAt1MiB) {
  // The low byte EF lands at offset FFFF; the offset of the high byte BE wraps to 0 in the same
  // segment, linear 10000h.
  pc::PokeW(0x1000, 0xFFFF, 0xBEEF);
  EXPECT_EQ(pc::Peek(0x1000, 0xFFFF), 0xEF);
  EXPECT_EQ(pc::Peek(0x1000, 0x0000), 0xBE);  // not 0x2000:0000
  EXPECT_EQ(pc::Peek(0x2000, 0x0000), 0x00);
  pc::Poke(0xFFFF, 0x0010, 0x5A);             // FFFF:0010 is linear 0 with A20 off
  EXPECT_EQ(pc::Peek(0x0000, 0x0000), 0x5A);
  // A block that runs off the end of a segment wraps too, never past the arena.
  std::vector<uint8_t> big(70000, 0x11);
  // 70000 bytes exceed the 65536 offsets of a segment, so 4464 of them are written twice. The fill
  // is uniform, so the order of overwriting does not matter.
  pc::WriteBlock(0xFFFF, 0xFFF0, big);
  std::vector<uint8_t> back(4);
  pc::ReadBlock(0xFFFF, 0xFFFE, back);
  EXPECT_EQ(back[0], 0x11);
  EXPECT_EQ(back[2], 0x11);
}

TEST_F(Core, AsciizStopsAtNulOrMax) {
  pc::WriteAsciiz(0x2000, 0x10, "HELLO");
  EXPECT_EQ(pc::ReadAsciiz(0x2000, 0x10), "HELLO");
  EXPECT_EQ(pc::ReadAsciiz(0x2000, 0x10, 3), "HEL");
}

TEST_F(Core, IntCallsTheVectorAndChainsThroughASavedAddress) {
  std::vector<std::string> calls;
  pc::FarPtr first = pc::NewHandler([&](pc::Regs& r) {
    calls.push_back("first");
    r.ax = uint16_t(r.ax + 1);
    pc::SetCarry(r, true);
  });
  pc::SetVector(0x60, first);
  pc::FarPtr saved = pc::GetVector(0x60);
  // The old address is captured by value before the vector is replaced. Looking the vector up
  // inside the hook would find the hook itself and recurse.
  pc::SetVector(0x60, pc::NewHandler([&, saved](pc::Regs& r) {
    calls.push_back("hook");
    pc::CallFar(saved, r);
    r.bx = 7;
  }));
  pc::Regs r;
  r.ax = 41;
  pc::Int(0x60, r);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook", "first"}));
  EXPECT_EQ(r.ax, 42);
  EXPECT_EQ(r.bx, 7);
  EXPECT_TRUE(pc::Carry(r));  // flags come back through the chain
  // CFh is the IRET opcode, so a program that inspects the handler's address finds a plain
  // interrupt return there.
  EXPECT_EQ(pc::Peek(first), 0xCF);
}

TEST_F(Core, ByteHalvesAliasTheWordRegisters) {
  pc::Regs r;
  r.ah = 0x4C;
  r.al = 0x02;
  EXPECT_EQ(r.ax, 0x4C02);
  r.dx = 0x1234;
  EXPECT_EQ(r.dh, 0x12);
  EXPECT_EQ(r.dl, 0x34);
}

TEST_F(Core, AVectorWithNoHandlerActsAsIret) {
  pc::SetVector(0x33, pc::FarPtr{0, 0});
  pc::Regs r;
  r.ax = 0x1234;
  pc::Int(0x33, r);
  EXPECT_EQ(r.ax, 0x1234);
}

TEST_F(Core, UnclaimedPortsReadFFAndWordsSplitIntoBytes) {
  EXPECT_EQ(pc::In(0x2F8), 0xFF);
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  pc::RegisterPort(0x3C4, nullptr, [&](uint16_t p, uint8_t v) { writes.push_back({p, v}); });
  pc::RegisterPort(0x3C5, nullptr, [&](uint16_t p, uint8_t v) { writes.push_back({p, v}); });
  pc::OutW(0x3C4, 0x0F02);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], (std::pair<uint16_t, uint8_t>{0x3C4, 0x02}));
  EXPECT_EQ(writes[1], (std::pair<uint16_t, uint8_t>{0x3C5, 0x0F}));
}

TEST_F(Core, PicDeliversByPriorityAndHoldsALineInServiceUntilEoi) {
  std::vector<int> order;
  bool ack = false;
  pc::SetVector(0x08, pc::NewBiosHandler([&](pc::Regs&) {
    order.push_back(0);
    if (ack) pc::Out(pc::kPortPicCommand, 0x20);
  }));
  pc::SetVector(0x09, pc::NewBiosHandler([&](pc::Regs&) {
    order.push_back(1);
    pc::Out(pc::kPortPicCommand, 0x20);
  }));
  // The lines are raised in reverse order, so the result shows priority and not arrival.
  pc::RaiseIrq(1);
  pc::RaiseIrq(0);
  pc::SafePoint();
  // IRQ0 first; it did not acknowledge, so IRQ1 waits behind it.
  EXPECT_EQ(order, (std::vector<int>{0}));
  EXPECT_TRUE(pc::IrqPending(1));
  pc::Out(pc::kPortPicCommand, 0x20);
  pc::SafePoint();
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  // Masked lines wait; a cleared interrupt flag holds every line.
  ack = true;
  // Bit n of the mask holds back line n. The request raised meanwhile stays pending and is
  // delivered after the unmask and Sti below.
  pc::Out(pc::kPortPicMask, 0x01);
  pc::RaiseIrq(0);
  pc::SafePoint();
  EXPECT_EQ(order.size(), 2u);
  pc::Out(pc::kPortPicMask, 0x00);
  pc::Cli();
  pc::SafePoint();
  EXPECT_EQ(order.size(), 2u);
  pc::Sti();
  pc::SafePoint();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 0}));
  // A specific EOI (60h + line) ends that line's service.
  pc::SetVector(0x09, pc::NewBiosHandler([&](pc::Regs&) {
    order.push_back(1);
    pc::Out(pc::kPortPicCommand, 0x61);
  }));
  pc::RaiseIrq(1);
  pc::SafePoint();
  EXPECT_EQ(pc::PicInService(), 0);
  // The second IRQ1 gets through only if the 61h EOI really ended the first one's service.
  pc::RaiseIrq(1);
  pc::SafePoint();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1, 1}));
}

TEST_F(Core, InterruptsAreDisabledInsideAHandlerUntilItEnablesThem) {
  int timer_calls = 0;
  pc::SetVector(0x08, pc::NewBiosHandler([&](pc::Regs&) {
    ++timer_calls;
    pc::Out(pc::kPortPicCommand, 0x20);
  }));
  pc::SetVector(0x61, pc::NewBiosHandler([&](pc::Regs&) {
    pc::RaiseIrq(0);
    // Int entered this handler with interrupts off, so the pending IRQ0 waits here. After Sti the
    // next SafePoint runs it nested inside this handler.
    pc::SafePoint();
    EXPECT_EQ(timer_calls, 0);
    pc::Sti();
    pc::SafePoint();
    EXPECT_EQ(timer_calls, 1);
  }));
  pc::Regs r;
  pc::Int(0x61, r);
  EXPECT_EQ(timer_calls, 1);
  EXPECT_TRUE(pc::InterruptsEnabled());
}

struct Counter {
  int n = 0;
};
pc::ProgramLocal<Counter> g_counter;

TEST_F(Core, AHandlerSeesThePerProgramStateOfItsOwner) {
  pc::SetContextPsp(0x1000);
  g_counter->n = 5;
  // A handler belongs to the program whose PSP is current when NewHandler is called, here 1000h.
  // It therefore reads 5 although the caller runs as 2000h, whose counter is 9, and the caller's
  // context is back in place after Int.
  pc::FarPtr h = pc::NewHandler([](pc::Regs& r) { r.ax = uint16_t(g_counter->n); });
  pc::SetVector(0x62, h);
  pc::SetContextPsp(0x2000);
  g_counter->n = 9;
  pc::Regs r;
  pc::Int(0x62, r);
  EXPECT_EQ(r.ax, 5);
  EXPECT_EQ(pc::ContextPsp(), 0x2000);
  EXPECT_EQ(g_counter->n, 9);
  pc::DropProgramLocals(0x1000);
  pc::SetContextPsp(0x1000);
  EXPECT_EQ(g_counter->n, 0);
}

TEST_F(Core, ResetGivesAFreshMachine) {
  pc::Poke(0x3000, 0, 0x77);
  pc::SetContextPsp(0x1000);
  g_counter->n = 3;
  pc::Reset();
  EXPECT_EQ(pc::Peek(0x3000, 0), 0);
  pc::SetContextPsp(0x1000);
  EXPECT_EQ(g_counter->n, 0);
}

}  // namespace

namespace {

// Equipment (INT 11h) and memory size (INT 12h) answer from the data area.
TEST(CoreBios, EquipmentAndMemorySizeComeFromTheDataArea) {
  pc::Config c;
  c.memory_kb = 512;
  pc::Reset(c);
  pc::Regs r;
  r.ax = 0xFFFF;
  pc::Int(0x12, r);
  EXPECT_EQ(r.ax, 512);
  // The word at offset 13h is the memory size in KB; INT 12h must read it on each call and not
  // answer from the configuration.
  pc::PokeW(pc::kBdaSeg, 0x13, 600);   // a program that takes memory off the top
  pc::Int(0x12, r);
  EXPECT_EQ(r.ax, 600);
  r.ax = 0;
  pc::Int(0x11, r);
  EXPECT_EQ(r.ax, pc::PeekW(pc::kBdaSeg, 0x10));
  EXPECT_EQ(r.ax & 0x30, 0x20) << "80-column colour display";
  EXPECT_EQ(r.ax >> 14, 3) << "three printer ports";
}

}  // namespace
