// Text and text-array routines. Elements move by exchanging their strings,
// never by copying characters, so a move costs the same whatever the length.
#include "strtools.h"

#include <algorithm>
#include <utility>

#include "platform/pc.h"

namespace routines {
namespace {

// A zero byte counts as blank as well as a space, so zero-filled strings trim away; a tab does
// not.
bool Blank(char c) { return c == ' ' || c == '\0'; }
// Only a to z change; codes above 127 compare exactly even when case is ignored.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// No bounds are checked: callers must make sure that at + pat.size() does not pass the end of
// text.
bool MatchAt(const std::string& text, size_t at, const std::string& pat, bool fold) {
  // Compared from the pattern's last character backwards, "?" matching anything.
  for (size_t k = pat.size(); k-- > 0;) {
    char p = pat[k], t = text[at + k];
    if (p == '?') continue;
    if (fold ? Fold(p) != Fold(t) : p != t) return false;
  }
  return true;
}

// Positions are 1-based. For "ABCABC" and "BC" the last possible start is 6 - 2 + 1 = 5; start 4
// tries 4, 3, then 2 and returns 2. A negative start, or one past the last possible, searches from
// there; 0 finds nothing.
int FindBack(int start, const std::string& text, const std::string& pat, bool fold) {
  // The size test must come before the subtraction below, which is unsigned and would wrap for a
  // pattern longer than the text.
  if (pat.empty() || pat.size() > text.size()) return 0;
  int last_start = int(text.size() - pat.size()) + 1;  // 1-based
  if (start >= 1 && start < last_start) last_start = start;
  if (start == 0) return 0;
  for (int s = last_start; s >= 1; --s)
    if (MatchAt(text, size_t(s - 1), pat, fold)) return s;
  return 0;
}

bool InSet(char c, const std::string& set, bool fold) {
  for (char s : set)
    if (fold ? Fold(s) == Fold(c) : s == c) return true;
  return false;
}

// Byte order as unsigned codes; a prefix sorts first.
int SortCompare(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Plain char may be signed; without the casts codes from 128 up could sort before the letters.
    uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int FastLen(const std::string& x) { return int(x.size()); }
// The cast keeps codes 128 to 255 positive, so -1 can only mean an empty text.
int FirstCharCode(const std::string& text) { return text.empty() ? -1 : uint8_t(text[0]); }

int LeadingBlanks(const std::string& text) {
  int n = 0;
  while (size_t(n) < text.size() && Blank(text[size_t(n)])) ++n;
  return n;
}

// An empty text counts as blank, since 0 blanks equal size 0.
int16_t IsAllBlank(const std::string& text) {
  return size_t(LeadingBlanks(text)) == text.size() ? -1 : 0;
}

std::string TrimRightBlank(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && Blank(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string TrimBlank(const std::string& text) {
  size_t lead = size_t(LeadingBlanks(text));
  if (lead == text.size()) return "";
  return TrimRightBlank(text.substr(lead));
}

// Compacts text in place and returns the kept part; the caller's string keeps its length and its
// old tail. "a b c" returns "abc" and leaves "abc c" in text.
std::string SqueezeSpaces(std::string& text) {
  size_t out = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The quote marks themselves are kept, and an unclosed one protects the spaces up to the end.
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) continue;
    text[out++] = c;
  }
  return text.substr(0, out);
}

void CapitalizeWords(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    if ((i == 0 || text[i - 1] == ' ') && text[i] >= 'a' && text[i] <= 'z') text[i] = char(text[i] - 32);
}

// Returns the 1-based place where the depth falls back to zero: 7 for "(a(b)c)", as the inner pair
// only moves it from 2 to 1.
int MatchingParen(const std::string& text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return int(i + 1);
  }
  return 0;
}

// The rightmost digit is bit 0, and characters other than '1' count as zero: "101" gives 5.
// Sixteen digits fill the sign bit, so sixteen ones give -1.
int16_t BinaryToInt(const std::string& bits) {
  if (bits.empty() || bits.size() > 16) return 0;
  uint16_t v = 0;
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[bits.size() - 1 - i] == '1') v = uint16_t(v | (1u << i));
  return int16_t(v);
}

int CountMatches(const std::string& text, const std::string& pattern) {
  if (text.empty() || pattern.empty()) return 0;
  int n = 0;
  for (size_t at = 0; at + pattern.size() <= text.size();) {
    if (MatchAt(text, at, pattern, false)) {
      ++n;
      // Stepping over the whole match keeps matches from overlapping: "AA" is counted twice in
      // "AAAA", not three times.
      at += pattern.size();
    } else {
      ++at;
    }
  }
  return n;
}

int FindBackward(int start, const std::string& text, const std::string& pattern) {
  return FindBack(start, text, pattern, false);
}
int FindBackwardNoCase(int start, const std::string& text, const std::string& pattern) {
  return FindBack(start, text, pattern, true);
}

// Ignores case, unlike ScanBackForAnyOf, which compares exactly.
int ScanForAnyOf(int start, const std::string& text, const std::string& set) {
  if (text.empty() || set.empty() || start < 1 || size_t(start) > text.size()) return 0;
  for (size_t i = size_t(start - 1); i < text.size(); ++i)
    if (InSet(text[i], set, true)) return int(i + 1);
  return 0;
}

int ScanBackForAnyOf(int start, const std::string& text, const std::string& set) {
  if (text.empty() || set.empty() || start == 0) return 0;
  if (start < 0 || size_t(start) > text.size()) start = int(text.size());
  for (int i = start; i >= 1; --i)
    if (InSet(text[size_t(i - 1)], set, false)) return i;
  return 0;
}

// Only the element at first is removed; count is how many following elements move down. In A B C
// D, first 1 and count 2 give A C D B: the removed string ends behind the moved ones.
void DeleteStrElement(StrArray& a, int first, int count) {
  if (count < 1 || first < 0 || a.size() < 2) return;
  // The limit keeps a[i + 1] inside the array, and a first past the end makes the loop empty.
  const size_t end = std::min(size_t(first) + size_t(count), a.size() - 1);
  for (size_t i = size_t(first); i < end; ++i) std::swap(a[i], a[i + 1]);
}

void InsertStrElement(StrArray& a, int first, std::string& ins, int count) {
  if (count < 1 || first < 0 || size_t(first) >= a.size()) return;
  const size_t last = std::min(size_t(first) + size_t(count), a.size() - 1);
  // The string at last comes back in ins; Ins$ then bubbles down to first.
  std::swap(ins, a[last]);
  for (size_t i = last; i > size_t(first); --i) std::swap(a[i], a[i - 1]);
}

// On entry count is the number of elements after first, so count + 1 are searched; on return it is
// the match's offset from first, or -1. The caller's pattern stays folded to capitals.
void FindInStrArray(const StrArray& a, int first, int& count, std::string& pattern) {
  for (char& c : pattern) c = Fold(c);
  for (int d = 0; d <= count; ++d) {
    size_t i = size_t(first + d);
    if (first + d < 0 || i >= a.size()) break;
    if (pattern.empty()) {
      count = 0;
      return;
    }
    const std::string& t = a[i];
    // Starts at the number of possible positions, so a string shorter than the pattern gets no
    // pass.
    for (size_t at = t.size() >= pattern.size() ? t.size() - pattern.size() + 1 : 0; at-- > 0;)
      if (MatchAt(t, at, pattern, true)) {
        count = d;
        return;
      }
  }
  count = -1;
}

// With last 9 and count 5, before is 4 and elements 5 to 9 are searched; a hit at 7 returns 3.
int LastNonEmpty(const StrArray& a, int last, int count) {
  // Element last - count + k is the k-th; only the part inside the array is looked at.
  const int64_t before = int64_t(last) - count;
  const int64_t lo = std::max<int64_t>(before + 1, 0);
  for (int64_t i = std::min<int64_t>(last, int64_t(a.size()) - 1); i >= lo; --i)
    if (!a[size_t(i)].empty()) return int(i - before);
  return 0;
}

int LongestInArray(const StrArray& a) {
  size_t n = 0;
  for (const auto& s : a) n = std::max(n, s.size());
  return int(n);
}

// Quicksort with its own stack of ranges instead of recursion; equal strings may change order.
// Indexes here are relative to first, and cmp adds it.
void StringArraySort(StrArray& a, int first, int count, int descending) {
  if (count < 1 || first < 0) return;
  if (size_t(first) >= a.size()) return;
  count = std::min(count, int(a.size()) - first);
  auto cmp = [&](int i, int j) {
    int c = SortCompare(a[size_t(first + i)], a[size_t(first + j)]);
    return descending ? -c : c;
  };
  std::vector<std::pair<int, int>> pending;
  int lo = 0, hi = count - 1;
  for (;;) {
    while (lo < hi) {
      int pivot = (lo + hi) / 2;
      int i = lo, j = hi;
      do {
        while (cmp(i, pivot) < 0) ++i;
        while (cmp(j, pivot) > 0) --j;
        if (i < j) {
          std::swap(a[size_t(first + i)], a[size_t(first + j)]);
          // The pivot's string stays the pivot wherever it moves.
          if (pivot == i) pivot = j;
          else if (pivot == j) pivot = i;
        }
        // Both ends also move on when they meet or stop on equal strings; otherwise duplicates
        // would loop forever.
        if (i <= j) {
          ++i;
          --j;
        }
      } while (i <= j);
      // The right part waits on the stack while the left is sorted at once.
      if (i < hi) pending.push_back({i, hi});
      hi = j;
    }
    if (pending.empty()) break;
    lo = pending.back().first;
    hi = pending.back().second;
    pending.pop_back();
  }
}

int16_t IntMax(int16_t a, int16_t b) { return a > b ? a : b; }
int16_t IntMin(int16_t a, int16_t b) { return a < b ? a : b; }
int32_t LongMax(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t LongMin(int32_t a, int32_t b) { return a < b ? a : b; }

int16_t ClampInt(int16_t value, int16_t low, int16_t high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// When backward is set, both offsets name the last byte of their block. Overlapping blocks need
// this when the target lies higher, or source bytes would be overwritten before being read.
void CopyFarBlock(uint16_t from_seg, uint16_t from_off, uint16_t to_seg, uint16_t to_off,
                  uint16_t num_bytes, int backward) {
  for (uint32_t k = 0; k < num_bytes; ++k) {
    // Offsets wrap within 64K: for k = 1 backward, d is 0xFFFF, and adding it steps back one byte.
    uint16_t d = uint16_t(backward ? -int32_t(k) : int32_t(k));
    pc::Poke(to_seg, uint16_t(to_off + d), pc::Peek(from_seg, uint16_t(from_off + d)));
  }
}

// Returns -1 when the blocks are equal, also for zero bytes, and 0 at the first difference.
int16_t CompareFar(uint16_t a_seg, uint16_t a_off, uint16_t b_seg, uint16_t b_off, uint16_t num_bytes) {
  for (uint32_t k = 0; k < num_bytes; ++k)
    if (pc::Peek(a_seg, uint16_t(a_off + k)) != pc::Peek(b_seg, uint16_t(b_off + k))) return 0;
  return -1;
}

}  // namespace routines
