// DATE$, TIME$ and the machine's calendar as DOS reports it.
#include <cstdio>

#include "basic.h"
#include "platform/pc.h"

namespace basic {

DosDate GetDosDate() {
  pc::Regs r;
  r.ah = 0x2A;
  pc::Int(0x21, r);
  DosDate d;
  // One field out of range discards the whole answer, so the caller gets 1 January 1980 and not a
  // mix of real and default parts.
  if (r.cx >= 1980 && r.cx <= 2099 && r.dh >= 1 && r.dh <= 12 && r.dl >= 1 && r.dl <= 31) {
    d.year = r.cx;
    d.month = r.dh;
    d.day = r.dl;
  }
  return d;
}

DosTime GetDosTime() {
  pc::Regs r;
  r.ah = 0x2C;
  pc::Int(0x21, r);
  DosTime t;
  // As with the date, all four fields must pass, otherwise the time stays at midnight.
  if (r.ch < 24 && r.cl < 60 && r.dh < 60 && r.dl < 100) {
    t.hour = r.ch;
    t.minute = r.cl;
    t.second = r.dh;
    t.hundredths = r.dl;
  }
  return t;
}

std::string Date() {
  DosDate d = GetDosDate();
  char buf[32];
  // The ranges GetDosDate enforces keep this at ten characters.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
  return buf;
}

std::string Time() {
  DosTime t = GetDosTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

}  // namespace basic
