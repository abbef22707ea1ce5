// The form side of LX2VLX: the sibling designer's form definition read and
// checked against its own file, its records turned into the designer's,
// push buttons turned into painted pixel records, and the designer's .FRM
// (or .NEW) and .BI written. Every count, length and type read from the
// sibling's file is checked before it indexes anything.
#include "converters/lxform.h"

#include <algorithm>

#include "basic/basic.h"
#include "basic/machine.h"
#include "converters/startup.h"
#include "formrt/shapes.h"
#include "routines/dosfile.h"
#include "routines/gtext.h"
#include "routines/leword.h"

namespace converters {

using formrt::FieldArray;
using formrt::FieldInfoG;

const std::array<int16_t, kLxMaxType + 1> LxTypeMap = {
    0,                                  // 0
    formrt::kString,  formrt::kUCase,   formrt::kInteger, formrt::kSingle,  formrt::kDouble,    // 1-5
    formrt::kUSDate,  formrt::kPhone,   formrt::kSoSec,   formrt::kZip,     formrt::kMoney,     // 6-10
    formrt::kRelate,  formrt::kMoney,   formrt::kList,    formrt::kLogic,   formrt::kPhone,     // 11-15
    formrt::kNumeric, formrt::kMulti,   formrt::kLongInt, formrt::kEDate,   formrt::kZip,       // 16-20
    formrt::kButton,  formrt::kList,    formrt::kPropStr, formrt::kButton,                      // 21-24
};

namespace {

constexpr size_t kLxLineBuffer = 174;
constexpr size_t kRec = formrt::kFieldInfoSize;
constexpr int16_t kPanelBevel = 2, kPanelFace = 7, kPanelShadow = 8, kPanelLight = 15;

// Whole file contents, or false (error latched) when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& out) {
  int16_t h = 0;
  routines::FileOpenRead(name, h);
  if (routines::DOSError()) return false;
  int32_t size = routines::FileSizeByName(name);
  out.assign(size > 0 ? size_t(size) : 0, '\0');
  if (!out.empty()) routines::FileReadStr(h, out);
  bool ok = !routines::DOSError();
  int16_t err = routines::WhichError();
  routines::FileClose(h);
  if (!ok) routines::SetErrorCode(err);
  return ok;
}

bool HasDotInName(const std::string& spec) {
  size_t slash = spec.find_last_of(":\\");
  return spec.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// The specification without the extension of its file name.
std::string BaseOf(const std::string& spec) {
  size_t slash = spec.find_last_of(":\\");
  size_t dot = spec.find('.', slash == std::string::npos ? 0 : slash + 1);
  return dot == std::string::npos ? spec : spec.substr(0, dot);
}

// One line of a text section as the sibling reads it: up to a CR (the byte
// after it skipped) or a lone LF, one trailing ^Z dropped, kept to the
// sibling's line buffer. A longer line is cut there and its rest skipped, so
// the lines after it still belong to their own fields.
std::string NextLine(const std::string& data, size_t& pos) {
  size_t end = data.find_first_of("\r\n", pos);
  if (end == std::string::npos) end = data.size();
  std::string line = data.substr(pos, std::min(end - pos, kLxLineBuffer));
  if (!line.empty() && line.back() == '\x1A') line.pop_back();
  pos = end;
  if (pos < data.size()) pos += data[pos] == '\r' ? 2 : 1;
  pos = std::min(pos, data.size());
  return line;
}

// The word of the screen cell at (row, col), 0 outside the cells held.
uint16_t CellWord(std::span<const int16_t> cells, int rows, int row, int col) {
  if (row < 1 || row > rows || col < 1 || col > 80) return 0;
  size_t at = size_t(row - 1) * 80 + size_t(col - 1);
  return at < cells.size() ? uint16_t(cells[at]) : 0;
}

// What the form runtime packs for a field: the member a program declares
// over those bytes, or "" when the field holds none.
std::string MemberType(const FieldInfoG& f) {
  if (f.StorLen <= 0) return "";
  switch (formrt::EffectiveType(f)) {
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
      // Text kinds, and the bytes a button or a plain mouse region keeps
      // unused: declared all the same, so the members after them stay at
      // their offsets.
      return "STRING *" + basic::Str(int16_t(f.StorLen));
  }
}

// The .NEW rule's comparison with the stored .FRM: q is the record number
// (header 1) at which the layout first differs, old + 2 when none does.
void CompareStored(const std::string& frm, const FieldArray& fld, int& old, int& q) {
  std::string stored;
  old = 0;
  if (routines::FileExists(frm) && ReadWholeFile(frm, stored) && stored.size() >= kRec) {
    old = formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(stored.data())).Fields;
    // Only the records the file really holds take part.
    old = std::clamp(old, 0, int(stored.size() / kRec) - 1);
  }
  routines::SetErrorCode(0);
  for (int N = 2; N <= old + 1; ++N) {
    FieldInfoG s = formrt::UnpackFieldInfo(reinterpret_cast<const uint8_t*>(stored.data()) + size_t(N - 1) * kRec);
    const FieldInfoG m = size_t(N - 1) < fld.size() ? fld[size_t(N - 1)] : FieldInfoG{};
    if (m.StorLen != s.StorLen || (m.FType == formrt::kRelate && m.ScratchI != s.ScratchI)) {
      q = N;
      return;
    }
  }
  q = old + 2;
}

}  // namespace

LxFieldRecord UnpackLxField(const uint8_t* bytes) {
  std::array<uint8_t, kRec> b{};
  std::copy(bytes, bytes + kLxFieldRecordSize, b.begin());
  return formrt::UnpackFieldInfo(b.data());
}

int16_t ReadLxForm(const std::string& spec, int count, std::vector<LxFieldRecord>& records,
                   formrt::FormStrArray& texts) {
  records.assign(kLxMaxFields + 1, LxFieldRecord{});
  texts = formrt::FormStrArray(kLxMaxFields + 1, 3);
  const std::string name = HasDotInName(spec) ? spec : spec + ".Frm";
  std::string data;
  if (!routines::FileExists(name) || !ReadWholeFile(name, data)) {
    routines::SetErrorCode(0);
    return kLxFormMissing;
  }
  // The count, the records it promises and every type must fit the file and
  // the arrays before any of them is taken.
  if (data.size() < 2 || count < 0) return kLxFormBad;
  const int n = routines::GetWord(reinterpret_cast<const uint8_t*>(data.data()));
  if (n < 0 || count + n > kLxMaxFields || data.size() < size_t(n + 1) * kLxFieldRecordSize) return kLxFormBad;
  std::vector<LxFieldRecord> read(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    read[size_t(i)] = UnpackLxField(reinterpret_cast<const uint8_t*>(data.data()) + size_t(i) * kLxFieldRecordSize);
    if (read[size_t(i)].FType < 0 || read[size_t(i)].FType > kLxMaxType) return kLxFormBad;
  }
  std::copy(read.begin(), read.end(), records.begin() + count);

  size_t pos = size_t(n + 1) * kLxFieldRecordSize;
  while (pos < data.size()) {
    int column = data[pos++] == 'H' ? 1 : 2;
    for (int i = count + 1; i <= count + n && pos < data.size(); ++i) texts(i, column) = NextLine(data, pos);
  }

  for (int i = count + 1; i <= count + n; ++i)
    records[size_t(i)].Fields =
        i == count + 1 ? int16_t(1) : int16_t(records[size_t(i - 1)].Fields + records[size_t(i - 1)].StorLen);
  return kLxFormRead;
}

void ConvertLxFields(const std::vector<LxFieldRecord>& lx, int n, const formrt::FormStrArray& texts,
                     std::span<const int16_t> cells, int rows, FieldArray& fld, std::vector<std::string>& formula,
                     std::vector<std::string>& help) {
  fld.assign(kLxMaxFields + 1, FieldInfoG{});
  formula.assign(kLxMaxFields + 1, "");
  help.assign(kLxMaxFields + 1, "");
  n = std::clamp(n, 0, std::min(kLxMaxFields, int(lx.size()) - 1));
  for (int i = 0; i <= n; ++i) {
    FieldInfoG f = lx[size_t(i)];
    f.FType = f.FType >= 0 && f.FType <= kLxMaxType ? LxTypeMap[size_t(f.FType)] : int16_t(0);
    f.Value = 0;
    if (i > 0) {
      f.Value = int16_t((CellWord(cells, rows, f.Row, f.LCol) >> 8) & 15);
      help[size_t(i)] = texts(i, 1);
      formula[size_t(i)] = texts(i, 2);
    }
    fld[size_t(i)] = f;
  }
}

void MakeLxButton(FieldInfoG& f, std::span<const int16_t> cells, int rows, int16_t cell_height) {
  const int16_t text_row = f.Row, text_col = f.LCol;
  const int caption_end = f.RCol;
  std::string caption;
  for (int c = 0; c < f.RCol - f.LCol && c < 80; ++c) {
    uint8_t ch = uint8_t(CellWord(cells, rows, text_row, text_col + c));
    caption += ch < 32 || ch > 126 ? ' ' : char(ch);
  }
  f.Row = int16_t((text_row - 1) * cell_height);
  f.ScratchI = int16_t(text_row * cell_height - (cell_height == 8 ? 0 : 1));
  f.LCol = int16_t(8 * (text_col - 1));
  f.RCol = int16_t(8 * f.RCol - 1);
  f.Value = f.ScratchI;
  // Only a button the screen holds is painted; the record keeps its place
  // whatever the file said.
  if (text_row < 1 || text_row > rows || text_col < 1 || text_col > caption_end || caption_end > 80) return;
  formrt::Draw3DPanel(f.LCol, f.Row, f.RCol, f.ScratchI, kPanelBevel, kPanelFace, kPanelShadow, kPanelLight);
  if (!caption.empty()) routines::GraphicsPrintClear(text_row, text_col, caption, 0);
}

std::string LxRecordDeclaration(const std::string& name, const FieldArray& fld, int n) {
  std::string out = "TYPE " + name + "\r\n";
  for (int i = 1; i <= n && size_t(i) < fld.size(); ++i) {
    const FieldInfoG& f = fld[size_t(i)];
    std::string type = MemberType(f);
    if (type.empty()) continue;
    std::string fname = f.FldName;
    fname.resize(8, ' ');
    out += "    " + fname + " AS " + type + "\r\n";
  }
  return out + "END TYPE\r\n";
}

void SaveVlxForm(const std::string& spec, FieldArray& fld, const std::vector<std::string>& formula,
                 const std::vector<std::string>& help, int16_t& err, routines::TempFile* screen) {
  err = 0;
  routines::TempFile frm_file, bi_file, no_screen;
  routines::TempFile& pcx = screen ? *screen : no_screen;
  // The screen is put in place when the caller gave one.
  auto put_screen = [&]() -> int16_t { return pcx.temp.empty() ? 0 : routines::ReplaceByTemporary(pcx); };
  auto fail = [&](int16_t e) {
    routines::DiscardTemporary(pcx);
    routines::DiscardTemporary(frm_file);
    routines::DiscardTemporary(bi_file);
    routines::SetErrorCode(e);
    err = e;
  };
  // Fields end where the designer's do, at the first one not placed: a
  // button on the first text row has pixel row 0 and still counts.
  if (fld.size() < 2 || fld[1].RCol == 0) {
    if (int16_t e = put_screen()) fail(e);
    return;
  }
  int n = 0;
  fld[0].Fields = 0;
  fld[0].StorLen = 0;
  for (int i = 1; i < int(fld.size()) && n < kLxMaxFields && fld[size_t(i)].RCol != 0; ++i) {
    fld[0].StorLen = int16_t(fld[0].StorLen + fld[size_t(i)].StorLen);
    ++n;
  }
  fld[0].Fields = int16_t(n);

  const std::string base = BaseOf(spec);
  std::string ext = ".FRM";
  bool drop_new = false;
  // A converted form is always new to the data file beside it.
  if (routines::FileSizeNoLatch(base + ".DAT") > 2 || routines::FileExists(base + ".DBF")) {
    ext = ".NEW";
    int old = 0, q = 0;
    CompareStored(base + ".FRM", fld, old, q);
    if (q == n + 2) {
      drop_new = true;
      ext = ".FRM";
    } else if (old >= q) {
      // The designer asks here; the converter has no screen to ask on, so it
      // sounds the warning and keeps the old definition by writing the .NEW.
      basic::BeepStmt();
    }
  }
  routines::SetErrorCode(0);
  if (!drop_new && routines::FileExists(base + ".NEW")) ext = ".NEW";
  routines::SetErrorCode(0);

  std::string frm;
  for (int i = 0; i <= n; ++i) {
    auto b = formrt::PackFieldInfo(fld[size_t(i)]);
    frm.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  auto any = [](const std::vector<std::string>& v) {
    for (size_t i = 1; i < v.size() && i <= size_t(kLxMaxFields); ++i)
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

  if (int16_t e = routines::WriteTemporary(base + ext, routines::TextBody(frm), frm_file)) return fail(e);
  std::string bi = LxRecordDeclaration(ShortBaseName(spec), fld, n);
  if (int16_t e = routines::WriteTemporary(base + ".BI", routines::TextBody(bi), bi_file)) return fail(e);
  // The form definition first: it is the one an old name (a folder, a
  // read-only file) can still refuse, and then nothing has been replaced.
  if (int16_t e = routines::ReplaceByTemporary(frm_file)) return fail(e);
  if (drop_new && routines::FileExists(base + ".NEW")) routines::DeleteFile(base + ".NEW");
  if (int16_t e = routines::ReplaceByTemporary(bi_file)) return fail(e);
  if (int16_t e = put_screen()) return fail(e);
  routines::SetErrorCode(0);
}

}  // namespace converters
