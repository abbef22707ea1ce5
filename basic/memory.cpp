// FRE: what BASIC reported of memory.
#include "basic.h"
#include "platform/pc.h"

namespace basic {

int32_t FreFar() {
  pc::Regs r;
  r.ah = 0x48;
  r.bx = 0xFFFF;  // more than there can be: DOS answers with the largest block
  pc::Int(0x21, r);
  if (!pc::Carry(r)) {
    // A block that size was there after all: give it back.
    pc::Regs f;
    f.ah = 0x49;
    f.es = r.ax;
    pc::Int(0x21, f);
    return int32_t(0xFFFF) * 16;
  }
  return r.ax == 8 ? int32_t(r.bx) * 16 : 0;
}

int32_t FreString() { return pc::CurrentConfig().string_bytes; }
int32_t FreStack() { return pc::CurrentConfig().stack_bytes; }

}  // namespace basic
