// The field listing. Lines are built in a fixed 79-column buffer and sent
// with CR LF through the BIOS printer service; the page breaks only at a
// field boundary, so that a field's range, formula and help stay with it.
#include "designer/fieldlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/gdialog.h"
#include "formrt/settings.h"
#include "routines/numfmt.h"
#include "routines/prtscrn.h"

namespace designer {

using formrt::FieldInfoG;
using formrt::Settings;
namespace slot = formrt::slot;
using namespace formrt;  // the field type names

namespace {

constexpr int kLineWidth = 79;
constexpr int kPageLines = 66;
constexpr int kBreakAfter = 56;
constexpr int kWrapLines = 10;
constexpr int16_t kWrapWidth = 69;
constexpr int kTextCol = 10;
constexpr char kFormFeed = 12;
constexpr const char* kBreakChars = " +-*/\\)";

const char* const kTypeNames[24] = {
    "",           "String$",    "Proper Name", "UCase$",    "Numeric$",   "Notes",
    "Scroll$",    "Logical",    "Integer%",    "Long Int.", "Single!",    "Double#",
    "$Money",     "US Date",    "Euro. Date",  "Phone",     "Zip Code",   "Social Sec",
    "Relational", "Choice Ar.", "Mouse",       "Button",    "HScrollbar", "VScrollbar"};

struct Listing {
  int16_t port = 1;
  int page = 1;
  int lines = 0;        // lines of the current page so far
  bool ended = false;   // a key, or Cancel at a printer error
  std::string form;
  const FieldArray* fld = nullptr;
};

std::string Blank() { return std::string(kLineWidth, ' '); }

// LSET: the text from column 1, the rest of the buffer blank.
void SetLeft(std::string& buf, const std::string& text) {
  buf = Blank();
  basic::MidAssign(buf, 1, text);
}
void At(std::string& buf, int col, const std::string& text) { basic::MidAssign(buf, col, text); }

std::string Using(int32_t n, const char* mask) { return routines::FormatUsing(basic::Str(n), mask); }
std::string Bare(double v) { return basic::LTrim(basic::Str(v)); }
std::string Bare(int16_t v) { return basic::LTrim(basic::Str(v)); }

// The day number of a date limit; a limit beyond the day numbers gives the
// date routine's own "%" text rather than a wrapped day.
int16_t DayOf(double limit) {
  double d = std::floor(limit);
  if (!(d >= -32768.0)) d = -32768.0;
  if (d > 32767.0) d = 32767.0;
  return int16_t(d);
}

// Sends Text, asking "Printer Not Ready" while the printer refuses it; Ok
// sends what did not go out, Cancel ends the listing.
bool Send(Listing& L, std::string text) {
  for (;;) {
    int32_t result = 0;
    routines::PrinterSendStr(L.port, text, result);
    if (result == -1) return true;
    std::vector<std::string> msg = {"Printer Error", "Printer Not Ready"};
    int16_t style = 12;
    if (MsgBoxG(msg, style) != 1) {
      L.ended = true;
      return false;
    }
    text.erase(0, size_t(std::clamp<int32_t>(result, 0, int32_t(text.size()))));
  }
}

// A key waiting ends the listing with a form feed.
bool KeyStops(Listing& L) {
  if (basic::Inkey().empty()) return false;
  Send(L, std::string(1, kFormFeed));
  L.ended = true;
  return true;
}

void Header(Listing& L);

void PrintLine(Listing& L, const std::string& buf, bool break_allowed) {
  if (L.ended || KeyStops(L)) return;
  if (!Send(L, buf + "\r\n")) return;
  ++L.lines;
  if (L.lines >= kBreakAfter && break_allowed) {
    const std::string blank = Blank() + "\r\n";
    while (L.lines < kPageLines && !L.ended) {
      if (KeyStops(L) || !Send(L, blank)) return;
      ++L.lines;
    }
    ++L.page;
    Header(L);
  }
}

void Header(Listing& L) {
  L.lines = 0;
  const FieldInfoG& head = (*L.fld)[0];
  std::string buf = Blank();
  PrintLine(L, buf, false);
  SetLeft(buf, L.form + ":" + basic::Str(head.Fields) + " fields, record length =" + basic::Str(head.StorLen));
  At(buf, 72, "PAGE:" + basic::Str(int16_t(L.page)));
  PrintLine(L, buf, false);
  SetLeft(buf, basic::Date() + ", " + basic::Time());
  At(buf, 55, std::string(15, '-'));
  PrintLine(L, buf, false);
  SetLeft(buf, "");
  At(buf, 56, "Related/Choice");
  PrintLine(L, buf, false);
  SetLeft(buf, "Fld Offset   Name      Type    FldLen  RecLen Located   File   Field# Ndex Prot");
  PrintLine(L, buf, false);
  SetLeft(buf, "=== ====== ======== ========== ======= ====== ======= ======== ====== ==== ====");
  PrintLine(L, buf, false);
}

std::string FieldLine(const FieldInfoG& f, int fld_no, int32_t offset) {
  std::string buf = Blank();
  const int type = f.FType;
  const int as = EffectiveType(f);
  At(buf, 1, Using(fld_no, "###"));
  At(buf, 6, Using(offset, "#####"));
  At(buf, 12, f.FldName.substr(0, 8));
  At(buf, 21, type >= 1 && type <= 23 ? kTypeNames[type] : "");
  if (type == kMouse || type == kButton || type == kScroll) {
    const std::string n = Bare(type == kScroll ? f.Decimals : f.Value);
    At(buf, std::max<int>(21, 31 - int(n.size())), n);
  }
  const int32_t width = int32_t(f.RCol) - f.LCol + 1;
  if (type == kMulti) {
    At(buf, 32, Using(width, "###") + "x" + Bare(int16_t(f.ScratchI - f.Row + 1)) + "+");
  } else {
    At(buf, 33, Using(width, "###"));
  }
  if (as == kSingle || as == kDouble || as == kMoney) At(buf, 36, "." + Bare(f.Decimals));
  At(buf, 40, Using(f.StorLen, "######"));
  At(buf, 47, Using(f.Row, "###") + ",");
  At(buf, 51, Using(f.LCol, "###"));
  if (type == kRelate) {
    At(buf, 55, f.RelFile.substr(0, 8));
    At(buf, 66, Using(f.RelFld, "###"));
  }
  At(buf, 72, type == kHScroll || type == kVScroll ? "**" : f.Indexed ? "Yes" : "No");
  At(buf, 77, f.Protected ? "Yes" : "No");
  return buf;
}

// "Range: ..." for the types that have limits, else "".
std::string RangeText(const FieldInfoG& f) {
  switch (EffectiveType(f)) {
    case kInteger: case kLongInt: case kSingle: case kDouble: case kMoney:
      return "Range: " + Bare(f.LowRange) + " to " + Bare(f.HiRange);
    case kHScroll: case kVScroll: {
      std::string buf = Blank();
      At(buf, 1, "Range: " + Bare(f.LowRange) + " to " + Bare(f.HiRange));
      At(buf, 26, "Large change =" + basic::Str(f.RelFld) + ", Small change =" + basic::Str(f.Indexed));
      return buf;
    }
    case kUSDate:
      return "Range: " + routines::DaysToDate(DayOf(f.LowRange)) + " to " + routines::DaysToDate(DayOf(f.HiRange));
    case kEDate:
      return "Range: " + routines::DaysToDateDMY(DayOf(f.LowRange)) + " to " +
             routines::DaysToDateDMY(DayOf(f.HiRange));
    default:
      return "";
  }
}

// "FORMULA:" or "HELP:" before the first wrapped line of Text.
void PrintWrapped(Listing& L, const char* label, const std::string& text) {
  std::vector<std::string> lines(kWrapLines + 1);
  WrapText(text, lines, 1, kWrapWidth);
  std::string buf;
  for (int k = 1; k <= kWrapLines; ++k) {
    if (k > 1 && lines[size_t(k)].empty()) continue;
    SetLeft(buf, k == 1 ? label : "");
    At(buf, kTextCol, lines[size_t(k)]);
    PrintLine(L, buf, false);
  }
}

const std::string& TextOf(const std::vector<std::string>& texts, int k) {
  static const std::string kNone;
  return k >= 0 && size_t(k) < texts.size() ? texts[size_t(k)] : kNone;
}

bool IsBreak(char c) { return std::strchr(kBreakChars, c) != nullptr && c != '\0'; }

}  // namespace

void WrapText(const std::string& Text, std::vector<std::string>& Lines, const int16_t& First,
              const int16_t& Width) {
  if (Width < 1 || First < 0) return;
  const int len = int(Text.size());
  // Positions count from 1, as the cut rule is written.
  auto at = [&](int pos) { return Text[size_t(pos - 1)]; };
  int p = 1;
  size_t line = size_t(First);
  while (p <= len && line < Lines.size()) {
    int e = p + Width - 1;
    std::string piece;
    if (e >= len) {
      piece = Text.substr(size_t(p - 1));
      e = len;
    } else {
      int cut = e;
      while (cut < len && IsBreak(at(cut))) ++cut;
      while (cut >= p && !IsBreak(at(cut))) --cut;
      // No break in reach: the line is cut at its width, so every line moves
      // on. Breaks running past the width would overfill it: it is cut at the
      // last break within the width instead.
      if (cut < p) cut = e;
      piece = basic::RTrim(Text.substr(size_t(p - 1), size_t(cut - p + 1)));
      if (int(piece.size()) > Width) {
        cut = e;
        while (cut >= p && !IsBreak(at(cut))) --cut;
        if (cut < p) cut = e;
        piece = basic::RTrim(Text.substr(size_t(p - 1), size_t(cut - p + 1)));
      }
      e = cut;
    }
    Lines[line++] = basic::RTrim(piece);
    p = e + 1;
  }
}

void PrintFldDefs(const std::string& FormName, const formrt::FieldArray& Fld,
                  const std::vector<std::string>& Formula, const std::vector<std::string>& Help) {
  if (Fld.empty()) return;
  Listing L;
  L.port = Settings()[slot::kPrinterPort];
  L.form = FormName;
  L.fld = &Fld;
  Header(L);
  const int count = std::clamp<int>(Fld[0].Fields, 0, int(Fld.size()) - 1);
  int32_t offset = 1;
  for (int k = 1; k <= count && !L.ended; ++k) {
    const FieldInfoG& f = Fld[size_t(k)];
    const std::string range = RangeText(f);
    const std::string& formula = TextOf(Formula, k);
    const std::string& help = TextOf(Help, k);
    const bool extra = !range.empty() || !formula.empty() || !help.empty();
    PrintLine(L, FieldLine(f, k, offset), !extra);
    offset += f.StorLen;
    if (!range.empty()) {
      std::string buf;
      SetLeft(buf, range);
      PrintLine(L, buf, false);
    }
    if (!formula.empty()) PrintWrapped(L, "FORMULA:", formula);
    if (!help.empty()) PrintWrapped(L, "HELP:", help);
    if (extra) {
      std::string buf;
      SetLeft(buf, "--- ------ -------- ---------- ------- ------ ------- -------- ------ ---- ----");
      PrintLine(L, buf, true);
    }
  }
  if (!L.ended) Send(L, std::string(1, kFormFeed));
}

}  // namespace designer
