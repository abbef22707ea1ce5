// Print-using masks, day numbers and factorials.
#include <gtest/gtest.h>

#include "routines/numfmt.h"

namespace {

using routines::FormatUsing;

// The result is as wide as the mask. A number that does not fit keeps its rightmost characters
// with the first replaced by a percent sign: 123 in two places gives %3, and .995 rounds to 1.00,
// which leaves %00 in three. Masks that cannot be used give percent signs throughout.
TEST(FormatUsing, MaskTable) {
  struct Case {
    const char* number;
    const char* mask;
    const char* want;
  } cases[] = {
      {" 1234.567", "##,###.##", " 1,234.57"},
      {" 1234.567", "$$#####.##", "  $1234.57"},
      {" 1234.567", "**#####.##", "***1234.57"},
      {"-12.5", "+$$###.##", "  -$12.50"},
      {" 12.5", "+###.##", " +12.50"},
      {" 123", "##", "%3"},
      {" .5", "#.##", "0.50"},
      {" .995", ".##", "%00"},
      {" 1E+07", "##,###,###", "  10000000"},
      {" 1E+07", ",#########", "10,000,000"},
      {" 1.5E-03", "#.####", "0.0015"},
      {" 12", "**$####", "****$12"},
      {" 9.996", "##.##", "10.00"},
      {" 999.996", "#,###.##", " 1000.00"},
      {"-.4", "##", "-0"},
      {" 2.5E-05", "#.##", "0.00"},
      {" 7.5E-03", ".##", ".01"},
      {" 1.5D+10", "##############", "   15000000000"},
      {" 1.5E-3", "#.####", "0.0015"},  // a one-digit exponent is read too
      {" 1.5E3", "######", "  1500"},   // and a missing sign
      {" 5", "", ""},
      {" 5", "$##", "%%%"},
      {" 5", "+", "%"},
      {" 5", "##x", "%%%"},
      {" 1.5", "#.#.", " 1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatUsing(c.number, c.mask), c.want) << c.number << " " << c.mask;
}

TEST(FormatUsing, LongMasksAreSafe) {
  std::string mask(200, '#');
  std::string out = FormatUsing(" 42", mask);
  // One place for each mask character: 198 blanks and then the two digits.
  ASSERT_EQ(out.size(), 200u);
  EXPECT_EQ(out.substr(198), "42");
  EXPECT_EQ(out.find_first_not_of(' '), 198u);
}

// Day 1 is 1 January 1980 and a two-digit year falls in the 1900s. -32768 marks a text that is
// refused.
TEST(Dates, NamedDates) {
  struct Case {
    const char* text;
    int16_t want;
  } cases[] = {
      {"01/01/80", 1},
      {"12/31/79", 0},
      {"01/01/1900", -29219},
      {"13/01/1990", -32768},
      {"12/25/2066", -32768},
      {"", -32768},
      {"12/25", -32768},
      {"1a/25/90", -32768},
      {"12/25/9x", -32768},
      {"12/25/199", -32768},
      {"00/10/90", -32768},
      {"12/32/90", -32768},
      {"12/31/2065", 31412},
  };
  for (const auto& c : cases) EXPECT_EQ(routines::DateToDays(c.text), c.want) << c.text;
  // 1900 counts as a leap year here, unlike in the calendar. So 1900 to 1979 have 80 * 365 + 20 =
  // 29220 days, and 1 - 29220 gives the -29219 above.
  EXPECT_EQ(routines::DateToDays("02/29/1900"), routines::DateToDays("02/28/1900") + 1);
  EXPECT_EQ(routines::DateToDays("03/01/1900"), routines::DateToDays("02/29/1900") + 1);
  int16_t xmas = routines::DateToDays("12/25/1990");
  EXPECT_NE(xmas, -32768);
  // Dashes, dots and no separators at all must read as the same day.
  for (const char* same : {"12-25-90", "12.25.1990", "122590", "12/25/90", "12251990"})
    EXPECT_EQ(routines::DateToDays(same), xmas) << same;
  // 30 February is 2 March in a common year, 1 March in a leap year.
  EXPECT_EQ(routines::DateToDays("02/30/1991"), routines::DateToDays("03/02/1991"));
  EXPECT_EQ(routines::DateToDays("02/30/1992"), routines::DateToDays("03/01/1992"));
}

// Day numbers outside -29219 to 31368 give ten percent signs. DateToDays reaches further, to 31412
// for the end of 2065, so not all its results can be turned back into text.
TEST(Dates, DaysToDateTexts) {
  EXPECT_EQ(routines::DaysToDate(1), "01-01-1980");
  EXPECT_EQ(routines::DaysToDate(0), "12-31-1979");
  EXPECT_EQ(routines::DaysToDate(-29219), "01-01-1900");
  EXPECT_EQ(routines::DaysToDate(31368), "11-17-2065");
  EXPECT_EQ(routines::DaysToDate(31369), "%%%%%%%%%%");
  EXPECT_EQ(routines::DaysToDate(-29220), "%%%%%%%%%%");
  // 31 days of January and 29 of February make 60.
  EXPECT_EQ(routines::DaysToDate(60), "02-29-1980");
  EXPECT_EQ(routines::DaysToDateDMY(31), "31-01-1980");
  EXPECT_EQ(routines::SwapDateParts("1231"), "3112");
}

TEST(Dates, EveryAcceptedDayNumberRoundTrips) {
  // The counter is an int, so stepping past the last day cannot overflow the 16-bit type.
  for (int d = routines::kFirstDay; d <= routines::kLastDay; ++d) {
    std::string text = routines::DaysToDate(int16_t(d));
    ASSERT_EQ(routines::DateToDays(text), d) << text;
  }
}

TEST(Factorials, TableRange) {
  EXPECT_EQ(routines::FactorialTable(0), 1);
  EXPECT_EQ(routines::FactorialTable(5), 120);
  EXPECT_EQ(routines::FactorialTable(20), 2432902008176640000.0);
  // The ratio is compared because a fixed tolerance means nothing at this size. 170! is the last
  // factorial a double can hold; outside 0 to 170 the result is -1.
  EXPECT_NEAR(routines::FactorialTable(170) / 7.257415615307999e306, 1.0, 1e-12);
  EXPECT_EQ(routines::FactorialTable(171), -1);
  EXPECT_EQ(routines::FactorialTable(-1), -1);
}

}  // namespace
