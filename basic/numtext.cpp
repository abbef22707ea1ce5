// Number text and VAL as BASIC's run time wrote and read numbers, and the
// conversions that go with them. Every conversion is defined for every input:
// out-of-range values saturate, non-finite values are kept finite.
#include <cctype>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "basic.h"

namespace basic {
namespace {

// Decimal digits and exponent of |v| rounded to `precision` significant
// digits: v = 0.d1d2d3... * 10^(exp+1), trailing zeros removed. The digits
// are those printf's %e gives, exact halves to the even digit, found without
// printf's long division: a recalculation turns numbers into text many times.
void Digits(double v, int precision, std::string& digits, int& exp) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, precision - 1);
  *res.ptr = 0;
  digits.clear();
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  exp = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Fixed notation for values from .01 up to what the precision holds as a
// whole number; the exponent form otherwise.
std::string FloatText(double v, int precision, char letter) {
  if (std::isnan(v) || v == 0) return " 0";
  if (std::isinf(v)) v = v < 0 ? -DBL_MAX : DBL_MAX;
  std::string d;
  int e;
  Digits(v, precision, d, e);
  std::string out(1, v < 0 ? '-' : ' ');
  if (e >= precision || e < -2) {
    out += d[0];
    if (d.size() > 1) out += "." + d.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "%c%c%02d", letter, e < 0 ? '-' : '+', std::abs(e));
    return out + ex;
  }
  if (e < 0) return out + "." + std::string(size_t(-e - 1), '0') + d;
  std::string whole = d.substr(0, std::min(d.size(), size_t(e + 1)));
  whole.append(size_t(e + 1) - whole.size(), '0');
  out += whole;
  if (d.size() > size_t(e + 1)) out += "." + d.substr(size_t(e + 1));
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

double RoundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode

template <class T>
T Saturate(double v) {
  if (std::isnan(v)) return 0;
  double r = RoundHalfEven(v);
  if (r <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(r);
}

template <class T>
std::string Bytes(T v) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &v, sizeof(T));  // the host is little-endian like the PC
  return s;
}

template <class T>
T FromBytes(const std::string& s) {
  T v{};
  if (s.size() >= sizeof(T)) std::memcpy(&v, s.data(), sizeof(T));
  return v;
}

}  // namespace

std::string Str(int16_t v) { return Str(int32_t(v)); }
std::string Str(int32_t v) { return (v < 0 ? "" : " ") + std::to_string(v); }
std::string Str(float v) { return FloatText(double(v), 7, 'E'); }
std::string Str(double v) { return FloatText(v, 16, 'D'); }

double Val(const std::string& text) {
  size_t i = 0, n = text.size();
  auto skip = [&] {
    while (i < n && IsBlank(text[i])) ++i;
  };
  skip();
  if (i < n && text[i] == '&') {
    ++i;
    skip();
    int base = 8;
    if (i < n && (text[i] == 'H' || text[i] == 'h')) {
      base = 16;
      ++i;
    } else if (i < n && (text[i] == 'O' || text[i] == 'o')) {
      ++i;
    }
    uint64_t acc = 0;
    int count = 0;
    for (;; ++i) {
      skip();
      if (i >= n) break;
      int d = -1;
      char c = text[i];
      if (c >= '0' && c <= '9') d = c - '0';
      else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (d < 0 || d >= base) break;
      acc = acc * uint64_t(base) + uint64_t(d);
      if (acc > 0xFFFFFFFFull) acc = 0xFFFFFFFFull;
      ++count;
    }
    if (count == 0) return 0;
    // Up to 16 bits the value is an INTEGER, so &HFFFF is -1; longer is a LONG.
    if (acc <= 0xFFFF) return double(int16_t(uint16_t(acc)));
    return double(int32_t(uint32_t(acc)));
  }
  std::string num;
  if (i < n && (text[i] == '-' || text[i] == '+')) num += text[i++];
  bool point = false, any = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (IsBlank(c)) continue;
    if (c >= '0' && c <= '9') {
      num += c;
      any = true;
    } else if (c == '.' && !point) {
      num += c;
      point = true;
    } else {
      break;
    }
  }
  if (!any) return 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    std::string ex = "e";
    while (j < n && IsBlank(text[j])) ++j;
    if (j < n && (text[j] == '-' || text[j] == '+')) ex += text[j++];
    bool digits = false;
    for (; j < n; ++j) {
      if (IsBlank(text[j])) continue;
      if (text[j] < '0' || text[j] > '9') break;
      // Leading zeros count for nothing; past seven digits a value only overflows.
      bool lead = text[j] == '0' && !std::isdigit(static_cast<unsigned char>(ex.back()));
      if (!lead && ex.size() < 9) ex += text[j];
      digits = true;
    }
    if (digits) num += ex;
  }
  double v = std::strtod(num.c_str(), nullptr);
  if (std::isinf(v)) v = v < 0 ? -DBL_MAX : DBL_MAX;
  return v;
}

int16_t CInt(double v) { return Saturate<int16_t>(v); }
int32_t CLng(double v) { return Saturate<int32_t>(v); }
double Int(double v) { return std::floor(v); }
double Fix(double v) { return std::trunc(v); }

int32_t IntDiv(double a, double b, bool* div_zero) {
  int64_t x = CLng(a), y = CLng(b);
  if (div_zero) *div_zero = y == 0;
  if (y == 0) return 0;
  int64_t q = x / y;  // 64-bit: -2147483648 \ -1 cannot trap
  return q > INT32_MAX ? INT32_MAX : int32_t(q);
}

int32_t Mod(double a, double b, bool* div_zero) {
  int64_t x = CLng(a), y = CLng(b);
  if (div_zero) *div_zero = y == 0;
  if (y == 0) return 0;
  return int32_t(x % y);
}

std::string MkI(int16_t v) { return Bytes(v); }
std::string MkL(int32_t v) { return Bytes(v); }
std::string MkS(float v) { return Bytes(v); }
std::string MkD(double v) { return Bytes(v); }
int16_t CvI(const std::string& s) { return FromBytes<int16_t>(s); }
int32_t CvL(const std::string& s) { return FromBytes<int32_t>(s); }
float CvS(const std::string& s) { return FromBytes<float>(s); }
double CvD(const std::string& s) { return FromBytes<double>(s); }

}  // namespace basic
