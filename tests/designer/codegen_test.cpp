// The generated BASIC sources. Golden texts hold the demonstration program,
// its module list and the form module line by line; the string literals are
// run through a real BASIC interpreter; every generated source is checked for
// its structure; and the form module read back gives the same field array
// and the same data record the form runtime packs. Make Demo itself runs
// headless through its dialog on a drive of its own.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "basic/basic.h"
#include "designer/codegen.h"
#include "designer/designer_fixture.h"
#include "designer/fieldattr.h"
#include "designer/formdef.h"
#include "designer/gdialog.h"
#include "designer/mainloop.h"
#include "designer/state.h"
#include "platform/dos_files.h"
#include "routines/dosfile.h"
#include "routines/strtools.h"

namespace {

using namespace designer;
using formrt::FieldArray;
using formrt::FieldInfoG;
namespace slot = formrt::slot;
namespace fs = std::filesystem;

// Lines written one a line here, with CR LF as the files have them.
std::string CrLf(const std::string& text) {
  // Raw string literals carry a bare line feed, so each one is widened to CR LF and other
  // characters are copied: "A\nB" becomes "A\r\nB". A text that already had CR LF would end up
  // with a doubled CR.
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Cuts at CR LF and drops the pair. Blank lines inside the text stay as empty entries, while the
// final CR LF adds none, as the loop ends once from reaches the end. A last line without CR LF is
// still returned, and a lone CR or LF stays in its line, which CheckStructure relies on.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// ---- Fields as field definition leaves them -------------------------------------------

FieldInfoG Field(int type, int row, int lcol, int rcol, const std::string& name, int value = 15) {
  // Builds on BlankFieldInfo, so members not set here keep their blank values. Columns are
  // inclusive: 10 to 19 is a width of 10. The storage length comes from the type and that width,
  // as when the field is defined in the designer.
  FieldInfoG f = BlankFieldInfo();
  f.FType = int16_t(type);
  f.Row = int16_t(row);
  f.LCol = int16_t(lcol);
  f.RCol = int16_t(rcol);
  f.FldName = name;
  // Names are held at a fixed 8 characters, so a short one is padded with blanks and a longer one
  // would be cut.
  f.FldName.resize(8, ' ');
  f.Value = int16_t(value);
  // A RELATE field is sized as a string here. A test that wants it to act as another type sets
  // ScratchI, and where needed StorLen and the range, itself.
  int work = type == formrt::kRelate ? formrt::kString : type;
  f.StorLen = StorageLength(int16_t(work), int16_t(rcol - lcol + 1), int16_t(rcol - lcol + 1), false);
  double lo = 0, hi = 0;
  // The comma joins both assignments under the one if, so a type for which DefaultRange returns
  // false keeps the blank record's limits.
  if (DefaultRange(int16_t(work), lo, hi)) f.LowRange = lo, f.HiRange = hi;
  f.Fields = 1;   // stale: the writer recomputes them
  return f;
}

// A form as the generator takes it: element 0 of fld is the header, whose Fields is the number of
// fields, and the fields follow from 1. Formula and help texts share the field's number as their
// index. With 201 elements there is room for 200 fields, and Add does not check for more.
struct Form {
  FieldArray fld = FieldArray(201, BlankFieldInfo());
  std::vector<std::string> formula = std::vector<std::string>(201), help = std::vector<std::string>(201);
  int Add(const FieldInfoG& f) {
    // Counts the field in the header and returns its number, which callers use directly as the
    // index for its help or formula text.
    int n = ++fld[0].Fields;
    fld[size_t(n)] = f;
    return n;
  }
};

// ---- Golden texts ----------------------------------------------------------------------

const char kFrmDemo[] = R"(DEFINT A-Z

'$INCLUDE: 'FldInfo.bi'
'$INCLUDE: 'EditForm.BI'

'---- ASM subs
DECLARE SUB InitMouse(There)
DECLARE SUB ShowCursor ()
DECLARE SUB HideCursor ()
DECLARE SUB Motion (Sensitivity)

'---- ASM functions
DECLARE FUNCTION DOSError% ()
DECLARE FUNCTION WhichError% ()
DECLARE FUNCTION ErrorMsg$ (Er)
DECLARE FUNCTION MultMonitor%

'---- BASIC subs
DECLARE SUB EditFormG (Form$(), Fld() AS FieldInfoG, Frm AS FormInfoG, Action)
DECLARE SUB GetFldDefG (FormName$, StartEl, Fld() AS ANY, Form$())
DECLARE FUNCTION NumFieldsG (FormName$)
DECLARE SUB ShowForm (FormName$, Fld() AS FieldInfoG, Row, Col, VPage, ErrCode)

'$INCLUDE: 'SetUp.BAS'


FormName$ = "INVOICE"

NumFields = NumFieldsG(FormName$)

'---- Define mandatory arrays
DIM Frm AS FormInfoG                    'See 'EditForm.BI' for more info.
REDIM Form$(NumFields, 2)               'Holds the data for the form
REDIM Fld(NumFields) AS FieldInfoG      'Holds information about the form
REDIM Choice$(0, 0)                     'Used to hold multiple choices

'---- Load the form definitions from disk
GetFldDefG FormName$, StartEl, Fld(), Form$()
IF DOSError THEN
  Print ErrorMsg$(WhichError)
  END
END IF

ShowForm FormName$, Fld(), 0, 0, 0, ErrorCode  'Display the form
SELECT CASE ErrorCode                       'Check for Errors
  CASE 1
    PRINT "Sorry, this form requires a VGA monitor."
    END
  CASE 2
    PRINT "An error occurred trying to load INVOICE.PCX"
    END
END SELECT


InitMouse There                         'Initialize the mouse
ShowCursor                              'Turn on the mouse cursor
Motion 3                                'Set the mouse sensitivity

Action = 1
'---- The following is the form editing loop
DO
  EditFormG Form$(), Fld(), Frm, Action
LOOP UNTIL Frm.KeyCode = 27

)";

// The module list of the one-field form: the program itself, two empty lines, then the library
// modules in alphabetical order. Thirteen entries in all, the empty ones counted. Features the
// form does not use are filled by modules whose names begin with NO, such as NOCALC.BAS where
// there is no formula.
const char kFrmMak[] = R"(DEMOINVO.BAS


EDITFORM.BAS
FRMFILE.BAS
GARRAYSZ.BAS
GDISPLAY.BAS
NOCALC.BAS
NOEVAL.BAS
NOMULTG.BAS
NONOTESG.BAS
NOSCROLB.BAS
NOSCROLL.BAS
)";

// Differs from the .FRM program where the definition comes from: no loading from disk and no DOS
// error functions. The arrays start with a bound of 0 because the SUB named after the form
// dimensions them again to their real size.
const char kModuleDemo[] = R"(DEFINT A-Z

'$INCLUDE: 'FldInfo.bi'
'$INCLUDE: 'EditForm.BI'

'---- ASM subs
DECLARE SUB InitMouse(There)
DECLARE SUB ShowCursor ()
DECLARE SUB HideCursor ()
DECLARE SUB Motion (Sensitivity)

'---- ASM functions
DECLARE FUNCTION MultMonitor%

'---- BASIC subs
DECLARE SUB EditFormG (Form$(), Fld() AS FieldInfoG, Frm AS FormInfoG, Action)
DECLARE SUB ORDERS (Fld() AS FieldInfoG, Form$(), Start)
DECLARE SUB ShowForm (FormName$, Fld() AS FieldInfoG, Row, Col, VPage, ErrCode)

'$INCLUDE: 'SetUp.BAS'


FormName$ = "ORDERS"

'---- Define mandatory arrays
DIM Frm AS FormInfoG                    'See 'EditForm.BI' for more info.
REDIM Form$(0, 0)                       'Holds the data for the form
REDIM Fld(0) AS FieldInfoG              'Holds information about the form
REDIM Choice$(0, 0)                     'Used to hold multiple choices
ORDERS Fld(), Form$(), Start           'Assign the form definition

ShowForm FormName$, Fld(), 0, 0, 0, ErrorCode  'Display the form
SELECT CASE ErrorCode                       'Check for Errors
  CASE 1
    PRINT "Sorry, this form requires a VGA monitor."
    END
  CASE 2
    PRINT "An error occurred trying to load ORDERS.PCX"
    END
END SELECT


InitMouse There                         'Initialize the mouse
ShowCursor                              'Turn on the mouse cursor
Motion 3                                'Set the mouse sensitivity

Action = 1
'---- The following is the form editing loop
DO
  EditFormG Form$(), Fld(), Frm, Action
LOOP UNTIL Frm.KeyCode = 27

)";

const char kModuleMak[] = R"(DEMOORDE.BAS


EDITFORM.BAS
EVALUATE.BAS
GARRAYSZ.BAS
GDISPLAY.BAS
NOMULTG.BAS
NONOTESG.BAS
NOSCROLB.BAS
NOSCROLL.BAS
ORDERS.BAS
VLXCALC.BAS
)";

// Fields is the place of each field in the record, counted from 1: lengths of 10, 1 and 8 give 1,
// 11 and 12, and a total of 19 in the header. PAID has neither help nor formula, so it gets no F$
// line. A formula is tokenized straight after it is assigned.
const char kFormModule[] = R"(DEFINT A-Z
DECLARE SUB Tokenize (Calc$, Fld() AS ANY)

'$INCLUDE: 'FldInfo.Bi'
'$INCLUDE: 'Common.Bi'

DEFINT A-Z
SUB ORDERS (Fd() AS FieldInfoG, F$(), Start)

  REDIM Fd(3) AS FieldInfoG     'Array to hold field definitions
  REDIM F$(3, 2)               'Array$ to hold responses, help, formulas

  Fd(0).Fields = 3
  Fd(0).StorLen = 19
  Fd(0).Indexed = 16
  Fd(0).Value = 8
  Fd(0).Row = 0
  Fd(0).LCol = 0

  El = Start

  El = El + 1
  Fd(El).FldName = "CUSTNO"
  Fd(El).FType = 18
  Fd(El).Row = 3
  Fd(El).LCol = 10
  Fd(El).RCol = 19
  Fd(El).Protected = 0
  Fd(El).Value = 15
  Fd(El).Fields = 1
  Fd(El).Indexed = 0
  Fd(El).StorLen = 10
  Fd(El).RelFile = "CUSTOMER"
  Fd(El).RelFld = 2
  Fd(El).RelHandle = 0
  Fd(El).ScratchI = 1
  F$(El, 1) = "Enter the " + CHR$(34) + "customer" + CHR$(34) + " number"

  El = El + 1
  Fd(El).FldName = "PAID"
  Fd(El).FType = 7
  Fd(El).Row = 4
  Fd(El).LCol = 10
  Fd(El).RCol = 10
  Fd(El).Protected = -1
  Fd(El).Value = 14
  Fd(El).Fields = 11
  Fd(El).Indexed = 0
  Fd(El).StorLen = 1
  Fd(El).RelFile = "Y N"

  El = El + 1
  Fd(El).FldName = "AMOUNT"
  Fd(El).FType = 12
  Fd(El).Row = 5
  Fd(El).LCol = 10
  Fd(El).RCol = 21
  Fd(El).Protected = 0
  Fd(El).Value = 15
  Fd(El).Fields = 12
  Fd(El).Indexed = 0
  Fd(El).StorLen = 8
  Fd(El).Decimals = 2
  Fd(El).LowRange = -1000000
  Fd(El).HiRange = .5
  Fd(El).ScratchS = "DM      "
  F$(El, 2) = "CUSTNO * 2"
  Tokenize   F$(El, 2), Fd()
  F$(El, 1) = CHR$(34) + "Net" + CHR$(34)

END SUB 
)";

// The one-field form of the .FRM-mode golden.
Form OneString() {
  Form f;
  f.Add(Field(formrt::kString, 3, 10, 29, "NAME"));
  return f;
}

// The RELATE, LOGIC and MONEY form of the module-mode golden.
Form Orders() {
  // Three fields chosen for their special members: a related file, the two logic characters, and
  // decimals with a range and a currency text. Quotes in the help texts and blanks around the
  // formula exercise the writing of strings.
  Form f;
  FieldInfoG rel = Field(formrt::kRelate, 3, 10, 19, "CUSTNO");
  rel.RelFile = "CUSTOMER";
  rel.RelFld = 2;
  // ScratchI tells what type a RELATE field behaves as; here it is a plain string.
  rel.ScratchI = formrt::kString;
  // A wrong offset on purpose. The golden module has 1 for this field, so the writer must work it
  // out anew and not copy what it finds.
  rel.Fields = 7;
  // Add runs inside the index and returns the new field's number, so the help text lands beside
  // its field.
  f.help[size_t(f.Add(rel))] = "Enter the \"customer\" number";
  FieldInfoG logic = Field(formrt::kLogic, 4, 10, 10, "PAID", 14);
  // Only two characters of the blank text are overwritten. With the space between them they read
  // "Y N", and the blanks after them do not appear in the golden line.
  logic.RelFile[0] = 'Y';
  logic.RelFile[2] = 'N';
  logic.Protected = -1;
  f.Add(logic);
  FieldInfoG money = Field(formrt::kMoney, 5, 10, 21, "AMOUNT");
  money.Decimals = 2;
  // The range is replaced to fix how numbers are written: a whole number comes out without a
  // decimal point, and 0.5 as .5 without the leading zero, as BASIC prints it.
  money.LowRange = -1000000;
  money.HiRange = 0.5;
  money.ScratchS = "DM      ";
  int m = f.Add(money);
  // The blanks around the formula must be gone in the module, which has "CUSTNO * 2".
  f.formula[size_t(m)] = "  CUSTNO * 2 ";
  f.help[size_t(m)] = "\"Net\"";
  return f;
}

class Codegen : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    // The golden programs contain Motion 3, which follows this setting, so it is fixed here and
    // does not depend on the fixture's starting values.
    S(slot::kMouseSensitivity) = 3;
    S(slot::kCellHeight) = 16;
  }
};

TEST_F(Codegen, FrmModeDemoOfOneStringFieldAndItsModuleList) {
  Form f = OneString();
  EXPECT_EQ(DemoProgramText("INVOICE", true, f.fld), CrLf(kFrmDemo));
  std::vector<std::string> mak = DemoModuleList("DEMOINVO", "INVOICE", true, f.fld, f.formula);
  // The two empty lines count as entries. Stopping here on a wrong size keeps the text comparison
  // below from reporting the same fault less clearly.
  ASSERT_EQ(mak.size(), 13u);
  std::string text;
  for (const std::string& m : mak) text += m + "\n";
  EXPECT_EQ(text, kFrmMak);
}

TEST_F(Codegen, ModuleModeDemoAndFormModuleOfRelateLogicAndMoney) {
  Form f = Orders();
  EXPECT_EQ(DemoProgramText("ORDERS", false, f.fld), CrLf(kModuleDemo));
  std::string mak;
  for (const std::string& m : DemoModuleList("DEMOORDE", "ORDERS", false, f.fld, f.formula)) mak += m + "\n";
  EXPECT_EQ(mak, kModuleMak);
  // The form arrives with a header count of 0 though three fields are placed. The writer has to
  // find them itself and store count, record length and offsets back into the array it was given,
  // which the checks after it read.
  f.fld[0].Fields = 0;   // the writer counts the placed fields itself
  EXPECT_EQ(FormModuleText("ORDERS", f.fld, f.formula, f.help), CrLf(kFormModule));
  EXPECT_EQ(f.fld[0].Fields, 3);
  EXPECT_EQ(f.fld[0].StorLen, 19);
  EXPECT_EQ(f.fld[2].Fields, 11) << "offsets recomputed in the form itself";
}

// The lines a variant adds, as a run of consecutive lines of the text.
bool HasRun(const std::string& text, const std::string& run) { return text.find(CrLf(run)) != std::string::npos; }

TEST_F(Codegen, FormulasBringInTheCalculatorAndTheEvaluatorOnlyForNumbers) {
  struct Case {
    int type;
    const char* calc;
    const char* eval;
  } cases[] = {
      {formrt::kDouble, "VLXCALC.BAS", "EVALUATE.BAS"},
      {formrt::kUSDate, "VLXCALC.BAS", "NOEVAL.BAS"},
      {formrt::kString, "VLXCALC.BAS", "NOEVAL.BAS"},
      {formrt::kMoney, "VLXCALC.BAS", "EVALUATE.BAS"},
  };
  // The calculator comes in for a formula on a field of any of these types, the evaluator only
  // where the result is a number. A date or string field with a formula therefore still lists
  // NOEVAL.BAS.
  for (const Case& c : cases) {
    Form f = OneString();
    int n = f.Add(Field(c.type, 5, 10, 20, "RESULT"));
    f.formula[size_t(n)] = "NAME";
    std::vector<std::string> mak = DemoModuleList("DEMOINVO", "INVOICE", true, f.fld, f.formula);
    // A set makes the membership checks simple, but it loses the order, so the sorting is checked
    // on the list itself.
    std::set<std::string> has(mak.begin(), mak.end());
    EXPECT_TRUE(has.count(c.calc) && !has.count("NOCALC.BAS")) << c.type;
    EXPECT_TRUE(has.count(c.eval)) << c.type;
    // The first entry is the program and stands outside the order. The two empty lines after it
    // sort before any name, so they need no exception.
    EXPECT_TRUE(std::is_sorted(mak.begin() + 1, mak.end())) << c.type;
  }
  // A RELATE field that behaves as a number needs the evaluator as well.
  Form f = OneString();
  FieldInfoG rel = Field(formrt::kRelate, 5, 10, 20, "LINKED");
  // By its own type the field is no number; it is ScratchI that makes the formula numeric here.
  rel.ScratchI = formrt::kDouble;
  f.formula[size_t(f.Add(rel))] = "1 + 1";
  std::vector<std::string> mak = DemoModuleList("DEMOINVO", "INVOICE", true, f.fld, f.formula);
  EXPECT_NE(std::find(mak.begin(), mak.end(), "EVALUATE.BAS"), mak.end());
  // The program itself is the same with or without formulas.
  EXPECT_EQ(DemoProgramText("INVOICE", true, f.fld), CrLf(kFrmDemo));
}

TEST_F(Codegen, AListFieldAddsTheSampleChoicesAndAnEmptyFieldSelect) {
  Form f = OneString();
  // NAME is field 1, so the two lists are fields 2 and 3. That is the "2, 3" expected in
  // Choice$(0, 0), where the numbers of the list fields are kept.
  f.Add(Field(formrt::kList, 5, 10, 20, "COLOUR"));
  f.Add(Field(formrt::kList, 6, 10, 20, "SIZE"));
  std::string text = DemoProgramText("INVOICE", true, f.fld);
  // The sample choices have to come after the form is loaded and before it is shown. The match
  // covers the lines on both sides, so it fixes the place as well as the text.
  EXPECT_TRUE(HasRun(text, R"(REDIM Choice$(0, 0)                     'Used to hold multiple choices

'---- Load the form definitions from disk
GetFldDefG FormName$, StartEl, Fld(), Form$()
IF DOSError THEN
  Print ErrorMsg$(WhichError)
  END
END IF

REDIM Choice$(9, 0)
Choice$(0, 0) = "2, 3"
Choice$(1, 0) = "Choice 1 "
Choice$(2, 0) = "Choice 2 "
Choice$(3, 0) = "Choice 3 "
Choice$(4, 0) = "Choice 4 "
Choice$(5, 0) = "Choice 5 "
Choice$(6, 0) = "Choice 6 "
Choice$(7, 0) = "Choice 7 "
Choice$(8, 0) = "Choice 8 "
Choice$(9, 0) = "Choice 9 "

ShowForm FormName$, Fld(), 0, 0, 0, ErrorCode  'Display the form
)")) << text;
  // List fields alone bring in SELECT CASE Frm.FldNo without any CASE in it. The key code block is
  // missing, since the form has no button or mouse region.
  EXPECT_TRUE(HasRun(text, R"(  EditFormG Form$(), Fld(), Frm, Action

    SELECT CASE Frm.FldNo

    END SELECT

LOOP UNTIL Frm.KeyCode = 27
)")) << text;
  EXPECT_EQ(text.find("InstallKeyDown"), std::string::npos) << "no mouse regions, no keyboard hook";
  std::vector<std::string> mak = DemoModuleList("DEMOINVO", "INVOICE", true, f.fld, f.formula);
  std::set<std::string> has(mak.begin(), mak.end());
  EXPECT_TRUE(has.count("LISTBOX.BAS") && has.count("SCROLLB.BAS"));
  EXPECT_FALSE(has.count("NOMULTG.BAS") || has.count("NOSCROLB.BAS"));
}

TEST_F(Codegen, PushButtonsMouseRegionsAndScrollBarsAddTheirCasesAndTheHook) {
  Form f = OneString();
  // The last argument is the field's Value, which for buttons and mouse regions is the key code
  // they send. It comes back as CASE 13 here and as CASE -59 for the region below.
  FieldInfoG ok = Field(formrt::kButton, 100, 20, 80, "OK", 13);
  ok.ScratchI = 120;
  f.Add(ok);
  FieldInfoG region = Field(formrt::kMouse, 130, 20, 80, "HELPKEY", -59);
  region.ScratchI = 150;
  f.Add(region);
  FieldInfoG bar = Field(formrt::kHScroll, 200, 20, 200, "VOLUME", 0);
  bar.ScratchI = 216;
  f.Add(bar);
  // With the EGA display code the form is loaded into page 1 and then copied to page 0, so the
  // program gets a 1 in ShowForm, PCOPY 1, 0 and its own wording for an unsuitable monitor.
  S(slot::kDisplayCode) = kDisplayEga;
  // The header's Row and LCol are where the form is placed; they become the 28 and 5 in the
  // ShowForm call.
  f.fld[0].Row = 28;
  f.fld[0].LCol = 5;
  std::string text = DemoProgramText("INVOICE", true, f.fld);
  EXPECT_TRUE(HasRun(text, R"('---- ASM subs
DECLARE SUB DeInstallKeyDown()
DECLARE SUB InitMouse(There)
DECLARE SUB InstallKeyDown()
DECLARE SUB ShowCursor ()
)")) << text;
  EXPECT_TRUE(HasRun(text, R"(ShowForm FormName$, Fld(), 28, 5, 1, ErrorCode  'Display the form
SELECT CASE ErrorCode                       'Check for Errors
  CASE 1
    PRINT "Sorry, this form requires an EGA or VGA monitor."
)")) << text;
  EXPECT_TRUE(HasRun(text, R"(END SELECT

PCOPY 1, 0

InstallKeyDown                          'Install the KeyDown TSR
InitMouse There                         'Initialize the mouse
)")) << text;
  // Buttons and regions are told apart by key code, a scroll bar by its field number, 4 here as
  // the fourth field added. The names keep their 8 characters in the comments, so the blanks after
  // OK belong to the expected text.
  EXPECT_TRUE(HasRun(text, R"(  EditFormG Form$(), Fld(), Frm, Action

    SELECT CASE Frm.KeyCode

      CASE 13     'Key code for OK      
        'Your key handling code goes here

      CASE -59     'Key code for HELPKEY 
        'Your key handling code goes here

    END SELECT

    SELECT CASE Frm.FldNo

      CASE 4     'Field number for VOLUME  
        'Fld(4).Value returns the scroll bar setting

    END SELECT

LOOP UNTIL Frm.KeyCode = 27

DeInstallKeyDown                        'UnInstall the KeyDown TSR
)")) << text;
  // The scroll bar needs SCROLLB.BAS, but without a list field NOMULTG.BAS stays.
  std::vector<std::string> mak = DemoModuleList("DEMOINVO", "INVOICE", true, f.fld, f.formula);
  std::set<std::string> has(mak.begin(), mak.end());
  EXPECT_TRUE(has.count("SCROLLB.BAS") && has.count("NOMULTG.BAS"));
}

// ---- QuoteBasic -------------------------------------------------------------------------

struct QuoteCase {
  const char* text;
  const char* basic;
};
// Each quote becomes CHR$(34), joined to the pieces around it. Two quotes side by side between
// other text leave an empty literal between them, as in a\"\"b, whereas a text of nothing but
// quotes gets no empty literals. An empty text must still give a pair of quotes, or the assignment
// would have no right side.
const QuoteCase kQuoteCases[] = {
    {"Plain text", "\"Plain text\""},
    {"", "\"\""},
    {"say \"hi\" now", "\"say \" + CHR$(34) + \"hi\" + CHR$(34) + \" now\""},
    {"\"starts", "CHR$(34) + \"starts\""},
    {"ends\"", "\"ends\" + CHR$(34)"},
    {"\"both\"", "CHR$(34) + \"both\" + CHR$(34)"},
    {"a\"\"b", "\"a\" + CHR$(34) + \"\" + CHR$(34) + \"b\""},
    {"\"", "CHR$(34)"},
    {"\"\"", "CHR$(34) + CHR$(34)"},
    {"\"\"\"", "CHR$(34) + CHR$(34) + CHR$(34)"},
    {"it's: a, b; 'c' REM", "\"it's: a, b; 'c' REM\""},
};

TEST(QuoteBasic, Table) {
  for (const QuoteCase& c : kQuoteCases) {
    // QuoteBasic writes its result back into the argument, so each text is copied into a string of
    // its own. The copy is checked as well as the return value.
    std::string text = c.text;
    EXPECT_EQ(QuoteBasic(text), c.basic) << c.text;
    EXPECT_EQ(text, c.basic) << "the argument becomes the expression";
  }
}

// Runs a BASIC program in the interpreter and gives its output.
std::string RunBasic(const std::string& program) {
  // Writes the program to a file in the test's temporary directory and returns what the
  // interpreter prints, error messages included. When the command cannot be started the result is
  // empty, and the caller's search then fails.
  fs::path dir = fs::path(::testing::TempDir()) / "codegen-basic";
  fs::create_directories(dir);
  fs::path src = dir / "quote.bas";
  // The stream is a temporary that ends with this statement, so the file is flushed and closed
  // before the interpreter opens it.
  std::ofstream(src, std::ios::binary) << program;
  // Input comes from /dev/null, so an interpreter that falls back to its prompt after an error
  // meets the end of input and does not wait for a key.
  std::string cmd = "cd '" + dir.string() + "' && bwbasic quote.bas </dev/null 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(QuoteBasic, LiteralsEvaluateToTheirTextInBasic) {
  // Without the interpreter the test fails with a hint and is not skipped, so a missing tool
  // cannot pass for a good result.
  ASSERT_EQ(system("command -v bwbasic >/dev/null"), 0) << "bwbasic is installed by tools/setup.sh --test";
  std::string program;
  for (const QuoteCase& c : kQuoteCases) {
    std::string text = c.text;
    program += "A$ = " + QuoteBasic(text) + "\n";
    // The angle brackets mark both ends of the text. They make an empty string visible as <> and
    // show up any lost or added blank.
    program += "PRINT \"<\" + A$ + \">\"\n";
  }
  program += "SYSTEM\n";
  std::string out = RunBasic(program);
  // Each search starts behind the previous match, so the texts have to appear in the order of the
  // table. A greeting the interpreter prints first is passed over.
  size_t from = 0;
  for (const QuoteCase& c : kQuoteCases) {
    std::string want = std::string("<") + c.text + ">\n";
    size_t at = out.find(want, from);
    ASSERT_NE(at, std::string::npos) << c.text << "\n" << out;
    from = at + want.size();
  }
}

// ---- Reading a form module back ---------------------------------------------------------

// The value of a string expression of literals and CHR$(34) joined by " + ".
bool EvalString(const std::string& expr, std::string& value) {
  // Reads one term per round, either CHR$(34) or a quoted literal, and between terms demands
  // exactly " + ". For "a" + CHR$(34) the index goes from 0 to 3, 6 and 14, which is the end. An
  // empty expression, an unclosed literal or a trailing " + " gives false, and value may then hold
  // the part read so far.
  value.clear();
  size_t i = 0;
  for (;;) {
    if (expr.compare(i, 8, "CHR$(34)") == 0) {
      value += '"';
      i += 8;
    } else if (i < expr.size() && expr[i] == '"') {
      size_t end = expr.find('"', i + 1);
      if (end == std::string::npos) return false;
      value += expr.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      return false;
    }
    if (i == expr.size()) return true;
    if (expr.compare(i, 3, " + ") != 0) return false;
    i += 3;
  }
}

// The field array, help and formula texts the module's SUB builds with
// Start 0; false when a line is not of the forms the writer uses.
bool ReadModule(const std::string& text, FieldArray& fld, std::map<int, std::string>& help,
                std::map<int, std::string>& formula, std::string& why) {
  // Acts out the module's assignments without BASIC. El starts at 0 and goes up by one with each
  // "El = El + 1", so every Fd(El) line goes to the field last begun. Lines that set neither Fd
  // nor F$, such as DECLARE and REDIM, change nothing.
  int el = -1;
  for (const std::string& line : SplitLines(text)) {
    if (line == "  El = Start") el = 0;
    else if (line == "  El = El + 1") ++el;
    size_t eq = line.find(" = ");
    // Gives the member's name between the prefix and the " = ", or an empty string for any other
    // line: "  Fd(El).Row = 3" gives Row.
    auto member_of = [&](const std::string& prefix) { return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size(), eq - prefix.size()) : std::string(); };
    std::string rhs = eq == std::string::npos ? "" : line.substr(eq + 3);
    int target = -1;
    std::string member = member_of("  Fd(El).");
    if (!member.empty()) target = el;
    else if (!(member = member_of("  Fd(0).")).empty()) target = 0;
    if (target >= 0) {
      // The array grows as elements turn up, starting with the header. Its final size thus shows
      // how many fields the module really defines, which the caller compares with the form.
      if (size_t(target) >= fld.size()) fld.resize(size_t(target) + 1, BlankFieldInfo());
      FieldInfoG& f = fld[size_t(target)];
      std::string s;
      // The tables point into f, and resizing the array can move its elements, so they are built
      // afresh for each line and not kept.
      std::map<std::string, int16_t*> ints = {
          {"Fields", &f.Fields},     {"Row", &f.Row},         {"LCol", &f.LCol},         {"RCol", &f.RCol},
          {"StorLen", &f.StorLen},   {"FType", &f.FType},     {"RelFld", &f.RelFld},     {"Indexed", &f.Indexed},
          {"Decimals", &f.Decimals}, {"RelHandle", &f.RelHandle}, {"Protected", &f.Protected},
          {"ScratchI", &f.ScratchI}, {"Value", &f.Value}};
      std::map<std::string, std::string*> strs = {{"RelFile", &f.RelFile}, {"FldName", &f.FldName}, {"ScratchS", &f.ScratchS}};
      if (ints.count(member)) {
        *ints[member] = int16_t(std::stoi(rhs));
      } else if (member == "LowRange" || member == "HiRange") {
        std::string n = rhs;
        // BASIC writes a double's exponent with D, which std::stod does not take as one: 1D+15 has
        // to become 1E+15 or it would be read as 1.
        for (char& c : n) if (c == 'D') c = 'E';
        (member == "LowRange" ? f.LowRange : f.HiRange) = std::stod(n);
      } else if (strs.count(member) && EvalString(rhs, s)) {
        // The module's texts have lost their trailing blanks; they are padded back to 8
        // characters, the width the Field helper gives a name.
        s.resize(8, ' ');
        *strs[member] = s;
      } else {
        // An unknown member or a text that EvalString cannot read ends the reading. The line goes
        // back in why, so the failure names what was not understood.
        why = line;
        return false;
      }
      continue;
    }
    for (auto [prefix, into] : {std::pair{"  F$(El, 1) = ", &help}, std::pair{"  F$(El, 2) = ", &formula}}) {
      // A long text is carried on by lines that add to themselves, as in F$(El, 1) = F$(El, 1) +
      // "more". The 9 characters from position 2 are that F$(El, 1), so more is the full start of
      // such a line. Those lines append, while a line with the plain prefix sets the text.
      std::string p = prefix, more = p + p.substr(2, 9) + " + ";
      std::string s;
      if (line.rfind(more, 0) == 0 && EvalString(line.substr(more.size()), s)) (*into)[el] += s;
      else if (line.rfind(p, 0) == 0 && EvalString(line.substr(p.size()), s)) (*into)[el] = s;
    }
  }
  return true;
}

// Bytes of a record TYPE: its members added up.
int TypeBytes(const std::string& decl) {
  // Adds up every line that contains " AS ", after cutting off a BASIC comment. STRING * 8 counts
  // 8, INTEGER 2, LONG and SINGLE 4, DOUBLE 8. A type it does not know adds 1000, so the sum goes
  // wrong visibly and nothing is left out unnoticed.
  int total = 0;
  for (const std::string& line : SplitLines(decl)) {
    size_t as = line.find(" AS ");
    if (as == std::string::npos) continue;
    std::string t = line.substr(as + 4);
    t = routines::TrimBlank(t.substr(0, t.find('\'')));
    if (t.rfind("STRING *", 0) == 0) total += std::stoi(t.substr(8));
    else total += t == "INTEGER" ? 2 : t == "LONG" || t == "SINGLE" ? 4 : t == "DOUBLE" ? 8 : 1000;
  }
  return total;
}

// A form with a field of nearly every type, all offsets stale.
Form EveryType() {
  // One field per type, each on its own row and named after it, so F9 is field 9. Field leaves
  // every offset at 1, so the writer has to lay out the whole record.
  Form f;
  const int types[] = {formrt::kString, formrt::kUCase,  formrt::kNumeric, formrt::kMulti,  formrt::kScroll,
                       formrt::kLogic,  formrt::kInteger, formrt::kLongInt, formrt::kSingle, formrt::kDouble,
                       formrt::kMoney,  formrt::kUSDate, formrt::kPhone,   formrt::kZip,    formrt::kSoSec,
                       formrt::kList,   formrt::kMouse,  formrt::kButton,  formrt::kHScroll, formrt::kVScroll};
  int row = 1;
  for (int t : types) {
    // The widths fit the formatted samples the packing test puts in: (555) 123-4567 takes 14
    // columns, a date 10, a zip code 10 and 123-45-6789 takes 11.
    int width = t == formrt::kUSDate ? 10 : t == formrt::kPhone ? 14 : t == formrt::kZip ? 10 : t == formrt::kSoSec ? 11 : 6;
    if (t == formrt::kLogic) width = 1;
    FieldInfoG fi = Field(t, row, 10, 10 + width - 1, "F" + std::to_string(row));
    ++row;
    if (t == formrt::kLogic) fi.RelFile = std::string("T F     ");
    if (t == formrt::kMouse) {
      fi.LowRange = -1;   // a check box: one byte in the record
      fi.StorLen = 1;
    }
    // row has already moved on by one here, so the multi field on row 4 gets 5 + 2 = 7.
    if (t == formrt::kMulti) fi.ScratchI = int16_t(row + 2);
    if (t == formrt::kScroll) fi.ScratchI = 1, fi.Decimals = 1;
    f.Add(fi);
  }
  FieldInfoG rel = Field(formrt::kRelate, row, 10, 11, "LINK");
  // Field has sized this RELATE as a string, so the length and range of a two-byte integer are set
  // by hand to agree with ScratchI.
  rel.ScratchI = formrt::kInteger;
  rel.StorLen = 2;
  rel.LowRange = -32767, rel.HiRange = 32767;
  f.Add(rel);
  // 300 letters and 41 quotes. Each quote takes 11 characters as " + CHR$(34)", so the expression
  // alone is 302 + 41 * 11 = 753 characters long and must be split.
  f.help[3] = std::string(300, 'h') + "\"" + std::string(40, '"');   // longer than a source line
  f.formula[8] = "F9 + 1";
  return f;
}

TEST_F(Codegen, TheModuleBuildsTheFieldsAndTheRecordTheRuntimePacks) {
  Form f = EveryType();
  // Taken before the module is written, since the writer stores its own count into the header.
  const int n = f.fld[0].Fields;
  std::string text = FormModuleText("EVERY", f.fld, f.formula, f.help);
  FieldArray back;
  std::map<int, std::string> help, formula;
  std::string why;
  ASSERT_TRUE(ReadModule(text, back, help, formula, why)) << why;
  ASSERT_EQ(back.size(), size_t(n + 1));
  EXPECT_EQ(back[0].Fields, n);
  EXPECT_EQ(help[3], f.help[3]) << "a long help text split over lines comes back whole";
  EXPECT_EQ(formula[8], "F9 + 1");

  // The members the module writes for each type are the ones the runtime reads.
  for (int i = 1; i <= n; ++i) {
    const FieldInfoG& a = f.fld[size_t(i)];
    const FieldInfoG& b = back[size_t(i)];
    EXPECT_EQ(b.FType, a.FType) << i;
    EXPECT_EQ(b.Fields, a.Fields) << i;
    EXPECT_EQ(b.StorLen, a.StorLen) << i;
    // BASIC's number text keeps 15 digits of a double.
    EXPECT_NEAR(b.LowRange, a.LowRange, std::abs(a.LowRange) * 1e-14) << i;
    EXPECT_NEAR(b.HiRange, a.HiRange, std::abs(a.HiRange) * 1e-14) << i;
    EXPECT_EQ(b.Decimals, a.Decimals) << i;
    EXPECT_EQ(b.ScratchI, a.ScratchI) << i;
    EXPECT_EQ(routines::TrimBlank(b.FldName), routines::TrimBlank(a.FldName)) << i;
  }

  // The record length adds up three ways: the module's header, the record
  // TYPE of the .BI, and the record the runtime packs.
  int sum = 0;
  // The writer has put its recomputed lengths back into f, so the sum is taken from the form
  // itself and not from the text read back.
  for (int i = 1; i <= n; ++i) sum += f.fld[size_t(i)].StorLen;
  EXPECT_EQ(back[0].StorLen, sum);
  EXPECT_EQ(TypeBytes(RecordDeclaration("EVERY", back, n)), back[0].StorLen);

  formrt::FormStrArray form(n + 1, 3);
  // The record lives in element 0,0 and has to have its full length before any field is packed, as
  // SaveField puts each field into its place within it.
  form(0, 0) = std::string(size_t(back[0].StorLen), ' ');
  // Types with a fixed format need a text in that format. The others get "v" and their number, so
  // that neighbours hold different bytes and an overlap shows.
  const std::map<int, std::string> sample = {
      {formrt::kInteger, "12"},         {formrt::kLongInt, "70000"},     {formrt::kSingle, "1.5"},
      {formrt::kDouble, "2.25"},        {formrt::kMoney, "9"},           {formrt::kUSDate, "03-04-1990"},
      {formrt::kPhone, "(555) 123-4567"}, {formrt::kZip, "12345-6789"}, {formrt::kSoSec, "123-45-6789"},
      {formrt::kLogic, "T"},            {formrt::kMouse, "X"},           {formrt::kRelate, "7"}};
  std::vector<std::string> shown(size_t(n + 1));
  for (int i = 1; i <= n; ++i) {
    const FieldInfoG& b = back[size_t(i)];
    auto s = sample.find(b.FType);
    std::string t = s != sample.end() ? s->second : "v" + std::to_string(i);
    // A scrolling field can store more than it shows, so its text is as long as its storage and
    // not as its columns.
    int width = b.FType == formrt::kScroll ? b.StorLen : b.RCol - b.LCol + 1;
    // Types from kHScroll upwards get blanks only, since their setting is in Value and not in a
    // text.
    if (b.FType >= formrt::kHScroll) width = 6, t = "";
    t.resize(size_t(std::max(width, 0)), ' ');
    form(i, 0) = t;
    int err = 0;
    formrt::SaveField(i, form, back, err);
    EXPECT_EQ(err, 0) << i;
    // Kept after SaveField and not before, so the later comparison allows for any change packing
    // makes to the shown text.
    shown[size_t(i)] = form(i, 0);
  }
  EXPECT_EQ(form(0, 0).size(), size_t(back[0].StorLen)) << "the packing stays inside the record";
  int first = 0, last = 0;
  // Reads the fields back out of the packed record. If two offsets overlapped, the later field
  // would have written over bytes of the earlier one and its text would no longer match.
  formrt::UnpackFields(first, last, form, back);
  for (int i = 1; i <= n; ++i) {
    int t = back[size_t(i)].FType;
    if (t == formrt::kMulti || t == formrt::kButton) continue;
    EXPECT_EQ(form(i, 0), shown[size_t(i)]) << "field " << i << " overlaps another";
  }
}

// ---- Structure --------------------------------------------------------------------------

// Every line ends CR LF and fits BASIC's line; SUB, FUNCTION and TYPE blocks
// are closed and not nested; every include names a file the suite ships or
// one of names.
void CheckStructure(const std::string& what, const std::string& text, const std::set<std::string>& names) {
  SCOPED_TRACE(what);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Holds the kind of block that is open, or nothing. An opening line needs it empty and an END
  // line needs its own kind, so one string is enough to catch nesting, a wrong END and a block
  // left open.
  std::string open;
  for (const std::string& line : SplitLines(text)) {
    // The split was at CR LF, so a CR or LF still inside a line is a stray one.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_LE(line.size(), kMaxSourceLine) << line;
    // Trimmed and in capitals, so indentation, letter case and the blank after END SUB make no
    // difference. DECLARE SUB lines do not begin with SUB and so open nothing.
    std::string u = basic::UCase(routines::TrimBlank(line));
    for (const char* block : {"SUB", "FUNCTION", "TYPE"}) {
      std::string b = block;
      if (u.rfind(b + " ", 0) == 0) {
        EXPECT_EQ(open, "") << "opened inside " << open << ": " << line;
        open = b;
      } else if (u == "END " + b) {
        EXPECT_EQ(open, b) << line;
        open.clear();
      }
    }
    size_t inc = line.find("'$INCLUDE: '");
    if (inc != std::string::npos) {
      // The 12 characters skipped are '$INCLUDE: ' with both its quotes; the name runs up to the
      // next quote. It is compared in capitals because the sources write FldInfo.bi as well as
      // FldInfo.Bi.
      std::string file = line.substr(inc + 12);
      file = basic::UCase(file.substr(0, file.find('\'')));
      EXPECT_TRUE(names.count(file)) << "includes " << file;
    }
  }
  EXPECT_EQ(open, "") << "left open";
}

std::set<std::string> Shipped() {
  // Names are stored in capitals, the form in which CheckStructure looks them up.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(VLX_PROGRAM_ASSETS)) names.insert(basic::UCase(e.path().filename().string()));
  return names;
}

std::string ReadHost(const fs::path& p) {
  // Opened as binary so that CR LF arrives unchanged. A file that does not exist reads as an empty
  // string, which then fails the comparison with the expected text.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(Codegen, EveryGeneratedSourceIsWellFormedAndIncludesWhatTheSuiteShips) {
  const std::set<std::string> shipped = Shipped();
  std::vector<std::pair<std::string, Form>> forms = {{"one", OneString()}, {"orders", Orders()}, {"every", EveryType()}};
  // The form is bound by reference, so writing the module updates the header and offsets in place.
  // The record declaration after it therefore works from the recomputed values.
  for (auto& [what, f] : forms) {
    for (int16_t display : {kDisplayVga, kDisplayEga}) {
      S(slot::kDisplayCode) = display;
      CheckStructure(what + " .FRM demo", DemoProgramText("FORM1", true, f.fld), shipped);
      CheckStructure(what + " module demo", DemoProgramText("FORM1", false, f.fld), shipped);
    }
    CheckStructure(what + " module", FormModuleText("FORM1", f.fld, f.formula, f.help), shipped);
    CheckStructure(what + " .BI", RecordDeclaration("FORM1", f.fld, f.fld[0].Fields), shipped);
  }
  // The shipped include files hold the records at the runtime's sizes.
  for (const char* inc : {"FldInfo.BI", "EditForm.BI", "Common.BI", "SetUp.BAS"})
    CheckStructure(inc, ReadHost(fs::path(VLX_PROGRAM_ASSETS) / inc), shipped);
  EXPECT_EQ(TypeBytes(ReadHost(fs::path(VLX_PROGRAM_ASSETS) / "FldInfo.BI")), int(formrt::kFieldInfoSize));
  EXPECT_EQ(TypeBytes(ReadHost(fs::path(VLX_PROGRAM_ASSETS) / "EditForm.BI")), int(formrt::kFormInfoSize));
  // 200 list fields: the list of their numbers is split over lines.
  Form many;
  // 25 rows in 8 blocks of columns, the last field on row 25 in columns 57 to 62. Written out as
  // "1, 2" and so on to 200, the field numbers take 492 digits and 199 separators of two
  // characters, 890 in all, far more than one line should hold.
  for (int i = 0; i < 200; ++i) many.Add(Field(formrt::kList, 1 + i % 25, 1 + 8 * (i / 25), 6 + 8 * (i / 25), "L"));
  CheckStructure("200 lists", DemoProgramText("MANY", true, many.fld), shipped);
}

TEST(CodegenNames, FormNamesThatCannotNameASub) {
  // A name that merely begins with a BASIC word, like printer, is fine. The bad ones are empty,
  // start with a digit, hold a character a BASIC name cannot have, are a BASIC word in either
  // letter case, start with FN, or clash with a name the generated program uses itself, such as
  // SHOWFORM.
  for (const char* good : {"ORDERS", "FORM1", "A", "INVOICE9", "printer"}) EXPECT_TRUE(IsBasicName(good)) << good;
  for (const char* bad : {"", "1STFORM", "MY-FORM", "MY_FORM", "PRINT", "name", "FNTAX", "SHOWFORM", "FORM", "A$"})
    EXPECT_FALSE(IsBasicName(bad)) << bad;
}

// ---- Make Demo through its dialog -------------------------------------------------------

class MakeDemoRun : public Codegen {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/codegen-XXXXXX";
    // mkdtemp fills in the six X characters in place, so the path has to be a writable array and
    // not a string constant.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The generator remembers the last mode between runs, so it is reset here and a test does not
    // depend on those before it.
    ResetCodegen();
  }
  void TearDown() override {
    std::error_code ec;
    // The form with an error code does not throw, so a failed clean-up does not upset the test's
    // own result.
    fs::remove_all(root_, ec);
  }
  void Configure(pc::Config& c) override { c.drives['C'] = root_.string(); }
  void Begin(const std::string& script) {
    Start(pc::Adapter::Vga, true, script);
    // Set after Start, as the machine and its settings begin anew there, and set again on each
    // Begin for the same reason.
    S(slot::kMouseSensitivity) = 3;
    S(slot::kCellHeight) = 16;
    // The sources go to the current directory, so it must be the root of the drive for Files and
    // Bytes to find them.
    routines::ChangeDirectory("\\");
  }
  std::string Bytes(const std::string& rel) { return ReadHost(root_ / rel); }
  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path root_;
};

TEST_F(MakeDemoRun, FrmModeWritesTheProgramAndTheListAndRemembersTheMode) {
  Begin("press Alt+F\npress Enter\n");
  Form f = OneString();
  std::string name = "invoice";
  MakeDemo(name, f.fld, f.formula, f.help);
  // The file name is DEMO and the first four letters of the form's name, in capitals: invoice
  // gives DEMOINVO. The program inside has INVOICE too, although the name was passed in small
  // letters.
  EXPECT_EQ(Bytes("DEMOINVO.BAS"), CrLf(kFrmDemo));
  EXPECT_EQ(Bytes("DEMOINVO.MAK"), CrLf(kFrmMak));
  EXPECT_EQ(Files(), (std::set<std::string>{"DEMOINVO.BAS", "DEMOINVO.MAK"}));

  // The next run proposes .FRM mode again; an existing demo is only
  // replaced after the question, and "No" keeps it.
  std::ofstream(root_ / "DEMOINVO.BAS", std::ios::binary) << "mine";
  Begin("press Enter\nwait 9\npress N\n");
  MakeDemo(name, f.fld, f.formula, f.help);
  EXPECT_EQ(Bytes("DEMOINVO.BAS"), "mine");
  Begin("press Enter\nwait 9\npress Enter\n");
  MakeDemo(name, f.fld, f.formula, f.help);
  EXPECT_EQ(Bytes("DEMOINVO.BAS"), CrLf(kFrmDemo));
}

TEST_F(MakeDemoRun, ModuleModeWritesTheFormModuleAndRefusesTheFormsOwnName) {
  // Module mode the first time; the form's own name is refused with a beep
  // and the dialog comes again, where a name of one's own is taken.
  Begin("press Alt+D\ntype \"orders\"\npress Enter\nwait 9\npress Alt+D\ntype \"demoorde\"\npress Enter\n");
  Form f = Orders();
  std::string name = "Orders";
  // Counted after Begin, so the beep looked for below can only come from the dialog.
  size_t tones = Tones();
  MakeDemo(name, f.fld, f.formula, f.help);
  EXPECT_GT(Tones(), tones);
  EXPECT_EQ(Bytes("DEMOORDE.BAS"), CrLf(kModuleDemo));
  EXPECT_EQ(Bytes("DEMOORDE.MAK"), CrLf(kModuleMak));
  EXPECT_EQ(Bytes("ORDERS.BAS"), CrLf(kFormModule));
  // The program, its list and the form module; a file under the refused name's first attempt would
  // have to be one of these.
  EXPECT_EQ(Files().size(), 3u);
}

TEST_F(MakeDemoRun, CancelWritesNothing) {
  // Both ways out of the dialog have to leave the drive empty, each tried with a fresh start.
  for (const char* leave : {"Esc", "Alt+C"}) {
    Begin(std::string("press ") + leave + "\n");
    Form f = OneString();
    std::string name = "INVOICE";
    MakeDemo(name, f.fld, f.formula, f.help);
    EXPECT_TRUE(Files().empty()) << leave;
  }
}

TEST_F(MakeDemoRun, AFormNameBasicCannotTakeIsRefusedWithAMessage) {
  Begin("press Enter\nwait 9\nshot codegen-badname\npress Enter\nwait 9\npress Esc\n");
  Form f = OneString();
  std::string name = "MY-FORM";
  MakeDemo(name, f.fld, f.formula, f.help);
  EXPECT_TRUE(Files().empty());
  pc::RawDump d;
  ASSERT_TRUE(pc::ReadRawDump(::testing::TempDir() + "codegen-badname.raw", d));
  screentext::Planes shown = screentext::FromDump(d);
  // The message's line on the screen is not fixed, so each pixel row is tried as the top of a
  // 16-line row of text until the words are found.
  bool found = false;
  for (int y = 0; y + 16 <= 480 && !found; ++y)
    found = screentext::TextAt(shown, y, 1, 80, 0, 16).find("cannot name a BASIC SUB") != std::string::npos;
  EXPECT_TRUE(found);

  // File > Save's form module is refused the same way, and writes nothing.
  Begin("press Enter\n");
  // The name is refused with -1, which a caller can tell from a failed write: that returns a
  // number above 0.
  EXPECT_EQ(WriteFormModule(name, f.fld, f.formula, f.help), -1);
  EXPECT_TRUE(Files().empty());
}

TEST_F(MakeDemoRun, AFailedWriteShowsTheErrorAndKeepsTheOldSources) {
  for (const char* file : {"DEMOORDE.BAS", "DEMOORDE.MAK", "ORDERS.BAS"})
    std::ofstream(root_ / file, std::ios::binary) << "old " << file;
  Begin("press Enter\nwait 9\npress Enter\nwait 9\nshot codegen-full\npress Enter\n");
  pc::dos::SetDriveRoom('C', 1500);   // room for the list and part of the program
  // The script answers the dialog, then the question about replacing the demo, waits for the error
  // and takes a picture of it. The room is limited only after Begin, on the machine that will do
  // the writing.
  Form f = Orders();
  std::string name = "ORDERS";
  MakeDemo(name, f.fld, f.formula, f.help);
  for (const char* file : {"DEMOORDE.BAS", "DEMOORDE.MAK", "ORDERS.BAS"})
    EXPECT_EQ(Bytes(file), std::string("old ") + file);
  // Three old files and still three: whatever was written before the disk filled up is gone again,
  // and even the list, which had room, has not replaced the old one.
  EXPECT_EQ(Files().size(), 3u) << "no temporary file is left behind";
  pc::RawDump d;
  ASSERT_TRUE(pc::ReadRawDump(::testing::TempDir() + "codegen-full.raw", d));
  screentext::Planes shown = screentext::FromDump(d);
  bool found = false;
  for (int y = 0; y + 16 <= 480 && !found; ++y)
    found = screentext::TextAt(shown, y, 1, 80, 0, 16).find("Disk is full") != std::string::npos;
  EXPECT_TRUE(found);

  // The form module alone: a beep, the error, the old module in place.
  Begin("press Enter\n");
  // 100 bytes are too few for the module, so the write fails part of the way and the old file has
  // to survive it.
  pc::dos::SetDriveRoom('C', 100);
  size_t tones = Tones();
  EXPECT_GT(WriteFormModule(name, f.fld, f.formula, f.help), 0);
  EXPECT_GT(Tones(), tones);
  EXPECT_EQ(Bytes("ORDERS.BAS"), "old ORDERS.BAS");
}

TEST_F(MakeDemoRun, ComposeMakeDemoRunsOnTheScreensForm) {
  Begin("press Alt+F\npress Enter\n");
  Form f = OneString();
  // The menu command takes no form as an argument; it works on the designer's own globals. They
  // are filled after Begin and before RunCommand, and the result must equal that of a direct call
  // to MakeDemo.
  designer::Fld = f.fld;
  designer::FormulaStr = f.formula;
  designer::HelpStr = f.help;
  designer::ScreenNameStr = "INVOICE";
  EXPECT_TRUE(RunCommand(4, 6));
  EXPECT_EQ(Bytes("DEMOINVO.BAS"), CrLf(kFrmDemo));
  EXPECT_EQ(Bytes("DEMOINVO.MAK"), CrLf(kFrmMak));
}

}  // namespace
