// INKEY$, BEEP, SOUND, TIMER and END: what BASIC's run time did with the
// keyboard BIOS, the speaker, the tick count and the program's exit.
#include "machine.h"

#include <cmath>

#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/timer.h"

namespace basic {
namespace {

constexpr uint16_t kPortPitCounter2 = 0x42;
constexpr uint16_t kPortPitControl = 0x43;
constexpr uint16_t kPortSystemB = 0x61;
constexpr uint8_t kPitCounter2Square = 0xB6;  // counter 2, low then high byte, mode 3
constexpr uint8_t kSpeakerBits = 0x03;        // gate of counter 2, speaker data
constexpr uint16_t kBdaTicks = 0x6C;
constexpr uint16_t kBdaKeyboardFlags3 = 0x96;
constexpr uint8_t kKeyboard101 = 0x10;
constexpr uint8_t kGreyKeyChar = 0xE0;

uint32_t ReadTicks() { return pc::PeekD(pc::kBdaSeg, kBdaTicks); }

void SpeakerOff() { pc::Out(kPortSystemB, uint8_t(pc::In(kPortSystemB) & ~kSpeakerBits)); }

}  // namespace

std::string Inkey() {
  // A 101-key keyboard's keys are read with the extended services, so that
  // keys such as Ctrl+Up and Ctrl+Down, which the old ones drop, arrive too.
  const bool enhanced = pc::Peek(pc::kBdaSeg, kBdaKeyboardFlags3) & kKeyboard101;
  pc::Regs r;
  r.ah = enhanced ? 0x11 : 0x01;
  pc::Int(0x16, r);
  if (r.flags & pc::kFlagZF) return "";
  r = pc::Regs{};
  r.ah = enhanced ? 0x10 : 0x00;
  pc::Int(0x16, r);
  if (r.al == kGreyKeyChar && r.ah != 0) r.al = 0;   // a grey key: as its keypad twin
  if (r.al != 0) return std::string(1, char(r.al));
  return std::string(1, '\0') + char(r.ah);
}

int16_t InkeyCode(const std::string& key) {
  if (key.empty()) return 0;
  if (key.size() == 1) return int16_t(uint8_t(key[0]));
  return int16_t(-int(uint8_t(key[1])));
}

void BeepStmt() { pc::Beep(); }

void Sound(double frequency, double duration) {
  if (!(duration >= 0 && duration <= 65535)) return;
  if (duration == 0) {
    SpeakerOff();
    return;
  }
  if (!(frequency >= 37 && frequency <= 32767)) return;
  uint16_t divisor = uint16_t(std::lround(pc::kPitHz / frequency));
  pc::Out(kPortPitControl, kPitCounter2Square);
  pc::Out(kPortPitCounter2, uint8_t(divisor));
  pc::Out(kPortPitCounter2, uint8_t(divisor >> 8));
  pc::Out(kPortSystemB, uint8_t(pc::In(kPortSystemB) | kSpeakerBits));
  // Counted as differences modulo a day, so a tone across midnight still ends.
  uint32_t start = ReadTicks();
  for (;;) {
    uint32_t now = ReadTicks();
    uint32_t gone = (now % pc::kTicksPerDay + pc::kTicksPerDay - start % pc::kTicksPerDay) %
                    pc::kTicksPerDay;
    if (gone >= duration) break;
  }
  SpeakerOff();
}

float Timer() { return float(double(ReadTicks() % pc::kTicksPerDay) / pc::kTickHz); }

// DOS keeps each program's exit hooks and runs them when the exec that
// started it sees the program end, whichever way it ended.
void AtExit(std::function<void()> fn) { pc::dos::AtExit(std::move(fn)); }

void End(int code) { throw pc::dos::ProgramExit{code}; }

}  // namespace basic
