// Whole runs of VBDOSVLX, headless: a VB-DOS form written here from the
// grammar and the real forms of vbdosvlx_samples converted through the
// program's dialogs, the files it writes checked against the records, header
// bytes and declaration the form calls for, and each result opened in VLX,
// which must show the same pixels and fields. The conversation's refusals
// (no such file, fast-load format, an empty name, a file to overwrite, a
// form too big, duplicated names) each once.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "designer/screen_text.h"
#include "designer/state.h"
#include "formrt/fields.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "scenarios/vlx_fixture.h"

namespace {

namespace fs = std::filesystem;
using formrt::FieldInfoG;

// __FILE__ ties the samples to the source tree, so they are found beside this file as long as the
// path the compiler was given still resolves when the test runs.
const fs::path kSamples = fs::path(__FILE__).parent_path() / "vbdosvlx_samples";

// The options dialog has the focus in the VB-DOS name; Tab goes to the VLX
// name (typed over "New.FRM"), then to the four check boxes.
std::string Options(const std::string& vb, const std::string& vlx, bool text_look = false) {
  // The names go between quotes, so blanks count as typed text; the empty-name case depends on
  // that.
  std::string s = "type \"" + vb + "\"\npress Tab\ntype \"" + vlx + "\"\n";
  // From the VLX name, two Tabs reach the second of the four check boxes, and Space ticks it.
  if (text_look) s += "press Tab\npress Tab\npress Space\n";
  return s + "press Enter\n";
}
// The mode dialog with its option chosen in advance, the painted form shot,
// a key for the next pass and Esc in its options dialog to end.
const std::string kAcceptMode = "press Enter\n";
// The shot has to come before Space, because the next pass replaces the painted form with the
// options dialog again.
const std::string kDone = "shot painted\npress Space\npress Esc\n";

// VLX opens NAME.PCX (saying Ok to a change of mode when asked) and shows it.
std::string VlxOpens(const std::string& name, bool change_mode) {
  // The palette that VLX opens at its start has to be closed before the menu keys. Alt is held
  // down around F, and O then picks from the opened menu.
  std::string s = kClosePalette + "down Alt\npress F\nup Alt\npress O\ntype \"" + name + "\"\npress Enter\n";
  if (change_mode) s += "press Enter\n";
  // Column 632 is to the right of the areas compared for the fixture (up to 590) and for the
  // windowed samples (up to 622).
  return s + "move 632 8\nshot opened\n" + kExitDiscarding;
}

// One block of properties, VB-DOS's 12-character padding before " = ".
std::string Block(const std::string& kind, const std::string& name, int level,
                  std::initializer_list<std::pair<std::string, std::string>> props, const std::string& inner = "") {
  // Tabs give the nesting: a block at level 1 has one tab before BEGIN and END, and two before its
  // properties.
  std::string s = std::string(size_t(level), '\t') + "BEGIN " + kind + " " + name + "\r\n";
  for (const auto& [k, v] : props) {
    std::string key = k;
    // "Top" gets nine blanks. resize would also cut a longer key, but the longest used here, such
    // as BorderStyle, have 11 characters.
    key.resize(12, ' ');
    s += std::string(size_t(level + 1), '\t') + key + " = " + v + "\r\n";
  }
  // inner is text already built by Block one level deeper; placing it before END is what makes
  // those controls children of this one.
  return s + inner + std::string(size_t(level), '\t') + "END\r\n";
}

// A form of every kind of control: at row 3, column 5, 70 x 26 cells, so the
// 30-line VGA mode is chosen in advance.
std::string FixtureForm() {
  // Some positions are left out on purpose. txtCode has no Top and optWork no Left, and the tests
  // expect both where Char(1) would put them: txtCode on row 5 beside txtName, optWork in column
  // 39 under optHome. lstItems has no Width and is expected 20 cells wide.
  std::string controls =
      Block("TextBox", "txtName", 1,
            {{"BackColor", "QBColor(15)"}, {"BorderStyle", "1"}, {"ForeColor", "QBColor(1)"}, {"Height", "Char(1)"},
             {"Left", "Char(12)"}, {"MultiLine", "0"}, {"TabIndex", "0"}, {"Top", "Char(1)"}, {"Width", "Char(24)"}}) +
      Block("TextBox", "txtCode", 1,
            {{"BorderStyle", "0"}, {"Left", "Char(40)"}, {"TabIndex", "1"}, {"Width", "Char(10)"}}) +
      Block("Label", "lblName", 1,
            {{"Alignment", "1"}, {"BackColor", "QBColor(7)"}, {"Caption", "\"Name:\""}, {"ForeColor", "QBColor(0)"},
             {"Left", "Char(1)"}, {"Width", "Char(10)"}}) +
      Block("CheckBox", "chkMember", 1,
            {{"Caption", "\"&Member\""}, {"Left", "Char(1)"}, {"TabIndex", "2"}, {"Top", "Char(3)"}, {"Width", "Char(14)"}}) +
      Block("Frame", "fraKind", 1,
            {{"Caption", "\"Kind\""}, {"Height", "Char(6)"}, {"Left", "Char(30)"}, {"Top", "Char(3)"}, {"Width", "Char(24)"}},
            Block("OptionButton", "optHome", 2,
                  {{"Caption", "\"Home\""}, {"Height", "Char(1)"}, {"Left", "Char(1)"}, {"TabIndex", "3"},
                   {"Top", "Char(1)"}, {"Width", "Char(12)"}}) +
                Block("OptionButton", "optWork", 2, {{"Caption", "\"Work\""}, {"TabIndex", "4"}, {"Top", "Char(3)"}})) +
      Block("ComboBox", "cboCity", 1,
            {{"BackColor", "QBColor(15)"}, {"Left", "Char(1)"}, {"TabIndex", "5"}, {"Top", "Char(6)"}, {"Width", "Char(20)"}}) +
      Block("ListBox", "lstItems", 1, {{"Height", "Char(8)"}, {"TabIndex", "6"}, {"Top", "Char(8)"}}) +
      Block("HScrollBar", "hsbLevel", 1,
            {{"Height", "Char(1)"}, {"LargeChange", "10"}, {"Left", "Char(30)"}, {"Max", "100"}, {"Min", "0"},
             {"SmallChange", "1"}, {"TabIndex", "7"}, {"Top", "Char(12)"}, {"Width", "Char(30)"}}) +
      Block("VScrollBar", "vsbSpeed", 1,
            {{"Height", "Char(8)"}, {"Left", "Char(66)"}, {"Max", "5"}, {"Min", "5"}, {"TabIndex", "8"},
             {"Top", "Char(1)"}, {"Width", "Char(1)"}}) +
      Block("TextBox", "txtNotes", 1,
            {{"BorderStyle", "1"}, {"Height", "Char(5)"}, {"Left", "Char(1)"}, {"MultiLine", "-1"}, {"TabIndex", "9"},
             {"Top", "Char(18)"}, {"Width", "Char(40)"}}) +
      Block("CommandButton", "cmdOK", 1,
            {{"BackColor", "QBColor(7)"}, {"Caption", "\"&OK\""}, {"Height", "Char(3)"}, {"Left", "Char(50)"},
             {"TabIndex", "10"}, {"Top", "Char(20)"}, {"Width", "Char(12)"}}) +
      Block("Label", "lblNote", 1,
            {{"Alignment", "2"}, {"BorderStyle", "1"}, {"Caption", "\"Centred text\""}, {"Height", "Char(3)"},
             {"Left", "Char(30)"}, {"Top", "Char(14)"}, {"Width", "Char(20)"}}) +
      Block("Timer", "tmrClock", 1, {{"Left", "Char(60)"}, {"Top", "Char(22)"}});
  // Left and Top count from 0, so Char(4) and Char(2) mean column 5 and row 3 on the screen.
  std::string form = Block("Form", "frmCust", 0,
                           {{"BackColor", "QBColor(7)"}, {"BorderStyle", "2"}, {"Caption", "\"Customer\""},
                            {"ForeColor", "QBColor(0)"}, {"Height", "Char(26)"}, {"Left", "Char(4)"}, {"Top", "Char(2)"},
                            {"Width", "Char(70)"}},
                           controls);
  // The procedure after the form holds an END line of its own, indented by one tab just like the
  // END of a level 1 control.
  return "Version 1.00\r\n" + form + "SUB cmdOK_Click ()\r\n\tEND\r\nEND SUB\r\n";
}

// The expected values of one field record. Text, check, option and combo fields give row, lcol and
// rcol in character cells counted from 1; mouse areas, buttons and scroll bars give pixels. For
// mouse areas and buttons scratch is the bottom pixel row, and for a multi-line text its last text
// row: 25 for txtNotes, which starts at 23.
struct Want {
  int16_t type;
  const char* name;
  int16_t row, lcol, rcol, storlen, scratch;
};

// Adds the converter to the VLX fixture. RunVb leaves its files in the directory that serves as
// drive C, and ExpectVlxShowsIt then runs VLX over the same directory, so a conversion has to come
// first in a test.
class VbdosRun : public VlxRun {
 protected:
  // Runs VBDOSVLX under a key script and returns its exit status.
  int RunVb(const std::string& script, const std::function<void()>& before = {}) {
    pc::Reset(config_);
    // Called after Reset, so that what it sets up, such as a full drive, applies to the fresh
    // machine the program is about to use.
    if (before) before();
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::ParseScript(script, "vbdosvlx", s, error)) << error;
    pc::StartScript(s);
    pc::AddProgramRegistrar(RegisterSuite);
    pc::RegisterPrograms();
    try {
      return pc::dos::Exec("VBDOSVLX", "");
    } catch (const pc::MachineStop& stop) {
      // A machine stopped from outside the program throws instead of returning; a stop with status
      // 0 gives 100, so it can't pass for a normal exit.
      return 100 + stop.status;
    }
  }
  fs::path C(const std::string& name) { return dir_ / "c" / name; }
  // Cuts a .FRM file into its fixed-size records. Element 0 describes the form as a whole and the
  // fields follow from 1; a tail shorter than a record is dropped.
  std::vector<FieldInfoG> Records(const std::string& name) {
    std::string frm = Read(C(name));
    std::vector<FieldInfoG> out;
    for (size_t at = 0; at + formrt::kFieldInfoSize <= frm.size(); at += formrt::kFieldInfoSize)
      out.push_back(formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(frm.data()) + at));
    return out;
  }
  void ExpectRecords(const std::vector<FieldInfoG>& got, const std::vector<Want>& want) {
    // A failed ASSERT leaves only this helper, and the calling test goes on, so a caller that
    // indexes the records afterwards has to check their number itself.
    ASSERT_EQ(got.size(), want.size() + 1);
    EXPECT_EQ(got[0].Fields, int16_t(want.size()));
    // Fields is the 1-based position of a field in the form's joined data: in the fixture txtName
    // is at 1, txtCode at 1 + 23 = 24 and chkMembe at 24 + 10 = 34.
    int at = 1;
    for (size_t i = 0; i < want.size(); ++i) {
      const FieldInfoG& r = got[i + 1];
      const Want& w = want[i];
      SCOPED_TRACE(std::string("record ") + std::to_string(i + 1) + " " + w.name);
      EXPECT_EQ(r.FType, w.type);
      std::string name = w.name;
      // Names are stored as eight characters: "optHome" gains one blank, and the empty name of a
      // mouse area becomes eight blanks.
      name.resize(8, ' ');
      EXPECT_EQ(r.FldName, name);
      EXPECT_EQ(r.Row, w.row);
      EXPECT_EQ(r.LCol, w.lcol);
      EXPECT_EQ(r.RCol, w.rcol);
      EXPECT_EQ(r.StorLen, w.storlen);
      EXPECT_EQ(r.ScratchI, w.scratch);
      EXPECT_EQ(r.Fields, at);
      // Steps by the length found in the file, not the expected one, so a wrong length is reported
      // once and doesn't fail the positions after it.
      at += r.StorLen;
    }
  }
  // The first difference of two shots inside the rectangle, "" for none.
  std::string Differs(const pc::RawDump& a, const pc::RawDump& b, int x1, int y1, int x2, int y2) {
    // Goes row by row with both corners included. The result names the position and both colours,
    // so a failed comparison with "" prints where to look.
    auto pa = screentext::FromDump(a), pb = screentext::FromDump(b);
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (screentext::Pixel(pa, x, y) != screentext::Pixel(pb, x, y))
          return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(screentext::Pixel(pa, x, y)) +
                 " and " + std::to_string(screentext::Pixel(pb, x, y));
    return "";
  }
  // VLX opens the conversion: the same pixels over the saved area, the same
  // records in its field array.
  void ExpectVlxShowsIt(const std::string& base, bool change_mode, int x1, int y1, int x2, int y2) {
    pc::RawDump painted = Shot("painted");
    // Read before VLX runs, so the comparison is against what the converter wrote.
    std::vector<FieldInfoG> records = Records(base + ".FRM");
    ASSERT_EQ(Run(VlxOpens(base + ".PCX", change_mode)), 0);
    pc::RawDump opened = Shot("opened");
    ASSERT_EQ(opened.height, painted.height);
    EXPECT_EQ(Differs(painted, opened, x1, y1, x2, y2), "");
    // VLX runs inside this process, so its global field array can still be read after it has
    // ended. Index 0 is the form on both sides, hence the loop from 1.
    ASSERT_EQ(designer::FieldCount, int(records.size()) - 1);
    for (size_t i = 1; i < records.size(); ++i) {
      EXPECT_EQ(designer::Fld[i].FldName, records[i].FldName) << i;
      EXPECT_EQ(designer::Fld[i].FType, records[i].FType) << i;
      EXPECT_EQ(designer::Fld[i].Row, records[i].Row) << i;
      EXPECT_EQ(designer::Fld[i].RCol, records[i].RCol) << i;
      EXPECT_EQ(designer::Fld[i].Fields, records[i].Fields) << i;
    }
  }
};

TEST_F(VbdosRun, AFormOfEveryKindOfControlBecomesItsFieldsAndOpensInVlx) {
  Write(C("CUST.FRM"), FixtureForm());
  ASSERT_EQ(RunVb(Options("CUST", "FIXTURE") + kAcceptMode + kDone), 0);
  // Row 3, column 5, 26 rows of 16 pixels: pixels 32 to 591 of rows 32 to 447.
  std::string pcx = Read(C("FIXTURE.PCX"));
  ASSERT_GT(pcx.size(), 128u);
  // The length 6 is needed because the bytes include zeros, where a plain C string would end. 1E
  // is the 30 lines of the mode, 20 00 is pixel row 32 and 05 00 is column 5, low byte first.
  EXPECT_EQ(pcx.substr(84, 6), std::string("\x08\x1E\x20\x00\x05\x00", 6));
  std::vector<FieldInfoG> recs = Records("FIXTURE.FRM");
  // Labels, the frame and the timer leave no record. Positions add up from the form's corner:
  // txtCode starts at 5 + 1 + 40 = 46 and its 10 cells end at 55. txtName's border takes a further
  // cell on both sides, so Left 12 and Width 24 give 19 to 40. The HScrollBar starts in column 5 +
  // 1 + 30 = 36, which is pixel 280, and its 30 cells end at 520.
  ExpectRecords(recs, {{formrt::kString, "txtName", 5, 19, 40, 23, 1},
                       {formrt::kString, "txtCode", 5, 46, 55, 10, 1},
                       {formrt::kLogic, "chkMembe", 7, 8, 8, 1, 0},
                       {formrt::kLogic, "optHome", 9, 39, 39, 1, 0},
                       {formrt::kLogic, "optWork", 11, 39, 39, 1, 0},
                       {formrt::kList, "cboCity", 10, 8, 24, 17, 0},
                       {formrt::kMouse, "", 191, 55, 200, 18, 288},
                       {formrt::kHScroll, "hsbLevel", 240, 280, 520, 2, 256},
                       {formrt::kVScroll, "vsbSpeed", 64, 568, 576, 2, 192},
                       {formrt::kMulti, "txtNotes", 23, 8, 45, 4, 25},
                       {formrt::kButton, "cmdOK", 376, 443, 531, 0, 407}});
  // Guards the indexing below, since a failed ASSERT inside ExpectRecords doesn't end this test.
  ASSERT_EQ(recs.size(), 12u);
  EXPECT_EQ(recs[0].Row, 32);
  EXPECT_EQ(recs[0].LCol, 5);
  // Integer division: 559 / 8 gives 69, one less than the 70 columns of the form.
  EXPECT_EQ(recs[0].RCol, (591 - 32) / 8);
  // The height in pixels: 26 rows of 16.
  EXPECT_EQ(recs[0].Decimals, 416);
  EXPECT_EQ(recs[0].Value, 8);
  EXPECT_EQ(recs[0].Indexed, 16);
  // Adds up to 79. The unnamed list area counts with its 18, and the button adds nothing.
  EXPECT_EQ(recs[0].StorLen, 23 + 10 + 1 + 1 + 1 + 17 + 18 + 2 + 2 + 4);
  // The mark that an 8-character RelFile carries: X for the check box, character 7 for an option
  // button.
  EXPECT_EQ(recs[3].RelFile, "X       ");
  EXPECT_EQ(recs[4].RelFile, "\x07       ");
  EXPECT_EQ(recs[8].HiRange, 100);
  // vsbSpeed has Min and Max both 5; the record is expected to widen this empty range to 5 to 6.
  EXPECT_EQ(recs[9].LowRange, 5);
  EXPECT_EQ(recs[9].HiRange, 6);
  EXPECT_EQ(Read(C("FIXTURE.BI")),
            "TYPE FIXTURE\r\n"
            "    txtName  AS STRING * 23\r\n"
            "    txtCode  AS STRING * 10\r\n"
            "    chkMembe AS STRING * 1\r\n"
            "    optHome  AS STRING * 1\r\n"
            "    optWork  AS STRING * 1\r\n"
            "    cboCity  AS STRING * 17\r\n"
            "    hsbLevel AS INTEGER\r\n"
            "    vsbSpeed AS INTEGER\r\n"
            "    txtNotes AS STRING * 4\r\n"
            "END TYPE\r\n");
  // What the screen shows: the title, the captions, the frame's caption.
  pc::RawDump shot = Shot("painted");
  auto planes = screentext::FromDump(shot);
  // Arguments are the top pixel row, the column counted from 1, the length, the colour and the
  // character height; row 3 of the screen starts at pixel 2 * 16 = 32.
  EXPECT_EQ(screentext::TextAt(planes, 32, 35, 8, 15, 16), "Customer");
  EXPECT_EQ(screentext::TextAt(planes, 4 * 16, 8, 10, 0, 16), "     Name:") << "right-justified from the next column";
  EXPECT_EQ(screentext::TextAt(planes, 6 * 16, 10, 6, 0, 16), "Member");
  EXPECT_EQ(screentext::TextAt(planes, 6 * 16, 37, 6, 0, 16), " Kind ");
  EXPECT_EQ(screentext::TextAt(planes, 8 * 16, 41, 4, 0, 16), "Home");
  // The & of a caption marks its hot key and isn't painted. cmdOK covers 12 columns from 56, so
  // the two letters of OK start at 56 + 5 = 61, on the middle of its three rows.
  EXPECT_EQ(screentext::TextAt(planes, 24 * 16, 61, 2, 0, 16), "OK");
  // The label covers 20 columns from 36; 12 characters leave 4 on either side, so the text starts
  // at 40.
  EXPECT_EQ(screentext::TextAt(planes, 18 * 16, 40, 12, 0, 16), "Centred text");
  ExpectVlxShowsIt("FIXTURE", false, 32, 32, 590, 446);
}

TEST_F(VbdosRun, TheTextLookPaintsBoxCharactersAndKeepsItsListAsTheCells) {
  Write(C("CUST.FRM"), FixtureForm());
  ASSERT_EQ(RunVb(Options("CUST", "TEXTLOOK", true) + kAcceptMode + kDone), 0);
  std::vector<FieldInfoG> recs = Records("TEXTLOOK.FRM");
  ASSERT_EQ(recs.size(), 12u);
  // Here the list's mouse area is exactly its cells: 8 rows of 16 pixels from 176 to 303, and 20
  // columns of 8 from 48 to 207. The graphical look insets the same list to 191 to 288 and 55 to
  // 200.
  EXPECT_EQ(recs[7].FType, formrt::kMouse);
  EXPECT_EQ(recs[7].Row, 176);
  EXPECT_EQ(recs[7].LCol, 48);
  EXPECT_EQ(recs[7].RCol, 207);
  EXPECT_EQ(recs[7].ScratchI, 303);
  EXPECT_EQ(recs[7].Decimals, 15) << "the list's own background";
  auto planes = screentext::FromDump(Shot("painted"));
  EXPECT_EQ(screentext::TextAt(planes, 6 * 16, 7, 10, 0, 16), "[ ] Member");
  EXPECT_EQ(screentext::TextAt(planes, 8 * 16, 38, 8, 0, 16), "( ) Home");
  // The combo box's brackets stand just outside its field, which runs from column 8 to 24.
  EXPECT_EQ(screentext::TextAt(planes, 9 * 16, 7, 1, 0, 16), "[");
  EXPECT_EQ(screentext::TextAt(planes, 9 * 16, 25, 1, 0, 16), "]");
  ExpectVlxShowsIt("TEXTLOOK", false, 32, 32, 590, 446);
}

// A sample copied to C: under a short name.
struct Sample {
  const char* file;
  const char* as;
  const char* out;   // typed over the 7 characters of "New.FRM"
  std::vector<Want> fields;
  std::string bi;
};

TEST_F(VbdosRun, EverySampleFormConvertsAndOpensInVlx) {
  // Each sample form lies at row 4, column 16, 63 x 17 cells (ERRMSG fills
  // the screen): the 25-line EGA mode is chosen in advance.
  const std::vector<Sample> samples = {
      {"honeydatax_visual-basic__FORM1.FRM", "FORM1", "OUTFORM1",
       {{formrt::kMouse, "", 69, 135, 368, 29, 210},
        {formrt::kMouse, "", 69, 391, 608, 27, 210},
        {formrt::kButton, "Command1", 231, 131, 259, 0, 258}},
       "TYPE OUTFORM1\r\nEND TYPE\r\n"},
      {"honeydatax_visual-basic__FORM3.FRM", "FORM3", "OUTFORM3", {{formrt::kMouse, "", 69, 135, 608, 59, 252}}, ""},
      {"honeydatax_visual-basic__FORM4.FRM", "FORM4", "OUTFORM4", {{formrt::kMouse, "", 69, 135, 608, 59, 252}}, ""},
      {"honeydatax_visual-basic__FORM5.FRM", "FORM5", "OUTFORM5", {{formrt::kMouse, "", 69, 135, 608, 59, 252}}, ""},
      {"honeydatax_visual-basic__FORM9.FRM", "FORM9", "OUTFORM9", {{formrt::kMouse, "", 69, 135, 608, 59, 252}}, ""},
      {"honeydatax_visual-basic__FORM7.FRM", "FORM7", "OUTFORM7",
       {{formrt::kString, "Text1", 6, 18, 57, 41, 1}, {formrt::kString, "Text2", 9, 18, 57, 41, 1}},
       "TYPE OUTFORM7\r\n    Text1    AS STRING * 41\r\n    Text2    AS STRING * 41\r\nEND TYPE\r\n"},
      {"PeterSwinkels_DOSPad__DOSPad_INTERFC.FRM", "INTERFC", "OUTDOSPD",
       {{formrt::kMulti, "TextBox", 6, 18, 64, 4, 15}},
       "TYPE OUTDOSPD\r\n    TextBox  AS STRING * 4\r\nEND TYPE\r\n"},
      {"j38046818-dotcom_Drive-Manager-for-DosBox__ERRMSG.FRM", "ERRMSG", "OUTERRMS",
       {{formrt::kMouse, "", 14, 8, 303, 0, 83}, {formrt::kButton, "OKBtn", 70, 123, 179, 0, 83}},
       "TYPE OUTERRMS\r\nEND TYPE\r\n"},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    const std::string out = s.out;
    std::error_code ec;
    // With the error code a missing sample fails the ASSERT below with its message instead of
    // throwing.
    fs::copy_file(kSamples / s.file, C(std::string(s.as) + ".FRM"), fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_EQ(RunVb(Options(s.as, out) + kAcceptMode + kDone), 0);
    std::string pcx = Read(C(out + ".PCX"));
    ASSERT_GT(pcx.size(), 128u);
    // ERRMSG alone fills the screen, so its header has zeros for the top row and column.
    const bool whole = std::string(s.as) == "ERRMSG";
    // 19 is 25 lines. With 14-pixel rows, row 4 starts at 3 * 14 = 42, which is 2A, and 10 is
    // column 16.
    EXPECT_EQ(pcx.substr(84, 6), whole ? std::string("\x05\x19\0\0\0\0", 6) : std::string("\x05\x19\x2A\x00\x10\x00", 6));
    const std::string base = out;
    ExpectRecords(Records(base + ".FRM"), s.fields);
    // An empty bi means the declaration isn't compared for that sample.
    if (!s.bi.empty()) {
      EXPECT_EQ(Read(C(base + ".BI")), s.bi);
    }
    // A windowed form covers 63 * 8 = 504 pixels from 120 and 17 * 14 = 238 from 42, so its last
    // pixel is 623, 279; the comparison ends one pixel before that both ways.
    if (whole)
      ExpectVlxShowsIt(base, true, 0, 14, 639, 349);   // row 1 holds the closing message
    else
      ExpectVlxShowsIt(base, true, 120, 42, 622, 278);
  }
}

// The text screen of a shot, one line a row.
std::string TextScreen(const pc::RawDump& d) {
  // A text cell takes two bytes, the character first and then its attribute, so only even offsets
  // are read. Cells beyond the data become blanks. Since a line break follows column 80, a message
  // is found only if it lies on one row.
  std::string screen;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      size_t at = size_t((row * 80 + col) * 2);
      screen += at < d.data.size() ? char(d.data[at]) : ' ';
    }
    screen += '\n';
  }
  return screen;
}

TEST_F(VbdosRun, TheFastLoadFormIsRefusedAndNothingIsWritten) {
  fs::copy_file(kSamples / "av1ctor_old-uGL__binary_test.frm", C("BINARY.FRM"));
  // The refusal comes before the mode dialog, so kAcceptMode is left out: Enter closes the message
  // and Esc the options dialog.
  ASSERT_EQ(RunVb(Options("BINARY", "OUTBIN") + "shot refused\npress Enter\npress Esc\n"), 0);
  std::string screen = TextScreen(Shot("refused"));
  EXPECT_NE(screen.find("Cannot process VBDOS fast load/fast save format!"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Re-save your form as text before attempting conversion."), std::string::npos);
  EXPECT_FALSE(fs::exists(C("OUTBIN.PCX")));
  EXPECT_FALSE(fs::exists(C("OUTBIN.FRM")));
}

TEST_F(VbdosRun, TheConversationRefusesWhatItCannotConvert) {
  // Names are typed over "New.FRM": seven blanks wipe it out completely, while OLD replaces only
  // New and so meets the existing OLD.FRM.
  struct Case {
    const char* what;
    std::string script;
    const char* message;
  } cases[] = {
      {"missing source", Options("NOSUCH.TXT", "NEWFORM"), "Cannot find C:\\NOSUCH.FRM"},
      {"empty VLX name", Options("CUST", "       "), "Please enter a VLX file name!"},
      {"too big", Options("BIG", "NEWFORM"), "This form is too big to display!"},
      {"existing target", Options("CUST", "OLD"), "File already exists, overwrite?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The files are written anew for each case, so none depends on what an earlier run left.
    Write(C("CUST.FRM"), FixtureForm());
    std::string big = FixtureForm();
    // Only the form's own Height is Char(26), so no control changes; 70 rows are more than the
    // screen can show.
    big.replace(big.find("Char(26)"), 8, "Char(70)");
    Write(C("BIG.FRM"), big);
    Write(C("OLD.FRM"), "old");
    // The first Esc closes the message, or declines to overwrite, and the second leaves the
    // options dialog.
    ASSERT_EQ(RunVb(c.script + "shot message\npress Esc\npress Esc\n"), 0);
    EXPECT_NE(TextScreen(Shot("message")).find(c.message), std::string::npos) << TextScreen(Shot("message"));
    EXPECT_FALSE(fs::exists(C("NEWFORM.PCX")));
    EXPECT_EQ(Read(C("OLD.FRM")), "old");
  }
}

TEST_F(VbdosRun, ATypedExtensionIsReplacedAndDuplicatedNamesAreReportedOnTheNextPass) {
  std::string twice = FixtureForm();
  // Two controls of the same first eight letters.
  size_t at = twice.find("txtCode");
  // The first match is the control's BEGIN line, so the form now has two text boxes called
  // txtName.
  twice.replace(at, 7, "txtName");
  Write(C("CUST.FRM"), twice);
  // The first pass converts without a warning; Space starts the next pass, where the warning is
  // shot, Enter closes it and Esc ends the program.
  ASSERT_EQ(RunVb(Options("CUST.TXT", "NEWFORM.XYZ") + kAcceptMode +
                  "press Space\nshot warned\npress Enter\npress Esc\n"),
            0);
  // Duplicated names don't stop the conversion: all three files exist, with the typed .XYZ
  // replaced.
  for (const char* f : {"NEWFORM.PCX", "NEWFORM.FRM", "NEWFORM.BI"}) EXPECT_TRUE(fs::exists(C(f))) << f;
  std::string screen = TextScreen(Shot("warned"));
  EXPECT_NE(screen.find(" Field Name Error "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Field name(s) have been duplicated!"), std::string::npos);
  EXPECT_NE(screen.find("re-assign field names in the VLX editor."), std::string::npos);
}

}  // namespace

namespace {

TEST_F(VbdosRun, AReadOnlySourceConvertsAndAFailedWriteIsReportedInsteadOfCompletion) {
  Write(C("CUST.FRM"), FixtureForm());
  // Takes away the write permission alone, so the run succeeds only if the converter can do with
  // reading its source.
  fs::permissions(C("CUST.FRM"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ASSERT_EQ(RunVb(Options("CUST", "READONLY") + kAcceptMode + kDone), 0);
  EXPECT_TRUE(fs::exists(C("READONLY.FRM")));
  EXPECT_TRUE(fs::exists(C("READONLY.BI")));

  Write(C("OLD.PCX"), "old picture");
  // With no room left on C: the writes fail after the mode has been accepted. The new name NOWRITE
  // keeps the overwrite question from READONLY's files out of the script.
  ASSERT_EQ(RunVb(Options("CUST", "NOWRITE") + kAcceptMode + "shot failed\npress Enter\npress Esc\n",
                  [] { pc::dos::SetDriveRoom('C', 0); }),
            0);
  std::string screen = TextScreen(Shot("failed"));
  EXPECT_NE(screen.find("Disk is full"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Conversion Complete!"), std::string::npos);
  // A failed conversion must not leave partial files behind, not even an empty one.
  for (const char* f : {"NOWRITE.PCX", "NOWRITE.FRM", "NOWRITE.BI"}) EXPECT_FALSE(fs::exists(C(f))) << f;
}

}  // namespace
