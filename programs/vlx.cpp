// The vlx executable: a machine of its own running VLX.
#include "platform/frontend.h"
#include "programs/assets.h"
#include "programs/suite.h"

int main(int argc, char** argv) {
  pc::AddProgramRegistrar(RegisterSuite);
  return pc::Main(argc, argv, {"VLX", false, InstallShippedAssets});
}
