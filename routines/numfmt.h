// Number and date formatting: print-using masks, day numbers, factorials.
#pragma once

#include <cstdint>
#include <string>

namespace routines {

// Lays out Number$ (number text: a sign or blank, digits with at most one ".",
// an optional E/D exponent) by a print-using mask: "+", "$$", "**", "**$",
// then "#", "," and ".". The result has exactly the mask's length; a number
// too wide for the mask gets "%" in its leftmost position. An empty mask gives
// "", an invalid mask as many "%" as it has characters.
std::string FormatUsing(const std::string& number, const std::string& mask);

// A date text (month, day, year; two or four year digits; separators "/",
// "-" or "." or none) as a day number, 1 = 1 January 1980; -32768 when the
// text is not a date of the years 1900 to 2065.
int16_t DateToDays(const std::string& date);
// "MM-DD-YYYY" for day numbers -29219 to 31368, else ten "%".
std::string DaysToDate(int16_t days);
// "DD-MM-YYYY".
std::string DaysToDateDMY(int16_t days);
// Exchanges the two characters at the start with the two after the third
// character (or the two from the third on when the third is a digit).
std::string SwapDateParts(const std::string& date);

// N! for N from 0 to 170, -1 otherwise.
double FactorialTable(int16_t n);

constexpr int16_t kNotADate = -32768;
constexpr int16_t kFirstDay = -29219;  // 1 January 1900
constexpr int16_t kLastDay = 31368;    // 17 November 2065

}  // namespace routines
