// Field names and the instruction panel: routines that field definition, the
// field blocks and the partial-screen save share. Names are compared and kept
// in the form FldName holds them, so a field can be found whatever case or
// padding a user typed.
#include "designer/fieldnames.h"

#include <algorithm>

#include "basic/basic.h"
#include "designer/state.h"
#include "formrt/editform_blink.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/strtools.h"

namespace designer {

using formrt::Settings;
namespace slot = formrt::slot;

namespace {

constexpr int16_t kPanelColors = 0x700;  // black on grey
constexpr int16_t kPanelFace = 7;
constexpr int16_t kWhite = 15;
constexpr size_t kNameLen = 8;
// More bumps than a form has fields always reach a free name, since every
// bump gives a name not seen before in the series.
constexpr int kMaxBumps = 1000;

struct PanelBox {
  int16_t x1, y1, x2, y2;
  int16_t save_col, save_row, save_bytes, save_rows;
  int16_t text_col;
};

PanelBox PanelGeometry(const std::vector<std::string>& lines, int16_t row) {
  const int cell = formrt::CellHeight();
  size_t w = 0;
  for (size_t i = 1; i < lines.size(); ++i) w = std::max(w, lines[i].size());
  const int n = lines.empty() ? 0 : int(lines.size()) - 1;
  const int h = int(w) / 2;
  PanelBox b{};
  b.x1 = int16_t(312 - h * 8);
  b.y1 = int16_t(row * cell - cell - 4);
  b.x2 = int16_t(int(w) * 8 + b.x1 + 16);
  b.y2 = int16_t(n * cell + b.y1 + 6);
  b.save_col = int16_t(39 - h);
  b.save_row = int16_t(b.y1 - 12);
  b.save_bytes = int16_t(w + 4);
  b.save_rows = int16_t(b.y2 - b.y1 + 20);
  b.text_col = int16_t(41 - h);
  return b;
}

}  // namespace

void ShowPanel(const std::vector<std::string>& Lines, const int16_t& Row, const int16_t& Restore) {
  const PanelBox b = PanelGeometry(Lines, Row);
  const uint16_t seg = Settings()[slot::kDisplayCode] == kDisplayEga ? 0xA800 : 0xAA00;
  routines::HideCursor();
  if (Restore != 0) {
    routines::SaveRestoreVideoSeg(b.save_col, b.save_row, b.save_bytes, b.save_rows, seg, 1);
  } else {
    routines::SaveRestoreVideoSeg(b.save_col, b.save_row, b.save_bytes, b.save_rows, seg, 0);
    int16_t outer_x2 = int16_t(b.x2 + 4), inner_x2 = b.x2;
    routines::FillRectG(int16_t(b.x1 - 4), int16_t(b.y1 - 12), outer_x2, int16_t(b.y2 + 4), kPanelFace);
    formrt::Draw3DFrame(int16_t(b.x1 - 4), int16_t(b.y1 - 12), outer_x2, int16_t(b.y2 + 4), 1);
    formrt::Draw3DFrame(b.x1, b.y1, inner_x2, b.y2, 0);
    for (size_t i = 1; i < Lines.size(); ++i)
      if (!Lines[i].empty())
        routines::GraphicsPrint(int16_t(Row + int(i) - 1), b.text_col, Lines[i], kPanelColors);
  }
  routines::ShowCursor();
}

int16_t XorColor(const int16_t& XorWith, int16_t& Colour) {
  if (Colour == kWhite) Colour = 0;
  // The form runtime's rule gives the word for XorWith 15; another XorWith
  // differs from it only in the bits it flips.
  return int16_t(formrt::XorColorOver(Colour) ^ (XorWith ^ kWhite));
}

std::string StoredFieldName(const std::string& Name) {
  std::string s = basic::UCase(routines::TrimBlank(Name));
  s.resize(kNameLen, ' ');
  return s;
}

int16_t NameInUse(const std::string& Name, const formrt::FieldArray& Fld, const int16_t& FldNo) {
  if (routines::IsAllBlank(Name) || Fld.empty()) return 0;
  const std::string want = StoredFieldName(Name);
  const int last = std::min<int>(Fld[0].Fields, int(Fld.size()) - 1);
  for (int i = 1; i <= last; ++i)
    if (i != FldNo && StoredFieldName(Fld[size_t(i)].FldName) == want) return -1;
  return 0;
}

void BumpName(std::string& Name) {
  Name.resize(kNameLen, ' ');
  size_t end = 0;  // 0-based index of the first blank, kNameLen when none
  while (end < kNameLen && Name[end] != ' ' && Name[end] != '\0') ++end;
  size_t first_digit = end;
  while (first_digit > 0 && Name[first_digit - 1] >= '0' && Name[first_digit - 1] <= '9') --first_digit;
  // At most eight digits: a long holds them, so no trailing number overflows.
  int32_t n = 0;
  for (size_t i = first_digit; i < end; ++i) n = n * 10 + (Name[i] - '0');
  std::string digits = std::to_string(n == 0 ? 2 : n + 1);
  if (digits.size() > kNameLen) digits.resize(kNameLen);  // only 99999999 gets here
  const size_t at = std::min(first_digit, kNameLen - digits.size());
  Name.replace(at, digits.size(), digits);
}

void UniqueName(const int16_t& FldNo, formrt::FieldArray& Fld) {
  if (FldNo < 0 || size_t(FldNo) >= Fld.size()) return;
  std::string& name = Fld[size_t(FldNo)].FldName;
  for (int i = 0; i < kMaxBumps && NameInUse(name, Fld, FldNo) != 0; ++i) BumpName(name);
}

}  // namespace designer
