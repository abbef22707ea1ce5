// CODEGEN: the demonstration program, its module list and the form module.
// The texts are built line by line as tables of fixed lines with the form's
// values put in; the files are written under temporary names and take their
// own names only when every one of them is complete, so a failing disk never
// costs the programmer a source that was there before. The module keeps the
// mode of the last Make Demo for the next one.
#include "designer/codegen.h"

#include <algorithm>
#include <cctype>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/filedlgs.h"
#include "designer/formdef.h"
#include "designer/gdialog.h"
#include "designer/getdefs.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "routines/dosfile.h"
#include "routines/strtools.h"

namespace designer {

using formrt::FieldArray;
using formrt::FieldInfoG;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr char kQuote = '"';
const std::string kQuoteChr = "CHR$(34)";

// -1 .FRM mode, 0 module mode (the first time).
int16_t g_mode = 0;

// ---- Number texts ---------------------------------------------------------------------

// A number as the generated text writes it: no blanks.
std::string N(int v) { return routines::TrimBlank(basic::Str(int32_t(v))); }
std::string N(double v) { return routines::TrimBlank(basic::Str(v)); }
// BASIC's number text: a blank before a number of 0 or more.
std::string NumText(int v) { return basic::Str(int32_t(v)); }

// Works on a copy because QuoteBasic overwrites the string it is given.
std::string Quoted(const std::string& text) {
  std::string t = text;
  return QuoteBasic(t);
}

// An index outside the array gives an empty record, so a form without a header record still yields
// a row and column of 0 in the demo.
const FieldInfoG& At(const FieldArray& fld, int i) {
  static const FieldInfoG kNone{};
  return i >= 0 && size_t(i) < fld.size() ? fld[size_t(i)] : kNone;
}
// The formula and help lists may be shorter than the field array; an index beyond their end counts
// as no text.
const std::string& Line(const std::vector<std::string>& v, int i) {
  static const std::string kEmpty;
  return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : kEmpty;
}

// The fields 1 to 200 that exist in the array, placed or not.
int LastScanned(const FieldArray& fld) { return std::min<int>(kMaxFields, int(fld.size()) - 1); }

// The type that decides what the runtime does with a field: a RELATE field
// behaves as the type it holds.
int WorkType(const FieldInfoG& f) { return formrt::EffectiveType(f); }

bool IsMouseType(int t) { return t == formrt::kMouse || t == formrt::kButton; }
bool IsScrollBar(int t) { return t == formrt::kHScroll || t == formrt::kVScroll; }

// What the fields ask of the program and of the module list.
struct FormNeeds {
  bool mouse = false, choice_or_scroll = false, multi = false, list = false, scroll_text = false;
  // Field numbers counted from 1, in ascending order, as they are written into Choice$(0, 0).
  std::vector<int> list_fields;
};

// Looks at the stored type and not at WorkType, so a RELATE field does not count as the type it
// holds.
FormNeeds ScanFields(const FieldArray& fld) {
  FormNeeds n;
  for (int i = 1; i <= LastScanned(fld); ++i) {
    int t = fld[size_t(i)].FType;
    if (IsMouseType(t)) n.mouse = true;
    // A list field sets this flag as well as its own, so DemoModuleList takes in both the list box
    // and the scroll bar module for it.
    if (t == formrt::kList || IsScrollBar(t)) n.choice_or_scroll = true;
    if (t == formrt::kMulti) n.multi = true;
    if (t == formrt::kScroll) n.scroll_text = true;
    if (t == formrt::kList) {
      n.list = true;
      n.list_fields.push_back(i);
    }
  }
  return n;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  // The last line gets its line end too, so the text always closes with CR LF unless there are no
  // lines.
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Lines that assign Text to Target: one when it fits a source line, else
// the first piece and then pieces added on, each line within the limit.
void AssignText(std::vector<std::string>& out, const std::string& indent, const std::string& target,
                const std::string& text) {
  const std::string first = indent + target + " = ", more = first + target + " + ";
  // The quoted length is what counts, because a quote inside the text grows into a whole CHR$(34)
  // expression. An empty text also ends here, as two quote characters.
  if (first.size() + Quoted(text).size() <= kMaxSourceLine) {
    out.push_back(first + Quoted(text));
    return;
  }
  size_t from = 0;
  while (from < text.size()) {
    const std::string& head = from == 0 ? first : more;
    // A piece has at least one character, so the loop moves forward even when indent and target
    // leave hardly any room.
    size_t len = 1;
    // Takes one more character at a time and quotes the trial piece afresh each time, since one
    // character can add far more than one to the line.
    while (from + len < text.size() && head.size() + Quoted(text.substr(from, len + 1)).size() <= kMaxSourceLine)
      ++len;
    // Each piece is quoted on its own and so is a complete string expression. The first line
    // assigns it; the later ones have the form A$ = A$ + piece.
    out.push_back(head + Quoted(text.substr(from, len)));
    from += len;
  }
}

// ---- Names ------------------------------------------------------------------------------

// The words of the language that fit in a DOS name, and the names the
// generated sources use for their own procedures and variables.
const char* const kTakenNames[] = {
    "ABS", "ACCESS", "ALIAS", "AND", "ANY", "APPEND", "AS", "ASC", "ATN", "BASE", "BEEP", "BINARY",
    "BLOAD", "BSAVE", "BYVAL", "CALL", "CALLS", "CASE", "CDBL", "CDECL", "CHAIN", "CHDIR", "CINT",
    "CIRCLE", "CLEAR", "CLNG", "CLOSE", "CLS", "COLOR", "COM", "COMMON", "CONST", "COS", "CSNG",
    "CSRLIN", "CVD", "CVDMBF", "CVI", "CVL", "CVS", "CVSMBF", "DATA", "DECLARE", "DEF", "DEFDBL",
    "DEFINT", "DEFLNG", "DEFSNG", "DEFSTR", "DIM", "DO", "DOUBLE", "DRAW", "ELSE", "ELSEIF", "END",
    "ENDIF", "ENVIRON", "EOF", "EQV", "ERASE", "ERDEV", "ERL", "ERR", "ERROR", "EXIT", "EXP", "FIELD",
    "FILEATTR", "FILES", "FIX", "FOR", "FRE", "FREEFILE", "FUNCTION", "GET", "GOSUB", "GOTO", "IF",
    "IMP", "INP", "INPUT", "INSTR", "INT", "INTEGER", "IOCTL", "IS", "KEY", "KILL", "LBOUND", "LEN",
    "LET", "LINE", "LIST", "LOC", "LOCAL", "LOCATE", "LOCK", "LOF", "LOG", "LONG", "LOOP", "LPOS",
    "LPRINT", "LSET", "MKDIR", "MOD", "NAME", "NEXT", "NOT", "OFF", "ON", "OPEN", "OPTION", "OR", "OUT",
    "OUTPUT", "PAINT", "PALETTE", "PCOPY", "PEEK", "PEN", "PLAY", "PMAP", "POINT", "POKE", "POS",
    "PRESET", "PRINT", "PSET", "PUT", "RANDOM", "READ", "REDIM", "REM", "RESET", "RESTORE", "RESUME",
    "RETURN", "RMDIR", "RND", "RSET", "RUN", "SADD", "SCREEN", "SEEK", "SEG", "SELECT", "SETMEM", "SGN",
    "SHARED", "SHELL", "SIGNAL", "SIN", "SINGLE", "SLEEP", "SOUND", "SPC", "SQR", "STATIC", "STEP",
    "STICK", "STOP", "STRIG", "STRING", "SUB", "SWAP", "SYSTEM", "TAB", "TAN", "THEN", "TIMER", "TO",
    "TROFF", "TRON", "TYPE", "UBOUND", "UEVENT", "UNLOCK", "UNTIL", "USING", "VAL", "VARPTR", "VARSEG",
    "VIEW", "WAIT", "WEND", "WHILE", "WIDTH", "WINDOW", "WRITE", "XOR",
    // the generated sources' own
    "ACTION", "CHOICE", "DOSERROR", "EL", "ERRORMSG", "F", "FD", "FLD", "FORM", "FORMNAME", "FRM",
    "MOTION", "SHOWFORM", "START", "STARTEL", "THERE", "TOKENIZE"};

void RefuseFormName(const std::string& form) {
  // Message lines hold at most 50 characters.
  std::vector<std::string> msg = {"Error", "The form name " + form + " cannot name a BASIC SUB.",
                                  "Save the form under a name of letters and digits",
                                  "that starts with a letter and is no BASIC word,",
                                  "or make the demo with \"Use .FRM file\"."};
  int16_t style = 11;
  (void)MsgBoxG(msg, style);
}

// ---- Dialog -----------------------------------------------------------------------------

DlgItem Button(int row, const std::string& text, int group = 0) {
  return MakeDlgItem(kDlgButton, row, 214, text, 66, Settings()[slot::kButtonHeight], group);
}

// The temporaries of one Make Demo, all written before any is put in place.
struct Output {
  std::vector<routines::TempFile> files;
  // Runs on each way out of MakeDemo, so temporaries are also cleaned up when a later text fails
  // to write.
  ~Output() {
    for (routines::TempFile& f : files) routines::DiscardTemporary(f);
  }
  bool Add(const std::string& name, const std::string& text) {
    // The entry is added before the write, so that a temporary left by a failed write is on the
    // list the destructor goes through.
    files.emplace_back();
    return routines::WriteTemporary(name, routines::TextBody(text), files.back()) == 0;
  }
  bool PutInPlace() {
    // Files are replaced in the order they were added, and the first one that cannot be replaced
    // ends the loop. It must be called only after each Add has succeeded.
    for (routines::TempFile& f : files)
      if (routines::ReplaceByTemporary(f)) return false;
    return true;
  }
};

}  // namespace

void ResetCodegen() { g_mode = 0; }

// ---- QuoteBasic -------------------------------------------------------------------------

std::string QuoteBasic(std::string& Text) {
  // A text of quote characters alone has no literal to carry them.
  if (!Text.empty() && Text.find_first_not_of(kQuote) == std::string::npos) {
    // One CHR$(34) for each character, joined by plus signs: a text of two quotes becomes CHR$(34)
    // + CHR$(34).
    std::string out = kQuoteChr;
    for (size_t i = 1; i < Text.size(); ++i) out += " + " + kQuoteChr;
    return Text = out;
  }
  std::string out;
  // For an empty text this wraps round to a huge value, which does no harm because the loop below
  // then does not run.
  const size_t last = Text.size() - 1;
  for (size_t i = 0; i < Text.size(); ++i) {
    char c = Text[i];
    if (c != kQuote) {
      out += c;
    } else if (i == 0) {
      out += kQuoteChr + " + " + kQuote;          // the quote opens the literal
    } else if (i == last) {
      out += std::string(1, kQuote) + " + " + kQuoteChr;   // the quote closes it
    } else {
      // A quote in the middle closes the literal, adds CHR$(34) and opens a new literal. Two
      // quotes in a row leave an empty literal between them, which is still valid BASIC.
      out += std::string(1, kQuote) + " + " + kQuoteChr + " + " + kQuote;
    }
  }
  // The outer quotes are added only where the loop has not dealt with that end. The text say "hi"
  // gets one in front but none behind and becomes "say " + CHR$(34) + "hi" + CHR$(34). An empty
  // text gets both and becomes "".
  if (Text.empty() || Text.front() != kQuote) out.insert(out.begin(), kQuote);
  if (Text.empty() || Text.back() != kQuote) out += kQuote;
  // The result also replaces the caller's string, so calling this twice on one variable would
  // quote the quoted text again.
  return Text = out;
}

// ---- Names ------------------------------------------------------------------------------

bool IsBasicName(const std::string& Name) {
  // Compared in capitals because BASIC names ignore case and the table holds capitals.
  std::string n = basic::UCase(Name);
  if (n.empty() || !std::isalpha(static_cast<unsigned char>(n[0]))) return false;
  // Letters and digits alone pass, which rules out blanks, periods and underscores. The length is
  // not checked here.
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  if (n.rfind("FN", 0) == 0) return false;   // names of DEF FN functions
  // Whole names are compared, so FORM is refused but FORM1 is accepted.
  for (const char* taken : kTakenNames)
    if (n == taken) return false;
  return true;
}

// ---- The module list ------------------------------------------------------------------

std::vector<std::string> DemoModuleList(const std::string& Demo, const std::string& Form, bool FrmMode,
                                        const FieldArray& Fld, const std::vector<std::string>& Formula) {
  // The positions matter: entries 3 to 8 hold default modules that the steps below replace by
  // index, and entries 6, 10 and 12 are reached by index or by the sort. When a module is added
  // here, the indexes below and the sort's count have to follow.
  std::vector<std::string> m = {Demo + ".BAS", "EDITFORM.BAS", "GDISPLAY.BAS", "NOCALC.BAS",
                                "NOEVAL.BAS",  "NONOTESG.BAS", "NOMULTG.BAS",  "NOSCROLB.BAS",
                                "NOSCROLL.BAS", FrmMode ? "FRMFILE.BAS" : Form + ".BAS", "",
                                "GARRAYSZ.BAS", ""};
  FormNeeds need = ScanFields(Fld);
  if (need.multi) m[5] = "VLEDITS.BAS";
  if (need.list) m[6] = "LISTBOX.BAS";
  if (need.choice_or_scroll) m[7] = "SCROLLB.BAS";
  if (need.scroll_text) m[8] = "SCROLLIN.BAS";
  // A formula in any field brings in VLXCALC. EVALUATE is needed only when the formula belongs to
  // a numeric field, and after that nothing more can change, so the loop ends.
  for (int i = 1; i <= LastScanned(Fld); ++i) {
    if (Line(Formula, i).empty()) continue;
    m[3] = "VLXCALC.BAS";
    int t = WorkType(Fld[size_t(i)]);
    // Relies on the numeric types lying next to each other from kInteger to kMoney. WorkType is
    // used so that a RELATE field holding a number counts as numeric.
    if (t >= formrt::kInteger && t <= formrt::kMoney) {
      m[4] = "EVALUATE.BAS";
      break;
    }
  }
  // The sort starts at entry 1, which leaves the demo program in front: BASIC takes the first name
  // in a .MAK file as the main module.
  routines::StringArraySort(m, 1, 12, 0);
  return m;
}

// ---- The demonstration program ----------------------------------------------------------

std::string DemoProgramText(const std::string& Form, bool FrmMode, const FieldArray& Fld) {
  // The text is gathered in l from top to bottom as the program will read: declarations, arrays
  // and form definition, display, then the editing loop. The flags in need decide which blocks go
  // in, so a declaration and its call must hang on the same flag.
  const auto& s = Settings();
  const bool ega = s[slot::kDisplayCode] == kDisplayEga;
  const FormNeeds need = ScanFields(Fld);
  const std::string q(1, kQuote);
  std::vector<std::string> l = {"DEFINT A-Z", "", "'$INCLUDE: 'FldInfo.bi'", "'$INCLUDE: 'EditForm.BI'", "",
                                "'---- ASM subs"};
  // Declared under the same condition as the calls further down, where the handler is installed
  // before the editing loop and removed after it.
  if (need.mouse) l.push_back("DECLARE SUB DeInstallKeyDown()");
  l.push_back("DECLARE SUB InitMouse(There)");
  if (need.mouse) l.push_back("DECLARE SUB InstallKeyDown()");
  l.insert(l.end(), {"DECLARE SUB ShowCursor ()", "DECLARE SUB HideCursor ()", "DECLARE SUB Motion (Sensitivity)",
                     "", "'---- ASM functions"});
  if (FrmMode)
    l.insert(l.end(), {"DECLARE FUNCTION DOSError% ()", "DECLARE FUNCTION WhichError% ()",
                       "DECLARE FUNCTION ErrorMsg$ (Er)"});
  l.insert(l.end(), {"DECLARE FUNCTION MultMonitor%", "", "'---- BASIC subs",
                     "DECLARE SUB EditFormG (Form$(), Fld() AS FieldInfoG, Frm AS FormInfoG, Action)"});
  // The two modes get the form in different ways: from the .FRM file at run time through
  // GetFldDefG, or by calling the SUB that the form module defines. The block below that
  // dimensions the arrays has to make the same choice.
  if (FrmMode)
    l.insert(l.end(), {"DECLARE SUB GetFldDefG (FormName$, StartEl, Fld() AS ANY, Form$())",
                       "DECLARE FUNCTION NumFieldsG (FormName$)"});
  else
    l.push_back("DECLARE SUB " + Form + " (Fld() AS FieldInfoG, Form$(), Start)");
  l.insert(l.end(), {"DECLARE SUB ShowForm (FormName$, Fld() AS FieldInfoG, Row, Col, VPage, ErrCode)", "",
                     "'$INCLUDE: 'SetUp.BAS'", "", "", "FormName$ = " + q + Form + q, ""});
  if (FrmMode)
    l.insert(l.end(), {"NumFields = NumFieldsG(FormName$)", "", "'---- Define mandatory arrays",
                       "DIM Frm AS FormInfoG                    'See 'EditForm.BI' for more info.",
                       "REDIM Form$(NumFields, 2)               'Holds the data for the form",
                       "REDIM Fld(NumFields) AS FieldInfoG      'Holds information about the form",
                       "REDIM Choice$(0, 0)                     'Used to hold multiple choices", "",
                       "'---- Load the form definitions from disk", "GetFldDefG FormName$, StartEl, Fld(), Form$()",
                       "IF DOSError THEN", "  Print ErrorMsg$(WhichError)", "  END", "END IF"});
  else
    l.insert(l.end(), {"'---- Define mandatory arrays",
                       "DIM Frm AS FormInfoG                    'See 'EditForm.BI' for more info.",
                       "REDIM Form$(0, 0)                       'Holds the data for the form",
                       "REDIM Fld(0) AS FieldInfoG              'Holds information about the form",
                       "REDIM Choice$(0, 0)                     'Used to hold multiple choices",
                       Form + " Fld(), Form$(), Start           'Assign the form definition"});
  l.push_back("");

  if (need.list) {
    std::string numbers;
    // With list fields 3 and 7 this gives "3, 7".
    for (int k : need.list_fields) numbers += (numbers.empty() ? "" : ", ") + N(k);
    // Row 0 of the array names the fields that use the choices; rows 1 to 9 hold sample choices.
    // It is dimensioned again because the earlier REDIM left room for row 0 alone.
    l.push_back("REDIM Choice$(9, 0)");
    // Goes through AssignText because a form with many list fields can make the number list longer
    // than one source line.
    AssignText(l, "", "Choice$(0, 0)", numbers);
    // NumText brings its own leading blank, so the first sample reads "Choice 1 ".
    for (int u = 1; u <= 9; ++u) l.push_back("Choice$(" + N(u) + ", 0) = " + q + "Choice" + NumText(u) + " " + q);
    l.push_back("");
  }

  const FieldInfoG& head = At(Fld, 0);
  // For an EGA form the page argument is 1 and for others 0, and the error text names the matching
  // monitor.
  l.insert(l.end(),
           {"ShowForm FormName$, Fld(), " + N(head.Row) + ", " + N(head.LCol) + "," + NumText(ega ? 1 : 0) +
                ", ErrorCode  'Display the form",
            "SELECT CASE ErrorCode                       'Check for Errors", "  CASE 1",
            "    PRINT " + q + "Sorry, this form requires " + (ega ? "an EGA or VGA monitor." : "a VGA monitor.") + q,
            "    END", "  CASE 2", "    PRINT " + q + "An error occurred trying to load " + Form + ".PCX" + q,
            "    END", "END SELECT", ""});
  // The form was drawn on page 1, so the program copies it to page 0, the one in view. A VGA form
  // was drawn on page 0 and needs no copy.
  if (ega) l.push_back("PCOPY 1, 0");
  l.push_back("");

  if (need.mouse) l.push_back("InstallKeyDown                          'Install the KeyDown TSR");
  // The sensitivity is written with NumText because its leading blank separates the argument from
  // the SUB name: a value of 8 gives Motion 8, while N would give Motion8.
  l.insert(l.end(), {"InitMouse There                         'Initialize the mouse",
                     "ShowCursor                              'Turn on the mouse cursor",
                     "Motion" + NumText(s[slot::kMouseSensitivity]) + "                                'Set the mouse sensitivity",
                     "", "Action = 1", "'---- The following is the form editing loop", "DO",
                     "  EditFormG Form$(), Fld(), Frm, Action"});

  if (need.mouse) {
    l.insert(l.end(), {"", "    SELECT CASE Frm.KeyCode", ""});
    for (int i = 1; i <= LastScanned(Fld); ++i) {
      const FieldInfoG& f = Fld[size_t(i)];
      if (!IsMouseType(f.FType)) continue;
      // The CASE value is the key code the field stores in Value, which EditFormG hands back in
      // Frm.KeyCode.
      l.insert(l.end(), {"      CASE " + N(f.Value) + "     'Key code for " + f.FldName,
                         "        'Your key handling code goes here", ""});
    }
    l.insert(l.end(), {"    END SELECT", ""});
  }
  if (need.choice_or_scroll) {
    // The mouse block already ends with a blank line, so one is added only when that block was
    // left out.
    if (!need.mouse) l.push_back("");
    l.insert(l.end(), {"    SELECT CASE Frm.FldNo", ""});
    for (int k = 1; k <= LastScanned(Fld); ++k) {
      const FieldInfoG& f = Fld[size_t(k)];
      if (!IsScrollBar(f.FType)) continue;
      l.insert(l.end(), {"      CASE " + N(k) + "     'Field number for " + f.FldName,
                         "        'Fld(" + N(k) + ").Value returns the scroll bar setting", ""});
    }
    l.insert(l.end(), {"    END SELECT", ""});
  }
  // The generated loop runs until EditFormG reports key code 27, which is Esc.
  l.insert(l.end(), {"LOOP UNTIL Frm.KeyCode = 27", ""});
  if (need.mouse) l.push_back("DeInstallKeyDown                        'UnInstall the KeyDown TSR");
  return Joined(l);
}

// ---- The form module ----------------------------------------------------------------------

std::string FormModuleText(const std::string& Form, FieldArray& Fld, const std::vector<std::string>& Formula,
                           const std::vector<std::string>& Help) {
  const auto& s = Settings();
  // The header is record 0, so an empty array gets one before the reference to it is taken.
  if (Fld.empty()) Fld.resize(1);
  // The header counts the fields placed one after another from field 1, and
  // their data follow each other in the record, whatever the offsets held.
  FieldInfoG& head = Fld[0];
  // Counting stops at the first field with RCol 0 or after the last one scanned. If fields 1 to 3
  // are placed and 4 is not, n is 3 and a placed field 5 is not written.
  int16_t n = 0;
  // Summed in 32 bits because many long fields can exceed an int16_t; the header then gets the sum
  // limited to that range, 32767 at most.
  int32_t length = 0;
  while (n < LastScanned(Fld) && Fld[size_t(n + 1)].RCol != 0) length += Fld[size_t(++n)].StorLen;
  head.Fields = n;
  head.StorLen = int16_t(std::clamp<int32_t>(length, INT16_MIN, INT16_MAX));
  // Has to run before the lines below are built, since they copy the field records as they stand.
  // The caller's array is changed as well, not just the text.
  RecomputeOffsets(Fld, n);

  // In element 0 the members carry form data: Indexed the cell height, Value the display code, and
  // Fields and StorLen the totals counted above. The generated SUB sets El to Start and raises it
  // before each field, so the first field lands in element Start + 1.
  std::vector<std::string> l = {"DEFINT A-Z", "DECLARE SUB Tokenize (Calc$, Fld() AS ANY)", "",
                                "'$INCLUDE: 'FldInfo.Bi'", "'$INCLUDE: 'Common.Bi'", "", "DEFINT A-Z",
                                "SUB " + Form + " (Fd() AS FieldInfoG, F$(), Start)", "",
                                "  REDIM Fd(" + N(n) + ") AS FieldInfoG     'Array to hold field definitions",
                                "  REDIM F$(" + N(n) + ", 2)               'Array$ to hold responses, help, formulas", "",
                                "  Fd(0).Fields = " + N(n), "  Fd(0).StorLen = " + N(head.StorLen),
                                "  Fd(0).Indexed = " + N(s[slot::kCellHeight]),
                                "  Fd(0).Value = " + N(s[slot::kDisplayCode]), "  Fd(0).Row = " + N(head.Row),
                                "  Fd(0).LCol = " + N(head.LCol), "", "  El = Start", ""};
  for (int i = 1; i <= n; ++i) {
    const FieldInfoG& f = Fld[size_t(i)];
    const int t = f.FType;
    // The element index is the generated variable El and not the number i, so the SUB can place
    // its fields behind those of another form.
    auto put = [&](const char* member, const std::string& value) { l.push_back(std::string("  Fd(El).") + member + " = " + value); };
    auto num = [&](const char* member, int v) { put(member, N(v)); };
    l.push_back("  El = El + 1");
    put("FldName", Quoted(routines::TrimBlank(f.FldName)));
    num("FType", t);
    num("Row", f.Row);
    num("LCol", f.LCol);
    num("RCol", f.RCol);
    num("Protected", f.Protected);
    num("Value", f.Value);
    num("Fields", f.Fields);
    // Relies on the order of the type numbers: kMouse and those above it are left out here, and
    // the scroll bars write Indexed in their own block below.
    if (t < formrt::kMouse && t != formrt::kMulti) num("Indexed", f.Indexed);
    // Zero values can be left out here and for the members below, because REDIM has already set
    // numeric members to 0.
    if (f.StorLen) num("StorLen", f.StorLen);
    if (t == formrt::kRelate) {
      put("RelFile", Quoted(f.RelFile));
      num("RelFld", f.RelFld);
      num("RelHandle", f.RelHandle);
    }
    if (f.Decimals) num("Decimals", f.Decimals);
    if (f.ScratchI) num("ScratchI", f.ScratchI);
    if (f.LowRange != 0) put("LowRange", N(f.LowRange));
    if (f.HiRange != 0) put("HiRange", N(f.HiRange));
    if (t == formrt::kLogic) {
      std::string chars = f.RelFile;
      // Padding to three characters makes the two reads below valid for a short text. The first
      // and third characters are kept, so Y/N is written as "Y N".
      chars.resize(3, ' ');
      put("RelFile", Quoted(std::string(1, chars[0]) + " " + chars[2]));
    }
    if (t == formrt::kMoney) put("ScratchS", Quoted(f.ScratchS));
    if (IsScrollBar(t)) {
      num("RelFld", f.RelFld);
      num("Indexed", f.Indexed);
      num("RelHandle", f.RelHandle);
    }
    if (t == formrt::kScroll || t == formrt::kMouse) num("RelFld", f.RelFld);
    // A formula of blanks counts as none, so it produces neither an assignment nor a Tokenize
    // call.
    std::string formula = routines::TrimBlank(Line(Formula, i));
    if (!formula.empty()) {
      // Column 2 of F$ holds the formula and column 1 the help text. Tokenize follows the complete
      // assignment, which may take several lines when the formula is long.
      AssignText(l, "  ", "F$(El, 2)", formula);
      l.push_back("  Tokenize   F$(El, 2), Fd()");
    }
    if (!Line(Help, i).empty()) AssignText(l, "  ", "F$(El, 1)", Line(Help, i));
    l.push_back("");
  }
  l.push_back("END SUB ");
  return Joined(l);
}

int16_t WriteFormModule(std::string& FormName, FieldArray& Fld, std::vector<std::string>& Formula,
                        std::vector<std::string>& Help) {
  const std::string form = basic::UCase(routines::TrimBlank(FormName));
  // Checked before anything is built or written, because the name becomes both the SUB and the
  // file. A refused name returns -1; a failed write returns the error code from the file routine.
  if (!IsBasicName(form)) {
    RefuseFormName(form);
    return -1;
  }
  // Building the text also updates the header and the offsets in Fld, and these changes stay even
  // if the write below fails.
  std::string text = FormModuleText(form, Fld, Formula, Help);
  if (int16_t err = routines::WriteFileReplacing(form + ".BAS", routines::TextBody(text))) {
    basic::BeepStmt();
    ShowDOSError();
    return err;
  }
  return 0;
}

// ---- Make Demo ---------------------------------------------------------------------------

void MakeDemoDialog(std::string& Name, int16_t& Choice, int16_t& Flag1, int16_t& Flag2) {
  (void)Flag1;
  (void)Flag2;
  const int c = formrt::CellHeight();
  // With 8-row cells the buttons are moved up: OK goes to 7 where a height of 14 gives 24, and
  // Cancel to 28 where it gives 52.
  const bool small = c == 8;
  std::vector<DlgItem> dlg(7);
  // Values are matched to dialog items by index, so val[3] and val[4] are the two options and
  // val[5] is the file name.
  std::vector<std::string> val(7), list(1);
  dlg[0].Text = "Make Demo";
  dlg[1] = Button(c + c / 2 + 3 - (small ? 8 : 0), "OK");
  dlg[2] = Button(3 * c + c / 2 + 3 - (small ? 3 : 0), "Cancel", 100);
  dlg[3] = MakeDlgItem(kDlgOption, 2, 4, "Use .FRM file", 3, 0, 1, 5);
  dlg[4] = MakeDlgItem(kDlgOption, 3, 4, "Use BASIC Module", 3, 0, 1, 4);
  dlg[5] = MakeDlgItem(kDlgTextBox, small ? 7 : 6, 2, "Demonstration File Name:<10", 8);
  dlg[6] = MakeDlgItem(kDlgFrame, 1, 1, "Field definitions", 23, 2);
  // An "O" marks the chosen option. The same mark is read back after the dialog, so the two places
  // must agree.
  val[Choice == -1 ? 3 : 4] = "O";
  val[5] = Name;
  int16_t choice = 1, icon = 0, action = kDlgModal;
  DialogBoxG(choice, dlg, val, list, icon, action);
  // Anything but OK reports mode 2 and leaves Name as it was.
  if (choice != 1) {
    Choice = 2;
    return;
  }
  Choice = val[3] == "O" ? -1 : 0;
  Name = basic::UCase(val[5]);
}

void MakeDemo(std::string& FormName, FieldArray& Fld, std::vector<std::string>& Formula,
              std::vector<std::string>& Help) {
  const std::string form = basic::UCase(routines::TrimBlank(FormName));
  // Four letters plus at most four of the form name keep within the eight of a DOS file name:
  // CUSTOMER gives DEMOCUST.
  std::string demo = "DEMO" + form.substr(0, 4);
  // The dialog works on a copy, so cancelling does not change the mode that is remembered for next
  // time.
  int16_t mode = g_mode;
  for (;;) {
    int16_t unused1 = 0, unused2 = 0;
    MakeDemoDialog(demo, mode, unused1, unused2);
    if (mode == 2) return;
    demo = basic::UCase(routines::TrimBlank(demo));
    // No name, or in module mode the name the form module takes.
    if (demo.empty() || (mode == 0 && demo == form)) {
      basic::BeepStmt();
      // The dialog opens again with the name and mode just entered, since both variables live
      // outside the loop.
      continue;
    }
    // Only module mode turns the form name into a SUB name; with a .FRM file it appears just as a
    // string and may be any file name.
    if (mode == 0 && !IsBasicName(form)) {
      RefuseFormName(form);
      continue;
    }
    break;
  }
  g_mode = mode;
  const bool frm_mode = mode == -1;

  int16_t answer = 0;
  // The question is asked about the program's own .BAS file. Answers 0 and 1 go on; any other ends
  // here, before a temporary is written.
  ConfirmOverwrite(demo + ".BAS", answer);
  if (answer != 0 && answer != 1) return;

  Output out;
  // The && chain stops at the first text that cannot be written. The form module comes last and
  // only in module mode, and building it updates the header and offsets in Fld.
  bool written = out.Add(demo + ".MAK", Joined(DemoModuleList(demo, form, frm_mode, Fld, Formula))) &&
                 out.Add(demo + ".BAS", DemoProgramText(form, frm_mode, Fld)) &&
                 (frm_mode || out.Add(form + ".BAS", FormModuleText(form, Fld, Formula, Help)));
  // Files are put in place only if each one was written. When either step fails the error is
  // shown, and leaving the function lets Output clean up.
  if (!written || !out.PutInPlace()) ShowDOSError();
}

}  // namespace designer
