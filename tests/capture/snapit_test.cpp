// SNAPIT as a user runs it: install, the console texts, the pop-up over a
// drawing program, the name prompt's rules, the file and its colour map,
// and an uninstall that leaves the machine as it found it.
#include "capture/snapit.h"

#include <gtest/gtest.h>

#include "capture/kernel.h"
#include "common/ppm_read.h"
#include "platform/dos_files.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "snapit_fixture.h"

namespace {

using namespace snaptest;

// Each expected console text in these tests starts with this line, whatever the command tail, so a
// change to its wording or its CR LF breaks them together.
const std::string kBanner = "SNAPIT 1.10 Resident screen capture to PCX files\r\n";

class Snapit : public SnapRun {};

// The steps share one machine, so their order counts: the second start finds the copy the first
// one left, and the last /U finds none. A tail may have blanks before the switch and a small u,
// but a blank after it gets the usage text.
TEST_F(Snapit, EachStartPrintsItsTextsAndUninstallLeavesTheMachineAsItWas) {
  struct Step {
    const char* tail;
    std::string lines;
  } steps[] = {
      {"", "SNAPIT is Resident in Memory\r\nPress Alt-S to pop up.\r\n"},
      {"", "SNAPIT is Already Installed\r\nUse SNAPIT /U to Uninstall\r\nPress Alt-S to pop up.\r\n"},
      {" /x", "SNAPIT - Usage:    Install - SNAPIT\r\n                 UnInstall - SNAPIT /U\r\n"},
      {" /U ", "SNAPIT - Usage:    Install - SNAPIT\r\n                 UnInstall - SNAPIT /U\r\n"},
      {" \t/u", "SNAPIT Removed from Memory\r\n"},
      {" /U", "SNAPIT Is Not Resident and Cannot be Uninstalled\r\n"},
  };
  std::vector<pc::FarPtr> ivt;
  Bytes chain;
  pc::FarPtr save_ptr;
  Run("", [&] {
    // The snapshots are taken inside the run because Run resets the machine and hooks interrupt
    // 29h before it calls the steps; earlier ones would differ for that reason alone.
    ivt = Ivt();
    chain = ChainBytes();
    // 0040:00A8 holds the BIOS's far pointer to its video save table, which an install replaces
    // and an uninstall has to put back.
    save_ptr = pc::PeekFar(0x40, 0xA8);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.tail);
      console_.clear();
      EXPECT_EQ(pc::dos::Exec("SNAPIT", s.tail), 0);
      EXPECT_EQ(console_, kBanner + s.lines);
      // Both starts with an empty tail end with SNAPIT resident, so the pointer must differ from
      // the original after the second one too.
      if (std::string(s.tail).empty()) {
        EXPECT_NE(pc::PeekFar(0x40, 0xA8), save_ptr);
      }
    }
  });
  EXPECT_EQ(Ivt(), ivt);
  EXPECT_EQ(ChainBytes(), chain);
  EXPECT_EQ(pc::PeekFar(0x40, 0xA8), save_ptr);
}

// An uninstall has to find its hooks still in place. In each case another owner takes one of them
// over, and SNAPIT must then refuse as a whole: unhooking the rest would leave half a program
// resident.
TEST_F(Snapit, AnUninstallUnderAProgramThatHookedAfterItChangesNothing) {
  struct Case {
    const char* what;
    std::function<void()> take_over;
  } cases[] = {
      {"the timer", [] { pc::SetVector(0x08, pc::NewBiosHandler([](pc::Regs&) {})); }},
      {"the video save pointer", [] { pc::PokeFar(0x40, 0xA8, {0xF000, 0x8000}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run("", [&] {
      pc::dos::Exec("SNAPIT", "");
      c.take_over();
      // Taken after the takeover, so the comparison below shows what the refused uninstall did and
      // not what the other program changed.
      std::vector<pc::FarPtr> ivt = Ivt();
      pc::FarPtr save_ptr = pc::PeekFar(0x40, 0xA8);
      console_.clear();
      pc::dos::Exec("SNAPIT", "/U");
      EXPECT_EQ(console_, kBanner + "Error Uninstalling - Please Reboot\r\n");
      EXPECT_EQ(Ivt(), ivt);
      EXPECT_EQ(pc::PeekFar(0x40, 0xA8), save_ptr);
      console_.clear();
      // Another start tells whether the copy is still there, since it prints this text only when
      // it finds one.
      pc::dos::Exec("SNAPIT", "");
      EXPECT_EQ(console_.find("Already Installed") != std::string::npos, true) << "still resident";
    });
  }
}

// The screen is SetUp's default: a pattern in mode 12h with the adapter left in an odd state. DRAW
// notes memory and registers before the keys and again after Q, so the whole pop-up falls between
// the two.
TEST_F(Snapit, AltSOverA640x480ScreenWritesItExactlyAndLeavesTheProgramAsItWas) {
  Run(CaptureScript("type \"SHOT\"\npress Enter\n"), [] {
    pc::dos::Exec("SNAPIT", "");
    // This returns only when DRAW reads a Q, so Alt-S, the name and the write all happen while it
    // waits at the keyboard.
    pc::dos::Exec("DRAW", "");
  });
  // DRAW sets this last. If the run stopped early, both snapshots could be empty and compare
  // equal, so nothing below would mean much.
  ASSERT_TRUE(g_fg.ended);
  EXPECT_EQ(g_fg.after, g_fg.before) << "the prompt's area was put back";
  EXPECT_EQ(g_fg.regs_after, g_fg.regs_before) << "the controller's registers were put back";
  ASSERT_TRUE(Exists("SHOT.PCX"));
  Bytes f = File("SHOT.PCX");
  Bytes planes;
  // DecodePlanar also fails when bytes are left over behind the last line, so this checks the
  // file's length as well.
  ASSERT_TRUE(DecodePlanar(f, 640, 480, planes));
  EXPECT_EQ(planes, g_fg.before) << "the file holds the screen without the prompt";
  // The colour map holds DAC registers 0-15 as they are, 6 bits times 4.
  for (int i = 0; i < 16; ++i) {
    // The map starts at header byte 16 with three bytes a register, so register 6 is at bytes 34
    // to 36. A full level of 63 is stored as 252, not 255.
    uint8_t r, g, b;
    pc::VgaDac(i, r, g, b);
    EXPECT_EQ(f[size_t(16 + 3 * i)], r * 4) << i;
    EXPECT_EQ(f[size_t(17 + 3 * i)], g * 4) << i;
    EXPECT_EQ(f[size_t(18 + 3 * i)], b * 4) << i;
  }
  EXPECT_EQ(Tones(capture::kToneHz), 0);
  EXPECT_EQ(Tones(capture::kFailHz), 0);
  EXPECT_EQ(console_.find("Enter a name"), std::string::npos) << "the prompt goes through the video BIOS";
}

TEST_F(Snapit, AModeSetThatKeptTheScreensMemoryIsStillItsMode) {
  // Run calls g_draw through DRAW, so a test that wants another screen must replace SetUp's
  // default before Run.
  g_draw = [] {
    BiosMode(0x12);
    FillPlanes(38400, [](int p, int i) { return uint8_t(i ^ (p << 3)); });
    BiosMode(0x92);   // 12h again, memory kept: the BIOS reports the mode with bit 7
  };
  Run(CaptureScript("type \"KEPT\"\npress Enter\n"), [] {
    pc::dos::Exec("SNAPIT", "");
    pc::dos::Exec("DRAW", "");
  });
  Bytes planes;
  // 92h without bit 7 is 12h, so a full 640x480 file is due here, and no refusal tone.
  ASSERT_TRUE(DecodePlanar(File("KEPT.PCX"), 640, 480, planes));
  EXPECT_EQ(planes, g_fg.before);
  EXPECT_EQ(Tones(capture::kToneHz), 0);
}

TEST_F(Snapit, TheMapOfA350LineScreenComesFromThePaletteTheBiosRecordedForSnapit) {
  config_.adapter = pc::Adapter::Ega;
  // One plane of 640x350 is 80 * 350 = 28000 bytes. The adapter above must also be chosen before
  // Run, which resets the machine from config_.
  g_plane_bytes = 28000;
  struct Case {
    const char* what;
    // The BIOS records the palette at a mode set, through the save pointer in force at that
    // moment. A mode set before the install therefore leaves SNAPIT nothing to read, and the map
    // entries are expected to be zero.
    bool mode_after_install;
  } cases[] = {{"mode set after the install", true}, {"mode set before", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_draw = [&c] {
      if (c.mode_after_install) BiosMode(0x10);
      FillPlanes(28000, [](int p, int i) { return uint8_t(i * 7 + p); });
    };
    Run(CaptureScript("type \"EGA\"\npress Enter\n"), [&c] {
      if (!c.mode_after_install) BiosMode(0x10);
      pc::dos::Exec("SNAPIT", "");
      pc::dos::Exec("DRAW", "");
    });
    Bytes f = File("EGA.PCX");
    ASSERT_GE(f.size(), 128u);
    Bytes planes;
    ASSERT_TRUE(DecodePlanar(f, 640, 350, planes));
    EXPECT_EQ(planes, g_fg.before);
    // The BIOS's default palette: register 1 is blue, 6 brown (14h), 7
    // grey, 8 dark grey (38h), 15 white (3Fh); each level in steps of 64.
    struct Entry {
      int reg;
      // A colour's primary bit counts 128 and its secondary bit 64. 14h has primary red and
      // secondary green, giving 128, 64, 0; 3Fh has all six bits, giving 192 for each colour.
      uint8_t r, g, b;
    } expect[] = {{0, 0, 0, 0}, {1, 0, 0, 128}, {6, 128, 64, 0}, {7, 128, 128, 128}, {8, 64, 64, 64}, {15, 192, 192, 192}};
    for (const Entry& e : expect) {
      uint8_t want[3] = {e.r, e.g, e.b};
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f[size_t(16 + 3 * e.reg + k)], c.mode_after_install ? want[k] : 0) << e.reg << " " << k;
    }
  }
}

// These modes have no entry in the family table. Letters that no prompt takes go to DRAW, which
// drops keys other than Q, so the typed name must not contain one.
TEST_F(Snapit, ScreensItCannotCaptureGetOneToneAndNoFile) {
  for (int mode : {0x03, 0x07, 0x0D, 0x0E}) {
    SCOPED_TRACE(mode);
    // The screen's contents are not compared here, so a few bytes are enough.
    g_plane_bytes = 16;
    g_draw = [mode] { BiosMode(uint8_t(mode)); };
    Run(CaptureScript("type \"TEXT\"\npress Enter\n"), [] {
      pc::dos::Exec("SNAPIT", "");
      pc::dos::Exec("DRAW", "");
    });
    EXPECT_TRUE(g_fg.ended);
    EXPECT_EQ(Tones(capture::kToneHz), 1);
    EXPECT_FALSE(Exists("TEXT.PCX"));
  }
}

TEST_F(Snapit, TheNamePromptTakesOnlyWhatMakesAFileName) {
  struct Case {
    const char* what;
    std::string keys;
    std::string file;   // "" for none
    // The two counts keep refusals apart: tones is for a key the prompt turns down, fail_tones for
    // a name that is accepted key by key and fails after Enter, as "con" does. A blank is dropped
    // silently, while a wildcard sounds.
    int tones;
    int fail_tones;
  } cases[] = {
      {"three letters", "type \"abc\"\npress Enter\n", "ABC.PCX", 0, 0},
      {"eight, then a ninth refused", "type \"ABCDEFGHI\"\npress Enter\n", "ABCDEFGH.PCX", 1, 0},
      {"Backspace at the start does nothing", "press Backspace\ntype \"XY\"\npress Enter\n", "XY.PCX", 0, 0},
      {"Backspace takes the last character", "type \"XYZ\"\npress Backspace\npress Enter\n", "XY.PCX", 0, 0},
      {"a blank is not taken", "type \"A B\"\npress Enter\n", "AB.PCX", 0, 0},
      {"a wildcard is refused", "type \"A*B\"\npress Enter\n", "AB.PCX", 1, 0},
      {"Esc ends whatever was typed", "type \"ABC\"\npress Esc\n", "", 0, 0},
      {"an empty name", "press Enter\n", "", 0, 0},
      {"a dot in the name", "type \"A.B\"\npress Enter\n", "", 0, 0},
      {"a device name", "type \"con\"\npress Enter\n", "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run(CaptureScript(c.keys), [] {
      pc::dos::Exec("SNAPIT", "");
      pc::dos::Exec("DRAW", "");
    });
    ASSERT_TRUE(g_fg.ended);
    EXPECT_EQ(g_fg.after, g_fg.before);
    // Run empties drive C: first, so the list belongs to this case alone, and a leftover temporary
    // file would show in it too.
    std::vector<std::string> files = Files();
    if (c.file.empty()) {
      EXPECT_TRUE(files.empty()) << files.size();
    } else {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0], c.file);
    }
    EXPECT_EQ(Tones(capture::kToneHz), c.tones);
    EXPECT_EQ(Tones(capture::kFailHz), c.fail_tones);
  }
}

TEST_F(Snapit, TheNameAppearsInThePromptWhileItIsTyped) {
  // The shot is taken between the typing and Enter, while the prompt is still on the screen.
  Run("press Alt+S\ntype \"PIC\"\nshot typed\npress Enter\npress Q\n", [] {
    pc::dos::Exec("SNAPIT", "");
    pc::dos::Exec("DRAW", "");
  });
  pc::RawDump d;
  ASSERT_TRUE(pc::ReadRawDump((base_ / "shots" / "typed.raw").string(), d));
  // Read back the prompt's characters from plane 0..3 of the top text row:
  // a cell of the ROM font in colour 15 has every plane equal to the glyph.
  const uint8_t* font = pc::RomFont(16);
  std::string text;
  // A text cell is one byte wide and 16 lines high, so its glyph lies at col, col + 80, col + 160
  // and so on. The 40 cells cover the left half of the line.
  for (int col = 0; col < 40; ++col) {
    char best = '?';
    // The first printable character whose 16 bytes all match wins; a cell that matches none stays
    // a question mark and fails the comparison.
    for (int ch = 32; ch < 127; ++ch) {
      bool same = true;
      for (int y = 0; y < 16 && same; ++y) same = d.data[size_t(y * 80 + col)] == font[ch * 16 + y];
      if (same) {
        best = char(ch);
        break;
      }
    }
    text.push_back(best);
  }
  // The name field is eight cells wide, with a dash for each character not yet typed: three
  // letters leave five dashes.
  EXPECT_EQ(text, "Enter a name for the screen:  PIC-----  ");
}

TEST_F(Snapit, AFailedWriteLeavesNoFileAndSoundsTheFailureTone) {
  Run(CaptureScript("type \"SHOT\"\npress Enter\n"), [] {
    pc::dos::Exec("SNAPIT", "");
    // The fault comes after the install and before DRAW, so it is the capture's write that meets
    // it.
    pc::dos::SetDriveFault('C', pc::dos::DriveFault::WriteProtected);
    pc::dos::Exec("DRAW", "");
  });
  ASSERT_TRUE(g_fg.ended);
  EXPECT_EQ(g_fg.after, g_fg.before);
  EXPECT_EQ(g_fg.regs_after, g_fg.regs_before);
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(Tones(capture::kFailHz), 1);
}

TEST_F(Snapit, AFailedWriteKeepsAnOlderFileOfTheName) {
  Run(CaptureScript("type \"SHOT\"\npress Enter\n"), [this] {
    // The older file must be made inside the steps, because Run clears the drive before it calls
    // them.
    PutFile(c_ / "SHOT.PCX", "an older screen");
    pc::dos::Exec("SNAPIT", "");
    // Runs hold at most 63 bytes, so an 80-byte line takes at least two runs, or 4 bytes. The 480
    // * 4 lines then need at least 7680 bytes, whatever the pattern.
    pc::dos::SetDriveRoom('C', 2000);   // less than the screen's file
    pc::dos::Exec("DRAW", "");
  });
  EXPECT_EQ(GetFile(c_ / "SHOT.PCX"), "an older screen");
  EXPECT_EQ(Tones(capture::kFailHz), 1);
}

// The other families through their writers: the file holds the screen's
// rows as the adapter interleaves them, and netpbm reads it.
TEST_F(Snapit, CgaHerculesAnd256ColourScreensGoToTheirWriters) {
  struct Case {
    const char* what;
    pc::Adapter adapter;
    std::function<void()> enter;
    uint16_t seg;
    int bytes;
    int bits, width, height;
    // Gives the offset of row y in the segment. Row 3 of mode 4 is at 2000h + 80, the second row
    // of the odd bank; row 5 of Hercules is at 2000h + 90.
    std::function<uint16_t(int y)> row;
    int row_bytes;
  } cases[] = {
      {"mode 4", pc::Adapter::Vga, [] { BiosMode(4); }, 0xB800, 0x4000, 2, 320, 200,
       [](int y) { return uint16_t((y & 1) * 0x2000 + (y >> 1) * 80); }, 80},
      {"mode 6", pc::Adapter::Vga, [] { BiosMode(6); }, 0xB800, 0x4000, 1, 640, 200,
       [](int y) { return uint16_t((y & 1) * 0x2000 + (y >> 1) * 80); }, 80},
      {"Hercules", pc::Adapter::Hercules,
       [] {
         // As a Hercules graphics driver enters the mode and tells the BIOS area.
         pc::Out(0x3BF, 0x03);
         pc::Out(0x3B8, 0x0A);
         // The port writes leave the BIOS's mode byte at 0040:0049 unchanged. Storing 8 there
         // gives the mode number that the family table lists for Hercules.
         pc::Poke(0x40, 0x49, 8);
       },
       0xB000, 0x8000, 1, 720, 350, [](int y) { return uint16_t((y & 3) * 0x2000 + (y >> 2) * 90); }, 90},
      {"mode 13h", pc::Adapter::Vga, [] { BiosMode(0x13); }, 0xA000, 64000, 8, 320, 200,
       [](int y) { return uint16_t(y * 320); }, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config_.adapter = c.adapter;
    // A segment other than 0 makes ScreenMemory read through the processor's addresses instead of
    // the four planes.
    g_memory_seg = c.seg;
    g_plane_bytes = c.bytes;
    g_draw = [&c] {
      c.enter();
      // i * 13 alone repeats every 256 bytes, so banks 2000h apart would look the same. The i >> 6
      // term flips the top bit between neighbouring banks, so rows taken from the wrong one show.
      for (int i = 0; i < c.bytes; ++i) pc::Poke(c.seg, uint16_t(i), uint8_t((i * 13) ^ (i >> 6)));
    };
    Run(CaptureScript("type \"FAMILY\"\npress Enter\n"), [] {
      pc::dos::Exec("SNAPIT", "");
      pc::dos::Exec("DRAW", "");
    });
    ASSERT_TRUE(g_fg.ended);
    EXPECT_EQ(g_fg.after, g_fg.before) << "the prompt's area was put back";
    Bytes f = File("FAMILY.PCX");
    std::vector<Bytes> rows;
    size_t end = 0;
    // DecodeRows accepts bytes behind the picture and reports where it ended, which lets the
    // palette be measured below.
    ASSERT_TRUE(DecodeRows(f, rows, end));
    EXPECT_EQ(f[3], c.bits);
    EXPECT_EQ((f[8] | f[9] << 8) + 1, c.width);
    ASSERT_EQ(int(rows.size()), c.height);
    for (int y = 0; y < c.height; ++y) {
      Bytes want(g_fg.before.begin() + c.row(y), g_fg.before.begin() + c.row(y) + c.row_bytes);
      ASSERT_EQ(rows[size_t(y)], want) << "row " << y;
    }
    if (c.bits == 8) {
      // One marker byte and 256 * 3 colour bytes make 769.
      EXPECT_EQ(f.size(), end + 769) << "a palette of 256 colours follows";
    }
    EXPECT_EQ(Tones(capture::kFailHz), 0);
    // Without netpbm only this last check is left out.
    if (testppm::HaveTool("pcxtoppm")) {
      std::string ppm = (base_ / "family.ppm").string();
      ASSERT_TRUE(testppm::Shell("pcxtoppm " + (c_ / "FAMILY.PCX").string() + " > " + ppm));
      int w = 0, h = 0;
      Bytes rgb;
      ASSERT_TRUE(testppm::ReadPpm(ppm, w, h, rgb));
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
  }
}

// The routine library's state is the drawing program's own: its error
// latch and its drawing page stay as it set them, and SNAPIT's writer reads
// the page that is showing.
TEST_F(Snapit, ACaptureLeavesTheProgramsLibraryStateAlone) {
  // Static, so that the lambda registered as DRAW can set them without capturing anything.
  static int16_t latch_after = 0;
  static uint16_t page_after = 0;
  g_draw = [] {
    BiosMode(0x12);
    FillPlanes(38400, [](int p, int i) { return uint8_t(i * (p + 1)); });
    routines::SetErrorCode(53);
    // The pattern was written at A000h, the page on show. A writer that followed this segment
    // instead would read other memory, and the file would not match.
    routines::GfxState->ActiveSeg = 0xA800;
  };
  Run(CaptureScript("type \"SHOT\"\npress Enter\n"), [] {
    pc::dos::Exec("SNAPIT", "");
    // Run registers the plain DrawProgram before the steps, so the replacement has to be made
    // here. It reads the library's state as soon as the drawing program is done, with the capture
    // behind it.
    pc::dos::RegisterProgram("DRAW", [](const std::string& tail) {
      int code = DrawProgram(tail);
      latch_after = routines::WhichError();
      page_after = routines::GfxState->ActiveSeg;
      return code;
    });
    pc::dos::Exec("DRAW", "");
  });
  EXPECT_EQ(latch_after, 53);
  EXPECT_EQ(page_after, 0xA800);
  Bytes planes;
  ASSERT_TRUE(DecodePlanar(File("SHOT.PCX"), 640, 480, planes));
  EXPECT_EQ(planes, g_fg.before);
}

TEST(SnapitTables, TheFamiliesOfTheVideoModes) {
  struct Case {
    int mode, family;
    uint16_t bytes;
  } cases[] = {{4, 1, 320},     {5, 1, 320},     {6, 2, 640},     {8, 3, 360},    {0x10, 9, 1120},
               {0x0F, 10, 1120}, {0x11, 11, 1280}, {0x12, 12, 1280}, {0x13, 13, 2560}};
  for (const Case& c : cases) {
    const capture::SnapFamilyEntry* f = capture::SnapFamilyOf(c.mode);
    ASSERT_NE(f, nullptr) << c.mode;
    EXPECT_EQ(f->family, c.family);
    EXPECT_EQ(f->bytes, c.bytes);
  }
  // A null result marks a mode that cannot be captured. 14h is just past the last mode in the
  // table.
  for (int mode : {0, 1, 2, 3, 7, 0x0D, 0x0E, 0x14, 0x7F}) EXPECT_EQ(capture::SnapFamilyOf(mode), nullptr) << mode;
}

TEST(SnapitTables, DeviceNamesAndNameCharacters) {
  // The match ignores case and takes the whole name: CONS is no device, and neither is LPT without
  // its digit.
  for (const char* n : {"CON", "nul", "Prn", "AUX", "COM1", "LPT3", "CLOCK$"}) EXPECT_TRUE(capture::IsDeviceName(n)) << n;
  for (const char* n : {"CONS", "COM5", "LPT", "SHOT"}) EXPECT_FALSE(capture::IsDeviceName(n)) << n;
  // Small letters are allowed because the prompt turns them into capitals, as "abc" giving ABC.PCX
  // shows.
  for (char c : std::string("AZaz09!#$%&'()-@^_`{}~")) EXPECT_TRUE(capture::NameCharAllowed(c)) << c;
  for (char c : std::string("\"*+,/:;<=>?[\\]| ")) EXPECT_FALSE(capture::NameCharAllowed(c)) << c;
}

}  // namespace
