// Small routines over texts and text arrays that the controls call in every
// keystroke path. A blank is a space or a NUL; positions count from 1 and 0
// means not found; "?" in a pattern matches any one character; case folding
// touches only a-z. An array argument with a first index stands for that
// element and the ones after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace routines {

using StrArray = std::vector<std::string>;

int FastLen(const std::string& x);
int FirstCharCode(const std::string& text);
int LeadingBlanks(const std::string& text);
int16_t IsAllBlank(const std::string& text);
std::string TrimRightBlank(const std::string& text);
std::string TrimBlank(const std::string& text);
// Moves the characters outside double-quoted parts left over the spaces,
// inside text itself (whose length stays; its last characters keep their old
// values), and returns the squeezed text.
std::string SqueezeSpaces(std::string& text);
void CapitalizeWords(std::string& text);
int MatchingParen(const std::string& text);
int16_t BinaryToInt(const std::string& bits);

int CountMatches(const std::string& text, const std::string& pattern);
int FindBackward(int start, const std::string& text, const std::string& pattern);
int FindBackwardNoCase(int start, const std::string& text, const std::string& pattern);
int ScanForAnyOf(int start, const std::string& text, const std::string& set);
int ScanBackForAnyOf(int start, const std::string& text, const std::string& set);

// Elements outside the array are left alone: each routine works on the part
// of its range that exists.
void DeleteStrElement(StrArray& a, int first, int count);
void InsertStrElement(StrArray& a, int first, std::string& ins, int count);
// Count in: the elements after first to look at; out: the hit's distance from
// first, or -1. Pattern comes back in upper case.
void FindInStrArray(const StrArray& a, int first, int& count, std::string& pattern);
int LastNonEmpty(const StrArray& a, int last, int count);
int LongestInArray(const StrArray& a);
void StringArraySort(StrArray& a, int first, int count, int descending);

int16_t IntMax(int16_t a, int16_t b);
int16_t IntMin(int16_t a, int16_t b);
int32_t LongMax(int32_t a, int32_t b);
int32_t LongMin(int32_t a, int32_t b);
int16_t ClampInt(int16_t value, int16_t low, int16_t high);

// Copies between two addresses of the machine; with backward set the offsets
// are those of the last bytes and the copy runs downwards.
void CopyFarBlock(uint16_t from_seg, uint16_t from_off, uint16_t to_seg, uint16_t to_off,
                  uint16_t num_bytes, int backward);
// -1 when the bytes are equal (also for 0 bytes), else 0.
int16_t CompareFar(uint16_t a_seg, uint16_t a_off, uint16_t b_seg, uint16_t b_off,
                   uint16_t num_bytes);

}  // namespace routines
