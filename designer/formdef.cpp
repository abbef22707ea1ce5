// Form definition files. A save writes every file under a temporary name in
// the same directory (the file layer's two-step write) and puts them in place
// only when all writes succeeded, so a full disk or a failing drive never
// costs the definition already saved.
#include "formdef.h"

#include <algorithm>
#include <cstring>

#include "basic/basic.h"
#include "basic/machine.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "routines/dosfile.h"
#include "routines/strtools.h"

namespace designer {
namespace {

using formrt::FieldArray;
using formrt::FieldInfoG;

// Turns the designer's field array into a form definition on disk and back. A save counts the
// fields into element 0, picks .FRM or .NEW as the target, builds the definition and the BASIC
// record declaration as strings, and hands both to one routine that puts the files in place. A
// load checks the stored count against the file and the caller's arrays before it fills them, then
// renumbers the fields' positions. Errors travel through the file layer's shared error code, so
// the places that set or clear it matter.
constexpr size_t kRec = formrt::kFieldInfoSize;
constexpr size_t kLineBuffer = 400;
constexpr int16_t kErrInputPastEnd = 62;
constexpr int16_t kErrTooFewElements = 100;

pc::ProgramLocal<MessageBoxFn> g_box;

// Without a message box installed the answer is 2, which callers take as "not OK", so a question
// is then declined. Only styles below 100 are logged: the error box (21) is, the question (112) is
// not.
int Ask(int style, const std::string& title, const std::vector<std::string>& lines) {
  MessageBoxFn& fn = *g_box;
  if (fn) return fn(style, title, lines);
  if (style / 100 == 0) pc::Log(title + ": " + (lines.empty() ? "" : lines[0]));
  return 2;
}

// The path without its extension (a dot after the last backslash).
std::string StripExt(const std::string& path) {
  // The colon counts as a separator too. In "C:\WORK.D\FORM" the last dot lies before the last
  // backslash, so the path comes back whole.
  size_t slash = path.find_last_of("\\/:");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string BaseName(const std::string& base) {
  size_t slash = base.find_last_of("\\/:");
  return basic::UCase(slash == std::string::npos ? base : base.substr(slash + 1));
}

// The .NEW rule: how far the stored layout still matches (q), and the stored count.
void CompareStored(const std::string& frm, const FieldArray& fld, int& old, int& q) {
  std::string stored;
  old = 0;
  if (routines::FileExists(frm) && ReadWholeFile(frm, stored) && stored.size() >= kRec) {
    old = formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(stored.data())).Fields;
    // The count in the header is cut to the records really present: a header saying 10 in a file
    // of 4 records gives 3. The loop below relies on this to stay inside the string.
    old = std::max(0, std::min(old, int(stored.size() / kRec) - 1));
  }
  routines::SetErrorCode(0);
  for (int N = 2; N <= old + 1; ++N) {
    FieldInfoG s = formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(stored.data()) + size_t(N - 1) * kRec);
    const FieldInfoG& m = size_t(N - 1) < fld.size() ? fld[size_t(N - 1)] : FieldInfoG{};
    // Only what alters the data record counts: the stored length and, for relate fields, ScratchI.
    // Renaming or moving a field is no mismatch.
    if (m.StorLen != s.StorLen || (m.FType == formrt::kRelate && m.ScratchI != s.ScratchI)) {
      q = N;
      return;
    }
  }
  q = old + 2;
}

void ShowError() {
  // Reads the shared error code, so call it before anything clears that code.
  Ask(21, "Error", {routines::ErrorMsg(routines::WhichError())});
}

}  // namespace

// Writes n + 1 records, the header in element 0 first, so fld must hold more than n elements.
std::string PackRecords(const FieldArray& fld, int n) {
  std::string out;
  for (int i = 0; i <= n; ++i) {
    auto b = formrt::PackFieldInfo(fld[size_t(i)]);
    out.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return out;
}

std::string RecordDeclaration(const std::string& name, const FieldArray& fld, int n) {
  return RecordDeclaration(name, fld, n, DesignerMemberType);
}

bool ReadWholeFile(const std::string& name, std::string& out) {
  int16_t h = 0;
  routines::FileOpenRead(name, h);
  if (routines::DOSError()) return false;
  int32_t size = routines::FileSizeByName(name);
  // The string gets its full length first, because the read is given no separate count. An empty
  // file is a success with empty text.
  out.assign(size > 0 ? size_t(size) : 0, '\0');
  if (!out.empty()) routines::FileReadStr(h, out);
  bool ok = !routines::DOSError();
  // The code is kept across the close, which could replace it, and then set again for the caller.
  int16_t err = routines::WhichError();
  routines::FileClose(h);
  if (!ok) routines::SetErrorCode(err);
  return ok;
}

std::string MemberTypeWord(int type, int16_t stor_len) {
  switch (type) {
    case formrt::kInteger:
    case formrt::kUSDate:
    case formrt::kEDate:
    case formrt::kHScroll:
    case formrt::kVScroll:
      return "INTEGER";
    case formrt::kLongInt:
      return "LONG";
    case formrt::kSingle:
      return "SINGLE";
    case formrt::kDouble:
    case formrt::kMoney:
      return "DOUBLE";
    default:
      // Str puts a blank before a positive number, as BASIC's STR$ does, so length 12 gives
      // "STRING * 12".
      return "STRING *" + basic::Str(stor_len);
  }
}

// An empty result means the field has no member in the record, and RecordDeclaration skips it.
std::string DesignerMemberType(const FieldInfoG& f) {
  if (f.FType == formrt::kButton || (f.FType == formrt::kMouse && f.LowRange == 0)) return "";
  return f.FType == formrt::kMouse ? "STRING * 1" : MemberTypeWord(f.FType, f.StorLen);
}

std::string RecordDeclaration(const std::string& name, const FieldArray& fld, int n, MemberTypeFn member) {
  std::string out = "TYPE " + name + "\r\n";
  for (int i = 1; i <= n && size_t(i) < fld.size(); ++i) {
    const FieldInfoG& f = fld[size_t(i)];
    std::string type = member(f);
    if (type.empty()) continue;
    std::string fname = f.FldName;
    // Names are padded or cut to 8 characters, which lines up the AS column.
    fname.resize(8, ' ');
    out += "    " + fname + " AS " + type + "\r\n";
  }
  return out + "END TYPE\r\n";
}

// Counting stops at the first element whose placed member is 0, so fields after a gap are not
// saved. Element 0 receives the count and the summed lengths and must exist.
int CountFormFields(FieldArray& fld, int16_t formrt::FieldInfoG::*placed) {
  int n = 0;
  fld[0].Fields = 0;
  fld[0].StorLen = 0;
  for (int i = 1; i < int(fld.size()) && n < kMaxFields && fld[size_t(i)].*placed != 0; ++i) {
    fld[0].StorLen = int16_t(fld[0].StorLen + fld[size_t(i)].StorLen);
    ++n;
  }
  fld[0].Fields = int16_t(n);
  return n;
}

// The layout is n + 1 packed records, then an optional 'C' section of upper-cased formulas and an
// optional 'H' section of help. A section has exactly n lines, blank ones included, because the
// loader assigns lines to fields by their order.
std::string FormDefText(const FieldArray& fld, int n, const std::vector<std::string>& formula,
                        const std::vector<std::string>& help) {
  std::string frm = PackRecords(fld, n);
  auto any = [](const std::vector<std::string>& v) {
    for (size_t i = 1; i < v.size() && i <= size_t(kMaxFields); ++i)
      if (!v[i].empty()) return true;
    return false;
  };
  auto line = [](const std::vector<std::string>& v, int i) { return size_t(i) < v.size() ? v[size_t(i)] : std::string(); };
  if (any(formula)) {
    frm += 'C';
    for (int i = 1; i <= n; ++i) frm += basic::UCase(line(formula, i)) + "\r\n";
  }
  if (any(help)) {
    frm += 'H';
    for (int i = 1; i <= n; ++i) frm += line(help, i) + "\r\n";
  }
  return frm;
}

// False means the user declined and nothing may be written. An empty confirm counts as consent.
bool ChooseFormTarget(const std::string& base, const FieldArray& fld, int n, bool check_data,
                      const std::function<bool()>& confirm, FormTarget& target) {
  target = FormTarget{};
  if (check_data && (routines::FileSizeNoLatch(base + ".DAT") > 2 || routines::FileExists(base + ".DBF"))) {
    target.ext = ".NEW";
    int old = 0, q = 0;
    CompareStored(base + ".FRM", fld, old, q);
    // With three matching stored fields q is 5, so a form of three goes straight to .FRM. A fourth
    // field makes n + 2 equal 6: the target is .NEW, and no question is asked since old (3) is
    // below q. A change in field 2 gives q 3 and does ask.
    if (q == n + 2) {
      target.drop_new = true;   // once the .FRM is in place
      target.ext = ".FRM";
    } else if (old >= q) {
      basic::BeepStmt();
      if (confirm && !confirm()) return false;
    }
  }
  routines::SetErrorCode(0);
  // A .NEW still waiting keeps receiving the saves, even when the data was not checked.
  if (!target.drop_new && routines::FileExists(base + ".NEW")) target.ext = ".NEW";
  routines::SetErrorCode(0);
  return true;
}

// The file in also was written by the caller and goes in last; on failure it is discarded with the
// others.
int16_t PutFormFiles(const std::string& base, const FormTarget& target, const std::string& frm, const std::string* bi,
                     routines::TempFile* also) {
  routines::TempFile frm_file, bi_file, none;
  routines::TempFile& last = also ? *also : none;
  auto fail = [&](int16_t err) {
    routines::DiscardTemporary(last);
    routines::DiscardTemporary(frm_file);
    routines::DiscardTemporary(bi_file);
    // Set after the discards, so that the caller sees the first error and not one from the
    // cleanup.
    routines::SetErrorCode(err);
    return err;
  };
  if (int16_t e = routines::WriteTemporary(base + target.ext, routines::TextBody(frm), frm_file)) return fail(e);
  if (bi)
    if (int16_t e = routines::WriteTemporary(base + ".BI", routines::TextBody(*bi), bi_file)) return fail(e);
  // The form definition first: it is the one an old name (a folder, a
  // read-only file) can still refuse, and then nothing has been replaced.
  if (int16_t e = routines::ReplaceByTemporary(frm_file)) return fail(e);
  if (target.drop_new && routines::FileExists(base + ".NEW")) routines::DeleteFile(base + ".NEW");
  if (!bi) {
    // The .BI may not exist; an error from this is dropped when the code is cleared at the end.
    routines::DeleteFile(base + ".BI");
  } else if (int16_t e = routines::ReplaceByTemporary(bi_file)) {
    return fail(e);
  }
  if (!last.temp.empty())
    if (int16_t e = routines::ReplaceByTemporary(last)) return fail(e);
  routines::SetErrorCode(0);
  return 0;
}

void SaveFormDef(std::string& file_name, FieldArray& fld, std::vector<std::string>& formula,
                 std::vector<std::string>& help) {
  formrt::SettingsArray& settings = formrt::Settings();
  const std::string base = StripExt(file_name);
  const std::string name = BaseName(base);
  if (fld.size() < 2) return;

  // A form whose fields were all deleted keeps no stale definition on disk.
  bool emptied = fld[1].RCol == 0 && settings[formrt::slot::kFormChanged] != 0 &&
                 (routines::FileExists(base + ".FRM") || routines::FileExists(base + ".NEW"));
  routines::SetErrorCode(0);
  if (fld[1].RCol == 0 && !emptied) return;

  // Must come before FormDefText, which packs the count from element 0 into the header.
  const int n = CountFormFields(fld);
  FormTarget target;
  auto ask = [&] {
    return Ask(112, "Attention",
               {"New form definition requires that " + std::string(1, char(96)) + name + ".DAT'",
                "be rebuilt!  Save New Definition?"}) == 1;
  };
  // An emptied form goes to the .FRM the next load reads; its .NEW goes too.
  if (emptied) target.drop_new = true;
  else if (!ChooseFormTarget(base, fld, n, settings[formrt::slot::kFormChanged] != 0, ask, target)) return;

  const std::string bi = emptied ? "" : RecordDeclaration(name, fld, n);
  if (PutFormFiles(base, target, FormDefText(fld, n, formula, help), emptied ? nullptr : &bi) != 0) {
    // The form stays marked as changed, so a later save still treats it as unsaved.
    settings[formrt::slot::kFormChanged] = -1;
    ShowError();
    return;
  }
  settings[formrt::slot::kFormChanged] = 0;
}

void GetFldDefG(const std::string& form_name, int start_el, FieldArray& fld, formrt::FormStrArray& form) {
  const std::string path = StripExt(form_name) + ".FRM";
  std::string data;
  if (!ReadWholeFile(path, data)) return;
  if (data.size() < 2) return routines::SetErrorCode(kErrInputPastEnd);
  int n = int16_t(uint16_t(uint8_t(data[0]) | (uint8_t(data[1]) << 8)));
  // Element start_el takes the page's header and the fields follow it, so start_el + n must be a
  // valid index in both arrays. All checks come before the first store, and a refused file leaves
  // them as they were.
  if (n < 0 || start_el < 0 || size_t(start_el) + size_t(n) >= fld.size() || start_el + n >= form.rows)
    return routines::SetErrorCode(kErrTooFewElements);
  if (data.size() < size_t(n + 1) * kRec) return routines::SetErrorCode(kErrInputPastEnd);

  for (int i = 0; i <= n; ++i)
    fld[size_t(start_el + i)] = formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(data.data()) + size_t(i) * kRec);

  // Sections: a marker byte, then n lines ended by CR (LF skipped, one ^Z dropped).
  size_t pos = size_t(n + 1) * kRec;
  auto next_line = [&](std::string& out) {
    size_t cr = data.find('\r', pos);
    size_t end = cr == std::string::npos ? data.size() : cr;
    // Text beyond the 400 characters is skipped, as pos moves on to the CR regardless.
    out = data.substr(pos, std::min(end - pos, kLineBuffer));
    if (!out.empty() && out.back() == '\x1A') out.pop_back();
    pos = end;
    if (pos < data.size()) ++pos;                               // the CR
    if (pos < data.size() && data[pos] == '\n') ++pos;          // the LF
  };
  while (pos < data.size()) {
    // Help goes to column 1; any other marker fills column 2.
    int column = data[pos++] == 'H' ? 1 : 2;
    for (int i = 1; i <= n && pos < data.size(); ++i) next_line(form(start_el + i, column));
  }

  // One data record across pages: positions run on from the page before.
  // An empty page adds nothing to the record of the pages before it.
  if (n == 0) {
    const FieldInfoG& before = fld[size_t(std::max(start_el - 1, 0))];
    fld[0].StorLen = start_el <= 1 ? 0 : int16_t(std::max(0, before.Fields + before.StorLen - 1));
    return;
  }
  FieldInfoG& first = fld[size_t(start_el + 1)];
  // Fields now holds a start position, not a count. If a first page has lengths 10 and 2, its
  // fields start at 1 and 11 and the total is 12; the next page, loaded at element 3, starts at
  // 13.
  first.Fields = start_el == 0 ? 1 : int16_t(fld[size_t(start_el - 1)].Fields + fld[size_t(start_el - 1)].StorLen);
  for (int e = start_el + 2; e <= start_el + n; ++e)
    fld[size_t(e)].Fields = int16_t(fld[size_t(e - 1)].Fields + fld[size_t(e - 1)].StorLen);
  const FieldInfoG& last = fld[size_t(start_el + n)];
  fld[0].StorLen = int16_t(last.Fields + last.StorLen - 1);
}

void SetFormDefMessageBox(MessageBoxFn fn) { *g_box = std::move(fn); }

}  // namespace designer
