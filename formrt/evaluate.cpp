// EVALUATE. Each step finds the leftmost operation of its kind, computes it in
// double precision and splices the result back as number text, until a single
// number is left. Parenthesised parts go through a nested call. The steps run
// in a fixed order, which is the operators' precedence.
#include "evaluate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "basic/basic.h"
#include "platform/pc.h"
#include "routines/numfmt.h"
#include "routines/strtools.h"

namespace formrt {
namespace {

// Used in place of pi/2 by the inverse trigonometric functions.
constexpr double kH = 1.57079637050629;

// The value is text because Constants pastes it straight into the formula, where later steps read
// it like any typed number.
struct Constant {
  const char* name;
  std::string value;
};

// Goes through a month-day-year text because DateToDays takes its date in that form. The
// remainders cap the width of each part, so the text cannot outgrow buf.
std::string TodayText() {
  basic::DosDate d = basic::GetDosDate();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return NumberText(routines::DateToDays(buf));
}

// Built on the first call and kept, so @TODAY is the date of the first evaluation.
struct Tables {
  std::vector<Constant> constants;
};
pc::ProgramLocal<std::optional<Tables>> g_tables;

const Tables& GetTables() {
  auto& t = *g_tables;
  if (!t) {
    t.emplace();
    // Names are matched case-sensitively before the formula is upper-cased, so lower-case e is the
    // constant while a capital E stays free for exponents.
    t->constants = {{"PI", "3.14159265358979323846"},
                    {"e", "2.71828182845904523536"},
                    {"@TODAY", TodayText()}};
  }
  return *t;
}

double Sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// domain_error returns true for an argument that must fail the whole formula; nullptr means the
// argument is not checked.
struct Function {
  const char* name;
  double (*fn)(double);
  bool (*domain_error)(double);
};

// Written as a negation so that a NaN would count as outside the domain too.
bool NotPositive(double x) { return !(x > 0); }
bool Negative(double x) { return x < 0; }

// The order matters, because Functions looks for the names as plain substrings. A name must come
// before every shorter one it contains: ARCSINH before ARCSIN and SINH, and those before SIN.
// Otherwise SIN would match inside ARCSIN and leave ARC behind in the text.
const Function kFunctions[] = {
    {"ARCSINH", [](double x) { return std::log(std::sqrt(x * x + 1) + x); }, nullptr},
    {"ARCCOSH", [](double x) { return std::log(std::sqrt(x * x - 1) + x); }, nullptr},
    {"ARCTANH", [](double x) { return std::log((1 + x) / (1 - x)) / 2; }, nullptr},
    {"ARCSECH", [](double x) { return std::log((std::sqrt(1 - x * x) + 1) / x); }, nullptr},
    {"ARCCSCH", [](double x) { return std::log((Sgn(x) * std::sqrt(x * x + 1) + 1) / x); }, nullptr},
    {"ARCCOTH", [](double x) { return std::log((x + 1) / (x - 1)) / 2; }, nullptr},
    {"ARCSIN", [](double x) { return std::atan(x / std::sqrt(1 - x * x)); }, nullptr},
    {"ARCCOS", [](double x) { return kH - std::atan(x / std::sqrt(1 - x * x)); }, nullptr},
    {"ARCSEC", [](double x) { return std::atan(x / std::sqrt(x * x - 1)) + Sgn(Sgn(x) - 1) * kH; }, nullptr},
    {"ARCCSC", [](double x) { return std::atan(x / std::sqrt(x * x - 1)) + (Sgn(x) - 1) * kH; }, nullptr},
    {"ARCCOT", [](double x) { return std::atan(x) + 2 * std::atan(1.0); }, nullptr},
    {"SINH", [](double x) { return (std::exp(x) - std::exp(-x)) / 2; }, nullptr},
    {"TANH", [](double x) { return (std::exp(x) - std::exp(-x)) / (std::exp(x) + std::exp(-x)); }, nullptr},
    {"SECH", [](double x) { return 2 / (std::exp(x) + std::exp(-x)); }, nullptr},
    {"CSCH", [](double x) { return 2 / (std::exp(x) - std::exp(-x)); }, nullptr},
    {"COTH", [](double x) { return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x)); }, nullptr},
    {"SEC", [](double x) { return 1 / std::cos(x); }, nullptr},
    {"CSC", [](double x) { return 1 / std::sin(x); }, nullptr},
    {"COT", [](double x) { return 1 / std::tan(x); }, nullptr},
    {"SIN", [](double x) { return std::sin(x); }, nullptr},
    {"COS", [](double x) { return std::cos(x); }, nullptr},
    {"TAN", [](double x) { return std::tan(x); }, nullptr},
    {"ATN", [](double x) { return std::atan(x); }, nullptr},
    {"LOG", [](double x) { return std::log(x); }, NotPositive},
    {"EXP", [](double x) { return std::exp(x); }, nullptr},
    {"SQR", [](double x) { return std::sqrt(x); }, Negative},
    {"CLG", [](double x) { return std::log(x) / std::log(10.0); }, NotPositive},
    {"ABS", [](double x) { return std::fabs(x); }, nullptr},
    {"NOT", [](double x) { return double(-int64_t(basic::CLng(x)) - 1); }, nullptr},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExpLetter(char c) { return c == 'D' || c == 'E' || c == 'd' || c == 'e'; }

// Every blank outside double-quoted parts removed.
std::string StripBlanks(const std::string& s) {
  std::string out;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) continue;
    out += c;
  }
  return out;
}

// True only when the text is what NumberText would print for its own value, apart from a leading
// plus. 0.5 is therefore not plain, since it prints as .5; such a text still gets its value from
// the normal steps.
bool IsPlainNumber(const std::string& t) {
  std::string body = (!t.empty() && t[0] == '+') ? t.substr(1) : t;
  return !body.empty() && body == NumberText(ReadNumber(body));
}

// A half-open range [begin, end) of the work text with the number read from it. Splice later
// replaces everything from the left operand's begin to the right operand's end.
struct Operand {
  size_t begin, end;
  double value;
};

// Read leftwards from the character before position op.
Operand LeftOperand(const std::string& t, size_t op) {
  // start moves left only over characters accepted as part of the number. If none is accepted the
  // range stays empty and the value is 0.
  size_t start = op;
  bool pending = false, exponent_taken = false;
  for (size_t j = op; j-- > 0;) {
    char c = t[j];
    if (IsDigit(c) || c == '.') {
      start = j;
      continue;
    }
    if ((c == 'D' || c == 'E') && !exponent_taken) {
      exponent_taken = true;
      pending = false;  // a sign just after the letter belongs to the exponent
      start = j;
      continue;
    }
    // A sign is either the operator in front, a sign of the number or the sign of an exponent. In
    // 3-2*4 the minus follows a digit, so the operand is 2. In 1.5D+10*2 the plus follows D, so
    // the scan goes on and the operand is 1.5D+10.
    if (IsSign(c)) {
      if (!pending && j != 0) {
        pending = true;
        if (IsDigit(t[j - 1]) || t[j - 1] == '.') break;  // the operator in front: start stays after it
        start = j;
        continue;
      }
      if (!pending) start = j;  // the first character: a sign of the number
      break;
    }
    break;
  }
  return {start, op, ReadNumber(t.substr(start, op - start))};
}

// Read from position from (just after an operator).
Operand RightOperand(const std::string& t, size_t from) {
  double v = ReadNumber(t, from);
  // Shortcut: the rest of the text is exactly this number, so all of it is the operand.
  if (t.compare(from, std::string::npos, NumberText(v)) == 0) return {from, t.size(), v};
  size_t k = from;
  if (k < t.size() && IsSign(t[k])) {
    bool agrees = (t[k] == '+' && v > 0) || (t[k] == '-' && v < 0);
    // A sign the value does not bear out, such as a minus with no digits after it, is not taken
    // in: the range is empty and the sign stays in the text.
    if (!agrees) return {from, from, v};
    ++k;
  }
  // ReadNumber returns only a value, so the end of the number is found by a scan of its own. Only
  // capital D and E are tested, as the text is upper-cased by now.
  bool point = false, letter = false;
  while (k < t.size()) {
    char c = t[k];
    if (IsDigit(c)) {
      ++k;
    } else if (c == '.' && !point) {
      point = true;
      ++k;
    } else if ((c == 'D' || c == 'E') && !letter) {
      letter = true;
      ++k;
      if (k < t.size() && IsSign(t[k])) ++k;
    } else {
      break;
    }
  }
  return {from, k, v};
}

// Each intermediate result passes through NumberText and is rounded to the digits that gives.
// Positions after begin that a caller still holds are no longer valid.
void Splice(std::string& t, size_t begin, size_t end, double v) {
  t.replace(begin, end - begin, NumberText(v));
}

// Leftmost occurrence of any of the operators; npos when none.
size_t Leftmost(const std::string& t, std::initializer_list<const char*> ops, const char** which) {
  // npos is the largest size_t, so an operator that does not occur never wins the comparison. If
  // none occurs, which is left untouched.
  size_t best = std::string::npos;
  for (const char* op : ops) {
    size_t p = t.find(op);
    if (p < best) {
      best = p;
      *which = op;
    }
  }
  return best;
}

// Results are kept finite: the largest double for an overflow, 0 for NaN.
double Finite(double v) {
  if (std::isfinite(v)) return v;
  return std::isnan(v) ? 0 : (v < 0 ? -1.7976931348623157e308 : 1.7976931348623157e308);
}

// One evaluation of one text, with a nested Eval for each parenthesised part that is not yet a
// plain number. A step reports through two flags: failed means result must not be used, done means
// result is already set and the later steps are skipped.
struct Eval {
  std::string t;
  int depth = 0;      // parenthesis levels around this text
  bool failed = false;
  bool done = false;
  double result = 0;

  void Fail() { failed = true; }

  // Steps 10 to 13 end as soon as the work text is exactly what was produced.
  bool Finished(double v) {
    // Takes v itself and not the text read back, so the last operation keeps its full double
    // precision.
    if (t == NumberText(v)) {
      done = true;
      result = v;
    }
    return done;
  }

  // Must run before the text is upper-cased. The inner loop ends because no replacement contains
  // the name it stands for.
  void Constants() {
    for (const Constant& c : GetTables().constants) {
      for (;;) {
        size_t p = t.find(c.name);
        if (p == std::string::npos) break;
        // An odd number of quotes in front means the match lies inside a string, which is left as
        // typed.
        if (routines::CountMatches(t.substr(0, p), "\"") % 2 == 1) break;
        t.replace(p, std::strlen(c.name), c.value);
      }
    }
  }

  // Works through the outermost pairs from left to right; the pairs inside them are left to the
  // nested Run.
  void Parentheses() {
    size_t from = 0;
    for (;;) {
      size_t open = t.find('(', from);
      if (open == std::string::npos) return;
      int close_rel = routines::MatchingParen(t.substr(open));
      if (close_rel == 0) return Fail();
      // MatchingParen counts from 1 within the part starting at open, with 0 for no match. In
      // 2*(3+4) open is 2 and the match is 5, so close is 6 and inner is 3+4.
      size_t close = open + size_t(close_rel) - 1;
      std::string inner = t.substr(open + 1, close - open - 1);
      double v;
      if (IsPlainNumber(inner)) {
        v = ReadNumber(inner);
      } else {
        // Each level is another recursive call of Run, so this limit bounds the stack used.
        if (depth >= kMaxNesting) return Fail();
        Eval nested;
        nested.depth = depth + 1;
        nested.Run(inner);
        if (nested.failed) return Fail();
        v = Finite(nested.result);
      }
      Splice(t, open, close + 1, v);
      // The number now starts at open and holds no parenthesis, so the search can go on behind its
      // first character.
      from = open + 1;
    }
  }

  // Parentheses are already gone, so the argument directly follows the name: SQR(16)+1 arrives as
  // SQR16+1 and becomes 4+1. A name with no number after it gets 0 as its argument.
  void Functions() {
    for (const Function& f : kFunctions) {
      size_t len = std::strlen(f.name);
      for (;;) {
        size_t p = t.find(f.name);
        if (p == std::string::npos) break;
        Operand arg = RightOperand(t, p + len);
        if (f.domain_error && f.domain_error(arg.value)) return Fail();
        Splice(t, p, arg.end, f.fn(arg.value));
      }
    }
  }

  void Factorials() {
    for (;;) {
      size_t bang = t.find('!');
      if (bang == std::string::npos) return;
      size_t first = bang;
      while (first > 0 && IsDigit(t[first - 1])) {
        if (bang - first == 4) return Fail();  // a fifth digit
        --first;
      }
      double n = first == bang ? 0 : ReadNumber(t.substr(first, bang - first));
      // 170 is the largest number whose factorial fits in a double. The test also keeps the cast
      // to int16_t below in range.
      if (n > 170) return Fail();
      Splice(t, first, bang + 1, routines::FactorialTable(int16_t(n)));
    }
  }

  // Turns 5--3 into 5+3. The blank put in for the second sign keeps the new sign from pairing with
  // the next one during this pass. A plus followed by a minus is left alone, because RightOperand
  // reads the minus as part of the number.
  void SignPairs() {
    bool changed = false;
    for (;;) {
      size_t p;
      if ((p = t.find("++")) != std::string::npos) t.replace(p, 2, "+ ");
      else if ((p = t.find("-+")) != std::string::npos) t.replace(p, 2, "- ");
      else if ((p = t.find("--")) != std::string::npos) t.replace(p, 2, "+ ");
      else break;
      changed = true;
    }
    if (changed) t = StripBlanks(t);
  }

  void Powers() {
    // The leftmost power goes first, so chains group to the left: 2^3^2 becomes 8^2 and then 64.
    for (size_t p; !done && (p = t.find('^')) != std::string::npos;) {
      if (p == 0) return Fail();
      Operand l = LeftOperand(t, p), r = RightOperand(t, p + 1);
      double v = std::pow(l.value, r.value);
      Splice(t, l.begin, r.end, v);
      if (Finished(v)) return;
    }
  }

  // All four operators rank equally and are taken from left to right, so 7\2*3 divides before it
  // multiplies.
  void Products() {
    while (!done) {
      const char* op = nullptr;
      size_t p = Leftmost(t, {"*", "/", "\\", "MOD"}, &op);
      if (p == std::string::npos) return;
      size_t len = std::strlen(op);
      if (p + len == t.size()) return;  // an operator at the very end counts as none
      if (p == 0) return Fail();
      Operand l = LeftOperand(t, p), r = RightOperand(t, p + len);
      double v;
      if (*op == '*') {
        v = l.value * r.value;
      } else if (*op == '/') {
        if (r.value == 0) return Fail();
        v = l.value / r.value;
      } else {
        // IntDiv and Mod report a zero divisor through the flag, which fails the formula just as a
        // division by zero does above.
        bool zero = false;
        v = *op == '\\' ? basic::IntDiv(l.value, r.value, &zero) : basic::Mod(l.value, r.value, &zero);
        if (zero) return Fail();
      }
      Splice(t, l.begin, r.end, v);
      if (Finished(v)) return;
    }
  }

  void Sums() {
    while (!done) {
      // A lone negative number is already the answer; its minus is a sign and not an operator.
      if (!t.empty() && t[0] == '-') {
        double v = ReadNumber(t);
        if (t.size() == NumberText(v).size()) {
          done = true;
          result = v;
          return;
        }
      }
      size_t p = std::string::npos;
      // Starts at 1 because a sign in front belongs to the first number. A plus after D or E is an
      // exponent's sign, and a minus counts only after a digit. In 1D+10+5 the plus at 2 is passed
      // over and the one at 5 is the operator.
      for (size_t i = 1; i < t.size(); ++i) {
        if ((t[i] == '+' && t[i - 1] != 'D' && t[i - 1] != 'E') || (t[i] == '-' && IsDigit(t[i - 1]))) {
          p = i;
          break;
        }
      }
      if (p == std::string::npos) return;
      Operand l = LeftOperand(t, p), r = RightOperand(t, p + 1);
      double v = t[p] == '+' ? l.value + r.value : l.value - r.value;
      Splice(t, l.begin, r.end, v);
      if (Finished(v)) return;
    }
  }

  // Chains run from left to right on the results: 3>2>1 becomes -1>1, which is false and gives 0.
  void Comparisons() {
    while (!done) {
      const char* op = nullptr;
      size_t p = Leftmost(t, {"=", ">", "<"}, &op);
      if (p == std::string::npos || p + 1 == t.size()) return;
      if (p == 0) return Fail();
      size_t begin, end;
      int cmp;
      // A quote right before the operator makes this a string comparison. In "AB"="AC" p is 4, lq
      // is 0 and rq is 8, which gives AB and AC. Run has upper-cased the text, strings included,
      // so letter case does not count.
      if (t[p - 1] == '"') {
        size_t lq = p >= 2 ? t.rfind('"', p - 2) : std::string::npos;
        size_t rq = p + 2 <= t.size() ? t.find('"', p + 2) : std::string::npos;
        if (lq == std::string::npos || rq == std::string::npos) return Fail();
        std::string a = t.substr(lq + 1, p - 1 - lq - 1), b = t.substr(p + 2, rq - p - 2);
        // Bytes are compared unsigned, so characters above 127 sort after the ASCII ones; a string
        // that is the beginning of the other sorts first.
        cmp = a == b ? 0 : (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                          [](char x, char y) { return uint8_t(x) < uint8_t(y); })
                                ? -1
                                : 1);
        begin = lq;
        end = rq + 1;
      } else {
        Operand l = LeftOperand(t, p), r = RightOperand(t, p + 1);
        cmp = l.value == r.value ? 0 : (l.value < r.value ? -1 : 1);
        begin = l.begin;
        end = r.end;
      }
      bool truth = (*op == '=' && cmp == 0) || (*op == '>' && cmp > 0) || (*op == '<' && cmp < 0);
      // True is -1, all bits set, so that the bitwise AND and OR that follow also work as logical
      // operators.
      double v = truth ? -1 : 0;
      Splice(t, begin, end, v);
      if (Finished(v)) return;
    }
  }

  // Works on all 32 bits of the operands, so 6AND3 gives 2. It does not set done; Run reads the
  // result from the text afterwards.
  void Logical(const char* word, bool is_and) {
    size_t len = std::strlen(word);
    for (size_t p; (p = t.find(word)) != std::string::npos;) {
      if (p == 0) return Fail();
      Operand l = LeftOperand(t, p), r = RightOperand(t, p + len);
      int32_t a = basic::CLng(l.value), b = basic::CLng(r.value);
      Splice(t, l.begin, r.end, double(is_and ? (a & b) : (a | b)));
    }
  }

  void Run(const std::string& expr) {
    // Blanks go first, so the later steps can expect operands to touch their operators.
    t = StripBlanks(expr);
    Constants();
    t = basic::UCase(t);
    if (routines::CountMatches(t, "(") != routines::CountMatches(t, ")") || (!t.empty() && t[0] == '%'))
      return Fail();
    Parentheses();
    if (failed) return;
    if (IsPlainNumber(t)) {
      result = ReadNumber(t);
      return;
    }
    // failed and done are checked after each step, so no step ever works on a text that is already
    // settled or rejected.
    for (auto step : {&Eval::Functions, &Eval::Factorials, &Eval::SignPairs, &Eval::Powers,
                      &Eval::Products, &Eval::Sums, &Eval::Comparisons}) {
      (this->*step)();
      if (failed || done) return;
    }
    // Every AND is resolved before the first OR, which makes AND bind tighter.
    Logical("AND", true);
    if (failed) return;
    Logical("OR", false);
    if (failed) return;
    // An empty formula gets this far and gives 0.
    result = ReadNumber(t);
  }
};

}  // namespace

// Str puts a blank where a minus would stand, and LTrim takes it off. IsPlainNumber and Finished
// compare against this exact text, so a change of format here affects them as well.
std::string NumberText(double v) { return basic::LTrim(basic::Str(v)); }

double ReadNumber(const std::string& text, size_t from) {
  size_t i = from, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  std::string num;
  if (i < n && IsSign(text[i])) num += text[i++];
  bool point = false, digits = false;
  for (; i < n; ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      num += c;
      digits = true;
    } else if (c == '.' && !point) {
      num += c;
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  if (i < n && IsExpLetter(text[i])) {
    // D is rewritten as e, the exponent letter strtod knows: 1D+0005 is passed on as 1e+5.
    std::string ex = "e";
    size_t j = i + 1;
    if (j < n && IsSign(text[j])) ex += text[j++];
    bool any = false;
    for (; j < n && IsDigit(text[j]); ++j) {
      // Leading zeros count for nothing; past seven digits a value only overflows.
      bool lead = text[j] == '0' && !IsDigit(ex.back());
      if (!lead && ex.size() < 9) ex += text[j];
      any = true;
    }
    // With no digit after it the letter is not part of the number. An exponent of zeros only adds
    // a bare e, which strtod ignores, so 1D0 is 1.
    if (any) num += ex;
  }
  double v = std::strtod(num.c_str(), nullptr);
  // strtod returns infinity on overflow; the largest double takes its place so that the value can
  // be printed and read again.
  if (std::isinf(v)) v = v < 0 ? -1.7976931348623157e308 : 1.7976931348623157e308;
  return v;
}

void Evaluate(std::string& expr, double& result) {
  Eval e;
  e.Run(expr);
  if (e.failed) {
    // Run rejects a text that starts with this mark, so a failed formula fails again at once until
    // its caller removes the mark.
    expr.insert(0, "%");
    result = 0;
    return;
  }
  result = Finite(e.result);
}

}  // namespace formrt
