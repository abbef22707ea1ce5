// Number text, VAL and the conversions of the language.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "basic/basic.h"

namespace {

// Checks how the BASIC runtime turns numbers into text and bytes and back, how it rounds and
// divides, and where its string functions stop at the ends of a text. The tests are mostly tables
// of input and expected result, and they need no machine set up because the calls depend on their
// arguments alone. Comparisons are exact, so a change in the last digit shown or the last bit read
// is a failure.
TEST(NumberText, StrOfEachType) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {basic::Str(int16_t(0)), " 0"},
      {basic::Str(int16_t(-32767)), "-32767"},
      {basic::Str(int32_t(-2147483647)), "-2147483647"},
      {basic::Str(int32_t(123456)), " 123456"},
      {basic::Str(0.5f), " .5"},
      {basic::Str(-0.25), "-.25"},
      {basic::Str(-0.0), " 0"},
      {basic::Str(1234.5f), " 1234.5"},
      {basic::Str(9999999.0f), " 9999999"},
      {basic::Str(10000000.0f), " 1E+07"},
      {basic::Str(1.0f / 3.0f), " .3333333"},
      {basic::Str(1.0 / 3.0), " .3333333333333333"},
      {basic::Str(0.0015), " 1.5D-03"},
      {basic::Str(0.0015f), " 1.5E-03"},
      {basic::Str(0.01), " .01"},
      {basic::Str(1e16), " 1D+16"},
      {basic::Str(1234567890123456.0), " 1234567890123456"},
      {basic::Str(-3.402823E+38f), "-3.402823E+38"},
      {basic::Str(-1.79769313486231E+308), "-1.79769313486231D+308"},
      {basic::Str(2.5e-300), " 2.5D-300"},
      // Exact halves beyond the digits shown round to the even digit.
      {basic::Str(1048576.5f), " 1048576"},
      {basic::Str(1048577.5f), " 1048578"},
      {basic::Str(1125899906842624.5), " 1125899906842624"},
      {basic::Str(1125899906842625.5), " 1125899906842626"},
      {basic::Str(0.125f), " .125"},
      {basic::Str(4.9406564584124654e-324), " 4.940656458412465D-324"},
  };
  // A number that is not negative gets a blank in place of the sign, and the exponent letter tells
  // the type: 0.0015f gives 1.5E-03, the double 0.0015 gives 1.5D-03.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(NumberText, ValReadsTheLongestNumberPrefix) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"", 0},           {"abc", 0},          {"  12", 12},        {"\t-7.5xyz", -7.5},
      {"1 2 3", 123},    {"1.5D+3", 1500},    {"2e-2", 0.02},      {"1E", 1},
      {"&HFFFF", -1},    {"&H10000", 65536},  {"&O17", 15},        {"&17", 15},
      {"&HFF", 255},     {"-0", 0},           {".5", 0.5},         {"+4", 4},
      {"1.2.3", 1.2},    {"1E400", DBL_MAX},  {"-1E400", -DBL_MAX}, {"3%", 3},
      {"1E-0000005", 1e-5}, {"1D+00000000002", 100}, {"2E000", 2}, {"1E+0000000400", DBL_MAX},
  };
  // Blanks inside a number are skipped, so "1 2 3" is 123, while the second point of "1.2.3" ends
  // it at 1.2. Hex that fits 16 bits is signed, making &HFFFF -1 but &H10000 65536. Overflow gives
  // the largest double, not infinity.
  for (const auto& c : cases) EXPECT_EQ(basic::Val(c.text), c.want) << c.text;
}

TEST(NumberText, BlankValuesRoundTripThroughTextAndBytes) {
  EXPECT_EQ(basic::Val(basic::Str(int16_t(-32767))), -32767);
  EXPECT_EQ(basic::Val(basic::Str(int32_t(-2147483647))), -2147483647.0);
  float s = float(basic::Val("-3.402823E+38"));
  EXPECT_EQ(basic::Str(s), "-3.402823E+38");
  // The bytes stand lowest first, so this is the bit pattern FF7FFFFDh, a negative value just
  // short of the largest single.
  EXPECT_EQ(basic::MkS(s), std::string("\xFD\xFF\x7F\xFF", 4));
  double d = basic::Val("-1.79769313486231D+308");
  EXPECT_EQ(basic::Str(d), "-1.79769313486231D+308");
  EXPECT_EQ(basic::CvD(basic::MkD(d)), d);
}

TEST(NumberText, StrThenValGivesTheValueBackForSingles) {
  // The texts show at most seven digits, which cannot name every single: 1048576.5 prints as
  // 1048576. The round trip therefore holds for values like these, not for all.
  for (float v : {1.0f, -2.5f, 3.14159f, 1e-5f, 6.02e23f, 1e-30f, 123456.7f, 0.1f})
    EXPECT_EQ(float(basic::Val(basic::Str(v))), v) << basic::Str(v);
}

TEST(Conversions, RoundHalvesToEvenAndSaturate) {
  EXPECT_EQ(basic::CInt(2.5), 2);
  EXPECT_EQ(basic::CInt(3.5), 4);
  EXPECT_EQ(basic::CInt(-2.5), -2);
  EXPECT_EQ(basic::CInt(-2.6), -3);
  // Values out of range stop at the nearest limit instead of wrapping, and NaN becomes 0.
  EXPECT_EQ(basic::CInt(1e9), 32767);
  EXPECT_EQ(basic::CInt(-1e9), -32768);
  EXPECT_EQ(basic::CInt(NAN), 0);
  // Rounding would give 2147483648, one more than 32 bits can hold, so the result stays at the
  // limit.
  EXPECT_EQ(basic::CLng(2147483647.5), 2147483647);
  EXPECT_EQ(basic::CLng(-1e300), INT32_MIN);
  EXPECT_EQ(basic::CLng(0.5), 0);
  EXPECT_EQ(basic::CLng(1.5), 2);
  // Int goes down to the next whole number and Fix drops the fraction; they differ only below
  // zero.
  EXPECT_EQ(basic::Int(-2.5), -3);
  EXPECT_EQ(basic::Fix(-2.5), -2);
}

TEST(Conversions, IntegerDivisionAndModKeepTheDividendsSign) {
  EXPECT_EQ(basic::IntDiv(7, 2), 3);
  EXPECT_EQ(basic::IntDiv(-7, 2), -3);
  EXPECT_EQ(basic::IntDiv(7.6, 2.4), 4);  // 8 \ 2
  EXPECT_EQ(basic::Mod(-7, 3), -1);
  EXPECT_EQ(basic::Mod(7, -3), 1);
  // The true quotient, 2147483648, does not fit, and the same division on C++ ints would be
  // undefined.
  EXPECT_EQ(basic::IntDiv(-2147483648.0, -1), INT32_MAX);
  bool zero = false;
  // The divisor is rounded before the test for zero, so 0.4 counts as 0 and is reported through
  // the flag.
  EXPECT_EQ(basic::IntDiv(5, 0.4, &zero), 0);
  EXPECT_TRUE(zero);
  EXPECT_EQ(basic::Mod(5, 0, &zero), 0);
  EXPECT_TRUE(zero);
}

TEST(Conversions, BinaryStringsAreLittleEndian) {
  EXPECT_EQ(basic::MkI(0x1234), std::string("\x34\x12", 2));
  EXPECT_EQ(basic::CvI(std::string("\xFF\xFF", 2)), -1);
  // The value is 80000001h, hence 01 first and 80 last.
  EXPECT_EQ(basic::MkL(-2147483647), std::string("\x01\x00\x00\x80", 4));
  EXPECT_EQ(basic::CvL(basic::MkL(123456789)), 123456789);
  EXPECT_EQ(basic::CvS(basic::MkS(1.5f)), 1.5f);
  EXPECT_EQ(basic::CvI("x"), 0);  // too short
}

TEST(StringFunctions, BoundsRules) {
  EXPECT_EQ(basic::Mid("HELLO", 2, 3), "ELL");
  EXPECT_EQ(basic::Mid("HELLO", 4), "LO");
  EXPECT_EQ(basic::Mid("HELLO", 6), "");
  EXPECT_EQ(basic::Mid("HELLO", 0, 2), "");
  EXPECT_EQ(basic::Mid("HELLO", 2, 99), "ELLO");
  EXPECT_EQ(basic::Left("HELLO", 9), "HELLO");
  EXPECT_EQ(basic::Left("HELLO", -1), "");
  EXPECT_EQ(basic::Right("HELLO", 2), "LO");
  EXPECT_EQ(basic::Instr("HELLO", "L"), 3);
  EXPECT_EQ(basic::Instr(4, "HELLO", "L"), 4);
  // An empty pattern is found at the start position itself, but only while that position lies
  // within reach of the text.
  EXPECT_EQ(basic::Instr(2, "HELLO", ""), 2);
  EXPECT_EQ(basic::Instr(9, "HELLO", ""), 0);
  EXPECT_EQ(basic::Instr(0, "HELLO", "H"), 0);
  EXPECT_EQ(basic::LTrim("  a b "), "a b ");
  EXPECT_EQ(basic::RTrim("  a b  "), "  a b");
  EXPECT_EQ(basic::UCase("a\xE4z"), "A\xE4Z");
  EXPECT_EQ(basic::StringN(3, '*'), "***");
  EXPECT_EQ(basic::Space(-2), "");
  std::string s = "ABCDE";
  // Assignment overwrites in place and the text keeps its length of 5, so only x and y fit from
  // position 4.
  basic::MidAssign(s, 4, "xyz");
  EXPECT_EQ(s, "ABCxy");
  basic::MidAssign(s, 1, "12345", 2);
  EXPECT_EQ(s, "12Cxy");
  basic::MidAssign(s, 2, "zzz", -2);   // a negative length is an illegal call
  EXPECT_EQ(s, "12Cxy");
}

}  // namespace
