// Field blocks. The picture travels through the block drag engine; the
// fields inside the rectangle follow each placement, by whole cells when
// any of them is laid out in text cells (the drag then snaps to cells). The
// data offsets are left to the next field definition or load, which
// recomputes them all.
#include "designer/fieldblock.h"

#include <algorithm>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/blockops.h"
#include "designer/canvas.h"
#include "designer/fieldnames.h"
#include "designer/filedlgs.h"
#include "designer/formdef.h"
#include "designer/gdialog.h"
#include "designer/shapetools.h"
#include "formrt/settings.h"
#include "routines/devices.h"
#include "routines/strtools.h"

namespace designer {

using formrt::FieldInfoG;
using formrt::Settings;
namespace slot = formrt::slot;
using namespace formrt;  // the field type names

namespace {

constexpr int16_t kSelectColor = 0x180E;
constexpr int16_t kCmdSnappedDrag = 50;   // Settings(7) while the snap is set for cells
constexpr int16_t kCmdBlock = 35;
constexpr int32_t kStringSpaceLow = 4000;
constexpr int32_t kStringSpaceNeeded = 3000;

// Relies on the type codes running without a gap from kString to kList, with the pixel-placed
// types (kMouse to kVScroll) outside that span.
bool IsCellType(int t) { return t >= kString && t <= kList; }

// Field k's record, formula and help text, read safely.
struct FieldCopy {
  FieldInfoG rec;
  std::string formula, help;
};
// Grows the list when it is too short for k, so a field without a formula or help text reads as an
// empty string. The reference holds only until the same list grows again.
std::string& TextAt(std::vector<std::string>& texts, size_t k) {
  if (texts.size() <= k) texts.resize(k + 1);
  return texts[k];
}
// The result is a full copy, so Put may overwrite the source entry, or grow a text list, while the
// copy is in use.
FieldCopy Take(FieldArray& Fld, std::vector<std::string>& Formula, std::vector<std::string>& Help, size_t k) {
  return {Fld[k], TextAt(Formula, k), TextAt(Help, k)};
}
void Put(FieldArray& Fld, std::vector<std::string>& Formula, std::vector<std::string>& Help, size_t k,
         const FieldCopy& c) {
  Fld[k] = c.rec;
  TextAt(Formula, k) = c.formula;
  TextAt(Help, k) = c.help;
}

// The shift of one placement applied to the target's place.
void Shift(FieldInfoG& f, int16_t dx, int16_t dy, int16_t cell) {
  if (IsCellType(f.FType)) {
    // dx and dy are start minus placement, hence the subtraction. A block dragged from x 80 to x
    // 104 gives dx -24 and cols -3, so LCol 5 becomes 8. The division drops any part of a cell.
    const int16_t cols = int16_t(dx / 8), rows = int16_t(dy / cell);
    f.Row = int16_t(f.Row - rows);
    f.LCol = int16_t(f.LCol - cols);
    f.RCol = int16_t(f.RCol - cols);
    // For MULTI, ScratchI is the last text row and has to move along with Row; for the other cell
    // types it is left alone.
    if (f.FType == kMulti) f.ScratchI = int16_t(f.ScratchI - rows);
    return;
  }
  // Pixel fields keep their box as Row (top), LCol (left), RCol (right) and ScratchI (bottom), so
  // all four edges shift by raw pixels.
  f.Row = int16_t(f.Row - dy);
  f.LCol = int16_t(f.LCol - dx);
  f.RCol = int16_t(f.RCol - dx);
  f.ScratchI = int16_t(f.ScratchI - dy);
  // The thumb's place moves with its bar.
  if (f.FType == kHScroll) f.RelHandle = int16_t(f.RelHandle - dx);
  if (f.FType == kVScroll) f.RelHandle = int16_t(f.RelHandle - dy);
}

// The 200th field is the last a form holds: the drag is ended and the user told.
void EndOfForm(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2, int16_t& corner, int16_t& extra_w,
               int16_t& extra_h, std::vector<int16_t>& PasteBuf, std::vector<int16_t>& MaskBuf) {
  basic::BeepStmt();
  // The Esc is queued before DragBlock is called again, so that the resumed drag finds it waiting
  // and ends without the user's help.
  routines::KeysToBuffer(std::string(1, '\x1b'));
  int16_t mode = kDragOn;
  DragBlock(x1, y1, x2, y2, corner, extra_w, extra_h, mode, PasteBuf, MaskBuf);
  ResetMouseRange();
  std::vector<std::string> msg = {"End of Form", "Last available field has been used!"};
  int16_t style = 21;
  MsgBoxG(msg, style);
}

std::vector<std::string> NameList(const FieldArray& Fld, int16_t n) {
  // Entry 0 stays empty so that an index into the list is the field number.
  std::vector<std::string> names(size_t(n) + 1);
  for (int16_t k = 1; k <= n; ++k) names[size_t(k)] = Fld[size_t(k)].FldName.substr(0, 8);
  if (n >= 1) names[1].resize(std::max<size_t>(names[1].size(), 9), ' ');
  return names;
}

}  // namespace

std::vector<int16_t> FieldsInside(const FieldArray& Fld, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2,
                                  int16_t Cell, bool& Cells) {
  Cells = false;
  std::vector<int16_t> inside;
  if (Fld.empty() || Cell < 1) return inside;
  // A column touched by either side edge counts as selected, but a text row counts only once Y2
  // reaches the pixel below it. With Cell 16 and Y1 32, a Y2 of 64 gives rows 3 to 4 and a Y2 of
  // 63 gives row 3 alone.
  const int16_t c1 = int16_t(X1 / 8 + 1), c2 = int16_t(X2 / 8 + 1);
  const int16_t r1 = int16_t(Y1 / Cell + 1), r2 = int16_t(Y2 / Cell);
  // Record 0 carries the field count in Fields; the clamp keeps k within the array even if that
  // count is too large.
  const int16_t n = std::clamp<int16_t>(Fld[0].Fields, 0, int16_t(Fld.size() - 1));
  for (int16_t k = 1; k <= n; ++k) {
    const FieldInfoG& f = Fld[size_t(k)];
    bool in = false;
    if (f.FType == kMulti) {
      in = f.LCol >= c1 && f.RCol <= c2 && f.Row >= r1 && f.ScratchI <= r2;
    } else if (IsCellType(f.FType)) {
      in = f.LCol >= c1 && f.RCol <= c2 && r1 <= f.Row && f.Row <= r2;
    } else if (f.FType >= kMouse && f.FType <= kVScroll) {
      // An empty record (no type, all zero) would be caught by any
      // selection at the corner and copied as a phantom field.
      const bool placed = f.Row || f.LCol || f.RCol || f.ScratchI;
      in = placed && f.LCol >= X1 && f.RCol <= X2 && f.Row >= Y1 && f.ScratchI <= Y2;
    }
    if (!in) continue;
    inside.push_back(k);
    if (IsCellType(f.FType)) Cells = true;
  }
  return inside;
}

// Selects a box, lists the fields in it once, then lets DragBlock report each placement and
// applies the shift to the fields. The loop is left by break, not return, so the settings changed
// here are restored at the end on every path.
void CopyMoveFields(FieldArray& Fld, const int16_t& CopyFlag, std::vector<int16_t>& PasteBuf,
                    std::vector<int16_t>& MaskBuf, std::vector<std::string>& Formula,
                    std::vector<std::string>& Help) {
  auto& s = Settings();
  const int16_t keep_copy = s[slot::kBlockCopy], keep_xor = s[slot::kXorOn], keep_snap = s[slot::kSnapOn];
  s[slot::kXorOn] = 0;
  s[slot::kBlockCopy] = CopyFlag == -1 ? int16_t(-1) : int16_t(0);
  const bool copy = CopyFlag == -1;
  const int16_t cell = std::max<int16_t>(1, s[slot::kCellHeight]);
  // Bounded by the array as well as by kMaxFields, so that Fields + 1 is a valid index whenever
  // the count is below this.
  const int16_t most = int16_t(std::min<size_t>(kMaxFields, Fld.empty() ? 0 : Fld.size() - 1));

  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, corner = 0, button = 0;
  BoxTool(x1, y1, x2, y2, kBoxSelect, button, kSelectColor, corner);
  bool snapped = false, changed = false;
  int16_t keep_sx = 0, keep_sxh = 0, keep_sy = 0, keep_syh = 0;
  if (button == 1 && !Fld.empty()) {
    bool cells = false;
    const std::vector<int16_t> inside = FieldsInside(Fld, x1, y1, x2, y2, cell, cells);
    int16_t extra_w = 0, extra_h = 0;
    if (cells) {
      snapped = true;
      s[slot::kSnapOn] = -1;
      s[slot::kCommand] = kCmdSnappedDrag;
      keep_sx = s[slot::kSnapX], keep_sxh = s[slot::kSnapXHalf];
      keep_sy = s[slot::kSnapY], keep_syh = s[slot::kSnapYHalf];
      s[slot::kSnapX] = 8;
      s[slot::kSnapXHalf] = 4;
      s[slot::kSnapY] = cell;
      s[slot::kSnapYHalf] = int16_t(cell / 2);
      // Both lambdas round to the nearest cell edge: x 11 goes to 8 and x 13 to 16.
      auto sx = [](int16_t x) { return int16_t(((4 + x) / 8) * 8); };
      auto sy = [&](int16_t y) { return int16_t(((cell / 2 + y) / cell) * cell); };
      // The extra is what the block lacks to reach a cell edge on the side away from the grabbed
      // corner. With the left side grabbed and x2 at 61, sx gives 64 and extra_w is 3.
      extra_w = corner & kGrabRight ? int16_t(x1 - sx(x1)) : int16_t(sx(x2) - x2);
      extra_h = corner & kGrabBelow ? int16_t(y1 - sy(y1)) : int16_t(sy(y2) - y2);
    }
    s[slot::kCommand] = kCmdBlock;
    // The start is kept because DragBlock moves bx1 and by1. Copies are taken from the unmoved
    // source fields, so each shift is measured from here and not from the previous placement.
    const int16_t from_x = x1, from_y = y1;
    // Mode 1 picks the block up and, for a copy, comes back after each
    // placement. An empty buffer afterwards means nothing could be picked up.
    int16_t mode = 1;
    PasteBuf.assign(1, 0);
    int16_t bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    bool done = false;
    while (!done) {
      DragBlock(bx1, by1, bx2, by2, corner, extra_w, extra_h, mode, PasteBuf, MaskBuf);
      // Tested before any field is touched, so a cancelled drag shifts and copies nothing further;
      // copies stamped earlier stay.
      if (mode == kDragCancelled || PasteBuf.size() <= 1) break;
      const int16_t dx = int16_t(from_x - bx1), dy = int16_t(from_y - by1);
      for (int16_t src : inside) {
        size_t target = size_t(src);
        if (copy) {
          if (Fld[0].Fields >= most) {
            EndOfForm(bx1, by1, bx2, by2, corner, extra_w, extra_h, PasteBuf, MaskBuf);
            done = true;
            break;
          }
          if (basic::FreString() < kStringSpaceLow) {
            int16_t flag = 0;
            CheckMemory(flag, kStringSpaceNeeded);
            if (flag == -1) {
              done = true;
              break;
            }
          }
          target = size_t(Fld[0].Fields + 1);
          Put(Fld, Formula, Help, target, Take(Fld, Formula, Help, size_t(src)));
        }
        Shift(Fld[target], dx, dy, cell);
        // A fresh copy still bears its source's name, so it is made unique here.
        UniqueName(int16_t(target), Fld);
        if (copy) {
          // The count rises after the record is filled, shifted and named, so leaving the loop at
          // a limit never counts a half-made field. Record 0's StorLen is the total record length
          // and grows with each copy; a move changes neither.
          ++Fld[0].Fields;
          Fld[0].StorLen = int16_t(Fld[0].StorLen + Fld[target].StorLen);
        }
        changed = true;
      }
      if (!copy) break;
      mode = kDragOn;
    }
  }
  if (changed) s[slot::kFormChanged] = 1;
  PasteBuf.assign(1, 0);
  s[slot::kPasteIsImage] = 0;
  s[slot::kBlockCopy] = keep_copy;
  s[slot::kXorOn] = keep_xor;
  s[slot::kSnapOn] = keep_snap;
  // The keep values are filled only when the snap was set for cells; restoring them otherwise
  // would zero the grid.
  if (snapped) {
    s[slot::kSnapX] = keep_sx;
    s[slot::kSnapXHalf] = keep_sxh;
    s[slot::kSnapY] = keep_sy;
    s[slot::kSnapYHalf] = keep_syh;
    s[slot::kCommand] = 0;
  }
}

void MoveFieldBefore(FieldArray& Fld, std::vector<std::string>& Formula, std::vector<std::string>& Help,
                     int16_t k, int16_t j) {
  if (Fld.empty()) return;
  const int16_t n = std::clamp<int16_t>(Fld[0].Fields, 0, int16_t(Fld.size() - 1));
  if (k < 1 || k > n) return;
  j = std::clamp<int16_t>(j, 1, n);
  const FieldCopy moved = Take(Fld, Formula, Help, size_t(k));
  // Closes the gap at k by running upward, then the next loop opens one at j by running downward;
  // either loop reversed would overwrite entries before they were copied. For fields A B C D E
  // with k 2 and j 4, the steps give A C D E E, then A C D E E with place 4 free, then A C D B E.
  for (int16_t i = k; i < n; ++i) Put(Fld, Formula, Help, size_t(i), Take(Fld, Formula, Help, size_t(i + 1)));
  for (int16_t i = n; i > j; --i) Put(Fld, Formula, Help, size_t(i), Take(Fld, Formula, Help, size_t(i - 1)));
  Put(Fld, Formula, Help, size_t(j), moved);
}

void RearrangeFields(FieldArray& Fld, std::vector<std::string>& Formula, std::vector<std::string>& Help) {
  if (Fld.empty()) return;
  auto& s = Settings();
  const int16_t n = std::clamp<int16_t>(Fld[0].Fields, 0, int16_t(Fld.size() - 1));
  if (n < 1) return;
  const int16_t cell = s[slot::kCellHeight];
  const int16_t g = cell == 8 ? 4 : 0;
  const int16_t high = s[slot::kButtonHeight];
  const std::string kSelect = "Select the field to move:";
  std::vector<DlgItem> dlg(5);
  dlg[0].Text = "Rearrange Fields";
  dlg[1] = MakeDlgItem(kDlgButton, cell / 2 + 3 * cell + g, 142, "OK", 66, high);
  dlg[2] = MakeDlgItem(kDlgButton, cell / 2 + 5 * cell + 3 * g, 142, "Cancel", 66, high, kDlgCancelGroup);
  dlg[3] = MakeDlgItem(kDlgLabel, 1, 2, kSelect);
  dlg[4] = MakeDlgItem(kDlgListBox, 4, 3, "Fields: <", 0, 8);
  dlg[4].ListSel = 1;
  std::vector<std::string> names = NameList(Fld, n), response(dlg.size());
  int16_t choice = 1, icon = 0, action = kDlgOpen;
  // Each pass through the dialog is one of two steps: with k at 0 the selection picks the field to
  // move, otherwise it picks the place to insert it.
  int16_t k = 0;   // the field chosen to move, 0 while none is
  for (;;) {
    DialogBoxG(choice, dlg, response, names, icon, action);
    if (action != kDlgEnded) continue;
    // Cancel closes the dialog but takes nothing back: moves already made stay, and a field chosen
    // but not yet placed keeps its position.
    if (choice == 2 || choice == kDlgCancelled) {
      action = kDlgClose;
      DialogBoxG(choice, dlg, response, names, icon, action);
      return;
    }
    const int16_t sel = std::max<int16_t>(1, dlg[4].ListSel);
    if (k == 0) {
      k = std::min(sel, n);
      const std::string name = routines::TrimBlank(Fld[size_t(k)].FldName);
      // With the chosen name out, a list position equals the j that MoveFieldBefore expects. For
      // five fields and k 2 the list shows 1, 3, 4, 5 and a blank: picking field 4 gives j 3, and
      // the blank gives j 5, the end.
      names.erase(names.begin() + k);
      names.push_back(std::string(9, ' '));
      dlg[3].Text = "Insert " + name + " before:     ";
    } else {
      MoveFieldBefore(Fld, Formula, Help, k, sel);
      k = 0;
      // The move has renumbered the fields, so the list is built anew to make positions match
      // field numbers again for the next choice.
      names = NameList(Fld, n);
      dlg[3].Text = kSelect;
      s[slot::kFormChanged] = 1;
    }
    // A redraw would leave the longer label's end on the dialog face (labels
    // are drawn without their blanks): the dialog is shown afresh instead.
    action = kDlgClose;
    DialogBoxG(choice, dlg, response, names, icon, action);
    action = kDlgOpen;
  }
}

}  // namespace designer
