// Placeholder until the module is built.
#include "dos.h"
#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupDosFiles(const Config&) {}
namespace dos {
void InheritHandles(uint16_t, uint16_t) {}
void CloseProcessHandles(uint16_t) {}
}  // namespace dos
}  // namespace pc
