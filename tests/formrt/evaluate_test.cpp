// The expression evaluator: precedence by step order, operands, errors.
#include <gtest/gtest.h>

#include <cmath>

#include "formrt/evaluate.h"
#include "platform/pc.h"

namespace {

// Evaluate takes its text by reference and puts a % in front of it on failure, so Eval works on
// its own copy and reads that mark to set the flag. The result starts at 123, a value no case
// expects, so one that was left unwritten would show up.
class EvaluateTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::Reset(); }
  static double Eval(std::string expr, bool* failed = nullptr) {
    double r = 123;
    formrt::Evaluate(expr, r);
    if (failed) *failed = !expr.empty() && expr[0] == '%';
    return r;
  }
};

TEST_F(EvaluateTest, ValuesOfExpressions) {
  struct Case {
    const char* expr;
    double want;
  } cases[] = {
      {"2 + 3 * 4", 14},       {"10 - 2 - 3", 5},     {"2 ^ 3 ^ 2", 64},     {"- 2 ^ 2", 4},
      {"2 * -3 ^ 2", 18},      {"7 \\ 2", 3},         {"-7 \\ 2", -3},       {"7.5 \\ 2", 4},
      {"7 MOD 3", 1},          {"-7 MOD 3", -1},      {"5!", 120},           {"0!", 1},
      {"SQR(0)", 0},           {"3 > 2", -1},         {"2 > 3", 0},          {"2 = 2", -1},
      {"1 + 1 = 2", -1},       {"5 - - 3", 8},        {"5 - + 3", 2},        {"5 + - 3", 2},
      {"NOT 0", -1},           {"5 AND 3", 1},        {"5 OR 3", 7},         {"1 OR 2 AND 3", 3},
      {"(1 + 2) * (3 + 4)", 21}, {"()", 0},          {"1 = 1 AND 2 = 3", -1}, {"ABS(-2.5)", 2.5},
      {"SQR 16 + 1", 5},       {"((2))", 2},          {"-5", -5},            {"1D+3 / 4", 250},
      {"\"AB\"<\"ABC\"", -1},  {"\"B\">\"A\"", -1},   {"\"A\"=\"A\"", -1},   {"10/4", 2.5},
      {"1D00000005", 1e5},
  };
  for (const auto& c : cases) {
    bool failed = true;
    EXPECT_DOUBLE_EQ(Eval(c.expr, &failed), c.want) << c.expr;
    EXPECT_FALSE(failed) << c.expr;
  }
}

TEST_F(EvaluateTest, FailuresMarkTheTextAndGiveZero) {
  for (const char* bad : {"1 / 0", "LOG(0)", "SQR(-1)", "(1 + 2", "171!", "12345!", "%5", "5 \\ 0",
                          "5 MOD 0", "*3", "CLG(-1)", "(1/0)+2"}) {
    std::string expr = bad;
    // Starts away from zero so that the 0 expected below has to come from Evaluate.
    double r = 9;
    formrt::Evaluate(expr, r);
    EXPECT_EQ(r, 0) << bad;
    // The mark is added even where the text already starts with one: %5 comes back as %%5.
    EXPECT_EQ(expr, std::string("%") + bad) << bad;
  }
}

// Each parenthesis level is a nested evaluation; a formula nested deeper than
// any person writes fails like any other bad formula instead of running the
// machine out of stack.
TEST_F(EvaluateTest, NestingHasALimit) {
  auto nested = [](int depth) { return std::string(size_t(depth), '(') + "1+1" + std::string(size_t(depth), ')'); };
  bool failed = true;
  EXPECT_EQ(Eval(nested(formrt::kMaxNesting), &failed), 2);
  EXPECT_FALSE(failed);
  // Tries the first depth past the limit and one far beyond it; the text must come back whole
  // behind its mark both times.
  for (int depth : {formrt::kMaxNesting + 1, 20000}) {
    std::string expr = nested(depth);
    double r = 9;
    formrt::Evaluate(expr, r);
    EXPECT_EQ(r, 0) << depth;
    EXPECT_EQ(expr, "%" + nested(depth)) << depth;
  }
}

TEST_F(EvaluateTest, ConstantsAndTheInverseTrigonometry) {
  EXPECT_EQ(Eval("PI"), 3.14159265358979323846);
  EXPECT_EQ(Eval("e"), 2.71828182845904523536);
  // Compared exactly, and the constant agrees with half of pi only to seven decimals, so a plain
  // std::acos result would not pass.
  EXPECT_EQ(Eval("ARCCOS(0)"), 1.57079637050629);
  EXPECT_DOUBLE_EQ(Eval("ARCCOT(1)"), 3 * std::atan(1.0));
  EXPECT_DOUBLE_EQ(Eval("SIN(PI/2)"), 1.0);
  EXPECT_DOUBLE_EQ(Eval("ARCSINH(0)"), 0);  // not SINH inside ARCSINH
  // A constant inside quotes is left alone, and so are its later occurrences:
  // both sides stay the text PI and compare equal.
  EXPECT_EQ(Eval("\"PI\"=\"PI\""), -1);
  // The unquoted side is a number here and the quoted side is text, so they compare unequal.
  EXPECT_EQ(Eval("PI=\"PI\""), 0);
}

TEST_F(EvaluateTest, AValidExpressionIsLeftUnchanged) {
  std::string expr = "2 + 2";
  double r;
  formrt::Evaluate(expr, r);
  EXPECT_EQ(expr, "2 + 2");
  EXPECT_EQ(r, 4);
}

TEST_F(EvaluateTest, UndefinedValuesDoNotStopTheProgram) {
  for (const char* odd : {"COT(0)", "EXP(1000)", "(-8)^.5", "ARCSIN(2)", "1D+300*1D+300", "NOT 1D+30",
                          "\"A\"=", "\"A=\"B"}) {
    // The flag is not checked: these inputs may fail or give some value, as long as Evaluate
    // returns and the result is not NaN.
    bool failed;
    double r = Eval(odd, &failed);
    EXPECT_FALSE(std::isnan(r)) << odd;
  }
}

TEST(NumberTextTest, FormsOfNumberText) {
  EXPECT_EQ(formrt::NumberText(0.5), ".5");
  EXPECT_EQ(formrt::NumberText(-0.25), "-.25");
  EXPECT_EQ(formrt::NumberText(120), "120");
  EXPECT_EQ(formrt::NumberText(1e20), "1D+20");
  // Reading skips leading blanks and stops at the first character that cannot continue the number:
  // -1.5D+2 is -150 and xyz is ignored. No number at the start gives 0, and an exponent letter
  // without digits is dropped.
  EXPECT_EQ(formrt::ReadNumber("  -1.5D+2xyz"), -150);
  EXPECT_EQ(formrt::ReadNumber("x1"), 0);
  EXPECT_EQ(formrt::ReadNumber("2E"), 2);
}

}  // namespace
