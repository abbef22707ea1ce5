// LX2VLX as a user runs it, headless from a script: a Lumatext screen file
// and a screen of a library converted with their form definitions, the files
// it writes checked byte by byte and pixel by pixel, the result opened in
// VLX, and the messages of the names it refuses.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "converters/lxform_fixture.h"
#include "converters/lxscreen_fixture.h"
#include "designer/screen_text.h"
#include "designer/state.h"
#include "routines/egadraw.h"
#include "routines/pcx.h"
#include "scenarios/vlx_fixture.h"

namespace {

using lxfixture::Field;
using lxfixture::FormBytes;
using lxfixture::Section;
using lxtest::Cell;
using lxtest::Rect;

// The names dialog answered: source, FormName, destination, then OK.
std::string Names(const std::string& source, const std::string& form, const std::string& dest) {
  std::string s;
  if (!source.empty()) s += "type \"" + source + "\"\n";
  s += "press Tab\n";
  if (!form.empty()) s += "type \"" + form + "\"\n";
  s += "press Tab\n";
  if (!dest.empty()) s += "type \"" + dest + "\"\n";
  return s + "press Enter\n";
}
// The mode dialog: Down moves from the option chosen in advance.
std::string Mode(int downs) {
  std::string s;
  for (int i = 0; i < downs; ++i) s += "press Down\n";
  return s + "press Enter\n";
}

// The sibling's types 1 to 24, each with the designer's type and the .BI
// member it gets; StorLen as the packed value takes it.
struct TypeCase {
  int lx, vlx, storlen;
  const char* member;
};
const TypeCase kTypes[] = {
    {1, 1, 10, "STRING * 10"}, {2, 3, 10, "STRING * 10"}, {3, 8, 2, "INTEGER"},   {4, 10, 4, "SINGLE"},
    {5, 11, 8, "DOUBLE"},      {6, 13, 2, "INTEGER"},     {7, 15, 10, "STRING * 10"}, {8, 17, 9, "STRING * 9"},
    {9, 16, 9, "STRING * 9"},  {10, 12, 8, "DOUBLE"},     {11, 18, 6, "STRING * 6"},  {12, 12, 8, "DOUBLE"},
    {13, 19, 10, "STRING * 10"}, {14, 7, 1, "STRING * 1"}, {15, 15, 10, "STRING * 10"}, {16, 4, 6, "STRING * 6"},
    {17, 5, 10, "STRING * 10"}, {18, 9, 4, "LONG"},       {19, 14, 2, "INTEGER"},     {20, 16, 9, "STRING * 9"},
    {21, 21, 0, nullptr},      {22, 19, 10, "STRING * 10"}, {23, 2, 10, "STRING * 10"}, {24, 21, 0, nullptr},
};

// Where the two push buttons stand (text cells) and the text under them.
struct Button {
  int row, lcol, rcol;
  std::string text;
};
const Button kQuit{1, 60, 69, "[ Quit ]  "};      // on the first row: pixel row 0
const Button kSubmit{20, 10, 19, "[ Submit ]"};

class Lx2Vlx : public VlxRun {
 protected:
  // before runs on the fresh machine, before LX2VLX starts.
  int RunLx(const std::string& script, const std::function<void()>& before = {}) {
    pc::Reset(config_);
    if (before) before();
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::ParseScript(script, "lx2vlx", s, error)) << error;
    pc::StartScript(s);
    pc::AddProgramRegistrar(RegisterSuite);
    pc::RegisterPrograms();
    try {
      return pc::dos::Exec("LX2VLX", "");
    } catch (const pc::MachineStop& stop) {
      return 100 + stop.status;
    }
  }
  // A full 25-row screen: sample cells with the buttons' texts in them.
  std::vector<uint16_t> ScreenCells(int seed) {
    Rect r{1, 1, 25, 80};
    std::vector<uint16_t> cells = lxtest::SampleCells(r, seed);
    for (const Button& b : {kQuit, kSubmit})
      for (size_t i = 0; i < b.text.size(); ++i)
        cells[size_t(b.row - 1) * 80 + size_t(b.lcol - 1) + i] = Cell(uint8_t(b.text[i]), 0x70);
    return cells;
  }
  // The sibling's form: every type, the buttons where the screen has them.
  void WriteForm(const std::string& name) {
    std::vector<formrt::FieldInfoG> fields;
    std::vector<std::string> help, formula;
    for (const TypeCase& t : kTypes) {
      formrt::FieldInfoG f = Field(t.lx, t.lx + 1, 30, 39, t.storlen, "F" + std::to_string(t.lx));
      if (t.lx == 21) f = Field(21, kQuit.row, kQuit.lcol, kQuit.rcol, 0, "QUIT");
      if (t.lx == 24) f = Field(24, kSubmit.row, kSubmit.lcol, kSubmit.rcol, 0, "SUBMIT");
      fields.push_back(f);
      help.push_back("Help for " + std::to_string(t.lx));
      formula.push_back(t.lx == 16 ? "f3*2" : "");
    }
    Write(dir_ / "c" / name, FormBytes(fields, Section('H', help) + Section('C', formula)));
  }
  formrt::FieldInfoG Stored(const std::string& frm, int i) {
    return formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(frm.data()) + size_t(i) * 66);
  }
  // The PCX decoded into a fresh screen of this machine (BIOS mode 12h or 10h).
  void ShowPcx(const std::string& name, uint16_t bios_mode = 0x12) {
    pc::Regs r;
    r.ax = bios_mode;
    pc::Int(0x10, r);
    std::string header(routines::kPcxHeaderStrBytes, '\0');
    ASSERT_TRUE(routines::OpenPcxFile("C:\\" + name, header));
    routines::SetPcxOrigin(0, 1);
    routines::DecodePcxToPage(0);
  }
  // The text cells of a shot of the text screen (rows of 80 words).
  std::string ShotText(const std::string& shot) {
    pc::RawDump d = Shot(shot);
    std::string s;
    for (size_t i = 0; i + 1 < d.data.size(); i += 2) s += char(d.data[i]);
    return s;
  }
};

// Every pixel of a cell of the repainted screen: the glyph's ink in the
// cell's foreground, the rest in its background (the blink bit bright).
void ExpectCellPainted(uint16_t cell, int row, int col, int height, const std::string& what) {
  const uint8_t* font = pc::RomFont(height);
  int fg = (cell >> 8) & 15, bg = (cell >> 12) & 15;
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int b = 0; b < 8; ++b) {
      bool ink = (font[(cell & 0xFF) * height + y] >> (7 - b)) & 1;
      wrong += routines::GetPixelColor(int16_t((col - 1) * 8 + b), int16_t((row - 1) * height + y)) != (ink ? fg : bg);
    }
  EXPECT_EQ(wrong, 0) << what << " cell " << row << "," << col;
}

TEST_F(Lx2Vlx, AScreenFileWithAFormOfEveryTypeBecomesTheDesignersThreeFiles) {
  const std::vector<uint16_t> cells = ScreenCells(0);
  Write(dir_ / "c" / "CUST.SCR", lxtest::ScrFile(0, 25, lxtest::Pack({1, 1, 25, 80}, cells)));
  WriteForm("CUST.FRM");
  // The 25-line option is chosen in advance; two Downs take the 30-line VGA mode.
  EXPECT_EQ(RunLx(Names("cust.scr", "", "NewCust") + Mode(2) + "shot done\npress Esc\n"), 0);

  // The completion box over the repainted screen.
  pc::RawDump done = Shot("done");
  auto planes = screentext::FromDump(done);
  EXPECT_EQ(screentext::TextAt(planes, 4 * 16, 19, 44, 0, 16), "CUST has been converted to graphics mode!   ");
  EXPECT_EQ(screentext::TextAt(planes, 5 * 16, 12, 59, 0, 16),
            "Press Escape to end, any other key to continue conversions.");
  EXPECT_NE(screentext::TextAt(planes, 3 * 16, 9, 64, 0, 16).find("Conversion Complete"), std::string::npos);

  // The screen file: the designer's mode bytes, and the text cells repainted.
  const std::string pcx = Read(dir_ / "c" / "NEWCUST.PCX");
  ASSERT_GT(pcx.size(), 128u);
  EXPECT_EQ(uint8_t(pcx[84]), 8);
  EXPECT_EQ(uint8_t(pcx[85]), 30);
  EXPECT_EQ(std::string(pcx.data() + 86, 4), std::string(4, '\0'));
  ShowPcx("NEWCUST.PCX");
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      bool on_button = false;
      for (const Button& b : {kQuit, kSubmit})
        on_button |= row == b.row && col >= b.lcol && col <= b.rcol;
      if (!on_button) ExpectCellPainted(cells[size_t(row - 1) * 80 + size_t(col - 1)], row, col, 16, "screen");
    }
  EXPECT_EQ(routines::GetPixelColor(0, 25 * 16), 0);   // below the screen's 25 rows

  // The form definition: header, the types mapped, the buttons in pixels.
  const std::string frm = Read(dir_ / "c" / "NEWCUST.FRM");
  ASSERT_GE(frm.size(), 25u * 66);
  formrt::FieldInfoG header = Stored(frm, 0);
  EXPECT_EQ(header.Fields, 24);
  EXPECT_EQ(header.Indexed, 16);
  EXPECT_EQ(header.Row, 0);
  EXPECT_EQ(header.LCol, 0);
  int record = 0, fields_at = 1;
  for (size_t i = 0; i < std::size(kTypes); ++i) {
    const TypeCase& t = kTypes[i];
    formrt::FieldInfoG f = Stored(frm, int(i) + 1);
    EXPECT_EQ(f.FType, t.vlx) << "sibling type " << t.lx;
    EXPECT_EQ(f.Fields, fields_at) << t.lx;
    fields_at += t.storlen;
    record += t.storlen;
    if (t.vlx != formrt::kButton) {
      EXPECT_EQ(f.Row, t.lx + 1);
      EXPECT_EQ(f.Value, cells[size_t(t.lx) * 80 + 29] >> 8 & 15) << "colour of field " << t.lx;
    }
  }
  EXPECT_EQ(header.StorLen, record);
  const struct {
    int index;
    const Button& b;
  } buttons[] = {{20, kQuit}, {23, kSubmit}};
  for (const auto& [index, b] : buttons) {
    formrt::FieldInfoG f = Stored(frm, index + 1);
    EXPECT_EQ(f.Row, (b.row - 1) * 16);
    EXPECT_EQ(f.ScratchI, b.row * 16 - 1);
    EXPECT_EQ(f.LCol, 8 * (b.lcol - 1));
    EXPECT_EQ(f.RCol, 8 * b.rcol - 1);
    EXPECT_EQ(f.Value, f.ScratchI);
    // A 3-D panel: black outline, white bevel, dark bands, grey face; the
    // caption in black on it.
    EXPECT_EQ(routines::GetPixelColor(f.LCol, f.Row), 0);
    EXPECT_EQ(routines::GetPixelColor(f.RCol, f.ScratchI), 0);
    EXPECT_EQ(routines::GetPixelColor(int16_t(f.LCol + 1), int16_t(f.Row + 8)), 15);
    EXPECT_EQ(routines::GetPixelColor(int16_t(f.LCol + 20), int16_t(f.Row + 1)), 15);
    EXPECT_EQ(routines::GetPixelColor(int16_t(f.RCol - 2), int16_t(f.Row + 8)), 8);
    EXPECT_EQ(routines::GetPixelColor(int16_t(f.RCol - 1), int16_t(f.ScratchI - 1)), 8);
    // The caption (one cell less than the field) in black over the face,
    // between the bevel rows: ink where the glyph has it, nowhere else.
    const uint8_t* font = pc::RomFont(16);
    int wrong = 0;
    for (int i = 0; i < b.rcol - b.lcol; ++i)
      for (int y = 3; y < 13; ++y)
        for (int x = (i == 0 ? 3 : 0); x < 8; ++x) {
          bool ink = (font[uint8_t(b.text[size_t(i)]) * 16 + y] >> (7 - x)) & 1;
          int px = routines::GetPixelColor(int16_t(f.LCol + 8 * i + x), int16_t(f.Row + y));
          wrong += ink ? px != 0 : px == 0;
        }
    EXPECT_EQ(wrong, 0) << b.text;
  }
  // The sections: formulas in capitals, then the help texts.
  size_t sections = 25 * 66;
  ASSERT_GT(frm.size(), sections);
  EXPECT_EQ(frm[sections], 'C');
  EXPECT_NE(frm.find("F3*2\r\n"), std::string::npos);
  EXPECT_NE(frm.find("HHelp for 1\r\nHelp for 2\r\n"), std::string::npos);

  // The record declaration: every member of the packed record, buttons none.
  std::string bi = "TYPE NewCust\r\n";
  for (const TypeCase& t : kTypes) {
    if (!t.member) continue;
    std::string name = "F" + std::to_string(t.lx);
    name.resize(8, ' ');
    bi += "    " + name + " AS " + t.member + "\r\n";
  }
  EXPECT_EQ(Read(dir_ / "c" / "NEWCUST.BI"), bi + "END TYPE\r\n");

  // VLX opens it in its own VGA mode: the same pixels and the same fields.
  std::vector<int> expected(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) expected[size_t(y * 640 + x)] = routines::GetPixelColor(int16_t(x), int16_t(y));
  const std::string open = kClosePalette + "down Alt\npress F\nup Alt\npress O\n"
                           "type \"NEWCUST.PCX\"\npress Enter\nmove 632 470\nshot opened\n"
                           "down Alt\npress F\nup Alt\npress X\n";
  Run(open);
  pc::RawDump opened = Shot("opened");
  ASSERT_EQ(opened.height, 480);
  auto vlx = screentext::FromDump(opened);
  int differ = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differ += screentext::Pixel(vlx, x, y) != expected[size_t(y * 640 + x)];
  EXPECT_EQ(differ, 0);
  ASSERT_GE(designer::Fld.size(), 25u);
  EXPECT_EQ(designer::Fld[0].Fields, 24);
  for (int i = 1; i <= 24; ++i) {
    formrt::FieldInfoG f = Stored(frm, i);
    EXPECT_EQ(designer::Fld[size_t(i)].FType, f.FType) << i;
    EXPECT_EQ(designer::Fld[size_t(i)].Row, f.Row) << i;
    EXPECT_EQ(designer::Fld[size_t(i)].RCol, f.RCol) << i;
    EXPECT_EQ(designer::Fld[size_t(i)].FldName, f.FldName) << i;
  }
}

TEST_F(Lx2Vlx, AScreenOfALibraryIsFoundByFormNameAndItsFormBesideTheLibrary) {
  Rect r{1, 1, 25, 80};
  std::vector<uint16_t> first = lxtest::SampleCells(r, 1), wanted = ScreenCells(2), last = lxtest::SampleCells(r, 4);
  Write(dir_ / "c" / "LIB.LXL", lxtest::LxlFile({{"MAIN", 0, 25, lxtest::Pack(r, first)},
                                                  {"ORDERS", 3, 25, lxtest::Pack(r, wanted)},
                                                  {"LAST", 0, 25, lxtest::Pack(r, last)}}));
  WriteForm("ORDERS.FRM");
  // FormName as typed with an extension: the part before the "." counts.
  EXPECT_EQ(RunLx(Names("LIB.LXL", "orders.xyz", "OUT") + Mode(0) + "shot done\npress Esc\n"), 0);
  const std::string pcx = Read(dir_ / "c" / "OUT.PCX");
  ASSERT_GT(pcx.size(), 128u);
  EXPECT_EQ(uint8_t(pcx[84]), 5);   // EGA, chosen in advance for 25 rows
  EXPECT_EQ(uint8_t(pcx[85]), 25);
  pc::RawDump done = Shot("done");
  EXPECT_EQ(screentext::TextAt(screentext::FromDump(done), 4 * 14, 19, 43, 0, 14),
            "ORDERS has been converted to graphics mode!");
  // The screen shown and repainted is ORDERS (EGA: 14-pixel cells).
  ShowPcx("OUT.PCX", 0x10);
  for (int row : {2, 12, 25})
    for (int col : {1, 40, 80}) ExpectCellPainted(wanted[size_t(row - 1) * 80 + size_t(col - 1)], row, col, 14, "ORDERS");
  const std::string frm = Read(dir_ / "c" / "OUT.FRM");
  ASSERT_GE(frm.size(), 66u);
  EXPECT_EQ(Stored(frm, 0).Fields, 24);
  EXPECT_EQ(Stored(frm, 0).Indexed, 14);
  EXPECT_EQ(Stored(frm, 24).ScratchI, kSubmit.row * 14 - 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "c" / "OUT.BI"));
}

TEST_F(Lx2Vlx, NamesItCannotUseGiveTheirMessagesAndNothingIsWritten) {
  Rect r{3, 5, 10, 60};
  Write(dir_ / "c" / "LIB.LXL", lxtest::LxlFile({{"MAIN", 0, 25, lxtest::Pack(r, lxtest::SampleCells(r))}}));
  Write(dir_ / "c" / "BAD.LXL", lxtest::Bsave(std::string(40, '\x05')));
  Write(dir_ / "c" / "BIG.SCR", lxtest::ScrFile(0, 50, lxtest::Pack({1, 1, 48, 80}, lxtest::SampleCells({1, 1, 48, 80}))));
  Write(dir_ / "c" / "JUNK.SCR", lxtest::Bsave(std::string(20, '\x33')));
  Write(dir_ / "c" / "MAIN.FRM", "\x01");
  Write(dir_ / "c" / "SMALL.SCR", lxtest::ScrFile(0, 25, lxtest::Pack(r, lxtest::SampleCells(r))));
  config_.adapter = pc::Adapter::Cga;   // 25 rows at most
  const struct {
    const char* source;
    const char* form;
    const char* dest;
    const char* message;
  } table[] = {
      {"CUST.TXT", "", "NEW", "The source file spec is incomplete or incorrect."},
      {"CUST", "", "NEW", "The source file spec is incomplete or incorrect."},
      {".SCR", "", "NEW", "The source file spec is incomplete or incorrect."},
      {"CUST.SCR", "", "", "The destination file spec is incomplete or incorrect."},
      {"LIB.LXL", "", "NEW", "FormName must be specified for .LXL files."},
      {"NONE.LXL", "MAIN", "NEW", "`C:\\NONE.LXL' not found."},
      {"BAD.LXL", "MAIN", "NEW", "`C:\\BAD.LXL' is not a Lumatext compatible library."},
      {"LIB.LXL", "ORDERS", "NEW", "`ORDERS' is not in the library."},
      {"NONE.SCR", "", "NEW", "Can't find NONE.SCR"},
      {"BIG.SCR", "", "NEW", "Screen cannot fit on this monitor."},
      {"JUNK.SCR", "", "NEW", "JUNK.SCR is not a compatible screen."},
      {"LIB.LXL", "MAIN", "NEW", "`C:\\MAIN.FRM' is not a Lumatext form definition."},
      {"SMALL.SCR", "", "NEW", "This graphics mode is not available on this monitor."},
  };
  for (const auto& row : table) {
    // The last one gets as far as the mode dialog, which the CGA cannot follow.
    std::string script = Names(row.source, row.form, row.dest) + (std::string(row.source) == "SMALL.SCR" ? Mode(0) : "") +
                         "shot error\npress Enter\npress Esc\n";
    EXPECT_EQ(RunLx(script), 0) << row.source;
    std::string text = ShotText("error");
    EXPECT_NE(text.find(row.message), std::string::npos) << row.source << ": " << row.message;
    EXPECT_NE(text.find(" Error "), std::string::npos) << row.source;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c" / "NEW.PCX")) << row.source;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c" / "NEW.FRM")) << row.source;
  }
}

TEST_F(Lx2Vlx, TheOverwriteQuestionGuardsTheLumatextFormThatIsRead) {
  Rect r{1, 1, 25, 80};
  Write(dir_ / "c" / "CUST.SCR", lxtest::ScrFile(0, 25, lxtest::Pack(r, ScreenCells(0))));
  Write(dir_ / "c" / "LIB.LXL", lxtest::LxlFile({{"ORDERS", 0, 25, lxtest::Pack(r, ScreenCells(1))}}));
  WriteForm("CUST.FRM");
  WriteForm("ORDERS.FRM");
  const std::string cust = Read(dir_ / "c" / "CUST.FRM"), orders = Read(dir_ / "c" / "ORDERS.FRM");
  const struct {
    const char* source;
    const char* form;
    const char* dest;
    bool asks;
  } table[] = {
      {"CUST.SCR", "", "c:cust.xyz", true},
      {"LIB.LXL", "ORDERS", "ORDERS", true},   // the form read is ORDERS.FRM beside the library
      {"LIB.LXL", "ORDERS", "LIB", false},     // nothing of the library's name is overwritten
  };
  for (const auto& row : table) {
    std::filesystem::remove(dir_ / "c" / "LIB.FRM");
    // Esc answers the question (and then closes the names dialog), or ends
    // the program at the completion box.
    std::string script = Names(row.source, row.form, row.dest) + "shot asked\n";
    script += row.asks ? std::string("press Esc\npress Esc\n") : Mode(0) + "press Esc\n";
    EXPECT_EQ(RunLx(script), 0) << row.dest;
    std::string text = ShotText("asked");
    EXPECT_EQ(text.find("This will overwrite your existing Lumatext .FRM file.") != std::string::npos, row.asks)
        << row.dest;
    if (row.asks) {
      EXPECT_NE(text.find("Continue anyway?"), std::string::npos);
    }
    // Cancel keeps the Lumatext form; the conversion that was not asked about ran.
    EXPECT_EQ(Read(dir_ / "c" / "CUST.FRM"), cust);
    EXPECT_EQ(Read(dir_ / "c" / "ORDERS.FRM"), orders);
    EXPECT_EQ(std::filesystem::exists(dir_ / "c" / "LIB.FRM"), !row.asks) << row.dest;
  }
}

// The mode chosen in advance for the screen's rows: its own line count where
// the display has it, 50 rows in 43 lines on an EGA and in 60 on a VGA, and
// a count of its own in the first mode that holds it.
TEST_F(Lx2Vlx, TheModeChosenInAdvanceHoldsTheScreensRows) {
  const struct {
    pc::Adapter adapter;
    int rows, bottom;
    int code, lines, cell;
  } table[] = {
      {pc::Adapter::Vga, 50, 50, 8, 60, 8}, {pc::Adapter::Vga, 25, 25, 5, 25, 14},
      {pc::Adapter::Vga, 43, 43, 5, 43, 8}, {pc::Adapter::Vga, 30, 30, 8, 30, 16},
      {pc::Adapter::Ega, 50, 40, 5, 43, 8}, {pc::Adapter::Ega, 30, 30, 5, 43, 8},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << row.rows << " rows, expected " << row.lines << " lines");
    config_.adapter = row.adapter;
    Rect r{1, 1, row.bottom, 80};
    std::vector<uint16_t> cells = lxtest::SampleCells(r, row.rows);
    Write(dir_ / "c" / "TALL.SCR", lxtest::ScrFile(0, uint8_t(row.rows), lxtest::Pack(r, cells)));
    std::filesystem::remove(dir_ / "c" / "TALL2.PCX");
    EXPECT_EQ(RunLx(Names("TALL.SCR", "", "TALL2") + Mode(0) + "press Esc\n"), 0);
    const std::string pcx = Read(dir_ / "c" / "TALL2.PCX");
    ASSERT_GT(pcx.size(), 128u);
    EXPECT_EQ(uint8_t(pcx[84]), row.code);
    EXPECT_EQ(uint8_t(pcx[85]), row.lines);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c" / "TALL2.FRM"));   // no form beside the screen
    // The picture in the mode's own height, its cells in the mode's cell height.
    ShowPcx("TALL2.PCX", row.code == 8 ? 0x12 : 0x10);
    const int last = std::min(row.bottom, row.lines);
    for (int rr : {1, last / 2, last})
      for (int col : {1, 41, 80})
        ExpectCellPainted(cells[size_t(rr - 1) * 80 + size_t(col - 1)], rr, col, row.cell, "tall");
  }
}

TEST_F(Lx2Vlx, AFailedSaveIsReportedAndTheNextConversionCompletes) {
  Rect r{1, 1, 25, 80};
  Write(dir_ / "c" / "CUST.SCR", lxtest::ScrFile(0, 25, lxtest::Pack(r, ScreenCells(0))));
  WriteForm("CUST.FRM");
  std::filesystem::create_directory(dir_ / "c" / "NEW.FRM");   // nothing can take its name
  std::string script = Names("CUST.SCR", "", "NEW") + Mode(0) + "shot failed\npress Enter\n";
  // The names come back as they were: the destination is typed over.
  script += "press Tab\npress Tab\npress End\ntype \"2\"\npress Enter\n" + Mode(0) +
            "shot done\npress Esc\n";
  EXPECT_EQ(RunLx(script), 0);
  EXPECT_NE(ShotText("failed").find(" saving the C:\\NEW.FRM"), std::string::npos);
  EXPECT_EQ(screentext::TextAt(screentext::FromDump(Shot("done")), 4 * 14, 19, 41, 0, 14),
            "CUST has been converted to graphics mode!");
  EXPECT_GE(Read(dir_ / "c" / "NEW2.FRM").size(), 25u * 66);
  // Nothing of the failed pass is left: no screen, no record declaration, no
  // temporary file.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "c")) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"CUST.FRM", "CUST.SCR", "NEW.FRM", "NEW2.BI", "NEW2.FRM", "NEW2.PCX"}));
}

TEST_F(Lx2Vlx, AHerculesCardAloneIsRefusedAtTheStart) {
  config_.adapter = pc::Adapter::Hercules;
  EXPECT_EQ(RunLx("shot refused\npress Enter\n"), 0);
  std::string text = ShotText("refused");
  EXPECT_NE(text.find("This program will not run on a Hercules monitor!"), std::string::npos);
  EXPECT_NE(text.find("Press any key to end."), std::string::npos);
}

TEST_F(Lx2Vlx, TheNamesComeBackAndTheStartingColoursAreThereAtTheEnd) {
  Rect r{3, 5, 10, 60};
  Write(dir_ / "c" / "LIB.LXL", lxtest::LxlFile({{"MAIN", 0, 25, lxtest::Pack(r, lxtest::SampleCells(r))}}));
  const struct {
    const char* source;
    bool form_kept;
  } table[] = {{"LIB.LXL", true}, {"NONE.SCR", false}};
  for (const auto& row : table) {
    // The screen at the start: yellow on blue at the cursor.
    auto colours = [] {
      pc::Regs m;
      m.ax = 0x03;
      pc::Int(0x10, m);
      pc::Poke(0xB800, 1, 0x1E);
    };
    std::string script = Names(row.source, "NOPE", "OUT") + "press Enter\nshot again\npress Esc\n";
    EXPECT_EQ(RunLx(script, colours), 0) << row.source;
    // The second pass offers the names of the first; FormName only when that
    // pass took one.
    std::string again = ShotText("again");
    EXPECT_NE(again.find(row.source), std::string::npos) << row.source;
    EXPECT_NE(again.find("OUT"), std::string::npos) << row.source;
    EXPECT_EQ(again.find("NOPE") != std::string::npos, row.form_kept) << row.source;
    // The end clears the text screen in the colours found at the start.
    EXPECT_EQ(pc::Peek(0xB800, 0), ' ');
    EXPECT_EQ(pc::Peek(0xB800, 1), 0x1E);
    EXPECT_EQ(pc::Peek(0xB800, 2 * (24 * 80 + 79) + 1), 0x1E);
  }
}

}  // namespace
