// The vbdosvlx executable: a machine of its own running VBDOSVLX, which holds
// its conversation in text mode and paints each form in graphics.
#include "platform/frontend.h"
#include "programs/suite.h"

int main(int argc, char** argv) {
  pc::AddProgramRegistrar(RegisterSuite);
  return pc::Main(argc, argv, {"VBDOSVLX", false, nullptr});
}
