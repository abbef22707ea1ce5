// A whole VLXLIB run over a 200-member list of 20 MB: the copy goes in
// blocks through the file layer, so this measures the layer's bulk path.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "libtools/vlxlib.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace {

constexpr int kMembers = 200;
constexpr size_t kMemberBytes = 100 * 1024;

std::string Folder() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/vlxlibbench-XXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::string list;
    std::string bytes(kMemberBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13 + i / 509);
    for (int m = 0; m < kMembers; ++m) {
      std::string name = "S" + std::to_string(m) + ".PCX";
      std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
      list += name + "\r\n";
    }
    std::ofstream(dir + "/SCREENS.LST", std::ios::binary) << list;
  }
  return dir;
}

void BM_Library20MB(benchmark::State& state) {
  const std::string dir = Folder();
  for (auto _ : state) {
    pc::Config c;
    c.drives['C'] = dir;
    pc::Reset(c);
    pc::dos::RegisterProgram("VLXLIB", libtools::VlxLibProgram);
    if (pc::dos::Exec("VLXLIB", "SCREENS") != 0) state.SkipWithError("VLXLIB failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kMembers * int64_t(kMemberBytes));
}
BENCHMARK(BM_Library20MB)->Unit(benchmark::kMillisecond);

}  // namespace
