// INT 21h: the dispatcher, the InDOS flag it raises around every call, and the
// error code of the last failing call.
#include "dos.h"

#include <array>

#include "private/dos_files.h"
#include "private/dos_layout.h"
#include "private/setup.h"

namespace pc::dos {
namespace {

std::array<Function, 256> g_table;
uint16_t g_psp = 0;
uint16_t g_last_error = 0;

void Dispatch(Regs& r) {
  // A copy: the function may register another in its own place while it runs.
  Function fn = g_table[r.ah];
  if (!fn) {
    Fail(r, 1);
    return;
  }
  uint8_t indos = Peek(kDosDataSeg, kInDosOff);
  Poke(kDosDataSeg, kInDosOff, uint8_t(indos + 1));
  struct Leave {
    uint8_t v;
    ~Leave() { Poke(kDosDataSeg, kInDosOff, v); }
  } leave{indos};
  files::SettleBuffers(r);
  fn(r);
}

}  // namespace

void RegisterFunction(uint8_t ah, Function fn) { g_table[ah] = std::move(fn); }

uint16_t CurrentPsp() { return g_psp; }
void SetCurrentPsp(uint16_t psp) {
  g_psp = psp;
  SetContextPsp(psp);
}

FarPtr InDosAddress() { return {kDosDataSeg, kInDosOff}; }
uint8_t InDos() { return Peek(kDosDataSeg, kInDosOff); }

void Fail(Regs& r, uint16_t code) {
  g_last_error = code;
  r.ax = code;
  SetCarry(r, true);
}
void Ok(Regs& r) { SetCarry(r, false); }
uint16_t LastError() { return g_last_error; }

}  // namespace pc::dos

namespace pc {

void SetupDos(const Config& c) {
  dos::g_table = {};
  dos::g_psp = 0;
  dos::g_last_error = 0;
  Poke(dos::kDosDataSeg, dos::kCritErrOff, 0);
  Poke(dos::kDosDataSeg, dos::kInDosOff, 0);
  dos::RegisterFunction(0x34, [](Regs& r) {
    r.es = dos::kDosDataSeg;
    r.bx = dos::kInDosOff;
  });
  dos::RegisterFunction(0x50, [](Regs& r) { dos::SetCurrentPsp(r.bx); });
  dos::RegisterFunction(0x51, [](Regs& r) { r.bx = dos::CurrentPsp(); });
  dos::RegisterFunction(0x62, [](Regs& r) { r.bx = dos::CurrentPsp(); });
  SetVector(0x21, NewBiosHandler(dos::Dispatch, "dos"));
  SetupDosClock(c);
  SetupDosFiles(c);
  SetupDosProcess(c);
}

}  // namespace pc
