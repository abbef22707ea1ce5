/*
 * Settles the display before anything else at start-up: the monitor bits become a display code,
 * which goes into the settings and is read back for the Hercules test. The mouse is set up only
 * once that test has passed. The path and attribute helpers stand apart and share no state.
 */
#include "converters/startup.h"

#include "basic/screen.h"
#include "converters/textwidgets.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace converters {

int16_t ConverterDisplayCode(uint16_t m) {
  using namespace routines;
  if (m & (kMonVgaMonoOnColour | kMonVgaColour)) return 8;
  if (m & kMonVgaMono) return 7;
  if (m & kMonEgaColour) return 5;
  if (m & kMonEgaMono) return 1;
  if (m & kMonCga) return 6;
  if (m & kMonHercules) return kConverterHercules;
  return 0;
}

std::string ShortBaseName(const std::string& spec) {
  size_t slash = spec.rfind('\\');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  // For C:\A.B\CUSTOMERS.FRM start is 7 and the dot is at 16, so nine letters are cut to CUSTOMER.
  size_t dot = spec.rfind('.');
  // A "." before the last "\" belongs to a folder name, not to the file.
  size_t end = (dot == std::string::npos || dot < start) ? spec.size() : dot;
  return spec.substr(start, end - start).substr(0, 8);
}

uint8_t AttributeAtCursor() {
  pc::Regs r;
  r.ah = 0x08;
  r.bh = 0;
  pc::Int(0x10, r);
  // The BIOS answers in AH, the register that carried the function number.
  return r.ah;
}

bool StartConverter(const char* hercules, int16_t x, int16_t y) {
  namespace slot = formrt::slot;
  auto& s = formrt::Settings();
  s[slot::kDisplayCode] = ConverterDisplayCode(uint16_t(routines::MultMonitor()));
  if (s[slot::kDisplayCode] == kConverterHercules) {
    basic::Cls();
    basic::Print(hercules);
    basic::Print("Press any key to end.");
    designer::WaitKey();
    return false;
  }
  int16_t there = 0;
  routines::InitMouse(there);
  s[slot::kMousePresent] = there;
  MouseMoveTo(x, y);
  return true;
}

}  // namespace converters
