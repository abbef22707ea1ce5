// EVALUATE: the value of a numeric formula, computed by rewriting its text.
#pragma once

#include <string>

namespace formrt {

// Computes expr into result. On failure result is 0 and expr gains a leading
// "%"; otherwise expr is left as it was. Parentheses nested deeper than
// kMaxNesting levels are a failure.
constexpr int kMaxNesting = 255;
void Evaluate(std::string& expr, double& result);

// The text every step splices in for a value: no leading blank, at most 16
// significant digits, .5 for one half, a "D" exponent where the digits do not fit.
std::string NumberText(double v);

// The value of a text: blanks skipped, then a sign, digits with at most one
// point, and an optional D or E exponent; 0 when it does not start that way.
double ReadNumber(const std::string& text, size_t from = 0);

}  // namespace formrt
