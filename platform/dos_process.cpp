// Placeholder until the module is built.
#include "dos.h"
#include "pc.h"
#include "private/setup.h"

namespace pc {
void SetupDosProcess(const Config&) {}
namespace dos {
void RegisterProgram(const std::string&, ProgramEntry) {}
bool IsProgramRegistered(const std::string&) { return false; }
int Exec(const std::string&, const std::string&, uint16_t* error) {
  if (error) *error = 2;
  return -1;
}
}  // namespace dos
}  // namespace pc
