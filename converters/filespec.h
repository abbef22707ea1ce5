// Takes a DOS path apart into drive ("C:"), path ("\FORMS\"),
// name and extension (".FRM"), filling in the current drive and directory
// where the path leaves them out. Used by the converters and VLXLIB.
#pragma once

#include <string>

namespace converters {

void SplitFileSpec(const std::string& spec, std::string& drive, std::string& path, std::string& name,
                   std::string& ext);

}  // namespace converters
