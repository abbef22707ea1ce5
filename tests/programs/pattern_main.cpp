// The drawing program of the video acceptance tests as a process of its own,
// for the tests that watch it in a real window.
#include "frontend.h"
#include "platform/pattern_program.h"

int main(int argc, char** argv) {
  pc::AddProgramRegistrar(pattern::Register);
  return pc::Main(argc, argv, pc::ProgramStart{pattern::kProgramName, false});
}
