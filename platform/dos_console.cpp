// Placeholder until the console is built: CON takes output and gives no input.
#include "dos.h"

namespace pc::dos {
int ConsoleWrite(const uint8_t*, int n) { return n; }
int ConsoleRead(uint8_t*, int) { return 0; }
}  // namespace pc::dos
