// VBDOSVLX's control painter and field records: each VB-DOS control painted
// in the graphics look (sunken 3-D edges) or the text look (box characters),
// the FieldInfoG record that makes it a field in VLX, and the three files of
// a converted form.
#include "converters/vbdospaint.h"

#include <algorithm>

#include "basic/basic.h"
#include "converters/startup.h"
#include "designer/filedlgs.h"
#include "designer/formdef.h"
#include "designer/screenfile.h"
#include "formrt/scrollb.h"
#include "formrt/shapes.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/pcx.h"

namespace converters {

using formrt::FieldArray;
using formrt::FieldInfoG;

namespace {

constexpr int kMaxRecord = kVbRecords - 1;

// Values outside the 16-bit range are clamped, not wrapped: a pixel product of 40000 becomes
// 32767, so an oversized coordinate keeps its sign.
int16_t S16(int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); }

void Fill(int x1, int y1, int x2, int y2, int colour) {
  routines::FillRectG(S16(x1), S16(y1), S16(x2), S16(y2), int16_t(colour));
}
void Box(int x1, int y1, int x2, int y2, int colour) {
  routines::DrawBox(S16(x1), S16(y1), S16(x2), S16(y2), int16_t(colour));
}
void Print(int row, int col, const std::string& text, int colours) {
  routines::GraphicsPrint(S16(row), S16(col), text, int16_t(colours));
}
std::string Padded(const std::string& s, int n) {
  std::string t = basic::Left(s, n);
  t.resize(size_t(std::max(n, 0)), ' ');
  return t;
}
// CompactVbRecords compares FldName with Name8(""), so names must be cut or blank-filled to the
// same 8 characters here.
std::string Name8(const std::string& s) { return Padded(s, 8); }

enum class Kind {
  TextBox, CheckBox, OptionButton, CommandButton, ComboBox, HScrollBar, VScrollBar, ListBox,
  PictureBox, Frame, Label, Other
};
struct KindName {
  const char* name;
  Kind kind;
};
// Names stand in upper case because KindOf upper-cases the text before comparing. The drive list
// shares the combo box's painter, and the directory and file lists share the list box's.
const KindName kKinds[] = {
    {"TEXTBOX", Kind::TextBox},         {"CHECKBOX", Kind::CheckBox},   {"OPTIONBUTTON", Kind::OptionButton},
    {"COMMANDBUTTON", Kind::CommandButton}, {"COMBOBOX", Kind::ComboBox}, {"DRIVELISTBOX", Kind::ComboBox},
    {"HSCROLLBAR", Kind::HScrollBar},   {"VSCROLLBAR", Kind::VScrollBar}, {"LISTBOX", Kind::ListBox},
    {"DIRLISTBOX", Kind::ListBox},      {"FILELISTBOX", Kind::ListBox}, {"PICTUREBOX", Kind::PictureBox},
    {"FRAME", Kind::Frame},             {"LABEL", Kind::Label},
};
Kind KindOf(const std::string& kind) {
  std::string u = basic::UCase(kind);
  for (const auto& k : kKinds)
    if (u == k.name) return k.kind;
  return Kind::Other;
}

// Where one control lies: text cells (R, K, H, W) and its pixels.
struct Place {
  // R and K are the top left cell counted from 1, and ch is the cell height in pixels. With K 3
  // and W 10, L() is 16 and Rt() is 95, both inclusive, so ten cells give 80 pixels.
  int R, K, H, W, ch;
  int L() const { return 8 * (K - 1); }
  int T() const { return ch * (R - 1); }
  int Rt() const { return 8 * (K + W - 1) - 1; }
  int B() const { return ch * (R + H - 1) - 1; }
  // The middle row, or the upper of the two middle rows when H is even: H 3 and H 4 both give R +
  // 1, and H 1 gives R.
  int Mid() const { return R + (H + 1) / 2 - 1; }
};

struct Look {
  // back and fore belong to the control and form_fore to the form, while light and dark are
  // derived from the form's background, because the edges lie against the form.
  int back, fore, form_fore, light, dark;
  bool text;
  int Colours() const { return back * 256 + fore; }
};

// Field, outline and edges of a one-row entry box whose right end is pulled
// in by cut pixels (8 for a text box, 16 for a combo box's button).
void EntryBox(const Place& p, const Look& k, int top_off, int bottom, int cut) {
  const int L = p.L(), T = p.T(), Rt = p.Rt();
  // The fill starts at the second cell, the outline lies one pixel outside it and the edges one
  // pixel further out. The field records start at K + 1 to match, so moving one means moving the
  // other.
  Fill(L + 8, T + top_off, Rt - cut, bottom - 1, k.back);
  Box(L + 7, T - 1 + top_off, Rt - cut + 1, bottom, k.form_fore);
  DrawEdges(S16(L + 6), S16(T - 2 + top_off), S16(Rt - cut + 2), S16(bottom + 1), S16(k.light), S16(k.dark));
}

void FrameOf(const Place& p, int style, int colours) {
  // DrawCharFrame takes references and changes the colours when the background is 0, so it is
  // given copies.
  int16_t r = S16(p.R), c = S16(p.K), h = S16(p.H), w = S16(p.W), s = S16(style), col = S16(colours);
  DrawCharFrame(r, c, h, w, s, col);
}

// The caption of a label in lines of at most w characters, cut at the last
// blank that fits (or at w when there is none), from row to last.
void LabelCaption(const std::string& caption, int w, int row, int last, int col, int align, int colours) {
  if (w < 1) return;
  std::string rest = caption;
  for (; !rest.empty() && row <= last; ++row) {
    std::string line;
    if (int(rest.size()) <= w) {
      line = rest;
      rest.clear();
    } else {
      // The search includes position w itself, so a word that ends exactly at the width stays
      // whole: "Save the file" with w 8 finds the blank at 8 and gives "Save the", then "file".
      size_t blank = rest.find_last_of(' ', size_t(w));
      if (blank == std::string::npos) {
        line = rest.substr(0, size_t(w));
        rest.erase(0, size_t(w));
      } else {
        line = rest.substr(0, blank);
        rest.erase(0, blank + 1);
      }
    }
    // Dropping the leading blanks starts the next line with a word. A rest of blanks only becomes
    // empty, which ends the loop.
    size_t keep = rest.find_first_not_of(' ');
    rest.erase(0, keep == std::string::npos ? rest.size() : keep);
    line = basic::RTrim(line);
    // No line is longer than w, so free is never negative. Alignment 1 puts all of it on the left
    // and 2 puts half, rounded down: 3 free cells give one blank before the text.
    int free = w - int(line.size());
    if (align == 1) line = basic::Space(free) + line;
    else if (align == 2) line = basic::Space(free / 2) + line;
    Print(row, col, line, colours);
  }
}

void PaintTextBox(const Place& p, const Look& k, const VbControlProps& c, bool fixed, FieldInfoG* rec) {
  const bool border = c.BorderStyle != 0;
  const int L = p.L(), T = p.T(), ch = p.ch;
  if (p.H <= 1) {
    if (k.text)
      Print(p.R, p.K, border ? "[" + basic::Space(p.W - 2) + "]" : basic::Space(p.W), k.Colours());
    else if (border)
      EntryBox(p, k, 0, T + ch, 8);
    else
      Fill(L, T, p.Rt(), T + ch - 1, k.back);
  } else if (k.text) {
    FrameOf(p, c.BorderStyle, k.Colours());
  } else if (border) {
    // Above two rows the box leaves out the first and last row. With R 4 and H 5 it fills rows 5
    // to 7, which the record repeats as Row 5 and, for a multi-line field, ScratchI 7.
    EntryBox(p, k, p.H > 2 ? ch : 0, T + (p.H - 1) * ch, 8);
  } else {
    Fill(L, T, p.Rt(), p.B(), k.back);
  }
  if (!rec) return;
  rec->Row = S16(p.R + (border && p.H > 2 ? 1 : 0));
  rec->LCol = S16(p.K + (border ? 1 : 0));
  // RCol is the last cell inside the field. A bordered box with K 10 and W 20 gets LCol 11 and
  // RCol 28, the cell where EntryBox's fill ends.
  rec->RCol = S16(rec->LCol + p.W - (border ? 3 : 1));
  rec->Value = S16(k.fore);
  if (c.MultiLine) {
    rec->FType = formrt::kMulti;
    rec->StorLen = 4;
    rec->ScratchI = S16(rec->Row + p.H - (border ? 3 : 1));
  } else {
    rec->FType = fixed ? formrt::kString : formrt::kScroll;
    rec->StorLen = S16(fixed ? (border ? p.W - 1 : p.W) : 2 * p.W);
    rec->Decimals = 0;
    rec->ScratchI = 1;
  }
}

void PaintCheck(const Place& p, const Look& k, const VbControlProps& c, bool option, FieldInfoG* rec) {
  const int row = p.Mid();
  if (k.text) {
    if (option)
      Print(row, p.K, "( ) " + basic::Left(c.Caption, p.W - 4), k.Colours());
    else
      Print(row, p.K, Padded("[ ] " + c.Caption, p.W), k.Colours());
  } else {
    if (option) {
      Print(row, p.K + 3, basic::Left(c.Caption, p.W - 4), k.Colours());
      Print(row, p.K + 1, "  ", k.Colours());
    } else {
      Print(row, p.K + 1, basic::Left("  " + c.Caption, p.W - 4), k.Colours());
    }
    // The square is the pixel area of cell K + 1, the same cell the record names as LCol and RCol.
    // It is drawn after the text because its outline and edges reach into the neighbouring cells,
    // where the text and blanks go.
    const int x0 = 8 * p.K, y0 = p.ch * (row - 1), x1 = x0 + 7, y1 = y0 + p.ch - 1;
    Box(x0 - 1, y0 - 1, x1 + 1, y1 + 1, k.form_fore);
    DrawEdges(S16(x0 - 2), S16(y0 - 2), S16(x1 + 2), S16(y1 + 2), S16(k.light), S16(k.dark));
  }
  if (!rec) return;
  rec->FType = formrt::kLogic;
  rec->Row = S16(row);
  rec->LCol = rec->RCol = S16(p.K + 1);
  rec->StorLen = 1;
  // Option buttons and check boxes share the type kLogic; the first character of RelFile tells
  // them apart.
  rec->RelFile = Padded(option ? std::string(1, char(7)) : std::string("X"), 8);
}

void PaintButton(const Place& p, const Look& k, const VbControlProps& c, FieldInfoG* rec) {
  const int b = k.back;
  int face, shadow, light;
  // Backgrounds 0 and 8 have their own shades. The others pair a colour from 1 to 7 with its
  // bright partner, so 3 and 11 both give face 3, shadow 8 and light 11.
  if (b == 0) face = 0, shadow = 0, light = 8;
  else if (b == 8) face = 8, shadow = 0, light = 7;
  else if (b < 8) face = b, shadow = 8, light = b + 8;
  else face = b - 8, shadow = 8, light = b;
  const int ch = p.ch;
  const int x1 = 8 * p.K - 5, x2 = 8 * (p.K + p.W) - 13;
  // With ch 14 and R 5, a button three rows high runs from pixel 63 to 90. At one row the same
  // sums give 63 and 62, which is the case handled next.
  int y1 = ch * p.R - ch / 2, y2 = ch * (p.R + p.H - 1) - ch / 2 - 1;
  // Half a row in from the top and the bottom leaves nothing of a button one
  // row high (its bottom would lie above its top): it takes its own row.
  if (p.H < 2) y1 = p.T(), y2 = p.B();
  formrt::Draw3DPanel(S16(x1), S16(y1), S16(x2), S16(y2), 2, S16(face), S16(shadow), S16(light));
  std::string cap = basic::Left(c.Caption, p.W - 2);
  // The caption is centred by halves: W 12 and four characters start at K + 4. Its foreground is 0
  // whatever the control's ForeColor says.
  if (!cap.empty()) Print(p.Mid(), p.K + p.W / 2 - int(cap.size()) / 2, cap, b * 256);
  if (!rec) return;
  rec->FType = formrt::kButton;
  // A button's record holds the pixel bounds of its panel, not text cells, with the bottom in
  // ScratchI. StorLen 0 means it takes no room in the data record.
  rec->Row = S16(y1);
  rec->LCol = S16(x1);
  rec->RCol = S16(x2);
  rec->ScratchI = S16(y2);
  rec->StorLen = 0;
  rec->Value = 255;
}

void PaintCombo(const Place& p, const Look& k, FieldInfoG* rec) {
  if (k.text)
    Print(p.R, p.K, "[" + basic::Space(p.W - 3) + "]", k.Colours());
  else
    EntryBox(p, k, 0, p.T() + p.ch, 16);
  if (!rec) return;
  rec->FType = formrt::kList;
  rec->Row = S16(p.R);
  rec->LCol = S16(p.K + 1);
  // The box ends 16 pixels early, so with K 10 and W 20 the field covers cells 11 to 27, which are
  // the 17 characters of StorLen.
  rec->RCol = S16(p.K + p.W - 3);
  rec->StorLen = S16(p.W - 3);
}

void PaintScrollBar(const Place& p, VbControlProps c, bool vertical, FieldInfoG* rec) {
  int16_t orient = vertical ? -1 : 0;
  formrt::DrawScrollBarWith(S16(p.L()), S16(p.T()), S16(p.Rt() + 1), S16(p.B() + 1), orient, 15, 7, 8, 7, ArrowBoxH,
                            ArrowBoxV);
  // The record must not get an empty range. Equal limits of 0 become 0 to 1, while at 32767 the
  // lower limit goes down because raising the upper one would overflow. c is a copy, so
  // State.Control, whose values carry over to the next control, stays unchanged.
  if (c.Min == c.Max) {
    if (c.Max == INT16_MAX) --c.Min;
    else ++c.Max;
  }
  if (!rec) return;
  rec->FType = vertical ? formrt::kVScroll : formrt::kHScroll;
  rec->Row = S16(p.T());
  rec->LCol = S16(p.L());
  rec->RCol = S16(p.Rt() + 1);
  rec->ScratchI = S16(p.B() + 1);
  rec->StorLen = 2;
  rec->LowRange = c.Min;
  rec->HiRange = c.Max;
  rec->RelFld = c.LargeChange;
  rec->Indexed = c.SmallChange;
  rec->Value = c.Min;
  // RelHandle starts 16 pixels past the top of a vertical bar or the left end of a horizontal one,
  // in step with Value, which starts at Min.
  rec->RelHandle = S16(vertical ? rec->Row + 16 : rec->LCol + 16);
}

// A mouse region's record: pixels.
void MouseRegion(FieldInfoG& rec, int row, int lcol, int rcol, int last) {
  // Only the type and the bounds are set here; the list and picture painters add StorLen and
  // Decimals themselves.
  rec.FType = formrt::kMouse;
  rec.Row = S16(row);
  rec.LCol = S16(lcol);
  rec.RCol = S16(rcol);
  rec.ScratchI = S16(last);
}

// A box filled in the control's colour, outlined in the form's and edged one
// pixel outside (right reaches further out on a list box).
void FieldArea(const Look& k, int x1, int y1, int x2, int y2, int right) {
  Fill(x1, y1, x2, y2, k.back);
  Box(x1, y1, x2, y2, k.form_fore);
  DrawEdges(S16(x1 - 1), S16(y1 - 1), S16(x2 + right), S16(y2 + 1), S16(k.light), S16(k.dark));
}

void PaintListBox(const Place& p, const Look& k, FieldInfoG* rec) {
  int row, lcol, rcol, last;
  if (k.text) {
    row = p.T(), lcol = p.L(), rcol = p.Rt(), last = p.B();
    FrameOf(p, 1, k.back * 256);
  } else {
    // The box is pulled in by almost a row at the top and bottom and almost a cell at each side.
    // The same four numbers go into the record, so the mouse region always matches what was
    // painted.
    row = p.T() + p.ch - 1, lcol = p.L() + 7, rcol = p.Rt() - 7, last = p.B() + 1 - p.ch;
    FieldArea(k, lcol, row, rcol, last, 2);
  }
  if (!rec) return;
  MouseRegion(*rec, row, lcol, rcol, last);
  rec->StorLen = S16(p.W - 2);
  rec->Decimals = S16(k.text ? k.back : 14);
}

void PaintPicture(const Place& p, const Look& k, const VbControlProps& c, FieldInfoG* rec) {
  const bool border = c.BorderStyle != 0;
  int row = p.T(), lcol = p.L(), rcol = p.Rt();
  const int last = p.B();
  if (k.text) {
    FrameOf(p, c.BorderStyle, k.back * 256);
  } else {
    if (border) row = p.T() + p.ch, lcol = p.L() + 7, rcol = p.Rt() - 8;
    if (border)
      FieldArea(k, lcol, row, rcol, last, 1);
    else
      Fill(lcol, row, rcol, last, k.back);
  }
  if (!rec) return;
  MouseRegion(*rec, row, lcol, rcol, last);
  rec->StorLen = 0;
  rec->Decimals = 14;
  rec->Value = 255;
}

void PaintFrame(const Place& p, const Look& k, const VbControlProps& c, VbState& st) {
  // The offsets are kept in the shared state for use after this frame is painted: a form at column
  // 5 with a frame at column 12 gives FrameCol 7.
  st.FrameCol = S16(p.K - st.Form.Left);
  st.FrameRow = S16(p.R - st.Form.Top);
  if (k.text) {
    FrameOf(p, 1, k.back * 256);
  } else {
    const int ch = p.ch;
    // The outline starts about half a row down, so that the caption printed in row R sits across
    // its top line.
    const int x1 = p.L() + 4, y1 = p.T() + ch - ch / 2, x2 = p.Rt() - 4, y2 = p.B() - ch / 2;
    Box(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 0);
    DrawEdges(S16(x1 - 2), S16(y1 - 2), S16(x2 + 2), S16(y2 + 2), S16(k.light), S16(k.dark));
    Fill(x1, y1, x2, y2, k.back);
  }
  // The caption comes last because it covers part of the top line, and it uses the form's colours
  // so that it looks cut out of the frame.
  Print(p.R, p.K + 1, basic::Left(" " + c.Caption + " ", p.W - 3),
        (st.Form.BackColor & 15) * 256 + (st.Form.ForeColor & 15));
}

void PaintLabel(const Place& p, const Look& k, const VbControlProps& c) {
  // DrawCharFrame draws double lines for style 3 and single ones for 1 and 2, so border style 2
  // has to be mapped to 3.
  const int style = c.BorderStyle == 2 ? 3 : c.BorderStyle;
  const bool border = style != 0;
  const int L = p.L(), T = p.T(), Rt = p.Rt(), B = p.B(), ch = p.ch;
  if (k.text) {
    if (p.H <= 1)
      Print(p.R, p.K, border ? basic::StringN(p.W, char(196)) : basic::Space(p.W), k.Colours());
    else
      FrameOf(p, style, k.back * 256);
  } else if (border && p.H > 2) {
    const int bottom = T + (p.H - 1) * ch;
    Fill(L + 7, T + ch - 1, Rt - 8, bottom - 1, k.back);
    Box(L + 6, T + ch - 2, Rt - 7, bottom, 0);
    DrawEdges(S16(L + 5), S16(T + ch - 3), S16(Rt - 6), S16(bottom + 1), S16(k.light), S16(k.dark));
  } else {
    Fill(L, T, Rt, B, k.back);
    if (border) {
      Box(L - 1, T - 1, Rt + 1, B + 1, 0);
      DrawEdges(S16(L - 2), S16(T - 2), S16(Rt + 2), S16(B + 2), S16(k.light), S16(k.dark));
    }
  }
  // With a border the caption runs from row R + 1 to R + H - 2, and up to two rows high there is
  // no such row.
  if (border && p.H <= 2) return;
  const int w = border ? p.W - 1 : p.W;
  const int first = border ? p.R + 1 : p.R, last = border ? p.R + p.H - 2 : p.R + p.H - 1;
  const int col = !border && c.Alignment == 0 ? p.K : p.K + 1;
  LabelCaption(c.Caption, w, first, last, col, c.Alignment, k.Colours());
}

// Puts the form definition and record declaration of Records in place with
// also (the screen, complete under a temporary name) after them; a form of
// no fields puts only also in place and leaves any form files as they are.
int16_t PutVbFormFiles(const std::string& Spec, FieldArray& Records, routines::TempFile* also) {
  // CompactVbRecords packs the used records to the front, so an empty record 1 means that there
  // are no fields at all. Calling this before compaction could mistake a gap at TabIndex 0 for an
  // empty form.
  if (Records.size() < 2 || Records[1].RCol == 0) {
    int16_t err = also && !also->temp.empty() ? routines::ReplaceByTemporary(*also) : 0;
    if (err) routines::DiscardTemporary(*also);
    return err;
  }
  const int n = designer::CountFormFields(Records, &FieldInfoG::Row);
  const std::string bi = ConverterRecordDeclaration(Spec, Records, n);
  return designer::PutFormFiles(designer::StripExtension(Spec), designer::FormTarget{},
                                designer::FormDefText(Records, n, {}, {}), &bi, also);
}

}  // namespace

// ---- Painters -----------------------------------------------------------------------
void ShadeColors(int16_t Back, int16_t& Light, int16_t& Dark) {
  // The shade partner of a colour lies 8 away: 3 gives light 11 and 11 gives light 3. Black and
  // dark grey would pair with each other that way, so they have their own values.
  if (Back == 0) Light = 8, Dark = 0;
  else if (Back == 8) Light = 7, Dark = 0;
  else if (Back >= 1 && Back <= 7) Light = int16_t(Back + 8), Dark = 8;
  else if (Back >= 9 && Back <= 15) Light = int16_t(Back - 8), Dark = 8;
  else Light = 15, Dark = 8;
}

void DrawEdges(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Light, int16_t Dark) {
  // Dark on the top and left with light on the right and bottom makes the area look sunken. The
  // light lines are drawn last and so own the top right and bottom left corners.
  routines::DrawLine(X1, Y1, X2, Y1, Dark);
  routines::DrawLine(X1, Y1, X1, Y2, Dark);
  routines::DrawLine(X2, Y1, X2, Y2, Light);
  routines::DrawLine(X1, Y2, X2, Y2, Light);
}

void DrawCharFrame(int16_t& Row, int16_t& Col, int16_t& Height, int16_t& Width, int16_t& Style, int16_t& Colors) {
  if (Height < 1 || Width < 1) return;
  struct Set {
    uint8_t tl, tr, bl, br, h, v;
  };
  // Taking the style modulo 8 lets a caller add 8 to keep the same characters but skip the shading
  // below, which applies only to styles up to 4. PaintVbForm does this: border 1 becomes 9 and
  // still selects single lines.
  const int sel = Style % 8;
  const Set set = sel == 1 || sel == 2   ? Set{218, 191, 192, 217, 196, 179}
                  : sel == 3 || sel == 4 ? Set{201, 187, 200, 188, 205, 186}
                                         : Set{32, 32, 32, 32, 32, 32};
  int shade = Colors;
  if (Style <= 4) {
    const int b = Colors / 256;
    if (b >= 1 && b <= 7) shade = b * 256 + b + 8;
    else if (b == 8) shade = b * 256 + 7;
    else if (b >= 9 && b <= 15) shade = b * 256 + b - 8;
    else if (b == 0) {
      // Background 0 has no bright partner that shows, so the right and bottom use 7 and the rest
      // 8. This writes to the caller's variable, the one parameter changed here.
      shade = 7;
      Colors = 8;
    }
  }
  const int w = Width - 2;
  auto ch = [](uint8_t c) { return std::string(1, char(c)); };
  const int r = Row, c = Col, right = Col + Width - 1, bottom = Row + Height - 1;
  Print(r, c, ch(set.tl) + basic::StringN(w, char(set.h)), Colors);
  Print(r, right, ch(set.tr), shade);
  for (int i = r + 1; i < bottom; ++i) {
    Print(i, c, ch(set.v) + basic::Space(w) + ch(set.v), Colors);
    // The right cell is printed a second time in the shade colour, over the one the full row has
    // just put there.
    Print(i, right, ch(set.v), shade);
  }
  Print(bottom, c, ch(set.bl), Colors);
  Print(bottom, c + 1, basic::StringN(w, char(set.h)) + ch(set.br), shade);
}

void ArrowBoxH(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t) {
  // Bevels grow with the box: a height difference of 28 gives b 2 and e 1. The lower bound of 1
  // keeps a light edge on small boxes, where the division gives 0.
  const int b = (Y2 - Y1) / 12, e = std::max<int>(basic::CInt(b / 2.0), 1);
  Fill(X1, Y1, X2, Y2, 7);
  Box(X1, Y1, X2, Y2, 0);
  Fill(X1 + 1, Y1 + 1, X2 - 1, Y1 + e, 15);
  Fill(X1 + 1, Y2 - b - 1, X2 - 1, Y2 - 1, 8);
  Fill(X1 + 1, Y1 + 1, X1 + 1, Y2 - e - 1, 15);
  Fill(X2 - 2, Y1 + e + 1, X2 - 1, Y2 - 1, 8);
}

void ArrowBoxV(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t) {
  // The same scheme measured across the width: X2 - X1 of 16 gives d 1 and e 1, so the dark right
  // side is two pixels wide.
  const int d = (X2 - X1 + 1) / 12, e = std::max<int>(basic::CInt(d / 2.0), 1);
  Fill(X1, Y1, X2, Y2, 7);
  Box(X1, Y1, X2, Y2, 0);
  Fill(X1 + 1, Y2 - 2, X2 - 1, Y2 - 1, 8);
  Fill(X2 - d - 1, Y1 + 1, X2 - 1, Y2 - 1, 8);
  Fill(X1 + 1, Y1 + 2, X1 + e, Y2 - 2, 15);
  routines::DrawLine(S16(X1 + 1), S16(Y1 + 1), S16(basic::CInt(X2 - 2 - d / 2.0)), S16(Y1 + 1), 15);
}

void PaintVbForm(VbState& State) {
  const VbFormProps& f = State.Form;
  int16_t row = f.Top, col = f.Left, h = f.Height, w = f.Width, style = S16(f.BorderStyle + 8);
  int16_t colours = S16((f.BackColor & 15) * 256 + (f.ForeColor & 15));
  DrawCharFrame(row, col, h, w, style, colours);
  std::string title = basic::Space(f.Width - 2);
  std::string cap = basic::Left(f.Caption, f.Width - 2);
  // A caption as long as the bar starts at its first cell.
  int at = std::max(1, (f.Width - 2) / 2 - int(cap.size()) / 2);
  // Position 1 is the first cell of the bar. A form 40 wide has a bar of 38, and a caption of 10
  // starts at 14; one of 38 would come out at 0 and is raised to 1. The bar is printed after the
  // frame because it replaces its top line.
  basic::MidAssign(title, at, cap);
  Print(f.Top, f.Left + 1, title, 5 * 256 + 15);
}

void PaintVbControl(const std::string& KindText, const std::string& Name, VbState& State) {
  const Kind kind = KindOf(KindText);
  const VbControlProps& c = State.Control;
  const VbFormProps& f = State.Form;
  const VbOptions& opt = State.Options;
  Place p{c.Top, c.Left, c.Height, c.Width, State.CellHeight};
  if (c.Attached && kind == Kind::HScrollBar) {
    // An attached bar takes the form's last row, or its last column for a vertical one, without
    // the corner cells: Left 5 and Width 40 give K 6 and W 38.
    p.R = f.Top + f.Height - 1, p.K = f.Left + 1, p.W = f.Width - 2;
  } else if (c.Attached && kind == Kind::VScrollBar) {
    p.K = f.Left + f.Width - 1, p.R = f.Top + 1, p.H = f.Height - 2;
  }
  if (p.R > State.TextLines || p.K > 80) return;
  // A control may reach the form's last cell but not pass it. In a form covering columns 5 to 44,
  // a control at 40 may be 5 wide but not 6. Whatever is rejected by these tests is neither
  // painted nor given a record.
  if (p.R + p.H > f.Top + f.Height || p.K + p.W > f.Left + f.Width) return;
  if (c.Visible == 0 && opt.IgnoreInvisible) return;
  // Nothing of no size, or left of or above the screen, can be painted.
  if (p.H < 1 || p.W < 1 || p.R < 1 || p.K < 1) return;
  if ((kind == Kind::ListBox || kind == Kind::PictureBox) && opt.IgnoreUnsupported) return;

  Look k{};
  k.back = c.BackColor & 15;
  k.fore = c.ForeColor & 15;
  k.form_fore = f.ForeColor & 15;
  int16_t light = 0, dark = 0;
  ShadeColors(int16_t(f.BackColor & 15), light, dark);
  k.light = light;
  k.dark = dark;
  k.text = opt.EmulateText;

  // A TabIndex outside 0 to 199 has no record to go to: painted, no field.
  FieldInfoG* rec = c.RecordNo >= 1 && c.RecordNo <= kMaxRecord ? &State.Records[size_t(c.RecordNo)] : nullptr;
  // Without a record the painters still draw and return before their field part. Frames and labels
  // never have a field, so they leave the function before the name is stored.
  switch (kind) {
    case Kind::TextBox: PaintTextBox(p, k, c, opt.FixedStrings, rec); break;
    case Kind::CheckBox: PaintCheck(p, k, c, false, rec); break;
    case Kind::OptionButton: PaintCheck(p, k, c, true, rec); break;
    case Kind::CommandButton: PaintButton(p, k, c, rec); break;
    case Kind::ComboBox: PaintCombo(p, k, rec); break;
    case Kind::HScrollBar: PaintScrollBar(p, c, false, rec); break;
    case Kind::VScrollBar: PaintScrollBar(p, c, true, rec); break;
    case Kind::ListBox: PaintListBox(p, k, rec); break;
    case Kind::PictureBox: PaintPicture(p, k, c, rec); break;
    case Kind::Frame: PaintFrame(p, k, c, State); return;
    case Kind::Label: PaintLabel(p, k, c); return;
    case Kind::Other: return;
  }
  if (rec && kind != Kind::ListBox && kind != Kind::PictureBox) rec->FldName = Name8(Name);
}

// ---- The files ----------------------------------------------------------------------
bool CompactVbRecords(FieldArray& Records, int& n) {
  FieldArray kept(Records.size());
  n = 0;
  // RCol 0 marks an unused slot. Closing the gaps keeps the tab order: records 2, 5 and 9 become
  // 1, 2 and 3. The header, record 0, is carried over separately.
  for (size_t i = 1; i < Records.size() && i <= size_t(kMaxRecord); ++i)
    if (Records[i].RCol != 0) kept[size_t(++n)] = Records[i];
  kept[0] = Records.empty() ? FieldInfoG{} : Records[0];
  Records = std::move(kept);
  // List and picture boxes are left unnamed on purpose; only names given
  // can clash.
  bool duplicates = false;
  // Only the 8 stored characters count, so Customer1 and Customer2 are duplicates.
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (Records[size_t(i)].FldName == Records[size_t(j)].FldName && Records[size_t(i)].FldName != Name8(""))
        duplicates = true;
  int at = 1;
  // Fields becomes the 1-based offset of each field in the data record: lengths 20, 2, 0 and 4
  // give 1, 21, 23 and 23. It has to follow the packing, since the offsets depend on the final
  // order.
  for (int i = 1; i <= n; ++i) {
    Records[size_t(i)].Fields = S16(at);
    at += Records[size_t(i)].StorLen;
  }
  return duplicates;
}

int ConverterFieldCount(const FieldArray& Records) {
  // VBDOSVLX counts up to the first record of row 0, the designer up to the first one not placed.
  FieldArray counted = Records;
  return designer::CountFormFields(counted, &FieldInfoG::Row);
}

std::string ConverterRecordDeclaration(const std::string& Spec, const FieldArray& Records, int n) {
  return designer::RecordDeclaration(ShortBaseName(Spec), Records, n);
}

int16_t SaveFormFiles(const std::string& Spec, FieldArray& Records) { return PutVbFormFiles(Spec, Records, nullptr); }

int16_t FinishVbForm(const std::string& VlxName, VbState& State) {
  int n = 0;
  // Compaction replaces the whole array, so it must run before the reference to record 0 is taken
  // and the header is filled in.
  State.Duplicates = CompactVbRecords(State.Records, n);
  FieldInfoG& head = State.Records[0];
  const VbFormProps& f = State.Form;
  const int ch = State.CellHeight;
  const std::string base = designer::StripExtension(VlxName);
  const bool whole = f.Top == 1 && f.Left == 1 && f.Width == 80 && f.Height == State.TextLines;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, left = f.Left;
  if (whole) {
    head.Row = head.LCol = head.RCol = head.Decimals = 0;
  } else {
    // A form at Left 11, Top 4, 40 by 10 cells of 14 pixels covers x 80 to 399 and y 42 to 181.
    // The header then gets Row 42, Decimals 140 and RCol 39, one less than the width in cells.
    x1 = 8 * (f.Left - 1), x2 = 8 * (f.Left + f.Width - 1) - 1;
    y1 = ch * (f.Top - 1), y2 = y1 + ch * f.Height - 1;
    // Forms of 79 or 80 columns that do not fill the screen are saved as columns 2 to 79 only, and
    // left follows so that the header and the picture agree.
    if (f.Width > 78) x1 = 8, x2 = 631, left = 2;
    head.Row = S16(y1);
    head.LCol = S16(left);
    head.Decimals = S16(y2 - y1 + 1);
    head.RCol = S16((x2 - x1) / 8);
  }
  head.Value = State.DisplayCode;
  head.Indexed = S16(ch);

  // The screen goes to a temporary of its own, gets its header bytes there
  // and takes its name with the form files, so that a failure anywhere keeps
  // every file of an earlier conversion as it was.
  routines::TempFile pcx;
  int16_t err = routines::WriteTemporary(base + ".PCX", routines::TextBody(""), pcx);
  if (err) return err;
  int16_t saved = whole ? routines::SavePcxScreen(pcx.temp)
                        : routines::SavePcxArea(pcx.temp, S16(x1), S16(y1), S16(x2), S16(y2));
  // Two bytes describe a full screen; a partial one adds its top pixel row and left column as
  // 16-bit integers, six bytes in all.
  std::string bytes = {char(State.DisplayCode), char(State.TextLines)};
  if (!whole) bytes += basic::MkI(S16(y1)) + basic::MkI(S16(left));
  if (saved != 0) {
    // When the save fails without a DOS error, the short-write code stands in, so that err is set
    // and the form files are not put in place.
    err = routines::DOSError() ? routines::WhichError() : routines::DosErrorMap[routines::kCondShortWrite];
  } else {
    err = designer::PatchScreenHeader(pcx.temp, bytes);
  }
  if (err) {
    routines::DiscardTemporary(pcx);
    // The code is set after the temporary is discarded, so the cleanup cannot replace the error
    // that caused it.
    routines::SetErrorCode(err);
    return err;
  }
  return PutVbFormFiles(VlxName, State.Records, &pcx);
}

}  // namespace converters
