// DOS path splitting, kept apart from the text widgets so that a
// program with no text interface (VLXLIB) links it alone.
#include "converters/filespec.h"

#include "routines/dosfile.h"

namespace converters {

void SplitFileSpec(const std::string& spec, std::string& drive, std::string& path, std::string& name,
                   std::string& ext) {
  drive.clear();
  path.clear();
  ext.clear();
  name = spec;
  if (spec.empty()) return;
  size_t sep = spec.find_last_of(":\\");
  if (sep != std::string::npos) {
    path = spec.substr(0, sep + 1);
    name = spec.substr(sep + 1);
  }
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 1);
    path = path.substr(2);
  }
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    ext = name.substr(dot);
    name = name.substr(0, dot);
  }
  if (drive.empty()) drive = std::string(1, char(routines::CurrentDriveLetter()));
  if (path.empty()) {
    // A failed query stays in the error latch; the root is the safe guess.
    path = routines::CurrentDirOf(drive);
    if (path.empty()) path = "\\";
    if (path != "\\") path += "\\";
  }
  drive += ":";
}

}  // namespace converters
