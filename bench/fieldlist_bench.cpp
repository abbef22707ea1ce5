// The field listing of a full form sent to LPT1, whose output is a file:
// 200 fields, text fields and numbers with ranges, a wrapped formula on
// every fourth and a help text on every other. The goal: the whole listing
// reaches the printer file in under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "designer/fieldlist.h"
#include "designer/state.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "platform/printer.h"

namespace {

namespace slot = formrt::slot;
namespace fs = std::filesystem;

void BM_ListingOf200Fields(benchmark::State& state) {
  char tmpl[] = "/tmp/fieldlist-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path file = fs::path(tmpl) / "LPT1.PRN";
  pc::Config c;
  c.lpt[0] = file.string();
  pc::Reset(c);
  auto& s = formrt::Settings();
  s.fill(0);
  s[slot::kPrinterPort] = 1;
  formrt::FieldArray fld(201);
  std::vector<std::string> formula(201), help(201);
  fld[0].Fields = 200;
  for (int k = 1; k <= 200; ++k) {
    formrt::FieldInfoG& f = fld[size_t(k)];
    f.FType = k % 2 ? formrt::kString : formrt::kInteger;
    f.FldName = "FIELD" + std::to_string(k);
    f.FldName.resize(8, ' ');
    f.Row = int16_t(k % 30 + 1);
    f.LCol = 10;
    f.RCol = 17;
    f.StorLen = 2;
    f.HiRange = 1000;
    if (k % 4 == 0)
      formula[size_t(k)] = std::string(30, 'A') + " + " + std::string(40, 'B') + " * " + std::string(20, 'C');
    if (k % 2 == 0) help[size_t(k)] = "Enter the quantity of the item ordered in this line";
    fld[0].StorLen = int16_t(fld[0].StorLen + 2);
  }
  for (auto _ : state) {
    designer::PrintFldDefs("BENCH", fld, formula, help);
    pc::ClosePrinters();   // every byte is in the file
  }
  state.counters["bytes"] = double(fs::file_size(file)) / double(state.iterations());
  fs::remove_all(tmpl);
}
BENCHMARK(BM_ListingOf200Fields)->Unit(benchmark::kMillisecond);

}  // namespace
