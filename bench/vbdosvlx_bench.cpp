// Every sample VB-DOS form converted as VBDOSVLX converts it, without its
// dialogs: the lines read, the mode set, the form and its controls painted,
// and the screen, form definition and record declaration written. Goal: all
// the samples in under 1 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converters/vbdosform.h"
#include "converters/vbdospaint.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "routines/dosfile.h"

namespace {

namespace fs = std::filesystem;

int16_t FirstFit(int16_t display, int16_t bottom) { return converters::PreselectMode(display, bottom); }

// The text samples, copied to drive C: as S1.FRM, S2.FRM, ...
std::vector<std::string> Machine() {
  char tmpl[] = "/tmp/vbdosbench-XXXXXX";
  static std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  static std::vector<std::string> names;
  if (names.empty()) {
    fs::path samples = fs::path(__FILE__).parent_path().parent_path() / "tests" / "scenarios" / "vbdosvlx_samples";
    for (const auto& e : fs::directory_iterator(samples)) {
      if (e.path().extension() != ".FRM") continue;
      std::string name = "S" + std::to_string(names.size() + 1);
      fs::copy_file(e.path(), fs::path(dir) / (name + ".FRM"), fs::copy_options::overwrite_existing);
      names.push_back(name);
    }
  }
  pc::Config c;
  c.adapter = pc::Adapter::Vga;
  c.drives['C'] = dir;
  pc::Reset(c);
  formrt::Settings()[formrt::slot::kDisplayCode] = 8;
  return names;
}

bool Convert(const std::string& name) {
  int16_t h = 0;
  routines::FileOpenRead("C:\\" + name + ".FRM", h);
  if (routines::DOSError()) return false;
  std::string buffer(converters::kVbLineBuffer, ' ');
  routines::FileLineInput(h, buffer);
  std::vector<std::string> lines = converters::ReadVbLines(h);
  routines::FileClose(h);
  routines::SetErrorCode(0);
  converters::VbState st;
  return converters::ScanVbForm(lines, st, FirstFit) && converters::FinishVbForm("C:\\OUT" + name, st) == 0;
}

void BM_ConvertAllSamples(benchmark::State& state) {
  std::vector<std::string> names = Machine();
  for (auto _ : state) {
    int done = 0;
    for (const std::string& n : names) done += Convert(n);
    if (done != int(names.size())) state.SkipWithError("a sample did not convert");
  }
  state.counters["forms"] = double(names.size());
}
BENCHMARK(BM_ConvertAllSamples)->Unit(benchmark::kMillisecond);

}  // namespace
