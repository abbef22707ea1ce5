// The sequencer: which planes a CPU write reaches and how CPU addresses are
// spread over the planes (chain-4 for the 256-colour mode).
#include "private/vga_state.h"

namespace pc {

void SeqDerive() {
  SeqRegs& s = g_vga.seq;
  s.map_mask32 = ExpandPlanes(s.map_mask);
  s.chain4 = (s.memory_mode & 0x08) && g_vga.card != Card::Ega;
}

namespace {

uint8_t* SeqReg(uint8_t index) {
  SeqRegs& s = g_vga.seq;
  switch (index) {
    case 0: return &s.reset;
    case 1: return &s.clocking_mode;
    case 2: return &s.map_mask;
    case 3: return &s.char_map_select;
    case 4: return &s.memory_mode;
    default: return nullptr;
  }
}

}  // namespace

void SetupSeq() {
  RegisterPort(
      kPortSeqIndex, [](uint16_t) { return g_vga.seq.index; },
      [](uint16_t, uint8_t v) { g_vga.seq.index = uint8_t(v & 0x07); });
  RegisterPort(
      kPortSeqData,
      [](uint16_t) -> uint8_t {
        uint8_t* r = SeqReg(g_vga.seq.index);
        return r ? *r : 0xFF;
      },
      [](uint16_t, uint8_t v) {
        uint8_t* r = SeqReg(g_vga.seq.index);
        if (!r) return;
        *r = g_vga.seq.index == 2 ? uint8_t(v & 0x0F) : v;
        SeqDerive();
      });
}

}  // namespace pc
