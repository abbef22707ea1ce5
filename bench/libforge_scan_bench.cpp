// The source scan of a 50-module project of 20,000 lines (goal: under 0.5 s).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "libtools/libforge_scan.h"
#include "platform/pc.h"

namespace {

std::string MakeProject() {
  char tmpl[] = "/tmp/libforgebench-XXXXXX";
  std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  std::ofstream mak(dir + "/M0.MAK", std::ios::binary);
  for (int m = 0; m < 50; ++m) {
    std::ofstream src(dir + "/M" + std::to_string(m) + ".BAS", std::ios::binary);
    // 50 modules of 400 lines make the 20,000. The l % 40 repeats the same forty names, Proc0 to
    // Proc39, in every module, so each is called 500 times in all, with a string and a trailing
    // remark on every line.
    for (int l = 0; l < 400; ++l)
      src << "  IF x% = " << l << " THEN CALL Proc" << (l % 40) << "(x%): y$ = \"text\" ' note\r\n";
    mak << "M" << m << ".BAS\r\n";
  }
  return dir;
}

void BM_ScanFiftyModules(benchmark::State& state) {
  // Static, so the project is written once even when the benchmark function is called again for
  // more iterations.
  static const std::string dir = MakeProject();
  pc::Config c;
  c.drives['C'] = dir;
  for (auto _ : state) {
    // The machine reset is inside the timed loop and counts towards the result; the table and
    // count also start from zero in each pass.
    pc::Reset(c);
    libtools::ProcTable table{};
    int16_t count = 0;
    libtools::ScanModules("M0.BAS", table, count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_ScanFiftyModules)->Unit(benchmark::kMillisecond);

}  // namespace
