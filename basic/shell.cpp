// SHELL: the processor's path is read from the environment block whose
// segment the PSP holds, then started through INT 21h 4B00h with an empty
// command tail and the program's own environment.
#include "basic/shell.h"

#include <string>

#include "platform/pc.h"

namespace basic {
namespace {

constexpr uint16_t kPspEnv = 0x2C;
constexpr uint16_t kEnvBytes = 0x8000;   // an environment block is below 32K
constexpr int16_t kErrFileNotFound = 2, kErrNoMemory = 8;

// The work block: the exec parameter block, the empty tail, two blank FCBs
// and the path.
constexpr uint16_t kParamOff = 0x00, kTailOff = 0x20, kFcbOff = 0x40, kPathOff = 0x80;
constexpr uint16_t kPathMax = 127, kBlockParagraphs = 0x10;

std::string Comspec() {
  pc::Regs r;
  r.ah = 0x62;
  pc::Int(0x21, r);
  uint16_t env = pc::PeekW(r.bx, kPspEnv);
  if (!env) return "";
  const std::string key = "COMSPEC=";
  uint16_t at = 0;
  while (at < kEnvBytes && pc::Peek(env, at)) {
    std::string var;
    while (at < kEnvBytes && pc::Peek(env, at)) var += char(pc::Peek(env, at++));
    ++at;
    if (var.compare(0, key.size(), key) == 0) return var.substr(key.size());
  }
  return "";
}

}  // namespace

int16_t Shell() {
  std::string path = Comspec();
  if (path.empty() || path.size() > kPathMax) return kErrFileNotFound;
  pc::Regs m;
  m.ah = 0x48;
  m.bx = kBlockParagraphs;
  pc::Int(0x21, m);
  if (pc::Carry(m)) return kErrNoMemory;
  const uint16_t seg = m.ax;
  for (size_t i = 0; i < path.size(); ++i) pc::Poke(seg, uint16_t(kPathOff + i), uint8_t(path[i]));
  pc::Poke(seg, uint16_t(kPathOff + path.size()), 0);
  pc::Poke(seg, kTailOff, 0);
  pc::Poke(seg, kTailOff + 1, 0x0D);
  for (uint16_t f = 0; f < 2; ++f) {
    uint16_t fcb = uint16_t(kFcbOff + 16 * f);
    pc::Poke(seg, fcb, 0);
    for (uint16_t i = 1; i < 12; ++i) pc::Poke(seg, uint16_t(fcb + i), ' ');
  }
  pc::PokeW(seg, kParamOff, 0);   // the program's own environment
  pc::PokeFar(seg, kParamOff + 2, {seg, kTailOff});
  pc::PokeFar(seg, kParamOff + 6, {seg, kFcbOff});
  pc::PokeFar(seg, kParamOff + 10, {seg, uint16_t(kFcbOff + 16)});
  pc::Regs r;
  r.ax = 0x4B00;
  r.ds = seg;
  r.dx = kPathOff;
  r.es = seg;
  r.bx = kParamOff;
  pc::Int(0x21, r);
  int16_t result = pc::Carry(r) ? int16_t(r.ax) : int16_t(0);
  pc::Regs f;
  f.ah = 0x49;
  f.es = seg;
  pc::Int(0x21, f);
  return result;
}

}  // namespace basic
