// Printers LPT1-LPT3 behind INT 17h.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

enum class PrinterState { Ready, Offline, PaperOut, FailAfter };
// For tests: the state of printer lpt (0-2); with FailAfter, the printer
// accepts `after` bytes and then reports an I/O error.
void SetPrinterState(int lpt, PrinterState state, int after = 0);
// Every byte the printer accepted since power-on.
const std::vector<uint8_t>& PrinterBytes(int lpt);

}  // namespace pc
