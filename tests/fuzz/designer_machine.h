// The machine the designer's fuzz targets run on: drive C: in a temporary
// folder of its own, VLX's VGA graphics mode entered. Returns the folder.
#pragma once

#include <stdlib.h>

#include <string>

#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/pc.h"

inline std::string DesignerFuzzMachine(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  std::string d = mkdtemp(tmpl.data()) ? tmpl : "/tmp";
  pc::Config c;
  c.drives['C'] = d;
  pc::Reset(c);
  formrt::Settings()[formrt::slot::kDisplayCode] = designer::kDisplayVga;
  designer::SetGraphicsMode();
  return d;
}
