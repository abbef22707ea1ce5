// EDITFORM, the record side: field types, packing a field's display text into
// the data record and unpacking it again, reading and formatting numbers and
// normalising dates. Every offset read from a record is checked against the
// data record; bytes that are not there read as blank.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "basic/basic.h"
#include "evaluate.h"
#include "fields.h"
#include "routines/leword.h"
#include "routines/numfmt.h"
#include "routines/strtools.h"

namespace formrt {
namespace {

// Each mask has one character per position of the display text that UnpackFields builds: 10 for
// dates, 14 for phones, 11 for SOSEC and 10 for ZIP. They must be defined ahead of kTypes, which
// keeps pointers into these strings.
const std::string kDateMask = "\x13\x13\x1D\x13\x13\x1D\x13\x13\x13\x13";
const std::string kPhoneMask = "\x1D\x13\x13\x13\x1D\x1D\x13\x13\x13\x1D\x13\x13\x13\x13";
const std::string kSoSecMask = "\x13\x13\x13\x1D\x13\x13\x1D\x13\x13\x13\x13";
const std::string kZipMask = "\x13\x13\x13\x13\x13\x1D\x13\x13\x13\x13";

constexpr const char* kNumberKeys = " +-1234567890";
// ParseFieldNumber filters its input with this set too, so a change here also changes which
// characters count as part of a number.
constexpr const char* kRealKeys = " +-.1234567890EeDd";

// Indexed by the field type number, so the order of the rows is fixed. Row 0 is what TypeInfo
// returns for a number outside 1 to 23.
const FieldTypeInfo kTypes[24] = {
    {"", nullptr, nullptr},
    {"STRING", nullptr, nullptr},
    {"PROPSTR", nullptr, nullptr},
    {"UCASE", nullptr, nullptr},
    {"NUMERIC", kNumberKeys, nullptr},
    {"MULTI", nullptr, nullptr},
    {"SCROLL", nullptr, nullptr},
    {"LOGIC", nullptr, nullptr},
    {"INTEGER", kNumberKeys, nullptr},
    {"LONGINT", kNumberKeys, nullptr},
    {"SINGLE", kRealKeys, nullptr},
    {"DOUBLE", kRealKeys, nullptr},
    {"MONEY", " $+-,.1234567890", nullptr},
    {"USDATE", kNumberKeys, kDateMask.c_str()},
    {"EDATE", kNumberKeys, kDateMask.c_str()},
    {"PHONE", kNumberKeys, kPhoneMask.c_str()},
    {"ZIP", kNumberKeys, kZipMask.c_str()},
    {"SOSEC", kNumberKeys, kSoSecMask.c_str()},
    {"RELATE", nullptr, nullptr},
    {"LIST", nullptr, nullptr},
    {"MOUSE", nullptr, nullptr},
    {"BUTTON", nullptr, nullptr},
    {"HSCROLL", nullptr, nullptr},
    {"VSCROLL", nullptr, nullptr},
};

using routines::GetWord;
using routines::PutWord;
// Exactly eight bytes are written, cut or padded with blanks, with no terminator. GetStr8 returns
// the padding as well, which is why FieldByName pads its key before comparing.
void PutStr8(uint8_t* p, const std::string& s) {
  for (size_t i = 0; i < 8; ++i) p[i] = i < s.size() ? uint8_t(s[i]) : uint8_t(' ');
}
std::string GetStr8(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 8); }

// Relies on kInteger to kMoney being consecutive; a type placed between them would be packed as a
// number.
bool IsNumberType(int t) { return (t >= kInteger && t <= kMoney) || t == kHScroll || t == kVScroll; }

// Bytes of the data record a field owns, clipped to the record.
struct Span {
  size_t at = 0, len = 0;
};
// Fields is an offset counted from 1. In a record of 100 bytes, Fields 98 with StorLen 8 gives at
// 97 and len 3. An offset or length that makes no sense gives an empty span, which the callers
// treat as no bytes.
Span FieldSpan(const std::string& record, const FieldInfoG& f) {
  Span s;
  if (f.Fields < 1 || f.StorLen < 1 || size_t(f.Fields) > record.size()) return s;
  s.at = size_t(f.Fields - 1);
  s.len = std::min(size_t(f.StorLen), record.size() - s.at);
  return s;
}

// Overwrites in place and never changes the record's length: surplus bytes are dropped, and bytes
// shorter than the field leave its remainder as it was.
void Pack(std::string& record, const FieldInfoG& f, const std::string& bytes) {
  Span s = FieldSpan(record, f);
  size_t n = std::min(s.len, bytes.size());
  record.replace(s.at, n, bytes, 0, n);
}

// A value of size n from the record, or nothing when the bytes are not all there.
bool ReadBytes(const std::string& record, const FieldInfoG& f, size_t n, std::string& out) {
  // All or nothing: a number cut off by the end of the record is not decoded from part of its
  // bytes.
  Span s = FieldSpan(record, f);
  if (s.len < n) return false;
  out = record.substr(s.at, n);
  return true;
}

// LSET: src left-justified into dst, dst keeping its length.
void LSet(std::string& dst, const std::string& src) {
  size_t n = std::min(dst.size(), src.size());
  dst.replace(0, n, src, 0, n);
  std::fill(dst.begin() + long(n), dst.end(), ' ');
}

// RSET: src right-justified into dst (a longer src keeps its left part).
void RSet(std::string& dst, const std::string& src) {
  if (src.size() >= dst.size()) {
    dst = src.substr(0, dst.size());
    return;
  }
  dst = std::string(dst.size() - src.size(), ' ') + src;
}

// The length of the display text. Scroll bars have no text columns, so they get 6, enough for
// "-32768"; a SCROLL field holds its full stored length because its window may be narrower.
int Width(const FieldInfoG& f, int t) {
  if (t == kHScroll || t == kVScroll) return 6;
  if (t == kScroll) return std::max<int>(0, f.StorLen);
  return std::max(0, int(f.RCol) - int(f.LCol) + 1);
}

// The number text a field's value is shown from: a SINGLE at single precision.
std::string ValueText(double v, int t) { return t == kSingle ? basic::Str(float(v)) : basic::Str(v); }

// Must pass before PackNumber converts, and uses the same rounding: floor for 16-bit types,
// nearest for LONGINT. So 32767.9 fits an INTEGER, while -32768.5 does not. NaN fails each of the
// comparisons.
bool FitsType(double v, int t) {
  switch (t) {
    case kInteger:
    case kHScroll:
    case kVScroll:
      return std::floor(v) >= -32768 && std::floor(v) <= 32767;
    case kLongInt:
      return std::nearbyint(v) >= -2147483648.0 && std::nearbyint(v) <= 2147483647.0;
    case kSingle:
      return std::fabs(v) <= FLT_MAX;
    default:
      return std::isfinite(v);
  }
}

// The 16-bit types round down, not towards zero: 2.7 is stored as 2 and -2.5 as -3.
std::string PackNumber(double v, int t) {
  switch (t) {
    case kInteger:
    case kHScroll:
    case kVScroll:
      return basic::MkI(int16_t(std::floor(v)));
    case kLongInt:
      return basic::MkL(basic::CLng(v));
    case kSingle:
      return basic::MkS(float(v));
    default:
      return basic::MkD(v);
  }
}

// A blank number is stored as a marker value of its type, which keeps it distinct from zero.
// UnpackNumber tests for the same markers, so the two must change together.
std::string BlankBytes(int t) {
  switch (t) {
    case kLongInt:
      return basic::MkL(kBlankLong);
    case kSingle:
      return basic::MkS(kBlankSingle);
    case kDouble:
    case kMoney:
      return basic::MkD(kBlankDouble);
    default:
      return basic::MkI(kBlankInt);
  }
}

// The value in the record, or false when it is blank (or not all there).
bool UnpackNumber(const std::string& record, const FieldInfoG& f, int t, double& v) {
  // On false, v may already hold the marker or a non-finite number, so callers must not use it
  // then.
  std::string b;
  switch (t) {
    case kInteger:
    case kHScroll:
    case kVScroll:
      if (!ReadBytes(record, f, 2, b)) return false;
      v = basic::CvI(b);
      return v != kBlankInt;
    case kLongInt:
      if (!ReadBytes(record, f, 4, b)) return false;
      v = basic::CvL(b);
      return v != kBlankLong;
    case kSingle:
      if (!ReadBytes(record, f, 4, b)) return false;
      v = basic::CvS(b);
      // Compared as a float, since the marker is a SINGLE and v has been widened to double.
      return float(v) != kBlankSingle && std::isfinite(v);
    default:
      if (!ReadBytes(record, f, 8, b)) return false;
      v = basic::CvD(b);
      // Anything at or below the marker counts as blank here, not just the marker itself.
      return v > kBlankDouble && std::isfinite(v);
  }
}

// Characters at 1-based positions of text, in order.
std::string Pick(const std::string& text, std::initializer_list<std::pair<int, int>> ranges) {
  // Positions past the end of the text give blanks, so the result has a fixed length. The phone
  // ranges turn "(212) 555-0123" into "2125550123".
  std::string out;
  for (auto [from, to] : ranges)
    for (int i = from; i <= to; ++i) out += size_t(i) <= text.size() ? text[size_t(i - 1)] : ' ';
  return out;
}

// The reverse of Pick: src is spread over the given positions and the separators between them
// stay. Missing characters become blanks, and positions beyond the text are skipped.
void Place(std::string& text, const std::string& src, std::initializer_list<std::pair<int, int>> ranges) {
  size_t k = 0;
  for (auto [from, to] : ranges)
    for (int i = from; i <= to; ++i, ++k)
      if (size_t(i) <= text.size()) text[size_t(i - 1)] = k < src.size() ? src[k] : ' ';
}

}  // namespace

// The offsets are the stored layout and must agree with UnpackFieldInfo. The two ranges are copied
// as raw 8-byte doubles, in the byte order of the machine.
std::array<uint8_t, kFieldInfoSize> PackFieldInfo(const FieldInfoG& f) {
  std::array<uint8_t, kFieldInfoSize> b{};
  PutWord(&b[0], f.Fields);
  PutWord(&b[2], f.Row);
  PutWord(&b[4], f.LCol);
  PutWord(&b[6], f.RCol);
  PutWord(&b[8], f.StorLen);
  PutWord(&b[10], f.FType);
  PutStr8(&b[12], f.RelFile);
  PutWord(&b[20], f.RelFld);
  PutWord(&b[22], f.Indexed);
  PutStr8(&b[24], f.FldName);
  PutWord(&b[32], f.Decimals);
  PutWord(&b[34], f.RelHandle);
  PutWord(&b[36], f.Protected);
  PutWord(&b[38], f.ScratchI);
  std::memcpy(&b[40], &f.LowRange, 8);
  std::memcpy(&b[48], &f.HiRange, 8);
  PutStr8(&b[56], f.ScratchS);
  PutWord(&b[64], f.Value);
  return b;
}

// Reads 66 bytes from b without a length check, so the caller must supply that many.
FieldInfoG UnpackFieldInfo(const uint8_t* b) {
  FieldInfoG f;
  f.Fields = GetWord(&b[0]);
  f.Row = GetWord(&b[2]);
  f.LCol = GetWord(&b[4]);
  f.RCol = GetWord(&b[6]);
  f.StorLen = GetWord(&b[8]);
  f.FType = GetWord(&b[10]);
  f.RelFile = GetStr8(&b[12]);
  f.RelFld = GetWord(&b[20]);
  f.Indexed = GetWord(&b[22]);
  f.FldName = GetStr8(&b[24]);
  f.Decimals = GetWord(&b[32]);
  f.RelHandle = GetWord(&b[34]);
  f.Protected = GetWord(&b[36]);
  f.ScratchI = GetWord(&b[38]);
  std::memcpy(&f.LowRange, &b[40], 8);
  std::memcpy(&f.HiRange, &b[48], 8);
  f.ScratchS = GetStr8(&b[56]);
  f.Value = GetWord(&b[64]);
  return f;
}

// The order of this list is the stored order, two bytes an entry, 30 in all; the list of pointers
// in UnpackFormInfo has to match it.
std::array<uint8_t, kFormInfoSize> PackFormInfo(const FormInfoG& f) {
  const int16_t v[15] = {f.StartEl, f.FldNo,    f.PrevFld, f.FldEdited, f.KeyCode,
                         f.CurCol,  f.InsMode,  f.MouseHits, f.MRow,    f.MCol,
                         f.MouseX,  f.MouseY,   f.MouseBtn, f.ListOpen, f.RecChanged};
  std::array<uint8_t, kFormInfoSize> b{};
  for (int i = 0; i < 15; ++i) PutWord(&b[size_t(i) * 2], v[i]);
  return b;
}

FormInfoG UnpackFormInfo(const uint8_t* b) {
  FormInfoG f;
  int16_t* v[15] = {&f.StartEl, &f.FldNo,   &f.PrevFld,  &f.FldEdited, &f.KeyCode,
                    &f.CurCol,  &f.InsMode, &f.MouseHits, &f.MRow,     &f.MCol,
                    &f.MouseX,  &f.MouseY,  &f.MouseBtn, &f.ListOpen,  &f.RecChanged};
  for (int i = 0; i < 15; ++i) *v[i] = GetWord(&b[size_t(i) * 2]);
  return f;
}

// An index outside the array yields one shared string, emptied on each such access. Writes to it
// are lost, and two such references name the same string, so do not hold on to one.
std::string& StrArray2::operator()(int r, int c) {
  static std::string sink;
  if (!Has(r, c)) {
    sink.clear();
    return sink;
  }
  return cells[size_t(r) * size_t(cols) + size_t(c)];
}

const std::string& StrArray2::operator()(int r, int c) const {
  static const std::string empty;
  return Has(r, c) ? cells[size_t(r) * size_t(cols) + size_t(c)] : empty;
}

const FieldTypeInfo& TypeInfo(int type) { return kTypes[(type >= 1 && type <= 23) ? type : 0]; }

// A RELATE field carries the type of its data in ScratchI. Storage and formatting go by this
// result, while tests on FType itself ask what kind of control the field is.
int EffectiveType(const FieldInfoG& f) { return f.FType == kRelate ? f.ScratchI : f.FType; }

// Filters the text down to number characters, checks the size of the result, and only then has
// ReadNumber convert it. Failure is preset, so each early return reports -1 with a result of 0.
void ParseFieldNumber(const std::string& text, int& err_flag, double& result) {
  err_flag = -1;
  result = 0;
  const std::string src = routines::TrimRightBlank(text);
  std::string clean;
  int signs = 0, digits = 0, int_digits_before_point = 0, int_digits_total = 0;
  bool point = false, letter = false;
  size_t letter_at = 0, stop = src.size();
  for (size_t i = 0; i < src.size(); ++i) {
    char c = src[i];
    bool exp_letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    // Foreign characters are skipped rather than refused, so "$1,234.50" is read as 1234.50. An
    // exponent letter counts only after a digit.
    if (!std::strchr(kRealKeys, c) || c == ' ' || (exp_letter && digits == 0)) continue;
    if (c == '+' || c == '-') {
      // Two signs are allowed, enough for mantissa and exponent. A third sign, second point or
      // second exponent letter ends the filtering, and the rest of the text is appended
      // unfiltered.
      if (++signs == 3) {
        stop = i;
        break;
      }
      if (!letter) int_digits_total = 0;  // the mantissa starts here
    } else if (c == '.') {
      if (point) {
        stop = i;
        break;
      }
      point = true;
      int_digits_before_point = int_digits_total;
    } else if (exp_letter) {
      if (letter) {
        stop = i;
        break;
      }
      letter = true;
      letter_at = clean.size();
    } else {
      ++digits;
      if (!point && !letter) ++int_digits_total;
    }
    clean += c;
  }
  clean += src.substr(stop);
  // Text without a digit, such as a lone sign, is an error; SaveField handles blank fields before
  // calling.
  if (digits == 0) return;
  int int_digits = point ? int_digits_before_point : int_digits_total;
  if (int_digits > 308) return;
  if (letter) {
    // The magnitude is checked before converting. "12E3" has mantissa 12 and two integer digits,
    // so scaled is 1.2 and e is 1 + 3 = 4.
    double mantissa = ReadNumber(clean.substr(0, letter_at + 1));
    // The written exponent: a sign and the digits right after the letter.
    size_t k = letter_at + 1;
    bool negative = k < clean.size() && clean[k] == '-';
    if (k < clean.size() && (clean[k] == '-' || clean[k] == '+')) ++k;
    double exponent = 0;
    // The cap stops a long run of exponent digits from overflowing; a million is far beyond the
    // limit of 308 anyway.
    for (; k < clean.size() && clean[k] >= '0' && clean[k] <= '9'; ++k) exponent = std::min(1e6, exponent * 10 + (clean[k] - '0'));
    if (negative) exponent = -exponent;
    double scaled = mantissa / std::pow(10.0, std::max(0, int_digits - 1));
    double e = double(int_digits - 1) + std::nearbyint(exponent);
    if (std::fabs(e) > 308) return;
    // At exponent 308 the leading digits decide, because the largest double is about 1.797E308.
    if (std::fabs(e) == 308 && std::fabs(scaled) > 1.79769313486232) return;
  }
  double v = ReadNumber(clean);
  if (!std::isfinite(v)) return;
  err_flag = 0;
  result = v;
}

// The length of text on entry is the field width and is kept, so callers must size it beforehand;
// an empty text stays empty.
void FormatNumber(double value, const FieldInfoG& rec, std::string& text) {
  const int t = EffectiveType(rec);
  const size_t len = text.size();
  // Without a fixed number of decimals the plain number is right-justified; one that is too long
  // keeps its left part.
  if (rec.Decimals <= -1 || rec.FType >= kHScroll) {
    RSet(text, basic::LTrim(ValueText(value, t)));
    return;
  }
  std::string mask(len, '#');
  const int d = rec.Decimals;
  // w is the index of the decimal point. Length 10 with 2 decimals gives "######,.##", where the
  // comma before the point asks for thousands separators.
  const int w = int(len) - d - 1;
  if (d != 0 && w > 0) {
    mask[size_t(w - 1)] = ',';
    mask[size_t(w)] = '.';
  } else if (d == 0 && len > 0) {
    mask[len - 1] = ',';
  }
  // Two leading dollar signs make the sign float next to the first digit: 1234.5 in ten columns
  // becomes " $1,234.50". The code below then looks for that sign.
  if (t == kMoney && len >= 2) mask.replace(0, 2, "$$");
  LSet(text, routines::FormatUsing(ValueText(value, t), mask));
  if (t != kMoney) return;
  if (rec.ScratchS.find('$') != std::string::npos || routines::IsAllBlank(rec.ScratchS)) return;
  std::string currency = routines::TrimRightBlank(rec.ScratchS);
  if (currency.size() > 1) currency += ' ';
  size_t p = text.find('$');
  if (p == std::string::npos) return;
  // The currency text ends where the "$" stood, but starts no earlier than position 1.
  int start = int(p) - int(currency.size()) + 1;
  size_t skip = start < 0 ? size_t(-start) : 0;
  for (size_t k = skip; k < currency.size(); ++k) text[size_t(start) + k] = currency[k];
}

// Works on fixed positions: day and month at 0 and 3, year from 6. "1 -2 -85" becomes "01-02-1985"
// before the final cut to the caller's length, so a text shorter than ten characters loses its
// end.
void FixDateText(std::string& d) {
  const size_t original = d.size();
  std::string t = d;
  if (t.size() < 10) t.resize(10, ' ');
  for (size_t at : {size_t(0), size_t(3)}) {
    std::string part = routines::TrimBlank(t.substr(at, 2));
    if (part.size() == 1) {
      t[at] = '0';
      t[at + 1] = part[0];
    }
  }
  t[2] = '-';
  t[5] = '-';
  std::string year = routines::TrimBlank(t.substr(6));
  // A lone "19" or "20" is taken as a century still being typed and left as it is; other short
  // years get "19" in front.
  if (year.size() < 4 && year != "19" && year != "20") {
    std::string rest = "19" + year;
    rest.resize(t.size() - 6, ' ');
    t.replace(6, std::string::npos, rest);
  }
  t.resize(original);
  d = t;
}

// Exchanges the first two pairs of digits, so "25-12-1990" becomes "12-25-1990". Applying it twice
// restores the text, so it serves for saving and for loading.
std::string SwapDayMonth(const std::string& d) {
  std::string r = d;
  if (r.size() >= 5) {
    std::swap(r[0], r[3]);
    std::swap(r[1], r[4]);
  }
  return r;
}

// Checks and normalises one field's text, then packs it into the record in element (0, 0). err is
// 0 when accepted and -1 when refused with the record untouched; -2 marks a date that does not
// convert back to the same text but is stored all the same.
void SaveField(int el, FormStrArray& form, FieldArray& fld, int& err) {
  err = 0;
  if (el < 1 || size_t(el) >= fld.size()) return;
  FieldInfoG& f = fld[size_t(el)];
  const int t = EffectiveType(f);
  std::string& text = form(el, 0);
  std::string& record = form(0, 0);

  if (IsNumberType(t)) {
    if (routines::IsAllBlank(text)) {
      Pack(record, f, BlankBytes(t));
      return;
    }
    double v;
    // A scroll bar's number lives in Value, though a blank text has already stored it as blank
    // above.
    if (f.FType == kHScroll || f.FType == kVScroll) {
      v = f.Value;
    } else {
      int bad;
      ParseFieldNumber(text, bad, v);
      if (bad) {
        err = -1;
        return;
      }
    }
    if (v > f.HiRange || v < f.LowRange || !FitsType(v, t)) {
      err = -1;
      return;
    }
    // Only the display text is rounded to the field's decimals. A DOUBLE of 1234.567 with two
    // decimals shows 1,234.57 but is packed in full.
    FormatNumber(v, f, text);
    Pack(record, f, PackNumber(v, t));
    return;
  }
  switch (t) {
    case kUSDate:
    case kEDate: {
      // Must be tested before FixDateText, which writes dashes and a century even into blank text.
      const bool empty = routines::TrimBlank(text).empty();
      FixDateText(text);
      int16_t days;
      if (empty || text == kBlankDate) {
        days = kBlankInt;
      } else {
        // The conversion works on month-first text, so an EDATE is swapped first and the round
        // trip compares the swapped form.
        std::string us = t == kEDate ? SwapDayMonth(text) : text;
        days = routines::DateToDays(us);
        if (routines::DaysToDate(days) != us) err = -2;
        // Overrides the -2 above, so a date out of range is refused even when it also fails the
        // round trip. A date converted to the blank marker skips the range test.
        if (days > kBlankInt && (days > f.HiRange || days < f.LowRange)) err = -1;
      }
      if (err != -1) Pack(record, f, basic::MkI(days));
      return;
    }
    case kPhone:
      Pack(record, f, Pick(text, {{2, 4}, {7, 9}, {11, 14}}));
      return;
    case kSoSec:
      Pack(record, f, Pick(text, {{1, 3}, {5, 6}, {8, 11}}));
      return;
    case kZip:
      Pack(record, f, Pick(text, {{1, 5}, {7, 10}}));
      return;
    case kPropStr:
      routines::CapitalizeWords(text);
      Pack(record, f, text);
      return;
    case kUCase:
      text = basic::UCase(text);
      Pack(record, f, text);
      return;
    case kMouse:
      // LowRange 0 means that the field has no check box state, so there is nothing to store.
      if (f.LowRange != 0) Pack(record, f, text);
      return;
    case kMulti:
    case kButton:
      return;
    default:
      Pack(record, f, text);
  }
}

// The reverse of SaveField for a range of elements: each text is rebuilt from the record, with
// blanks where the bytes are missing or hold a blank marker.
void UnpackFields(int& first, int& last, FormStrArray& form, const FieldArray& fld) {
  if (first < 1) first = 1;
  if (last == 0) last = LastFieldEl(fld);
  const std::string& record = form(0, 0);
  for (int el = first; el <= last && size_t(el) < fld.size(); ++el) {
    const FieldInfoG& f = fld[size_t(el)];
    if (f.FType == 0) continue;  // a page header
    const int t = EffectiveType(f);
    std::string& text = form(el, 0);
    if (t == kMulti || t == kButton) continue;
    const size_t width = size_t(Width(f, t));
    // FormatNumber and LSet keep the length they are given, so the text must have its full width
    // before either is called.
    if (text.size() != width) text.assign(width, ' ');
    if (IsNumberType(t)) {
      double v;
      if (UnpackNumber(record, f, t, v)) FormatNumber(v, f, text);
      else text.assign(width, ' ');
      continue;
    }
    std::string b;
    switch (t) {
      case kUSDate:
      case kEDate: {
        int16_t days = ReadBytes(record, f, 2, b) ? basic::CvI(b) : kBlankInt;
        std::string s = days > kBlankInt ? routines::DaysToDate(days) : kBlankDate;
        // Only a real date is swapped; the blank date is shown as it stands.
        LSet(text, t == kEDate && days > kBlankInt ? SwapDayMonth(s) : s);
        break;
      }
      case kPhone:
      case kSoSec:
      case kZip: {
        // The blanks in these shapes are the positions that Place fills, and SaveField picks the
        // same ranges. A change to one needs the other two changed as well.
        const char* shape = t == kPhone ? "(   )    -    " : t == kSoSec ? "   -  -    " : "     -    ";
        size_t n = t == kPhone ? 10 : 9;
        std::string digits = ReadBytes(record, f, n, b) ? b : std::string(n, ' ');
        text = shape;
        if (t == kPhone) Place(text, digits, {{2, 4}, {7, 9}, {11, 14}});
        else if (t == kSoSec) Place(text, digits, {{1, 3}, {5, 6}, {8, 11}});
        else Place(text, digits, {{1, 5}, {7, 10}});
        break;
      }
      default: {
        // Other types show their raw bytes, left-justified; an empty span leaves the text blank.
        Span s = FieldSpan(record, f);
        LSet(text, record.substr(s.at, s.len));
      }
    }
  }
}

// Walks the pages: a header's Fields counts the fields after it, and the next header follows the
// last of them. With 10 in element 0 and 5 in element 11, the first page ends at 10 and the second
// at 16. A next header with 0 ends the walk.
int LastFieldEl(const FieldArray& fld) {
  if (fld.empty()) return 0;
  const int ubound = int(fld.size()) - 1;
  // A negative count is taken as 0 and a count too large stops at the array's end, so the result
  // is always a valid element.
  auto last_of = [&](int h) { return std::clamp(h + std::max<int>(0, fld[size_t(h)].Fields), h, ubound); };
  int h = 0, l = last_of(0);
  while (l + 1 < ubound && fld[size_t(l + 1)].Fields != 0) {
    h = l + 1;
    l = last_of(h);
  }
  return l;
}

int FieldByName(const std::string& name, const FieldArray& fld) {
  if (fld.empty()) return 0;
  // The key is upper-cased and cut or padded to eight characters, so it matches only names stored
  // in that form. The search covers the first page's fields, and 0 means not found.
  std::string key = basic::UCase(name);
  key.resize(8, ' ');
  for (int el = 1; el <= fld[0].Fields && size_t(el) < fld.size(); ++el)
    if (fld[size_t(el)].FldName == key) return el;
  return 0;
}

}  // namespace formrt
