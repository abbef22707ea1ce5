// The libforge executable: a machine of its own running LIBFORGE, a console
// program (the tty front end when run in a terminal).
#include "platform/frontend.h"
#include "programs/suite.h"

int main(int argc, char** argv) {
  pc::AddProgramRegistrar(RegisterSuite);
  return pc::Main(argc, argv, {"LIBFORGE", true, nullptr});
}
