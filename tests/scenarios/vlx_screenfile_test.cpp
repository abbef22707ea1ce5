// Screen files as a user keeps them in VLX: a form saved under a new name and
// opened again after a restart, a screen of another mode, a picture too big
// for the screen, and Exit with unsaved work.
#include <cmath>
#include <string>

#include "designer/formdef.h"
#include "designer/screen_text.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "platform/timer.h"
#include "routines/egadraw.h"
#include "routines/pcx.h"
#include "scenarios/vlx_fixture.h"

namespace {

const std::string kReact = "wait 9\n";
const std::string kExit = "down Alt\npress F\nup Alt\npress X\n" + kReact;
std::string Menu(char key) { return std::string("down Alt\npress F\nup Alt\npress ") + key + "\n" + kReact; }
std::string OpenFile(const std::string& name) { return Menu('O') + "type \"" + name + "\"\npress Enter\n" + kReact; }
// The pointer out of the way of the comparisons, the same in every run.
const std::string kPark = "move 632 8\nwait 2\n";

bool Shows(const pc::RawDump& d, const std::string& text, int cell) {
  auto planes = screentext::FromDump(d);
  for (int y = 0; y + cell <= d.height; ++y)
    if (screentext::TextAt(planes, y, 1, 80, 0, cell).find(text) != std::string::npos) return true;
  return false;
}
// The drawing palette that a right click at (300, 200) opens: colours and
// tools by their cells, as the paint scenarios pick them.
constexpr int kPalX = 180, kPalY = 200, kCellW = 36, kCellH = 18, kFill = 25;
std::string Click(int x, int y) { return "click left " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\n"; }
std::string FillAt(int colour, int x, int y) {
  int r = (kFill - 16) / 8, j = (kFill - 16) % 8;
  return "click right 300 200\nwait 1\n" +
         Click(kPalX + (colour % 8) * kCellW + kCellW / 2, kPalY + (colour / 8) * kCellH + kCellH / 2) +
         Click(kPalX + j * kCellW + kCellW / 2, kPalY + 2 * kCellH + r * (kCellH + kCellH / 2) + 13) + Click(x, y) +
         "press Esc\nwait 1\n";
}
// Where two shots differ: the bounding box of the pixels, "" when nowhere.
std::string Differ(const pc::RawDump& a, const pc::RawDump& b) {
  if (a.height != b.height) return "heights " + std::to_string(a.height) + " " + std::to_string(b.height);
  auto pa = screentext::FromDump(a), pb = screentext::FromDump(b);
  int x0 = 640, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < 640; ++x)
      if (screentext::Pixel(pa, x, y) != screentext::Pixel(pb, x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return "";
  return std::to_string(x0) + "," + std::to_string(y0) + " - " + std::to_string(x1) + "," + std::to_string(y1);
}
size_t Beeps() {
  size_t n = 0;
  for (const pc::Tone& t : pc::ToneLog()) n += std::lround(t.hz) == 896;
  return n;
}

class VlxScreens : public VlxRun {
 protected:
  // FORM.PCX in mode 12h (or 10h) with two fields beside it, written before
  // the program starts; lines patched into its designer fields when given.
  void MakeForm(int mode, int lines = 0) {
    pc::Regs r;
    r.ax = uint16_t(mode);
    pc::Int(0x10, r);
    int h = mode == 0x12 ? 480 : 350;
    routines::FillRectG(0, 0, 639, int16_t(h - 1), 7);
    for (int i = 0; i < 30; ++i)
      routines::DrawLine(int16_t(i * 21), 0, int16_t(639 - i * 9), int16_t(h - 1), int16_t(i % 15 + 1));
    routines::FillRectG(80, 60, 400, 100, 15);
    ASSERT_EQ(routines::SavePcxScreen("C:\\FORM.PCX"), 0);
    formrt::FieldArray fld(201);
    std::vector<std::string> formula(201), help(201);
    for (int i = 1; i <= 2; ++i) {
      fld[size_t(i)].FType = formrt::kString;
      fld[size_t(i)].Row = int16_t(4 + 2 * i);
      fld[size_t(i)].LCol = 11;
      fld[size_t(i)].RCol = 30;
      fld[size_t(i)].StorLen = 20;
      fld[size_t(i)].FldName = i == 1 ? "NAME    " : "CITY    ";
    }
    help[2] = "Where you live";
    formrt::Settings()[formrt::slot::kFormChanged] = -1;
    std::string name = "C:\\FORM.PCX";
    designer::SaveFormDef(name, fld, formula, help);
    if (lines) {
      std::string b = Read(dir_ / "c" / "FORM.PCX");
      b[84] = char(mode == 0x12 ? 8 : 5);
      b[85] = char(lines);
      Write(dir_ / "c" / "FORM.PCX", b);
    }
  }
};

TEST_F(VlxScreens, AFormSavedUnderANewNameComesBackAfterARestart) {
  // Opened, painted over with a fill, saved as SECOND; then a new run opens it.
  std::string first = kClosePalette + OpenFile("FORM.PCX") + FillAt(12, 200, 80) + kPark + "shot painted\n" +
                      Menu('A') + "type \"SECOND\"\npress Enter\n" + kReact + kExit;
  ASSERT_EQ(Run(first, [this] { MakeForm(0x12); }), 0);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "c" / "SECOND.PCX"));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "c" / "SECOND.FRM"));
  designer::Fld.assign(1, formrt::FieldInfoG{});

  std::string second = kClosePalette + OpenFile("SECOND.PCX") + kPark + "shot opened\n" + kExit;
  ASSERT_EQ(Run(second), 0);
  pc::RawDump painted = Shot("painted"), opened = Shot("opened");
  EXPECT_EQ(Differ(opened, painted), "");
  EXPECT_EQ(screentext::VisiblePlanes(screentext::FromDump(opened), opened.height),
            screentext::VisiblePlanes(screentext::FromDump(painted), painted.height))
      << "the same plane bytes on the screen";
  ASSERT_EQ(designer::FieldCount, 2);
  ASSERT_GE(designer::Fld.size(), 3u);
  EXPECT_EQ(designer::Fld[1].FldName, "NAME    ");
  EXPECT_EQ(designer::Fld[2].FldName, "CITY    ");
  EXPECT_EQ(designer::Fld[2].LCol, 11);
  EXPECT_EQ(designer::HelpStr[2], "Where you live");
  EXPECT_EQ(designer::ScreenNameStr, "SECOND");
}

TEST_F(VlxScreens, AScreenOf43LinesOpenedIn25LinesAsksToChangeModes) {
  config_.adapter = pc::Adapter::Ega;
  std::string script = kClosePalette + OpenFile("FORM.PCX") + "shot asked\npress N\n" + kReact + kExit;
  ASSERT_EQ(Run(script, [this] { MakeForm(0x10, 43); }), 0);
  EXPECT_TRUE(Shows(Shot("asked"), "in a different mode. Change Modes?", 14));
  EXPECT_EQ(designer::CellPad, 0) << "No keeps the mode of 25 lines";
}

TEST_F(VlxScreens, APictureTooBigIsRefusedAndSaveKeepsTheOldName) {
  std::string script = kClosePalette + OpenFile("FORM.PCX") + OpenFile("BIG.PCX") + Menu('S') + kExit;
  auto big = [this] {
    MakeForm(0x12);
    std::string h(128, '\0');
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 1;
    h[8] = char(799 & 255), h[9] = char(799 >> 8), h[10] = char(599 & 255), h[11] = char(599 >> 8);
    h[12] = char(800 & 255), h[13] = char(800 >> 8), h[14] = char(600 & 255), h[15] = char(600 >> 8);
    h[65] = 4, h[66] = 100;
    Write(dir_ / "c" / "BIG.PCX", h + std::string(20000, char(0xFF)));
    // An old date on FORM.PCX: the Save must write it again.
    std::filesystem::last_write_time(dir_ / "c" / "FORM.PCX",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  };
  auto old_enough = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  size_t beeps = Beeps();
  ASSERT_EQ(Run(script, big), 0);
  EXPECT_GT(Beeps(), beeps);
  EXPECT_EQ(designer::ScreenNameStr, "FORM");
  EXPECT_GT(std::filesystem::last_write_time(dir_ / "c" / "FORM.PCX"), old_enough) << "Save wrote FORM.PCX";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c" / "BIG.FRM"));
  EXPECT_EQ(Read(dir_ / "c" / "BIG.PCX").size(), 128u + 20000u);
}

TEST_F(VlxScreens, ExitWithUnsavedWorkAsksAndEscKeepsTheWork) {
  // A fill changes the drawing; Exit asks, Esc stays; the work is still on
  // the screen; then Exit and "No" end the program without a file.
  std::string script = kClosePalette + FillAt(12, 300, 300) + kPark + "shot before\n" +
                       "down Alt\npress F\nup Alt\npress X\n" + kReact + "shot asked\npress Esc\n" + kReact + kPark +
                       "shot kept\n" + "down Alt\npress F\nup Alt\npress X\n" + kReact + "press N\n" + kReact;
  int status = Run(script);
  EXPECT_EQ(status, 0) << "the program ended at the second Exit";
  EXPECT_TRUE(Shows(Shot("asked"), "has been modified and", 16));
  EXPECT_EQ(Differ(Shot("kept"), Shot("before")), "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c" / "WORKING.PCX"));
}

}  // namespace
