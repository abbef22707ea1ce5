// Text, search, array and memory routines.
#include <gtest/gtest.h>

#include <climits>

#include "platform/pc.h"
#include "routines/strtools.h"

namespace {

using namespace routines;

// Calls the text, search, array, number and far-memory routines with small literals whose results
// can be worked out by hand. Positions in texts count from 1, with 0 for nothing found, while
// array elements count from 0. The element routines rearrange the array in place, and
// FindInStrArray answers through its count and pattern arguments. Later expectations can start
// from what an earlier call left, so the order of calls within a test matters.
TEST(Texts, BlanksTrimsAndEdits) {
  const std::string nul_space("  \0 \0", 5);
  EXPECT_EQ(TrimBlank(nul_space), "");
  EXPECT_EQ(IsAllBlank(nul_space), -1);
  EXPECT_EQ(IsAllBlank(""), -1);
  EXPECT_EQ(IsAllBlank(" x"), 0);
  EXPECT_EQ(TrimRightBlank(std::string("ab\0", 3)), "ab");
  EXPECT_EQ(TrimBlank(std::string("\0 a b \0", 7)), "a b");
  EXPECT_EQ(LeadingBlanks(std::string(" \0x", 3)), 2);
  EXPECT_EQ(FirstCharCode(""), -1);
  EXPECT_EQ(FirstCharCode("\xC4"), 0xC4);
  std::string s = "A = \"x y\" + B";
  EXPECT_EQ(SqueezeSpaces(s), "A=\"x y\"+B");
  EXPECT_EQ(s.size(), 13u);                    // the caller's text keeps its length
  EXPECT_EQ(s.substr(0, 9), "A=\"x y\"+B");
  EXPECT_EQ(s.substr(9), " + B");              // and its last characters
  std::string w = "hello big world";
  CapitalizeWords(w);
  EXPECT_EQ(w, "Hello Big World");
  EXPECT_EQ(MatchingParen("(a(b))"), 6);
  EXPECT_EQ(MatchingParen("(a(b)"), 0);
  EXPECT_EQ(MatchingParen(")("), 0);
  EXPECT_EQ(BinaryToInt("101"), 5);
  // The result is a signed 16-bit value: bit 15 alone gives -32768, and a 17th digit pushes the 1
  // out, leaving 0.
  EXPECT_EQ(BinaryToInt("1000000000000000"), -32768);
  EXPECT_EQ(BinaryToInt("10000000000000000"), 0);
  EXPECT_EQ(BinaryToInt("1x1"), 5);
}

TEST(Searches, WildcardsCaseAndLimits) {
  EXPECT_EQ(CountMatches("aaaa", "aa"), 2);
  EXPECT_EQ(CountMatches("abcabc", "?c"), 2);
  EXPECT_EQ(CountMatches("", "a"), 0);
  EXPECT_EQ(FindBackward(-1, "abcabc", "bc"), 5);
  EXPECT_EQ(FindBackward(4, "abcabc", "bc"), 2);
  // The start limits where a match begins, not where it ends: "ab" at 1 reaches past position 1
  // and is still found.
  EXPECT_EQ(FindBackward(1, "abcabc", "ab"), 1);
  EXPECT_EQ(FindBackward(1, "abcabc", "bc"), 0);
  EXPECT_EQ(FindBackward(-1, "ab", "abc"), 0);
  EXPECT_EQ(FindBackward(-1, "abcabc", "a?c"), 4);
  EXPECT_EQ(FindBackward(-1, "abcABC", "abc"), 1);
  EXPECT_EQ(FindBackwardNoCase(-1, "abcABC", "abc"), 4);
  EXPECT_EQ(ScanForAnyOf(1, "hello", "LX"), 3);
  EXPECT_EQ(ScanForAnyOf(0, "hello", "l"), 0);
  EXPECT_EQ(ScanForAnyOf(6, "hello", "o"), 0);
  EXPECT_EQ(ScanBackForAnyOf(-1, "hello", "l"), 4);
  EXPECT_EQ(ScanBackForAnyOf(99, "hello", "h"), 1);
  EXPECT_EQ(ScanBackForAnyOf(5, "hello", "L"), 0);
  EXPECT_EQ(ScanBackForAnyOf(0, "hello", "h"), 0);
}

TEST(Arrays, DeleteAndInsertExchangeStrings) {
  StrArray a = {"a", "b", "c", "d", "e"};
  // The element at 1 moves up to 1 + 2 and the two after it move down one, so no string is lost.
  DeleteStrElement(a, 1, 2);
  EXPECT_EQ(a, (StrArray{"a", "c", "d", "b", "e"}));
  DeleteStrElement(a, 0, 0);
  EXPECT_EQ(a, (StrArray{"a", "c", "d", "b", "e"}));
  StrArray b = {"a", "b", "c", "d", "e"};
  std::string ins = "X";
  // X goes in at 1, b and c move up one place, and the d pushed out of element 3 comes back in
  // ins.
  InsertStrElement(b, 1, ins, 2);
  EXPECT_EQ(b, (StrArray{"a", "X", "b", "c", "e"}));
  EXPECT_EQ(ins, "d");
  DeleteStrElement(b, 3, 10);  // past the end: stops at the last element
  EXPECT_EQ(b, (StrArray{"a", "X", "b", "e", "c"}));
}

// Counts and positions come from the caller as they are; the largest ones
// must clip to the array, not wrap round.
TEST(Arrays, HugeCountsClipToTheArray) {
  StrArray a = {"a", "b", "c"};
  DeleteStrElement(a, 1, INT_MAX);
  EXPECT_EQ(a, (StrArray{"a", "c", "b"}));
  std::string ins = "X";
  InsertStrElement(a, 1, ins, INT_MAX);
  EXPECT_EQ(a, (StrArray{"a", "X", "c"}));
  EXPECT_EQ(ins, "b");
  EXPECT_EQ(LastNonEmpty(a, INT_MIN, INT_MAX), 0);
  EXPECT_EQ(LastNonEmpty(a, INT_MAX, INT_MAX), 2);
}

TEST(Arrays, FindLastAndLongest) {
  StrArray a = {"alpha", "Beta", "gamma", "", ""};
  int count = 2;
  std::string pat = "et";
  // count goes in as the reach of the search and comes back as the match's distance from the start
  // element, or -1.
  FindInStrArray(a, 0, count, pat);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(pat, "ET");
  count = 0;
  pat = "beta";
  FindInStrArray(a, 0, count, pat);
  EXPECT_EQ(count, -1);  // count 0 looks at one element
  count = 2;
  pat = "";
  FindInStrArray(a, 1, count, pat);
  EXPECT_EQ(count, 0);
  count = 4;
  pat = "g?m";
  FindInStrArray(a, 0, count, pat);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(LastNonEmpty(a, 4, 5), 3);
  EXPECT_EQ(LastNonEmpty(a, 4, 2), 0);
  EXPECT_EQ(LastNonEmpty(a, 4, 0), 0);
  EXPECT_EQ(LongestInArray(a), 5);
  EXPECT_EQ(LongestInArray({}), 0);
}

TEST(Arrays, SortIsByUnsignedBytesWithPrefixesFirst) {
  StrArray a = {"b", "abc", "ab", "B", "\xE9", "a", "", "Zz", "ab"};
  StringArraySort(a, 0, int(a.size()), 0);
  // The byte E9 comes last because bytes compare as 0 to 255; as a signed char it would sort ahead
  // of the letters.
  EXPECT_EQ(a, (StrArray{"", "B", "Zz", "a", "ab", "ab", "abc", "b", "\xE9"}));
  StringArraySort(a, 0, int(a.size()), 1);
  EXPECT_EQ(a, (StrArray{"\xE9", "b", "abc", "ab", "ab", "a", "Zz", "B", ""}));
  StrArray part = {"z", "c", "b", "a", "y"};
  StringArraySort(part, 1, 3, 0);
  EXPECT_EQ(part, (StrArray{"z", "a", "b", "c", "y"}));
  // A larger shuffled set comes out ordered.
  StrArray many;
  // 7919 shares no factor with 1000, so the 500 numbers are all different; they are ordered as
  // text, where 10 comes before 9.
  for (int i = 0; i < 500; ++i) many.push_back(std::to_string((i * 7919) % 1000));
  StringArraySort(many, 0, 500, 0);
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

TEST(Numbers, MinMaxClamp) {
  EXPECT_EQ(IntMax(-3, 2), 2);
  EXPECT_EQ(IntMin(-3, 2), -3);
  EXPECT_EQ(LongMax(-70000, 5), 5);
  EXPECT_EQ(LongMin(-70000, 5), -70000);
  EXPECT_EQ(ClampInt(5, 1, 10), 5);
  EXPECT_EQ(ClampInt(0, 10, 1), 10);   // Low above High: Low below Low
  EXPECT_EQ(ClampInt(5, 10, 1), 10);
  EXPECT_EQ(ClampInt(20, 10, 1), 1);   // High for all other values
}

TEST(Memory, CopyAndCompareFar) {
  pc::Reset();
  for (int i = 0; i < 8; ++i) pc::Poke(0x2000, uint16_t(i), uint8_t(i + 1));
  CopyFarBlock(0x2000, 0, 0x3000, 0x10, 8, 0);
  EXPECT_EQ(CompareFar(0x2000, 0, 0x3000, 0x10, 8), -1);
  EXPECT_EQ(CompareFar(0x2000, 0, 0x3000, 0x11, 8), 0);
  EXPECT_EQ(CompareFar(0x2000, 0, 0x3000, 0x11, 0), -1);
  // An overlapping move up runs downwards from the last bytes.
  CopyFarBlock(0x2000, 7, 0x2000, 9, 8, 1);
  // With 1 as the last argument the offsets name the last bytes: 7 goes to 9 first and 0 to 2
  // last, so each source byte is read before it is overwritten.
  EXPECT_EQ(pc::Peek(0x2000, 2), 1);
  EXPECT_EQ(pc::Peek(0x2000, 9), 8);
  // The source byte is still 1 here, so a 0 at the target shows that length 0 copies nothing.
  CopyFarBlock(0x2000, 0, 0x4000, 0, 0, 0);
  EXPECT_EQ(pc::Peek(0x4000, 0), 0);
}

}  // namespace
