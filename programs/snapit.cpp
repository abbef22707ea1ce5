// The snapit executable: a machine of its own in which the command processor
// starts SNAPIT and stays, so that it is resident over the programs started
// from there (vlx, ...), as a user ran it from the DOS prompt.
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "programs/suite.h"

int main(int argc, char** argv) {
  pc::AddProgramRegistrar(RegisterSuite);
  std::vector<char*> args = {argv[0], const_cast<char*>("/K"), const_cast<char*>("SNAPIT")};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
  if (help) return pc::Main(argc, argv, {"SNAPIT", false, nullptr});
  args.push_back(nullptr);
  return pc::Main(int(args.size() - 1), args.data(), {"COMMAND", false, nullptr});
}
