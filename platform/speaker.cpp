// The speaker: tones from PIT channel 2 and the BIOS beep become events in a
// log (what headless runs check) and calls of the front end's sink (what the
// window plays). The beep is a voice of its own so that it never cuts short a
// tone the program set up on channel 2.
#include <vector>

#include "pc.h"
#include "private/timer_private.h"
#include "timer.h"

namespace pc {
namespace {

constexpr double kBeepHz = kPitHz / 1331;
constexpr uint64_t kBeepMicros = 500000;

struct Voice {
  bool on = false;
  double hz = 0;
  size_t entry = 0;      // its line in the log
  uint64_t end_us = 0;   // the beep: when it stops
};

std::vector<Tone> g_log;
void (*g_sink)(double, bool) = nullptr;
Voice g_pit;
Voice g_beep;

void Tell(double hz, bool on) {
  if (g_sink) g_sink(hz, on);
}

}  // namespace

void SetupSpeaker() {
  g_log.clear();
  g_sink = nullptr;
  g_pit = Voice{};
  g_beep = Voice{};
}

void SpeakerFromPit(bool on, double hz) {
  if (on == g_pit.on && (!on || hz == g_pit.hz)) return;
  uint64_t now = MachineMicros();
  if (g_pit.on) {
    g_log[g_pit.entry].duration_us = now - g_log[g_pit.entry].start_us;
    g_pit.on = false;
    Tell(g_pit.hz, false);
  }
  if (on) {
    g_pit.on = true;
    g_pit.hz = hz;
    g_pit.entry = g_log.size();
    g_log.push_back(Tone{hz, now, 0});
    Tell(hz, true);
  }
}

void SpeakerClock() {
  if (!g_beep.on || MachineMicros() < g_beep.end_us) return;
  g_beep.on = false;
  Tell(g_beep.hz, false);
  if (g_pit.on) Tell(g_pit.hz, true);  // the program's own tone sounds on
}

void Beep() {
  uint64_t now = MachineMicros();
  if (g_beep.on) {  // a beep cut short by the next one lasted only until then
    Tone& cut = g_log[g_beep.entry];
    cut.duration_us = now - cut.start_us;
    Tell(g_beep.hz, false);
  }
  g_beep.on = true;
  g_beep.hz = kBeepHz;
  g_beep.end_us = now + kBeepMicros;
  g_beep.entry = g_log.size();
  g_log.push_back(Tone{kBeepHz, now, kBeepMicros});
  Tell(kBeepHz, true);
}

const std::vector<Tone>& ToneLog() { return g_log; }

void SetToneSink(void (*sink)(double, bool)) { g_sink = sink; }

}  // namespace pc
