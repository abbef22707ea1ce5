// The character devices DOS names reach instead of files (CON, NUL, AUX, PRN,
// LPTn, COMn), their device headers in DOS memory (an INT 24h handler reads
// the name and attribute at BP:SI), and the printer path through INT 17h.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "private/dos_files.h"

namespace pc::dos::files {
namespace {

constexpr int kMaxRetries = 5;

struct DeviceDef {
  Device dev;
  const char* name;
  uint16_t attr;     // header attribute word
  uint16_t info;     // IOCTL 4400h device information
};
constexpr DeviceDef kDefs[] = {
    {Device::Nul, "NUL", 0x8004, 0x8084},  {Device::Con, "CON", 0x8013, 0x80D3},
    {Device::Aux, "AUX", 0x8000, 0x80C0},  {Device::Prn, "PRN", 0xA0C0, 0xA0C0},
    {Device::Lpt1, "LPT1", 0xA0C0, 0xA0C0}, {Device::Lpt2, "LPT2", 0xA0C0, 0xA0C0},
    {Device::Lpt3, "LPT3", 0xA0C0, 0xA0C0}, {Device::Com1, "COM1", 0x8000, 0x80C0},
    {Device::Com2, "COM2", 0x8000, 0x80C0}, {Device::Com3, "COM3", 0x8000, 0x80C0},
    {Device::Com4, "COM4", 0x8000, 0x80C0},
};
constexpr int kDefCount = int(std::size(kDefs));
// The headers sit in DOS's own data segment after the InDOS and
// critical-error bytes: one for each device, then the disk's.
static_assert(kDefCount + 1 == kDeviceHeaders);

int IndexOf(Device d) {
  for (int i = 0; i < kDefCount; ++i)
    if (kDefs[i].dev == d) return i;
  return 0;
}

FarPtr HeaderAt(int i) { return {kDosDataSeg, uint16_t(kDeviceHeadersOff + i * kDeviceHeaderSize)}; }

int PrinterOf(Device d) {
  switch (d) {
    case Device::Lpt2: return 1;
    case Device::Lpt3: return 2;
    default: return 0;
  }
}

// One byte to the printer; a printer that is off line, out of paper or
// failing goes through INT 24h like DOS's printer driver does.
bool PrintByte(Regs& r, Device d, uint8_t b) {
  for (int tries = 0;; ++tries) {
    Regs q;
    q.ah = 0;
    q.al = b;
    q.dx = uint16_t(PrinterOf(d));
    Int(0x17, q);
    uint8_t st = q.ah;
    if (!(st & 0x29)) return true;
    CritError e;
    e.write = true;
    e.device = true;
    e.dev = d;
    e.ignore_ok = true;
    if (st & 0x20) {
      e.code = 9;
      e.ext = 28;    // printer out of paper
    } else if (st & 0x01) {
      e.code = 2;
      e.ext = kErrNotReady;
    } else {
      e.code = 0x0A;
      e.ext = kErrWriteFault;
    }
    CritAnswer a = AskCritical(e);
    if (a == CritAnswer::Ignore) return true;
    if (a == CritAnswer::Retry && tries < kMaxRetries) continue;
    Fail(r, kErrFailOnInt24);
    return false;
  }
}

}  // namespace

FarPtr DeviceHeader(Device d) { return HeaderAt(IndexOf(d)); }
FarPtr DiskHeader() { return HeaderAt(kDefCount); }

void SetupDevices() {
  for (int i = 0; i <= kDefCount; ++i) {
    FarPtr h = HeaderAt(i);
    FarPtr next = i < kDefCount ? HeaderAt(i + 1) : FarPtr{0xFFFF, 0xFFFF};
    PokeFar(h.seg, h.off, next);
    PokeW(h.seg, uint16_t(h.off + 4), i < kDefCount ? kDefs[i].attr : 0x0000);
    for (int k = 0; k < 8; ++k) {
      uint8_t c = ' ';
      if (i < kDefCount) {
        const char* n = kDefs[i].name;
        if (size_t(k) < std::strlen(n)) c = uint8_t(n[k]);
      } else {
        c = k == 0 ? uint8_t(kDriveCount) : 0;   // a block device: its unit count
      }
      Poke(h.seg, uint16_t(h.off + 10 + k), c);
    }
  }
}

int DeviceRead(Regs&, Device d, uint8_t* p, int n) {
  if (d == Device::Con) return std::max(0, ConsoleRead(p, n));
  return 0;   // NUL, and serial ports with nothing attached, give end of file
}

int DeviceWrite(Regs& r, Device d, const uint8_t* p, int n) {
  switch (d) {
    case Device::Con: return std::clamp(ConsoleWrite(p, n), 0, n);
    case Device::Prn:
    case Device::Lpt1:
    case Device::Lpt2:
    case Device::Lpt3:
      for (int i = 0; i < n; ++i)
        if (!PrintByte(r, d, p[i])) return -1;
      return n;
    default: return n;
  }
}

uint16_t DeviceInfo(Device d) { return kDefs[IndexOf(d)].info; }

}  // namespace pc::dos::files
