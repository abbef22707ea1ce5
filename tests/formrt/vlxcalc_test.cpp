// Formula tokenizing and recalculation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "basic/basic.h"
#include "formrt/vlxcalc.h"
#include "platform/pc.h"

namespace {

using namespace formrt;

// A form built field by field; each field gets its bytes at the end of the record.
struct Form {
  FieldArray fld{FieldInfoG{}};
  FormStrArray form;
  std::vector<int> redrawn;

  int Add(const char* name, int type, int width, int storlen, double lo = -1e9, double hi = 1e9) {
    FieldInfoG f;
    f.FType = int16_t(type);
    f.FldName = name;
    f.FldName.resize(8, ' ');
    f.Fields = int16_t(fld[0].StorLen + 1);
    f.StorLen = int16_t(storlen);
    f.LCol = 1;
    f.RCol = int16_t(width);
    f.Decimals = -1;
    f.LowRange = lo;
    f.HiRange = hi;
    fld.push_back(f);
    fld[0].Fields++;
    fld[0].StorLen = int16_t(fld[0].StorLen + storlen);
    return int(fld.size()) - 1;
  }
  void Finish() {
    form = FormStrArray(int(fld.size()), 3);
    form(0, 0) = std::string(size_t(fld[0].StorLen), ' ');
    // Every field starts blank, numbers with their blank values.
    for (size_t el = 1; el < fld.size(); ++el) {
      form(int(el), 0) = std::string(size_t(fld[el].RCol), ' ');
      int err;
      SaveField(int(el), form, fld, err);
    }
    SetCalcRedraw([this](int el, FormStrArray&, FieldArray&) { redrawn.push_back(el); });
  }
  void Formula(int el, const std::string& f) {
    std::string calc = f;
    Tokenize(calc, fld);
    form(el, 2) = calc;
  }
  void Type(int el, const std::string& text) {
    form(el, 0) = text;
    form(el, 0).resize(size_t(fld[size_t(el)].RCol), ' ');
    int err;
    SaveField(el, form, fld, err);
    FormInfoG frm;
    CalcFields(frm, el, form, fld);
  }
  double Number(int el) {
    const FieldInfoG& f = fld[size_t(el)];
    std::string b = form(0, 0).substr(size_t(f.Fields - 1), size_t(f.StorLen));
    switch (f.FType) {
      case kInteger: return basic::CvI(b);
      case kLongInt: return basic::CvL(b);
      default: return basic::CvD(b);
    }
  }
};

std::string SlotOf(int el) {
  std::string s = "F" + basic::Str(int32_t(el));
  s.resize(23, ' ');
  return s;
}

class Calc : public ::testing::Test {
 protected:
  void SetUp() override { pc::Reset(); }
};

TEST_F(Calc, WholeWordSearch) {
  EXPECT_EQ(FindFieldName("A^2", "A"), 0);
  EXPECT_EQ(FindFieldName("A*A", "A"), 1);
  EXPECT_EQ(FindFieldName("A ^2", "A"), 1);
  EXPECT_EQ(FindFieldName("AREA1+AREA", "AREA"), 7);
  EXPECT_EQ(FindFieldName("X_A+A", "A"), 5);
  EXPECT_EQ(FindFieldName("(A)=\"A\"", "A"), 2);
  EXPECT_EQ(FindFieldName("A", ""), 0);
}

TEST_F(Calc, TokenizeWritesSlots) {
  Form f;
  f.Add("X", kDouble, 8, 8);
  int price = f.Add("PRICE", kDouble, 8, 8);
  int qty = f.Add("QTY", kDouble, 8, 8);
  std::string calc = "PRICE*QTY";
  Tokenize(calc, f.fld);
  EXPECT_EQ(calc, SlotOf(price) + "*" + SlotOf(qty));
  EXPECT_EQ(calc.size(), 47u);
  std::string untouched = "PRICE^2+PRICES";
  Tokenize(untouched, f.fld);
  EXPECT_EQ(untouched, "PRICE^2+PRICES");
}

TEST_F(Calc, NamesThatCouldMatchTheirOwnSlotsDoNotLoop) {
  Form f;
  f.Add("A", kDouble, 8, 8);
  int ef = f.Add("F", kDouble, 8, 8);
  int seven = f.Add("7", kDouble, 8, 8);
  std::string calc = "A+F*7";
  Tokenize(calc, f.fld);
  EXPECT_EQ(calc, SlotOf(1) + "+" + SlotOf(ef) + "*" + SlotOf(seven));
  FieldArray blank_names(3);
  blank_names[0].Fields = 2;
  blank_names[1].FType = kDouble;
  blank_names[1].FldName = "        ";
  blank_names[2].FType = kDouble;
  std::string other = "1+2";
  Tokenize(other, blank_names);
  EXPECT_EQ(other, "1+2");
}

TEST_F(Calc, ChangesRecomputeAndCascadeInOrder) {
  Form f;
  int price = f.Add("PRICE", kDouble, 8, 8);
  int qty = f.Add("QTY", kInteger, 6, 2);
  int total = f.Add("TOTAL", kDouble, 10, 8);
  int taxed = f.Add("TAXED", kLongInt, 10, 4);
  f.Finish();
  f.Formula(total, "PRICE * QTY");
  f.Formula(taxed, "TOTAL * 2 + .5");
  f.Type(price, "2.5");
  EXPECT_EQ(f.Number(total), 0);  // a blank INTEGER operand counts as 0
  f.Type(qty, "3");
  EXPECT_EQ(f.Number(total), 7.5);
  EXPECT_EQ(f.Number(taxed), 16);  // 15.5 rounds to the even 16
  EXPECT_EQ(f.form(total, 0), "       7.5");
  EXPECT_EQ(f.redrawn.back(), taxed);
}

TEST_F(Calc, TargetTypesAndRanges) {
  Form f;
  int a = f.Add("A", kDouble, 8, 8, -1e300, 1e300);
  int i = f.Add("I", kInteger, 6, 2, -1e300, 1e300);
  int l = f.Add("L", kLongInt, 6, 4, -1e300, 1e300);
  int r = f.Add("R", kDouble, 6, 8, 0, 10);
  f.Finish();
  f.Formula(i, "A");
  f.Formula(l, "A");
  f.Formula(r, "A");
  struct Case {
    const char* typed;
    double i, l, r;
  } cases[] = {
      {"2.7", 2, 3, 2.7}, {"-2.5", -3, -2, 0}, {"2.5", 2, 2, 2.5}, {"3.5", 3, 4, 3.5}, {"11", 11, 11, 0},
      {"1E30", 0, 0, 0},  // within the range but beyond what the integer types hold
  };
  for (const auto& c : cases) {
    f.Type(a, c.typed);
    EXPECT_EQ(f.Number(i), c.i) << c.typed;
    EXPECT_EQ(f.Number(l), c.l) << c.typed;
    EXPECT_EQ(f.Number(r), c.r) << c.typed;
  }
}

TEST_F(Calc, TextFormulas) {
  Form f;
  int city = f.Add("CITY", kString, 8, 8);
  int town = f.Add("TOWN", kString, 8, 8);
  int first = f.Add("FIRST", kString, 6, 6);
  int last = f.Add("LAST", kString, 6, 6);
  int full = f.Add("FULL", kString, 14, 14);
  int lit = f.Add("LIT", kString, 20, 20);
  f.Finish();
  f.Formula(town, "CITY");
  f.Formula(full, "FIRST + \" \" + LAST");
  f.Formula(lit, "\"<\" + FIRST + LAST + \"!\"");
  f.Type(city, "Paris");
  EXPECT_EQ(f.form(town, 0), "Paris   ");
  f.Type(city, "Rome");
  EXPECT_EQ(f.form(town, 0), "Paris   ");  // a filled field keeps its text
  f.Type(first, "Ada");
  f.Type(last, "Byron");
  EXPECT_EQ(f.form(full, 0), "Ada Byron     ");
  EXPECT_EQ(f.form(lit, 0), "Ada!Byron!          ");
}

TEST_F(Calc, TextInAComparisonIsQuotedAndFieldTextCannotPoseAsASlot) {
  Form f;
  int name = f.Add("NAME", kString, 4, 4);  // the display text is compared as it stands
  int flag = f.Add("FLAG", kInteger, 6, 2);
  int other = f.Add("OTHER", kDouble, 8, 8);
  f.Finish();
  f.Formula(flag, "NAME = \"BOBS\"");
  f.Formula(other, "NAME + 1");
  f.Type(name, "BOBS");
  EXPECT_EQ(f.Number(flag), -1);
  f.Type(name, "IF 2");
  EXPECT_EQ(f.Number(flag), 0);
  EXPECT_EQ(f.Number(other), 0);  // the text does not evaluate, and "F 2" was never read as a slot
}

// The comparison may stand after the slot whatever stands before it.
TEST_F(Calc, TextIsQuotedForAComparisonAfterItsSlot) {
  Form f;
  int name = f.Add("NAME", kString, 5, 5);   // compared as they stand: no padding
  int city = f.Add("CITY", kString, 4, 4);
  int both = f.Add("BOTH", kInteger, 6, 2);
  int five = f.Add("FIVE", kInteger, 6, 2);
  f.Finish();
  f.Formula(both, "NAME = \"SMITH\" AND CITY = \"ROME\"");
  f.Formula(five, "(CITY = \"ROME\") * 5");
  f.Type(name, "SMITH");
  f.Type(city, "ROME");
  EXPECT_EQ(f.Number(both), -1);
  EXPECT_EQ(f.Number(five), -5);
}

TEST_F(Calc, CyclesEnd) {
  Form f;
  int a = f.Add("A", kDouble, 8, 8);
  int b = f.Add("B", kDouble, 8, 8);
  int c = f.Add("C", kDouble, 8, 8);
  f.Finish();
  f.Formula(a, "B + 1");
  f.Formula(b, "A + 1");
  f.Formula(c, "C + A");
  f.Type(a, "5");
  EXPECT_EQ(f.Number(b), 6);
  EXPECT_EQ(f.Number(c), 5);  // C names itself: computed once from A
}

TEST_F(Calc, TargetsOffThePageAreStoredButNotDrawn) {
  Form f;
  int a = f.Add("A", kDouble, 8, 8);
  int b = f.Add("B", kDouble, 8, 8);
  f.Finish();
  f.fld[0].Fields = 1;  // only A is on the page shown
  f.fld.push_back(FieldInfoG{});
  f.form = FormStrArray(4, 3);
  f.form(0, 0) = std::string(16, ' ');
  f.form(1, 0) = std::string(8, ' ');
  f.form(2, 0) = std::string(8, ' ');
  f.Formula(b, "A * 2");
  f.Type(a, "4");
  EXPECT_EQ(f.Number(b), 8);
  EXPECT_TRUE(f.redrawn.empty());
}

// The order of a cascade: every formula that names the changed field, in
// form order, each followed at once by its own cascade; a field already
// being recomputed further up is passed over.
TEST_F(Calc, CascadeOrderOnChainsDiamondsAndCycles) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> fields;  // name, formula ("" for none)
    const char* typed;
    std::vector<int> order;     // elements recomputed, in order
    std::vector<double> values; // every field afterwards
  } cases[] = {
      {"chain", {{"A", ""}, {"B", "A + 1"}, {"C", "B + 1"}, {"D", "C + 1"}, {"E", "D + 1"}}, "A",
       {2, 3, 4, 5}, {1, 2, 3, 4, 5}},
      {"chain laid out backwards", {{"E", "D + 1"}, {"D", "C + 1"}, {"C", "B + 1"}, {"B", "A + 1"}, {"A", ""}},
       "A", {4, 3, 2, 1}, {5, 4, 3, 2, 1}},
      {"diamond", {{"A", ""}, {"B", "A + 1"}, {"C", "A * 2"}, {"D", "B + C"}}, "A", {2, 4, 3, 4}, {1, 2, 2, 4}},
      {"diamond with a shortcut first", {{"D", "A + B + C"}, {"A", ""}, {"B", "A + 1"}, {"C", "A * 2"}}, "A",
       {1, 3, 1, 4, 1}, {5, 1, 2, 2}},
      {"two-cycle and a field naming itself", {{"A", "B + 1"}, {"B", "A + 1"}, {"C", "C + A"}}, "A", {2, 3},
       {1, 2, 1}},
      {"three-cycle entered in the middle", {{"A", "C + 1"}, {"B", "A + 1"}, {"C", "B + 1"}}, "B", {3, 1},
       {3, 1, 2}},
      {"cycle with a tail", {{"A", ""}, {"B", "A + C"}, {"C", "B + 1"}, {"D", "C * 10"}}, "A", {2, 3, 4},
       {1, 1, 2, 20}},
  };
  for (const auto& c : cases) {
    Form f;
    for (auto [name, formula] : c.fields) f.Add(name, kDouble, 8, 8);
    f.Finish();
    for (size_t i = 0; i < c.fields.size(); ++i)
      if (*c.fields[i].second) f.Formula(int(i) + 1, c.fields[i].second);
    int typed = FieldByName(c.typed, f.fld);
    f.Type(typed, "1");
    EXPECT_EQ(f.redrawn, c.order) << c.what;
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(f.Number(int(i) + 1), c.values[i]) << c.what << " " << i + 1;
  }
}

// A formula uses a field when the field's marker stands anywhere in its
// text, inside a literal too: "F", STR$ of the number, a blank.
TEST_F(Calc, MarkersAreFoundAsTheyStandInTheFormulaText) {
  Form f;
  for (int el = 1; el <= 12; ++el) f.Add(("N" + std::to_string(el)).c_str(), kDouble, 8, 8);
  f.Finish();
  const char* raw[] = {"", "F 1 + 1", "F 01 + 1", "1 + F 1", "F 12 + 1", "XF 1 ", "F 1 F 1 ", "F  1 ", "F 1.5 ",
                       "F 6 ", "F-1 ", "F 0 + 2"};
  for (int el = 1; el <= 12; ++el) f.form(el, 2) = raw[el - 1];
  struct Case {
    int changed;
    std::vector<int> order;
  } cases[] = {{1, {2, 6, 10, 7}}, {12, {5}}, {0, {12, 5}}, {-1, {11}}, {6, {10}}, {99, {}}};
  for (const auto& c : cases) {
    f.redrawn.clear();
    FormInfoG frm;
    CalcFields(frm, c.changed, f.form, f.fld);
    EXPECT_EQ(f.redrawn, c.order) << c.changed;
  }
}

// A web in which every field sums all the fields before it has 2^18 paths
// from the first: one change stops after 20,000 recalculations, having done
// them in cascade order.
TEST_F(Calc, AWebOfFormulasStopsAtTheBudgetInCascadeOrder) {
  constexpr int kFields = 20, kBudget = 20000;
  Form f;
  for (int el = 1; el <= kFields; ++el) f.Add(("V" + std::to_string(el)).c_str(), kDouble, 12, 8);
  f.Finish();
  for (int el = 2; el <= kFields; ++el) {
    std::string sum = "V1";
    for (int i = 2; i < el; ++i) sum += " + V" + std::to_string(i);
    f.Formula(el, sum);
  }
  // The same cascade worked out directly.
  std::vector<double> v(kFields + 1, 0);
  v[1] = 1;
  std::vector<int> order;
  std::function<void(int)> cascade = [&](int changed) {
    for (int r = changed + 1; r <= kFields && int(order.size()) < kBudget; ++r) {
      v[size_t(r)] = 0;
      for (int i = 1; i < r; ++i) v[size_t(r)] += v[size_t(i)];
      order.push_back(r);
      cascade(r);
    }
  };
  cascade(1);
  ASSERT_EQ(order.size(), size_t(kBudget));
  f.Type(1, "1");
  EXPECT_EQ(f.redrawn.size(), size_t(kBudget));
  EXPECT_TRUE(f.redrawn == order);
  for (int el = 1; el <= kFields; ++el) EXPECT_EQ(f.Number(el), v[size_t(el)]) << el;
}

// A cascade crosses page headers: the fields of every page are recomputed.
TEST_F(Calc, CascadeReachesTheFieldsOfLaterPages) {
  Form f;
  int a = f.Add("A", kDouble, 8, 8);
  int b = f.Add("B", kDouble, 8, 8);
  FieldInfoG header;  // the second page: two fields
  header.Fields = 2;
  f.fld.push_back(header);
  int c = f.Add("C", kDouble, 8, 8);
  int d = f.Add("D", kDouble, 8, 8);
  f.fld[0].Fields = 2;
  f.Finish();
  f.Formula(b, "D + 1");
  f.Formula(c, "A * 3");
  f.Formula(d, "C + A");
  f.Type(a, "2");
  EXPECT_EQ(f.Number(c), 6);
  EXPECT_EQ(f.Number(d), 8);
  EXPECT_EQ(f.Number(b), 9);
  EXPECT_EQ(f.redrawn, (std::vector<int>{b, b}));  // only the first page is shown
}

// Thousands of chained formulas: the cascade is as long as the chain and
// must not grow the machine's stack with it.
TEST_F(Calc, AFiveThousandLinkChainRecalculates) {
  constexpr int kLinks = 5000;
  Form f;
  for (int el = 1; el <= kLinks; ++el) f.Add(("L" + std::to_string(el)).c_str(), kLongInt, 8, 4);
  f.Finish();
  for (int el = 2; el <= kLinks; ++el) f.form(el, 2) = SlotOf(el - 1) + " + 1";  // as Tokenize writes it
  f.Type(1, "7");
  EXPECT_EQ(f.redrawn.size(), size_t(kLinks - 1));
  EXPECT_EQ(f.Number(kLinks), kLinks + 6);
  EXPECT_EQ(f.Number(kLinks / 2), kLinks / 2 + 6);
}

}  // namespace
