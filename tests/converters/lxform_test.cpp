// LX2VLX's form side: the sibling's form definition read and checked, its
// records converted, push buttons painted, and the designer's files written
// under the .NEW rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic/screen.h"
#include "common/machine_fixture.h"
#include "converters/lxform.h"
#include "formrt/settings.h"
#include "lxform_fixture.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"

namespace {

using namespace converters;
using namespace lxfixture;
using formrt::FieldArray;
using formrt::FieldInfoG;
namespace fs = std::filesystem;

// Every read test goes through Read, so the results sit in members that keep their contents from
// one call to the next. A test can therefore show that a later or failed read clears what an
// earlier one left.
class LxForm : public testmachine::TempMachine {
 protected:
  // Stores the bytes as CUST.FRM but passes the name without an extension, so each use also
  // depends on ReadLxForm adding the default one.
  int16_t Read(const std::string& bytes) {
    PutFile(c_ / "CUST.FRM", bytes);
    return ReadLxForm("C:\\CUST", 0, records_, texts_);
  }
  // Slot 0 is the header, whose Fields is the field count; fields start at slot 1. After every
  // outcome tested here, read, missing or bad, there are 201 slots.
  std::vector<LxFieldRecord> records_;
  // Indexed by field number from 1, then by kind: column 1 is the help line, column 2 the formula.
  formrt::FormStrArray texts_;
};

TEST_F(LxForm, ReadsTheRecordsBothSectionsAndRecomputesTheOffsets) {
  std::vector<FieldInfoG> fields = {Field(1, 3, 10, 19, 10, "NAME"), Field(3, 4, 10, 15, 2, "QTY"),
                                    Field(10, 5, 10, 20, 8, "PRICE")};
  fields[0].Fields = 77;   // stale offsets in the file are not trusted
  // Lines belong to fields by position alone, so the empty ones must be there: without them "Unit
  // price" would land on field 1 or 2 instead of 3.
  std::string sections = Section('H', {"Your name", "", "Unit price"}) + Section('C', {"", "", "qty*2"});
  ASSERT_EQ(Read(FormBytes(fields, sections)), kLxFormRead);
  EXPECT_EQ(records_.size(), 201u);
  EXPECT_EQ(records_[0].Fields, 3);
  EXPECT_EQ(records_[2].FType, 3);
  EXPECT_EQ(records_[2].FldName, "QTY     ");
  EXPECT_EQ(records_[3].LCol, 10);
  // In a field record Fields is the 1-based byte offset in the data record, summed from the
  // StorLen values before it: 1, then 1 + 10 = 11, then 11 + 2 = 13. The 77 stored for field 1 is
  // gone.
  EXPECT_EQ(records_[1].Fields, 1);
  EXPECT_EQ(records_[2].Fields, 11);
  EXPECT_EQ(records_[3].Fields, 13);
  EXPECT_EQ(texts_(1, 1), "Your name");
  EXPECT_EQ(texts_(3, 1), "Unit price");
  EXPECT_EQ(texts_(3, 2), "qty*2");
  EXPECT_EQ(texts_(1, 2), "");
}

TEST_F(LxForm, AnyMarkerButHIsFormulasAndALongLineKeepsTheNextFieldsInStep) {
  std::string long_line(300, 'x');
  // The formula section comes first here, so the marker and not the order decides where lines go.
  // The end-of-file byte before the last CR LF must not end up in the text.
  std::string sections = Section('F', {long_line, "B+1"}) + Section('H', {"first", "second\x1A"});
  ASSERT_EQ(Read(FormBytes({Field(1, 1, 1, 5, 5, "A"), Field(1, 2, 1, 5, 5, "B")}, sections)), kLxFormRead);
  // Only 174 of the 300 characters are kept. The rest of the line is dropped, not taken as the
  // next field's line, which is why field 2 still gets "B+1".
  EXPECT_EQ(texts_(1, 2), std::string(174, 'x'));
  EXPECT_EQ(texts_(2, 2), "B+1");
  EXPECT_EQ(texts_(1, 1), "first");
  EXPECT_EQ(texts_(2, 1), "second");
}

TEST_F(LxForm, AMissingFileGivesAFormWithoutFieldsAndTheDefaultExtension) {
  // Three old records go in so that the checks below prove a missing file replaces the array with
  // 201 blank slots, not merely that it was blank already.
  records_.assign(3, Field(1, 1, 1, 1, 1, "OLD"));
  EXPECT_EQ(ReadLxForm("C:\\NONE", 0, records_, texts_), kLxFormMissing);
  EXPECT_EQ(records_.size(), 201u);
  EXPECT_EQ(records_[1].RCol, 0);
  // The missing file is told by the return value only; no DOS error is left behind for a later
  // check to trip over.
  EXPECT_EQ(routines::DOSError(), 0);
  // Without an extension the name gets .Frm; DOS names are not case-sensitive.
  PutFile(c_ / "NONE.FRM", FormBytes({Field(1, 1, 1, 5, 5, "A")}));
  EXPECT_EQ(ReadLxForm("C:\\NONE", 0, records_, texts_), kLxFormRead);
  EXPECT_EQ(records_[1].RCol, 5);
}

TEST_F(LxForm, ACountOrATypeThatDoesNotFitTheFileIsRefused) {
  // Type 24 is the highest accepted, so this form sits on the limit that the type 25 case steps
  // over. It is 3 records of 64 bytes, 192 in all.
  std::string good = FormBytes({Field(1, 1, 1, 5, 5, "A"), Field(24, 2, 1, 5, 0, "B")});
  std::string too_many = good;
  // The count is the header's first word, low byte first: 201 becomes C9h 00h. The two FFh bytes
  // below make -1.
  too_many[0] = char(201 & 0xFF), too_many[1] = char(201 >> 8);
  std::string negative = good;
  negative[0] = char(0xFF), negative[1] = char(0xFF);
  std::string bad_type = FormBytes({Field(25, 1, 1, 5, 5, "A")});
  std::string negative_type = FormBytes({Field(-1, 1, 1, 5, 5, "A")});
  const struct {
    const char* what;
    std::string bytes;
  } table[] = {
      {"records cut short", good.substr(0, good.size() - 1)},
      {"a count above 200", too_many},
      {"a negative count", negative},
      {"type 25", bad_type},
      {"a negative type", negative_type},
      {"one byte", std::string(1, '\x02')},
  };
  for (const auto& row : table) {
    EXPECT_EQ(Read(row.bytes), kLxFormBad) << row.what;
    EXPECT_EQ(records_.size(), 201u) << row.what;
    EXPECT_EQ(records_[1].RCol, 0) << row.what;
  }
  // The unaltered bytes must still be read after all the refusals, so the cases above fail for
  // their own change and not for something in the common form.
  EXPECT_EQ(Read(good), kLxFormRead);
}

TEST_F(LxForm, EveryTypeIsMappedAndTakesItsCellColourHelpAndFormula) {
  // Indexed by the sibling's type. Several types share one result (10 and 12 both give 12, 21 and
  // 24 both give 21), so the mapping can't be turned back.
  const int16_t expected[25] = {0,  1, 3, 8,  10, 11, 13, 15, 17, 16, 12, 18, 12,
                                19, 7, 15, 4, 5,  9,  14, 16, 21, 19, 2,  21};
  std::vector<FieldInfoG> fields;
  // Type t goes into field t + 1 on row t + 1, which lets one loop check type, colour, help and
  // formula by the same index.
  for (int t = 0; t <= 24; ++t) fields.push_back(Field(t, 1 + t, 3, 9, 4, "F" + std::to_string(t)));
  std::vector<std::string> helps(25), formulas(25);
  for (int i = 0; i < 25; ++i) helps[size_t(i)] = "help " + std::to_string(i + 1), formulas[size_t(i)] = "f" + std::to_string(i + 1);
  ASSERT_EQ(Read(FormBytes(fields, Section('H', helps) + Section('C', formulas))), kLxFormRead);
  // The first cell of field i (row i) has foreground i MOD 16 on background 1.
  std::vector<int16_t> cells(25 * 80);
  // Index (r - 1) * 80 + 2 is column 3, the LCol of each field. The attribute is the cell's high
  // byte.
  for (int r = 1; r <= 25; ++r) cells[size_t(r - 1) * 80 + 2] = int16_t('A' | ((0x10 | (r % 16)) << 8));
  FieldArray fld;
  std::vector<std::string> formula, help;
  ConvertLxFields(records_, 25, texts_, cells, 25, fld, formula, help);
  ASSERT_EQ(fld.size(), 201u);
  for (int t = 0; t <= 24; ++t) {
    const FieldInfoG& f = fld[size_t(t + 1)];
    EXPECT_EQ(f.FType, expected[t]) << "sibling type " << t;
    // Value takes the foreground only: field 18 lies on attribute 12h and gets 2. Field 16 gets 0,
    // a true colour here and not the out-of-range result.
    EXPECT_EQ(f.Value, (t + 1) % 16) << t;
    EXPECT_EQ(f.Row, t + 1);
    EXPECT_EQ(help[size_t(t + 1)], "help " + std::to_string(t + 1));
    EXPECT_EQ(formula[size_t(t + 1)], "f" + std::to_string(t + 1));
  }
  EXPECT_EQ(fld[0].Fields, 25);
  EXPECT_EQ(fld[26].RCol, 0);
}

TEST_F(LxForm, AFieldOutsideTheScreenCellsGetsColourZero) {
  std::vector<LxFieldRecord> lx(3);
  lx[1] = Field(1, 30, 3, 9, 4, "LOW");
  // Column 200 of row 2 is index 80 + 199 = 279, well inside the 2000 cells, so a check of the
  // index alone would read row 4. The column needs its own check; a wrong read would give 15 from
  // the 1Fh attribute.
  lx[2] = Field(1, 2, 200, 209, 4, "WIDE");
  std::vector<int16_t> cells(25 * 80, int16_t(0x1F20));
  FieldArray fld;
  std::vector<std::string> formula, help;
  ConvertLxFields(lx, 2, formrt::FormStrArray(201, 3), cells, 25, fld, formula, help);
  EXPECT_EQ(fld[1].Value, 0);
  EXPECT_EQ(fld[2].Value, 0);
}

// ---- Push buttons --------------------------------------------------------------

struct ButtonCase {
  int screen;
  // Height of a character cell in pixels; the width is 8 in every mode used here.
  int16_t cell;
  int16_t row, lcol, rcol;
  int16_t px_row, px_bottom, px_left, px_right;
};

TEST_F(LxForm, APushButtonBecomesAPixelRecordPaintedAsAPanelWithItsCaption) {
  const ButtonCase table[] = {
      {9, 14, 5, 11, 20, 56, 69, 80, 159},   // EGA 25 lines
      {12, 16, 5, 11, 20, 64, 79, 80, 159},  // VGA 30 lines
      {9, 8, 5, 11, 20, 32, 40, 80, 159},    // 8-pixel cells: the bottom is row * 8
      {12, 16, 1, 1, 8, 0, 15, 0, 63},       // first row and column
  };
  for (const auto& c : table) {
    SCOPED_TRACE(testing::Message() << "cell " << c.cell << " row " << c.row);
    ASSERT_TRUE(basic::Screen(c.screen));
    if (c.cell == 8) {
      pc::Regs r;   // the 8-pixel character set, as the 43-line mode has it
      r.ax = 0x1123;
      r.dl = 43;
      pc::Int(0x10, r);
    }
    // Screen text "[ Save ]" from the field's first cell, control characters as blanks.
    std::vector<int16_t> cells(25 * 80, int16_t(0x1720));
    // Eight characters. In the case with columns 1 to 8 the closing bracket falls in the field's
    // last cell, so it would show as black pixels if that cell were taken into the caption.
    const std::string text = std::string("[\x01Save ]");
    for (size_t i = 0; i < text.size(); ++i)
      cells[size_t(c.row - 1) * 80 + size_t(c.lcol - 1) + i] = int16_t(uint8_t(text[i]) | 0x1700);
    FieldInfoG f = Field(21, c.row, c.lcol, c.rcol, 0, "SAVE");
    MakeLxButton(f, cells, 25, c.cell);
    // Worked for the first case: top (5 - 1) * 14 = 56, bottom 5 * 14 - 1 = 69, left (11 - 1) * 8
    // = 80, right 20 * 8 - 1 = 159. With 8-pixel cells the bottom is 5 * 8 = 40, one line lower
    // than that rule gives.
    EXPECT_EQ(f.Row, c.px_row);
    EXPECT_EQ(f.ScratchI, c.px_bottom);
    EXPECT_EQ(f.LCol, c.px_left);
    EXPECT_EQ(f.RCol, c.px_right);
    EXPECT_EQ(f.Value, f.ScratchI);
    using routines::GetPixelColor;
    // Black outline, white bevel inside it at the top left, dark bands at the
    // bottom right, the grey face.
    EXPECT_EQ(GetPixelColor(f.LCol, f.Row), 0);
    EXPECT_EQ(GetPixelColor(f.RCol, f.ScratchI), 0);
    EXPECT_EQ(GetPixelColor(f.LCol + 4, f.Row + 1), 15);
    EXPECT_EQ(GetPixelColor(f.LCol + 1, f.Row + 4), 15);
    EXPECT_EQ(GetPixelColor(f.RCol - 1, f.ScratchI - 1), 8);
    EXPECT_EQ(GetPixelColor(f.RCol - 2, f.Row + 4), 8);
    // The caption's cells hold black glyph pixels on the grey face; the blank
    // left by the control character and the field's last cell (one more than
    // the caption) none. The cell's right edge, where the panel's own bands
    // lie in the last cell, is left out.
    auto black_in_cell = [&](int col) {
      int n = 0;
      for (int y = (c.row - 1) * c.cell + 3; y < c.row * c.cell - 3; ++y)
        for (int x = (col - 1) * 8; x < col * 8 - 3; ++x) n += GetPixelColor(int16_t(x), int16_t(y)) == 0;
      return n;
    };
    EXPECT_GT(black_in_cell(c.lcol + 2), 0) << "S";
    EXPECT_EQ(black_in_cell(c.lcol + 1), 0) << "control character";
    if (c.rcol - c.lcol == 7) {
      EXPECT_EQ(black_in_cell(c.rcol), 0) << "the field's last cell is no caption";
    }
  }
}

TEST_F(LxForm, AButtonOutsideTheScreenKeepsItsRecordAndPaintsNothing) {
  ASSERT_TRUE(basic::Screen(12));
  std::vector<int16_t> cells(25 * 80, int16_t(0x1741));
  // One case for each limit: below the last row, past column 80, above the first row, and a right
  // column left of the left one.
  const FieldInfoG table[] = {Field(21, 26, 1, 8, 0, "LOW"), Field(21, 3, 75, 90, 0, "WIDE"),
                              Field(21, 0, 1, 8, 0, "TOP"), Field(21, 3, 9, 4, 0, "BACK")};
  for (FieldInfoG f : table) {
    const FieldInfoG in = f;
    MakeLxButton(f, cells, 25, 16);
    // The conversion to pixels is made even when nothing is painted, so it can leave the screen:
    // row 0 gives -16, and column 90 gives 719.
    EXPECT_EQ(f.Row, (in.Row - 1) * 16) << in.FldName;
    EXPECT_EQ(f.RCol, 8 * in.RCol - 1) << in.FldName;
  }
  int lit = 0;
  // Every second pixel each way is enough, since a painted panel would have a broad grey face.
  for (int16_t y = 0; y < 480; y += 2)
    for (int16_t x = 0; x < 640; x += 2) lit += routines::GetPixelColor(x, y) != 0;
  EXPECT_EQ(lit, 0);
}

// ---- Writing the designer's files ---------------------------------------------

class LxSave : public LxForm {
 protected:
  FieldArray Form(const std::vector<FieldInfoG>& fields) {
    // Slot 0 stays free for the header, and the blank slots after the last field have RCol 0,
    // which ends the count when saving.
    FieldArray fld(201);
    for (size_t i = 0; i < fields.size(); ++i) fld[i + 1] = fields[i];
    return fld;
  }
  int16_t Save(FieldArray& fld, const std::vector<std::string>& formula = std::vector<std::string>(201),
               const std::vector<std::string>& help = std::vector<std::string>(201)) {
    // A value no save is expected to return, so a path that forgot to set err would fail the test.
    int16_t err = -99;
    SaveVlxForm("C:\\NewCust.FRM", fld, formula, help, err);
    return err;
  }
  // Stored records are 66 bytes, the 64 of the sibling's record plus Value. Index 0 gives the
  // header.
  FieldInfoG Stored(const std::string& file, int i) {
    std::string b = GetFile(c_ / file);
    EXPECT_GE(b.size(), size_t(i + 1) * 66);
    return formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(b.data()) + size_t(i) * 66);
  }
};

TEST_F(LxSave, WritesTheRecordsSectionsAndTheDeclarationOfThePackedRecord) {
  FieldArray fld = Form({Field(1, 2, 3, 12, 10, "NAME"), Field(8, 3, 3, 8, 2, "QTY"), Field(21, 0, 0, 63, 0, "OK"),
                         Field(16, 4, 3, 12, 9, "ZIP"), Field(9, 5, 3, 12, 4, "COUNT"), Field(12, 6, 3, 12, 8, "PAY")});
  fld[0].Indexed = 14;
  std::vector<std::string> formula(201), help(201);
  formula[2] = "name+1";
  help[1] = "Your name";
  ASSERT_EQ(Save(fld, formula, help), 0);
  std::string frm = GetFile(c_ / "NEWCUST.FRM");
  // The button on the first row (pixel row 0) is counted: the count ends at RCol 0.
  ASSERT_EQ(frm.size(), 7u * 66 + (1 + 8 + 5 * 2) + (1 + 11 + 5 * 2));
  EXPECT_EQ(Stored("NEWCUST.FRM", 0).Fields, 6);
  // The header's StorLen is the length of the whole data record: 10 + 2 + 0 + 9 + 4 + 8 = 33.
  EXPECT_EQ(Stored("NEWCUST.FRM", 0).StorLen, 33);
  EXPECT_EQ(Stored("NEWCUST.FRM", 0).Indexed, 14);
  EXPECT_EQ(Stored("NEWCUST.FRM", 3).FldName, "OK      ");
  // Formulas are written in capitals while help keeps its case. The empty line right after C
  // belongs to field 1, which has no formula.
  EXPECT_EQ(frm.substr(7 * 66), "C\r\nNAME+1\r\n\r\n\r\n\r\n\r\nHYour name\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(GetFile(c_ / "NEWCUST.BI"),
            "TYPE NewCust\r\n"
            "    NAME     AS STRING * 10\r\n"
            "    QTY      AS INTEGER\r\n"
            "    ZIP      AS STRING * 9\r\n"
            "    COUNT    AS LONG\r\n"
            "    PAY      AS DOUBLE\r\n"
            "END TYPE\r\n");
}

TEST_F(LxSave, AButtonThatHoldsRecordBytesKeepsTheMembersAfterItInPlace) {
  FieldArray fld = Form({Field(21, 28, 0, 63, 4, "GO"), Field(8, 3, 3, 8, 2, "QTY")});
  ASSERT_EQ(Save(fld), 0);
  // The button's 4 bytes are declared as a string so that QTY stays at offset 5 as in the packed
  // record. A button of length 0 is left out of the declaration.
  EXPECT_EQ(GetFile(c_ / "NEWCUST.BI"), "TYPE NewCust\r\n    GO       AS STRING * 4\r\n    QTY      AS INTEGER\r\nEND TYPE\r\n");
}

TEST_F(LxSave, NoFieldsWritesNothingAndTwoHundredIsTheMost) {
  FieldArray none = Form({});
  EXPECT_EQ(Save(none), 0);
  EXPECT_FALSE(fs::exists(c_ / "NEWCUST.FRM"));
  EXPECT_FALSE(fs::exists(c_ / "NEWCUST.BI"));
  FieldArray many(260);
  for (size_t i = 1; i < many.size(); ++i) many[i] = Field(1, 2, 1, 2, 1, "F");
  EXPECT_EQ(Save(many), 0);
  // Of 259 fields the first 200 are stored after the header. The size leaves no room for even a
  // marker: with no formulas or help at all, the sections are not written.
  EXPECT_EQ(GetFile(c_ / "NEWCUST.FRM").size(), 201u * 66);
}

TEST_F(LxSave, AFailedWriteReportsTheErrorAndKeepsTheFilesOnDisk) {
  PutFile(c_ / "NEWCUST.FRM", "old form");
  PutFile(c_ / "NEWCUST.BI", "old bi");
  // The new form needs 2 * 66 = 132 bytes, more than the 100 left on the drive, so the write fails
  // partway with BASIC's error 61, disk full.
  pc::dos::SetDriveRoom('C', 100);
  FieldArray fld = Form({Field(1, 2, 3, 12, 10, "NAME")});
  EXPECT_EQ(Save(fld), 61);
  pc::dos::SetDriveRoom('C', -1);
  EXPECT_EQ(GetFile(c_ / "NEWCUST.FRM"), "old form");
  EXPECT_EQ(GetFile(c_ / "NEWCUST.BI"), "old bi");
}

// The .NEW rule against a stored definition of five fields of sizes 10, 2, 8, 4, 6.
TEST_F(LxSave, TheNewRuleGivesTheDesignersOutcomes) {
  const std::vector<int> stored_sizes = {10, 2, 8, 4, 6};
  auto form_of = [&](std::vector<int> sizes) {
    std::vector<FieldInfoG> f;
    // Type, place and name are the same for all, so two forms differ only in the count and sizes
    // of their fields.
    for (int s : sizes) f.push_back(Field(1, 2, 1, 5, s, "F"));
    return Form(f);
  };
  // A .DAT of 3 bytes or more, a .DBF even if empty, or an existing .NEW guards the stored form.
  // The beep marks a change that moves later fields: size 8 to 9 in field 3 shifts field 4 from
  // offset 21 to 22, while a change in the last field moves nothing.
  const struct {
    const char* what;
    int dat_bytes;
    bool dbf, new_there;
    std::vector<int> sizes;
    const char* written;
    bool new_left, beeps;
  } table[] = {
      {"no data file", 0, false, false, {10, 2, 9, 4, 6}, "NEWCUST.FRM", false, false},
      {"a data file of 2 bytes", 2, false, false, {10, 2, 9, 4, 6}, "NEWCUST.FRM", false, false},
      {"layout unchanged", 3, false, true, {10, 2, 8, 4, 6}, "NEWCUST.FRM", false, false},
      {"fields added after the stored ones", 3, false, false, {10, 2, 8, 4, 6, 5, 5}, "NEWCUST.NEW", true, false},
      {"only the last stored field changed", 3, false, false, {10, 2, 8, 4, 7}, "NEWCUST.NEW", true, false},
      {"a field before the last changed", 3, false, false, {10, 2, 9, 4, 6}, "NEWCUST.NEW", true, true},
      {"a .DBF beside it", 0, true, false, {10, 2, 9, 4, 6}, "NEWCUST.NEW", true, true},
      {"a .NEW already there", 0, false, true, {10, 2, 9, 4, 6}, "NEWCUST.NEW", true, false},
  };
  for (const auto& row : table) {
    // Files left by the row before would themselves steer the choice between .FRM and .NEW, so
    // each row starts without them and its first save is sure to write the .FRM.
    for (const char* f : {"NEWCUST.FRM", "NEWCUST.NEW", "NEWCUST.DAT", "NEWCUST.DBF"}) fs::remove(c_ / f);
    FieldArray stored = form_of(stored_sizes);
    ASSERT_EQ(Save(stored), 0);
    const std::string stored_bytes = GetFile(c_ / "NEWCUST.FRM");
    if (row.dat_bytes) PutFile(c_ / "NEWCUST.DAT", std::string(size_t(row.dat_bytes), 'd'));
    if (row.dbf) PutFile(c_ / "NEWCUST.DBF", "");
    if (row.new_there) PutFile(c_ / "NEWCUST.NEW", "stale");
    FieldArray fld = form_of(row.sizes);
    // Counted after the first save, so only tones from the save under test decide the row.
    const size_t tones = pc::ToneLog().size();
    ASSERT_EQ(Save(fld), 0) << row.what;
    EXPECT_EQ(pc::ToneLog().size() > tones, row.beeps) << row.what;
    const std::string other = std::string(row.written) == "NEWCUST.FRM" ? "NEWCUST.NEW" : "NEWCUST.FRM";
    EXPECT_EQ(Stored(row.written, 0).Fields, int(row.sizes.size())) << row.what;
    // In the unchanged-layout row the old .NEW must be gone after the .FRM is written; elsewhere
    // it remains only where it was the file written.
    EXPECT_EQ(fs::exists(c_ / "NEWCUST.NEW"), row.new_left) << row.what;
    if (other == "NEWCUST.FRM") {
      EXPECT_EQ(GetFile(c_ / other), stored_bytes) << row.what << ": the stored form stays";
    }
  }
}

}  // namespace
