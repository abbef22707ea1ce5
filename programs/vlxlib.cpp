// The vlxlib executable: a machine of its own running VLXLIB, a console
// program (its lines on the terminal when started from one).
#include "platform/frontend.h"
#include "programs/suite.h"

int main(int argc, char** argv) {
  pc::AddProgramRegistrar(RegisterSuite);
  return pc::Main(argc, argv, {"VLXLIB", true, nullptr});
}
