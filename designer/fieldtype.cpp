// Field type and extent: the "Select Field Type" dialog, the reset of a field
// whose type changes, the choice of the form and field a relational field
// relates to, the stretching of a field laid out in text cells and the box
// of a field laid out in pixels. Nothing here writes the record except the
// reset; the attributes dialog builds it from what these steps decide.
#include "designer/fieldtype.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/fieldnames.h"
#include "designer/filedlgs.h"
#include "designer/formdef.h"
#include "designer/shapetools.h"
#include "designer/canvas.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/strtools.h"

namespace designer {

using formrt::FieldInfoG;
using formrt::Settings;
namespace slot = formrt::slot;
using namespace formrt;  // the field type names

namespace {

constexpr int16_t kPanelColors = 0x700;
// Filling the same box twice with this XOR word puts the picture back, which is how DrawFieldBox
// shows an existing box and takes it away again.
constexpr int16_t kHighlight = 0x180F;
constexpr int16_t kBoxGuide = 0x180E;
constexpr int16_t kCmdFieldBox = 50;  // Settings(7) while a field's box is drawn
// Plain keys are their character code; extended keys are the negated scan code, so left arrow,
// scan code 75, arrives as -75.
constexpr int16_t kKeyEnter = 13, kKeyEsc = 27, kKeyF10 = -68;
constexpr int16_t kKeyLeft = -75, kKeyRight = -77, kKeyUp = -72, kKeyDown = -80;
// A second release this soon after the first accepts a stretched field.
constexpr int32_t kStretchDoubleClick = 8;
constexpr int kScreenCols = 80;

// ---- The type dialog ----------------------------------------------------------

constexpr size_t kTypeElements = 31;
// An option's element number less 3 is its type number: String is element 4 and type 1, Scroll Bar
// element 25 and type 22. FieldTypeResponses and ChosenFieldType both count on this, so the table
// order and the type numbers must change together.
constexpr size_t kFirstOption = 4, kScrollBarOption = 25;

struct TypeOption {
  const char* caption;
  int16_t hot;
};
// Elements 4 to 25, read in this order at each opening.
const TypeOption kTypeOptions[22] = {
    {"String", 1},        {"Proper String", 0},    {"UCase String", 0},     {"Numeric Text", 10},
    {"MultiLine Text", 0}, {"Scrolling Text", 2},  {"Logical", 0},          {"Integer", 0},
    {"Long Integer", 0},  {"Single Precision", 0}, {"Double Precision", 0}, {"Currency", 1},
    {"Date MM-DD-Y", 11}, {"Date DD-MM-Y", 6},     {"Phone Number", 0},     {"Zip Code", 0},
    {"Social Security", 0}, {"Relational...", 0},  {"Multiple Choice", 0},  {"Mouse Region", 4},
    {"Push Button", 0},   {"Scroll Bar", 0},
};

// Where each option stands: four columns of options inside their frames.
void OptionPlace(size_t e, int16_t& row, int16_t& col) {
  // Elements 4 to 9 fall on rows 5 to 10 and 10 to 14 on rows 13 to 17; 15 to 20 and 21 to 25
  // repeat those rows in the right half. Each run starts one row below its frame, which
  // FieldTypeDialogItems puts at row 4 or 12, so a moved frame needs a new offset here.
  if (e <= 9) row = int16_t(e + 1), col = 4;
  else if (e <= 14) row = int16_t(e + 3), col = 4;
  else if (e <= 20) row = int16_t(e - 10), col = 28;
  else row = int16_t(e - 8), col = 28;
}

// Relies on the type numbers from kMouse to kVScroll being consecutive, with no text-cell type
// between them.
bool IsPixelType(int type) { return type >= kMouse && type <= kVScroll; }
bool IsScrollBar(int type) { return type == kHScroll || type == kVScroll; }
// Folds both scroll bar directions into one, so that ResetOnTypeChange does not blank a vertical
// bar when the dialog returns the horizontal type.
int16_t Kind(int type) { return type == kVScroll ? int16_t(kHScroll) : int16_t(type); }

// Keeps the last n characters or pads on the left: 7 in two places gives " 7", which also covers
// the tens digit of a longer number printed there before.
std::string Right(const std::string& s, size_t n) {
  return s.size() >= n ? s.substr(s.size() - n) : std::string(n - s.size(), ' ') + s;
}
std::string NumText(int v) { return routines::TrimBlank(basic::Str(int16_t(v))); }

int16_t Message(std::vector<std::string> msg, int16_t style = 11) { return MsgBoxG(msg, style); }

// ---- The relation ---------------------------------------------------------------

// The current directory of the current drive, ending in "\".
std::string CurrentFolder() {
  // The backslash is added just where the path lacks one, so a root stays "C:\" and "\FORMS"
  // becomes "C:\FORMS\". Callers append a file name or pattern directly.
  std::string drive(1, char(routines::CurrentDriveLetter()));
  std::string dir = routines::CurrentDirOf(drive);
  std::string path = drive + ":" + dir;
  if (path.back() != '\\') path += '\\';
  return path;
}

// Element 3 is the list box, and RunList reads the choice back from that same element. sel counts
// from 1, and 0 opens the list with nothing chosen.
std::vector<DlgItem> ListDialog(const char* title, const char* caption, int16_t sel) {
  const int cell = formrt::CellHeight(), g = cell == 8 ? 2 : 0;
  const int16_t high = Settings()[slot::kButtonHeight];
  std::vector<DlgItem> d(5);
  d[0].Text = title;
  d[1] = MakeDlgItem(kDlgButton, 5 * cell - 3 * g, 182, "OK", 66, high);
  d[2] = MakeDlgItem(kDlgButton, 7 * cell, 182, "Cancel", 66, high, kDlgCancelGroup);
  d[3] = MakeDlgItem(kDlgListBox, 2, 2, caption, 0, 7);
  d[3].ListSel = sel;
  return d;
}

// Runs a list dialog; the position chosen (1 on), 0 for none, -1 cancelled.
int16_t RunList(std::vector<DlgItem>& d, std::vector<std::string>& list) {
  std::vector<std::string> response(d.size());
  int16_t choice = 1, icon = 0, action = kDlgModal;
  DialogBoxG(choice, d, response, list, icon, action);
  if (choice != 1) return -1;
  const int16_t sel = d[3].ListSel;
  // Slot 0 of the list is not a choice, so a list of size 4 accepts positions 1 to 3; anything
  // outside counts as nothing chosen.
  return sel >= 1 && size_t(sel) < list.size() ? sel : int16_t(0);
}

// The fields read while the list is built are kept here, so ChooseRelation can offer them without
// opening the form file a second time.
struct RelForm {
  std::string entry;  // the list entry, padded
  std::vector<RelatedField> fields;
};

// The forms of the current folder that hold a field to relate to.
std::vector<RelForm> RelatableForms(const std::string& folder) {
  std::vector<std::string> names;
  int16_t found = 0;
  ReadFileList(folder + "*.FRM", names, found);
  std::vector<RelForm> forms;
  // With no match ReadFileList still returns one blank entry, so the test has to be on found and
  // not on the size of names.
  if (!found) return forms;
  for (size_t i = 1; i < names.size(); ++i) {
    RelForm f;
    f.entry = names[i];
    // The listed names carry trailing blanks, which must go before the path is built. A form that
    // cannot be read, or that has no field to relate to, is left out of the choice without a
    // message.
    if (ReadRelatedFields(folder + routines::TrimBlank(names[i]), f.fields) && !f.fields.empty())
      forms.push_back(std::move(f));
  }
  return forms;
}

// Cancelling either list ends the whole command, while having no form to offers leads back to the
// placement loop. Ext is filled just before the successful return, so the other ways out leave it
// as it came.
ExtentOutcome ChooseRelation(const FieldInfoG& f, FieldExtent& Ext) {
  const std::string folder = CurrentFolder();
  for (;;) {
    std::vector<RelForm> forms = RelatableForms(folder);
    if (forms.empty()) {
      Message({"Warning", "There are no .FRM files in the", "current directory to relate to!"});
      return kExtentBack;
    }
    std::vector<std::string> list(1, folder + "*.FRM");
    for (const RelForm& r : forms) list.push_back(r.entry);
    int16_t sel = 0;
    if (!routines::IsAllBlank(f.RelFile)) {
      std::string pattern = routines::TrimBlank(f.RelFile);
      // count goes in as the number of forms less one and comes back as the offset of the match
      // from element 1, negative for none. With three forms it goes in as 2, and a match at offset
      // 1 opens the list on position 2.
      int count = int(list.size()) - 2;
      routines::FindInStrArray(list, 1, count, pattern);
      if (count >= 0) sel = int16_t(count + 1);
    }
    std::vector<DlgItem> d = ListDialog("Files", "Select the file for relation: <", sel);
    int16_t file = RunList(d, list);
    if (file < 0) return kExtentEnd;
    if (file == 0) {
      Message({"Warning", "You must select a file to relate to!"});
      // Starting the loop again also reads the folder again, so the next list shows the files
      // present by then.
      continue;
    }
    const RelForm& form = forms[size_t(file - 1)];
    std::vector<std::string> names(1, "");
    int16_t field_sel = 1;
    // Positions in this list are not field numbers, because fields that cannot be related are
    // missing. If fields 1, 3 and 4 are offered, a stored RelFld of 3 opens the list on position
    // 2. Without a match the first field is preselected.
    for (size_t i = 0; i < form.fields.size(); ++i) {
      names.push_back(form.fields[i].name);
      if (form.fields[i].number == f.RelFld) field_sel = int16_t(i + 1);
    }
    // A relation always names a field: the dialog opens on one and asks again
    // when none is left chosen.
    int16_t pick = 0;
    while (pick == 0) {
      std::vector<DlgItem> fd = ListDialog("Fields", "Select the field for relation:<", field_sel);
      pick = RunList(fd, names);
      if (pick < 0) return kExtentEnd;
      if (pick == 0) basic::BeepStmt();
    }
    const RelatedField& chosen = form.fields[size_t(pick - 1)];
    Ext.RelFile = form.entry.substr(0, 8);
    Ext.RelFld = chosen.number;
    // This is the type the relational field behaves as; FieldTypeAndExtent uses it as the working
    // type when it picks how the extent is set.
    Ext.RelType = chosen.type;
    return kExtentReady;
  }
}

// ---- Stretching ----------------------------------------------------------------------

struct Stretch {
  // Pixel corners, both inclusive: the width is x2 - x1 + 1 and the height y2 - y1 + 1.
  int16_t x1, y1, x2, y2;
  int16_t op;
  int16_t panel_row;
  int16_t k;  // one column further left while the field number has two digits or more
  bool multi;
};

// Drawn with XOR, so a second call with the same corners removes the outline. It must therefore be
// called before the corners change and again afterwards.
void Outline(const Stretch& s) {
  routines::HideCursor();
  routines::DrawBox(s.x1, s.y1, s.x2, s.y2, s.op);
  routines::ShowCursor();
}

void ShowLength(const Stretch& s) {
  const int cell = formrt::CellHeight();
  const int16_t row = int16_t(s.panel_row + 1);
  routines::HideCursor();
  // The number goes right after "Length of Field:". The first panel line is 45 characters with a
  // one-digit field number, which puts the text at column 19 and the end of the 16-character
  // caption at 34, so the number stands at 35. Two digits move the centred panel one column left,
  // and k follows it.
  routines::GraphicsPrint(row, int16_t(35 - s.k), Right(NumText((s.x2 - s.x1 + 1) / 8), 2), kPanelColors);
  if (s.multi) routines::GraphicsPrint(row, 62, Right(NumText((s.y2 - s.y1 + 1) / cell), 2), kPanelColors);
  routines::ShowCursor();
}

std::vector<std::string> StretchLines(int16_t FldNo) {
  return {"", "Now locate the cursor at the end of Field#:" + basic::Str(FldNo), "Length of Field:"};
}

// The right column and last row of a cell field, stretched by the user.
ExtentOutcome StretchField(const int16_t FldNo, const int16_t Col, const int16_t Row, const int16_t PanelRow,
                           const int16_t Work, const FieldInfoG& f, const bool reset, int16_t& RightCol,
                           int16_t& LastRow) {
  const int cell = formrt::CellHeight();
  const int16_t fixed = FixedFieldWidth(Work);
  // A fixed type gets equal limits, so the clamp in the loop holds its width against mouse and
  // keys. Otherwise the width runs from one column to column 80: from Col 71 at most 80 pixels,
  // which is 10 columns.
  const int min_w = fixed ? fixed * 8 : 8, max_w = fixed ? fixed * 8 : (81 - Col) * 8;
  Stretch s{};
  s.x1 = int16_t((Col - 1) * 8);
  s.y1 = int16_t((Row - 1) * cell);
  s.multi = Work == kMulti;
  s.panel_row = PanelRow;
  s.k = FldNo >= 10 ? 1 : 0;
  // A field that keeps its type opens at its old right column: Col 10 with RCol 19 gives 10
  // columns. If the new start lies beyond the old right column, one column is used.
  int width = fixed ? fixed : std::max((reset ? 0 : f.RCol) - Col + 1, 1);
  width = std::clamp(width * 8, min_w, max_w);
  s.x2 = int16_t(s.x1 + width - 1);
  const int y2_min = s.y1 + cell - 1, y2_max = Settings()[slot::kScreenHeight] - 1;
  // For a multi-line field ScratchI holds the last text row. Row 12 with 14-pixel cells ends at
  // pixel 12 * 14 - 1 = 167.
  s.y2 = int16_t(s.multi && !reset && f.ScratchI > 0 ? f.ScratchI * cell - 1 : y2_min);
  // The upper limit is raised to y2_min when the screen ends above it, since std::clamp needs its
  // bounds in order.
  if (s.multi) s.y2 = int16_t(std::clamp<int>(s.y2, y2_min, std::max(y2_min, y2_max)));

  const std::vector<std::string> lines = StretchLines(FldNo);
  ShowPanel(lines, PanelRow, 0);
  const int16_t top = int16_t((PanelRow + 1) * cell - cell - 1), bottom = int16_t((PanelRow + 1) * cell);
  routines::HideCursor();
  int16_t fx2 = int16_t(289 - 8 * s.k);
  formrt::Draw3DFrame(int16_t(271 - 8 * s.k), top, fx2, bottom, 0);
  if (s.multi) {
    routines::GraphicsPrint(int16_t(PanelRow + 1), 47, "Number of rows:", kPanelColors);
    int16_t rx2 = 505;
    formrt::Draw3DFrame(487, top, rx2, bottom, 0);
  }
  routines::ShowCursor();
  // The one pixel under the top left corner picks the XOR word for the whole outline.
  int16_t pixel = routines::GetPixelColor(s.x1, s.y1);
  s.op = XorColor(15, pixel);
  Outline(s);
  ShowLength(s);

  // Set far in the past so that the first release of the button cannot pass for the second half of
  // a double click.
  int32_t last_release = routines::BiosTicks() - 1000;
  bool left_seen = false, accept = false, cancel = false;
  while (!accept && !cancel) {
    const int16_t key = basic::InkeyCode(basic::Inkey());
    int16_t mx = 0, my = 0, mb = 0;
    routines::MouseState(mx, my, mb);
    int w = s.x2 - s.x1 + 1, y2 = s.y2;
    if (mb & 1) {
      left_seen = true;
      // The column under the pointer is included: with x1 = 8 and mx = 100 the right edge becomes
      // 104, so w is 96, or 12 columns.
      w = ((mx + 8) / 8) * 8 - s.x1;
      // The bottom edge snaps to the nearest cell boundary: with 14-pixel cells my = 100 gives 97
      // and my = 105 gives 111.
      if (s.multi) y2 = ((cell / 2 + my) / cell) * cell - 1;
    } else if (mb & 6) {
      cancel = true;
    } else if (left_seen) {
      // Reached once per click, on the first pass with the buttons up. Two releases less than 8
      // BIOS ticks apart, a little under half a second, accept the field.
      left_seen = false;
      const int32_t now = routines::BiosTicks();
      if (routines::TicksElapsed(last_release, now) < kStretchDoubleClick) accept = true;
      last_release = now;
    }
    switch (key) {
      case kKeyRight: w += 8; break;
      case kKeyLeft: w -= 8; break;
      case kKeyUp: if (s.multi) y2 -= cell; break;
      case kKeyDown: if (s.multi) y2 += cell; break;
      case kKeyEnter: accept = true; break;
      case kKeyEsc: case kKeyF10: cancel = true; break;
      default: break;
    }
    // Mouse and keys meet here, so both obey the same limits. w can be negative at this point when
    // the pointer is left of the field.
    w = std::clamp(w, min_w, max_w);
    if (s.multi) y2 = std::clamp(y2, y2_min, std::max(y2_min, y2_max));
    if (s.x1 + w - 1 != s.x2 || y2 != s.y2) {
      // The first call erases the outline at the old corners and must come before they are
      // overwritten. Doing this just on a change keeps the outline from flickering.
      Outline(s);
      s.x2 = int16_t(s.x1 + w - 1);
      s.y2 = int16_t(y2);
      Outline(s);
      ShowLength(s);
    }
  }
  // The outline goes before the panel. The saved area was taken without the outline, so a later
  // XOR would leave a line on the restored picture wherever the two overlap.
  Outline(s);
  ShowPanel(lines, PanelRow, 1);
  if (cancel) {
    // Without this the button still held down could act again in the loop that takes over.
    routines::WaitMouseRelease();
    return kExtentBack;
  }
  // Turns pixels back into text cells, the reverse of the start values: 80 pixels from Col 10 end
  // in column 19, and a bottom edge of 167 with 14-pixel cells is row 12.
  RightCol = int16_t((s.x2 - s.x1 + 1) / 8 + Col - 1);
  LastRow = int16_t((s.y2 + 1) / cell);
  return kExtentReady;
}

// ---- The box of a pixel field ------------------------------------------------------

void Highlight(const FieldInfoG& f) {
  // For a pixel field LCol, Row, RCol and ScratchI hold the left, top, right and bottom pixels of
  // its box, not text cells.
  routines::HideCursor();
  routines::FillRectG(f.LCol, f.Row, f.RCol, f.ScratchI, kHighlight);
  routines::ShowCursor();
}

ExtentOutcome DrawFieldBox(const FieldInfoG& f, int16_t& Stored, int16_t& Work, FieldExtent& Ext) {
  const char* what = Work == kMouse ? "Mouse Field" : Work == kButton ? "Button Field" : "Scrollbar";
  const std::vector<std::string> lines = {"", "Using the Mouse or Cursor keys, draw",
                                          std::string("a box surrounding the ") + what};
  const int16_t panel_row = 20;
  ShowPanel(lines, panel_row, 0);
  // Only a box of the same kind of field is offered again.
  const bool has_box = f.RCol > 0 && IsPixelType(f.FType);
  if (has_box) {
    Highlight(f);
    // The type dialog can return just the horizontal scroll bar. Taking the type from the record
    // keeps a vertical bar vertical when its box is accepted unchanged.
    Stored = Work = f.FType;
  }
  int16_t x0 = 0, y0 = 0, b = 0, key = 0;
  // This first reading is the point the loop compares with. Moving away from it starts a new box;
  // Enter or button 2 without moving settles for what is there.
  GetCanvasInput(x0, y0, b, key);
  bool moved = false;
  while (key != kKeyEnter && b != 2) {
    int16_t x = 0, y = 0;
    GetCanvasInput(x, y, b, key);
    if (x != x0 || y != y0) {
      moved = true;
      break;
    }
  }
  // The old box is put into Ext before anything is drawn, so each later return that keeps it
  // already has the right coordinates.
  Ext.X1 = f.LCol;
  Ext.Y1 = f.Row;
  Ext.X2 = f.RCol;
  Ext.Y2 = f.ScratchI;
  if (has_box) Highlight(f);
  ShowPanel(lines, panel_row, 1);
  if (!moved && has_box) return kExtentReady;
  // Enter or Esc on a field without a box draws one, or leaves: a field
  // never goes into the list without a place.
  if (!moved && b == 2) {
    routines::WaitMouseRelease();
    return kExtentBack;
  }
  auto& s = Settings();
  for (;;) {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, button = 0, flags = 0;
    // Choosing a box draws nothing: the picture keeps its changed flag.
    const int16_t drawn = s[slot::kDrawingChanged];
    s[slot::kCommand] = kCmdFieldBox;
    BoxTool(x1, y1, x2, y2, kBoxSelect, button, kBoxGuide, flags);
    s[slot::kCommand] = 0;
    s[slot::kDrawingChanged] = drawn;
    // The click that ended the box is not one for the dialog that follows.
    int16_t status = 0, count = 0, px = 0, py = 0;
    routines::MouseButtonPresses(1, status, count, px, py);
    if (button == 2) {
      // Giving up the new box falls back on the old one, which Ext still holds.
      if (has_box) return kExtentReady;
      routines::WaitMouseRelease();
      return kExtentBack;
    }
    if (x1 == x2 || y1 == y2) {
      // A box without an inside could never be clicked.
      basic::BeepStmt();
      continue;
    }
    Ext.X1 = x1;
    Ext.Y1 = y1;
    Ext.X2 = x2;
    Ext.Y2 = y2;
    // The box decides which way a scroll bar runs.
    if (IsScrollBar(Work)) Stored = Work = x2 - x1 < y2 - y1 ? int16_t(kVScroll) : int16_t(kHScroll);
    return kExtentReady;
  }
}

}  // namespace

// StretchField takes the limits from this width: PHONE gives 14 * 8 = 112 pixels for both. A 0
// leaves the width to the user.
int16_t FixedFieldWidth(const int16_t& Type) {
  switch (Type) {
    case kLogic: return 1;
    case kUSDate: case kEDate: case kZip: return 10;
    case kSoSec: return 11;
    case kPhone: return 14;
    default: return 0;
  }
}

std::vector<DlgItem> FieldTypeDialogItems(const int16_t& FldNo) {
  const int cell = formrt::CellHeight(), g = cell == 8 ? 2 : 0;
  const int16_t high = Settings()[slot::kButtonHeight];
  // Buttons are placed in pixels and the label at a pixel row, whereas options and frames below
  // use text rows and columns.
  const int button_row = 2 * cell - cell / 2 - g - 1;
  std::vector<DlgItem> d(kTypeElements);
  d[0].Text = "Select Field Type";
  d[1] = MakeDlgItem(kDlgButton, button_row, 214, "OK", 66, high);
  d[2] = MakeDlgItem(kDlgButton, button_row, 294, "Cancel", 66, high, kDlgCancelGroup);
  d[3] = MakeDlgItem(kDlgLabel, cell, 4, "Current Field#: " + NumText(FldNo));
  for (size_t e = kFirstOption; e <= kScrollBarOption; ++e) {
    int16_t row = 0, col = 0;
    OptionPlace(e, row, col);
    const TypeOption& o = kTypeOptions[e - kFirstOption];
    d[e] = MakeDlgItem(kDlgOption, row, col, o.caption, e == 19 ? 8 : 0, 0, 1, o.hot);
  }
  d[26] = MakeDlgItem(kDlgFrame, 4, 1, "Text Fields", 22, 6);
  d[27] = MakeDlgItem(kDlgFrame, 12, 1, "Numeric", 22, 5);
  d[28] = MakeDlgItem(kDlgFrame, 4, 25, "Formatted", 21, 6);
  d[29] = MakeDlgItem(kDlgFrame, 12, 25, "Special", 21, 5);
  d[30] = MakeDlgItem(kDlgFrame, 1, 1, "", 22, 1);
  return d;
}

std::vector<std::string> FieldTypeResponses(const int16_t& FldNo, const int16_t& Stored) {
  std::vector<std::string> r(kTypeElements);
  r[3] = Right(NumText(FldNo), 3);
  size_t e = kFirstOption;
  // A type outside the range keeps the String option from the line above, so r is never indexed by
  // a damaged number.
  if (Stored >= kString && Stored <= kHScroll) e = size_t(Stored) + 3;
  if (Stored == kVScroll) e = kScrollBarOption;
  r[e] = "O";
  return r;
}

int16_t ChosenFieldType(const std::vector<std::string>& Response) {
  for (size_t e = kFirstOption; e <= kScrollBarOption && e < Response.size(); ++e)
    if (Response[e] == "O") return int16_t(e - 3);
  return kString;
}

bool ResetOnTypeChange(const int16_t& FldNo, const int16_t& NewType, formrt::FieldArray& Fld,
                       std::vector<std::string>& Formula, std::vector<std::string>& Help) {
  if (FldNo < 1 || size_t(FldNo) >= Fld.size()) return false;
  FieldInfoG& f = Fld[size_t(FldNo)];
  // An undefined field has nothing to lose, and a scroll bar that changes direction counts as the
  // same type, so neither is reset.
  if (f.FType <= 0 || Kind(f.FType) == Kind(NewType)) return false;
  f = BlankFieldInfo();
  // Formula and Help are checked against their own sizes, as either may be shorter than Fld.
  if (size_t(FldNo) < Formula.size()) Formula[size_t(FldNo)].clear();
  if (size_t(FldNo) < Help.size()) Help[size_t(FldNo)].clear();
  return true;
}

bool RelatableType(const int16_t& Type) {
  return Type >= kString && Type <= kList && Type != kMulti && Type != kScroll && Type != kRelate;
}

bool ReadRelatedFields(const std::string& Path, std::vector<RelatedField>& Fields) {
  Fields.clear();
  int16_t h = 0;
  routines::FileOpenRead(Path, h);
  if (routines::DOSError()) return false;
  const int32_t size = routines::FileSizeByName(Path);
  std::array<uint8_t, kFieldInfoSize> rec{};
  // The file is a run of equal records: the header, which holds the field count, then one record
  // per field. Less than one record means there is no header.
  bool ok = size >= int32_t(kFieldInfoSize);
  if (ok) {
    routines::FileReadVar(h, std::span<uint8_t>(rec), uint16_t(kFieldInfoSize));
    ok = !routines::DOSError();
  }
  if (ok) {
    const int in_file = int(size / int32_t(kFieldInfoSize)) - 1;
    // The stored count is not taken on trust: a file of five whole records has room for four
    // fields, so a header claiming 200 is cut to 4.
    const int n = std::clamp<int>(formrt::UnpackFieldInfo(rec.data()).Fields, 0, std::min(in_file, kMaxFields));
    for (int i = 1; i <= n && ok; ++i) {
      routines::FileReadVar(h, std::span<uint8_t>(rec), uint16_t(kFieldInfoSize));
      ok = !routines::DOSError();
      if (!ok) break;
      const FieldInfoG r = formrt::UnpackFieldInfo(rec.data());
      // For a relational field ScratchI holds the type it behaves as, and that type decides
      // whether it can be a target.
      const int16_t type = r.FType == kRelate ? r.ScratchI : r.FType;
      if (RelatableType(type)) Fields.push_back({r.FldName, int16_t(i), type});
    }
  }
  // The error code is taken before the close, which may set its own, and put back for the caller
  // if reading failed.
  const int16_t err = routines::WhichError();
  routines::FileClose(h);
  if (!ok) {
    Fields.clear();
    routines::SetErrorCode(err);
  }
  return ok;
}

ExtentOutcome FieldTypeAndExtent(const int16_t& FldNo, const int16_t& Col, const int16_t& Row,
                                 const int16_t& PanelRow, formrt::FieldArray& Fld,
                                 std::vector<std::string>& Formula, std::vector<std::string>& Help,
                                 FieldExtent& Ext) {
  if (FldNo < 1 || size_t(FldNo) >= Fld.size()) return kExtentEnd;
  Ext = FieldExtent{};
  Ext.FldNo = FldNo;
  Ext.Col = Col;
  Ext.Row = Row;
  // One column and one row is the starting extent; the text-cell branch replaces it, while a pixel
  // field passes its box in X1 to Y2.
  Ext.RightCol = Col;
  Ext.LastRow = Row;

  std::vector<DlgItem> dlg = FieldTypeDialogItems(FldNo);
  std::vector<std::string> response = FieldTypeResponses(FldNo, Fld[size_t(FldNo)].FType), list(1);
  int16_t choice = 1, icon = 0, action = kDlgModal;
  DialogBoxG(choice, dlg, response, list, icon, action);
  if (choice != 1) return kExtentEnd;
  int16_t stored = ChosenFieldType(response), work = stored;
  // The reset takes effect at once and must come before the copy below, so that the following
  // steps see a blank field and not the old type's extent. Leaving a later step does not bring the
  // old definition back.
  const bool reset = ResetOnTypeChange(FldNo, stored, Fld, Formula, Help);
  const FieldInfoG f = Fld[size_t(FldNo)];

  ExtentOutcome out = kExtentReady;
  if (stored == kRelate) {
    out = ChooseRelation(f, Ext);
    if (out != kExtentReady) return out;
    // From here the two types differ: the record keeps kRelate, but the extent is set by the type
    // of the related field.
    work = Ext.RelType;
  }
  if (IsPixelType(work)) {
    out = DrawFieldBox(f, stored, work, Ext);
  } else {
    // A fixed width that runs past the screen's last column has nowhere to go.
    const int16_t fixed = FixedFieldWidth(work);
    // A PHONE field is 14 wide, so it fits from column 67, ending at 80, and is refused from
    // column 68 on.
    if (fixed && Col + fixed - 1 > kScreenCols) {
      basic::BeepStmt();
      return kExtentBack;
    }
    out = StretchField(FldNo, Col, Row, PanelRow, work, f, reset, Ext.RightCol, Ext.LastRow);
  }
  // Stored after the extent step because DrawFieldBox may turn a horizontal scroll bar into a
  // vertical one.
  Ext.StoredType = stored;
  Ext.WorkType = work;
  return out;
}

}  // namespace designer
