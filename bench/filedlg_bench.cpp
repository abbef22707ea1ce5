// The Open dialog over a folder of 2,000 files: the sorted list read through
// DOS, and the whole dialog opened, drawn and left with Esc as a user does.
// The goal is under 100 ms for the dialog.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "designer/canvas.h"
#include "designer/filedlgs.h"
#include "designer/menus.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/frontend.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace {

constexpr int kFiles = 2000;
std::string g_dir;

void Machine() {
  // Google Benchmark may call a benchmark function several times and both benchmarks come through
  // here, so the 2,000 files are made only while g_dir is empty; the machine below is set up
  // afresh on every call.
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/filedlgbench-XXXXXX";
    g_dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::filesystem::create_directories(g_dir + "/MANY");
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      // 7919 shares no factor with 100000, so all 2,000 names differ, and they are created out of
      // order: i = 12 gives S95028.PCX and i = 13 gives S02947.PCX, since 102947 wraps. The sort
      // therefore has real work to do.
      snprintf(name, sizeof name, "S%05d.PCX", (i * 7919) % 100000);
      std::ofstream(g_dir + "/MANY/" + name) << "x";
    }
  }
  pc::Config c;
  // Drive C: is rooted at the temporary folder, which makes its MANY subfolder the C:\MANY that
  // both benchmarks read.
  c.drives['C'] = g_dir;
  c.frontend = "headless";
  c.shots = g_dir;
  pc::Reset(c);
  auto& s = formrt::Settings();
  s.fill(0);
  s[formrt::slot::kDisplayCode] = designer::kDisplayVga;
  designer::SetGraphicsMode();
  designer::SettingsDefaults();
  int16_t there = 0;
  routines::InitMouse(there);
  s[formrt::slot::kMousePresent] = there;
  routines::InstallKeyDown();
  designer::ResetCanvasState();
  designer::ResetMenuState();
}

void ReadFileList(benchmark::State& state) {
  Machine();
  std::vector<std::string> list;
  int16_t found = 0;
  for (auto _ : state) {
    designer::ReadFileList("C:\\MANY\\*.PCX", list, found);
    benchmark::DoNotOptimize(list.data());
  }
  // One element of the list is left out of the count of files.
  state.counters["files"] = double(list.size() - 1);
}

void OpenDialog(benchmark::State& state) {
  Machine();
  pc::Script esc;
  std::string error;
  // Parsed once, ahead of the timing; each pass then restarts the same script, because every
  // dialog needs an Esc of its own to end it.
  pc::ParseScript("press Esc\n", "bench", esc, error);
  for (auto _ : state) {
    pc::StartScript(esc);
    // Declared inside the loop so that each pass opens on the same drive, folder and extension,
    // whatever the dialog before it left in its arguments.
    std::string drive = "C", dir = "\\MANY", name, ext = ".PCX";
    int16_t options = 0, choice = 0;
    designer::OpenFileDialog(drive, dir, name, ext, options, choice);
    benchmark::DoNotOptimize(choice);
  }
}

}  // namespace

BENCHMARK(ReadFileList)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDialog)->Unit(benchmark::kMillisecond);
