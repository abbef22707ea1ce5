// VLXCALC. Slots are substituted by position, left to right, so a value put
// into the work text is never read again as a slot; a cascade never revisits
// a field that is already being recomputed further up, so cycles end.
#include "vlxcalc.h"

#include <cmath>
#include <vector>

#include "basic/basic.h"
#include "evaluate.h"
#include "platform/pc.h"
#include "routines/strtools.h"

namespace formrt {
namespace {

struct CalcState {
  std::string buffer = std::string(kSlotWidth, ' ');  // the value buffer, kept between calls
  CalcRedraw redraw;
};
pc::ProgramLocal<CalcState> g_calc;

// Recalculations one change may cause, at most: bounds a pathological web of formulas.
constexpr int kMaxRecalcs = 20000;

bool AcceptedNeighbour(int code) { return code < 48 || (code >= 60 && code <= 62); }

bool IsNumericType(int t) { return (t >= kInteger && t <= kEDate) || t == kHScroll || t == kVScroll; }

std::string Slot(int el) {
  std::string s = "F" + basic::Str(int32_t(el));
  s.resize(kSlotWidth, ' ');
  return s;
}

std::string MarkerOf(int el) { return "F" + basic::Str(int32_t(el)) + " "; }

const FieldInfoG* FieldAt(const FieldArray& fld, int el) {
  return (el >= 1 && size_t(el) < fld.size()) ? &fld[size_t(el)] : nullptr;
}

// Bytes of field f in the record, or "" when they are not all there.
std::string RecordBytes(const std::string& record, const FieldInfoG& f, size_t n) {
  if (f.Fields < 1 || size_t(f.Fields - 1) + n > record.size() || size_t(f.StorLen) < n) return "";
  return record.substr(size_t(f.Fields - 1), n);
}

// The number text of a numeric field's value (blank counts as 0), with its
// leading blank; nullopt for text fields.
bool NumericValueText(const std::string& record, const FieldInfoG& f, std::string& out) {
  const int t = EffectiveType(f);
  std::string b;
  switch (t) {
    case kInteger:
    case kUSDate:
    case kEDate:
    case kHScroll:
    case kVScroll: {
      b = RecordBytes(record, f, 2);
      int16_t v = b.empty() ? kBlankInt : basic::CvI(b);
      out = basic::Str(int16_t(v == kBlankInt ? 0 : v));
      return true;
    }
    case kLongInt: {
      b = RecordBytes(record, f, 4);
      int32_t v = b.empty() ? kBlankLong : basic::CvL(b);
      out = basic::Str(int32_t(v == kBlankLong ? 0 : v));
      return true;
    }
    case kSingle: {
      b = RecordBytes(record, f, 4);
      float v = b.empty() ? kBlankSingle : basic::CvS(b);
      out = basic::Str((v == kBlankSingle || !std::isfinite(v)) ? 0.0f : v);
      return true;
    }
    case kDouble:
    case kMoney: {
      b = RecordBytes(record, f, 8);
      double v = b.empty() ? kBlankDouble : basic::CvD(b);
      out = basic::Str((v <= kBlankDouble || !std::isfinite(v)) ? 0.0 : v);
      return true;
    }
    default:
      return false;
  }
}

bool IsComparison(char c) { return c == '=' || c == '>' || c == '<'; }

// Beside a comparison, a text value goes in double quotes.
// Either side counts: the nearest character before the slot or the first after it.
bool BesideComparison(const std::string& work, size_t p) {
  for (size_t i = p; i-- > 0;) {
    if (work[i] == ' ') continue;
    if (IsComparison(work[i])) return true;
    break;
  }
  for (size_t i = p + kSlotWidth; i < work.size(); ++i)
    if (work[i] != ' ') return IsComparison(work[i]);
  return false;
}

void Store(std::string& record, const FieldInfoG& f, const std::string& bytes) {
  if (f.Fields < 1 || size_t(f.Fields) > record.size()) return;
  size_t at = size_t(f.Fields - 1);
  size_t n = std::min({bytes.size(), size_t(std::max<int16_t>(0, f.StorLen)), record.size() - at});
  record.replace(at, n, bytes, 0, n);
}

void StoreNumber(std::string& record, const FieldInfoG& f, int t, double v) {
  switch (t) {
    case kInteger:
    case kUSDate:
    case kEDate: {
      double fl = std::floor(v);
      Store(record, f, basic::MkI(fl >= -32768 && fl <= 32767 ? int16_t(fl) : int16_t(0)));
      break;
    }
    case kLongInt: {
      double r = std::nearbyint(v);
      Store(record, f, basic::MkL(r >= -2147483648.0 && r <= 2147483647.0 ? int32_t(r) : 0));
      break;
    }
    case kSingle:
      Store(record, f, basic::MkS(std::fabs(v) <= 3.4028234663852886e38 ? float(v) : 0.0f));
      break;
    case kDouble:
    case kMoney:
      Store(record, f, basic::MkD(v));
      break;
    default:
      break;  // scroll bars and text types store nothing here
  }
}

// Puts the value of formula r into its field and redraws it when it is on
// the page shown.
void Recompute(const FormInfoG& frm, int r, FormStrArray& form, FieldArray& fld) {
  CalcState& st = *g_calc;
  std::string work = form(r, 2);
  const FieldInfoG& target = fld[size_t(r)];
  const int t = EffectiveType(target);
  const bool numeric_target = IsNumericType(t);
  std::string collected;
  bool joined = false;
  for (size_t from = 0;;) {
    size_t p = work.find("F ", from);
    if (p == std::string::npos) break;
    int n = basic::CInt(ReadNumber(work, p + 1));
    const FieldInfoG* src = FieldAt(fld, n);
    std::string value;
    if (numeric_target) {
      if (!src || !NumericValueText(form(0, 0), *src, value)) {
        value = src ? form(n, 0) : "";
        if (BesideComparison(work, p)) value = "\"" + value + "\"";
      }
    } else {
      if (!collected.empty()) joined = true;
      collected += routines::TrimRightBlank(src ? form(n, 0) : "");
      size_t open = work.find('"', p + kSlotWidth < work.size() ? p + kSlotWidth : work.size());
      if (open != std::string::npos) {
        size_t close = work.find('"', open + 1);
        if (close != std::string::npos) collected += work.substr(open + 1, close - open - 1);
      }
      value = st.buffer;  // only to take the "F " out of the work text
    }
    st.buffer.assign(kSlotWidth, ' ');
    st.buffer.replace(0, std::min(value.size(), kSlotWidth), value, 0, kSlotWidth);
    size_t len = std::min(kSlotWidth, work.size() - p);
    work.replace(p, len, st.buffer, 0, len);
    from = p + len;
  }

  if (!collected.empty()) {
    std::string& text = form(r, 0);
    std::string own = RecordBytes(form(0, 0), target, size_t(std::max<int16_t>(0, target.StorLen)));
    if (routines::IsAllBlank(own) || joined) {
      size_t n = std::min(text.size(), collected.size());
      text.replace(0, n, collected, 0, n);
      std::fill(text.begin() + long(n), text.end(), ' ');
      int err;
      SaveField(r, form, fld, err);
    }
  } else {
    double result = 0;
    Evaluate(work, result);
    if (!std::isfinite(result) || result < target.LowRange || result > target.HiRange) result = 0;
    StoreNumber(form(0, 0), target, t, result);
    int first = r, lastel = r;
    UnpackFields(first, lastel, form, fld);
  }

  bool visible = frm.StartEl >= 0 && size_t(frm.StartEl) < fld.size() && r > frm.StartEl &&
                 r <= frm.StartEl + fld[size_t(frm.StartEl)].Fields;
  if (visible && st.redraw) st.redraw(r, form, fld);
}

// The fields the cascade looks at, in the order it looks at them: the
// elements up to the last field, a page header passed over together with
// the element after it being looked at whatever it is.
std::vector<int> ExaminedFields(const FieldArray& fld) {
  std::vector<int> out;
  const int last = LastFieldEl(fld);
  for (int r = 1; r <= last && size_t(r) < fld.size(); ++r) {
    if (fld[size_t(r)].FType == 0) ++r;  // a page header
    if (size_t(r) >= fld.size() || r > last) break;
    out.push_back(r);
  }
  return out;
}

// The element a marker "F n " starting at p of a formula stands for, or -1.
// The number is written as STR$ writes it: a blank, then digits without a
// leading zero.
int MarkerAt(const std::string& calc, size_t p, int limit) {
  if (calc[p] != 'F' || p + 1 >= calc.size() || calc[p + 1] != ' ') return -1;
  size_t q = p + 2;
  int64_t n = 0;
  while (q < calc.size() && calc[q] >= '0' && calc[q] <= '9' && q - p < 14) n = n * 10 + (calc[q++] - '0');
  const size_t digits = q - p - 2;
  if (digits == 0 || q >= calc.size() || calc[q] != ' ') return -1;
  if (digits > 1 && calc[p + 2] == '0') return -1;
  return n < limit ? int(n) : -1;
}

// For each element, the examined fields whose formula uses it, in the order
// the cascade looks at them. One pass over the formulas finds the same
// fields as looking for the element's marker in each formula at every step
// of the cascade, which made a long chain quadratic.
std::vector<std::vector<int>> UsersOfEachField(const std::vector<int>& examined, const FormStrArray& form,
                                               int fields) {
  std::vector<std::vector<int>> users(static_cast<size_t>(fields));
  for (int r : examined) {
    const std::string& calc = form(r, 2);
    for (size_t p = calc.find('F'); p != std::string::npos; p = calc.find('F', p + 1)) {
      int el = MarkerAt(calc, p, fields);
      if (el < 0) continue;
      std::vector<int>& u = users[size_t(el)];
      if (u.empty() || u.back() != r) u.push_back(r);
    }
  }
  return users;
}

// The examined fields whose formula holds the marker of an element the
// index does not cover (a number out of the form's range).
std::vector<int> UsersOf(int changed, const std::vector<int>& examined, const FormStrArray& form) {
  const std::string marker = MarkerOf(changed);
  std::vector<int> out;
  for (int r : examined)
    if (form(r, 2).find(marker) != std::string::npos) out.push_back(r);
  return out;
}

}  // namespace

int FindFieldName(const std::string& calc, const std::string& name, int from) {
  if (name.empty()) return 0;
  for (size_t at = size_t(std::max(1, from) - 1);;) {
    size_t p = calc.find(name, at);
    if (p == std::string::npos) return 0;
    size_t end = p + name.size();
    bool ok = (p == 0 || AcceptedNeighbour(uint8_t(calc[p - 1]))) &&
              (end >= calc.size() || AcceptedNeighbour(uint8_t(calc[end])));
    if (ok) return int(p + 1);
    at = p + 1;
  }
}

void Tokenize(std::string& calc, const FieldArray& fld) {
  // Slots already put in; a name is never looked for inside one.
  std::vector<std::pair<size_t, size_t>> slots;
  const int last = LastFieldEl(fld);
  for (int b = 1; b <= last && size_t(b) < fld.size(); ++b) {
    const FieldInfoG& f = fld[size_t(b)];
    if (f.FType == 0) continue;
    std::string name = routines::TrimRightBlank(f.FldName);
    if (routines::IsAllBlank(name)) continue;
    for (int from = 1;;) {
      int p1 = FindFieldName(calc, name, from);
      if (p1 == 0) break;
      size_t p = size_t(p1 - 1), end = p + name.size();
      bool inside = false;
      for (auto [s, e] : slots)
        if (p < e && end > s) inside = true;
      if (inside) {
        from = p1 + 1;
        continue;
      }
      calc.replace(p, name.size(), Slot(b));
      for (auto& [s, e] : slots)
        if (s >= end) {
          s = s - name.size() + kSlotWidth;
          e = e - name.size() + kSlotWidth;
        }
      slots.push_back({p, p + kSlotWidth});
      from = int(p + kSlotWidth) + 1;
    }
  }
}

void CalcFields(const FormInfoG& frm, int changed, FormStrArray& form, FieldArray& fld) {
  if (form.cols < 3) return;  // a form without a formula column never recalculates
  // The cascade runs on a stack of its own, depth first: each recomputed
  // field passes its change on at once, before the next field that uses the
  // one above it. A field on the way down from the first change is passed
  // over, which ends cycles; the budget bounds a web of formulas.
  const int fields = int(fld.size());
  const std::vector<int> examined = ExaminedFields(fld);
  const std::vector<std::vector<int>> users = UsersOfEachField(examined, form, fields);
  const std::vector<int> first =
      changed >= 0 && changed < fields ? users[size_t(changed)] : UsersOf(changed, examined, form);
  struct Level {
    int el;                         // the field whose change this level passes on
    const std::vector<int>* users;  // the fields whose formula uses it
    size_t next;
  };
  std::vector<char> onPath(size_t(fields), 0);  // a field out of range is never a user
  auto mark = [&](int el, char on) {
    if (el >= 0 && el < fields) onPath[size_t(el)] = on;
  };
  std::vector<Level> stack{{changed, &first, 0}};
  mark(changed, 1);
  int budget = kMaxRecalcs;
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next >= top.users->size()) {
      mark(top.el, 0);
      stack.pop_back();
      continue;
    }
    const int r = (*top.users)[top.next++];
    if (onPath[size_t(r)]) continue;  // a cycle: r is being recomputed further up
    if (--budget < 0) return;
    Recompute(frm, r, form, fld);
    mark(r, 1);
    stack.push_back({r, &users[size_t(r)], 0});
  }
}

void SetCalcRedraw(CalcRedraw redraw) { g_calc->redraw = std::move(redraw); }

}  // namespace formrt
