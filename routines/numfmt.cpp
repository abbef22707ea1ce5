// Number and date formatting. FormatUsing builds its text from the right end
// leftwards, as the print-using picture is read: decimals (rounded), point,
// integer digits with separators, dollar, sign, fill.
#include "numfmt.h"

#include <array>
#include <vector>

namespace routines {
namespace {

// Fits number text into a fixed-width mask, turns date texts into day numbers and back, and serves
// factorials from a table. For a number, the mask is first reduced to flags and counts and the
// text to digit strings and an exponent; these then steer characters into a field of the mask's
// length, where a rounding carry travels left with the writing position. Both date directions rest
// on the same year base and month table, so a change to either must suit both.
struct Mask {
  bool valid = false;
  bool plus = false, dollar = false, point = false;
  char fill = ' ';
  int int_positions = 0, decimals = 0, commas = 0;
};

Mask ParseMask(const std::string& m) {
  Mask k;
  size_t i = 0, n = m.size();
  if (n == 0) return k;
  if (m[0] == '+') {
    k.plus = true;
    if (++i == n) return k;  // a "+" that ends the mask
  }
  // The prefixes supply digit positions too: "$$" one, "**" two, while the "$" of "**$" adds none.
  // The count only decides later whether a number without integer digits gets a leading zero.
  if (m.compare(i, 2, "$$") == 0) {
    k.dollar = true;
    k.int_positions = 1;
    i += 2;
  } else if (m.compare(i, 2, "**") == 0) {
    k.fill = '*';
    k.int_positions = 2;
    i += 2;
    if (i < n && m[i] == '$') {
      k.dollar = true;
      ++i;
    }
  }
  for (; i < n; ++i) {
    char c = m[i];
    if (c == ',') {
      ++k.commas;
      ++k.int_positions;
    } else if (c == '#') {
      if (k.point) ++k.decimals;
      else ++k.int_positions;
    } else if (c == '.') {
      k.point = true;   // a second "." changes nothing
    } else {
      return k;
    }
  }
  k.valid = true;
  return k;
}

struct Number {
  bool negative = false;
  std::string whole, frac;  // digits before and after the point
  int exp = 0;
};

Number ParseNumber(const std::string& s) {
  Number x;
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '-' || s[i] == ' ' || s[i] == '+')) x.negative = s[i++] == '-';
  bool point = false;
  for (; i < n; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') (point ? x.frac : x.whole) += c;
    else if (c == '.' && !point) point = true;
    else break;
  }
  if (i < n && (s[i] == 'E' || s[i] == 'D' || s[i] == 'e' || s[i] == 'd')) {
    ++i;
    bool neg = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    // The test before each step holds the exponent to 99999 at most, so a long digit string cannot
    // overflow the int.
    int e = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
      if (e < 10000) e = e * 10 + (s[i] - '0');
    x.exp = neg ? -e : e;
  }
  return x;
}

// The output field, filled from the right.
struct Field {
  std::string text;
  int pos;          // next position to write, leftwards
  bool overflow = false;
  bool carry = false;

  explicit Field(size_t len) : text(len, ' '), pos(int(len) - 1) {}

  void Put(char c) {
    // Past the left edge, the first excess character turns position 0 into "%" and later ones are
    // dropped.
    if (pos >= 0) {
      text[size_t(pos--)] = c;
    } else if (!overflow && !text.empty()) {
      text[0] = '%';
      overflow = true;
    }
  }
  // A digit with the pending carry added.
  void Digit(char d) {
    // A 9 becomes 0 and keeps the carry pending; another digit absorbs it. For 2.996 under "#.##"
    // the 6 sets the carry, both 9s become 0 and the 2 becomes 3: 3.00.
    if (carry) {
      if (d == '9') {
        d = '0';
      } else {
        d = char(d + 1);
        carry = false;
      }
    }
    Put(d);
  }
  void Zero() {
    if (carry) {
      carry = false;
      Put('1');
    } else {
      Put('0');
    }
  }
};

constexpr std::array<int, 13> kCumDays = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeap(int y) { return y % 4 == 0; }  // y = year - 1900; 1900 and 2000 both leap

// Day number of 1 January of year 1900 + y, less one.
int YearBase(int y) {
  // 1980 gives 0 and 1981 gives 366, past the leap year; 1979 gives -365, which makes its 31
  // December day 0.
  int leap = y >= 80 ? (y - 77) / 4 : (y - 80) / 4;  // C++ division cuts toward zero
  return (y - 80) * 365 + leap;
}

}  // namespace

std::string FormatUsing(const std::string& number, const std::string& mask) {
  Mask k = ParseMask(mask);
  if (mask.empty()) return "";
  if (!k.valid) return std::string(mask.size(), '%');
  Number x = ParseNumber(number);
  Field f(mask.size());
  const int D = k.decimals;
  const int N = int(x.whole.size()), F = int(x.frac.size());
  const std::string all = x.whole + x.frac;

  // 1. Decimals.
  if (x.exp == 0) {
    if (F <= D) {
      for (int i = 0; i < D - F; ++i) f.Put('0');
      for (int i = F - 1; i >= 0; --i) f.Put(x.frac[size_t(i)]);
    } else {
      f.carry = x.frac[size_t(D)] >= '5';
      for (int i = D - 1; i >= 0; --i) f.Digit(x.frac[size_t(i)]);
    }
  } else if (x.exp > 0) {
    for (int i = 0; i < D; ++i) f.Put('0');
  } else {
    // 1.5E-3 has two such zeros before the digits 15. Four decimals show 0015; three keep only the
    // 1, which the dropped 5 rounds up: 002.
    int zeros = -x.exp - N;  // zeros between the point and the first digit
    if (zeros < 0) zeros = 0;
    int M = int(all.size());
    int shown = D - zeros;   // mantissa digits that fall inside the decimals
    if (shown >= M) {
      for (int i = 0; i < shown - M; ++i) f.Put('0');
      for (int i = M - 1; i >= 0; --i) f.Put(all[size_t(i)]);
    } else if (shown > 0) {
      f.carry = all[size_t(shown)] >= '5';
      for (int i = shown - 1; i >= 0; --i) f.Digit(all[size_t(i)]);
    } else if (shown == 0 && M > 0) {
      f.carry = all[0] >= '5';
    }
    // A carry left by the mantissa lands in the rightmost of these zeros: 9.6E-3 with two decimals
    // gives 01.
    for (int i = 0; i < std::min(zeros, D); ++i) f.Zero();
  }
  // 2. The point.
  if (k.point) f.Put('.');
  // 3. Integer digits, with a separator before every third from the right.
  std::string digits;
  if (x.exp == 0) digits = x.whole;
  else if (x.exp > 0) digits = all + std::string(size_t(std::max(0, x.exp - F)), '0');
  for (int i = int(digits.size()) - 1, count = 0; i >= 0; --i, ++count) {
    if (k.commas == 1 && count > 0 && count % 3 == 0) f.Put(',');
    f.Digit(digits[size_t(i)]);
  }
  // 4. A zero (or the carry) when no integer digit was written.
  if (digits.empty()) {
    // Without integer positions no zero is added, but a carry must still come out: .996 under
    // ".##" ends as %00, since the 1 no longer fits.
    if (k.int_positions >= 1) f.Zero();
    else if (f.carry) f.Zero();
  } else if (f.carry) {
    f.carry = false;
    f.Put('1');
  }
  // 5-7. Dollar, sign, fill.
  if (k.dollar) f.Put('$');
  if (x.negative) f.Put('-');
  else if (k.plus) f.Put('+');
  while (f.pos >= 0) f.Put(k.fill);
  return f.text;
}

int16_t DateToDays(const std::string& date) {
  size_t i = 0;
  bool bad = false;
  auto digit = [&]() -> int {
    if (i < date.size() && (date[i] == '/' || date[i] == '-')) ++i;
    if (i < date.size() && date[i] == '.') ++i;
    if (i >= date.size() || date[i] < '0' || date[i] > '9') {
      bad = true;
      return 0;
    }
    return date[i++] - '0';
  };
  // One call per statement: each call advances i, and C++ does not fix which operand of a + is
  // evaluated first.
  int month = digit() * 10;
  month += digit();
  int day = digit() * 10;
  day += digit();
  int year = digit() * 10;
  year += digit();
  if (bad) return kNotADate;
  // Text left after six digits makes the last two the century: 01-15-1985 reads 19, then 85.
  if (i < date.size()) {
    int lo = digit() * 10;
    lo += digit();
    if (bad) return kNotADate;
    year = year * 100 + lo;
    if (year < 1900 || year > 2065) return kNotADate;
  } else {
    year += 1900;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31) return kNotADate;
  int y = year - 1900;
  int days = YearBase(y) + kCumDays[size_t(month - 1)] + day;
  // The table gives February 28 days, so 1 March 1980 is 59 + 1 and this extra day: 61.
  if (IsLeap(y) && month > 2) ++days;
  return int16_t(days);
}

std::string DaysToDate(int16_t days) {
  if (days < kFirstDay || days > kLastDay) return std::string(10, '%');
  int d = days;
  // q takes out the leap days before dividing. Day 366 gives (366 - 1 - 1) / 365 = 0, still 1980;
  // day 367 gives 1, so 1981.
  int q = (d + 1401) / 1461;
  int s = d >= 0 ? 1 : -1;
  int y = (d - s - q) / 365;
  y += d > 0 ? 80 : 79;
  int doy = d - YearBase(y);
  int month = 12, day = 31;
  // Day -365 is first placed in 1979 as day 0, and becomes 31 December 1978.
  if (doy <= 0) {
    --y;  // day 0 of a year is 31 December of the year before
  } else {
    for (int m = 1; m <= 12; ++m) {
      // The leap day lengthens the running total from February on, but precedes the month's first
      // day only from March on, hence the different tests.
      int extra = IsLeap(y) && m >= 2 ? 1 : 0;
      if (doy <= kCumDays[size_t(m)] + extra) {
        month = m;
        day = doy - kCumDays[size_t(m - 1)] - (IsLeap(y) && m > 2 ? 1 : 0);
        break;
      }
    }
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%s%02d", month, day, y < 100 ? "19" : "20", y % 100);
  return buf;
}

std::string SwapDateParts(const std::string& date) {
  std::string r = date;
  if (r.size() < 4) return r;
  size_t other = (r[2] >= '0' && r[2] <= '9') ? 2 : 3;
  if (other + 2 > r.size()) return r;
  std::swap(r[0], r[other]);
  std::swap(r[1], r[other + 1]);
  return r;
}

// The ten "%" of a day number out of range come through the exchange unchanged.
std::string DaysToDateDMY(int16_t days) { return SwapDateParts(DaysToDate(days)); }

double FactorialTable(int16_t n) {
  static const std::vector<double> table = [] {
    // Built once, on the first call; 170! is the largest factorial a double can hold.
    std::vector<double> t(171);
    long double f = 1;
    for (int i = 0; i <= 170; ++i) {
      if (i > 0) f *= i;
      t[size_t(i)] = double(f);
    }
    return t;
  }();
  if (n < 0 || n > 170) return -1;
  return table[size_t(n)];
}

}  // namespace routines
