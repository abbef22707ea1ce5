// Placeholder until the device is built.
#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupVideoBios(const Config&) {}
}  // namespace pc
