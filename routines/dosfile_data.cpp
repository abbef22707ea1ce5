// One memory block per program for the areas DOS and the drivers read and
// write; see dosfile_data.h.
#include "dosfile_data.h"

#include "platform/pc.h"

namespace routines::data {
namespace {

struct Block {
  uint16_t seg = 0;
};
pc::ProgramLocal<Block> g_block;

}  // namespace

uint16_t Segment() {
  Block& b = *g_block;
  if (b.seg) return b.seg;
  pc::Regs r;
  r.ah = 0x48;
  r.bx = kParagraphs;
  pc::Int(0x21, r);
  if (pc::Carry(r) || r.ax == 0) return 0;
  b.seg = r.ax;
  for (uint16_t i = 0; i < kTransfer; ++i) pc::Poke(b.seg, i, 0);
  return b.seg;
}

}  // namespace routines::data
