// The file, settings and print dialogs. The pure helpers are checked against
// tables; the dialogs run headless on a drive C: of their own, driven by a
// script whose shots are read back and decoded against the ROM font.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "basic/basic.h"
#include "designer/designer_fixture.h"
#include "designer/filedlgs.h"
#include "designer/gdialog.h"
#include "designer/mainloop.h"
#include "platform/printer.h"
#include "platform/video.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace {

using namespace designer;
namespace slot = formrt::slot;
namespace fs = std::filesystem;

// A shot after an input waits for the program's reaction to it: a push
// button comes up again 4 ticks after it was pressed.
const std::string kReact = "wait 9\n";

// ---- Tables ---------------------------------------------------------------------------

TEST(ParseNumber, CleansAndReadsOrRefuses) {
  // The cleaned text keeps the length of the input: what is dropped closes up to the left and
  // blanks fill the end. "$1,,000" has seven characters and becomes "1000" with three blanks.
  struct Case {
    const char* text;
    const char* cleaned;
    int16_t err;
    double value;
  } cases[] = {
      {"$1,,000", "1000   ", 0, 1000},
      {"-12.5e2", "-12.5e2", 0, -1250},
      {"  3.25 ", "3.25   ", 0, 3.25},
      {"1.5D3", "1.5D3", 0, 1500},
      {".5", ".5", 0, 0.5},
      {"1.2.3", "1.2.3", -1, 0},
      {"1e2e3", "1e2e3", -1, 0},
      {"1E309", "1E309", -1, 0},
      {"-9D999", "-9D999", -1, 0},
      {"1.7976931348623157e308", "1.7976931348623157e308", -1, 0},   // beyond what VAL keeps
      {"1.5e308", "1.5e308", 0, 1.5e308},
      {"", "", -1, 0},
      {"$", " ", -1, 0},
      {"-.", "-.", -1, 0},
      {"e5", "e5", -1, 0},        // the only digit is the exponent's
      {"abc", "   ", -1, 0},     // no digit left: not a zero
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Neither 7 nor 99 is an expected result, so the checks also show that ParseNumber sets both
    // arguments, with a value of 0 when it refuses the text.
    int16_t err = 7;
    double value = 99;
    ParseNumber(text, err, value);
    EXPECT_EQ(text, c.cleaned) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

TEST(FileNames, BareNameDirectoryAndExtension) {
  // The rows hold the cases that are easy to break. The bare name ends at the first dot but only
  // the last extension is stripped, so Z.TAR.GZ gives Z and Z.TAR. A dot in a folder name, as in
  // A.B, starts no extension, and a file in the root has an empty directory part.
  struct Case {
    const char* path;
    const char* bare;
    const char* dir;
    const char* after_dir;   // DirPart's argument afterwards: the drive dropped
    const char* stripped;
  } cases[] = {
      {"C:\\WORK\\FORM.FRM", "FORM", "\\WORK", "\\WORK\\FORM.FRM", "C:\\WORK\\FORM"},
      {"FORM.FRM", "FORM", "", "FORM.FRM", "FORM"},
      {"C:FORM", "FORM", "", "FORM", "C:FORM"},
      {"C:\\FORM.PCX", "FORM", "", "\\FORM.PCX", "C:\\FORM"},
      {"..\\*.PCX", "*", "..", "..\\*.PCX", "..\\*"},
      {"D:\\A.B\\C", "C", "\\A.B", "\\A.B\\C", "D:\\A.B\\C"},
      {"\\X\\Y\\Z.TAR.GZ", "Z", "\\X\\Y", "\\X\\Y\\Z.TAR.GZ", "\\X\\Y\\Z.TAR"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BareFileName(c.path), c.bare) << c.path;
    EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
    // DirPart changes its argument, so it works on a copy and the path in the table stays usable
    // for the messages.
    std::string arg = c.path;
    EXPECT_EQ(DirPart(arg), c.dir) << c.path;
    EXPECT_EQ(arg, c.after_dir) << c.path;
  }
}

// ---- The machine ----------------------------------------------------------------------

class FileDialogs : public DesignerTest {
 protected:
  // Makes just the host folder that stands for drive C:. The machine is started by Begin, because
  // its script differs from test to test.
  void SetUp() override {
    char tmpl[] = "/tmp/filedlgs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  // The error_code form keeps a failed clean-up from throwing out of the teardown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Configure(pc::Config& c) override { c.drives['C'] = root_.string(); }

  // Starts a new machine with the script and makes the root of C: the current directory. Tests set
  // their slots and the printer state after this call and may call it again; the files on the
  // drive stay from one run to the next.
  void Begin(const std::string& script, pc::Adapter adapter = pc::Adapter::Vga) {
    Start(adapter, true, script);
    routines::ChangeDirectory("\\");
  }
  // The path is relative to the root of drive C: and written with forward slashes, as the host
  // sees it. Missing folders are made on the way.
  void File(const std::string& rel, const std::string& bytes = "x") {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Read in binary so that a changed byte cannot hide; a missing file gives an empty string.
  std::string Bytes(const std::string& rel) {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The screen of the script's shot NAME (written as filedlgs-NAME).
  screentext::Planes Shot(const std::string& name) {
    // A missing dump is reported by the shot's name, and the test goes on.
    pc::RawDump d;
    EXPECT_TRUE(pc::ReadRawDump(::testing::TempDir() + "filedlgs-" + name + ".raw", d)) << name;
    return screentext::FromDump(d);
  }
  // Whether text stands anywhere on that screen, black on the dialog grey
  // (white on black: a text box's selected text).
  bool Shows(const screentext::Planes& planes, const std::string& text, int ink = 0) {
    // Dialog text need not stand on a text row, so every pixel row is tried as the top of a line,
    // over all 80 columns. The heights come from the running machine: look at a shot before Begin
    // starts one with another adapter or text height.
    int cell = S(slot::kCellHeight), h = S(slot::kScreenHeight);
    for (int y = 0; y + cell <= h; ++y)
      if (screentext::TextAt(planes, y, 1, 80, ink, cell).find(text) != std::string::npos) return true;
    return false;
  }
  fs::path root_;
};

// ---- File lists -------------------------------------------------------------------

TEST_F(FileDialogs, ReadFileListSortsPadsAndMarksAnEmptyFolder) {
  File("LIST/ZED.PCX");
  File("LIST/ABC.PCX");
  File("LIST/MID.PCX");
  File("LIST/OTHER.GMP");
  File("LIST/a long host name.pcx");
  Begin("");
  // Element 0 receives the pattern and the names start at element 1, sorted. An entry is 13 wide:
  // the 12 characters of a full 8.3 name and a blank, as ALONGH~1.PCX shows.
  std::vector<std::string> list;
  int16_t found = 0;
  EXPECT_TRUE(ReadFileList("C:\\LIST\\*.PCX", list, found));
  EXPECT_EQ(found, -1);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], "C:\\LIST\\*.PCX");
  // The host name that is no 8.3 name is listed as DOS lists it.
  EXPECT_EQ(list[1], "ABC.PCX      ");
  EXPECT_EQ(list[2], "ALONGH~1.PCX ");
  EXPECT_EQ(list[3], "MID.PCX      ");
  EXPECT_EQ(list[4], "ZED.PCX      ");
  for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i].size(), 13u);

  // The same vector is used again, so this also shows that the earlier names are cleared. With no
  // match one blank entry remains after the pattern, and found is 0 instead of -1.
  EXPECT_TRUE(ReadFileList("C:\\LIST\\*.XYZ", list, found));
  EXPECT_EQ(found, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], std::string(13, ' '));
}

TEST_F(FileDialogs, AFolderFullerThanTheListShowsTheFirstNamesAndSaysSo) {
  fs::create_directories(root_ / "MANY");
  // The loop runs up to and including the limit and so makes one file too many, F32767.PCX. The
  // zero-padded numbers make the sorted order the numeric order, which tells which name has to be
  // missing.
  for (int i = 0; i <= kMaxListedFiles; ++i) {
    char name[16];
    snprintf(name, sizeof name, "F%05d.PCX", i);
    std::ofstream(root_ / "MANY" / name);
  }
  Begin("");
  std::vector<std::string> list;
  int16_t found = 0;
  // A false result means that the list was cut, not that nothing was found: found is still -1 and
  // the names are usable.
  EXPECT_FALSE(ReadFileList("C:\\MANY\\*.PCX", list, found));
  EXPECT_EQ(found, -1);
  ASSERT_EQ(list.size(), size_t(kMaxListedFiles) + 1);
  EXPECT_EQ(list[1], "F00000.PCX   ");
  EXPECT_EQ(list.back(), "F32766.PCX   ");
  // The Open dialog says so before it shows them.
  Begin("shot filedlgs-too-many\npress Enter\n" + kReact + "shot filedlgs-too-many-list\npress Esc\n");
  std::string drive = "C", dir = "\\MANY", name, ext = ".PCX";
  int16_t options = 0, choice = 0;
  OpenFileDialog(drive, dir, name, ext, options, choice);
  EXPECT_EQ(choice, kDlgCancelled);
  EXPECT_TRUE(Shows(Shot("too-many"), "Only the first 32767 files are listed."));
  EXPECT_TRUE(Shows(Shot("too-many-list"), "F00000.PCX"));
  fs::remove(root_ / "MANY" / "F32767.PCX");
  EXPECT_TRUE(ReadFileList("C:\\MANY\\*.PCX", list, found)) << "exactly as many as it holds";
  EXPECT_EQ(list.size(), size_t(kMaxListedFiles) + 1);
}

// ---- Open -----------------------------------------------------------------------------

TEST_F(FileDialogs, OpenListsTheParentOnDotDotAndPicksFromTheList) {
  File("WORK/PARENT1.PCX");
  File("WORK/PARENT2.PCX");
  File("WORK/SUB/CHILD.PCX");
  // Name replaced, list new; then down to its first item and OK.
  Begin("shot filedlgs-open\ntype \"..\"\npress Enter\n" + kReact + "shot filedlgs-open-parent\n"
        "press Tab\npress Down\npress Enter\n");
  // These arguments carry the starting values in and the choice out. The dialog opens in the
  // folder given here, and dir and name hold the picked file afterwards.
  std::string drive = "C", dir = "\\WORK\\SUB", name = "OLD", ext = ".PCX";
  int16_t options = 0, choice = 0;
  OpenFileDialog(drive, dir, name, ext, options, choice);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(name, "PARENT1");
  EXPECT_EQ(dir, "\\WORK");
  EXPECT_EQ(ext, ".PCX");
  EXPECT_EQ(options, 0);
  auto first = Shot("open"), parent = Shot("open-parent");
  EXPECT_TRUE(Shows(first, "CHILD.PCX")) << "the list of the folder it opened in";
  EXPECT_TRUE(Shows(first, "C:\\WORK\\SUB"));
  EXPECT_TRUE(Shows(first, "*.PCX"));
  EXPECT_TRUE(Shows(parent, "PARENT1.PCX")) << "after \"..\": the parent's files";
  EXPECT_TRUE(Shows(parent, "PARENT2.PCX"));
  EXPECT_FALSE(Shows(parent, "CHILD.PCX"));
  // This text is also the beginning of C:\WORK\SUB, so it would be found if the folder had not
  // changed. The next check is what settles it.
  EXPECT_TRUE(Shows(parent, "C:\\WORK")) << "the folder shown is the parent";
  EXPECT_FALSE(Shows(parent, "C:\\WORK\\SUB"));
}

TEST_F(FileDialogs, OpenTakesATypedPatternAsTheNewDefaultExtension) {
  File("ART/ONE.PCX");
  File("ART/PIC.GMP");
  File("ART/SHAPE.GMP");
  Begin("shot filedlgs-open-options\ntype \"*.gmp\"\npress Enter\n" + kReact + "shot filedlgs-open-gmp\n"
        "type \"shape\"\npress Enter\n");
  // The pattern changes ext for the caller as well, in capitals, while the name comes back as
  // typed. With options at -1 the dialog shows its load options and returns 6; in the test before,
  // 0 went in and came back.
  std::string drive = "C", dir = "\\ART", name, ext = ".PCX";
  int16_t options = -1, choice = 0;
  OpenFileDialog(drive, dir, name, ext, options, choice);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(ext, ".GMP");
  EXPECT_EQ(name, "shape") << "a name without extension gets the new default one";
  EXPECT_EQ(dir, "\\ART");
  EXPECT_EQ(options, 6) << "both load options were left checked";
  auto gmp = Shot("open-gmp");
  EXPECT_TRUE(Shows(gmp, "PIC.GMP"));
  EXPECT_TRUE(Shows(gmp, "SHAPE.GMP"));
  EXPECT_TRUE(Shows(gmp, "*.GMP", 15)) << "the name box shows the new pattern, selected";
  EXPECT_FALSE(Shows(gmp, "ONE.PCX"));
  EXPECT_TRUE(Shows(Shot("open-options"), "Load Options"));
}

TEST_F(FileDialogs, OpenBeepsAtAMissingNameAndShowsADosError) {
  File("A/ONE.PCX");
  // A missing file beeps and the dialog stays; a missing folder is a DOS
  // error: the box, then the dialog again; Esc leaves it.
  Begin("type \"nosuch\"\npress Enter\ntype \"nodir\\\\x\"\npress Enter\n" + kReact + "shot filedlgs-open-error\n"
        "press Enter\n" + kReact + "shot filedlgs-open-again\npress Esc\n");
  std::string drive = "C", dir = "\\A", name = "KEEP", ext = ".PCX";
  int16_t options = 0, choice = 0;
  // The tones are counted from here, so earlier ones do not matter. The script makes two failing
  // entries, the missing file and the missing folder, and two tones are expected.
  size_t tones = Tones();
  OpenFileDialog(drive, dir, name, ext, options, choice);
  EXPECT_EQ(choice, kDlgCancelled);
  // Two other names were typed before Esc, yet the caller's name is untouched: typed text reaches
  // it on OK, not before.
  EXPECT_EQ(name, "KEEP");
  EXPECT_EQ(Tones() - tones, 2u);
  auto error = Shot("open-error");
  EXPECT_TRUE(Shows(error, "Path not found"));
  EXPECT_FALSE(Shows(error, "Open File")) << "the dialog was closed for the box";
  EXPECT_TRUE(Shows(Shot("open-again"), "Open File")) << "and came back after it";
}

// ---- Save as --------------------------------------------------------------------------

TEST_F(FileDialogs, SaveAsGivesTheDefaultExtensionAndLeavesNoTestFile) {
  fs::create_directories(root_ / "OUT");
  Begin("shot filedlgs-saveas\ntype \"X.TXT\"\npress Enter\n");
  std::string drive = "C", dir = "\\OUT", name = "WORKING", ext = ".PCX";
  // The 5 is there to be overwritten: a name that can be used sets err to 0.
  int16_t mode = 0, err = 5, choice = 0;
  SaveAsDialog(drive, dir, name, ext, mode, "Save File As", err, choice);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(err, 0);
  // The typed extension is cut off and the name returned bare.
  EXPECT_EQ(name, "X");
  EXPECT_EQ(drive, "C");
  EXPECT_EQ(dir, "\\OUT");
  EXPECT_EQ(mode, 0);
  EXPECT_TRUE(fs::is_empty(root_ / "OUT")) << "the name test leaves nothing behind";
  auto shown = Shot("saveas");
  EXPECT_TRUE(Shows(shown, "WORKING.PCX"));
  EXPECT_TRUE(Shows(shown, "Save File As"));
  EXPECT_TRUE(Shows(shown, "C:\\OUT"));
}

TEST_F(FileDialogs, SaveAsDeclinedOverwriteLeavesTheFileAlone) {
  File("KEEP.PCX", "precious bytes");
  fs::path p = root_ / "KEEP.PCX";
  // The file is dated two days back, so a rewrite with the very same bytes would still show in its
  // time.
  auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(p, old_time);
  // No and Esc must have the same effect: err is -1 and the old name stays. Each answer gets a new
  // machine but finds the same file, so harm done in the first round would show in the second as
  // well.
  for (const char* answer : {"N", "Esc"}) {
    Begin(std::string("type \"keep\"\npress Enter\n" + kReact + "shot filedlgs-overwrite\npress ") + answer + "\n");
    std::string drive = "C", dir = "\\", name = "WORKING", ext = ".PCX";
    int16_t mode = 1, err = 0, choice = 0;
    SaveAsDialog(drive, dir, name, ext, mode, "Save File", err, choice);
    EXPECT_EQ(err, -1) << answer;
    EXPECT_EQ(name, "WORKING") << answer;
    EXPECT_EQ(Bytes("KEEP.PCX"), "precious bytes") << answer;
    EXPECT_EQ(fs::last_write_time(p), old_time) << answer;
    auto asked = Shot("overwrite");
    // The path is put together from the drive, the root, the name as typed and the default
    // extension; the root adds no second backslash.
    EXPECT_TRUE(Shows(asked, "The file C:\\keep.PCX already exists.")) << answer;
    EXPECT_TRUE(Shows(asked, "Overwrite?")) << answer;
    EXPECT_TRUE(Shows(asked, "Warning")) << answer;
  }
  // Accepted: the name is taken, and the test of it still writes nothing.
  Begin("type \"keep\"\npress Enter\npress Enter\n");
  std::string drive = "C", dir = "\\", name = "WORKING", ext = ".PCX";
  int16_t mode = 0, err = 5, choice = 0;
  SaveAsDialog(drive, dir, name, ext, mode, "Save File", err, choice);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(name, "keep");
  EXPECT_EQ(Bytes("KEEP.PCX"), "precious bytes");
  EXPECT_EQ(fs::last_write_time(p), old_time);
}

TEST_F(FileDialogs, SaveAsUnderTheCurrentNameAsksNothingAndReportsTheOptions) {
  File("W/FORM.PCX", "old");
  Begin("shot filedlgs-saveas-mode2\npress Tab\npress Space\npress Tab\npress Space\npress Enter\n");
  std::string drive = "C", dir = "\\W", name = "FORM", ext = ".PCX";
  // Mode goes in as the kind of dialog and comes back as the sum of the checked options. Here 2
  // brings up the two check boxes, the script checks both, and -1 plus 2 gives 1.
  int16_t mode = 2, err = 5, choice = 0;
  // FORM.PCX exists, but it is the name the dialog was opened with, so no overwrite question comes
  // and the script holds no key for one.
  std::vector<uint8_t> before = Visible();
  SaveAsDialog(drive, dir, name, ext, mode, "Save File", err, choice);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(mode, 1) << "partial image (-1) plus the form module (2)";
  EXPECT_EQ(Visible(), before) << "no question was left on the screen";
  EXPECT_TRUE(Shows(Shot("saveas-mode2"), "Make BASIC form module"));
  EXPECT_EQ(Bytes("W/FORM.PCX"), "old");
}

TEST_F(FileDialogs, SaveAsReportsANameThatCannotBeMade) {
  Begin("type \"nodir\\\\x\"\npress Enter\n" + kReact + "shot filedlgs-saveas-error\npress Enter\n");
  std::string drive = "C", dir = "\\", name = "WORKING", ext = ".PCX";
  int16_t mode = 0, err = 0, choice = 0;
  SaveAsDialog(drive, dir, name, ext, mode, "Save File", err, choice);
  EXPECT_EQ(err, 76) << "the latch number of the missing folder";
  EXPECT_EQ(name, "WORKING");
  EXPECT_TRUE(Shows(Shot("saveas-error"), "Path not found"));
  // Cancel: Mode 0, nothing else.
  Begin("press Esc\n");
  // Both values are set so that a change would show. A cancel clears mode but leaves err as it
  // was, so after a cancel err says nothing about this call; choice has to be looked at first.
  mode = 1;
  err = 9;
  SaveAsDialog(drive, dir, name, ext, mode, "Save File", err, choice);
  EXPECT_EQ(choice, kDlgCancelled);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(err, 9);
}

// ---- Print screen ---------------------------------------------------------------------

TEST_F(FileDialogs, PrintFinishesThePageForEachPrinterKind) {
  // Laser at first; Up chooses the dot-matrix printer, remembered next time.
  Begin("shot filedlgs-print\npress Enter\npress Up\npress Enter\npress Enter\n");
  // Something is drawn so that there is a picture to print. One script serves all three dialogs
  // below: Enter, then Up and Enter, then Enter.
  routines::FillRectG(0, 0, 100, 100, 15);
  S(slot::kPrinterPort) = 1;
  PrintScreenDialog();
  auto bytes = pc::PrinterBytes(0);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 0x0C) << "a laser page ends with a form feed";
  // The bytes of all three printouts collect in one buffer, so the sizes are kept to tell them
  // apart.
  size_t laser = bytes.size();
  PrintScreenDialog();
  bytes = pc::PrinterBytes(0);
  // More than two new bytes are required before the last two are read, so the reset found belongs
  // to the second printout and not to the laser page.
  ASSERT_GT(bytes.size(), laser + 2);
  EXPECT_EQ(std::string(bytes.end() - 2, bytes.end()), "\x1b@") << "dot matrix ends with a printer reset";
  size_t dot = bytes.size();
  PrintScreenDialog();   // the dot-matrix choice was kept
  bytes = pc::PrinterBytes(0);
  // The third dialog was confirmed without choosing, and an equal length together with the same
  // ending shows that it printed in the dot-matrix way again.
  EXPECT_EQ(bytes.size() - dot, dot - laser);
  EXPECT_EQ(std::string(bytes.end() - 2, bytes.end()), "\x1b@");
  EXPECT_TRUE(Shows(Shot("print"), "Laser Scaling"));
}

TEST_F(FileDialogs, APrinterThatIsNotReadyShowsPrinterError) {
  Begin("press Enter\n" + kReact + "shot filedlgs-printer-error\npress Enter\n");
  // Set after Begin, as the printer belongs to the machine that Begin has just started. Its index
  // 0 is the port 1 of the slot below.
  pc::SetPrinterState(0, pc::PrinterState::Offline);
  S(slot::kPrinterPort) = 1;
  PrintScreenDialog();
  auto shown = Shot("printer-error");
  EXPECT_TRUE(Shows(shown, "Printer Error"));
  EXPECT_TRUE(Shows(shown, "Your printer is not ready."));
  for (uint8_t b : pc::PrinterBytes(0)) EXPECT_NE(b, 0x0C) << "no page to finish";
}

// ---- Settings dialogs -----------------------------------------------------------------

TEST_F(FileDialogs, SystemSettingsShowAndStoreTheSnapBrushAndClampedValues) {
  Begin("shot filedlgs-system\npress Esc\n");
  // The dialog shows one more than the slot holds, so 8 appears as 9.
  S(slot::kSnapX) = 8;
  int16_t grid = 0;
  SystemSettingsDialog(grid);
  EXPECT_TRUE(Shows(Shot("system"), "X Snap Space: 9"));
  EXPECT_EQ(S(slot::kSnapX), 8) << "Esc stores nothing";

  // What is typed and what must be stored. Colours stop at 15, the port is held to 1 to 3, and the
  // sensitivity is at least 1. The snap is stored one less, 9 as 8 and 17 as 16, but 1 stays 1.
  // The brush is halved with the fraction dropped, 9 to 4. An emptied sensitivity field comes out
  // as the 5 set before the dialog.
  struct Typed {
    const char* bg;
    const char* snap;
    const char* brush;
    const char* sens;
    const char* port;
    const char* hi;
    int16_t want_bg, want_snap, want_brush, want_sens, want_port, want_hi;
  } cases[] = {
      {"99", "9", "1", "0", "9", "77", 15, 8, 0, 1, 3, 15},
      {"3", "1", "0", "12", "0", "2", 3, 1, 0, 12, 1, 2},
      {"0", "17", "9", "", "2", "0", 0, 16, 4, 5, 2, 0},
  };
  for (const Typed& t : cases) {
    // Typing replaces what the field holds; an empty text stands for clearing it with Del.
    auto field = [](const char* text) {
      return std::string(*text ? "type \"" + std::string(text) + "\"\n" : "press Del\n");
    };
    // Counts stops, not element numbers: from BG, element 6, four Tabs pass 7, 9 and 11 and end on
    // 13, the X snap.
    auto tabs = [](int n) {
      std::string out;
      for (int i = 0; i < n; ++i) out += "press Tab\n";
      return out;
    };
    // Tab order from the block option: 6 BG; 7 XOR, 9 coords, 11 status, 13
    // X snap; 14, 15, 16, 18, 19, 20 hi colour; 21-25, 26 brush; 27 mouse;
    // 28 port.
    std::string s = tabs(1) + field(t.bg) + tabs(4) + field(t.snap) + tabs(6) + field(t.hi) + tabs(6) +
                    field(t.brush) + tabs(1) + field(t.sens) + tabs(1) + field(t.port) + "press Enter\n";
    Begin(s);
    // These must follow Begin and come before the dialog, which takes its starting values from the
    // slots.
    S(slot::kSnapX) = 8;
    S(slot::kMouseSensitivity) = 5;
    SystemSettingsDialog(grid);
    EXPECT_EQ(S(slot::kBlockBackground), t.want_bg) << t.bg;
    EXPECT_EQ(S(slot::kSnapX), t.want_snap) << t.snap;
    // The half step is derived from the stored snap, not from the typed one: 17 is stored as 16
    // and gives 8.
    EXPECT_EQ(S(slot::kSnapXHalf), t.want_snap / 2) << t.snap;
    EXPECT_EQ(S(slot::kBrushHalf), t.want_brush) << t.brush;
    EXPECT_EQ(S(slot::kMouseSensitivity), t.want_sens) << t.sens;
    EXPECT_EQ(S(slot::kPrinterPort), t.want_port) << t.port;
    EXPECT_EQ(formrt::Bevel().BevelHiColor, t.want_hi) << t.hi;
  }
}

TEST_F(FileDialogs, SystemSettingsTurnsTheStatusBoxAndTheFlags) {
  // "Status On" by its place in the tab order, then OK.
  const std::string to_status = "press Tab\npress Tab\npress Tab\npress Tab\npress Space\npress Enter\n";
  Begin(to_status);
  S(slot::kStatusBox) = 0;
  // Both flags are on beforehand, and the script passes them by, so OK must write them back
  // unchanged.
  S(slot::kZoomGrid) = -1;
  int16_t grid = -1;
  SystemSettingsDialog(grid);
  EXPECT_EQ(S(slot::kStatusBox), -1);
  EXPECT_TRUE(StatusBoxShown());
  EXPECT_EQ(grid, -1) << "a flag left alone keeps its value";
  EXPECT_EQ(S(slot::kZoomGrid), -1);
  Begin(to_status);
  // Taken before the status box is drawn, so the comparison at the end shows that switching it off
  // brings back what was under it.
  std::vector<uint8_t> before = Visible();
  S(slot::kStatusBox) = -1;
  StatusBox(1);
  SystemSettingsDialog(grid);
  EXPECT_EQ(S(slot::kStatusBox), 0);
  EXPECT_FALSE(StatusBoxShown());
  EXPECT_EQ(Visible(), before) << "the box is gone from the screen";
}

TEST_F(FileDialogs, LineTypeStoresTheChosenMaskAndKeepsTheCustomText) {
  // Option B, OK: &H8888.
  Begin("press Down\npress Enter\n");
  LineTypeDialog();
  // The slot is a signed 16-bit number and 0x8888 has its top bit set, so it is compared as
  // unsigned.
  EXPECT_EQ(uint16_t(S(slot::kLineStyle)), 0x8888);
  // The custom mask typed and chosen by its hot keys.
  Begin("shot filedlgs-linetype\npress Alt+M\npress Alt+M\ntype \"1010\"\npress Enter\n");
  LineTypeDialog();
  auto opened = Shot("linetype");
  EXPECT_TRUE(Shows(opened, "1111111111111111")) << "a blank custom mask starts as all ones";
  // The solid sample beside A: a black line of 115 pixels on the grey.
  bool solid = false;
  // Looks for a black run of exactly 115 pixels with grey directly on both sides. A run starts
  // only after a grey pixel, and a longer one or one that ends in another colour is dropped, so
  // frames and letters do not count. The scan begins at x 1 because it looks back one pixel.
  for (int y = 0; y < 480 && !solid; ++y)
    for (int x = 1, run = 0; x < 640; ++x) {
      int p = screentext::Pixel(opened, x, y);
      if (p == 0 && (run > 0 || screentext::Pixel(opened, x - 1, y) == 7)) ++run;
      else if (p == 7 && run == 115) solid = true;
      else run = 0;
    }
  EXPECT_TRUE(solid) << "the line samples are drawn over the option captions";
  EXPECT_EQ(S(slot::kLineStyle), 0b1010);
  // Cancel changes nothing, but the text typed is kept.
  // It opens on the custom option: one hot key reaches the text.
  Begin("press Alt+M\ntype \"11\"\npress Tab\npress Tab\npress Enter\n");
  // A value that no option set, so a mask stored in spite of the cancel would show.
  S(slot::kLineStyle) = 0x1234;
  LineTypeDialog();
  EXPECT_EQ(S(slot::kLineStyle), 0x1234);
  Begin("shot filedlgs-linetype-kept\npress Esc\n");
  LineTypeDialog();
  auto kept = Shot("linetype-kept");
  EXPECT_TRUE(Shows(kept, "Custom Line Mask:11 ")) << "the text typed before the cancel";
  // All sixteen bits are set, which is the solid line. Neither this run's script nor the test
  // stores a style after Begin, so it is the value the machine starts with.
  EXPECT_EQ(S(slot::kLineStyle), -1);
}

TEST_F(FileDialogs, CursorTypeSetsTheChosenCursor) {
  Begin("press Alt+R\npress Alt+R\npress Enter\n");   // "Full Cross Hair" has R too
  // Starts on another shape than the one chosen, so that the 4 below can only come from the
  // dialog.
  S(slot::kCursorShape) = 1;
  CursorTypeDialog();
  EXPECT_EQ(S(slot::kCursorShape), 4);
  Begin("shot filedlgs-cursor\npress Up\npress Esc\n");
  // The script moves the choice with Up before Esc, so it is the cancel that is tested and not an
  // untouched dialog.
  S(slot::kCursorShape) = 2;
  CursorTypeDialog();
  EXPECT_EQ(S(slot::kCursorShape), 2) << "Esc changes nothing";
  EXPECT_TRUE(Shows(Shot("cursor"), "Full Cross Hair"));
}

TEST_F(FileDialogs, KeyHelpShowsTheKeysUntilOk) {
  for (auto adapter : {pc::Adapter::Vga, pc::Adapter::Ega}) {
    // Each adapter has its own shot name, so both dumps remain after the test.
    std::string name = adapter == pc::Adapter::Ega ? "keyhelp-ega" : "keyhelp";
    Begin("shot filedlgs-" + name + "\npress Enter\n", adapter);
    std::vector<uint8_t> before = Visible();
    KeyHelpDialog();
    EXPECT_EQ(Visible(), before);
    auto shown = Shot(name);
    EXPECT_TRUE(Shows(shown, "Key Assignments"));
    EXPECT_TRUE(Shows(shown, "F10 - Restore the Screen"));
    EXPECT_TRUE(Shows(shown, "|  - Toggle Dotted Line On/Off"));
    EXPECT_TRUE(Shows(shown, "Shift+0-5 - Selects color 10-15"));
  }
}

TEST_F(FileDialogs, CheckMemoryWarnsWhenShort) {
  Begin("shot filedlgs-memory\npress Enter\n");
  // The flag goes both ways: 0 or 1 selects the memory to look at, and the answer comes back in
  // it, 0 for enough and -1 for too little. It therefore has to be set again after a shortage. The
  // single Enter in the script is for the one warning, at the request for 1 << 30 bytes.
  int16_t flag = 0;
  std::vector<uint8_t> before = Visible();
  CheckMemory(flag, 1000);
  EXPECT_EQ(flag, 0);
  CheckMemory(flag, 1 << 30);
  EXPECT_EQ(flag, -1);
  EXPECT_TRUE(Shows(Shot("memory"), "Out of Memory"));
  EXPECT_EQ(Visible(), before);
  flag = 1;   // far memory this time, enough of it
  CheckMemory(flag, 1000);
  EXPECT_EQ(flag, 0);
}

TEST_F(FileDialogs, InEightPixelCellsTheFileDialogsShowTheirButtons) {
  File("E/ONE.PCX");
  Begin("shot filedlgs-open-60\npress Esc\n" + kReact + "shot filedlgs-saveas-60\npress Esc\n" + kReact +
        "shot filedlgs-print-60\npress Esc\n");
  S(slot::kTextLines) = 60;
  ModeWait = 0;   // the script's keys are for the dialogs
  SetTextLines();
  // Shows takes the cell height from this slot, so with another height the shots below would be
  // decoded wrongly.
  ASSERT_EQ(S(slot::kCellHeight), 8);
  std::string drive = "C", dir = "\\E", name = "ONE", ext = ".PCX";
  int16_t options = 1, choice = 0, mode = 2, err = 0;
  // The three dialogs share one script, with an Esc for each. If the machine stops in one of them,
  // its status and reason go into the failure message and the shots are not looked at.
  try {
    OpenFileDialog(drive, dir, name, ext, options, choice);
    SaveAsDialog(drive, dir, name, ext, mode, "Save File", err, choice);
    PrintScreenDialog();
  } catch (const pc::MachineStop& stop) {
    FAIL() << stop.status << " " << stop.why;
  }
  for (const char* shot : {"open-60", "saveas-60", "print-60"}) {
    auto shown = Shot(shot);
    EXPECT_TRUE(Shows(shown, "ancel")) << shot;   // its hot key C is printed in colour 15
  }
  EXPECT_TRUE(Shows(Shot("open-60"), "ONE.PCX"));
}

// ---- The main loop opens them -----------------------------------------------------------

TEST_F(FileDialogs, FunctionKeysAndMenuItemsOpenTheDialogs) {
  // The same dialogs are reached in two ways: a key that the main loop reads from the script, or a
  // menu item given by column and row and run directly. In the second case the script begins with
  // the shot, as no key is needed to open the dialog.
  struct Way {
    const char* key;        // a function key, or "" for the menu item below
    int16_t col, row;
    const char* title;
  } ways[] = {{"F1", 0, 0, "Key Assignments"},   {"F4", 0, 0, "Select Cursor"},
              {"F5", 0, 0, "Select Line Type"},  {"F6", 0, 0, "System Settings"},
              {"", 0, 9, "Print Screen"},         {"", 3, 1, "Select Cursor"},
              {"", 3, 2, "Select Line Type"},     {"", 3, 5, "System Settings"}};
  for (const Way& w : ways) {
    Begin(std::string(*w.key ? std::string("press ") + w.key + "\n" : "") + "shot filedlgs-way\npress Esc\n");
    // The menu tables and the field array are filled after Begin and before the command runs,
    // which here goes without the program's normal start.
    FillMenuTables(Menu(), MenuStat());
    Fld.assign(201, formrt::FieldInfoG{});
    if (*w.key) MainLoopTurn();
    else RunCommand(w.col, w.row);
    EXPECT_TRUE(Shows(Shot("way"), w.title)) << w.key << w.col << w.row;
  }
}

}  // namespace
