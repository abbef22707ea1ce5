// The sibling designer's form definitions come from disk, written by anyone:
// the reader must refuse what does not fit, and what it lets through must
// convert, and its buttons paint, without reaching outside the records,
// the screen cells or the screen.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "converters/lxform.h"
#include "designer_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder = DesignerFuzzMachine("lxfrmfuzz");
  {
    std::ofstream out(folder + "/FUZZ.FRM", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  // The first byte picks where the records start, as a caller filling a
  // later page would; the cells hold fewer rows than a field may name.
  const int count = size ? data[0] % 3 : 0;
  std::vector<converters::LxFieldRecord> records;
  formrt::FormStrArray texts;
  if (converters::ReadLxForm("C:\\FUZZ", count, records, texts) != converters::kLxFormRead) return 0;
  std::vector<int16_t> cells(25 * 80, int16_t(0x1741));
  formrt::FieldArray fld;
  std::vector<std::string> formula, help;
  converters::ConvertLxFields(records, count + records[size_t(count)].Fields, texts, cells, 25, fld, formula, help);
  for (auto& f : fld)
    if (f.FType == formrt::kButton) converters::MakeLxButton(f, cells, 25, 16);
  converters::LxRecordDeclaration("FUZZ", fld, 200);
  return 0;
}
