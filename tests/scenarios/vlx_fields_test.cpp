// Whole runs of Compose > Enter Field Definitions: fields placed with the
// keyboard and the mouse on the screen, then saved as a form definition and
// read back as a user program reads it.
#include <string>
#include <vector>

#include "basic/basic.h"
#include "designer/fieldtype.h"
#include "designer/formdef.h"
#include "designer/screen_text.h"
#include "designer/state.h"
#include "formrt/fields.h"
#include "routines/dosfile.h"
#include "scenarios/vlx_fixture.h"

namespace {

using namespace formrt;  // field type names

const std::string kOpenFields = kClosePalette + "press Alt+C\nwait 2\npress E\nwait 2\n";

// Picks a type in "Select Field Type" with the mouse and presses OK.
std::string PickType(int type) {
  int e = type >= kHScroll ? 25 : type + 3;
  int row = e <= 9 ? e + 1 : e <= 14 ? e + 3 : e <= 20 ? e - 10 : e - 8;
  int x = ((e <= 14 ? 4 : 28) - 4) * 8 + 168, y = 167 + (row - 5) * 16;
  return "click left " + std::to_string(x) + " " + std::to_string(y) + "\nclick left 383 114\nwait 2\n";
}

// The 66 bytes of a record, from its members in their order.
std::string Record(int fields, int row, int lcol, int rcol, int storlen, int ftype, const std::string& name,
                   double lo, double hi, int value) {
  auto w = [](int v) { return basic::MkI(int16_t(v)); };
  std::string nul8(8, '\0'), n = name;
  n.resize(8, ' ');
  return w(fields) + w(row) + w(lcol) + w(rcol) + w(storlen) + w(ftype) + nul8 + w(0) + w(0) + n + w(0) + w(0) +
         w(0) + w(0) + basic::MkD(lo) + basic::MkD(hi) + nul8 + w(value);
}

class VlxFields : public VlxRun {
 protected:
  // The form the run left, saved as C:\FORM.FRM.
  std::string SaveForm() {
    std::string name = "C:\\FORM";
    designer::SaveFormDef(name, designer::Fld, designer::FormulaStr, designer::HelpStr);
    EXPECT_EQ(routines::DOSError(), 0);
    return Read(dir_ / "c" / "FORM.FRM");
  }
};

TEST_F(VlxFields, StringIntegerAndDateAreSavedWithTheirOffsets) {
  std::string script = kOpenFields;
  // STRING on row 2 stretched to 10 columns, INTEGER on row 3, USDATE on row 4.
  script += "press Down\npress Enter\nwait 2\npress Enter\nwait 2\n";
  for (int i = 0; i < 9; ++i) script += "press Right\n";
  script += "press Enter\nwait 2\nshot string-attributes\npress Enter\nwait 2\n";
  script += "press Home\npress Down\npress Enter\nwait 2\n" + PickType(kInteger) + "press Enter\nwait 2\n" +
            "shot integer-attributes\npress Enter\nwait 2\n";
  script += "press Home\npress Down\npress Enter\nwait 2\n" + PickType(kUSDate) + "shot date-outline\n" +
            "press Enter\nwait 2\npress Enter\nwait 2\nshot panel\npress F10\nwait 2\n";
  EXPECT_EQ(Run(script), 3);
  ASSERT_EQ(designer::Fld[0].Fields, 3);
  EXPECT_EQ(std::vector<int>({designer::Fld[1].Fields, designer::Fld[2].Fields, designer::Fld[3].Fields}),
            std::vector<int>({1, 11, 13}));
  EXPECT_EQ(std::vector<int>({designer::Fld[1].StorLen, designer::Fld[2].StorLen, designer::Fld[3].StorLen}),
            std::vector<int>({10, 2, 2}));

  // The header (count 3, record length 14), then the three records as the
  // write-back builds them for new fields: no formulas, no help texts.
  auto header = PackFieldInfo([] {
    FieldInfoG h;
    h.Fields = 3;
    h.StorLen = 14;
    return h;
  }());
  const std::string want = std::string(header.begin(), header.end()) +
                           Record(1, 2, 1, 10, 10, kString, "STRING", 0, 0, 15) +
                           Record(11, 3, 1, 1, 2, kInteger, "INTEGER", -32768, 32767, 15) +
                           Record(13, 4, 1, 10, 2, kUSDate, "USDATE", -29219, 31368, 15);
  EXPECT_EQ(SaveForm(), want);

  const auto panel = screentext::FromDump(Shot("panel"));
  const int y = (30 - 8 - 1) * 16;
  EXPECT_EQ(screentext::TextAt(panel, y, 17, 48, 0, 16), "  Move the cursor to the beginning of Field#   4");
  // Field 3: the length right after its caption, in column 35.
  EXPECT_EQ(screentext::TextAt(screentext::FromDump(Shot("date-outline")), (23 - 1) * 16, 19, 18, 0, 16),
            "Length of Field:10");
  const auto attr = screentext::FromDump(Shot("integer-attributes"));
  bool ranges = false;
  for (int row = 0; row < 480 && !ranges; ++row)
    ranges = screentext::TextAt(attr, row, 9, 14, 0, 16) == "LoRange:-32768";
  EXPECT_TRUE(ranges) << "a new integer shows its full range";
}

TEST_F(VlxFields, OneFieldOfEveryTypeIsReadBackAsItWasDefined) {
  // A form to relate to: one INTEGER and one notes field (which no relation may use).
  auto rec = [](int type, const std::string& name, int fields) {
    FieldInfoG f;
    f.FType = int16_t(type);
    f.FldName = name;
    f.Fields = int16_t(fields);
    f.RCol = 5;
    auto b = PackFieldInfo(f);
    return std::string(b.begin(), b.end());
  };
  Write(dir_ / "c" / "REL.FRM", rec(0, "", 2) + rec(kInteger, "QTY", 1) + rec(kMulti, "NOTE", 3));

  std::string script = kOpenFields;
  for (int type = kString; type <= kList; ++type) {
    script += "press Home\npress Down\npress Enter\nwait 2\n" + PickType(type);
    if (type == kRelate) script += "press Down\npress Enter\nwait 2\npress Enter\nwait 2\n";
    if (type == kRelate) script += "shot relate-outline\n";
    if (!designer::FixedFieldWidth(int16_t(type))) script += "press Right\npress Right\n";
    if (type == kMulti) script += "press Down\n";
    script += "press Enter\nwait 2\n";
    if (type == kLogic) script += "shot logic-attributes\n";
    script += "press Enter\nwait 2\n";
    if (type == kMulti) script += "press Down\n";
  }
  // The pixel fields in boxes on the right (the canvas snaps to 8 by 16).
  const int boxes[][4] = {{400, 32, 480, 64}, {400, 96, 480, 128}, {400, 160, 560, 176}, {600, 192, 616, 320}};
  for (int k = 0; k < 4; ++k) {
    const int type = kMouse + k;
    const auto& b = boxes[k];
    script += "press Enter\nwait 2\n" + PickType(type == kVScroll ? kHScroll : type);
    script += "shot box-panel" + std::to_string(k) + "\n";
    script += "move " + std::to_string(b[0]) + " " + std::to_string(b[1]) + "\nwait 1\nclick left " +
              std::to_string(b[0]) + " " + std::to_string(b[1]) + "\nwait 1\nmove " + std::to_string(b[2]) + " " +
              std::to_string(b[3]) + "\nwait 1\nclick left " + std::to_string(b[2]) + " " + std::to_string(b[3]) +
              "\nwait 2\n";
    script += "shot attributes" + std::to_string(k) + "\n";
    script += "press Enter\nwait 2\n";
  }
  script += "shot all\npress Esc\nwait 2\n";
  EXPECT_EQ(Run(script), 3);
  ASSERT_EQ(designer::Fld[0].Fields, 23);
  for (int i = 1; i <= 23; ++i) EXPECT_EQ(designer::Fld[size_t(i)].FType, i) << i;
  EXPECT_EQ(designer::Fld[18].ScratchI, kInteger) << "the relation behaves as the related field";
  EXPECT_EQ(designer::Fld[18].RelFld, 1);
  EXPECT_EQ(designer::Fld[18].RelFile, "REL.FRM ");
  EXPECT_EQ(designer::Fld[23].RelHandle, 192 + 16) << "a scroll bar drawn taller than wide runs vertically";

  // Field 18: the caption starts a column further left, and so does the length.
  EXPECT_EQ(screentext::TextAt(screentext::FromDump(Shot("relate-outline")), (5 - 1) * 16, 18, 18, 0, 16),
            "Length of Field: 1");

  SaveForm();
  FieldArray back(201);
  FormStrArray form(201, 3);
  designer::GetFldDefG("C:\\FORM", 0, back, form);
  ASSERT_EQ(routines::DOSError(), 0);
  ASSERT_EQ(back[0].Fields, 23);
  for (int i = 1; i <= 23; ++i)
    EXPECT_EQ(PackFieldInfo(back[size_t(i)]), PackFieldInfo(designer::Fld[size_t(i)])) << "field " << i;
}

}  // namespace
