// Field records, packing display texts into the data record and back.
#include <gtest/gtest.h>

#include "basic/basic.h"
#include "formrt/fields.h"
#include "routines/numfmt.h"

namespace {

using namespace formrt;

// Builds a one-row descriptor. LCol is 1, so RCol equals the display width. For a field element,
// `fields` is the 1-based byte offset of its value in the record, not a count. The default limits
// are so wide that ordinary test values pass the range test.
FieldInfoG Field(int type, int fields, int storlen, int width, int decimals = -1, double lo = -1e300,
                 double hi = 1e300) {
  FieldInfoG f;
  f.FType = int16_t(type);
  f.Fields = int16_t(fields);
  f.StorLen = int16_t(storlen);
  f.Row = 1;
  f.LCol = 1;
  f.RCol = int16_t(width);
  f.Decimals = int16_t(decimals);
  f.LowRange = lo;
  f.HiRange = hi;
  return f;
}

// A one-field form with the record the field needs.
struct OneField {
  FieldArray fld;
  FormStrArray form{2, 3};
  explicit OneField(const FieldInfoG& f) {
    // Element 0 is the page header: here Fields counts the fields on the page and StorLen is the
    // length of the whole record.
    FieldInfoG header;
    header.Fields = 1;
    header.StorLen = f.StorLen;
    fld = {header, f};
    form(0, 0) = std::string(size_t(f.StorLen), ' ');
  }
  std::string Bytes() const { return form(0, 0); }
};

// The loop variable must be unsigned: a byte such as 0x90 would otherwise be sign-extended and
// print as FFFFFF90. Two digits, a blank and the terminator exactly fill the four-byte buffer.
std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

TEST(FieldRecords, PackedLayoutIs66BytesLittleEndian) {
  FieldInfoG f = Field(kMoney, 5, 8, 10, 2, -5.5, 1e6);
  f.FldName = "PRICE";
  f.ScratchS = "DM";
  f.Value = -3;
  auto b = PackFieldInfo(f);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[10], kMoney);
  EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 32), "PRICE   ");
  EXPECT_EQ(std::string(b.begin() + 56, b.begin() + 64), "DM      ");
  // -3 is 0xFFFD as a 16-bit value, and the low byte comes first.
  EXPECT_EQ(b[64], 0xFD);
  EXPECT_EQ(b[65], 0xFF);
  FieldInfoG back = UnpackFieldInfo(b.data());
  EXPECT_EQ(back.LowRange, -5.5);
  EXPECT_EQ(back.HiRange, 1e6);
  // The name comes back padded to its eight stored characters. Packing pads in the same way, so
  // the second packing still matches byte for byte.
  EXPECT_EQ(back.FldName, "PRICE   ");
  EXPECT_EQ(PackFieldInfo(back), b);
  FormInfoG fi;
  fi.KeyCode = 27;
  fi.RecChanged = -1;
  auto fb = PackFormInfo(fi);
  EXPECT_EQ(fb[8], 27);
  EXPECT_EQ(UnpackFormInfo(fb.data()).RecChanged, -1);
}

TEST(FieldRecords, RoundTripPerType) {
  // `typed` is the display text handed to SaveField, `bytes` the record afterwards in hex, and
  // `shown` the text UnpackFields makes from it. For example, 1234 is 0x04D2 and is stored as D2
  // 04. Blank entries have their own stored value, such as 0x8001 (-32767) for an integer, and
  // come back as blanks. Dates are day numbers with 01-01-1980 as day 1.
  struct Case {
    FieldInfoG f;
    std::string typed, bytes, shown;
  } cases[] = {
      {Field(kString, 1, 5, 5), "ab c ", "61 62 20 63 20", "ab c "},
      {Field(kPropStr, 1, 9, 9), "big wide ", "42 69 67 20 57 69 64 65 20", "Big Wide "},
      {Field(kUCase, 1, 3, 3), "aZ1", "41 5A 31", "AZ1"},
      {Field(kInteger, 1, 2, 6, 0), "   1234", "D2 04", " 1,234"},
      {Field(kInteger, 1, 2, 6, 0), "      ", "01 80", "      "},
      {Field(kLongInt, 1, 4, 8, -1), "-70000", "90 EE FE FF", "  -70000"},
      {Field(kLongInt, 1, 4, 8, -1), "", "01 00 00 80", "        "},
      {Field(kSingle, 1, 4, 8, 2), "1.5", "00 00 C0 3F", "    1.50"},
      {Field(kSingle, 1, 4, 8, 2), " ", "FD FF 7F FF", "        "},
      {Field(kDouble, 1, 8, 10, -1), "0.25", "00 00 00 00 00 00 D0 3F", "       .25"},
      {Field(kDouble, 1, 8, 10, -1), "", "E2 FF FF FF FF FF EF FF", "          "},
      {Field(kMoney, 1, 8, 10, 2), "12", "00 00 00 00 00 00 28 40", "    $12.00"},
      {Field(kUSDate, 1, 2, 10, -1, -29219, 31412), "01-01-80  ", "01 00", "01-01-1980"},
      {Field(kUSDate, 1, 2, 10, -1, -29219, 31412), "          ", "01 80", "  -  -19  "},
      {Field(kEDate, 1, 2, 10, -1, -29219, 31412), "31-01-1980", "1F 00", "31-01-1980"},
      {Field(kPhone, 1, 10, 14), "(555) 123-4567", "35 35 35 31 32 33 34 35 36 37", "(555) 123-4567"},
      {Field(kZip, 1, 9, 10), "12345-6789", "31 32 33 34 35 36 37 38 39", "12345-6789"},
      {Field(kSoSec, 1, 9, 11), "123-45-6789", "31 32 33 34 35 36 37 38 39", "123-45-6789"},
      {Field(kLogic, 1, 1, 1), "Y", "59", "Y"},
  };
  for (auto& c : cases) {
    OneField form(c.f);
    form.form(1, 0) = c.typed;
    int err = 9;
    SaveField(1, form.form, form.fld, err);
    EXPECT_EQ(err, 0) << c.typed;
    EXPECT_EQ(Hex(form.Bytes()), c.bytes) << c.typed;
    // Spoils the display text so that the next check can pass only if UnpackFields replaces it,
    // length included.
    form.form(1, 0) = "garbage that is too long";
    int first = 0, last = 0;
    UnpackFields(first, last, form.form, form.fld);
    EXPECT_EQ(form.form(1, 0), c.shown) << c.typed;
  }
}

// An integer field rounds down (3.7 gives 3, -3.7 gives -4), while a long integer goes to the
// nearest (3.7 gives 4). A blank entry skips the range test, so it is accepted even with limits of
// 5 to 10.
TEST(FieldRecords, NumberPackingRulesAndRanges) {
  struct Case {
    int type;
    const char* typed;
    double lo, hi;
    int err;
    std::string bytes;
  } cases[] = {
      {kInteger, "3.7", -100, 100, 0, basic::MkI(3)},
      {kInteger, "-3.7", -100, 100, 0, basic::MkI(-4)},
      {kLongInt, "3.7", -100, 100, 0, basic::MkL(4)},
      {kInteger, "101", -100, 100, -1, "untouch"},
      {kInteger, "abc", -100, 100, -1, "untouch"},
      {kInteger, "40000", -1e9, 1e9, -1, "untouch"},   // in range, but not an integer
      {kInteger, "      ", 5, 10, 0, basic::MkI(-32767)},
  };
  for (const auto& c : cases) {
    FieldInfoG f = Field(c.type, 1, c.type == kInteger ? 2 : 4, 7, 0, c.lo, c.hi);
    OneField form(f);
    // Presets the record with a marker cut to the field's size, "un" for two bytes. A rejected
    // entry must leave it as it was.
    form.form(0, 0) = std::string("untouch").substr(0, size_t(f.StorLen));
    form.form(1, 0) = c.typed;
    int err = 9;
    SaveField(1, form.form, form.fld, err);
    EXPECT_EQ(err, c.err) << c.typed;
    EXPECT_EQ(form.Bytes(), c.bytes.substr(0, size_t(f.StorLen))) << c.typed;
  }
}

TEST(FieldRecords, DatesThatAreNotRealOrOutOfRange) {
  FieldInfoG f = Field(kUSDate, 1, 2, 10, -1, routines::DateToDays("01/01/1990"), routines::DateToDays("12/31/1990"));
  OneField form(f);
  // February 1990 has 28 days, so the 30th runs on to March 2. That day is stored even though err
  // reports -2, unlike the out-of-range date below, which leaves the record alone.
  form.form(1, 0) = "02-30-1990";
  int err;
  SaveField(1, form.form, form.fld, err);
  EXPECT_EQ(err, -2);
  EXPECT_EQ(basic::CvI(form.Bytes()), routines::DateToDays("03/02/1990"));
  form.form(0, 0) = "xx";
  form.form(1, 0) = "05-03-1991";
  SaveField(1, form.form, form.fld, err);
  EXPECT_EQ(err, -1);
  EXPECT_EQ(form.Bytes(), "xx");
  for (const char* empty : {"          ", ""}) {   // empty: blank, no range test
    form.form(0, 0) = "xx";
    form.form(1, 0) = empty;
    SaveField(1, form.form, form.fld, err);
    EXPECT_EQ(err, 0) << '"' << empty << '"';
    EXPECT_EQ(basic::CvI(form.Bytes()), -32767);
  }
}

// Parsing stops at a second point or exponent and keeps what came before: "1.2.3" gives 1.2 and
// "1e2e3" gives 100. D works as an exponent letter like E. Text without a usable number, or a
// value beyond the range of a double such as 5E308, gives -1.
TEST(FieldRecords, ParseFieldNumberCases) {
  struct Case {
    const char* text;
    int err;
    double value;
  } cases[] = {
      {"1,234.50", 0, 1234.5}, {"$12", 0, 12},     {"E5", 0, 5},       {"1.2.3", 0, 1.2},
      {"1E400", -1, 0},        {"5E308", -1, 0},   {"1.7E308", 0, 1.7e308}, {"", -1, 0},
      {"abc", -1, 0},          {" -42 ", 0, -42},  {"2D3", 0, 2000},   {"1e2e3", 0, 100},
      {"+-+5", -1, 0},         {"1E00000005", 0, 1e5},
  };
  for (const auto& c : cases) {
    int err = 9;
    // Starts at 9 so that the failing cases prove the value is set to 0 and not just left alone.
    double v = 9;
    ParseFieldNumber(c.text, err, v);
    EXPECT_EQ(err, c.err) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// The text is changed in place. One-digit days and months get a leading zero, and positions 3 and
// 6 become dashes whatever they held, so "12345" turns into "12-45". A year of 90 is completed to
// 1990, but 19 and 20 stay as typed.
TEST(FieldRecords, FixDateTextCases) {
  struct Case {
    const char* typed;
    const char* fixed;
  } cases[] = {
      {"5 /3 /90  ", "05-03-1990"}, {"12/25/19  ", "12-25-19  "}, {"12-25-20  ", "12-25-20  "},
      {"          ", "  -  -19  "}, {"1 -2 -1999", "01-02-1999"}, {"12345", "12-45"},
  };
  for (const auto& c : cases) {
    std::string d = c.typed;
    FixDateText(d);
    EXPECT_EQ(d, c.fixed) << c.typed;
  }
  EXPECT_EQ(SwapDayMonth("12-25-1990"), "25-12-1990");
}

TEST(FieldRecords, MoneyWithACurrencyText) {
  FieldInfoG f = Field(kMoney, 1, 8, 10, 2);
  std::string text(10, ' ');
  FormatNumber(12.5, f, text);
  EXPECT_EQ(text, "    $12.50");
  // The blanks that pad the currency text are dropped. A two-letter text is set off from the
  // number by a blank, whereas a single character, like the default $, stands directly before it.
  f.ScratchS = "DM      ";
  FormatNumber(12.5, f, text);
  EXPECT_EQ(text, "  DM 12.50");
  f.ScratchS = "L       ";
  FormatNumber(12.5, f, text);
  EXPECT_EQ(text, "    L12.50");
  // Four columns cannot hold the currency text and the amount; the result must still keep the
  // length of the buffer passed in.
  std::string narrow(4, ' ');
  f.ScratchS = "EUR     ";
  FormatNumber(1, f, narrow);
  EXPECT_EQ(narrow.size(), 4u);
}

// The first column becomes % to mark the overflow, which leaves three of the four columns for the
// last digits, 567.
TEST(FieldRecords, TooWideNumbersKeepTheirRightmostCharacters) {
  FieldInfoG f = Field(kLongInt, 1, 4, 4, 0);
  std::string text(4, ' ');
  FormatNumber(1234567, f, text);
  EXPECT_EQ(text, "%567");
}

// Each header's count leads to the next header: 3 fields after element 0 put the next one at
// element 4, and its 2 fields end at 6. A count of 0 ends the chain, so the last field is then 3.
TEST(FieldRecords, PagesChainAndLastFieldEl) {
  FieldArray fld(8);
  fld[0].Fields = 3;
  for (int i : {1, 2, 3, 5, 6}) fld[size_t(i)].FType = kString;
  fld[4].Fields = 2;
  EXPECT_EQ(LastFieldEl(fld), 6);
  fld[4].Fields = 0;
  EXPECT_EQ(LastFieldEl(fld), 3);
  fld[0].Fields = 500;  // a count beyond the array stops at its end
  EXPECT_EQ(LastFieldEl(fld), 7);
  EXPECT_EQ(LastFieldEl({}), 0);
}

TEST(FieldRecords, UnpackFieldsAdjustsItsBoundsAndSkipsHeaders) {
  FieldArray fld(7);
  fld[0].Fields = 3;
  fld[0].StorLen = 10;
  // Offsets by element number; the zeros at 0 and 4 stand for the headers. The second page
  // continues in the same record, so offset 7 picks out "dd".
  const int offsets[] = {0, 1, 3, 5, 0, 7, 9};
  for (int i : {1, 2, 3, 5, 6}) fld[size_t(i)] = Field(kString, offsets[i], 2, 2);
  fld[4] = FieldInfoG{};
  fld[4].Fields = 2;
  FormStrArray form(7, 1);
  form(0, 0) = "aabbccddee";
  // Bounds of 0 ask for the whole form; the call writes back the range it really covered, here 1
  // to 6.
  int first = 0, last = 0;
  UnpackFields(first, last, form, fld);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 6);
  EXPECT_EQ(form(1, 0), "aa");
  EXPECT_EQ(form(3, 0), "cc");
  EXPECT_EQ(form(4, 0), "");  // the header is skipped
  EXPECT_EQ(form(5, 0), "dd");
  EXPECT_EQ(form(6, 0), "ee");
}

// The offset 30000 lies far beyond the five-byte record. Saving must neither lengthen nor change
// the record, and an element outside the form array reads as an empty string.
TEST(FieldRecords, OffsetsOutsideTheRecordAreHarmless) {
  FieldInfoG f = Field(kDouble, 30000, 8, 10);
  OneField form(f);
  form.form(0, 0) = "short";
  form.form(1, 0) = "5";
  int err;
  SaveField(1, form.form, form.fld, err);
  EXPECT_EQ(form.Bytes(), "short");
  int first = 1, last = 1;
  UnpackFields(first, last, form.form, form.fld);
  EXPECT_EQ(form.form(1, 0), std::string(10, ' '));  // missing bytes read as blank
  EXPECT_EQ(form.form(99, 5), "");
}

// The search ignores case and the padding of the stored name, and returns the element number, or 0
// when nothing matches. The header counts 2 fields, so element 3 is not looked at.
TEST(FieldRecords, FieldByNameSearchesTheFirstPage) {
  FieldArray fld(4);
  fld[0].Fields = 2;
  fld[2].FldName = "TOTAL   ";
  fld[3].FldName = "LATER   ";
  EXPECT_EQ(FieldByName("total", fld), 2);
  EXPECT_EQ(FieldByName("later", fld), 0);
}

}  // namespace
