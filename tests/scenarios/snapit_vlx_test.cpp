// SNAPIT resident over VLX in one machine: the user installs it, starts VLX,
// draws, presses Alt-S and names the screen; the file holds VLX's screen and
// VLX goes on with its screen unchanged.
#include "capture/snapit_fixture.h"
#include "scenarios/vlx_fixture.h"

namespace {

class SnapitOverVlx : public VlxRun {
 protected:
  // SNAPIT from the command processor's place, then VLX with the script.
  int RunBoth(const std::string& script) {
    pc::Reset(config_);
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::ParseScript(script, "scenario", s, error)) << error;
    pc::StartScript(s);
    pc::AddProgramRegistrar(RegisterSuite);
    pc::RegisterPrograms();
    try {
      EXPECT_EQ(pc::dos::Exec("SNAPIT", ""), 0);
      return pc::dos::Exec("VLX", "");
    } catch (const pc::MachineStop& stop) {
      return stop.status;
    }
  }
};

TEST_F(SnapitOverVlx, AltSWritesVlxsScreenAndVlxGoesOnUnchanged) {
  // A filled box in colour 12 from the drawing palette (opened at 300, 200:
  // colour 12 at 342, 227, the filled box tool at 306, 249), then the capture.
  std::string box = "click right 300 200\nwait 1\nclick left 342 227\nwait 1\nclick left 306 249\nwait 1\n";
  // The user holds Alt, which shows VLX's menu bar, presses S, lets go of
  // Alt in the prompt and types the name.
  std::string script = kClosePalette + "press s\nwait 1\n" + box +
                       "click left 100 300\nwait 1\nclick left 400 420\nwait 1\npress Esc\nwait 1\n" +
                       "shot before\ndown Alt\nshot bar\npress S\nwait 1\nup Alt\nwait 1\n"
                       "type \"VLXSHOT\"\nwait 1\nshot prompt\npress Enter\nwait 3\nshot after\n" +
                       kExitDiscarding;
  ASSERT_EQ(RunBoth(script), 0);
  pc::RawDump before = Shot("before"), bar = Shot("bar"), prompt = Shot("prompt"), after = Shot("after");
  ASSERT_EQ(bar.mode, 0x12);
  EXPECT_NE(bar.data, before.data) << "Alt showed the menu bar";
  EXPECT_NE(prompt.data, bar.data) << "the prompt showed over VLX";
  EXPECT_EQ(after.data, bar.data) << "VLX goes on with the screen it had";
  std::string bytes = Read(dir_ / "c" / "VLXSHOT.PCX");
  snaptest::Bytes file(bytes.begin(), bytes.end());
  snaptest::Bytes planes;
  ASSERT_TRUE(snaptest::DecodePlanar(file, 640, 480, planes));
  for (int p = 0; p < 4; ++p)
    EXPECT_TRUE(std::equal(planes.begin() + p * 38400, planes.begin() + (p + 1) * 38400,
                           bar.data.begin() + p * 0x10000))
        << "plane " << p << ": the file holds the screen the prompt covered";
  // VLX's screen shows DAC register n for colour n: the map is what was seen.
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(file[size_t(16 + 3 * i + k)], bar.dac[bar.palette[i] * 3 + k] * 4) << i << " " << k;
  // Some pixels of the box are there.
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((planes[size_t(p * 38400 + 360 * 80 + 250 / 8)] >> (7 - 250 % 8)) & 1) << p;
  EXPECT_NE(colour, 0);
}

}  // namespace
