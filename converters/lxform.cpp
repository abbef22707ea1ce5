// The form side of LX2VLX: the sibling designer's form definition read and
// checked against its own file, its records turned into the designer's,
// push buttons turned into painted pixel records, and the designer's .FRM
// (or .NEW) and .BI written. Every count, length and type read from the
// sibling's file is checked before it indexes anything.
#include "converters/lxform.h"

#include <algorithm>

#include "converters/startup.h"
#include "designer/formdef.h"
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

bool HasDotInName(const std::string& spec) {
  size_t slash = spec.find_last_of(":\\");
  return spec.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// The path and file name up to the first "." of the name: the extension dropped.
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
// over those bytes, or "" when the field holds none. Unlike the designer's
// own rule, a button or a plain mouse region that keeps bytes is declared
// all the same, so the members after it stay at their offsets; a RELATE
// field is declared as the type it acts as.
std::string MemberType(const FieldInfoG& f) {
  return f.StorLen <= 0 ? "" : designer::MemberTypeWord(formrt::EffectiveType(f), f.StorLen);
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
  if (!routines::FileExists(name) || !designer::ReadWholeFile(name, data)) {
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
  return designer::RecordDeclaration(name, fld, n, MemberType);
}

void SaveVlxForm(const std::string& spec, FieldArray& fld, const std::vector<std::string>& formula,
                 const std::vector<std::string>& help, int16_t& err, routines::TempFile* screen) {
  err = 0;
  // Fields end where the designer's do, at the first one not placed: a
  // button on the first text row has pixel row 0 and still counts.
  if (fld.size() < 2 || fld[1].RCol == 0) {
    // The screen is put in place all the same when the caller gave one.
    if (screen && !screen->temp.empty())
      if (int16_t e = routines::ReplaceByTemporary(*screen)) {
        routines::DiscardTemporary(*screen);
        routines::SetErrorCode(e);
        err = e;
      }
    return;
  }
  const int n = designer::CountFormFields(fld);
  const std::string base = BaseOf(spec);
  designer::FormTarget target;
  // A converted form is always new to the data file beside it. Where the
  // designer asks about a stored layout that no longer fits, the converter
  // has no screen to ask on: it sounds the warning and keeps the old
  // definition by writing the .NEW.
  designer::ChooseFormTarget(base, fld, n, true, nullptr, target);
  const std::string bi = LxRecordDeclaration(ShortBaseName(spec), fld, n);
  err = designer::PutFormFiles(base, target, designer::FormDefText(fld, n, formula, help), &bi, screen);
}

}  // namespace converters
