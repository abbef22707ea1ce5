// Printers LPT1-LPT3 behind INT 17h.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

enum class PrinterState { Ready, Offline, PaperOut, FailAfter };
// For tests: the state of printer lpt (0-2); with FailAfter, the printer
// accepts `after` more bytes and then reports an I/O error. Other lpt values
// are ignored.
void SetPrinterState(int lpt, PrinterState state, int after = 0);
// Every byte the printer accepted since power-on (empty for other lpt values).
const std::vector<uint8_t>& PrinterBytes(int lpt);
// Ends every printer's output: files are closed and a printer program gets
// end of input and is waited for (briefly; one that does not end is killed).
// The next byte opens the output again. Power-on does this too.
void ClosePrinters();
// Writes out what the printers writing plain files hold back, so the files
// are whole for a reader. Cheap when nothing is held; the machine does it
// whenever it waits, and DOS before it looks at a file.
void FlushPrinters();

}  // namespace pc
