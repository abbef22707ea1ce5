// What BASIC's own run time did for the programs: number text and VAL, the
// conversions and integer arithmetic, the binary number strings, the string
// functions, and the machine services BASIC statements reached (keyboard,
// speaker, clock, memory, screen, shell, END).
#pragma once

#include <cstdint>
#include <string>

namespace basic {

// ---- Number text (STR$) and VAL ------------------------------------------
// STR$: a leading blank for zero and positive values, "-" otherwise. SINGLE
// shows at most 7 significant digits with an "E" exponent, DOUBLE at most 16
// with "D"; no 0 before the point (.5); whole values have no point.
std::string Str(int16_t v);
std::string Str(int32_t v);
std::string Str(float v);
std::string Str(double v);
// VAL: reads the longest number at the start of the text (blanks, tabs and
// line feeds are skipped, also between digits); &H and &O (or &) prefixes;
// E or D exponents. Text that starts with no number gives 0.
double Val(const std::string& text);

// ---- Conversions and integer arithmetic --------------------------------
// CINT / CLNG: round to nearest, halves to even; values out of range saturate
// (BASIC stopped with an overflow there; we keep going with a defined value).
int16_t CInt(double v);
int32_t CLng(double v);
double Int(double v);   // rounds down
double Fix(double v);   // cuts toward zero
// "\": both operands rounded to long integers, the quotient cut toward zero.
// Division by zero (an error in BASIC) gives 0 and sets *div_zero when given.
int32_t IntDiv(double a, double b, bool* div_zero = nullptr);
// MOD: remainder of the rounded operands with the sign of the dividend.
int32_t Mod(double a, double b, bool* div_zero = nullptr);

// ---- Binary number strings, little-endian --------------------------------
std::string MkI(int16_t v);
std::string MkL(int32_t v);
std::string MkS(float v);
std::string MkD(double v);
// A text shorter than the value's size gives 0 (BASIC: illegal function call).
int16_t CvI(const std::string& s);
int32_t CvL(const std::string& s);
float CvS(const std::string& s);
double CvD(const std::string& s);

// ---- String functions ------------------------------------------------------
// Positions count from 1. Where BASIC stopped with "Illegal function call"
// (a start below 1, a negative count) these give the empty text (INSTR: 0).
std::string Mid(const std::string& s, int start);
std::string Mid(const std::string& s, int start, int length);
// MID$ statement: overwrites s from start with r, or with at most length
// characters of it, never changing the length of s.
void MidAssign(std::string& s, int start, const std::string& r);
void MidAssign(std::string& s, int start, const std::string& r, int length);
std::string Left(const std::string& s, int n);
std::string Right(const std::string& s, int n);
int Instr(const std::string& s, const std::string& pattern);
int Instr(int start, const std::string& s, const std::string& pattern);
std::string LTrim(const std::string& s);   // leading spaces only
std::string RTrim(const std::string& s);   // trailing spaces only
std::string UCase(const std::string& s);   // a-z only
std::string LCase(const std::string& s);   // A-Z only
std::string StringN(int n, char c);        // STRING$
std::string Space(int n);                  // SPACE$
std::string Chr(int code);                 // CHR$ (code & 255)
int Asc(const std::string& s);             // first byte, -1 for ""

// ---- Memory ------------------------------------------------------------------
// FRE(-1): far memory, the largest block DOS could still allocate, in bytes.
int32_t FreFar();
// FRE(""): free string space; FRE(-2): free stack space. The machine's
// settings stand for what the program's own data segment would hold.
int32_t FreString();
int32_t FreStack();

// ---- Clock ------------------------------------------------------------------
struct DosDate {
  int year = 1980, month = 1, day = 1;
};
struct DosTime {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
// The machine's date and time from DOS (INT 21h 2Ah/2Ch).
DosDate GetDosDate();
DosTime GetDosTime();
std::string Date();   // DATE$: "MM-DD-YYYY"
std::string Time();   // TIME$: "HH:MM:SS"

}  // namespace basic
