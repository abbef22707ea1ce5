// VB-DOS forms come from disk, written by anyone: the reader, the scan with
// its painter and the files of a painted form must hold on any bytes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "converters/vbdosform.h"
#include "converters/vbdospaint.h"
#include "formrt/settings.h"
#include "designer_machine.h"
#include "routines/dosfile.h"

namespace {
// The mode dialog's choice without the dialog: what it would offer first.
int16_t FirstFit(int16_t display, int16_t bottom) { return converters::PreselectMode(display, bottom); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder = DesignerFuzzMachine("vbfuzz");
  {
    std::ofstream out(folder + "/FUZZ.FRM", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  int16_t h = 0;
  routines::FileOpenRead("C:\\FUZZ.FRM", h);
  if (routines::DOSError()) {
    routines::SetErrorCode(0);
    return 0;
  }
  std::string buffer(converters::kVbLineBuffer, ' ');
  std::string first = routines::FileLineInput(h, buffer);
  routines::SetErrorCode(0);
  bool fast = converters::IsFastLoad(first);
  std::vector<std::string> lines = converters::ReadVbLines(h);
  routines::FileClose(h);
  routines::SetErrorCode(0);
  if (fast) return 0;
  converters::VbState st;
  // Property values carry over between forms in the program too.
  st.Options.EmulateText = size % 2 == 1;
  st.Options.FixedStrings = size % 3 != 0;
  // Writing the files is slow next to the rest; one input in eight does.
  if (converters::ScanVbForm(lines, st, FirstFit) && size % 8 == 0) converters::FinishVbForm("C:\\OUT", st);
  routines::SetErrorCode(0);
  return 0;
}
