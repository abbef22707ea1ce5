// Placeholder until the device is built.
#include "timer.h"

#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupTimer(const Config&) {}
uint32_t BiosTickCount() { return 0; }
void AdvanceTicks(int) {}
uint64_t MachineMicros() { return 0; }
const std::vector<Tone>& ToneLog() {
  static std::vector<Tone> none;
  return none;
}
void SetToneSink(void (*)(double, bool)) {}
void Beep() {}
}  // namespace pc
