// Small routines of field definition that several designer commands share:
// the framed instruction panel over the picture, the XOR colour word that
// outlines a field over the picture, and the rules that keep the eight-
// character field names of a form unique.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace designer {

// Restore 0: saves the screen under the panel (off-screen, segment AA00h, or
// A800h on an EGA) and draws Lines(1) to the last element framed and centred
// across the screen, the first line at text row Row; empty lines stay blank
// and Lines(0) is not used. Restore non-zero: puts that screen area back, so
// the same Lines and Row must be passed. The mouse pointer is hidden while
// either is done.
void ShowPanel(const std::vector<std::string>& Lines, const int16_t& Row, const int16_t& Restore);

// The XOR colour word that outlines something over a pixel of colour Colour
// (0-15), as (Colour + &H1800) XOR XorWith with a white pixel counted as 0:
// with XorWith 15 the outline shows as Colour XOR 15, and as 15 over white.
// A Colour of 15 is set to 0 in the caller's variable.
int16_t XorColor(const int16_t& XorWith, int16_t& Colour);

// The form in which a name is kept in FldName: without surrounding blanks
// (spaces or NULs), upper case (a to z only), blank-padded or cut to eight
// characters.
std::string StoredFieldName(const std::string& Name);

// -1 when a field 1 to Fld(0).Fields other than FldNo has Name as its
// stored name (both sides taken in their stored form, so "total" finds a
// field TOTAL), else 0. An all-blank name is never in use.
int16_t NameInUse(const std::string& Name, const formrt::FieldArray& Fld, const int16_t& FldNo);

// The next name of a series, in place: the digits just before the name's end
// (its first blank or NUL, else after eight characters) are a number n, 0
// when there are none; n + 1, or 2 for n = 0, is written over them, moved left
// as far as needed to keep the name within eight characters (STRING ->
// STRING2, STRING2 -> STRING3, ABCDEFGH -> ABCDEFG2, NAME9 -> NAME10). The
// result is eight characters, blank-padded.
void BumpName(std::string& Name);

// Bumps Fld(FldNo).FldName until no other field 1 to Fld(0).Fields has it; a
// name not in use stays as it is. FldNo outside the array changes nothing.
void UniqueName(const int16_t& FldNo, formrt::FieldArray& Fld);

}  // namespace designer
