// EDITFORM, the data-entry engine: one key or mouse event a call over the
// fields of the current page. Each field is entered (its entry text kept, its
// control set up), edited, and left (checked, packed, recalculated); pages
// chain through their headers. Choice lists, notes, scrolling text and scroll
// bars are handed to their controls; push buttons, mouse regions and check
// boxes act like keys.
#include "editform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "editform_blink.h"
#include "editform_engine.h"
#include "gfxops.h"
#include "listbox.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/numfmt.h"
#include "routines/strtools.h"
#include "scrollb.h"
#include "scrollin.h"
#include "settings.h"
#include "vledits.h"
#include "vlxcalc.h"

namespace formrt {
namespace {

// Key codes as KeyCodeOf builds them: a one-byte key gives its character code, a two-byte extended
// key gives minus its second byte. Up, with scan code 72, is therefore -72, and 0 means no key.
constexpr int16_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
// F2 to F10 run downwards from -60 to -68, which is why their range tests read k <= kF2 && k >=
// kF10.
constexpr int16_t kShiftTab = -15, kF1 = -59, kF2 = -60, kF10 = -68, kHome = -71, kUp = -72,
                  kPgUp = -73, kLeft = -75, kRight = -77, kEnd = -79, kDown = -80, kPgDn = -81,
                  kIns = -82, kDel = -83, kCtrlEnd = -117, kCtrlHome = -119;

// Marks a column of a field's mask that holds a separator. CursorCheck steps over such columns,
// and deleting and inserting stop at them.
constexpr char kFixed = '\x1D';

// Character sets of the fields typed into directly.
enum CharSet {
  // KeyTable filters typed characters by these. The sets from 20 on take no text: a character that
  // reaches them is left to the caller.
  kSetAny = 0, kSetUpper = 1, kSetNumber = 2, kSetReal = 3, kSetMoney = 4, kSetList = 5,
  kSetProper = 6, kSetLogic = 7, kSetMouse = 20, kSetButton = 21, kSetBar = 22
};

// One side of the focus ring. Columns and widths count 8-pixel character cells, while rows and
// heights count pixel lines; saved holds the screen content from before the ring was drawn.
struct Strip {
  int16_t col = 0, row = 0, width = 0, height = 0;
  std::vector<uint8_t> saved;
};

// What must survive between calls, since a call handles only one event. EnterField sets up the
// part that belongs to the current field and LeaveField takes the results out.
struct Engine {
  bool initialised = false;
  int last_el = 0;                  // the page's last element
  int top_row = 60, bottom_row = 0;  // text rows the form's fields span
  int16_t background = 0, field_colour = 0x000F;
  // entry_text is what LeaveField puts back when a value is refused. keys lists the characters a
  // filtered field accepts; for a logic field it is exactly the yes letter and the no letter.
  std::string entry_text, mask, keys;
  int set = kSetAny;
  int type = 0;                     // effective type of the current field
  // The column CursorCheck last settled on. Comparing CurCol with it gives the direction in which
  // separators are skipped.
  int last_col = 1;
  // True until a key or click has been handled in the field. A character typed into a number field
  // before that replaces the whole text instead of one column.
  bool clear_first = false;
  // Makes Poll leave the field although FldNo has not changed. It stays set until the next poll,
  // which enters the same field again and clears it.
  bool leave_request = false;
  // The text in the help box; not empty means that a box is on the screen.
  std::string message;
  int16_t message_row = 0;

  // Choice lists and notes share the work array.
  routines::StrArray work;
  // Negative while the list still has to be placed on the screen; ControlInput then positions the
  // cursor for it.
  int16_t list_action = 0, list_current = 1, list_width = 1;
  std::vector<int16_t> hot_keys = std::vector<int16_t>(1, 0);

  // Active means the note editor receives the input. Open lasts longer: it tells LeaveField that
  // the text is still in the work array and has to be collected.
  bool notes_active = false, notes_open = false;
  // The key read in one poll and handed to the caller in the next, so that the editor can still
  // claim it as its exit key in between.
  int16_t notes_action = 1, held_key = 0;
  std::string notes_key;
  NoteEditInfo notes;

  bool scroll_active = false;
  ScrollTextInfo scroll;
  std::string scroll_text;
  // Left presses at the very first character since the field was entered. The second one leaves
  // the field.
  int left_count = 0;

  bool bar_active = false;
  ScrollBarInfo bar;
  // The value at entry; LeaveField marks the field as edited when the bar ends on another one.
  int32_t bar_start = 0;

  // The button that carries the focus ring, or 0. Element 0 is never a field, so 0 is free to mean
  // none; outlined and its mouse region work the same way.
  int highlighted = 0;
  std::array<Strip, 4> strips;
  int outlined = 0;
  int pressed_el = 0;
  // pressed is set while a button or region is down, and held when a key rather than the mouse
  // keeps it down. mouse_press and from_release stop KeyTable from taking the key code a release
  // produces as a new press.
  bool pressed = false, held = false, mouse_press = false, from_release = false;
  std::vector<int16_t> button_save = std::vector<int16_t>(1, 0);
};
pc::ProgramLocal<Engine> g_engine;
pc::ProgramLocal<StrArray2> g_choices;

// The caller's arrays and the lasting state for one call. It holds references only, so changes
// made through it reach the caller at once.
struct Ctx {
  FormStrArray& form;
  FieldArray& fld;
  FormInfoG& frm;
  int16_t& action;
  Engine& e;
};

// Fractions are cut towards zero, so callers that want rounding round first. 40000 becomes 32767,
// and infinities and NaN become 0.
int16_t Clamp16(double v) {
  if (!std::isfinite(v)) return 0;
  return int16_t(std::clamp<double>(v, -32768, 32767));
}
int16_t S(int slot_no) { return Settings()[size_t(slot_no)]; }

bool Valid(const Ctx& c, int el) { return el >= 0 && size_t(el) < c.fld.size(); }
// An element outside the array gets a blank scratch record, cleared on each such lookup so that
// nothing written to it is seen later. Two bad lookups share that one record.
FieldInfoG& Field(Ctx& c, int el) {
  static FieldInfoG none;
  if (!Valid(c, el)) {
    none = FieldInfoG{};
    return none;
  }
  return c.fld[size_t(el)];
}
FieldInfoG& Current(Ctx& c) { return Field(c, c.frm.FldNo); }
std::string& Text(Ctx& c, int el) { return c.form(el, 0); }

// Relies on the order of the type values. These types keep Row, LCol, RCol and ScratchI in pixels;
// the text types keep character rows and columns.
bool IsPixelPlaced(int type) { return type >= kMouse && type <= kVScroll; }
bool IsTextType(int type) { return type >= 1 && type <= 19; }

// Text row and columns a field covers for Up and Down.
int TopTextRow(const FieldInfoG& f) { return f.Row / CellHeight() + 1; }
int BottomTextRow(const FieldInfoG& f) { return f.ScratchI / CellHeight() + 1; }

// A header's Fields counts the elements behind it: header 10 with 5 fields ends at 15. A negative
// count is taken as 0, and the result never passes the end of the array.
int PageLast(const Ctx& c, int header) {
  if (!Valid(c, header)) return 0;
  return std::min<int>(header + std::max<int16_t>(0, c.fld[size_t(header)].Fields), int(c.fld.size()) - 1);
}

// The cursor goes off before its height changes, so that it is erased at the height it was drawn
// with. It is a full cell tall in insert mode and 2 lines otherwise.
void SetCursorHeight(Ctx& c) {
  detail::CursorOff();
  detail::Cursor().height = c.frm.InsMode ? CellHeight() : int16_t(2);
}

// The inverse of KeyCodeOf: -72 becomes a zero byte followed by character 72.
std::string KeyText(int16_t code) {
  if (code >= 0) return std::string(1, char(code));
  return std::string(1, '\0') + char(-code);
}
int16_t KeyCodeOf(const std::string& key) {
  if (key.empty()) return 0;
  if (key.size() == 1) return int16_t(uint8_t(key[0]));
  return int16_t(-int(uint8_t(key[1])));
}

// Puts keys in front of whatever still waits in the BIOS ring.
void PushKeysFront(const std::string& keys) {
  // The waiting keys are read out behind the new ones and everything is put back in one go, which
  // keeps the order in which they were typed.
  std::string all = keys;
  // The BIOS ring holds 15 keystrokes, so 16 reads are enough to find it empty.
  for (int i = 0; i < 16; ++i) {
    std::string k = basic::Inkey();
    if (k.empty()) break;
    all += k;
  }
  routines::KeysToBuffer(all);
}

// Prints the field's text from the given column, counted from 1 within the field, to its end. A
// column outside the text draws nothing, which covers a cursor that has already stepped off the
// field.
void Redraw(Ctx& c, int from_col) {
  FieldInfoG& f = Current(c);
  std::string& text = Text(c, c.frm.FldNo);
  if (from_col < 1 || size_t(from_col) > text.size()) return;
  routines::HideCursor();
  routines::GraphicsPrint(f.Row, int16_t(f.LCol + from_col - 1), text.substr(size_t(from_col - 1)), c.e.field_colour);
  routines::ShowCursor();
}

// Columns count from 1. A field without a mask has no fixed columns, as nothing lies inside the
// empty string.
bool IsFixed(const Engine& e, int col) {
  return col >= 1 && size_t(col) <= e.mask.size() && e.mask[size_t(col - 1)] == kFixed;
}
// The last column of the stretch from col to the next fixed separator.
int StretchEnd(const Engine& e, int col, int len) {
  // With fixed columns 3 and 6 in a text of 8, column 1 gives 2, column 4 gives 5 and column 7
  // gives 8.
  for (int p = col; p <= len; ++p)
    if (IsFixed(e, p)) return p - 1;
  return len;
}

// The text keeps its length. Deleting column 2 of "1234" gives "134 " in insert mode and "1 34"
// otherwise; the shift stops before the next separator, so groups do not run into each other.
void DeleteAt(Ctx& c, std::string& text, int col) {
  int len = int(text.size());
  if (col < 1 || col > len || IsFixed(c.e, col)) return;
  if (c.frm.InsMode) {
    int end = StretchEnd(c.e, col, len);
    for (int p = col; p < end; ++p) text[size_t(p - 1)] = text[size_t(p)];
    text[size_t(end - 1)] = ' ';
  } else {
    text[size_t(col - 1)] = ' ';
  }
}

// ---- Help and error box --------------------------------------------------------

void RemoveMessage(Ctx& c) {
  // The stored row goes with the empty text, so the call that takes the box down names the same
  // place as the one that put it up.
  if (c.e.message.empty()) return;
  std::string none;
  ShowHelpBox(none, c.e.message_row);
  c.e.message.clear();
}

// A text field gets its box two rows below it. A pixel-placed field in the lower half of the
// screen gets row 5, otherwise the box goes near the bottom, one row higher for each full 64
// characters of help. With 25 rows and 130 characters that is 25 - 2 - 6 = 17.
int16_t BoxRow(Ctx& c, int el) {
  FieldInfoG& f = Field(c, el);
  if (!IsPixelPlaced(f.FType)) return int16_t(f.Row + 2);
  int16_t height = S(slot::kScreenHeight) > 0 ? S(slot::kScreenHeight) : int16_t(ScreenHeight());
  if (f.Row > height / 2) return 5;
  return int16_t(detail::TextRows() - int(c.form(el, 1).size()) / 64 - 6);
}

void ShowMessage(Ctx& c, const std::string& text, int el) {
  c.e.message = text;
  c.e.message_row = BoxRow(c, el);
  ShowHelpBox(c.e.message, c.e.message_row);
}

void Help(Ctx& c) {
  // A box that is already up stays, so a second F1 does not replace an error text with the help.
  if (!c.e.message.empty()) return;
  std::string help = c.form(c.frm.FldNo, 1);
  if (help.empty()) help = "No help for this field.";
  ShowMessage(c, help, c.frm.FldNo);
}

// Date limits are stored as day numbers, so they are turned into dates before they are shown, with
// day and month swapped for the European type.
std::string RangeText(double v, int type) {
  if (type == kUSDate || type == kEDate) {
    std::string d = routines::DaysToDate(Clamp16(std::round(v)));
    return type == kEDate ? SwapDayMonth(d) : d;
  }
  return basic::Str(v);
}

// Only -2 means a date that cannot be read; other error numbers are reported as out of range.
// refused is the text as typed, because the field itself already shows its old text again.
std::string ErrorText(int err, const std::string& refused, const FieldInfoG& f) {
  int t = EffectiveType(f);
  std::string m = err == -2 ? "Invalid Date!  " : "Value out of range!  ";
  m += "\xC4\xC4\xC4\x10(" + refused + ")\rValid range: " + RangeText(f.LowRange, t) + " .. " +
       RangeText(f.HiRange, t);
  return m;
}

// ---- Push buttons and mouse regions ------------------------------------------

void RestoreHighlight(Ctx& c) {
  // Puts the saved strips back. The last argument of SaveRestoreBlock is 1 to restore here and 0
  // to save in Highlight.
  Engine& e = c.e;
  if (!e.highlighted) return;
  routines::HideCursor();
  for (Strip& s : e.strips)
    if (!s.saved.empty()) routines::SaveRestoreBlock(s.col, s.row, s.width, s.height, std::span<uint8_t>(s.saved), 1);
  routines::ShowCursor();
  e.highlighted = 0;
}

void Highlight(Ctx& c, int el) {
  Engine& e = c.e;
  const FieldInfoG& f = Field(c, el);
  if (f.ScratchI - f.Row < 8 || f.RCol - f.LCol < 8) return;  // too small for a focus ring
  // The planes are saved in whole bytes, so the strips are measured in 8-pixel columns although
  // the ring itself is drawn to the pixel.
  const int16_t c1 = int16_t(f.LCol / 8 + 1), c2 = int16_t(f.RCol / 8 + 1);
  const int16_t width = int16_t(c2 - c1 + 1), height = int16_t(f.ScratchI - f.Row + 1);
  e.strips[0] = {c1, int16_t(f.Row + 1), width, 3, {}};
  e.strips[1] = {c1, int16_t(f.ScratchI - 3), width, 3, {}};
  e.strips[2] = {c1, int16_t(f.Row + 4), 2, int16_t(height - 8), {}};
  e.strips[3] = {int16_t(f.RCol / 8), int16_t(f.Row + 4), 2, int16_t(height - 8), {}};
  routines::HideCursor();
  for (Strip& s : e.strips) {
    if (s.height < 1) continue;
    s.saved.assign(routines::PlaneBlockBytes(s.width, s.height), 0);
    routines::SaveRestoreBlock(s.col, s.row, s.width, s.height, std::span<uint8_t>(s.saved), 0);
  }
  // The ring borrows its light and dark colours from the button's own face near two opposite
  // corners, so it fits whatever colours the button has.
  int16_t light = routines::GetPixelColor(int16_t(f.LCol + 2), int16_t(f.Row + 2));
  int16_t dark = routines::GetPixelColor(int16_t(f.RCol - 2), int16_t(f.ScratchI - 2));
  routines::DrawBox(int16_t(f.LCol + 1), int16_t(f.Row + 1), int16_t(f.RCol - 1), int16_t(f.ScratchI - 1), 0);
  const int16_t l = int16_t(f.LCol + 3), t = int16_t(f.Row + 3), r = int16_t(f.RCol - 3), b = int16_t(f.ScratchI - 3);
  routines::DrawLine(l, t, r, t, light);
  routines::DrawLine(l, t, l, b, light);
  routines::DrawLine(l, b, r, b, dark);
  routines::DrawLine(r, t, r, b, dark);
  routines::ShowCursor();
  e.highlighted = el;
}

// Drawing in XOR twice with the same colour restores the screen, so this one method both sets and
// removes the outline. outlined must therefore match what is on the screen; a call too many would
// draw the outline again.
void XorOutline(Ctx& c, int el) {
  const FieldInfoG& f = Field(c, el);
  routines::HideCursor();
  routines::DrawBox(f.LCol, f.Row, f.RCol, f.ScratchI, int16_t(routines::kOpXor | (f.Decimals & 0x0F)));
  routines::ShowCursor();
}
void RemoveOutline(Ctx& c) {
  if (!c.e.outlined) return;
  XorOutline(c, c.e.outlined);
  c.e.outlined = 0;
}

// Its own inverse too: Press fills the region with it and Release takes the fill off, provided
// RelFld keeps the same low four bits in between.
void XorInside(Ctx& c, int el) {
  const FieldInfoG& f = Field(c, el);
  routines::HideCursor();
  routines::FillRectG(int16_t(f.LCol + 1), int16_t(f.Row + 1), int16_t(f.RCol - 1), int16_t(f.ScratchI - 1),
                      int16_t(routines::kOpXor | (f.RelFld & 0x0F)));
  routines::ShowCursor();
}

// Only buttons use button_save, which ReleaseButton needs later. pressed_el is kept apart from
// FldNo because the release can come after the cursor has moved on.
void Press(Ctx& c, int el) {
  FieldInfoG& f = Field(c, el);
  if (f.FType == kButton)
    PressButton(int16_t(f.LCol + 1), int16_t(f.Row + 1), int16_t(f.RCol - 1), int16_t(f.ScratchI - 1), c.e.button_save);
  else
    XorInside(c, el);
  c.e.pressed_el = el;
  c.e.pressed = true;
}

// A check box's state flips; the fill already on the screen shows it.
void ToggleCheckBox(Ctx& c, int el) {
  FieldInfoG& f = Field(c, el);
  std::string& text = Text(c, el);
  // LowRange carries the state beside the text: -2 checked, -1 not checked. A region with LowRange
  // 0 is no check box, which is what Release tests.
  if (text != "X") {
    text = "X";
    f.LowRange = -2;
  } else {
    text = " ";
    f.LowRange = -1;
  }
  // FldEdited speaks for the field being edited or left, so a box that is neither must not set it.
  if (el == c.frm.FldNo || el == c.frm.PrevFld) c.frm.FldEdited = -1;
}

// Releases what is pressed. A check box held down by a key while its field
// is left keeps its state, so its fill comes off again.
void Release(Ctx& c, bool leaving) {
  Engine& e = c.e;
  if (!e.pressed) return;
  int el = e.pressed_el;
  FieldInfoG& f = Field(c, el);
  // Three endings: a button is redrawn raised, a plain region or an abandoned check box loses its
  // fill, and a check box changes state and keeps the fill as it now stands.
  if (f.FType == kButton) {
    ReleaseButton(int16_t(f.LCol + 1), int16_t(f.Row + 1), int16_t(f.RCol - 1), int16_t(f.ScratchI - 1), e.button_save);
  } else if (f.LowRange == 0 || (leaving && e.held)) {
    XorInside(c, el);
  } else {
    ToggleCheckBox(c, el);
  }
  e.pressed = e.held = false;
}

bool IsHotKey(int16_t key, int16_t value) {
  // Characters and F2 to F10 only. F1 stays out because it opens the help. A capital letter also
  // answers to its small one: a value of 65 (A) matches key 97 (a).
  bool character = key >= 32 && key <= 255;
  bool fkey = key <= kF2 && key >= kF10;
  if (!character && !fkey) return false;
  if (key == value) return true;
  return value >= 'A' && value <= 'Z' && key == value + 32;
}

// ---- Page changes ---------------------------------------------------------------

bool Enterable(const Ctx& c, int header) {
  int last = PageLast(c, header);
  for (int el = header + 1; el <= last; ++el)
    if (c.fld[size_t(el)].Protected == 0) return true;
  return false;
}

// The field at or after `from` (before, for dir -1) on the page that may be
// entered; 0 when there is none before the page's end.
int SkipProtected(Ctx& c, int from, int dir) {
  // Any Protected value but 0 is passed over. A start on the header or outside the page gives 0 at
  // once.
  for (int el = from; el > c.frm.StartEl && el <= c.e.last_el; el += dir)
    if (c.fld[size_t(el)].Protected == 0) return el;
  return 0;
}

// Drops the marks without drawing. This is for a screen that no longer shows them, where restoring
// the saved strips would paint old pixels over the new page.
void ForgetMarks(Engine& e) {
  e.highlighted = 0;
  e.outlined = 0;
}

// StartEl and last_el must be set before the search, as SkipProtected takes its limits from them.
// When each field in that direction is protected, the given one is used as it is.
void GoToPage(Ctx& c, int header, int field, int dir) {
  c.frm.StartEl = int16_t(header);
  c.e.last_el = PageLast(c, header);
  int el = SkipProtected(c, field, dir);
  c.frm.FldNo = int16_t(el ? el : field);
  ForgetMarks(c.e);
  c.action = 1;
}

// The next page of the chain after the current one that holds a field to
// enter (a page of protected fields only is passed over), or 0.
int NextPage(const Ctx& c) {
  // The next header lies directly behind the page's last element, and a header with no fields ends
  // the chain. The result for no page is -1, since 0 is the first page's header.
  const int upper = int(c.fld.size()) - 1;
  for (int h = c.e.last_el + 1; h < upper && c.fld[size_t(h)].Fields != 0; h = PageLast(c, h) + 1) {
    if (Enterable(c, h)) return h;
    if (PageLast(c, h) <= h) break;
  }
  return -1;
}
int PreviousPage(const Ctx& c) {
  // Headers do not point back, so the elements are walked down until one of type 0 turns up that
  // has a field to enter.
  for (int h = c.frm.StartEl - 1; h >= 0; --h) {
    if (c.fld[size_t(h)].FType != 0) continue;
    if (Enterable(c, h)) return h;
  }
  return -1;
}

// True when the page changed: Action is then 1 and the call returns.
bool PageChange(Ctx& c) {
  FormInfoG& frm = c.frm;
  // Running off the end tries the next page, then the last enterable field of this page, then an
  // earlier page. The branch for the front mirrors it.
  if (frm.FldNo > c.e.last_el) {
    int h = NextPage(c);
    if (h >= 0) {
      GoToPage(c, h, h + 1, 1);
      return true;
    }
    // No element number matches 0, so the next poll sees a change and enters the field again even
    // if it is the one just left.
    frm.PrevFld = 0;
    int el = SkipProtected(c, c.e.last_el, -1);
    if (el) {
      frm.FldNo = int16_t(el);
      return false;
    }
    int p = PreviousPage(c);
    if (p >= 0) {
      GoToPage(c, p, PageLast(c, p), -1);
      return true;
    }
    frm.FldNo = int16_t(frm.StartEl + 1);  // nothing anywhere may be entered: stay put
    return false;
  }
  if (frm.FldNo <= frm.StartEl) {
    int p = PreviousPage(c);
    if (p >= 0) {
      GoToPage(c, p, PageLast(c, p), -1);
      return true;
    }
    frm.PrevFld = 0;
    int el = SkipProtected(c, frm.StartEl + 1, 1);
    if (el) {
      frm.FldNo = int16_t(el);
      return false;
    }
    int h = NextPage(c);
    if (h >= 0) {
      GoToPage(c, h, h + 1, 1);
      return true;
    }
    frm.FldNo = int16_t(frm.StartEl + 1);
  }
  return false;
}

// ---- Up and Down --------------------------------------------------------------

struct Place {
  int row = 0, left = 0, right = 0;
};

// Picks the target in two passes over the page: first among the fields that share a column with
// the cursor, then without that condition.
void UpDown(Ctx& c, bool up) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  // A field number just outside the page makes PageChange turn the page at the end of the poll.
  if (up && frm.FldNo <= frm.StartEl + 1) {
    frm.FldNo = int16_t(frm.StartEl - 1);
    return;
  }
  if (!up && frm.FldNo >= e.last_el) {
    frm.FldNo = int16_t(e.last_el + 1);
    return;
  }
  const FieldInfoG& cur = Current(c);
  Place at;
  if (IsPixelPlaced(cur.FType)) {
    at = {BottomTextRow(cur), cur.LCol / 8 + 1, cur.RCol / 8 + 1};
  } else {
    at.row = cur.Row;
    // In a text field only the cursor's own column counts: LCol 10 and CurCol 3 give column 12. A
    // button or region counts with its whole width.
    at.left = at.right = cur.LCol + frm.CurCol - 1;
  }
  // Gives the place of a possible target. Headers, scroll bars, fields protected with -1 and the
  // current field are no targets. Going up, the first pass measures buttons and regions by their
  // bottom row, the edge nearer to the cursor.
  auto candidate = [&](int el, Place& p, bool second) {
    const FieldInfoG& f = c.fld[size_t(el)];
    if (el == frm.FldNo || f.FType == 0 || f.FType >= kHScroll || f.Protected == -1) return false;
    if (f.FType == kMouse || f.FType == kButton) {
      p.left = f.LCol / 8 + 1;
      p.right = f.RCol / 8 + 1;
      p.row = (up && !second) ? BottomTextRow(f) : TopTextRow(f);
    } else {
      p = {f.Row, f.LCol, f.RCol};
    }
    return true;
  };
  int choice = 0;
  // Starts one row outside the form, so that the first suitable field is already better.
  int best = up ? e.top_row - 1 : e.bottom_row + 1;
  for (int el = frm.StartEl + 1; el <= e.last_el; ++el) {
    Place p;
    if (!candidate(el, p, false)) continue;
    if (p.left > at.right || p.right < at.left) continue;
    if (up ? p.row > at.row : p.row < at.row) continue;
    const FieldInfoG& f = c.fld[size_t(el)];
    // A button that shares a side edge with the current field stands beside it and not above or
    // below.
    if ((f.FType == kMouse || f.FType == kButton) && (f.LCol == cur.RCol || f.RCol == cur.LCol)) continue;
    // The strict comparison lets the first field in element order win when two lie on the same
    // row.
    if (up ? p.row > best : p.row < best) {
      choice = el;
      best = p.row;
    }
  }
  if (!choice) {
    // Nothing shares a column: now the columns are ignored, but the row has to lie strictly above
    // or below.
    int bound = 80;
    for (int el = frm.StartEl + 1; el <= e.last_el; ++el) {
      Place p;
      if (!candidate(el, p, true)) continue;
      if (up ? p.row >= at.row : p.row <= at.row) continue;
      if ((up ? p.row > best : p.row < best) && bound > at.left) {
        choice = el;
        best = p.row;
        bound = at.left;
      }
    }
  }
  if (!choice) choice = up ? frm.StartEl + 1 : e.last_el;
  frm.FldNo = int16_t(choice);
}

// ---- Controls of the current field ----------------------------------------------

// The column of Choice$ whose row 0 names the field, or -1.
int ListColumn(int el) {
  // Row 0 holds a comma list of field numbers. In "12,15" Val stops at the comma and reads 12; the
  // next round starts behind it and reads 15, so one column can serve several fields.
  StrArray2& ch = *g_choices;
  for (int k = 0; k < ch.cols; ++k) {
    const std::string& names = ch(0, k);
    size_t at = 0;
    while (at <= names.size()) {
      if (basic::Val(names.substr(at)) == el && !names.empty()) return k;
      size_t comma = names.find(',', at);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  return -1;
}

// Cuts or pads to n characters, as LSET does, so that list items compare with and fill
// fixed-length field text.
std::string Fitted(const std::string& s, size_t n) {
  std::string r = s.substr(0, std::min(n, s.size()));
  r.resize(n, ' ');
  return r;
}

// Opens the choice list of the current field; without one the cursor moves
// on to the next field instead (false).
bool OpenList(Ctx& c) {
  Engine& e = c.e;
  int k = ListColumn(c.frm.FldNo);
  if (k < 0) {
    ++c.frm.FldNo;
    return false;
  }
  StrArray2& ch = *g_choices;
  const FieldInfoG& f = Current(c);
  const std::string& text = Text(c, c.frm.FldNo);
  // Entry 0 stays empty because items count from 1, which lets list_current index the array
  // directly.
  e.work.assign(1, "");
  e.list_current = 1;
  e.list_width = 1;
  // The list ends at the first empty entry of its column. The item that equals the field's text at
  // its stored length becomes the one selected at the start.
  for (int i = 1; i < ch.rows && !ch(i, k).empty(); ++i) {
    const std::string& item = ch(i, k);
    e.work.push_back(item);
    if (Fitted(item, size_t(std::max<int16_t>(0, f.StorLen))) == text) e.list_current = int16_t(i);
    e.list_width = std::max<int16_t>(e.list_width, int16_t(std::min<size_t>(item.size(), 32767)));
  }
  c.frm.ListOpen = -1;
  e.list_action = S(slot::kHelpSaveInArray) ? kListSaveArray : kListSaveVideo;
  return true;
}

void CloseList(Ctx& c) {
  // Does nothing when no list is open, so entering and leaving may both call it. The items stay in
  // the work array, because ControlKeys reads the choice after closing.
  Engine& e = c.e;
  if (!c.frm.ListOpen) return;
  c.frm.ListOpen = 0;
  int16_t rows = 0, action = kListClose;
  std::string key;
  ListBoxG(e.work, e.list_current, e.list_width, rows, key, e.hot_keys, action);
}

void ReadMouse(Ctx& c) { routines::MouseState(c.frm.MouseX, c.frm.MouseY, c.frm.MouseBtn); }
void MouseCell(Ctx& c, int16_t x, int16_t y) {
  // Pixels to cells counted from 1: x = 17 gives column 17 / 8 + 1 = 3.
  c.frm.MRow = int16_t(y / CellHeight() + 1);
  c.frm.MCol = int16_t(x / 8 + 1);
}

void SetUpNotes(Ctx& c) {
  Engine& e = c.e;
  const FieldInfoG& f = Current(c);
  const std::string& text = Text(c, c.frm.FldNo);
  e.notes = NoteEditInfo{};
  e.notes.Rows = int16_t(f.ScratchI - f.Row + 1);
  e.notes.Cols = int16_t(f.RCol - f.LCol + 1);
  e.notes.WrapCol = int16_t(e.notes.Cols - 1);
  e.notes.Colors = e.field_colour;
  // The editor's insert flag is -1 or 1, not -1 or 0 as InsMode; LeaveField translates it back.
  e.notes.Insert = c.frm.InsMode ? int16_t(-1) : int16_t(1);
  e.notes.FirstLine = e.notes.FirstCol = e.notes.CurLine = e.notes.CurCol = 1;
  // The line count follows the free string space: 2000 bytes are kept back, half of the rest is
  // used, and the text's own length is added. With 34000 free, an empty text and a wrap column of
  // 64 that gives 16000 / 64 = 250 lines.
  long upper = ((long(basic::FreString()) - 2000) / 2 + long(text.size())) / std::max<long>(1, e.notes.WrapCol);
  upper = std::clamp<long>(upper, 1, 32767);
  e.work.assign(size_t(upper) + 1, "");
  e.work[1] = text;
  // The settings above hold only sizes, so the text cursor carries the screen position to the
  // editor.
  basic::Locate(f.Row, f.LCol);
  e.notes_action = 1;
  e.notes_key.clear();
  e.held_key = 0;
  e.notes_active = e.notes_open = true;
}

void SetUpScroll(Ctx& c) {
  Engine& e = c.e;
  const FieldInfoG& f = Current(c);
  e.scroll = ScrollTextInfo{};
  // ScratchI keeps the first visible character from the last visit, as LeaveField stored it, so a
  // long text reappears scrolled as it was left. A field never visited starts at 1.
  e.scroll.FirstChar = std::max<int16_t>(1, f.ScratchI);
  e.scroll.Width = int16_t(std::max(1, f.RCol - f.LCol + 1));
  e.scroll.MaxLen = std::max<int16_t>(1, f.StorLen);
  e.scroll.Filter = f.Decimals;
  e.scroll.KeyOut = 1;
  e.scroll.TextColor = e.scroll.FinalColor = e.field_colour;
  e.scroll.State = kScrollStart;
  e.scroll.InsertMode = c.frm.InsMode;
  e.scroll.Edited = 0;
  e.scroll_text = Text(c, c.frm.FldNo);
  c.frm.MouseHits = 0;
  basic::Locate(f.Row, f.LCol);
  e.left_count = 0;
  e.scroll_active = true;
}

bool Vertical(const FieldInfoG& f) { return f.FType == kVScroll; }

void SetUpBar(Ctx& c) {
  Engine& e = c.e;
  const FieldInfoG& f = Current(c);
  c.frm.MouseHits = 0;
  detail::CursorOff();
  e.bar = ScrollBarInfo{};
  e.bar.X1 = f.LCol;
  e.bar.Y1 = f.Row;
  e.bar.X2 = f.RCol;
  e.bar.Y2 = f.ScratchI;
  // A scroll bar has no related field or index, so those members carry its thumb position and its
  // large and small steps.
  e.bar.Thumb = f.RelHandle;
  e.bar.LargeChange = f.RelFld;
  e.bar.SmallChange = f.Indexed;
  e.bar.Value = f.Value;
  e.bar.Min = f.LowRange;
  e.bar.Max = f.HiRange;
  e.bar.State = 1;
  e.bar.Focus = -1;
  e.bar_start = f.Value;
  GetScrollColors(e.bar, Vertical(f) ? int16_t(-1) : int16_t(0));
  e.bar.Ratio = Vertical(f) ? float(ScrollRatio(e.bar.Y1, e.bar.Y2, e.bar.Min, e.bar.Max))
                            : float(ScrollRatio(e.bar.X1, e.bar.X2, e.bar.Min, e.bar.Max));
  e.bar_active = true;
}

// Runs the bar once and copies value, thumb and text back into the current field, so FldNo must
// name the bar. An init other than 0 is LeaveField's last call, which leaves MouseBtn alone.
void BarPoll(Ctx& c, int16_t button, std::string& key, int16_t init) {
  Engine& e = c.e;
  FieldInfoG& f = Current(c);
  int16_t x = c.frm.MouseX, y = c.frm.MouseY;
  if (Vertical(f)) ScrollBarV(button, x, y, key, e.bar, init);
  else ScrollBarH(button, x, y, key, e.bar, init);
  f.Value = Clamp16(double(e.bar.Value));
  f.RelHandle = e.bar.Thumb;
  std::string t = basic::Str(int16_t(f.Value));
  // Str puts a blank in front of numbers that are not negative: 25 comes as " 25" and is stored as
  // "25".
  if (!t.empty() && t[0] == ' ') t.erase(0, 1);
  Text(c, c.frm.FldNo) = t;
  // The bar can replace the button state with kClickOutside, which ControlInput looks for
  // afterwards.
  if (init == 0) c.frm.MouseBtn = button;
}

// ---- Field entry -------------------------------------------------------------

int CharSetOf(int type) {
  switch (type) {
    case kString: return kSetAny;
    case kPropStr: return kSetProper;
    case kUCase: return kSetUpper;
    case kNumeric: case kInteger: case kLongInt: case kUSDate: case kEDate: case kPhone: case kZip:
    case kSoSec: return kSetNumber;
    case kSingle: case kDouble: return kSetReal;
    case kMoney: return kSetMoney;
    case kLogic: return kSetLogic;
    case kList: return kSetList;
    case kMouse: return kSetMouse;
    case kButton: return kSetButton;
    case kHScroll: case kVScroll: return kSetBar;
    default: return kSetAny;
  }
}

char Upper(char ch) { return (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch; }

// True when the page changed and the call must return.
bool EnterField(Ctx& c) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  detail::CursorOff();
  // While something is pressed the cursor must stay on it until the release, so protected fields
  // are not skipped then.
  if (!e.pressed) {
    int dir = frm.FldNo > frm.PrevFld ? 1 : -1;
    int el = SkipProtected(c, frm.FldNo, dir);
    if (el) {
      frm.FldNo = int16_t(el);
    } else {
      // No field is left in that direction: stepping just off the page lets PageChange choose
      // between another page and staying here.
      frm.FldNo = int16_t(dir > 0 ? e.last_el + 1 : frm.StartEl);
      if (PageChange(c)) return true;
    }
  }
  if (!Valid(c, frm.FldNo)) frm.FldNo = int16_t(std::min<int>(frm.StartEl + 1, int(c.fld.size()) - 1));
  FieldInfoG& f = Current(c);
  e.type = EffectiveType(f);
  if (IsTextType(f.FType)) {
    // Samples the last pixel of the field's first cell. LCol 10 and Row 5 with 16-line cells give
    // (79, 79), in a cell that covers 72 to 79 and 64 to 79.
    int x = f.LCol * 8 - 1, y = CellHeight() * f.Row - 1;
    e.background = (x >= 0 && y >= 0) ? routines::GetPixelColor(Clamp16(x), Clamp16(y)) : int16_t(0);
    // Text colour in the low byte, background in the high byte; the background is what the screen
    // shows, not a stored value.
    e.field_colour = int16_t((f.Value & 0xFF) | (e.background << 8));
    CursorColorOp() = XorColorOver(e.background);
  }
  if (e.highlighted && e.highlighted != frm.FldNo) RestoreHighlight(c);
  if (e.outlined && e.outlined != frm.FldNo) RemoveOutline(c);
  CloseList(c);
  e.notes_active = e.scroll_active = e.bar_active = false;
  frm.MouseBtn = 0;

  // From here on the field counts as entered: Poll compares FldNo with PrevFld to notice a move,
  // and LeaveField takes PrevFld as the field to leave.
  frm.PrevFld = frm.FldNo;
  frm.FldEdited = 0;
  std::string& text = Text(c, frm.FldNo);
  e.entry_text = text;
  e.mask.clear();
  frm.CurCol = 1;
  e.clear_first = true;
  e.mouse_press = false;
  e.set = CharSetOf(e.type);
  const FieldTypeInfo& info = TypeInfo(e.type);
  e.keys = info.keys ? info.keys : "";
  if (info.mask) e.mask = info.mask;
  // Column 1 of a phone number is the fixed opening bracket.
  if (e.type == kPhone) frm.CurCol = 2;
  if (e.type == kLogic) {
    std::string rel = f.RelFile;
    // Padding to three characters makes both letters exist: "y/n" gives Y and N, and an empty text
    // gives two blanks.
    rel.resize(3, ' ');
    e.keys = {Upper(rel[0]), Upper(rel[2])};
  }
  e.last_col = frm.CurCol;
  SetCursorHeight(c);

  switch (e.type) {
    case kList:
      if (S(slot::kChoiceFieldColors)) {
        Settings()[slot::kListColor] = e.field_colour;
        Settings()[slot::kListCurrent] = int16_t(((f.Value & 0xFF) << 8) | (e.background & 0xFF));
      }
      break;
    case kMulti: SetUpNotes(c); break;
    case kScroll: SetUpScroll(c); break;
    case kHScroll:
    case kVScroll: SetUpBar(c); break;
    default: break;
  }
  if (f.FType == kButton && e.highlighted != frm.FldNo) Highlight(c, frm.FldNo);
  if (f.FType == kMouse && e.outlined != frm.FldNo) {
    XorOutline(c, frm.FldNo);
    e.outlined = frm.FldNo;
  }
  return false;
}

// ---- Leaving a field ------------------------------------------------------------

std::string RecordSlice(const Ctx& c, const FieldInfoG& f) {
  // For a field, Fields is its position in the record in form(0, 0), counted from 1, and StorLen
  // its length there. A slice that runs over the end of the record comes back shorter.
  const std::string& rec = c.form(0, 0);
  if (f.Fields < 1 || f.StorLen < 1 || size_t(f.Fields - 1) >= rec.size()) return {};
  return rec.substr(size_t(f.Fields - 1), size_t(f.StorLen));
}
void PutRecordSlice(Ctx& c, const FieldInfoG& f, const std::string& bytes) {
  std::string& rec = c.form(0, 0);
  if (f.Fields < 1 || bytes.empty() || size_t(f.Fields - 1) >= rec.size()) return;
  rec.replace(size_t(f.Fields - 1), std::min(bytes.size(), rec.size() - size_t(f.Fields - 1)), bytes);
}

// True when the field refused its text: the poll then ends.
bool LeaveField(Ctx& c) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  // FldNo may already name the next field, so the one to leave is PrevFld.
  const int el = frm.PrevFld;
  detail::CursorOff();
  RemoveMessage(c);
  if (el < 1 || !Valid(c, el) || c.fld[size_t(el)].FType == 0) return false;
  FieldInfoG& f = c.fld[size_t(el)];
  std::string& text = Text(c, el);
  const int type = EffectiveType(f);
  // False when a leave request ends the visit and the cursor stays. The field is entered again
  // then, so its work data is not thrown away.
  const bool moved = frm.FldNo != el;

  if (type == kList) CloseList(c);
  if (type == kMulti && e.notes_open) {
    int16_t action = 5;
    // This last call must come first: the edited flag, the insert mode and the lines are read from
    // the editor only after it.
    EditNotesG(e.work, e.notes_key, action, e.notes);
    e.notes_open = e.notes_active = false;
    e.notes_key.clear();
    frm.FldEdited = e.notes.Edited;
    if (frm.FldEdited) {
      int upper = int(e.work.size()) - 1;
      // Empty lines at the end are dropped; each line kept, the last included, ends with a
      // paragraph mark.
      int n = routines::LastNonEmpty(e.work, upper, upper);
      std::string joined;
      for (int i = 1; i <= n; ++i) joined += e.work[size_t(i)] + kParagraphMark;
      text = joined;
      e.notes.LastLine = int16_t(n);
    }
    if (moved) e.work.clear();
    frm.InsMode = e.notes.Insert == -1 ? int16_t(-1) : int16_t(0);
  }
  if (type == kScroll) {
    frm.FldEdited = e.scroll.Edited;
    if (frm.FldEdited) text = e.scroll_text;
    if (moved) e.scroll_text.clear();
    f.ScratchI = e.scroll.FirstChar;
    frm.InsMode = e.scroll.InsertMode ? int16_t(-1) : int16_t(0);
    e.scroll_active = false;
  }
  if (f.FType == kHScroll || f.FType == kVScroll) {
    if (e.bar.Value != e.bar_start) frm.FldEdited = -1;
    std::string none;
    int16_t init = -1, button = 0;
    int16_t keep = frm.FldNo;
    // BarPoll works on the current field, so FldNo points at the bar for this one call and is then
    // set back.
    frm.FldNo = int16_t(el);
    BarPoll(c, button, none, init);
    frm.FldNo = keep;
    e.bar_active = false;
  }
  if (e.pressed && e.pressed_el == el) {
    Release(c, true);
    // The press is cut short by leaving, and the caller still gets the button's or region's key.
    frm.KeyCode = f.Value;
  }
  detail::EngineInsMode() = frm.InsMode;
  // The marks come off only when the cursor stays on this page. On a page change GoToPage forgets
  // them.
  if (frm.FldNo > frm.StartEl && frm.FldNo <= e.last_el) {
    if (e.highlighted == el) RestoreHighlight(c);
    if (e.outlined == el) RemoveOutline(c);
  }

  int err = 0;
  std::string refused;
  if (frm.FldEdited == -1) {
    frm.RecChanged = -1;
    // Must be read before SaveField, which packs the new text into the record.
    std::string before = RecordSlice(c, f);
    SaveField(el, c.form, c.fld, err);
    if (err) {
      refused = text;
      text = e.entry_text;
      // The record goes back with the text, so that what is shown is what is
      // stored and the entry text needs no second check.
      PutRecordSlice(c, f, before);
      frm.FldEdited = 0;
    }
    if (type != kMulti && type != kScroll) {
      int a = el, b = el;
      DisplayFields(a, b, c.form, c.fld);
    }
  }
  if (err) {
    ShowMessage(c, ErrorText(err, refused, f), el);
    basic::BeepStmt();
    // The move is cancelled. The field may not be entered again after this, so column, last_col
    // and clear_first are set here as EnterField would set them, and the cleared key keeps the
    // caller from acting on it.
    frm.FldNo = int16_t(el);
    frm.CurCol = 1;
    e.last_col = 1;
    e.clear_first = true;
    frm.KeyCode = 0;
    return true;
  }
  // Comes after the value is saved and accepted, so the calculated fields build on a checked
  // value.
  if (c.form.cols > 1) CalcFields(frm, el, c.form, c.fld);
  return false;
}

// ---- The input, mouse and key steps ----------------------------------------------

void DefaultInput(Ctx& c, std::string& key) {
  FormInfoG& frm = c.frm;
  const FieldInfoG& f = Current(c);
  if (IsTextType(f.FType)) {
    detail::EngineCursor& cur = detail::Cursor();
    // Left pixel of the cursor's cell: LCol 10 and CurCol 3 give (10 + 3 - 2) * 8 = 88, where
    // column 12 starts.
    int16_t x = int16_t((f.LCol + frm.CurCol - 2) * 8), y = int16_t(CellHeight() * f.Row);
    // The cursor must be erased at its old place before the new coordinates overwrite it.
    if (cur.shown && (cur.x != x || cur.y != y)) detail::CursorOff();
    cur.x = x;
    cur.y = y;
    BlinkCursor(cur.x, cur.y, cur.height, cur.shown, cur.rate);
  }
  key = basic::Inkey();
  int16_t status = 0, count = 0, px = 0, py = 0;
  // Asks for presses since the last question, not the state now, so a click made and released
  // between two polls still counts.
  routines::MouseButtonPresses(1, status, count, px, py);
  frm.MouseHits = count;
  ReadMouse(c);
  if (count) MouseCell(c, frm.MouseX, frm.MouseY);
}

// The scrolling text input and the scroll bars follow the mouse state
// themselves: presses they took must not reach the next field as clicks.
void DropPresses() {
  int16_t status = 0, count = 0, px = 0, py = 0;
  // Asking is what clears the count; the answer itself is not used.
  routines::MouseButtonPresses(1, status, count, px, py);
}

void ControlInput(Ctx& c, std::string& key) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  const FieldInfoG& f = Current(c);
  if (frm.ListOpen) {
    RemoveMessage(c);
    frm.MouseHits = 0;
    if (e.list_action < 0) {
      int n = int(e.work.size()) - 1;
      int row = f.Row + 1, col = f.LCol + 1;
      // A list that would pass column 80 moves left: LCol 60 and width 30 give 80 - 30 - 2 = 48.
      // If there is too little room below the field, the list goes above it.
      if (f.LCol + e.list_width + 3 > 80) col = 80 - e.list_width - 2;
      int rows = S(slot::kChoiceRows);
      if (detail::TextRows() - rows - 1 < row) row = f.Row - std::min(int(rows), n);
      basic::Locate(std::max(1, row), std::max(1, col));
    }
    int16_t rows = S(slot::kChoiceRows);
    ListBoxG(e.work, e.list_current, e.list_width, rows, key, e.hot_keys, e.list_action);
    Settings()[slot::kChoiceRows] = rows;
    ReadMouse(c);
  } else if (e.notes_active) {
    EditNotesG(e.work, e.notes_key, e.notes_action, e.notes);
    key = e.notes_key;
    // A held F1 has already opened the help in the poll before, so it does not leave the field.
    if (e.notes.ExitKey && e.held_key != kF1) e.leave_request = true;
    frm.MouseHits = e.notes.Presses;
    frm.MRow = e.notes.MRow;
    frm.MCol = e.notes.MCol;
    ReadMouse(c);
  } else if (e.scroll_active) {
    ScrollInput(e.scroll_text, key, e.scroll);
    ReadMouse(c);
    if (frm.MouseBtn == 1) MouseCell(c, e.scroll.MouseX, e.scroll.MouseY);
    // After a click outside, the press stays counted: the next poll goes through DefaultInput,
    // which finds it and lets MouseStep act on it.
    if (e.scroll.KeyOut == kScrollClickOutside) e.scroll_active = false;
    else DropPresses();
  } else if (e.bar_active) {
    ReadMouse(c);
    key = basic::Inkey();
    // The bar works on a copy, so the key itself reaches ControlKeys unchanged.
    std::string k = key;
    BarPoll(c, int16_t(frm.MouseBtn & 1), k, 0);
    if (frm.MouseBtn == 1 || frm.MouseBtn == kClickOutside) MouseCell(c, frm.MouseX, frm.MouseY);
    if (frm.MouseBtn == kClickOutside) {
      e.bar_active = false;
      // Reported as a fresh click, so MouseStep looks for the field under it in this same poll.
      frm.MouseHits = 1;
    } else {
      DropPresses();
    }
  }
}

// The field of the page under the mouse, 0 for none.
int HitTest(Ctx& c) {
  const FormInfoG& frm = c.frm;
  // Buttons, regions and bars are compared in pixels, the others in text cells; only notes reach
  // over several rows. Where fields overlap, the first in element order gets the click.
  for (int el = frm.StartEl + 1; el <= c.e.last_el; ++el) {
    const FieldInfoG& f = c.fld[size_t(el)];
    if (f.FType == 0 || f.Protected == -1) continue;
    bool hit;
    if (IsPixelPlaced(f.FType))
      hit = frm.MouseX >= f.LCol && frm.MouseX <= f.RCol && frm.MouseY >= f.Row && frm.MouseY <= f.ScratchI;
    else if (f.FType == kMulti)
      hit = frm.MCol >= f.LCol && frm.MCol <= f.RCol && frm.MRow >= f.Row && frm.MRow <= f.ScratchI;
    else
      hit = frm.MRow == f.Row && frm.MCol >= f.LCol && frm.MCol <= f.RCol;
    if (hit) return el;
  }
  return 0;
}

// True when the poll ends here.
bool MouseStep(Ctx& c, std::string& key) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  // While something is pressed no other click is looked at; only the end of the press matters, by
  // mouse button or by key.
  if (e.pressed) {
    const int16_t value = Field(c, e.pressed_el).Value;
    if (!e.held && !(frm.MouseBtn & 1)) {
      Release(c, false);
      // Enter goes straight to the caller. Passed on as a key, it would press the button again.
      if (value == kEnter) {
        frm.KeyCode = kEnter;
        return true;
      }
      key = KeyText(value);
    } else if (e.held && !routines::KeyIsDown()) {
      Release(c, false);
      key = KeyText(value);
      e.from_release = true;
    }
    return false;
  }
  const FieldInfoG& cur = Current(c);
  // A mouse button still down counts only on pixel-placed fields; text fields need a new press.
  if (!(frm.MouseHits > 0 || ((frm.MouseBtn & 1) && IsPixelPlaced(cur.FType)))) return false;
  frm.MouseBtn = 1;
  detail::CursorOff();
  int hit = HitTest(c);
  if (hit && hit == frm.FldNo) {
    int type = cur.FType == kRelate ? int(kString) : int(cur.FType);
    switch (type) {
      case kList: key = KeyText(kEnter); break;
      case kLogic: key = " "; break;
      case kMulti: case kScroll: case kHScroll: case kVScroll: break;
      case kMouse:
      case kButton:
        // The click only brings the cursor to the region. The press follows in a later poll, when
        // the button is still down and no new press was counted.
        if (frm.MouseHits == 0) {
          Press(c, frm.FldNo);
          e.mouse_press = true;
          // Lies above the character codes, so the caller can tell the start of a press from a
          // key: field 3 reports 258.
          frm.KeyCode = type == kMouse ? int16_t(frm.FldNo + 255) : int16_t(0);
          e.clear_first = false;
          return true;
        }
        break;
      default: frm.CurCol = int16_t(frm.MCol - cur.LCol + 1); break;
    }
    e.clear_first = false;
  } else if (hit) {
    // Only the input is taken from the control. notes_open stays set, so LeaveField still collects
    // the text.
    e.scroll_active = e.notes_active = false;
    frm.FldNo = int16_t(hit);
  } else if (cur.FType != kMouse && cur.FType != kButton) {
    // A click beside the fields has the current one checked and saved, and the cursor stays in it.
    e.leave_request = true;
  }
  return false;
}

// kDone means that the control has dealt with the key; kTable passes it on to KeyTable.
enum class KeyOutcome { kDone, kTable };

// Keys while a choice list is open or a hosted control is active.
KeyOutcome ControlKeys(Ctx& c, const std::string& key) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  const int16_t k = frm.KeyCode;
  if (frm.ListOpen) {
    if ((k == kEnter || k == kEsc) && e.message.empty()) {
      CloseList(c);
      if (k == kEnter) {
        std::string& text = Text(c, frm.FldNo);
        if (e.list_current >= 1 && size_t(e.list_current) < e.work.size())
          text = Fitted(e.work[size_t(e.list_current)], text.size());
        frm.FldEdited = -1;
        // Otherwise KeyTable would take this Enter as a request to open the list again; with the
        // free set it moves on to the next field.
        e.set = kSetAny;
      } else {
        // Esc only closes the list, so the caller must not see it as the end of the form.
        frm.KeyCode = 0;
      }
      e.work.clear();
      return k == kEnter ? KeyOutcome::kTable : KeyOutcome::kDone;
    }
    if (k == kF1) Help(c);
    return KeyOutcome::kDone;
  }
  if (k != 0) RemoveMessage(c);
  if (e.notes_active) {
    // Up and Down leave only from the first and the last line; elsewhere they belong to the
    // editor.
    bool ends = k == kTab || k == kShiftTab || k == kCtrlEnd || k == kCtrlHome ||
                (k == kDown && e.notes.CurLine >= int(e.work.size()) - 1) || (k == kUp && e.notes.CurLine <= 1);
    if (k == kF1) Help(c);
    if (ends) {
      e.notes_active = false;
      e.leave_request = true;
      e.notes_key.clear();
      e.held_key = 0;
      return KeyOutcome::kTable;
    }
    if (e.leave_request) {
      // The editor gave its key back: the caller has it now, and the key
      // read meanwhile waits for the field's next visit.
      frm.KeyCode = e.held_key;
      e.held_key = 0;
      if (!key.empty()) PushKeysFront(key);
      e.notes_key.clear();
      return KeyOutcome::kDone;
    }
    // The caller gets the key of the poll before and the new one waits, until it is known whether
    // the editor gives it back.
    std::swap(frm.KeyCode, e.held_key);
    return KeyOutcome::kDone;
  }
  if (e.scroll_active) {
    const FieldInfoG& f = Current(c);
    bool ends = false;
    switch (k) {
      case kDown: case kUp: case kTab: case kCtrlEnd: case kShiftTab: case kCtrlHome: case kEnter:
        ends = true;
        e.leave_request = true;
        break;
      case kRight:
        // The cursor stands on the last stored character: for StorLen 50, LCol 10 and RCol 29 the
        // view then starts at 50 + 10 - 29 = 31. CurCol becomes 50, and KeyTable's Right takes it
        // past the stored length.
        if (e.scroll.CursorCol == f.RCol && f.StorLen + f.LCol - f.RCol == e.scroll.FirstChar) {
          ends = true;
          frm.CurCol = f.StorLen;
        }
        break;
      case kLeft:
        if (e.scroll.CursorCol == f.LCol && e.scroll.FirstChar == 1 && ++e.left_count >= 2) ends = true;
        break;
      case kF1: Help(c); break;
      default: break;
    }
    if (!ends) return KeyOutcome::kDone;
    e.scroll_active = false;
    return KeyOutcome::kTable;
  }
  if (e.bar_active) {
    // The bar has used its own keys by now; only Tab and Shift+Tab go on and move to another
    // field.
    if (k == kTab || k == kShiftTab) {
      e.bar_active = false;
      e.leave_request = true;
      return KeyOutcome::kTable;
    }
    if (k == kF1) Help(c);
  }
  return KeyOutcome::kDone;
}

// True when the key ended the poll early.
bool KeyTable(Ctx& c, const std::string& key) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  FieldInfoG& f = Current(c);
  std::string& text = Text(c, frm.FldNo);
  const int16_t k = frm.KeyCode;
  const bool region_or_button = f.FType == kMouse || f.FType == kButton;

  if (region_or_button) {
    // The key comes from letting go, not from a new Enter, so the field's own value is reported.
    if (k == kEnter && e.from_release) {
      frm.KeyCode = f.Value;
      return false;
    }
    if (k == kEnter || (IsHotKey(k, f.Value) && !e.from_release && !e.mouse_press)) {
      if (!e.pressed) {
        Press(c, frm.FldNo);
        e.held = true;
        frm.KeyCode = f.FType == kMouse ? int16_t(frm.FldNo + 255) : int16_t(0);
      } else {
        // The key repeats while it is held down; the repeats are swallowed until MouseStep sees
        // the release.
        frm.KeyCode = 0;
      }
      return true;
    }
    if (k >= 32 && k <= 255) return true;  // not theirs: the caller has it
  }

  if (e.set == kSetList && (k == kEnter || (k >= 32 && k <= 255))) {
    if (k == kEnter) {
      frm.KeyCode = 0;
      OpenList(c);
      return false;
    }
    if (ListColumn(frm.FldNo) < 0) {
      PushKeysFront(key);  // read again in the next field
      ++frm.FldNo;
      return false;
    }
    // The character goes back into the buffer, so that the opened list reads it as its first key.
    PushKeysFront(key);
    OpenList(c);
    return true;
  }

  if (k >= 32 && k <= 255) {
    if (e.set == kSetBar || e.set == kSetMouse || e.set == kSetButton) return true;
    char ch = char(k);
    if (e.set == kSetLogic) {
      std::string t = text.empty() ? std::string(1, ' ') : text;
      const char yes = e.keys.size() > 0 ? e.keys[0] : 'Y', no = e.keys.size() > 1 ? e.keys[1] : 'N';
      if (k == kSpace) {
        // Space switches between the two letters; a field that holds neither yet gets the no
        // letter.
        t[0] = t[0] == no ? yes : no;
      } else {
        ch = Upper(ch);
        if (e.keys.find(ch) == std::string::npos) return true;
        t[0] = ch;
        // Stepping past the single letter lets CursorCheck go on to the next field, while Space
        // stays.
        ++frm.CurCol;
      }
      text = t;
      Redraw(c, 1);
      frm.FldEdited = -1;
      if (c.form.cols > 1) CalcFields(frm, frm.FldNo, c.form, c.fld);
      return false;
    }
    if ((e.set == kSetNumber || e.set == kSetReal || e.set == kSetMoney) && e.keys.find(ch) == std::string::npos)
      return true;
    if (e.set == kSetUpper) ch = Upper(ch);
    // A letter is made a capital in column 1 and after a blank.
    if (e.set == kSetProper && (frm.CurCol == 1 || (frm.CurCol >= 2 && size_t(frm.CurCol - 2) < text.size() &&
                                                    text[size_t(frm.CurCol - 2)] == ' ')))
      ch = Upper(ch);
    if (e.clear_first && (e.type == kInteger || e.type == kLongInt || e.type == kSingle || e.type == kDouble ||
                          e.type == kMoney)) {
      text.assign(text.size(), ' ');
      frm.CurCol = 1;
    }
    const int len = int(text.size());
    if (frm.CurCol < 1 || frm.CurCol > len) return true;
    if (frm.InsMode) {
      int end = StretchEnd(e, frm.CurCol, len);
      // Inserting moves only the characters up to the next separator, and the last of them drops
      // out: 9 typed before "1234" gives "9123".
      for (int p = end; p > frm.CurCol; --p) text[size_t(p - 1)] = text[size_t(p - 2)];
    }
    text[size_t(frm.CurCol - 1)] = ch;
    Redraw(c, 1);
    frm.FldEdited = -1;
    if (e.type != kList) ++frm.CurCol;
    return false;
  }

  switch (k) {
    case kBackspace:
      if (e.type == kList || IsPixelPlaced(f.FType)) break;
      // Moves first, then deletes. In column 1 this gives 0, which CursorCheck turns into a step
      // to the previous field.
      --frm.CurCol;
      if (frm.CurCol >= 1) {
        while (frm.CurCol > 1 && IsFixed(e, frm.CurCol)) --frm.CurCol;
        DeleteAt(c, text, frm.CurCol);
        Redraw(c, frm.CurCol);
        frm.FldEdited = -1;
      }
      break;
    case kDel:
      if (!IsTextType(f.FType)) break;
      DeleteAt(c, text, frm.CurCol);
      Redraw(c, frm.CurCol);
      frm.FldEdited = -1;
      break;
    case kLeft: --frm.CurCol; break;
    case kRight: ++frm.CurCol; break;
    case kHome: frm.CurCol = 1; break;
    case kEnd:
      if (IsTextType(f.FType)) {
        size_t last = text.find_last_not_of(' ');
        // One column behind the last character that is not blank, but never beyond the text: "ab
        // " gives 3, and a full field its last column.
        int after = last == std::string::npos ? 1 : int(last) + 2;
        frm.CurCol = int16_t(std::max(1, std::min(after, int(text.size()))));
      }
      break;
    case kIns:
      frm.InsMode = frm.InsMode ? int16_t(0) : int16_t(-1);
      detail::EngineInsMode() = frm.InsMode;
      SetCursorHeight(c);
      break;
    case kUp: UpDown(c, true); break;
    case kDown: UpDown(c, false); break;
    case kEnter:
    case kTab: ++frm.FldNo; break;
    case kShiftTab: --frm.FldNo; break;
    case kCtrlHome: frm.FldNo = int16_t(frm.StartEl + 1); break;
    case kCtrlEnd: frm.FldNo = int16_t(e.last_el); break;
    // The header's own number lies before the first field, which PageChange takes as leaving
    // towards the front.
    case kPgUp: frm.FldNo = frm.StartEl; break;
    case kPgDn: frm.FldNo = int16_t(e.last_el + 1); break;
    case kF1: Help(c); break;
    default:
      // F2 to F10 go to the caller without leaving the field. Other keys not handled above, such
      // as Esc, first have it checked and saved.
      if (k <= kF2 && k >= kF10) break;
      e.leave_request = true;
      break;
  }
  return false;
}

void CursorCheck(Ctx& c) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  if (frm.CurCol == e.last_col) return;
  detail::CursorOff();
  const int step = frm.CurCol > e.last_col ? 1 : -1;
  const bool date = e.type == kUSDate || e.type == kEDate;
  // One move can meet several separators, so the test repeats until the column is free or the
  // field changes. The count only makes sure that the loop ends.
  for (int guard = 0; guard < 512 && frm.FldNo == frm.PrevFld; ++guard) {
    const int len = int(Text(c, frm.FldNo).size());
    if (frm.CurCol > len) {
      ++frm.FldNo;
      frm.CurCol = 1;
    } else if (frm.CurCol < 1) {
      --frm.FldNo;
      frm.CurCol = 1;
    } else if (IsFixed(e, frm.CurCol)) {
      frm.CurCol = int16_t(frm.CurCol + step);
      // Column 7 is reached here only when moving right from the separator in column 6. The jump
      // to 9 passes the two century digits, which Initialise fills with 19 when they are blank.
      if (date && frm.CurCol == 7) frm.CurCol = 9;
    } else {
      break;
    }
  }
  e.last_col = frm.CurCol;
}

// ---- Initialisation --------------------------------------------------------------

void PlaceChar(std::string& s, int pos, char ch) {
  if (pos >= 1 && size_t(pos) <= s.size()) s[size_t(pos - 1)] = ch;
}

void Initialise(Ctx& c) {
  FormStrArray& form = c.form;
  FieldArray& fld = c.fld;
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  e.initialised = true;
  e.hot_keys.assign(1, 0);
  e.button_save.assign(1, 0);
  e.pressed = e.held = e.mouse_press = e.from_release = false;
  detail::Cursor().rate = 4;
  // Presses held by a key are let go when the key comes up.
  routines::InstallKeyDown();
  RemoveMessage(c);
  frm.RecChanged = 0;
  frm.PrevFld = 0;
  // A start element that is no page header falls back to the first page.
  if (!Valid(c, frm.StartEl) || fld[size_t(frm.StartEl)].FType != 0) frm.StartEl = 0;
  if (frm.FldNo <= frm.StartEl) frm.FldNo = int16_t(frm.StartEl + 1);
  if (form(0, 0).empty()) form(0, 0) = std::string(size_t(std::max<int16_t>(0, fld[0].StorLen)), ' ');
  e.last_el = PageLast(c, frm.StartEl);
  e.top_row = 60;
  e.bottom_row = 0;
  // Gives the calculation a way to show its results. DisplayFields takes its limits by reference,
  // hence the two copies.
  SetCalcRedraw([](int el, FormStrArray& f, FieldArray& d) {
    int a = el, b = el;
    DisplayFields(a, b, f, d);
  });

  // Runs over the fields of all pages and not just the current one, so the record is complete
  // before another page is opened.
  const int last = std::min<int>(LastFieldEl(fld), int(fld.size()) - 1);
  for (int el = 1; el <= last; ++el) {
    FieldInfoG& f = fld[size_t(el)];
    if (f.FType == 0) continue;
    int top, bottom;
    if (IsPixelPlaced(f.FType)) {
      top = TopTextRow(f);
      bottom = BottomTextRow(f);
    } else {
      top = f.Row;
      bottom = f.FType == kMulti ? f.ScratchI : f.Row;
    }
    e.top_row = std::min(e.top_row, top);
    e.bottom_row = std::max(e.bottom_row, bottom);
    if (f.FType == kMulti || f.FType == kScroll || f.FType == kMouse || f.FType == kButton) continue;
    std::string& text = form(el, 0);
    // Six characters hold the longest bar value, -32768.
    int width = (f.FType == kHScroll || f.FType == kVScroll) ? 6 : std::max(0, f.RCol - f.LCol + 1);
    text.resize(size_t(width), ' ');
    switch (EffectiveType(f)) {
      case kUSDate:
      case kEDate:
        PlaceChar(text, 3, '-');
        PlaceChar(text, 6, '-');
        if (text.size() >= 8 && text.substr(6, 2) == "  ") text.replace(6, 2, "19");
        break;
      case kPhone:
        PlaceChar(text, 1, '(');
        PlaceChar(text, 5, ')');
        PlaceChar(text, 10, '-');
        break;
      case kSoSec:
        PlaceChar(text, 4, '-');
        PlaceChar(text, 7, '-');
        break;
      case kZip: PlaceChar(text, 6, '-'); break;
      default: break;
    }
    // A blank text leaves the bar's value as it was instead of making it 0.
    if ((f.FType == kHScroll || f.FType == kVScroll) && !routines::IsAllBlank(text))
      f.Value = Clamp16(std::round(basic::Val(text)));
    int err = 0;
    SaveField(el, form, fld, err);
  }
  int first = frm.StartEl + 1, lastel = e.last_el;
  if (lastel >= first) DisplayFields(first, lastel, form, fld);
}

// The order matters: enter, read input, mouse before keys, settle the cursor, leave, and last turn
// the page. An early return leaves the rest to the next call.
void Poll(Ctx& c) {
  FormInfoG& frm = c.frm;
  Engine& e = c.e;
  e.from_release = false;
  if (frm.FldNo != frm.PrevFld || e.leave_request) {
    if (EnterField(c)) return;
  }
  e.leave_request = false;

  std::string key;
  if (frm.ListOpen || e.notes_active || e.scroll_active || e.bar_active) ControlInput(c, key);
  else DefaultInput(c, key);

  if (MouseStep(c, key)) return;
  // A click that moved to another field leaves the old one (checked and
  // packed) first; a key read with it waits for the new field.
  if (!key.empty() && frm.FldNo != frm.PrevFld) {
    PushKeysFront(key);
    key.clear();
  }
  frm.KeyCode = KeyCodeOf(key);

  if (frm.ListOpen || e.notes_active || e.scroll_active || e.bar_active) {
    if (ControlKeys(c, key) == KeyOutcome::kTable && frm.KeyCode != 0) {
      detail::CursorOff();
      if (KeyTable(c, key)) return;
      // A key that KeyTable finished normally ends the fresh-entry state; after its early returns
      // these flags stay for the next poll.
      e.clear_first = e.mouse_press = e.from_release = false;
    }
  } else if (frm.KeyCode != 0) {
    detail::CursorOff();
    if (KeyTable(c, key)) return;
    e.clear_first = e.mouse_press = e.from_release = false;
  }

  // Must run before the test below, since a cursor stepping off the text changes FldNo.
  CursorCheck(c);
  if (frm.FldNo != frm.PrevFld || e.leave_request) {
    if (LeaveField(c)) return;
  }
  // Only after the field was left: LeaveField still needs the old page limits.
  if (frm.FldNo > e.last_el || frm.FldNo <= frm.StartEl) PageChange(c);
}

void RemoveMarks(Ctx& c) {
  RestoreHighlight(c);
  RemoveOutline(c);
}

}  // namespace

StrArray2& ChoiceStr() { return *g_choices; }

// Action -2 takes the marks off, -3 only hides the cursor, and -1 tells that the marks are gone
// from the screen. Values below 2 initialise, 2 enters the field anew, and 3 goes on. On return 3
// asks for the next poll and 1 reports a new page; -2 comes back unchanged.
void EditFormG(FormStrArray& FormStr, FieldArray& Fld, FormInfoG& Frm, int16_t& Action) {
  if (Fld.empty()) return;
  Ctx c{FormStr, Fld, Frm, Action, *g_engine};
  detail::EngineInsMode() = Frm.InsMode;
  if (Action == -2) {
    RemoveMarks(c);
    return;
  }
  if (Action == -3) {
    detail::CursorOff();
    Action = 3;
    return;
  }
  if (Action == -1) ForgetMarks(c.e);
  // A first call that skips initialising is taken as one that asks for it.
  if (Action < 2 || !c.e.initialised) Initialise(c);
  if (Action < 3) {
    // With no previous field, the poll below enters the current one.
    Frm.PrevFld = 0;
    SetCursorHeight(c);
  }
  Action = 3;
  if (c.e.last_el <= Frm.StartEl) {
    // A page without fields: nothing to enter, but the caller still gets its
    // keys (and so its Esc).
    Frm.KeyCode = KeyCodeOf(basic::Inkey());
    return;
  }
  Poll(c);
}

}  // namespace formrt
