// A 640x480 screen with a form of two fields saved and opened again by the
// designer: picture, header fields, .FRM and .BI out, then picture, palette
// and form back in. Goal: under 10 ms for the pair.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "designer/screenfile.h"
#include "designer/state.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace {

namespace slot = formrt::slot;
using namespace designer;

void Designer() {
  char tmpl[] = "/tmp/screenbench-XXXXXX";
  static std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  pc::Config c;
  c.adapter = pc::Adapter::Vga;
  c.drives['C'] = dir;
  pc::Reset(c);
  auto& s = formrt::Settings();
  s.fill(0);
  s[slot::kDisplayCode] = kDisplayVga;
  SetGraphicsMode();
  SettingsDefaults();
  SnapReset();
  routines::ChangeDirectory("\\");
  OpenDir = SaveDir = StartDir = DriveDir{"C", "\\"};
  ScreenNameStr = "BENCH";
  LastFileStr = "C:\\BENCH.PCX";
  VgaPresent = -1;
  Fld.assign(201, formrt::FieldInfoG{});
  FormulaStr.assign(201, "");
  HelpStr.assign(201, "");
  for (int i = 1; i <= 2; ++i) {
    Fld[size_t(i)].FType = formrt::kString;
    Fld[size_t(i)].Row = int16_t(4 + 2 * i);
    Fld[size_t(i)].LCol = 10;
    Fld[size_t(i)].RCol = 29;
    Fld[size_t(i)].StorLen = 20;
    Fld[size_t(i)].FldName = i == 1 ? "NAME    " : "CITY    ";
  }
  HelpStr[1] = "Your name";
  FieldCount = 2;
  // A form-like picture: a title bar and framed entry boxes.
  routines::FillRectG(0, 0, 639, 479, 7);
  routines::FillRectG(0, 0, 639, 20, 1);
  for (int i = 0; i < 12; ++i) {
    int y = 40 + i * 35;
    routines::FillRectG(100, int16_t(y), 540, int16_t(y + 22), 15);
    routines::DrawBox(99, int16_t(y - 1), 541, int16_t(y + 23), 8);
  }
}

void SaveAndOpen(benchmark::State& state) {
  Designer();
  for (auto _ : state) {
    auto& s = formrt::Settings();
    s[slot::kDrawingChanged] = -1;
    s[slot::kFormChanged] = -1;
    SaveError = 0;
    SaveScreen();
    LoadScreen();
    benchmark::DoNotOptimize(FieldCount);
  }
  if (FieldCount != 2) state.SkipWithError("the form did not come back");
}
BENCHMARK(SaveAndOpen)->Unit(benchmark::kMillisecond);

}  // namespace
