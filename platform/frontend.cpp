// Placeholder until the front ends are built.
#include "frontend.h"

#include "pc.h"
#include "private/setup.h"
#include "video.h"

namespace pc {
void SetupFrontEnd(const Config&) {}
void AddProgramRegistrar(void (*)()) {}
void RegisterPrograms() {}
int Main(int, char**, const ProgramStart&) { return 1; }
const std::string& FrontEndName() {
  static std::string n = "headless";
  return n;
}
bool WriteShot(const std::string&, const std::string&) { return false; }
bool WritePng(const std::string&, const Frame&) { return false; }
}  // namespace pc
