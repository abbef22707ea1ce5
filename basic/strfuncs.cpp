// The string functions of the language, with its bounds rules made total.
#include "basic.h"

#include <algorithm>

namespace basic {

std::string Mid(const std::string& s, int start) {
  // A start of 0 must stop here: start - 1 would wrap to a huge position and substr would throw.
  if (start < 1 || size_t(start) > s.size()) return "";
  return s.substr(size_t(start - 1));
}

std::string Mid(const std::string& s, int start, int length) {
  // A negative length cast to size_t would turn huge and take the whole rest.
  if (start < 1 || length < 0 || size_t(start) > s.size()) return "";
  return s.substr(size_t(start - 1), size_t(length));
}

void MidAssign(std::string& s, int start, const std::string& r) { MidAssign(s, start, r, int(r.size())); }

void MidAssign(std::string& s, int start, const std::string& r, int length) {
  if (start < 1 || length < 0 || size_t(start) > s.size()) return;
  size_t at = size_t(start - 1);
  size_t n = std::min(r.size(), size_t(length));
  // The room left in s is the last limit: "HELLO", start 4, "ABCD", length 3 gives at 3 and n 2,
  // so s becomes "HELAB".
  if (n > s.size() - at) n = s.size() - at;
  s.replace(at, n, r, 0, n);
}

std::string Left(const std::string& s, int n) {
  if (n <= 0) return "";
  return s.substr(0, size_t(n));
}

std::string Right(const std::string& s, int n) {
  if (n <= 0) return "";
  // Without this, a larger n would wrap the subtraction below.
  if (size_t(n) >= s.size()) return s;
  return s.substr(s.size() - size_t(n));
}

int Instr(const std::string& s, const std::string& pattern) { return Instr(1, s, pattern); }

int Instr(int start, const std::string& s, const std::string& pattern) {
  // This comes before the empty pattern test, so an empty s gives 0 for every pattern.
  if (start < 1 || size_t(start) > s.size()) return 0;
  if (pattern.empty()) return start;
  // The result counts from the beginning of s, not from start: Instr(3, "ABCABC", "A") is 4.
  size_t at = s.find(pattern, size_t(start - 1));
  return at == std::string::npos ? 0 : int(at + 1);
}

std::string LTrim(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

std::string RTrim(const std::string& s) {
  size_t i = s.find_last_not_of(' ');
  return i == std::string::npos ? "" : s.substr(0, i + 1);
}

std::string UCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

std::string LCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}

std::string StringN(int n, char c) { return n <= 0 ? "" : std::string(size_t(n), c); }
std::string Space(int n) { return StringN(n, ' '); }
std::string Chr(int code) { return std::string(1, char(uint8_t(code))); }
// Going through uint8_t keeps bytes 128 to 255 positive, so -1 can only mean empty text.
int Asc(const std::string& s) { return s.empty() ? -1 : uint8_t(s[0]); }

}  // namespace basic
