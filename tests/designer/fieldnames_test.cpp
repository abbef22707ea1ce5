// Field names kept unique, the XOR outline colour and the instruction panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/fieldattr.h"
#include "designer/fieldnames.h"
#include "designer_fixture.h"
#include "formrt/editform_blink.h"
#include "routines/egadraw.h"

namespace {

using designer::BumpName;
using designer::NameInUse;
using designer::UniqueName;
namespace slot = formrt::slot;

formrt::FieldArray Form(const std::vector<std::string>& names) {
  formrt::FieldArray fld(201, designer::BlankFieldInfo());
  fld[0].Fields = int16_t(names.size());
  for (size_t i = 0; i < names.size(); ++i) fld[i + 1].FldName = names[i];
  return fld;
}

TEST(FieldNames, BumpNameCountsOnWithinEightCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"STRING  ", "STRING2 "}, {"STRING2 ", "STRING3 "}, {"ABCDEFGH", "ABCDEFG2"}, {"NAME9   ", "NAME10  "},
      {"ABC0    ", "ABC2    "}, {"ABCDEFG9", "ABCDEF10"}, {"NAME99  ", "NAME100 "}, {"ABCDE999", "ABCD1000"},
      {"DATE\0\0\0\0", "DATE2\0\0\0"},  // a NUL ends the name like a blank
      {"        ", "2       "},
      // Trailing numbers beyond a 16-bit integer still count on, up to the
      // last eight-digit name, which starts a new series.
      {"A4000000", "A4000001"}, {"99999999", "10000000"},
  };
  for (const auto& c : cases) {
    std::string in(c.in, 8), out(c.out, 8);
    std::string name = in;
    BumpName(name);
    EXPECT_EQ(name, out) << "from " << in;
  }
  std::string short_name = "STRING";  // padded to eight characters first
  BumpName(short_name);
  EXPECT_EQ(short_name, "STRING2 ");
}

TEST(FieldNames, UniqueNameNumbersTheSecondAndThirdFieldOfOneName) {
  formrt::FieldArray fld = Form({"DATE"});
  UniqueName(1, fld);
  EXPECT_EQ(fld[1].FldName, "DATE");  // not in use by another field: kept as it is
  for (int16_t n : {2, 3}) {
    fld[0].Fields = n;
    fld[size_t(n)].FldName = "DATE    ";
    UniqueName(n, fld);
  }
  EXPECT_EQ(fld[2].FldName, "DATE2   ");
  EXPECT_EQ(fld[3].FldName, "DATE3   ");
  // A gap in the series is filled from where the name's own number is.
  formrt::FieldArray gap = Form({"TOTAL2  ", "TOTAL3  ", "TOTAL2  "});
  UniqueName(3, gap);
  EXPECT_EQ(gap[3].FldName, "TOTAL4  ");
}

TEST(FieldNames, NameInUseComparesTheStoredForm) {
  formrt::FieldArray fld = Form({"TOTAL   ", "PRICE   ", "QTY     "});
  fld[4].FldName = "LATER   ";  // beyond Fld(0).Fields: not a field of the form
  EXPECT_EQ(NameInUse("total", fld, 3), -1);
  EXPECT_EQ(NameInUse("  Total ", fld, 3), -1);
  EXPECT_EQ(NameInUse("TOTAL   ", fld, 1), 0);  // the field itself does not count
  EXPECT_EQ(NameInUse("TOTALS", fld, 3), 0);
  EXPECT_EQ(NameInUse("TOTALPRICE", fld, 3), 0);  // stored cut to TOTALPRI
  EXPECT_EQ(NameInUse("LATER", fld, 1), 0);
  EXPECT_EQ(NameInUse("        ", fld, 1), 0);
  // Stored names of blank records are NULs; they clash with no name.
  fld[0].Fields = 5;
  EXPECT_EQ(NameInUse("", fld, 1), 0);
  // Names cut to eight characters clash as they would be stored.
  fld[5].FldName = "TOTALPRI";
  EXPECT_EQ(NameInUse("totalprice", fld, 1), -1);
}

TEST(FieldNames, XorColorForEveryColour) {
  for (int16_t c = 0; c < 16; ++c) {
    int16_t colour = c;
    const int16_t word = designer::XorColor(15, colour);
    const int16_t expected = c == 15 ? 0x180F : int16_t(0x1800 | (c ^ 15));
    EXPECT_EQ(word, expected) << "colour " << c;
    EXPECT_EQ(word, formrt::XorColorOver(c)) << "colour " << c;
    EXPECT_EQ(colour, c == 15 ? 0 : c);
    int16_t again = c;
    EXPECT_EQ(designer::XorColor(0, again), int16_t(0x1800 + (c == 15 ? 0 : c))) << "colour " << c;
  }
}

class Panel : public DesignerTest {};

const std::vector<std::string> kLines = {"", "  Move the cursor", "", "  Then press [Enter].  "};

TEST_F(Panel, DrawsCentredTextInAFramedGreyPanelAndRestoresTheScreen) {
  routines::FillRectG(0, 0, 639, 349, 1);
  const auto before = Visible();
  const int cell = formrt::CellHeight();
  const int16_t row = 4;
  designer::ShowPanel(kLines, row, 0);
  // Longest line 23 characters: h 11, text from column 30, box from x 224.
  const auto live = screentext::Live();
  EXPECT_EQ(screentext::TextAt(live, (row - 1) * cell, 30, 17, 0, cell), "  Move the cursor");
  EXPECT_EQ(screentext::TextAt(live, (row + 1) * cell, 30, 23, 0, cell), "  Then press [Enter].  ");
  const int x1 = 312 - 11 * 8, y1 = row * cell - cell - 4, x2 = 23 * 8 + x1 + 16, y2 = 3 * cell + y1 + 6;
  EXPECT_EQ(screentext::Pixel(live, x1 - 2, y1 - 6), 7);  // the face
  EXPECT_EQ(screentext::Pixel(live, x1 - 5, y1 - 6), 1);  // outside the panel
  EXPECT_EQ(screentext::Pixel(live, x2 + 5, y2), 1);
  EXPECT_NE(screentext::Pixel(live, x1, y1 + 10), 7);    // the sunken frame's left edge
  EXPECT_NE(Visible(), before);
  designer::ShowPanel(kLines, row, 1);
  EXPECT_EQ(Visible(), before);
}

// Off-screen bytes of every plane from offset from to to (exclusive).
std::vector<uint8_t> OffScreen(uint32_t from, uint32_t to) {
  std::vector<uint8_t> out;
  for (int p = 0; p < 4; ++p)
    for (uint32_t off = from; off < to; ++off) out.push_back(pc::VgaPlaneByte(p, uint16_t(off)));
  return out;
}

TEST_F(Panel, TheScreenUnderItWaitsAtAA00hOrOnAnEgaAtA800h) {
  for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Ega}) {
    Start(adapter);
    routines::FillRectG(0, 0, 639, int16_t(S(slot::kScreenHeight) - 1), 2);
    const auto before = Visible();
    const auto low = OffScreen(0x8000, 0xA000), high = OffScreen(0xA000, 0x10000);
    const int16_t row = 17;
    designer::ShowPanel(kLines, row, 0);
    designer::ShowPanel(kLines, row, 1);
    EXPECT_EQ(Visible(), before);
    const bool ega = adapter == pc::Adapter::Ega;
    EXPECT_EQ(OffScreen(0x8000, 0xA000) == low, !ega);
    EXPECT_EQ(OffScreen(0xA000, 0x10000) == high, ega);
  }
}

}  // namespace
