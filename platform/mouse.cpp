// Placeholder until the device is built.
#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupMouse(const Config&) {}
}  // namespace pc
