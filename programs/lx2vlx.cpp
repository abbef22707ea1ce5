// The lx2vlx executable: a machine of its own running LX2VLX.
#include "platform/frontend.h"
#include "programs/suite.h"

int main(int argc, char** argv) {
  pc::AddProgramRegistrar(RegisterSuite);
  return pc::Main(argc, argv, {"LX2VLX", false, nullptr});
}
