// The placement loop of field definition. A box cursor on the cell grid marks
// where the next field starts; an instruction panel, kept in the half of the
// screen away from the cursor, shows the field number and the cursor's cell.
// Every change of the field list goes through here and leaves the data
// offsets of the fields consistent, so the form can be saved at any time.
#include "designer/getdefs.h"

#include <algorithm>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "designer/fieldattr.h"
#include "designer/fieldnames.h"
#include "designer/fieldtype.h"
#include "designer/filedlgs.h"
#include "designer/formdef.h"
#include "designer/gdialog.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/strtools.h"

namespace designer {

using formrt::FieldInfoG;
using formrt::Settings;
namespace slot = formrt::slot;
using namespace formrt;  // the field type names

namespace {

// GetDefs hands this figure to CheckMemory before it draws anything and returns at once when
// short_memory comes back set.
constexpr int32_t kMemoryBytes = 4000;
constexpr int16_t kPanelColors = 0x700;
// Two releases of the left button fewer than 6 BIOS ticks apart, about a third of a second, count
// as Enter.
constexpr int32_t kDoubleClickTicks = 6;
constexpr int16_t kBlinkTicks = 4;

// Positive codes are plain characters; the negative ones are extended keys, the scan code with its
// sign turned, so F10 with scan code 68 is -68.
constexpr int16_t kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27, kKeyMinus = 45, kKeyPlus = 43;
constexpr int16_t kKeyF10 = -68, kKeyUp = -72, kKeyDown = -80, kKeyLeft = -75, kKeyRight = -77;
constexpr int16_t kKeyUp5 = -56, kKeyDown5 = -50, kKeyLeft80 = -52, kKeyRight80 = -54, kKeyCentre = -53;
constexpr int16_t kKeyHome = -71, kKeyEnd = -79, kKeyPgUp = -73, kKeyPgDn = -81;
constexpr int16_t kKeyCtrlHome = -119, kKeyCtrlEnd = -117, kKeyIns = -82, kKeyDel = -83;

// Both literals are 45 characters, so the number stays in columns 62 to 64.
const char* const kFirstLine = "  Move the cursor to the beginning of Field# ";
// DrawNumber prints only what follows the literal, so this wording shows up when the panel is next
// opened from the lines, not at the moment of the change.
const char* const kChangedLine = "  Move the cursor to the beginning of Field #";
constexpr size_t kLiteralLen = 45;
constexpr int16_t kNumberCol = 62, kValueCol = 63;

// Kept between calls: double clicks span them.
struct Persist {
  // Until a first release has been noted, release_tick holds no real time and must not be
  // compared.
  bool released = false;
  int32_t release_tick = 0;
  // The cursor place whose row and column the panel shows. -1 matches no place on the grid, so
  // after a reset the first comparison calls for a drawing.
  int16_t drawn_x = -1, drawn_y = -1;
};
Persist P;

// Fields of these types keep pixel coordinates in LCol, Row, RCol and ScratchI; the others keep
// one-based text columns and rows. The test needs the type numbers from kMouse to kVScroll to stay
// in one run.
bool IsPixelType(int type) { return type >= kMouse && type <= kVScroll; }

// Keeps the last n characters or pads on the left: with n = 3, "7" becomes "  7" and "1234"
// becomes "234". The fixed width lets a shorter number overwrite a longer one completely.
std::string Right(const std::string& s, size_t n) {
  return s.size() >= n ? s.substr(s.size() - n) : std::string(n - s.size(), ' ') + s;
}
std::string NumText(int v, size_t width) { return Right(routines::TrimBlank(basic::Str(int16_t(v))), width); }

FieldInfoG& At(formrt::FieldArray& Fld, int i) { return Fld[size_t(i)]; }

int16_t Message(std::vector<std::string> msg, int16_t style) { return MsgBoxG(msg, style); }

// The loop's screen: the cursor, its blink and the panel.
struct Screen {
  // Pixel position of the upper left corner of the cursor's cell. The key cases may push it off
  // the screen for a moment; KeepOnGrid brings it back before it is drawn.
  int16_t X = 0, Y = 0;
  // Text row of the number line, 4 or TextRows() - 8. It changes together with at_top, and only
  // while the panel is closed.
  int16_t panel_row = 0;
  bool at_top = false, open = false;
  std::vector<std::string> lines;
  // Where the box was last drawn, which can differ from X and Y once the cursor has moved.
  int16_t blink_x = 0, blink_y = 0, shown = 0;
};

int16_t Cell() { return formrt::CellHeight(); }
int16_t TextRows() { return Settings()[slot::kTextLines]; }

// Works from blink_x and blink_y, so the box is taken from where it stands even if X and Y have
// changed. Call it before anything is painted over the box or another window opens.
void HideBlink(Screen& s) {
  if (s.shown) BlinkBoxCursor(s.blink_x, s.blink_y, 8, int16_t(Cell() - 1), s.shown, -1);
}

// A box still standing at an old place is removed first; only then is the new place remembered,
// since HideBlink needs the old one. The blink interval is passed only while a box is shown;
// otherwise -1 asks for it without one.
void Blink(Screen& s) {
  if (s.shown && (s.blink_x != s.X || s.blink_y != s.Y)) HideBlink(s);
  s.blink_x = s.X;
  s.blink_y = s.Y;
  BlinkBoxCursor(s.X, s.Y, 8, int16_t(Cell() - 1), s.shown, s.shown ? kBlinkTicks : int16_t(-1));
}

// The box round the field number, which also serves as a button: the mouse test in GetDefs uses
// the same edges, so both must change together. With 16-pixel cells and panel_row 4 it runs from y
// 47 to 64.
void DrawNumberFrame(const Screen& s) {
  const int c = Cell();
  int16_t x2 = 513;
  routines::HideCursor();
  formrt::Draw3DFrame(486, int16_t(s.panel_row * c - c - 1), x2, int16_t(s.panel_row * c), 0);
  routines::ShowCursor();
}

// Cuts the number out of lines[1] behind the literal, so SetNumberLine must have filled that line
// before. The mouse pointer is hidden while the text is painted.
void DrawNumber(const Screen& s) {
  routines::HideCursor();
  routines::GraphicsPrint(s.panel_row, kNumberCol, s.lines[1].substr(kLiteralLen), kPanelColors);
  routines::ShowCursor();
}

// Turns pixels into one-based cells: X = 48 gives column 7. Noting the place in P lets the loop
// skip the drawing while the cursor rests.
void DrawRowCol(Screen& s) {
  routines::HideCursor();
  routines::GraphicsPrint(int16_t(s.panel_row + 3), kValueCol, NumText(s.Y / Cell() + 1, 2), kPanelColors);
  routines::GraphicsPrint(int16_t(s.panel_row + 4), kValueCol, NumText(s.X / 8 + 1, 2), kPanelColors);
  routines::ShowCursor();
  P.drawn_x = s.X;
  P.drawn_y = s.Y;
}

// The panel lines carry only the labels for row and column, so the frame and the two values are
// drawn after ShowPanel. The blinking box goes first, or it would end up under the panel.
void OpenPanel(Screen& s) {
  HideBlink(s);
  ShowPanel(s.lines, s.panel_row, 0);
  s.open = true;
  DrawNumberFrame(s);
  DrawRowCol(s);
}

// Must run while panel_row still holds the row the panel was opened at. The open flag makes a
// second call harmless.
void ClosePanel(Screen& s) {
  HideBlink(s);
  if (s.open) ShowPanel(s.lines, s.panel_row, 1);
  s.open = false;
}

// Closing comes before the new row is set, because ClosePanel passes panel_row on. With 25 text
// rows the lower place is row 17.
void MovePanel(Screen& s, bool top) {
  ClosePanel(s);
  s.at_top = top;
  s.panel_row = top ? int16_t(4) : int16_t(TextRows() - 8);
  OpenPanel(s);
}

void SetNumberLine(Screen& s, const char* literal, int16_t FldNo) { s.lines[1] = literal + NumText(FldNo, 3); }

// Where the cursor goes for field FldNo: its start when it has a place, else
// the last column of the field before it. FieldRow is the text row the panel
// keeps away from.
void CursorFromField(const formrt::FieldArray& Fld, int16_t FldNo, Screen& s, int16_t& FieldRow) {
  const int c = Cell();
  const FieldInfoG& f = Fld[size_t(FldNo)];
  FieldRow = f.Row;
  // A right column of 0 marks a field that has no place on the screen yet.
  if (f.RCol != 0) {
    if (IsPixelType(f.FType)) {
      s.X = f.LCol;
      s.Y = f.Row;
      // The pixel row is turned into a text row for the panel: Row 100 with 16-pixel cells gives
      // 100 / 16 + 1 = 7.
      FieldRow = int16_t(f.Row / c + 1);
    } else {
      // Cell numbers count from 1 and pixels from 0, so LCol 5 gives X = 32.
      s.X = int16_t((f.LCol - 1) * 8);
      s.Y = int16_t((f.Row - 1) * c);
    }
  } else if (FldNo <= 1) {
    s.X = s.Y = 0;
  } else {
    // If the field before has no place either, these sums go negative; KeepOnGrid then moves the
    // cursor to the upper left corner.
    const FieldInfoG& p = Fld[size_t(FldNo - 1)];
    if (IsPixelType(p.FType)) {
      s.X = int16_t(p.RCol - 8);
      s.Y = p.Row;
      FieldRow = int16_t(p.Row / c + 1);
    } else {
      s.X = int16_t((p.RCol - 1) * 8);
      s.Y = int16_t((p.Row - 1) * c);
    }
  }
}

// The cursor on the cell grid, inside the screen.
void KeepOnGrid(Screen& s) {
  // Clamping comes before rounding, so the remainders are taken of values that are not negative.
  // On a 640-pixel screen X = 700 becomes 632 and X = 13 becomes 8. The inner max keeps the upper
  // bound of clamp from falling below the lower one.
  const int c = Cell();
  s.X = int16_t(std::clamp<int>(s.X, 0, std::max(0, Settings()[slot::kScreenWidth] - 8)));
  s.X = int16_t(s.X - s.X % 8);
  s.Y = int16_t(std::clamp<int>(s.Y, 0, std::max(0, (TextRows() - 1) * c)));
  s.Y = int16_t(s.Y - s.Y % c);
}

// Edits the number in place on the panel, then limits it through TypedFieldNumber and shows the
// result. Waiting for the mouse button keeps the click that opened the entry from being read again
// by the loop.
void FieldNumberEntry(Screen& s, int16_t& FldNo, const int16_t NumFields) {
  HideBlink(s);
  std::string text = NumText(FldNo, 3), exit_key;
  int16_t left = kNumberCol, cursor = 1, code = 11, buttons = 0;
  std::vector<int16_t> hot(1, 0);
  basic::Locate(s.panel_row, kNumberCol);
  LineEditG(text, left, exit_key, cursor, code, buttons, hot);
  routines::WaitMouseRelease();
  FldNo = TypedFieldNumber(text, NumFields);
  SetNumberLine(s, kFirstLine, FldNo);
  DrawNumber(s);
}

// Rising tones go with an insertion, falling ones with a deletion.
void Tones(double first, double second) {
  basic::Sound(first, 1);
  basic::Sound(second, 1);
}

}  // namespace

// A running sum over the storage lengths: lengths 10, 4 and 6 give offsets 1, 11 and 15. Fld[0] is
// left alone, since its Fields member is the field count. Call it after each change of a length or
// of the order.
void RecomputeOffsets(formrt::FieldArray& Fld, const int16_t& NumFields) {
  const int n = std::min<int>(NumFields, int(Fld.size()) - 1);
  if (n < 1) return;
  At(Fld, 1).Fields = 1;
  for (int i = 2; i <= n; ++i) {
    // A record this long is no form; the sum stays in range all the same.
    const int32_t next = int32_t(At(Fld, i - 1).Fields) + At(Fld, i - 1).StorLen;
    At(Fld, i).Fields = int16_t(std::clamp<int32_t>(next, INT16_MIN, INT16_MAX));
  }
}

bool InsertField(const int16_t& FldNo, int16_t& NumFields, formrt::FieldArray& Fld,
                 std::vector<std::string>& Formula, std::vector<std::string>& Help) {
  if (Fld[0].Fields >= kMaxFields) return false;
  const int last = std::min<int>(kMaxFields, int(Fld.size()) - 1);
  if (FldNo < 1 || FldNo > last) return false;
  // Runs from the top down so that a record is copied before it is overwritten. Inserting at 2
  // among three fields moves 3 to 4 and 2 to 3, then blanks 2.
  for (int i = last; i > FldNo; --i) {
    Fld[size_t(i)] = Fld[size_t(i - 1)];
    // The text lists may be shorter than the field array, so each index is checked against its own
    // list.
    if (size_t(i) < Formula.size()) Formula[size_t(i)] = Formula[size_t(i - 1)];
    if (size_t(i) < Help.size()) Help[size_t(i)] = Help[size_t(i - 1)];
  }
  Fld[size_t(FldNo)] = BlankFieldInfo();
  if (size_t(FldNo) < Formula.size()) Formula[size_t(FldNo)].clear();
  if (size_t(FldNo) < Help.size()) Help[size_t(FldNo)].clear();
  ++Fld[0].Fields;
  ++NumFields;
  // Comes after NumFields has grown, or the last field moved up would keep its old offset.
  RecomputeOffsets(Fld, NumFields);
  return true;
}

void DeleteField(int16_t& FldNo, int16_t& NumFields, formrt::FieldArray& Fld, std::vector<std::string>& Formula,
                 std::vector<std::string>& Help) {
  const int last = std::min<int>(kMaxFields, int(Fld.size()) - 1);
  if (FldNo < 1 || FldNo > last) return;
  // Runs upwards, the reverse of InsertField, so that each record is read before it is
  // overwritten; the freed last place is blanked afterwards.
  for (int i = FldNo; i < last; ++i) {
    Fld[size_t(i)] = Fld[size_t(i + 1)];
    if (size_t(i + 1) < Formula.size()) Formula[size_t(i)] = Formula[size_t(i + 1)];
    if (size_t(i + 1) < Help.size()) Help[size_t(i)] = Help[size_t(i + 1)];
  }
  Fld[size_t(last)] = BlankFieldInfo();
  if (size_t(last) < Formula.size()) Formula[size_t(last)].clear();
  if (size_t(last) < Help.size()) Help[size_t(last)].clear();
  Fld[0].Fields = int16_t(std::max(Fld[0].Fields - 1, 0));
  // Uses the count already lowered: deleting field 5 of 5 leaves FldNo at 4, and deleting the only
  // field leaves it at 1 with a count of 0.
  FldNo = int16_t(std::max<int>(std::min(FldNo, Fld[0].Fields), 1));
  NumFields = int16_t(std::max(NumFields - 1, 0));
  RecomputeOffsets(Fld, NumFields);
}

bool FieldArea(const formrt::FieldInfoG& F, int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2) {
  if (F.RCol == 0) return false;
  const int c = Cell();
  int x1, y1, x2, y2;
  // A pixel field gives its box directly, with ScratchI as the lower edge. For a multi-line field
  // ScratchI is the last text row instead. A one-line field in columns 5 to 14 of row 3 with
  // 16-pixel cells covers x 32 to 111 and y 32 to 47.
  if (IsPixelType(F.FType)) {
    x1 = F.LCol, y1 = F.Row, x2 = F.RCol, y2 = F.ScratchI;
  } else {
    const int last_row = F.FType == kMulti ? F.ScratchI : F.Row;
    x1 = (F.LCol - 1) * 8, x2 = F.RCol * 8 - 1;
    y1 = (F.Row - 1) * c, y2 = last_row * c - 1;
  }
  // A damaged record must not send the fill off the screen: nothing clips it.
  const int w = Settings()[slot::kScreenWidth], h = Settings()[slot::kScreenHeight];
  x1 = std::clamp(x1, 0, w - 1), x2 = std::clamp(x2, 0, w - 1);
  y1 = std::clamp(y1, 0, h - 1), y2 = std::clamp(y2, 0, h - 1);
  // An inverted rectangle counts as no area, and the four results keep what they held.
  if (x2 < x1 || y2 < y1) return false;
  X1 = int16_t(x1), Y1 = int16_t(y1), X2 = int16_t(x2), Y2 = int16_t(y2);
  return true;
}

int16_t TypedFieldNumber(const std::string& Text, const int16_t& NumFields) {
  // Text without a number counts as 0 and so becomes field 1. With 12 fields, "99" becomes 13, the
  // first free number.
  const int v = basic::CInt(basic::Val(Text));
  const int most = std::min<int>(NumFields + 1, kMaxFields);
  return int16_t(std::clamp(v, 1, std::max(most, 1)));
}

void ResetGetDefsState() { P = Persist{}; }

// The outer loop makes one round per field: place the cursor, let the inner loop read keys and
// mouse until Enter, then hand the cell to the type and attribute dialogs. A continue in the outer
// part starts a new round from the stored field.
void GetDefs(int16_t& FldNo, int16_t& NumFields, std::vector<std::string>& Formula, std::vector<std::string>& Help,
             formrt::FieldArray& Fld) {
  int16_t short_memory = 0;
  CheckMemory(short_memory, kMemoryBytes);
  // Entry 0 holds the count, so the array needs one place more than the highest field number.
  if (short_memory || Fld.size() <= size_t(kMaxFields)) return;
  auto& st = Settings();
  const int c = Cell();
  Screen s;
  s.lines = {"", "", "  Then press [Enter]. Press [F10] when finished  ", "",
             "  [Ins]-Insert Field, [Del]-Delete Field  Row:", "  (-)-Previous Field, (+)-Next Field      Col:"};
  // Set while the left button is held, so that its release can be told from a mouse at rest.
  bool left_seen = false;

  for (;;) {
    // A new round: after the start, a definition or a step left.
    FldNo = int16_t(std::min<int>(FldNo, Fld[0].Fields + 1));
    // Reached after the last possible field has been defined and FldNo was stepped past it; the
    // message appears and the loop stays on that last field.
    if (FldNo > kMaxFields) {
      FldNo = kMaxFields;
      basic::BeepStmt();
      Message({"End of Form", "Last available field has been used!"}, 21);
    }
    FldNo = std::max<int16_t>(FldNo, 1);
    int16_t field_row = 0;
    CursorFromField(Fld, FldNo, s, field_row);
    KeepOnGrid(s);
    s.at_top = TextRows() / 2 < field_row;
    s.panel_row = s.at_top ? int16_t(4) : int16_t(TextRows() - 8);
    SetNumberLine(s, kFirstLine, FldNo);
    OpenPanel(s);

    bool define = false;
    while (!define) {
      KeepOnGrid(s);
      // A cursor exactly on the middle line moves nothing, so the panel keeps its side there.
      const int half = st[slot::kScreenHeight] / 2;
      if (s.Y < half && s.at_top) MovePanel(s, false);
      else if (s.Y > half && !s.at_top) MovePanel(s, true);
      if (s.X != P.drawn_x || s.Y != P.drawn_y) DrawRowCol(s);
      Blink(s);

      int16_t key = basic::InkeyCode(basic::Inkey());
      int16_t mx = 0, my = 0, mb = 0;
      routines::MouseState(mx, my, mb);
      const int top = s.panel_row * c;
      if (mb & 1) {
        // A click inside the number frame does the same as Tab.
        if (mx > 486 && mx < 513 && my > top - c - 1 && my < top - 1) {
          key = kKeyTab;
        } else {
          // While the button is held the cursor follows the mouse in whole cells: mx = 100 gives X
          // = 96. The continue skips the keys until the button is let go.
          left_seen = true;
          HideBlink(s);
          s.X = int16_t(mx / 8 * 8);
          s.Y = int16_t(my / c * c);
          continue;
        }
      } else if (mb & 6) {
        // The right or middle button ends the definition like Esc.
        key = kKeyEsc;
      } else if (left_seen) {
        left_seen = false;
        const int32_t now = routines::BiosTicks();
        // Releases at ticks 100 and 104 are 4 apart and count as Enter. The first release on
        // record can only set the time.
        if (P.released && routines::TicksElapsed(P.release_tick, now) < kDoubleClickTicks) key = kKeyEnter;
        P.released = true;
        P.release_tick = now;
      }
      if (key == 0) continue;
      HideBlink(s);

      // Cases that choose another field set only new_no; the block after the switch then moves the
      // cursor and shows the number. The cursor keys leave it alone.
      int16_t new_no = FldNo;
      switch (key) {
        case kKeyEsc:
        case kKeyF10:
          ClosePanel(s);
          return;
        case kKeyTab: {
          // FieldNumberEntry has already changed and shown FldNo, so the cursor is moved here and
          // new_no is set equal to pass by the block below. Clearing left_seen keeps a release
          // used up by the entry from counting as a click.
          FieldNumberEntry(s, FldNo, NumFields);
          left_seen = false;
          int16_t row = 0;
          CursorFromField(Fld, FldNo, s, row);
          new_no = FldNo;
          break;
        }
        case kKeyUp: s.Y = int16_t(s.Y - c); break;
        case kKeyDown: s.Y = int16_t(s.Y + c); break;
        case kKeyUp5: s.Y = int16_t(s.Y - 5 * c); break;
        case kKeyDown5: s.Y = int16_t(s.Y + 5 * c); break;
        case kKeyLeft: s.X = int16_t(s.X - 8); break;
        case kKeyRight: s.X = int16_t(s.X + 8); break;
        case kKeyLeft80: s.X = int16_t(s.X - 80); break;
        case kKeyRight80: s.X = int16_t(s.X + 80); break;
        case kKeyCentre:
          s.X = 320;
          s.Y = int16_t((TextRows() / 2) * c);
          break;
        case kKeyHome: s.X = 0; break;
        case kKeyEnd: s.X = 632; break;
        case kKeyPgUp: s.Y = 0; break;
        case kKeyPgDn: s.Y = int16_t((TextRows() - 1) * c); break;
        case kKeyCtrlHome: new_no = 1; break;
        case kKeyCtrlEnd: new_no = std::max<int16_t>(1, Fld[0].Fields); break;
        case kKeyMinus: new_no = std::max<int16_t>(int16_t(FldNo - 1), 1); break;
        case kKeyPlus:
          new_no = int16_t(std::min<int>({FldNo + 1, NumFields + 1, kMaxFields}));
          break;
        case kKeyIns:
          if (FldNo < NumFields) {
            Tones(500, 1000);
            if (InsertField(FldNo, NumFields, Fld, Formula, Help)) {
              st[slot::kFormChanged] = 1;
            } else {
              basic::BeepStmt();
              ClosePanel(s);
              Message({"", "Too many fields!"}, 11);
              OpenPanel(s);
            }
          }
          break;
        case kKeyDel:
          if (FldNo <= NumFields) {
            Tones(1000, 500);
            int16_t x1, y1, x2, y2;
            // The area is read before DeleteField, which overwrites the record with the next one.
            if (st[slot::kClearOnDelete] && FieldArea(Fld[size_t(FldNo)], x1, y1, x2, y2)) {
              // Under the panel too: the panel's saved picture must lose the field.
              ClosePanel(s);
              routines::HideCursor();
              routines::FillRectG(x1, y1, x2, y2, st[slot::kBlockBackground]);
              routines::ShowCursor();
              OpenPanel(s);
            }
            DeleteField(FldNo, NumFields, Fld, Formula, Help);
            // Keeps whichever of the two literals the line holds and replaces only the number.
            s.lines[1] = s.lines[1].substr(0, kLiteralLen) + NumText(FldNo, 3);
            DrawNumber(s);
            st[slot::kFormChanged] = 1;
          }
          // DeleteField may have lowered FldNo; without this the block below would take the old
          // number for a new choice.
          new_no = FldNo;
          break;
        case kKeyEnter: define = true; break;
        default: break;
      }
      if (new_no != FldNo) {
        FldNo = new_no;
        int16_t row = 0;
        CursorFromField(Fld, FldNo, s, row);
        SetNumberLine(s, kChangedLine, FldNo);
        DrawNumber(s);
      }
    }

    // Define the field at the cursor.
    const int16_t col = int16_t(s.X / 8 + 1), row = int16_t(s.Y / c + 1);
    // Takes the panel and the box cursor off the screen before the dialogs draw on it.
    ClosePanel(s);
    FieldExtent ext;
    const ExtentOutcome out = FieldTypeAndExtent(FldNo, col, row, s.panel_row, Fld, Formula, Help, ext);
    if (out == kExtentEnd) return;
    if (out == kExtentBack) continue;
    // Copies taken before FieldAttributes gets the lists, so that a cancelled new field can be
    // undone with its count, record and texts.
    const int16_t old_num = NumFields, old_count = Fld[0].Fields;
    const FieldInfoG old_rec = Fld[size_t(FldNo)];
    const std::string old_formula = size_t(FldNo) < Formula.size() ? Formula[size_t(FldNo)] : std::string();
    const std::string old_help = size_t(FldNo) < Help.size() ? Help[size_t(FldNo)] : std::string();
    FieldInfoG before;
    const AttrOutcome done = FieldAttributes(ext, NumFields, Fld, Formula, Help, before);
    if (done == kAttrCancelled) {
      // A new field left undefined is not kept: no field without a place
      // ever stands in the list.
      if (FldNo > old_num) {
        NumFields = old_num;
        Fld[0].Fields = old_count;
        Fld[size_t(FldNo)] = old_rec;
        if (size_t(FldNo) < Formula.size()) Formula[size_t(FldNo)] = old_formula;
        if (size_t(FldNo) < Help.size()) Help[size_t(FldNo)] = old_help;
      }
      continue;
    }
    // A changed storage length shifts the data of the fields behind it.
    RecomputeOffsets(Fld, NumFields);
    if (formrt::PackFieldInfo(Fld[size_t(FldNo)]) != formrt::PackFieldInfo(before)) st[slot::kFormChanged] = -1;
    // Stepped before the memory test, so the caller gets the field after the one defined on that
    // way out too.
    ++FldNo;
    if (done == kAttrShortMemory) return;
  }
}

}  // namespace designer
