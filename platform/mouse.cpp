// Placeholder until the device is built.
#include "mouse.h"

#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupMouse(const Config&) {}
void MouseHostMove(int, int) {}
void MouseHostButton(int, bool) {}
PointerView MousePointer() { return {}; }
}  // namespace pc
