// Placeholder until the device is built.
#include "printer.h"

#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupPrinter(const Config&) {}
void SetPrinterState(int, PrinterState, int) {}
const std::vector<uint8_t>& PrinterBytes(int) {
  static std::vector<uint8_t> none;
  return none;
}
}  // namespace pc
