// Placeholder until the device is built.
#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupPrinter(const Config&) {}
}  // namespace pc
