// The field listing as the printer receives it: the capture file of LPT1
// against a listing written out here column by column, the key that stops
// it, a printer that is not ready, and the line cutting of long texts.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "basic/basic.h"
#include "designer/designer_fixture.h"
#include "designer/fieldlist.h"
#include "platform/printer.h"
#include "routines/numfmt.h"

namespace {

using namespace designer;
using namespace formrt;
namespace slot = formrt::slot;
namespace fs = std::filesystem;

// A break character stays on the line it ends, and a blank at the cut is dropped. At width 6 the
// star of PRICE*QTY+TAX is the sixth character and stays; QTY+ stands alone because QTY+TAX would
// be seven.
TEST(WrapText, CutsAfterBreaksAlwaysMovesOnAndNeverOverfills) {
  struct Case {
    const char* text;
    int16_t width;
    std::vector<std::string> lines;   // elements 1 to 4
  } cases[] = {
      {"A + B", 10, {"A + B", "", "", ""}},
      {"AAAA BBBB CCCC", 6, {"AAAA", "BBBB", "CCCC", ""}},
      {"PRICE*QTY+TAX", 6, {"PRICE*", "QTY+", "TAX", ""}},
      // No break at all: cut at the width.
      {"ABCDEFGHIJKLMN", 5, {"ABCDE", "FGHIJ", "KLMN", ""}},
      // A run of breaks past the width: cut at the last break within it.
      {"AB +++++ CD", 4, {"AB +", "++++", "CD", ""}},
      // More text than lines: the last element is the last one filled.
      {"A B C D E F", 2, {"A", "B", "C", "D"}},
      {"", 5, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    // Element 0 lies before the start index 1, so the comparison begins at the second element.
    std::vector<std::string> lines(5);
    WrapText(c.text, lines, 1, c.width);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines) << c.text;
    for (const std::string& l : lines) EXPECT_LE(l.size(), size_t(c.width)) << c.text;
  }
  std::vector<std::string> lines(3, "keep");
  WrapText("ABC", lines, 1, 0);
  EXPECT_EQ(lines[1], "keep") << "no width, no line";
}

// Element 0 of fld_ carries the totals, Fields as the number of fields and StorLen as the record
// length. The fields follow from element 1, and formula_ and help_ use the same numbers.
class FieldListing : public DesignerTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fieldlist-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Configure builds the capture path from dir_, so the directory is made before the base class
    // sets up.
    DesignerTest::SetUp();
    // The slot counts ports from 1, the platform from 0: port 1 is lpt[0].
    S(slot::kPrinterPort) = 1;
    fld_.assign(201, FieldInfoG{});
    formula_.assign(201, "");
    help_.assign(201, "");
  }
  void TearDown() override {
    pc::ClosePrinters();
    fs::remove_all(dir_);
  }
  void Configure(pc::Config& c) override { c.lpt[0] = (dir_ / "LPT1.PRN").string(); }
  std::string Printed() {
    // Closing first completes the capture file. Binary mode keeps the CR LF pairs and the form
    // feed as they are, and a file that was never made reads as an empty string.
    pc::ClosePrinters();
    std::ifstream in(dir_ / "LPT1.PRN", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Appends a field and keeps the totals in element 0 in step. The name may have at most eight
  // characters, since the padding length is an unsigned subtraction.
  FieldInfoG& Add(int16_t type, const char* name, int16_t row, int16_t lcol, int16_t rcol, int16_t len) {
    FieldInfoG& f = fld_[size_t(++fld_[0].Fields)];
    f.FType = type;
    f.FldName = std::string(name) + std::string(8 - std::strlen(name), ' ');
    f.Row = row;
    f.LCol = lcol;
    f.RCol = rcol;
    f.StorLen = len;
    f.Fields = 999;   // a stale offset: the listing counts its own
    fld_[0].StorLen = int16_t(fld_[0].StorLen + len);
    return f;
  }
  static std::string Pad(std::string s) {
    s.resize(79, ' ');
    return s;
  }
  // Lays text over the padded line from column col, counted from 1, so nothing behind it shifts.
  // Text running past column 79 would lengthen the line.
  static std::string Put(std::string line, int col, const std::string& text) {
    line = Pad(line);
    line.replace(size_t(col - 1), text.size(), text);
    return line;
  }
  fs::path dir_;
  FieldArray fld_;
  std::vector<std::string> formula_, help_;
};

TEST_F(FieldListing, TheCaptureEqualsTheListingColumnForColumn) {
  const std::string kFormula =
      "SUBTOTAL + (TAXRATE * SUBTOTAL) / 100 - DISCOUNT + SHIPPING * WEIGHT + HANDLING - REBATE + INSURANCE";
  ASSERT_EQ(kFormula.size(), 100u);
  FieldInfoG* f = &Add(kMulti, "NOTES", 3, 10, 49, 200);
  f->ScratchI = 7;
  f = &Add(kRelate, "CUSTREL", 4, 10, 19, 8);
  f->ScratchI = kDouble;
  f->Decimals = 2;
  f->RelFile = "CUST    ";
  f->RelFld = 3;
  f->Indexed = 1;
  f->LowRange = 1.5;
  f->HiRange = 99.25;
  const int16_t from = routines::DateToDays("01-01-1990"), to = routines::DateToDays("12-31-2000");
  f = &Add(kUSDate, "BIRTH", 5, 10, 19, 2);
  f->LowRange = from;
  f->HiRange = to + 0.75;   // the whole day counts
  f->Protected = -1;
  // The low limit reads the same with day or month first; the high one, 31-12-2000 here against
  // 12-31-2000 for BIRTH, tells the two date types apart.
  f = &Add(kEDate, "EDATE", 6, 10, 19, 2);
  f->LowRange = from;
  f->HiRange = to;
  Add(kString, "TOTAL", 7, 10, 29, 20);
  formula_[5] = kFormula;
  help_[5] = "Sum of the order";
  // For a scroll bar RelFld and Indexed are printed as large and small change, so Field# stays
  // blank and Ndex shows two stars. The length 101 counts both end columns, 100 and 200.
  f = &Add(kHScroll, "SLIDER", 200, 100, 200, 2);
  f->ScratchI = 215;
  f->HiRange = 100;
  f->RelFld = 10;
  f->Indexed = 2;
  f = &Add(kButton, "OKBTN", 300, 400, 460, 2);
  f->Value = 13;
  f = &Add(kScroll, "SCROLLER", 9, 10, 39, 80);
  f->Decimals = 3;
  // These 37 fields of 5 bytes add 185 to the 316 above, which gives the record length 501 and
  // fills a second page.
  for (int k = 9; k <= 45; ++k) Add(kString, ("F" + std::to_string(k)).c_str(), int16_t(k + 2), 10, 14, 5);

  auto golden = [&](const std::string& date, const std::string& time) {
    std::vector<std::string> g;
    auto header = [&](int page) {
      g.push_back(Pad(""));
      g.push_back(Put("FORM1: 45 fields, record length = 501", 72, "PAGE: " + std::to_string(page)));
      g.push_back(Put(date + ", " + time, 55, std::string(15, '-')));
      g.push_back(Put("", 56, "Related/Choice"));
      g.push_back(Pad("Fld Offset   Name      Type    FldLen  RecLen Located   File   Field# Ndex Prot"));
      g.push_back(Pad("=== ====== ======== ========== ======= ====== ======= ======== ====== ==== ===="));
    };
    const std::string sep = "--- ------ -------- ---------- ------- ------ ------- -------- ------ ---- ----";
    header(1);
    // Offsets start at 1 and grow by the stored lengths: 1, 201, 209, 211, 213. The 999 that Add
    // leaves in Fields must not show up here.
    g.push_back("  1      1 NOTES    Notes       40x5+     200   3, 10                  No   No ");
    g.push_back("  2    201 CUSTREL  Relational   10.2       8   4, 10 CUST         3   Yes  No ");
    g.push_back(Pad("Range: 1.5 to 99.25"));
    // A separator follows a field that printed a range, formula or help line; the others run
    // straight into the next field.
    g.push_back(sep);
    g.push_back("  3    209 BIRTH    US Date      10         2   5, 10                  No   Yes");
    g.push_back(Pad("Range: 01-01-1990 to 12-31-2000"));
    g.push_back(sep);
    g.push_back("  4    211 EDATE    Euro. Date   10         2   6, 10                  No   No ");
    g.push_back(Pad("Range: 01-01-1990 to 31-12-2000"));
    g.push_back(sep);
    g.push_back("  5    213 TOTAL    String$      20        20   7, 10                  No   No ");
    // The formula is cut at the blank after WEIGHT, its 69th character. The remaining 31 go on the
    // next line, indented by nine blanks, the length of the label.
    g.push_back(Pad("FORMULA: SUBTOTAL + (TAXRATE * SUBTOTAL) / 100 - DISCOUNT + SHIPPING * WEIGHT"));
    g.push_back(Pad("         + HANDLING - REBATE + INSURANCE"));
    g.push_back(Pad("HELP:    Sum of the order"));
    g.push_back(sep);
    g.push_back("  6    233 SLIDER   HScrollbar  101         2 200,100                  **   No ");
    g.push_back(Pad("Range: 0 to 100          Large change = 10, Small change = 2"));
    g.push_back(sep);
    g.push_back("  7    235 OKBTN    Button  13   61         2 300,400                  No   No ");
    g.push_back("  8    237 SCROLLER Scroll$  3   30        80   9, 10                  No   No ");
    for (int k = 9; k <= 45; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, "%3d  %5d %-8s %-10s  %3d    %6d %3d,%3d%18s%-3s  %-3s", k, 317 + (k - 9) * 5,
                    ("F" + std::to_string(k)).c_str(), "String$", 5, 5, k + 2, 10, "", "No", "No");
      g.push_back(line);
      // Page 1 ends after its 56th line, at this field, and runs out blank.
      if (g.size() == 56) {
        while (g.size() < 66) g.push_back(Pad(""));
        header(2);
      }
    }
    std::string bytes;
    for (const std::string& l : g) bytes += l + "\r\n";
    return bytes + "\f";
  };

  const std::string date = basic::Date(), time = basic::Time();
  PrintFldDefs("FORM1", fld_, formula_, help_);
  const std::string printed = Printed();
  std::string want = golden(date, time);
  if (printed != want) want = golden(basic::Date(), basic::Time());   // the clock's second went over
  EXPECT_EQ(printed, want);
}

TEST_F(FieldListing, AFormWithoutFieldsIsItsHeaderAndAFormFeed) {
  PrintFldDefs("EMPTY", fld_, formula_, help_);
  const std::string printed = Printed();
  // Checked first because substr and back below need these bytes. Six lines of 79 columns plus CR
  // LF and one form feed make 487.
  ASSERT_GT(printed.size(), 81u * 6);
  EXPECT_EQ(printed.substr(0, 81), Pad("") + "\r\n");
  EXPECT_EQ(printed.substr(81, 28), "EMPTY: 0 fields, record leng");
  EXPECT_EQ(printed.size(), 81u * 6 + 1);
  EXPECT_EQ(printed.back(), '\f');
}

TEST_F(FieldListing, AWaitingKeyEndsTheListingWithAFormFeed) {
  for (int k = 0; k < 30; ++k) Add(kString, "F", 1, 1, 5, 5);
  Press("A");
  PrintFldDefs("FORM1", fld_, formula_, help_);
  // The key is noticed before the first header line goes out, so not even that is printed.
  EXPECT_EQ(Printed(), "\f");
  EXPECT_EQ(routines::PeekKey(), 0) << "the key is taken";
}

TEST_F(FieldListing, CancelAtPrinterNotReadyEndsTheListing) {
  Start(pc::Adapter::Vga, true, "wait 9\nshot fieldlist-printer-error\npress Esc\nwait 9\n");
  S(slot::kPrinterPort) = 1;
  for (int k = 0; k < 30; ++k) Add(kString, "F", 1, 1, 5, 5);
  // A header line takes 81 bytes, so the printer fails 19 bytes into the second one. No closing
  // form feed follows the cancel.
  pc::SetPrinterState(0, pc::PrinterState::FailAfter, 100);
  ASSERT_TRUE(RunTool([&] { PrintFldDefs("FORM1", fld_, formula_, help_); }));
  EXPECT_EQ(Printed().size(), 100u) << "what went out before the fault, and nothing after Cancel";
}

}  // namespace
