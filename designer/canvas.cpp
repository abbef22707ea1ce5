// Canvas input for every tool and the main loop: mouse and keyboard merged
// into one snapped event, the hot keys that change drawing settings at any
// time, the XOR drawing cursor, the status box with the colour and the
// coordinates, the screen back-up behind F10 and the mouse-pointer shapes.
#include "designer/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

// Commands in progress that F10 and some keys look at (Settings(7)).
constexpr int16_t kCmdCircleAspect = 25, kCmdTileFill = 33, kCmdBlock = 35, kCmdDrawText = 36,
                  kCmdFlip = 50, kCmdPalette = 60, kCmdFrame3D = 75;
constexpr int16_t kCmdLine = 16, kCmdBox = 17, kCmdPolygon = 22;

// Key codes: ASCII, or minus the scan code of an extended key.
constexpr int16_t kKeyEnter = 13, kKeyEsc = 27, kKeyTab = 9, kKeyShiftTab = -15;
constexpr int16_t kKeyLeft = -75, kKeyRight = -77, kKeyUp = -72, kKeyDown = -80;
constexpr int16_t kKeyCtrlLeft = -115, kKeyCtrlRight = -116, kKeyCtrlUp = -141, kKeyCtrlDown = -145;
constexpr int16_t kKeyHome = -71, kKeyEnd = -79, kKeyPgUp = -73, kKeyPgDn = -81;
constexpr int16_t kKeyF8 = -66, kKeyF10 = -68, kKeyCtrlF1 = -94;

constexpr int16_t kBoxWidth = 158;    // the status box body spans x to x + 158

struct CanvasState {
  // Set when a key arrives and cleared once ApplyKey has run. Enter and Esc return with it still
  // set, so the next GetCanvasInput call goes through the key steps once more even if no new key
  // came.
  bool key_pending = false;
  int16_t remembered_mask = 0;        // a custom line style, 0 when none was seen
  bool dotted = false;
  // Guards the restore in TextSnapToggle: without a saved set, switching off leaves the snap slots
  // as they are.
  bool snap_saved = false;
  int16_t saved_snap[4] = {};         // slots 1, 2, 6, 10 before the text snap
  int16_t last_x = 0, last_y = 0;     // the position when no mouse reports one
  // ShowCoords
  int16_t anchor_x = 0, anchor_y = 0;
  // The coordinates last printed. INT16_MIN cannot match a real position, so setting it forces the
  // next ShowCoordsAt to print.
  int16_t shown_x = INT16_MIN, shown_y = INT16_MIN;
  // 1 when a relative distance counts both end pixels, 0 when it counts text cells between
  // borders.
  int16_t added = 0;
  // StatusBox
  bool box_shown = false;
  // Where the picture under the box was saved from. Hiding uses these values and not the settings,
  // so the picture returns to the place it was taken from.
  int16_t box_col = 1, box_y = 0, box_bytes = 0, box_rows = 0;
  std::vector<uint8_t> box_image;
  // ScreenBackup
  int16_t backup_kind = 0;
  std::vector<uint8_t> backup_rows;
};
CanvasState g;

void ShowCoordsAt(int16_t x, int16_t y, int16_t buttons);

int16_t ScreenW() { return Settings()[slot::kScreenWidth]; }
int16_t ScreenH() { return Settings()[slot::kScreenHeight]; }

void Frame3D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool raised) {
  formrt::Draw3DFrame(x1, y1, x2, y2, raised ? -1 : 0);
}

// The mouse, or without one the last position the keys left.
void ReadMouse(int16_t& x, int16_t& y, int16_t& buttons) {
  if (Settings()[slot::kMousePresent]) {
    routines::MouseState(x, y, buttons);
    g.last_x = x;
    g.last_y = y;
  } else {
    x = g.last_x;
    y = g.last_y;
    buttons = 0;
  }
}

// Functions 7 and 8 of the mouse driver limit the pointer horizontally and vertically. A range of
// a single point also moves the pointer there, which is how GetCanvasInput carries a key's move
// over to the mouse.
void MouseRange(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  int16_t m1 = 7, m2 = 0, m3 = x1, m4 = x2;
  routines::MouseCall(m1, m2, m3, m4);
  m1 = 8, m2 = 0, m3 = y1, m4 = y2;
  routines::MouseCall(m1, m2, m3, m4);
}

void Tone(double hz) { basic::Sound(hz, 1); }

// An extended key arrives as a zero byte and its scan code: the left arrow is 0 then 75 and gives
// -75, which cannot clash with an ASCII code. An empty string, no key waiting, gives 0.
int16_t KeyCodeOf(const std::string& k) {
  if (k.empty()) return 0;
  if (k.size() >= 2 && k[0] == '\0') return int16_t(-uint8_t(k[1]));
  return uint8_t(k[0]);
}

void Clamp(int16_t& x, int16_t& y) {
  x = std::clamp<int16_t>(x, 0, int16_t(ScreenW() - 1));
  y = std::clamp<int16_t>(y, 0, int16_t(ScreenH() - 1));
}

int16_t BoxX() { return Settings()[slot::kStatusX]; }
int16_t BoxY() { return Settings()[slot::kStatusY]; }

void DrawSwatch() {
  int16_t x = BoxX(), y = BoxY(), c = CellHeight();
  routines::FillRectG(int16_t(x + 5), int16_t(y + 5), int16_t(x + 45), int16_t(y + c + 4),
                      int16_t(Settings()[slot::kDrawColor] & 15));
}

// The glyph is printed in both states with only the colour word changing, so switching an
// indicator off needs no separate erase.
void DrawIndicator(int col_offset, const char* glyph, bool on) {
  int16_t x = BoxX(), y = BoxY();
  routines::GraphicsPrintAtY(int16_t(y + 5), int16_t(x / 8 + col_offset), glyph, on ? 0x700 : 0x707);
}
void DrawTextSnapIndicator() { DrawIndicator(13, "\xDB", Settings()[slot::kTextSnap] != 0); }
void DrawRelativeIndicator() { DrawIndicator(14, "\x07", Settings()[slot::kCoordsRelative] != 0); }

// The fill comes first because it wipes the swatch and the indicators, which are drawn again at
// the end. The coordinates are wiped too and are left to the caller. The two shadow lines lie
// outside the body, at x + 159 and y + c + 10, so the saved area must reach that far.
void DrawBoxBody() {
  int16_t x = BoxX(), y = BoxY(), c = CellHeight();
  routines::FillRectG(x, y, int16_t(x + kBoxWidth), int16_t(y + c + 9), 7);
  Frame3D(x, y, int16_t(x + kBoxWidth), int16_t(y + c + 9), true);
  routines::DrawLine(int16_t(x + 2), int16_t(y + c + 10), int16_t(x + 158), int16_t(y + c + 10), 0);
  routines::DrawLine(int16_t(x + 159), int16_t(y + 2), int16_t(x + 159), int16_t(y + c + 9), 0);
  Frame3D(int16_t(x + 3), int16_t(y + 3), int16_t(x + 47), int16_t(y + c + 6), false);
  routines::DrawBox(int16_t(x + 4), int16_t(y + 4), int16_t(x + 46), int16_t(y + c + 5), 0);
  DrawSwatch();
  Frame3D(int16_t(x + 52), int16_t(y + 3), int16_t(x + 155), int16_t(y + c + 6), false);
  routines::DrawBox(int16_t(x + 53), int16_t(y + 4), int16_t(x + 154), int16_t(y + c + 5), 0);
  DrawTextSnapIndicator();
  DrawRelativeIndicator();
}

void DottedLineToggle() {
  auto& s = Settings();
  g.dotted = !g.dotted;
  // A custom style is remembered before the branches below can overwrite it. With style 3855 set,
  // the first press keeps 3855, the second sets -1 and the third brings 3855 back. Styles 0 and -1
  // are not remembered.
  if (s[slot::kLineStyle] != 0 && s[slot::kLineStyle] != -1) g.remembered_mask = s[slot::kLineStyle];
  if (g.dotted) {
    s[slot::kLineStyle] = g.remembered_mask ? g.remembered_mask : int16_t(-1);
    Tone(1000);
    Tone(750);
  } else {
    s[slot::kLineStyle] = -1;
    Tone(1000);
  }
}

void TextSnapToggle() {
  auto& s = Settings();
  // The flag flips between 0 and -1, so ~ works as a logical NOT here.
  s[slot::kTextSnap] = int16_t(~s[slot::kTextSnap]);
  if (s[slot::kTextSnap]) {
    Tone(800);
    // The four slots must be saved before they are overwritten below. With a cell height of 14 the
    // steps become 8 and 14 and the halves 4 and 7, which makes snapped points fall on text cell
    // corners.
    g.saved_snap[0] = s[slot::kSnapX];
    g.saved_snap[1] = s[slot::kSnapXHalf];
    g.saved_snap[2] = s[slot::kSnapY];
    g.saved_snap[3] = s[slot::kSnapYHalf];
    g.snap_saved = true;
    s[slot::kSnapX] = 8;
    s[slot::kSnapXHalf] = 4;
    s[slot::kSnapY] = CellHeight();
    s[slot::kSnapYHalf] = int16_t(CellHeight() / 2);
  } else if (g.snap_saved) {
    Tone(400);
    s[slot::kSnapX] = g.saved_snap[0];
    s[slot::kSnapXHalf] = g.saved_snap[1];
    s[slot::kSnapY] = g.saved_snap[2];
    s[slot::kSnapYHalf] = g.saved_snap[3];
  }
  if (g.box_shown) DrawTextSnapIndicator();
}

void SetColor(int16_t color) {
  Settings()[slot::kDrawColor] = color;
  if (g.box_shown) {
    // The pointer is hidden while the swatch changes; otherwise the background it saved could put
    // old pixels back when it moves.
    routines::HideCursor();
    DrawSwatch();
    routines::ShowCursor();
  }
}

void RestoreScreen(int16_t& X, int16_t& Y) {
  // Pins the pointer to the current point while the screen is rewritten. ResetMouseRange at the
  // end frees it again.
  MouseRange(X, Y, X, Y);
  switch (Settings()[slot::kCommand]) {
    case kCmdCircleAspect:
    case kCmdTileFill:
    case kCmdBlock:
      routines::HideCursor();
      ScreenBackup(-1);
      routines::ShowCursor();
      break;
    case kCmdDrawText:
      ScreenBackup(-1);
      break;
    case kCmdFlip:
      break;
    default:
      // The XOR cursor comes off, the saved picture goes in, and the cursor is drawn again so that
      // the tool's next XOR at this point removes it. When no back-up is held, ScreenBackup does
      // nothing and the two draws cancel out.
      DrawToolCursor(X, Y);
      ScreenBackup(-1);
      DrawToolCursor(X, Y);
      break;
  }
  ResetMouseRange();
}

// One key's effect on the position or the settings.
void ApplyKey(int16_t key, int16_t& X, int16_t& Y, int16_t stepX, int16_t stepY) {
  auto& s = Settings();
  switch (key) {
    // Tab moves ten 8-pixel text columns, Ctrl with left or right nine. These jumps ignore the
    // snap step, and the caller clamps the result to the screen.
    case kKeyTab: X = int16_t(X + 80); return;
    case kKeyShiftTab: X = int16_t(X - 80); return;
    case kKeyLeft: X = int16_t(X - stepX); return;
    case kKeyRight: X = int16_t(X + stepX); return;
    case kKeyUp: Y = int16_t(Y - stepY); return;
    case kKeyDown: Y = int16_t(Y + stepY); return;
    case kKeyCtrlLeft: X = int16_t(X - 72); return;
    case kKeyCtrlRight: X = int16_t(X + 72); return;
    case kKeyCtrlUp: Y = int16_t(Y - 4 * CellHeight()); return;
    case kKeyCtrlDown: Y = int16_t(Y + 4 * CellHeight()); return;
    case kKeyHome: X = 0; return;
    // One past the last column on purpose simple: the Clamp after ApplyKey brings it to ScreenW()
    // - 1. PgDn relies on the same for the last row.
    case kKeyEnd: X = ScreenW(); return;
    case kKeyPgUp: Y = 0; return;
    case kKeyPgDn: Y = ScreenH(); return;
    case kKeyF8:
      s[slot::kStatusBox] = int16_t(~s[slot::kStatusBox]);
      StatusBox(s[slot::kStatusBox] ? 1 : 2);
      return;
    case kKeyF10: RestoreScreen(X, Y); return;
    case kKeyCtrlF1: {
      int16_t there = 0;
      // The answer in there is not looked at, so kMousePresent keeps the value it had.
      routines::InitMouse(there);
      routines::ShowCursor();
      return;
    }
    case '\\':
    case '|':
      if (s[slot::kCommand] == kCmdLine || s[slot::kCommand] == kCmdBox || s[slot::kCommand] == kCmdPolygon)
        DottedLineToggle();
      return;
    case 'F':
    case 'f': TextSnapToggle(); return;
    case 'S':
    case 's':
      if (s[slot::kCommand] != kCmdPalette) {
        s[slot::kSnapOn] = int16_t(~s[slot::kSnapOn]);
        Tone(400);
      }
      return;
    case 'T':
    case 't': s[slot::kCoordsAsText] = int16_t(~s[slot::kCoordsAsText]); return;
    case 'R':
    case 'r':
      // Relative coordinates can be switched only while the box is shown, since the indicator is
      // drawn straight onto it.
      if (g.box_shown) {
        s[slot::kCoordsRelative] = int16_t(~s[slot::kCoordsRelative]);
        DrawRelativeIndicator();
      }
      return;
    default: break;
  }
  // Must come before the colour lookup: in this command the key 3 sets a bevel width of 3 and
  // leaves the drawing colour alone.
  if (key >= '0' && key <= '9' && s[slot::kCommand] == kCmdFrame3D) {
    formrt::Bevel().BevelWidth = int16_t(key - '0');
    return;
  }
  int16_t color = ColorOfKey(key);
  if (color >= 0) SetColor(color);
}

// Sixteen words for each shape, one per pointer row, indexed by Shape - 1. The driver ANDs the
// screen with this mask and then XORs the cursor mask, so the two tables must be changed together.
constexpr uint16_t kScreenMask[2][16] = {
    {0xE7FF, 0xE3FF, 0xE1FF, 0xE0FF, 0xE07F, 0xE03F, 0xE01F, 0xE00F, 0xE007, 0xE003, 0xE001, 0xE01F,
     0xE21F, 0xFF0F, 0xFF0F, 0xFF8F},
    {0xE7FF, 0xE3FF, 0xE1FF, 0xE0FF, 0xE07F, 0xE03F, 0xE01F, 0xE00F, 0xE007, 0xE003, 0xE03F, 0xE21F,
     0xE61F, 0xFF0F, 0xFF0F, 0xFF8F}};
constexpr uint16_t kCursorMask[2][16] = {
    {0x1800, 0x1400, 0x1200, 0x1100, 0x1080, 0x1040, 0x1020, 0x1010, 0x1008, 0x1004, 0x103E, 0x1320,
     0x1D20, 0x0090, 0x0090, 0x0070},
    {0x0000, 0x0800, 0x0C00, 0x0E00, 0x0F00, 0x0F80, 0x0FC0, 0x0FE0, 0x0FF0, 0x0F80, 0x0D80, 0x08C0,
     0x00C0, 0x0060, 0x0060, 0x0000}};

}  // namespace

// Replaces the whole state, which also frees the two image buffers. Nothing is painted back, so a
// box still on the screen stays there as plain picture.
void ResetCanvasState() { g = CanvasState{}; }

// Reads the mouse, shows the coordinates, snaps the point and then lets one waiting key change it
// or the settings. The step sizes are taken at the start, so a key that toggles the snap affects
// the steps from the next call on.
void GetCanvasInput(int16_t& X, int16_t& Y, int16_t& Button, int16_t& KeyCode) {
  auto& s = Settings();
  int16_t stepX = s[slot::kSnapOn] ? s[slot::kSnapX] : int16_t(1);
  int16_t stepY = s[slot::kSnapOn] ? s[slot::kSnapY] : int16_t(1);
  // One reading of the mouse serves the coordinates and the event: a second
  // reading could miss a short click between them.
  ReadMouse(X, Y, Button);
  int16_t mx = X, my = Y, mb = Button;
  ShowCoordsAt(mx, my, mb);
  KeyCode = 0;
  // The driver reports buttons as bits, so both together give 3 and a middle one 4; all such
  // values count as cancel.
  if (Button > 2) Button = 2;
  // A cancel returns before snapping and before the keyboard is read: the position is the raw one
  // and a waiting key stays in the buffer.
  if (Button == 2) return;
  if (s[slot::kSnapOn] == -1) {
    // At least 1, so that a zero snap step cannot cause a division by zero.
    int16_t sx = std::max<int16_t>(1, s[slot::kSnapX]), sy = std::max<int16_t>(1, s[slot::kSnapY]);
    // Adding the half step before the integer division rounds to the nearest grid line. With step
    // 8 and half 4, X = 13 gives 17 / 8 = 2 and so 16, while 11 gives 15 / 8 = 1 and so 8.
    X = int16_t(((X + s[slot::kSnapXHalf]) / sx) * sx);
    Y = int16_t(((Y + s[slot::kSnapYHalf]) / sy) * sy);
    // A half equal to the full step selects the bottom row of a cell. With both at 14, Y = 0 and Y
    // = 13 become 14 and then 13, and Y = 14 becomes 28 and then 27.
    if (s[slot::kSnapYHalf] == s[slot::kSnapY]) Y = int16_t(Y - 1);
  }
  // Rounding up can leave the screen: on 640 columns with step 8, X = 639 snaps to 640 and is
  // brought back to 639.
  Clamp(X, Y);
  KeyCode = KeyCodeOf(basic::Inkey());
  if (KeyCode) g.key_pending = true;
  if (!g.key_pending) return;
  if (KeyCode == kKeyEnter) {
    Button = 1;
    return;
  }
  if (KeyCode == kKeyEsc) {
    Button = 2;
    return;
  }
  ApplyKey(KeyCode, X, Y, stepX, stepY);
  Clamp(X, Y);
  g.key_pending = false;
  // Without a mouse ReadMouse returns these values, so this is what makes key moves add up from
  // call to call.
  g.last_x = X;
  g.last_y = Y;
  // Shrinking the range to one point makes the driver put the pointer there; the reset straight
  // after gives it the whole screen again. Without this the next mouse reading would undo the
  // key's move.
  MouseRange(X, Y, X, Y);
  ResetMouseRange();
  ShowCoordsAt(X, Y, mb);
}

void DrawToolCursor(int16_t& X, int16_t& Y) {
  auto& s = Settings();
  // Removing the cursor repeats exactly the same lines, so the shape, the colour operation, the
  // brush size and the position must not change between the two calls.
  int16_t op = s[slot::kCursorColorOp], w = ScreenW(), h = ScreenH();
  auto line = [op](int x1, int y1, int x2, int y2) {
    routines::DrawLine(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), op);
  };
  // The planar routines do not clip: a cursor part off the screen would
  // land in other rows or in the off-screen save areas, so it is left out.
  switch (s[slot::kCursorShape]) {
    case 1:
      line(X, std::max(Y - 16, 0), X, Y);
      line(X, std::min(Y + 16, h - 1), X, Y);
      line(std::max(X - 16, 0), Y, X, Y);
      line(X, Y, std::min(X + 16, w - 1), Y);
      break;
    case 2:
      line(0, Y, w - 1, Y);
      line(X, 0, X, h - 1);
      break;
    case 3:
      // A diagonal arm is drawn whole or not at all, since cutting one coordinate would change its
      // slope. At X = 7 the outer end would be at -1, so the left arms are dropped.
      if (X > 7 && Y > 7) line(X - 8, Y - 8, X, Y);
      if (X > 7 && Y < h - 8) line(X - 8, Y + 8, X, Y);
      if (X < w - 8 && Y > 7) line(X + 8, Y - 8, X, Y);
      if (X < w - 8 && Y < h - 8) line(X + 8, Y + 8, X, Y);
      break;
    case 4: {
      int hs = s[slot::kBrushHalf];
      // The square lies one pixel outside the brush: with a half size of 3 and X = 10 the sides
      // are at 6 and 14. A side off the screen is left out, and the remaining ones are shortened
      // to the edge.
      int L = X - hs - 1, R = X + hs + 1, T = Y - hs - 1, B = Y + hs + 1;
      int t = std::max(T, 0), b = std::min(B, h - 1);
      if (L > -1) line(L, t, L, b);
      if (R < w) line(R, t, R, b);
      L = std::max(L, 0);
      R = std::min(R, w - 1);
      if (T > -1) line(L, T, R, T);
      if (B < h) line(L, B, R, B);
      break;
    }
    default: break;
  }
}

bool StatusBoxShown() { return g.box_shown; }

void StatusBox(int16_t Action) {
  auto& s = Settings();
  int16_t c = CellHeight();
  switch (Action) {
    case 1: {
      // Keeps the shadow line on the screen: with 350 rows and a cell height of 14 the box starts
      // at row 324 at the latest and its shadow is at row 348.
      s[slot::kStatusY] = std::min<int16_t>(s[slot::kStatusY], int16_t(ScreenH() - c - 12));
      routines::HideCursor();
      // The box is saved once, when it appears; shown again over itself it is
      // only redrawn, so hiding it always gives back the picture beneath.
      if (!g.box_shown) {
        int16_t x = std::clamp<int16_t>(BoxX(), 0, int16_t(ScreenW() - 160));
        s[slot::kStatusX] = x;
        // The save routine counts byte columns from 1 and copies whole bytes, so x need not be a
        // multiple of 8. At x = 0 the box needs 20 bytes, at x = 4 it needs 21.
        g.box_col = int16_t(x / 8 + 1);
        g.box_y = BoxY();
        g.box_bytes = int16_t((x + 159) / 8 - x / 8 + 1);
        g.box_rows = int16_t(c + 11);
        g.box_image.assign(routines::PlaneBlockBytes(g.box_bytes, g.box_rows), 0);
        routines::SaveRestoreBlock(g.box_col, g.box_y, g.box_bytes, g.box_rows, g.box_image, 0);
        g.box_shown = true;
      }
      DrawBoxBody();
      // Drawing the body wiped the numbers, so the remembered ones are made invalid; otherwise
      // ShowCoords would take an unmoved pointer as already shown.
      g.shown_x = g.shown_y = INT16_MIN;
      routines::ShowCursor();
      ShowCoords();
      break;
    }
    case 2:
      routines::HideCursor();
      if (g.box_shown && !g.box_image.empty())
        routines::SaveRestoreBlock(g.box_col, g.box_y, g.box_bytes, g.box_rows, g.box_image, -1);
      routines::ShowCursor();
      g.box_shown = false;
      break;
    case 3:
      // Frees the saved picture without painting it back, so the box can no longer be taken off
      // the screen afterwards.
      g.box_image.clear();
      g.box_image.shrink_to_fit();
      g.box_shown = false;
      break;
    default: break;
  }
}

void HideStatusBox() {
  // The setting itself stays on, so it still tells that the user wants the box.
  if (Settings()[slot::kStatusBox]) StatusBox(2);
}

void ShowCoords() {
  if (Settings()[slot::kStatusBox] != -1 || !g.box_shown) return;
  int16_t x, y, b;
  ReadMouse(x, y, b);
  ShowCoordsAt(x, y, b);
}

namespace {

void ShowCoordsAt(int16_t x, int16_t y, int16_t b) {
  auto& s = Settings();
  if (s[slot::kStatusBox] != -1 || !g.box_shown) return;
  int16_t c = CellHeight();
  if (s[slot::kCoordsAsText]) {
    if (s[slot::kCoordsRelative]) {
      // Relative text distances run between cell borders, so the point is rounded to the nearest
      // one and nothing is added. Absolute positions below name the cell the point is in, counted
      // from 1: x = 8 is column 2.
      x = int16_t((x + 4) / 8);
      y = int16_t((y + c / 2) / c);
      g.added = 0;
    } else {
      x = int16_t(x / 8 + 1);
      y = int16_t(y / c + 1);
    }
  } else if (s[slot::kSnapOn]) {
    int16_t sx = std::max<int16_t>(1, s[slot::kSnapX]), sy = std::max<int16_t>(1, s[slot::kSnapY]);
    x = int16_t(((x + s[slot::kSnapXHalf]) / sx) * sx);
    y = int16_t(((y + s[slot::kSnapYHalf]) / sy) * sy);
    g.added = 1;
  } else {
    // Unsnapped pixel distances count both end pixels, as snapped ones do.
    g.added = 1;
  }
  // With button 1 down the anchor follows the point, in whatever unit is in use now. A pixel
  // distance includes both ends: from 0 to 8 it is 9.
  if (b == 1) {
    g.anchor_x = x;
    g.anchor_y = y;
  }
  if (s[slot::kCoordsRelative]) {
    x = int16_t(std::abs(g.anchor_x - x) + g.added);
    y = int16_t(std::abs(g.anchor_y - y) + g.added);
  }
  if (x == g.shown_x && y == g.shown_y) return;
  bool upper = s[slot::kSnapOn] != 0;
  std::string lx = s[slot::kCoordsAsText] ? "c:" : "x:", ly = s[slot::kCoordsAsText] ? "r:" : "y:";
  // Capital letters mark that the snap is on; 32 is the distance between the two cases in ASCII.
  if (upper) {
    lx[0] = char(lx[0] - 32);
    ly[0] = char(ly[0] - 32);
  }
  // A fixed width of five lets a shorter text cover a longer one, as "x:99 " over "x:100". The
  // first field ends at column offset 12, just before the two indicators at 13 and 14.
  auto field = [](std::string t) {
    t.resize(5, ' ');
    return t;
  };
  int16_t bx = BoxX(), by = BoxY();
  routines::GraphicsPrintAtY(int16_t(by + 5), int16_t(bx / 8 + 8), field(lx + std::to_string(x)), 0x700);
  routines::GraphicsPrintAtY(int16_t(by + 5), int16_t(bx / 8 + 15), field(ly + std::to_string(y)), 0x700);
  g.shown_x = x;
  g.shown_y = y;
}

}  // namespace

int16_t ScreenBackupKind() { return g.backup_kind; }

void ScreenBackup(int16_t Action) {
  auto& s = Settings();
  // The 300 rows that go to 0xAA00 take 24000 bytes at 80 bytes a row. They start 40960 bytes into
  // video memory, behind the 38400 of a 480-row picture, and end at 64960, inside the 64K segment.
  // The rows from 300 down do not fit there and go to the array.
  constexpr int kSplitRow = 300;
  switch (Action) {
    case 0:
      routines::ResetEgaRegs();
      routines::HideCursor();
      if (s[slot::kDisplayCode] == kDisplayEga) {
        // A 350-row EGA picture takes 28000 bytes per plane, so a full copy fits in the second
        // page at 0xA800.
        routines::SaveRestoreVideoSeg(1, 0, routines::kRowBytes, ScreenH(), 0xA800, 0);
        g.backup_kind = 9;
      } else if (s[slot::kDisplayCode] == kDisplayVga) {
        if (basic::FreFar() < 64000) {
          basic::BeepStmt();
          // Too little memory for the array: the kind becomes 0, which turns later restores into
          // no-ops, and the break still leads to ShowCursor.
          g.backup_kind = 0;
          break;
        }
        g.backup_kind = 12;
        g.backup_rows.assign(30001 * 2, 0);
        routines::SaveRestoreBlock(1, kSplitRow, routines::kRowBytes, int16_t(ScreenH() - kSplitRow),
                                   g.backup_rows, 0);
        routines::SaveRestoreVideoSeg(1, 0, routines::kRowBytes, kSplitRow, 0xAA00, 0);
      }
      break;
    case -1:
      // Returns before HideCursor, so that hide and show calls stay paired.
      if (g.backup_kind == 0) return;
      routines::HideCursor();
      if (g.backup_kind == 9) {
        routines::SaveRestoreVideoSeg(1, 0, routines::kRowBytes, ScreenH(), 0xA800, -1);
      } else {
        routines::SaveRestoreVideoSeg(1, 0, routines::kRowBytes, kSplitRow, 0xAA00, -1);
        routines::SaveRestoreBlock(1, kSplitRow, routines::kRowBytes, int16_t(ScreenH() - kSplitRow),
                                   g.backup_rows, -1);
      }
      routines::ResetEgaRegs();
      break;
    case 2:
      g.backup_rows.clear();
      g.backup_rows.shrink_to_fit();
      g.backup_kind = 0;
      return;
    default: return;
  }
  routines::ShowCursor();
}

void SetMousePointer(int16_t Shape) {
  if (Shape != 1 && Shape != 2) return;
  std::string mask;
  for (const uint16_t* words : {kScreenMask[Shape - 1], kCursorMask[Shape - 1]})
    for (int i = 0; i < 16; ++i) {
      // Low byte first, as the driver reads words in memory: 0xE7FF becomes FF, E7. The screen
      // mask's 32 bytes must come before the cursor mask's.
      mask += char(words[i] & 0xFF);
      mask += char(words[i] >> 8);
    }
  routines::MousePointerShape(3, 0, mask);
}

int16_t ColorOfKey(int16_t key) {
  if (key >= '0' && key <= '9') return int16_t(key - '0');
  // These are the shifted digits 0 to 5 of a US keyboard, so Shift adds ten: "%" on the 5 key
  // gives 15. The loop stops before the terminating zero, which keeps key code 0 from matching.
  static const char kHighColors[] = ")!@#$%";
  for (int i = 0; i < 6; ++i)
    if (key == kHighColors[i]) return int16_t(10 + i);
  return -1;
}

void ResetMouseRange() { MouseRange(0, 0, int16_t(ScreenW() - 1), int16_t(ScreenH() - 1)); }

void ClearInput() {
  // A held key keeps refilling the buffer by auto-repeat, so emptying it once is not enough; the
  // outer loop goes on until the key is released.
  do {
    while (!basic::Inkey().empty()) {
    }
  } while (routines::KeyIsDown());
}

}  // namespace designer
