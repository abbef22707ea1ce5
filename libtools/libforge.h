// LIBFORGE: builds a Quick Library for a BASIC program from the routines it
// calls but does not define, through the outside linker (LINK).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libtools/libforge_scan.h"

namespace libtools {

// The five positions of the command line, after defaults and checks.
struct LibforgeArgs {
  std::string Main;      // main module field: names, objects and list files
  std::string Output;    // the .QLB
  std::string ListFile;  // the .LST of external names
  std::string InLibs;    // input libraries as typed
  std::string Support;   // support library, with the directory it was found in
};

// The program's entry: the DOS command tail in, the exit status out.
int LibforgeProgram(const std::string& tail);

// Every "@name" replaced by that file's lines, joined; fatal ends on a file
// that cannot be read or response files that go on naming others.
std::string ExpandResponseFiles(const std::string& line);

// The bytes of the temporary object module that declares the table's external
// names, and those names in their order.
std::string BuildObjectModule(const ProcTable& table, int16_t count, std::vector<std::string>* names);
uint8_t ByteChecksum(const std::string& bytes);

// The linker's response file: four lines, each ended by CR LF.
std::string ResponseText(const LibforgeArgs& args, const std::string& object,
                         const std::string& object_list);

}  // namespace libtools
