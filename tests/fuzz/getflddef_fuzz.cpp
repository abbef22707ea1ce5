// Form definition files come from disk, written by anyone.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "designer/formdef.h"
#include "platform/pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder = [] {
    char tmpl[] = "/tmp/frmfuzz-XXXXXX";
    std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    pc::Config c;
    c.drives['C'] = dir;
    c.program_dir = dir;
    c.lpt[0] = dir + "/lpt";
    pc::Reset(c);
    return dir;
  }();
  {
    // The inner block closes the stream, so the whole input is written out before the form is read
    // below.
    std::ofstream out(folder + "/FUZZ.FRM", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  for (int start : {0, 3}) {
    // Both arrays are new for each start, so nothing read with 0 is left when the pass with 3
    // runs; only element 2 is preset.
    formrt::FieldArray fld(12);
    formrt::FormStrArray form(12, 3);
    fld[2].Fields = 7;
    fld[2].StorLen = 3;
    designer::GetFldDefG("FUZZ", start, fld, form);
  }
  return 0;
}
