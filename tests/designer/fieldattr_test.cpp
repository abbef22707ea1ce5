// The field attributes dialog: what it shows for each type, the record the
// write-back builds from its entries and the extent, and the dialog run with
// keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "designer/fieldattr.h"
#include "designer/fieldnames.h"
#include "designer_fixture.h"
#include "routines/numfmt.h"

namespace {

using designer::FieldExtent;
using formrt::FieldInfoG;
namespace slot = formrt::slot;
using namespace formrt;  // field type names

// The f suffix rounds the number to the nearest float before it is widened, which gives a
// different double from 3.402823E+38 written without it. The limits are compared for equality, so
// the suffix has to stay.
constexpr double kSingleLimit = double(3.402823E+38f);
constexpr double kDoubleLimit = 1.79769313486231E+308;
// One past the single field that Form puts in, so the field under test is new and raises the count
// from 1 to 2 in the dialog runs.
constexpr int16_t kFldNo = 2;

// A form of one field before the one being defined, so names have company.
struct Form {
  // Record 0 is a header whose Fields member holds the count. Fields are numbered from 1, so 201
  // records give room for 200. The formula and help arrays are indexed by the same numbers.
  formrt::FieldArray fld = formrt::FieldArray(201, designer::BlankFieldInfo());
  std::vector<std::string> formula = std::vector<std::string>(201), help = std::vector<std::string>(201);
  Form() {
    fld[0].Fields = 1;
    // A stored name is padded with blanks to eight characters; the dialog's entry for a name is
    // shown without the padding.
    fld[1].FldName = "FIRST   ";
  }
};

// A field of the type where the extent step would leave it: text types from
// column 5 of row 3, as wide as their fixed width or 10 columns; a MULTI field
// down to row 6; pixel types in the box (100, 50)-(180, 70).
FieldExtent Extent(int16_t work, int16_t stored = 0) {
  FieldExtent e;
  e.FldNo = kFldNo;
  e.WorkType = work;
  // The two types differ for a relational field only: it is stored as kRelate but works as the
  // type of the field it refers to. A stored type of 0 means both are the same.
  e.StoredType = stored != 0 ? stored : work;
  int width = 10;
  if (work == kLogic) width = 1;
  if (work == kPhone) width = 14;
  if (work == kSoSec) width = 11;
  e.Col = 5;
  e.Row = 3;
  // The right column is the last one inside the field, so a width of 10 from column 5 ends at 14
  // and a phone number of 14 ends at 18.
  e.RightCol = int16_t(e.Col + width - 1);
  // Rows 3 to 6 make four lines, which is why the table of new fields expects a StorLen of 4 and a
  // ScratchI of 6 for MULTI.
  e.LastRow = work == kMulti ? 6 : 3;
  // The box is set for each type alike, but only pixel types store it: X1 as LCol, Y1 as Row, X2
  // as RCol and Y2 as ScratchI, hence the 70 in their table rows.
  e.X1 = 100;
  e.Y1 = 50;
  e.X2 = 180;
  e.Y2 = 70;
  return e;
}

// The entries are indexed by dialog element number: 3 is the name, 4 the colour, key code or small
// change, 12 and 13 the limits, 14 the formula and 15 the help text. Tests change them as a user
// would and pass them to WriteBack.
std::vector<std::string> Fill(const FieldExtent& e, Form& f) {
  std::vector<std::string> r;
  designer::FillAttrResponses(e, f.fld, f.formula, f.help, r);
  return r;
}
// Returns a copy of the stored record, while the formula and help text stay in f for the caller to
// look at. The earlier record that the call also hands out is dropped here; the dialog runs check
// it.
FieldInfoG WriteBack(const FieldExtent& e, Form& f, const std::vector<std::string>& r) {
  FieldInfoG before;
  designer::WriteBackField(e, r, f.fld, f.formula, f.help, before);
  return f.fld[kFldNo];
}
// Comparing the packed 66 bytes covers the whole record at once, padding of the strings included,
// so a change to a member that no test names still shows.
std::array<uint8_t, 66> Bytes(const FieldInfoG& f) { return formrt::PackFieldInfo(f); }

// The number 18 is left out, which leaves 22 types, as many as kNewFields has rows. The relational
// type has its own test, since it needs a second type to work as.
const int16_t kAllTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23};

// ---- Write-back of a new field, per type ------------------------------------

struct Expected {
  int16_t type;
  // What a member means depends on the type. For a scroll bar indexed is the small change, rel_fld
  // the large change, value the low limit and rel_handle the thumb: 116 is the box's left edge 100
  // plus 16, and 66 is its top edge 50 plus 16.
  int16_t stor_len, value, decimals, rel_fld, indexed, rel_handle, scratch_i;
  double low, high;
};

// What OK at once stores for a new field of each type.
const Expected kNewFields[] = {
    {kString, 10, 15, 0, 0, 0, 0, 0, 0, 0},
    {kPropStr, 10, 15, 0, 0, 0, 0, 0, 0, 0},
    {kUCase, 10, 15, 0, 0, 0, 0, 0, 0, 0},
    {kNumeric, 10, 15, 0, 0, 0, 0, 0, 0, 0},
    {kMulti, 4, 15, 0, 0, 0, 0, 6, 0, 0},
    {kScroll, 10, 15, 0, 0, 0, 0, 1, 0, 0},
    {kLogic, 1, 15, 0, 0, 0, 0, 0, 0, 0},
    {kInteger, 2, 15, 0, 0, 0, 0, 0, -32768, 32767},
    {kLongInt, 4, 15, 0, 0, 0, 0, 0, -2147483647.0, 2147483647.0},
    {kSingle, 4, 15, 0, 0, 0, 0, 0, -kSingleLimit, kSingleLimit},
    {kDouble, 8, 15, 0, 0, 0, 0, 0, -kDoubleLimit, kDoubleLimit},
    {kMoney, 8, 15, 0, 0, 0, 0, 0, -kDoubleLimit, kDoubleLimit},
    {kUSDate, 2, 15, 0, 0, 0, 0, 0, -29219, 31368},
    {kEDate, 2, 15, 0, 0, 0, 0, 0, -29219, 31368},
    {kPhone, 14, 15, 0, 0, 0, 0, 0, 0, 0},
    {kZip, 10, 15, 0, 0, 0, 0, 0, 0, 0},
    {kSoSec, 11, 15, 0, 0, 0, 0, 0, 0, 0},
    {kList, 10, 15, 0, 0, 0, 0, 0, 0, 0},
    {kMouse, 0, 255, 0, 0, 0, 0, 70, 0, 0},
    {kButton, 0, 255, 0, 0, 0, 0, 70, 0, 0},
    {kHScroll, 2, 0, 0, 10, 1, 116, 70, 0, 1000},
    {kVScroll, 2, 0, 0, 10, 1, 66, 70, 0, 1000},
};

TEST(FieldWriteBack, ANewFieldOfEachTypeStoresItsDefaults) {
  for (const Expected& x : kNewFields) {
    // A fresh form for each row keeps the names apart: with only FIRST beside it, the new field
    // gets its type's plain keyword, with no number added.
    Form f;
    const FieldExtent e = Extent(x.type);
    FieldInfoG r = WriteBack(e, f, Fill(e, f));
    // Starting from a blank record means that any member not set below must still be blank after
    // the write-back.
    FieldInfoG want = designer::BlankFieldInfo();
    want.FType = x.type;
    // The comparison needs the pixel types to be numbered from kMouse upwards, with no cell type
    // among them.
    const bool pixel = x.type >= kMouse;
    want.Row = pixel ? e.Y1 : e.Row;
    want.LCol = pixel ? e.X1 : e.Col;
    want.RCol = pixel ? e.X2 : e.RightCol;
    want.StorLen = x.stor_len;
    want.Value = x.value;
    want.Decimals = x.decimals;
    want.RelFld = x.rel_fld;
    want.Indexed = x.indexed;
    want.RelHandle = x.rel_handle;
    want.ScratchI = x.scratch_i;
    want.LowRange = x.low;
    want.HiRange = x.high;
    want.FldName = designer::StoredFieldName(formrt::TypeInfo(x.type).keyword);
    // The two characters are each followed by a zero byte. The length 8 must be passed, because a
    // string built from the bare literal would end at the first zero and hold only the Y.
    if (x.type == kLogic) want.RelFile = std::string("Y\0N\0\0\0\0\0", 8);
    if (x.type == kMoney) want.ScratchS = "$       ";
    EXPECT_EQ(Bytes(r), Bytes(want)) << "type " << x.type;
    EXPECT_EQ(f.formula[kFldNo], "");
    EXPECT_EQ(f.help[kFldNo], "");
  }
}

TEST(FieldWriteBack, ARelationalFieldStoresItsRelationAndWorksAsTheRelatedType) {
  Form f;
  f.fld[kFldNo].RelHandle = 7;  // the open-file slot the run time keeps
  // The first type is the one the field works as, the second the one it is stored as. The name
  // offered comes from the stored type, the limits, length and title from the working type.
  FieldExtent e = Extent(kInteger, kRelate);
  e.RelFile = "CUST.FRM";
  e.RelFld = 3;
  e.RelType = kInteger;
  std::vector<std::string> r = Fill(e, f);
  EXPECT_EQ(r[3], "RELATE");
  EXPECT_EQ(r[12], "-32768");
  const FieldInfoG g = WriteBack(e, f, r);
  EXPECT_EQ(g.FType, kRelate);
  EXPECT_EQ(g.RelFile, "CUST.FRM");
  EXPECT_EQ(g.RelFld, 3);
  EXPECT_EQ(g.ScratchI, kInteger);
  // The write-back fills in a record that already exists, so the handle set before it has to come
  // through unchanged.
  EXPECT_EQ(g.RelHandle, 7);
  EXPECT_EQ(g.StorLen, 2);
  EXPECT_EQ(g.HiRange, 32767);
  EXPECT_EQ(designer::AttrDialogItems(e)[0].Text, "Integer   Field# 2");
}

// ---- Entries and what they store ---------------------------------------------

struct Entry {
  // Pairs of element number and typed text. They replace what Fill gave for those elements; the
  // others keep their defaults.
  int16_t type;
  std::vector<std::pair<size_t, std::string>> entries;
  const char* what;
  // Each row names one member, either a double or an int16, and leaves the other pointer null.
  // Both kinds are compared as double, which holds an int16 exactly.
  double FieldInfoG::*real;  // nullptr: the int16 member below
  int16_t FieldInfoG::*member;
  double expected;
};

// A number out of range is clamped, and one that can't be read gives the type's default limit, or
// colour 0. Clamping has to come before narrowing: the low 16 bits of 99999999 are -7937 as an
// int16, which would clamp to colour 0, not 15. For a number, stray characters are skipped, so
// "$1,,000" is 1000, but a second point spoils it. An X in element 9 outranks the decimals in
// element 5. 31-01-1990 is 3653 days for the ten years before it plus 31, so 3684.
const Entry kEntries[] = {
    {kString, {{4, "20"}}, "colour above 15", nullptr, &FieldInfoG::Value, 15},
    {kString, {{4, "-3"}}, "colour below 0", nullptr, &FieldInfoG::Value, 0},
    {kString, {{4, "abc"}}, "colour not a number", nullptr, &FieldInfoG::Value, 0},
    {kString, {{4, "99999999"}}, "colour beyond an integer", nullptr, &FieldInfoG::Value, 15},
    {kString, {{7, "X"}}, "protected", nullptr, &FieldInfoG::Protected, -1},
    {kString, {{8, "X"}}, "indexed", nullptr, &FieldInfoG::Indexed, -1},
    {kMouse, {{4, "300"}}, "key code above 255", nullptr, &FieldInfoG::Value, 255},
    {kMouse, {{4, "-300"}}, "key code below -255", nullptr, &FieldInfoG::Value, -255},
    {kButton, {{4, "70000"}}, "key code beyond an integer", nullptr, &FieldInfoG::Value, 255},
    {kMouse, {{5, "99"}}, "tab colour", nullptr, &FieldInfoG::Decimals, 15},
    {kMouse, {{6, "-4"}}, "highlight colour", nullptr, &FieldInfoG::RelFld, 0},
    {kMouse, {{6, "12"}}, "highlight colour", nullptr, &FieldInfoG::RelFld, 12},
    {kMouse, {{8, "X"}}, "highlight when activated", nullptr, &FieldInfoG::StorLen, 1},
    {kMouse, {{8, "X"}}, "highlight when activated", &FieldInfoG::LowRange, nullptr, -1},
    {kMouse, {{8, ""}}, "no highlight", nullptr, &FieldInfoG::StorLen, 0},
    {kInteger, {{13, "40000"}}, "high limit above 32767", &FieldInfoG::HiRange, nullptr, 32767},
    {kInteger, {{12, "-99999"}}, "low limit below -32768", &FieldInfoG::LowRange, nullptr, -32768},
    {kInteger, {{12, "abc"}}, "low limit not a number", &FieldInfoG::LowRange, nullptr, -32768},
    {kInteger, {{13, "abc"}}, "high limit not a number", &FieldInfoG::HiRange, nullptr, 32767},
    {kInteger, {{9, "X"}}, "no formatting", nullptr, &FieldInfoG::Decimals, -1},
    {kLongInt, {{12, "-1e12"}}, "low limit", &FieldInfoG::LowRange, nullptr, -2147483648.0},
    {kSingle, {{13, "1e39"}}, "high limit", &FieldInfoG::HiRange, nullptr, kSingleLimit},
    {kSingle, {{12, "2.5"}}, "low limit", &FieldInfoG::LowRange, nullptr, 2.5},
    {kDouble, {{13, "1E309"}}, "high limit no double holds", &FieldInfoG::HiRange, nullptr, kDoubleLimit},
    {kDouble, {{12, "$1,,000"}}, "low limit with other characters", &FieldInfoG::LowRange, nullptr, 1000},
    {kDouble, {{12, "1.2.3"}}, "low limit with two points", &FieldInfoG::LowRange, nullptr, -kDoubleLimit},
    {kDouble, {{12, "-12.5e2"}}, "low limit with an exponent", &FieldInfoG::LowRange, nullptr, -1250},
    {kDouble, {{9, "X"}, {5, "3"}}, "no formatting", nullptr, &FieldInfoG::Decimals, -1},
    {kDouble, {{9, " "}, {5, "3"}}, "decimals", nullptr, &FieldInfoG::Decimals, 3},
    {kMoney, {{5, "2"}}, "decimals", nullptr, &FieldInfoG::Decimals, 2},
    {kUSDate, {{12, "13-45-2000"}}, "low date not a date", &FieldInfoG::LowRange, nullptr, -29219},
    {kUSDate, {{13, "xx"}}, "high date not a date", &FieldInfoG::HiRange, nullptr, 31368},
    // Day numbers count from 1 on 1 January 1980.
    {kUSDate, {{13, "01-01-2000"}}, "high date", &FieldInfoG::HiRange, nullptr, 7306},
    {kEDate, {{12, "31-01-1990"}}, "low date, day first", &FieldInfoG::LowRange, nullptr, 3684},
    {kEDate, {{13, "17-11-2065"}}, "high date, day first", &FieldInfoG::HiRange, nullptr, 31368},
    {kScroll, {{5, "5"}}, "max length below the width", nullptr, &FieldInfoG::StorLen, 10},
    {kScroll, {{5, "50"}}, "max length above the width", nullptr, &FieldInfoG::StorLen, 50},
    {kScroll, {{6, "3"}}, "filter", nullptr, &FieldInfoG::Decimals, 3},
    {kHScroll, {{12, "-50000"}}, "low limit", nullptr, &FieldInfoG::Value, -32768},
    {kHScroll, {{12, "5"}}, "low limit is the start value", nullptr, &FieldInfoG::Value, 5},
    {kVScroll, {{13, "99999"}}, "high limit", &FieldInfoG::HiRange, nullptr, 32767},
    {kVScroll, {{4, "3"}}, "small change", nullptr, &FieldInfoG::Indexed, 3},
    {kVScroll, {{5, "40"}}, "large change", nullptr, &FieldInfoG::RelFld, 40},
};

TEST(FieldWriteBack, EntriesAreReadAndClampedAsTheirTypeNeeds) {
  for (const Entry& x : kEntries) {
    Form f;
    const FieldExtent e = Extent(x.type);
    std::vector<std::string> r = Fill(e, f);
    // Only the listed elements are overwritten, so a wrong result points to the entry under test
    // and not to a missing neighbour.
    for (const auto& [i, v] : x.entries) r[i] = v;
    const FieldInfoG g = WriteBack(e, f, r);
    const double got = x.real != nullptr ? g.*(x.real) : double(g.*(x.member));
    EXPECT_EQ(got, x.expected) << "type " << x.type << ": " << x.what;
  }
}

TEST(FieldWriteBack, NameFormulaAndHelpText) {
  Form f;
  // Field 1 takes the keyword itself, so the name offered for field 2 has to get a number.
  f.fld[1].FldName = "STRING  ";
  FieldExtent e = Extent(kString);
  std::vector<std::string> r = Fill(e, f);
  EXPECT_EQ(r[3], "STRING2");  // the keyword made unique
  // Blanks around the name are trimmed first, then it is put in capitals and cut to eight
  // characters: "total price" becomes "TOTAL PR".
  r[3] = "  total price ";
  r[14] = "  a + b ";
  // Longer than the help text may be, so that the cut to 348 characters shows.
  r[15] = std::string(400, 'h');
  FieldInfoG g = WriteBack(e, f, r);
  EXPECT_EQ(g.FldName, "TOTAL PR");
  EXPECT_EQ(f.formula[kFldNo], "a + b");  // a text field keeps the case
  EXPECT_EQ(f.help[kFldNo], std::string(348, 'h'));

  // A name left blank gets the type's keyword, made unique.
  r[3] = "   ";
  r[14] = "   ";
  g = WriteBack(e, f, r);
  EXPECT_EQ(g.FldName, "STRING2 ");
  EXPECT_EQ(f.formula[kFldNo], "");

  // The same record is now treated as a numeric type, whose formula is stored in capitals, unlike
  // the text field's above.
  e = Extent(kSingle);
  r = Fill(e, f);
  r[14] = "price * qty";
  WriteBack(e, f, r);
  EXPECT_EQ(f.formula[kFldNo], "PRICE * QTY");
}

// ---- What the dialog shows -----------------------------------------------------

TEST(FieldAttrFill, NewFieldsShowTheirDefaults) {
  struct {
    int16_t type;
    size_t el;
    const char* shown;
  } cases[] = {
      {kInteger, 12, "-32768"}, {kInteger, 13, "32767"},     {kLongInt, 13, "2147483648"},
      {kLongInt, 12, "-2147483647"}, {kUSDate, 12, "01-01-1900"}, {kUSDate, 13, "11-17-2065"},
      {kEDate, 12, "01-01-1900"}, {kEDate, 13, "17-11-2065"},  {kDouble, 13, "1.79769313486231D+308"},
      {kSingle, 5, "0"},          {kMoney, 6, "$"},            {kString, 4, "15"},
      {kMouse, 4, "255"},         {kMouse, 5, "0"},            {kMouse, 6, "0"},
      {kButton, 4, "255"},        {kHScroll, 4, "1"},          {kHScroll, 5, "10"},
      {kHScroll, 12, "0"},        {kHScroll, 13, "1000"},      {kLogic, 10, "Y"},
      {kLogic, 11, "N"},          {kScroll, 5, "10"},          {kScroll, 6, "0"},
      {kInteger, 3, "INTEGER"},
  };
  // The limits here are the texts shown, not the values stored. LONGINT offers 2147483648 as its
  // high limit, while an unchanged OK stores 2147483647. The two date types show the same day
  // number, 31368, as 11-17-2065 and 17-11-2065.
  for (const auto& c : cases) {
    Form f;
    EXPECT_EQ(Fill(Extent(c.type), f)[c.el], c.shown) << "type " << c.type << " element " << c.el;
  }
}

TEST(FieldAttrFill, AStoredFieldShowsItsRecord) {
  Form f;
  FieldInfoG& g = f.fld[kFldNo];
  // FType stays 0 and the header still counts one field, yet the record is shown as a stored one.
  // The left column is the only part of its place that is set.
  g.LCol = 5;
  g.FldName = "QTY     ";
  g.Value = 4;
  g.Protected = -1;
  g.Indexed = -1;
  // A value of -1 stands for no formatting. It is shown as the X of element 9, and the decimals in
  // element 5 read 0 instead of -1.
  g.Decimals = -1;
  g.LowRange = 1;
  g.HiRange = 99;
  f.formula[kFldNo] = "A+B";
  f.help[kFldNo] = "How many";
  const std::vector<std::string> r = Fill(Extent(kDouble), f);
  EXPECT_EQ(r[3], "QTY");
  EXPECT_EQ(r[4], "4");
  EXPECT_EQ(r[5], "0");
  EXPECT_EQ(r[7], "X");
  EXPECT_EQ(r[8], "X");
  EXPECT_EQ(r[9], "X");
  EXPECT_EQ(r[12], "1");
  EXPECT_EQ(r[13], "99");
  EXPECT_EQ(r[14], "A+B");
  EXPECT_EQ(r[15], "How many");

  // A LOGIC field keeps its own characters; a SCROLL field its length.
  Form l;
  l.fld[kFldNo].LCol = 5;
  l.fld[kFldNo].RelFile = std::string("T\0F\0\0\0\0\0", 8);
  EXPECT_EQ(Fill(Extent(kLogic), l)[10], "T");
  EXPECT_EQ(Fill(Extent(kLogic), l)[11], "F");
  // The type comes from the extent and not from the record, so one record can be shown first as
  // LOGIC and then as SCROLL. The stored 40 wins over the field's width of 10.
  l.fld[kFldNo].StorLen = 40;
  EXPECT_EQ(Fill(Extent(kScroll), l)[5], "40");

  // A mouse region or button whose box starts at x 0 is shown as new.
  Form m;
  m.fld[kFldNo].Value = 65;
  m.fld[kFldNo].LCol = 0;
  m.fld[kFldNo].RCol = 80;
  EXPECT_EQ(Fill(Extent(kMouse), m)[4], "255");
  // The test changes nothing but the left edge between the two calls, so the step from the default
  // 255 to the stored 65 rests on it.
  m.fld[kFldNo].LCol = 8;
  EXPECT_EQ(Fill(Extent(kMouse), m)[4], "65");
}

// Fill, write back, fill and write back again: the second record is the
// first, byte for byte, for every type, with entries away from the defaults.
TEST(FieldWriteBack, FillAndWriteBackRoundTripForEveryType) {
  for (int16_t type : kAllTypes) {
    Form f;
    const FieldExtent e = Extent(type);
    std::vector<std::string> r = Fill(e, f);
    r[3] = "Amount";
    r[7] = "X";
    r[14] = "formula";
    r[15] = "Help text";
    if (type < kMouse) r[4] = "9";
    if (type == kMouse || type == kButton) r[4] = "-65";
    if (type == kMouse) {
      r[5] = "3";
      r[6] = "14";
      r[8] = "X";
    }
    if (type == kScroll) {
      r[5] = "30";
      r[6] = "2";
    }
    // These two types take the no-formatting mark and the next line gives the other real types
    // decimals, so both uses of Decimals make the round trip.
    if (type == kInteger || type == kSingle) r[9] = "X";
    if (type == kDouble || type == kMoney) r[5] = "2";
    if (type == kMoney) r[6] = "DM";
    if (type == kLogic) {
      r[10] = "J";
      r[11] = "N";
    }
    // Relies on the numeric types from kInteger to kMoney having consecutive numbers. 1e300 is
    // beyond the smaller types, so their first write-back clamps it and the second has to keep the
    // clamped value.
    if (type >= kInteger && type <= kMoney) {
      r[12] = "-5.25";
      r[13] = "1e300";
    }
    if (type == kUSDate) r[13] = "06-30-2020";
    if (type == kEDate) r[13] = "30-06-2020";
    if (type == kHScroll || type == kVScroll) {
      r[4] = "2";
      r[5] = "25";
      r[12] = "-10";
      r[13] = "500";
    }
    // The bytes and the two texts are copied before the second pass, which writes over the same
    // record and strings.
    const auto first = Bytes(WriteBack(e, f, r));
    const std::string formula = f.formula[kFldNo], help = f.help[kFldNo];
    // This pass starts from the stored record alone. A value that the dialog shows with too few
    // digits, or reads back differently, turns up as a difference in the bytes.
    const auto second = Bytes(WriteBack(e, f, Fill(e, f)));
    EXPECT_EQ(first, second) << "type " << type;
    EXPECT_EQ(f.formula[kFldNo], formula);
    EXPECT_EQ(f.help[kFldNo], help);
    // The field's own name must not count as being in use, or the second pass would have added a
    // number to it.
    EXPECT_EQ(f.fld[kFldNo].FldName, "AMOUNT  ");
  }
}

// ---- The dialog's elements ---------------------------------------------------

TEST(FieldAttrDialog, ElementsShownByType) {
  const auto shown = [](int16_t type) {
    std::string s;
    // Gives one digit for each element, so the position in the string is the element number. This
    // works for type codes from 0 to 9.
    for (const auto& d : designer::AttrDialogItems(Extent(type))) s += char('0' + d.Type);
    return s;
  };
  // Elements 0 to 16: 3 text box, 1 check box, 8 multi-line box, 6 button.
  EXPECT_EQ(shown(kString), "06633001100000880");
  // Against STRING, MULTI lacks the index box, element 8, and the formula, element 14, but keeps
  // the help text, element 15.
  EXPECT_EQ(shown(kMulti), "06633001000000080");
  EXPECT_EQ(shown(kScroll), "06633331100000880");
  EXPECT_EQ(shown(kLogic), "06633001003300080");
  // INTEGER adds the no-formatting box, element 9, and the two limits, elements 12 and 13.
  EXPECT_EQ(shown(kInteger), "06633001110033880");
  EXPECT_EQ(shown(kMoney), "06633331100033880");
  EXPECT_EQ(shown(kUSDate), "06633001100033880");
  EXPECT_EQ(shown(kMouse), "06633331100000080");
  EXPECT_EQ(shown(kButton), "06633001000000080");
  EXPECT_EQ(shown(kHScroll), "06633301000033080");

  const auto d = designer::AttrDialogItems(Extent(kMoney));
  EXPECT_EQ(d[0].Text, "Currency   Field# 2");
  EXPECT_EQ(d[6].Text, "Currency:  <10");
  EXPECT_EQ(d[6].Wide, 8);
  EXPECT_EQ(d[12].Row, 7);
  EXPECT_EQ(d[12].Wide, 22);
  EXPECT_EQ(d[13].Col, 38);
  EXPECT_EQ(d[14].Row, 9);
  EXPECT_EQ(d[15].Row, 13);
  EXPECT_EQ(d[2].Group, designer::kDlgCancelGroup);
  const auto m = designer::AttrDialogItems(Extent(kMouse));
  EXPECT_EQ(m[7].Col, 25);
  EXPECT_EQ(m[8].Col, 25);
  EXPECT_EQ(m[8].Text, "HiLite when activated");
  EXPECT_EQ(designer::AttrDialogItems(Extent(kHScroll))[7].Col, 25);
  EXPECT_EQ(designer::AttrDialogItems(Extent(kHScroll))[4].Text, "Small Change: <11");
  EXPECT_EQ(designer::AttrDialogTitle(kVScroll, 12), "Vertical Scroll Bar   Field# 12");
}

TEST(FieldAttrDialog, ButtonsSitBelowTheEntriesByCellHeight) {
  // B = 2 * cell - cell \ 2 + 4, raised by 2g in the 8-pixel modes.
  for (int cell : {8, 14, 16}) {
    // The layout is worked out from the shared settings, so the height must be set before the
    // call. The rows come to 12, 25 and 28 for heights 8, 14 and 16.
    formrt::Settings()[slot::kCellHeight] = int16_t(cell);
    const auto d = designer::AttrDialogItems(Extent(kString));
    const int g = cell == 8 ? 2 : 0;
    EXPECT_EQ(d[1].Row, 2 * cell - cell / 2 + 4 - 2 * g) << cell;
    EXPECT_EQ(d[2].Row, d[1].Row);
    EXPECT_EQ(d[1].Col, 398);
    EXPECT_EQ(d[2].Col, 478);
  }
}

// ---- The dialog run with keys ----------------------------------------------------

class FieldAttrRun : public DesignerTest {
 protected:
  // Puts the keys into the BIOS ring with interrupt 16h, function 5, before the dialog runs, since
  // the dialog keeps control until it ends. A standard ring holds 15 keys and the result isn't
  // checked, so strings must stay short; the longest here has 12.
  void Keys(const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      pc::Regs r;
      r.ah = 0x05;
      // CL takes the character and CH, the scan code, stays 0. The cast keeps a character above
      // 127 from spreading its sign into CH.
      r.cx = uint8_t(keys[i]);
      pc::Int(0x16, r);
    }
  }
  designer::AttrOutcome Run(const FieldExtent& e) {
    return designer::FieldAttributes(e, num_fields, form.fld, form.formula, form.help, before);
  }
  Form form;
  // Passed to the dialog by reference and kept in step with the header's own count, which both
  // dialog tests that look at it expect to become 2.
  int16_t num_fields = 1;
  FieldInfoG before;
};

TEST_F(FieldAttrRun, OkWritesTheFieldAndCountsIt) {
  S(slot::kFormChanged) = 0;
  // The typed name replaces the offered INTEGER as a whole, and Enter then acts as OK.
  Keys("Qty\r");
  EXPECT_EQ(Run(Extent(kInteger)), designer::kAttrDefined);
  EXPECT_EQ(num_fields, kFldNo);
  EXPECT_EQ(form.fld[0].Fields, kFldNo);
  EXPECT_EQ(form.fld[kFldNo].FldName, "QTY     ");
  EXPECT_EQ(form.fld[kFldNo].FType, kInteger);
  EXPECT_EQ(form.fld[kFldNo].LowRange, -32768);
  EXPECT_NE(S(slot::kFormChanged), 0);
  // The copy taken before the write-back is the record the dialog was
  // filled from (named, its ranges set).
  EXPECT_EQ(before.FType, 0);
  EXPECT_EQ(before.FldName, "INTEGER ");
}

TEST_F(FieldAttrRun, EscLeavesTheRecordButTheFieldStaysCounted) {
  S(slot::kFormChanged) = 0;
  // Packed before the run, so that the comparison after Esc can show that the record was changed
  // although nothing was written back.
  const auto blank = Bytes(form.fld[kFldNo]);
  Keys("\x1b");
  EXPECT_EQ(Run(Extent(kString)), designer::kAttrCancelled);
  EXPECT_EQ(num_fields, kFldNo);
  EXPECT_EQ(form.fld[0].Fields, kFldNo);
  EXPECT_EQ(form.fld[kFldNo].FType, 0);
  EXPECT_EQ(form.fld[kFldNo].LCol, 0);
  EXPECT_NE(Bytes(form.fld[kFldNo]), blank);  // named as shown in the dialog
  EXPECT_EQ(S(slot::kFormChanged), 0);
}

TEST_F(FieldAttrRun, ANameInUseIsRefusedWithAMessageAndTheDialogRunsAgain) {
  S(slot::kFormChanged) = 0;
  const size_t tones = Tones();
  // "first" is field 1's name: OK, the message's Ok, then a free name.
  Keys("first\r\rNext\r");
  // The refusal stays inside the dialog: the caller sees one call that ends as defined, with the
  // second name.
  EXPECT_EQ(Run(Extent(kString)), designer::kAttrDefined);
  EXPECT_GT(Tones(), tones);  // the beep
  EXPECT_EQ(form.fld[kFldNo].FldName, "NEXT    ");
  EXPECT_EQ(form.fld[1].FldName, "FIRST   ");
}

}  // namespace
