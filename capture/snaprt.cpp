// SNAPIT's run-time services, straight on DOS, the BIOS and the timer ports.
#include "snaprt.h"

#include "kernel.h"
#include "platform/pc.h"

namespace capture {
namespace {

constexpr uint16_t kPortTimer2 = 0x42;
constexpr uint16_t kPortTimerControl = 0x43;
constexpr uint16_t kPortSystemB = 0x61;
constexpr uint8_t kTimer2SquareWave = 0xB6;
constexpr uint8_t kSpeakerOn = 0x03;
constexpr uint32_t kTimerClock = 1190000;
constexpr int kLowestTone = 37;
constexpr uint16_t kBdaSeg = 0x40;
constexpr uint16_t kBdaTicks = 0x6C;
constexpr uint16_t kBdaPage = 0x62;

pc::Regs Dos(pc::Regs r) {
  pc::Int(0x21, r);
  return r;
}

pc::Regs Video(pc::Regs r) {
  pc::Int(0x10, r);
  return r;
}

uint8_t ActivePage() { return pc::Peek(kBdaSeg, kBdaPage); }

}  // namespace

void PrintLine(const std::string& text) {
  // DOS takes the text from the run time's buffer in the data segment.
  std::string line = text + "\r\n";
  // The text is poked into the data segment that DataSegment() names, and DS is loaded with that
  // same value for the call, so DX can be a plain offset into the buffer.
  uint16_t ds = DataSegment();
  // The buffer holds 64 bytes, so longer text goes out in pieces: 70 characters plus CR LF make 72
  // bytes, written as 64 and then 8.
  for (size_t at = 0; at < line.size(); at += kRuntimeBufferBytes) {
    std::string part = line.substr(at, kRuntimeBufferBytes);
    for (size_t i = 0; i < part.size(); ++i) pc::Poke(ds, uint16_t(kRuntimeBuffer + i), uint8_t(part[i]));
    pc::Regs r;
    r.ah = 0x40;
    r.bx = 1;
    r.cx = uint16_t(part.size());
    r.ds = ds;
    r.dx = kRuntimeBuffer;
    Dos(r);
  }
}

int16_t KeyNoWait() {
  pc::Regs r;
  r.ah = 0x01;
  pc::Int(0x16, r);
  // Function 1 only looks, and a set zero flag means no key is ready. Function 0 would wait for a
  // key, so it runs only once one is known to be there, and takes it out.
  if (r.flags & pc::kFlagZF) return 0;
  r = pc::Regs{};
  r.ah = 0x00;
  pc::Int(0x16, r);
  return r.al ? int16_t(r.al) : int16_t(-r.ah);
}

void Tone(int hz, int ticks) {
  if (hz < kLowestTone) return;
  // The divisor must fit the timer's 16 bits, and the 37 Hz floor keeps it at 32162 or less. 2500
  // Hz gives 476, hex 1DC, sent as DC and then 01.
  uint32_t divisor = kTimerClock / uint32_t(hz);
  pc::Out(kPortTimerControl, kTimer2SquareWave);
  pc::Out(kPortTimer2, uint8_t(divisor));
  pc::Out(kPortTimer2, uint8_t(divisor >> 8));
  uint8_t gate = pc::In(kPortSystemB);
  pc::Out(kPortSystemB, uint8_t(gate | kSpeakerOn));
  uint32_t start = pc::PeekD(kBdaSeg, kBdaTicks);
  // The unsigned difference also ends the wait when the tick count falls back to 0 at midnight.
  // The count must be advancing, so interrupts have to be on.
  while (pc::PeekD(kBdaSeg, kBdaTicks) - start < uint32_t(ticks)) {
  }
  pc::Out(kPortSystemB, uint8_t(gate & ~kSpeakerOn));
}

uint16_t AllocBytes(uint16_t bytes) {
  pc::Regs r;
  r.ah = 0x48;
  r.bx = uint16_t(bytes / 16 + 1);
  r = Dos(r);
  return pc::Carry(r) ? 0 : r.ax;
}

void FreeSegment(uint16_t seg) {
  // AllocBytes returns 0 on failure, so its result can be passed here unchecked.
  if (!seg) return;
  pc::Regs r;
  r.ah = 0x49;
  r.es = seg;
  Dos(r);
}

CursorState ReadCursor() {
  pc::Regs r;
  r.ah = 0x03;
  r.bh = ActivePage();
  r = Video(r);
  return {r.cx, r.dx};
}

void RestoreCursor(const CursorState& c) {
  pc::Regs r;
  r.ah = 0x01;
  r.cx = c.shape;
  Video(r);
  r = pc::Regs{};
  r.ah = 0x02;
  r.bh = ActivePage();
  r.dx = c.pos;
  Video(r);
}

void Locate(int row, int col) {
  pc::Regs r;
  r.ah = 0x02;
  r.bh = ActivePage();
  r.dh = uint8_t(row - 1);
  r.dl = uint8_t(col - 1);
  Video(r);
}

void BiosPrint(const std::string& text, uint8_t colour) {
  for (char c : text) {
    pc::Regs r;
    r.ah = 0x0E;
    r.al = uint8_t(c);
    r.bh = ActivePage();
    r.bl = colour;
    Video(r);
  }
}

int VideoMode() {
  pc::Regs r;
  r.ah = 0x0F;
  r = Video(r);
  return r.al & 0x7F;
}

}  // namespace capture
