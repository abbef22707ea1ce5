// EDITFORM, the drawing side: fields drawn over the form picture in the look
// of their type, the pop-up help and error box with the screen under it kept,
// the pressed and raised push button, and the two-colour frame. Colours are
// read back from the picture, so the form's artwork decides them.
#include <algorithm>
#include <cmath>
#include <span>

#include "basic/basic.h"
#include "basic/screen.h"
#include "editform.h"
#include "editform_blink.h"
#include "editform_engine.h"
#include "garraysz.h"
#include "gfxops.h"
#include "platform/pc.h"
#include "platform/timer.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "scrollb.h"
#include "scrollin.h"
#include "settings.h"
#include "vledits.h"

namespace formrt {
namespace {

// Keeps what is needed to undo a box: the exact rectangle that was saved and where it went.
// in_array is fixed when the box opens, so a change of the settings while it is up cannot send the
// restore to the wrong store.
struct HelpBoxState {
  bool shown = false;
  int16_t col = 0, row = 0, width_bytes = 0, height = 0;
  bool in_array = false;
  uint16_t seg = 0;
  std::vector<uint8_t> saved;
};

// Read off the screen by PressButton and used again by ReleaseButton. There is one set per
// program, so a press has to be followed by its own release before another button is pressed.
struct ButtonColours {
  int16_t face = 0, dark = 0, light = 0;
};

struct DisplayState {
  detail::EngineCursor cursor;
  int16_t ins_mode = 0;
  HelpBoxState help;
  ButtonColours button;
};
pc::ProgramLocal<DisplayState> g_display;

constexpr size_t kHelpMax = 350;
constexpr int kHelpWidth = 58;
constexpr int kHelpLines = 10;

int16_t S(int slot_no) { return Settings()[size_t(slot_no)]; }

int16_t Clamp16(long v) { return int16_t(std::clamp<long>(v, -32768, 32767)); }

// The colour of the picture just left of and above a text field's first cell.
int16_t BackgroundAt(const FieldInfoG& f) {
  // With LCol 10, Row 5 and 14-pixel cells this reads pixel (79, 69), the bottom right one of the
  // field's first cell when rows and columns count from 1. A position that falls off the screen
  // gives colour 0.
  int x = f.LCol * 8 - 1, y = CellHeight() * f.Row - 1;
  if (x < 0 || y < 0) return 0;
  return routines::GetPixelColor(Clamp16(x), Clamp16(y));
}

// The ink is the low byte of Value and the paper is shifted into the high byte, the same packing
// ShowHelpBox uses for its text.
int16_t TextColours(const FieldInfoG& f) { return int16_t((f.Value & 0xFF) | (BackgroundAt(f) << 8)); }

// Runs the notes editor on a temporary copy of the text: one call opens and draws it, a second
// closes it. Nothing is copied back, so drawing cannot alter the field's text.
void DrawNotes(std::string& text, const FieldInfoG& f) {
  NoteEditInfo info;
  info.Insert = detail::EngineInsMode() ? int16_t(-1) : int16_t(1);
  info.Rows = int16_t(f.ScratchI - f.Row + 1);
  info.Cols = int16_t(f.RCol - f.LCol + 1);
  info.WrapCol = int16_t(info.Cols - 1);
  info.Colors = TextColours(f);
  info.Reserved1 = 0;
  info.FirstLine = info.FirstCol = info.CurLine = info.CurCol = 1;
  if (info.Rows < 1 || info.Cols < 1) return;
  long wrap = std::max<long>(1, info.WrapCol);
  // Sizes the line array from free string space: half of what exceeds 1000 bytes, plus the text,
  // divided by the wrap column. With 33000 bytes free, 1000 characters and wrap 40 that is (16000
  // + 1000) / 40 = 425 lines. The clamp keeps at least one line and stays within 16 bits.
  long upper = ((long(basic::FreString()) - 1000) / 2 + long(text.size())) / wrap;
  upper = std::clamp<long>(upper, 1, 32767);
  routines::StrArray lines(size_t(upper) + 1);
  lines[1] = text;
  basic::Locate(f.Row, f.LCol);
  std::string key;
  int16_t action = 1;
  EditNotesG(lines, key, action, info);
  // Opening shows the editor's cursor block; a field that is only drawn
  // must not keep it.
  action = 5;
  EditNotesG(lines, key, action, info);
}

// ScratchI is the first character in view, so a text longer than its window is redrawn at the
// place it was scrolled to. The maxima keep position, width and length at 1 or more for fields not
// yet set up.
void DrawScroll(std::string& text, const FieldInfoG& f) {
  ScrollTextInfo info;
  info.FirstChar = std::max<int16_t>(1, f.ScratchI);
  info.Width = int16_t(std::max(1, f.RCol - f.LCol + 1));
  info.MaxLen = std::max<int16_t>(1, f.StorLen);
  info.Filter = f.Decimals;
  info.KeyOut = 1;
  info.TextColor = info.FinalColor = TextColours(f);
  info.State = kScrollDrawOnly;
  basic::Locate(f.Row, f.LCol);
  std::string key;
  ScrollInput(text, key, info);
}

// LowRange remembers what is on the screen: -1 for the plain box, -2 for the marked one. The mark
// is an XOR fill, so it is drawn only when text and state disagree; a second fill would remove it.
// Any other LowRange or text draws nothing.
void DrawCheckBox(const std::string& text, FieldInfoG& f) {
  double before = f.LowRange;
  if (text == "X" && f.LowRange == -1) f.LowRange = -2;
  else if (text == " " && f.LowRange == -2) f.LowRange = -1;
  if (f.LowRange != before)
    routines::FillRectG(int16_t(f.LCol + 1), int16_t(f.Row + 1), int16_t(f.RCol - 1), int16_t(f.ScratchI - 1),
                        int16_t(routines::kOpXor | (f.RelFld & 0x0F)));
}

// RelHandle holds the thumb's last drawn position. It is handed to the move routine as the old
// place and replaced by the new one only afterwards.
void DrawBarThumb(FieldInfoG& f, bool vertical) {
  ScrollBarInfo bar;
  bar.X1 = f.LCol;
  bar.Y1 = f.Row;
  bar.X2 = f.RCol;
  bar.Y2 = f.ScratchI;
  bar.Thumb = f.RelHandle;
  GetScrollColors(bar, vertical ? int16_t(-1) : int16_t(0));
  int16_t lo = vertical ? f.Row : f.LCol, hi = vertical ? f.ScratchI : f.RCol;
  double ratio = ScrollRatio(lo, hi, f.LowRange, f.HiRange);
  double at = lo + 16;
  // The ratio is value units per pixel: with LowRange 0, Value 50 and ratio 0.5 the thumb lies 100
  // pixels past lo + 16. A zero or non-finite ratio leaves it at the start of the travel.
  if (ratio != 0 && std::isfinite(ratio)) at = (f.Value - f.LowRange) / ratio + lo + 16;
  // A value outside the bar's range still leaves the thumb inside the trough.
  if (!std::isfinite(at)) at = lo + 16;
  // The clamp to a billion keeps the rounding to an integer in range before the trough limits are
  // applied.
  int16_t thumb = ThumbInTrough(std::llround(std::clamp<double>(at, -1e9, 1e9)), lo, hi);
  if (vertical) MoveThumbV(f.LCol, thumb, f.RCol, f.RelHandle);
  else MoveThumbH(thumb, f.Row, f.RelHandle, f.ScratchI);
  f.RelHandle = thumb;
}

// Help text broken into lines of at most `limit` characters: at a carriage
// return, else at the last blank; a run with no blank is cut at the limit.
std::vector<std::string> HelpLines(const std::string& text) {
  // s and e are positions counted from 1, and e is the first one not in the line. At most
  // kHelpLines lines are made; text beyond them is dropped.
  std::vector<std::string> lines;
  const int n = int(text.size());
  const int w = std::min(kHelpWidth, n);
  int s = 1;
  while (s <= n && int(lines.size()) < kHelpLines) {
    int e = s + w;
    size_t cr = text.find('\r', size_t(s - 1));
    int next;
    // A carriage return inside the window ends the line and is skipped, so two in a row give an
    // empty line.
    if (cr != std::string::npos && int(cr) + 1 < e) {
      e = int(cr) + 1;
      next = e + 1;
    } else {
      while (e <= n && text[size_t(e - 1)] != ' ' && e > s) --e;
      // No usable blank was found, so the line is cut at full width and the next one starts at e
      // itself: there is no separator to skip. This also guarantees that s moves forward.
      if (e == s) {
        e = s + w;
        next = e;
      } else {
        next = e + 1;
      }
    }
    lines.push_back(text.substr(size_t(s - 1), size_t(std::max(0, std::min(e, n + 1) - s))));
    s = next;
  }
  return lines;
}

// Puts the saved rectangle back with the geometry stored at opening, and does nothing when no box
// is up, so it can be called at any time.
void RemoveHelpBox(HelpBoxState& h) {
  if (!h.shown) return;
  routines::HideCursor();
  if (h.in_array)
    routines::SaveRestoreBlock(h.col, h.row, h.width_bytes, h.height, std::span<uint8_t>(h.saved), 1);
  else
    routines::SaveRestoreVideoSeg(h.col, h.row, h.width_bytes, h.height, h.seg, 1);
  routines::ShowCursor();
  h.shown = false;
  h.saved.clear();
}

}  // namespace

namespace detail {
EngineCursor& Cursor() { return g_display->cursor; }
// The bar is an XOR block, so the forced toggle erases it only while position, height and colour
// word are still those it was drawn with. Call this before changing any of them.
void CursorOff() {
  EngineCursor& c = Cursor();
  if (c.shown) BlinkCursor(c.x, c.y, c.height, c.shown, -1);
}
int16_t& EngineInsMode() { return g_display->ins_mode; }
int16_t TextRows() {
  // The BIOS byte holds the number of rows less one, so 24 there means 25.
  int16_t rows = Settings()[slot::kTextLines];
  if (rows > 0) return rows;
  return int16_t(pc::Peek(pc::kBdaSeg, 0x84) + 1);
}
}  // namespace detail

void DisplayFields(int& FirstEl, int& LastEl, FormStrArray& FormStr, FieldArray& Fld) {
  if (FirstEl < 1) FirstEl = 1;
  if (LastEl == 0) LastEl = LastFieldEl(Fld);
  routines::HideCursor();
  // The cursor bar goes first: if a field were painted over it, the next toggle would draw a bar
  // instead of removing one.
  detail::CursorOff();
  // Only the loop is limited to the array; the caller's LastEl keeps its value.
  const int last = std::min<int>(LastEl, int(Fld.size()) - 1);
  for (int el = FirstEl; el <= last; ++el) {
    FieldInfoG& f = Fld[size_t(el)];
    std::string& text = FormStr(el, 0);
    switch (f.FType) {
      case 0: break;  // a page header
      case kMulti: DrawNotes(text, f); break;
      case kScroll: DrawScroll(text, f); break;
      case kMouse: DrawCheckBox(text, f); break;
      case kButton: break;  // part of the picture
      case kHScroll:
      case kVScroll: DrawBarThumb(f, f.FType == kVScroll); break;
      default:
        if (f.FType >= 1 && f.FType <= 19 && f.Row >= 1 && f.LCol >= 1)
          routines::GraphicsPrint(f.Row, f.LCol, text, TextColours(f));
        break;
    }
  }
  routines::ShowCursor();
}

void ShowHelpBox(std::string& Text, int16_t& Row) {
  HelpBoxState& h = g_display->help;
  if (Text.size() > kHelpMax) Text.resize(kHelpMax);
  if (Text.empty()) {
    RemoveHelpBox(h);
    return;
  }
  RemoveHelpBox(h);  // one box at a time: its saved screen must not be lost

  std::vector<std::string> lines = HelpLines(Text);
  const int n = int(lines.size());
  size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());
  // One blank column on each side of the longest line, centred on 80 columns. A longest line of 30
  // gives width 32 and k = 24, so the text starts in column 25.
  const int width = int(longest) + 2;
  const int k = 40 - width / 2;
  const int rows = detail::TextRows();
  int b = Row + n + 1;
  // With Row 20, five lines and 25 rows, b is 26, so the box moves up to row 11 and ends at b =
  // 17.
  if (b >= rows) Row = int16_t(Row - n - 4);
  if (Row < 1) Row = 1;
  b = Row + n + 1;

  const int cell = CellHeight();
  const int a = cell == 8 ? 2 : 0;
  int y1 = cell * (Row - 1) - a;
  int y2 = cell * b - a;
  if (cell > 8) y2 -= 4;
  const int x1 = k * 8, x2 = (k + width - 1) * 8;
  // The saved area is larger than the box's text because the frame starts 12 pixels left of x1 and
  // the shadow reaches 5 pixels beyond x2 and y2.
  int height = (b - Row + 1) * cell + 7;
  if (y1 < 0) {  // the top row of an 8-pixel screen: keep the box on it
    y2 -= y1;
    y1 = 0;
  }

  routines::HideCursor();
  h.col = int16_t(k - 1);
  h.row = int16_t(y1);
  h.width_bytes = int16_t(width + 3);
  h.height = int16_t(height);
  uint16_t seg = uint16_t(S(slot::kSaveSegment));
  // Without an off-screen segment set up the box saves into memory of its own.
  h.in_array = S(slot::kHelpSaveInArray) != 0 || seg < 0xA000;
  if (h.in_array) {
    long bytes = long(width + 3) * height * 4 + 4;
    // When the copy would not fit, the box is not drawn at all, since the screen under it could
    // not be brought back. shown stays false, so a later removal does nothing.
    if (bytes + 1000 > long(basic::FreFar()) || bytes / 4 > 32000) {
      pc::Beep();
      routines::ShowCursor();
      return;
    }
    h.saved.assign(size_t(bytes), 0);
    // The buffer starts with a four-byte header, width in pixels and then height, low byte first;
    // the size above allows for it.
    h.saved[0] = uint8_t(((width + 3) * 8) & 0xFF);
    h.saved[1] = uint8_t(((width + 3) * 8) >> 8);
    h.saved[2] = uint8_t(height & 0xFF);
    h.saved[3] = uint8_t(height >> 8);
    routines::SaveRestoreBlock(h.col, h.row, h.width_bytes, h.height, std::span<uint8_t>(h.saved), 0);
  } else {
    h.seg = seg;
    routines::SaveRestoreVideoSeg(h.col, h.row, h.width_bytes, h.height, seg, 0);
  }

  const int16_t fill = S(slot::kHelpFill), ink = S(slot::kHelpOutline);
  auto X = [](int v) { return Clamp16(v); };
  // Order matters: the fill comes first, then the raised outer frame, the sunken inner one and the
  // outline on top of it, and last the shadow below and to the right.
  routines::FillRectG(X(x1 - 12), X(y1), X(x2), X(y2), fill);
  DrawBevelFrame(X(x1 - 12), X(y1), X(x2), X(y2), -1);
  DrawBevelFrame(X(x1 - 9), X(y1 + 6), X(x2 - 3), X(y2 - 3), 0);
  routines::DrawBox(X(x1 - 8), X(y1 + 7), X(x2 - 4), X(y2 - 4), ink);
  routines::FillRectG(X(x1), X(y2 + 1), X(x2 + 4), X(y2 + 5), 0);
  routines::FillRectG(X(x2 + 1), X(y1 + 8), X(x2 + 5), X(y2 + 5), 0);
  for (int i = 1; i <= n; ++i)
    routines::GraphicsPrint(int16_t(Row + i), int16_t(k + 1), lines[size_t(i - 1)],
                            int16_t(((fill & 0xFF) << 8) | (ink & 0xFF)));
  routines::ShowCursor();
  h.shown = true;
}

// Moves the face two pixels right and down and swaps the light edges for dark ones, keeping the
// unmoved face in Save for ReleaseButton.
void PressButton(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, std::vector<int16_t>& Save) {
  const int16_t fx1 = int16_t(X1 + 3), fy1 = int16_t(Y1 + 3), fx2 = int16_t(X2 - 3), fy2 = int16_t(Y2 - 3);
  long bytes = std::max<long>(GArraySize(fx1, fy1, fx2, fy2),
                              long(ImageBytes(std::max(0, fx2 - fx1 + 1), std::max(0, fy2 - fy1 + 1))));
  long words = (bytes + 1) / 2;
  // Leaves before anything is drawn; the single element tells ReleaseButton that there is nothing
  // to undo.
  if (fx2 < fx1 || fy2 < fy1 || words >= long(basic::FreFar()) / 4 || words >= 32000) {
    Save.assign(1, 0);
    return;
  }
  if (long(Save.size()) < words) Save.resize(size_t(words));
  routines::HideCursor();
  routines::DrawBox(X1, Y1, X2, Y2, 0);
  ButtonColours& c = g_display->button;
  // The colours must be sampled before the face is moved, because the image then covers the dark
  // right and bottom edges.
  c.face = routines::GetPixelColor(int16_t(X1 + 4), int16_t(Y1 + 4));
  c.dark = routines::GetPixelColor(int16_t(X2 - 1), int16_t(Y2 - 2));
  c.light = routines::GetPixelColor(int16_t(X1 + 1), int16_t(Y1 + 2));
  std::span<uint8_t> image(reinterpret_cast<uint8_t*>(Save.data()), Save.size() * 2);
  if (GetImage(fx1, fy1, fx2, fy2, image)) PutImage(int16_t(X1 + 5), int16_t(Y1 + 5), image, ImageAction::kPset);
  // Fills the strips above and left of the moved face, which still show the old edge and part of
  // the old face.
  routines::FillRectG(int16_t(X1 + 1), int16_t(Y1 + 1), int16_t(X2 - 1), int16_t(Y1 + 4), c.face);
  routines::FillRectG(int16_t(X1 + 1), int16_t(Y1 + 1), int16_t(X1 + 4), int16_t(Y2 - 1), c.face);
  routines::DrawLine(int16_t(X1 + 1), int16_t(Y1 + 1), int16_t(X2 - 1), int16_t(Y1 + 1), c.dark);
  routines::DrawLine(int16_t(X1 + 1), int16_t(Y1 + 1), int16_t(X1 + 1), int16_t(Y2 - 1), c.dark);
  routines::ShowCursor();
}

void ReleaseButton(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, std::vector<int16_t>& Save) {
  if (Save.size() <= 1) return;
  const ButtonColours& c = g_display->button;
  routines::HideCursor();
  std::span<const uint8_t> image(reinterpret_cast<const uint8_t*>(Save.data()), Save.size() * 2);
  // The face returns to its original place first; the two-pixel dark and light edges are then
  // redrawn around it.
  PutImage(int16_t(X1 + 3), int16_t(Y1 + 3), image, ImageAction::kPset);
  routines::FillRectG(int16_t(X1 + 1), int16_t(Y2 - 2), int16_t(X2 - 2), int16_t(Y2 - 1), c.dark);
  routines::FillRectG(int16_t(X2 - 2), int16_t(Y1 + 2), int16_t(X2 - 1), int16_t(Y2 - 1), c.dark);
  routines::DrawLine(int16_t(X1 + 1), int16_t(Y1 + 1), int16_t(X2 - 2), int16_t(Y1 + 1), c.light);
  routines::DrawLine(int16_t(X1 + 1), int16_t(Y1 + 1), int16_t(X1 + 1), int16_t(Y2 - 2), c.light);
  routines::DrawLine(int16_t(X1 + 2), int16_t(Y1 + 2), int16_t(X2 - 3), int16_t(Y1 + 2), c.light);
  routines::DrawLine(int16_t(X1 + 2), int16_t(Y1 + 2), int16_t(X1 + 2), int16_t(Y2 - 3), c.light);
  routines::ShowCursor();
}

void DrawBevelFrame(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Swap) {
  int16_t a = S(slot::kFrameLight), b = S(slot::kFrameDark);
  if (Swap) std::swap(a, b);
  routines::DrawLine(X1, Y1, X2, Y1, b);
  routines::DrawLine(X1, Y1, X1, Y2, b);
  // Drawn after the top and left sides, so the top right and bottom left corners take the colour
  // of the right and bottom sides.
  routines::DrawLine(X2, Y1, X2, Y2, a);
  routines::DrawLine(X1, Y2, X2, Y2, a);
}

}  // namespace formrt
