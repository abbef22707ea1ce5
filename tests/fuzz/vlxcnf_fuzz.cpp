// VLX.CNF can be any bytes: whatever the file holds, the reader must leave
// settings the designer can run with (steps that can divide, a status box on
// the screen, a raster operation the drawing routines know).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "designer_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = DesignerFuzzMachine("cnffuzz");
  FILE* f = std::fopen((dir + "/VLX.CNF").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  designer::SettingsDefaults();
  designer::ConfigDirStr = "C:\\";
  designer::ReadConfig();
  const auto& s = formrt::Settings();
  namespace slot = formrt::slot;
  bool ok = s[slot::kSnapX] >= 1 && s[slot::kSnapY] >= 1 && s[slot::kStatusX] >= 0 &&
            s[slot::kStatusX] <= s[slot::kScreenWidth] - 160 && s[slot::kStatusY] >= 0 &&
            s[slot::kStatusY] <= s[slot::kScreenHeight] && (s[slot::kCursorColorOp] & 0xE7F0) == 0 &&
            s[slot::kCursorShape] >= 1 && s[slot::kCursorShape] <= 4 && s[slot::kCommand] == 0 &&
            designer::IconPathStr.size() <= 80 && designer::FontPathStr.size() <= 80;
  if (!ok) std::abort();
  return 0;
}
