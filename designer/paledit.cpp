// The palette editor and the tile palette. The editor works on EgaPalette$
// and the palette registers on EGA, on DAC registers 0-15 on VGA; the tile
// palette reads its picture and its tiles from the tile directory (or the
// program's own) and hands the tile picked to the fill tool.
#include "designer/paledit.h"

#include <algorithm>
#include <span>

#include "basic/basic.h"
#include "basic/machine.h"
#include "designer/canvas.h"
#include "designer/gdialog.h"
#include "designer/painttools.h"
#include "designer/state.h"
#include "formrt/scrollb.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

// The palette editor and the tile palette both keep the screen under their window in this one
// segment, so only one of them can be open at a time.
constexpr uint16_t kSaveSeg = 0xAA00;
constexpr int16_t kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27, kKeyShiftTab = -15;

// Layout is worked out in int and narrowed here, just before a drawing or mouse call that takes
// 16-bit values.
int16_t S16(int v) { return int16_t(v); }
int16_t ScreenW() { return Settings()[slot::kScreenWidth]; }
int16_t ScreenH() { return Settings()[slot::kScreenHeight]; }

void Fill(int x1, int y1, int x2, int y2, int colour) {
  routines::FillRectG(S16(x1), S16(y1), S16(x2), S16(y2), S16(colour));
}
void Box(int x1, int y1, int x2, int y2, int colour) {
  routines::DrawBox(S16(x1), S16(y1), S16(x2), S16(y2), S16(colour));
}
void Frame(int x1, int y1, int x2, int y2, bool raised) {
  int16_t right = S16(x2);
  formrt::Draw3DFrame(S16(x1), S16(y1), right, S16(y2), raised ? -1 : 0);
}
void Text(int y, int col, const std::string& text) {
  routines::GraphicsPrintAtYClear(S16(y), S16(col), text, 0);
}


// Follows the pointer with an XOR outline until the buttons are let go.
// (left, top) is the outline's place, moved in steps of 8 pixels across;
// the pointer is kept where the outline stays within lo..hi.
void DragOutline(int16_t& left, int16_t& top, int lo_x, int hi_x, int lo_y, int hi_y,
                 void (*outline)(int16_t, int16_t)) {
  // Mouse functions 7 and 8 set the pointer's horizontal and vertical range. The pointer gets as
  // much room as the outline has: with the outline at 100, lo_x 12 and the pointer at 300, it may
  // go left to 300 - 88 = 212.
  int16_t mx0 = 0, my0 = 0, b = 0;
  routines::MouseState(mx0, my0, b);
  int16_t x0 = left, y0 = top;
  int16_t m1 = 7, m2 = 0, m3 = S16(mx0 - (x0 - lo_x)), m4 = S16(mx0 + (hi_x - x0));
  routines::MouseCall(m1, m2, m3, m4);
  m1 = 8, m2 = 0, m3 = S16(my0 - (y0 - lo_y)), m4 = S16(my0 + (hi_y - y0));
  routines::MouseCall(m1, m2, m3, m4);
  // The cursor is hidden around each drawing step, because the mouse driver puts back the pixels
  // it saved under the pointer and would otherwise spoil the outline.
  routines::HideCursor();
  outline(left, top);
  routines::ShowCursor();
  for (;;) {
    int16_t mx = 0, my = 0;
    routines::MouseState(mx, my, b);
    if (!(b & 3)) break;
    // The division cuts toward zero, so a move of less than 8 pixels either way leaves the outline
    // in its column. Counting from the start position keeps left's remainder modulo 8, which the
    // byte-wise screen saving and the text columns depend on.
    int16_t nl = S16(std::clamp(x0 + ((mx - mx0) / 8) * 8, lo_x, hi_x));
    int16_t nt = S16(std::clamp(y0 + (my - my0), lo_y, hi_y));
    if (nl != left || nt != top) {
      routines::HideCursor();
      // Drawing the outline a second time at the old place removes it, so this must come before
      // left and top change.
      outline(left, top);
      left = nl;
      top = nt;
      outline(left, top);
      routines::ShowCursor();
    }
  }
  routines::HideCursor();
  outline(left, top);
  routines::ShowCursor();
  // Lifts the narrowed pointer range, which would otherwise stay in force after the drag.
  ResetMouseRange();
}

// ---- Palette editor -----------------------------------------------------------------

struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Edges do not count. Neighbouring cells share an edge, so a click on a dividing line hits
  // neither of them.
  bool Inside(int x, int y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
};

// The window's layout and state for one run of PaletteEditor. (X, Y) is the top left of the 4 x 4
// colour grid, W x H one cell, Q x P the whole grid; h is the height of a value row, n the number
// of rows, G the window height and t the text's offset in a row. The save_ fields are set by
// DrawEditor and must reach the restoring call unchanged.
struct Editor {
  int X = 0, Y = 0, W = 0, H = 0, P = 0, Q = 0, h = 0, G = 0, n = 0, t = 0;
  bool vga = false;
  int vga1 = 0;                    // frames one pixel lower on VGA
  Rect cells[16], bars[3], strip;
  formrt::ScrollBarInfo bar[3];
  int value[3] = {};
  int focus = 0;
  int shown = -1;                  // the colour whose values are loaded
  int16_t save_col = 0, save_row = 0, save_bytes = 0, save_rows = 0;
};

// Value rows start 8 pixels below the grid. With Y 16, P 56 and h 16, row 2 begins at 16 + 56 + 8
// + 32 = 112.
int ValueRowY(const Editor& e, int r) { return e.Y + e.P + 8 + r * e.h; }

// VGA gives three 6-bit parts read back from the DAC register. EGA has a single value, 0-63, from
// EgaPaletteStr, or 0 when the string is too short for the colour.
void LoadValues(Editor& e, int colour) {
  if (e.vga) {
    int16_t r = 0, g = 0, b = 0;
    routines::GetDacReg(S16(colour), r, g, b);
    e.value[0] = r & 63;
    e.value[1] = g & 63;
    e.value[2] = b & 63;
  } else {
    e.value[0] = size_t(colour) < EgaPaletteStr.size() ? uint8_t(EgaPaletteStr[size_t(colour)]) & 63 : 0;
  }
}

// The old number is wiped first, since a shorter one would leave digits behind. Text is placed in
// 8-pixel columns (X / 8) but the boxes in pixels, so the two stay aligned only while X keeps its
// remainder modulo 8.
void DrawValueText(const Editor& e, int r) {
  int y = ValueRowY(e, r);
  if (e.vga) Fill(e.X + 24, y + 1, e.X + 47, y + e.h - 1, 15);
  else Fill(e.X + 28, y + 1, e.X + 53, y + e.h - 1, 15);
  Text(y + e.t + 1, e.X / 8 + 4, basic::Str(int16_t(e.value[r])));
}

// The thumb moved from where it stands to the place of the value.
void PlaceThumb(Editor& e, int r) {
  int16_t init = -1, button = 0, mx = 0, my = 0;
  std::string key;
  formrt::ScrollBarInfo& b = e.bar[r];
  // The old thumb position is taken before ScrollBarH, called with init -1 and no input, works out
  // the new one; MoveThumbH needs both.
  int16_t old = formrt::ThumbInTrough(b.Thumb, b.X1, b.X2);
  b.Value = e.value[r];
  formrt::ScrollBarH(button, mx, my, key, b, init);
  formrt::MoveThumbH(b.Thumb, b.Y1, old, b.Y2);
}

// Makes k (0-15) the current colour and refreshes all that depends on it: the sample, the EGA
// colour number, the values and the thumbs. Setting shown at the end keeps the main loop from
// selecting the same colour again on its next turn.
void SelectColour(Editor& e, int k) {
  auto& s = Settings();
  s[slot::kDrawColor] = S16(k);
  routines::HideCursor();
  Fill(e.X + e.Q + 9, e.Y + 1, e.X + e.Q + 9 + 78, e.Y + 1 + e.P - 2, k);
  if (!e.vga) {
    int y0 = ValueRowY(e, 0);
    Fill(e.X + 4, y0 + 2, e.X + 4 + 16, y0 + e.h - 2, 15);
    Text(y0 + e.t + 1, e.X / 8 + 1, basic::Str(int16_t(k)));
  }
  LoadValues(e, k);
  for (int r = 0; r < e.n; ++r) {
    DrawValueText(e, r);
    PlaceThumb(e, r);
  }
  e.shown = k;
  routines::ShowCursor();
}

void DrawEditor(Editor& e) {
  auto& s = Settings();
  const int X = e.X, Y = e.Y, W = e.W, H = e.H, P = e.P, Q = e.Q, h = e.h, G = e.G;
  // The click that opened the window must be over before the main loop polls the mouse, or it
  // could count as a pick.
  routines::WaitMouseRelease();
  routines::HideCursor();
  // The saved block has to cover the window and its shadow, and be taken before anything is drawn.
  // With X 24 and Q 112 it is 32 bytes from column 1, pixels 0-255, while the shadow ends at 245.
  // G + 10 rows from Y - 8 end at Y + G + 1, the shadow's last row.
  e.save_col = S16((X - 8) / 8 - 1);
  e.save_row = S16(Y - 8);
  e.save_bytes = S16((Q + 104) / 8 + 5);
  e.save_rows = S16(G + 10);
  routines::SaveRestoreVideoSeg(e.save_col, e.save_row, e.save_bytes, e.save_rows, kSaveSeg, 0);
  Fill(X - 12, Y - 8, X + Q + 100, Y + G - 8, 7);
  Frame(X - 12, Y - 8, X + Q + 100, Y + G - 8, true);
  Fill(X + 4, Y + G - 7, X + Q + 100, Y + G + 1, 0);
  Fill(X + Q + 101, Y + 1, X + Q + 109, Y + G + 1, 0);
  Frame(X - 8, Y - 4, X + Q + 96, Y + G - 2 * h + 5, false);
  if (e.vga) Text(Y + P + 4 * h + e.t, X / 8 + 1, "VGA            palette editor");
  else Text(Y + G - h - 8 + e.t, X / 8 + 1, "EGA            palette editor");
  for (int k = 0; k < 16; ++k) {
    // Colours run row by row: colour 13 is in row 3, column 1.
    int i = k / 4, j = k % 4;
    e.cells[k] = Rect{X + j * W, Y + i * H, X + (j + 1) * W, Y + (i + 1) * H};
    Fill(e.cells[k].x1, e.cells[k].y1, e.cells[k].x2, e.cells[k].y2, k);
  }
  for (int j = 1; j < 4; ++j) routines::DrawLine(S16(X + j * W), S16(Y), S16(X + j * W), S16(Y + P), 0);
  for (int i = 1; i < 4; ++i) routines::DrawLine(S16(X), S16(Y + i * H), S16(X + Q), S16(Y + i * H), 0);
  routines::DrawLine(S16(X + Q), S16(Y), S16(X + Q), S16(Y + P), 15);
  Frame(X - 1, Y - 1, X + Q + 2, Y + P + 1 + e.vga1, false);
  Box(X, Y, X + Q, Y + P, 0);
  Fill(X + Q + 8, Y, X + Q + 88, Y + P, s[slot::kDrawColor] & 15);
  Box(X + Q + 8, Y, X + Q + 88, Y + P, 0);
  Frame(X + Q + 7, Y - 1, X + Q + 90, Y + P + 1 + e.vga1, false);
  Fill(X, Y + P + 8, X + 56, Y + P + 8 + e.n * h, 15);
  Frame(X - 1, Y + P + 7, X + Q + 90, Y + P + 9 + e.n * h + e.vga1, false);
  static const char* const kLabels[3] = {"R", "G", "B"};
  for (int r = 0; r < e.n; ++r) {
    int y = ValueRowY(e, r);
    Box(X, y, X + 2 * W, y + h, 0);
    int line = X + (e.vga ? 14 : 24);
    routines::DrawLine(S16(line), S16(y), S16(line), S16(y + h), 0);
    if (e.vga) Text(y + e.t + 1, X / 8 + 2, kLabels[r]);
    else Text(y + e.t + 1, X / 8 + 1, basic::Str(int16_t(s[slot::kDrawColor] & 15)));
    formrt::ScrollBarInfo& b = e.bar[r];
    b = formrt::ScrollBarInfo{};
    b.X1 = S16(X + 56);
    b.Y1 = S16(y);
    b.X2 = S16(X + 224);
    b.Y2 = S16(y + h);
    b.Min = 0;
    b.Max = 63;
    b.LargeChange = 8;
    b.SmallChange = 1;
    // The ratio depends on the ends and limits set just above, so it is computed after them.
    b.Ratio = float(formrt::ScrollRatio(b.X1, b.X2, b.Min, b.Max));
    b.State = 1;
    b.Focus = S16(r == e.focus ? -1 : 0);
    b.Thumb = S16(b.X1 + 16);      // where the painter puts it
    e.bars[r] = Rect{b.X1, b.Y1, b.X2, b.Y2};
    int16_t orient = 0;
    formrt::DrawScrollBar(b.X1, b.Y1, b.X2, b.Y2, orient, 15, 7, 8, 7);
    formrt::GetScrollColors(b, 0);
  }
  // The caption row across the full window width, which serves as the handle for dragging.
  e.strip = Rect{X - 12, Y + G - 8 - h, X + Q + 100, Y + G - 8};
  e.shown = s[slot::kDrawColor] & 15;
  LoadValues(e, e.shown);
  for (int r = 0; r < e.n; ++r) {
    Text(ValueRowY(e, r) + e.t + 1, X / 8 + 4, basic::Str(int16_t(e.value[r])));
    PlaceThumb(e, r);
  }
  routines::ShowCursor();
}

// DragOutline takes a plain function with only a position, so the editor reaches EditorOutline
// through this pointer. It points to a local of PaletteEditor and may be used only during that
// drag.
Editor* g_drag_editor = nullptr;
void EditorOutline(int16_t left, int16_t top) {
  const Editor& e = *g_drag_editor;
  formrt::XorRectangle(left, top, S16(e.Q + 112), S16(e.G), 0x1808);
}

// The target may be one step outside the range, and adding n wraps it: Shift+Tab on row 0 of three
// asks for -1 and gets (-1 + 3) % 3 = 2. The old bar loses its focus before PlaceThumb so that it
// is redrawn without it.
void MoveFocus(Editor& e, int to) {
  e.bar[e.focus].Focus = 0;
  PlaceThumb(e, e.focus);       // drawn idle
  e.focus = (to + e.n) % e.n;
  e.bar[e.focus].Focus = -1;
  e.bar[e.focus].State = 1;
}

// Writes the edited value to the hardware, so pixels of that colour change at once without a
// redraw. On EGA the value also goes into EgaPaletteStr, from which LoadValues reads it; on VGA
// the DAC register itself is read back.
void ApplyValue(Editor& e, int r) {
  auto& s = Settings();
  int colour = s[slot::kDrawColor] & 15;
  routines::HideCursor();
  if (e.vga) {
    routines::SetDacReg(S16(colour), S16(e.value[0]), S16(e.value[1]), S16(e.value[2]));
  } else {
    routines::SetPaletteReg(S16(colour), S16(e.value[0]));
    if (size_t(colour) < EgaPaletteStr.size()) EgaPaletteStr[size_t(colour)] = char(e.value[0]);
  }
  DrawValueText(e, r);
  routines::ShowCursor();
}

// ---- Tile palette --------------------------------------------------------------

constexpr int kTileCols = 21, kTileRows = 7;
// The saved area is 57 bytes wide, so column 24 is the last that fits: 24 + 57 - 1 = 80.
constexpr int kTileSaveBytes = 57, kTileSaveRows = 176;
constexpr int kTileMaxCol = 24;

// A byte view of the same memory, not a copy; it is invalid once the vector is resized.
std::span<uint8_t> Bytes(std::vector<int16_t>& buf) {
  return {reinterpret_cast<uint8_t*>(buf.data()), buf.size() * 2};
}

// Reads the whole picture into the paste buffer, which becomes the tile
// picture; false with the error latched.
bool ReadTilePicture(const std::string& name, std::vector<int16_t>& PasteBuf) {
  // The paste buffer's former contents are lost here, and the flags already describe a tile
  // picture even if the open then fails.
  auto& s = Settings();
  PasteBuf.assign(kTilePictureSize / 2, 0);
  PasteHasMask = 0;
  s[slot::kPasteIsImage] = -1;
  s[slot::kPasteIsTile] = -1;
  int16_t handle = -1;
  routines::FileOpenRead(name, handle);
  if (routines::DOSError()) return false;
  routines::FileReadVar(handle, Bytes(PasteBuf), uint16_t(kTilePictureSize));
  // The read's error is fetched before the close and latched again after it, so that the close
  // cannot hide it.
  int16_t error = routines::WhichError();
  routines::FileClose(handle);
  if (error) routines::SetErrorCode(error);
  return !routines::DOSError();
}

// Tile n (1-147) of the tile file; false with the error latched. A file
// too short for the tile counts as read past its end.
bool ReadTile(const std::string& name, int n, std::string& tile) {
  int32_t size = routines::FileSizeByName(name);
  if (routines::DOSError()) return false;
  // Tile n occupies bytes (n - 1) * kTileBytes up to n * kTileBytes. With 32-byte tiles, tile 22
  // starts at 672 and needs a file of at least 704 bytes.
  if (size < int32_t(n) * kTileBytes) {
    routines::DosErrToCode(routines::kCondShortRead);
    return false;
  }
  int16_t handle = -1;
  routines::FileOpenRead(name, handle);
  if (routines::DOSError()) return false;
  tile.assign(kTileBytes, '\0');
  routines::FileSeekAbs(handle, int32_t(kTileBytes) * (n - 1));
  if (!routines::DOSError()) routines::FileReadStr(handle, tile);
  int16_t error = routines::WhichError();
  routines::FileClose(handle);
  if (error) routines::SetErrorCode(error);
  return !routines::DOSError();
}

// Columns count from 1, so column 1 is at pixel 0 and column 24 at 184.
int PictureLeft(int16_t col) { return 8 * (col - 1); }

void ShowTilePalette(int16_t col, int16_t y, std::vector<int16_t>& PasteBuf) {
  routines::HideCursor();
  // The background is saved (last argument 0) before the picture is drawn over it from PasteBuf
  // (-1).
  routines::SaveRestoreVideoSeg(col, y, kTileSaveBytes, kTileSaveRows, kSaveSeg, 0);
  routines::SaveRestoreBlock(col, y, kTilePictureBytes, kTilePictureRows, Bytes(PasteBuf), -1);
  routines::ResetEgaRegs();
  Fill(8 * col, y + 166, 8 * col + 436, y + 172, 0);
  Fill(8 * col + 432, y + 8, 8 * col + 436, y + 168, 0);
  routines::ShowCursor();
  routines::WaitMouseRelease();
}

// Needs the same col and y as the matching ShowTilePalette, or the background returns to the wrong
// place.
void HideTilePalette(int16_t col, int16_t y) {
  routines::HideCursor();
  routines::SaveRestoreVideoSeg(col, y, kTileSaveBytes, kTileSaveRows, kSaveSeg, -1);
  routines::ResetEgaRegs();
  routines::ShowCursor();
}

void TileOutline(int16_t left, int16_t top) {
  routines::DrawBox(left, top, S16(left + 440), S16(top + 167), 0x1808);
}

// The tile under (x, y), 1-147, or 0 between the cells.
int TileAt(int16_t col, int16_t top, int x, int y) {
  for (int r = 0; r < kTileRows; ++r) {
    if (!(top + 8 + 20 * r < y && y < top + 23 + 20 * r)) continue;
    for (int k = 1; k <= kTileCols; ++k)
      if (8 * col + 4 + 20 * (k - 1) < x && x < 8 * col + 19 + 20 * (k - 1)) return kTileCols * r + k;
  }
  return 0;
}

}  // namespace

// Runs until Esc or the right button, and Done stays -1; the colours set by then remain, as each
// change is applied at once. After a drag it takes the window down and returns Done 0 with the new
// place in X and Y, leaving it to the caller to open it again there.
void PaletteEditor(int16_t& X, int16_t& Y, int16_t& CellWidth, int16_t& CellHeight, int16_t& Done) {
  auto& s = Settings();
  Done = -1;
  Editor e;
  e.X = X;
  e.Y = Y;
  e.W = CellWidth;
  e.H = CellHeight;
  e.P = 4 * e.H;
  e.Q = 4 * e.W;
  e.vga = s[slot::kDisplayCode] == kDisplayVga;
  e.vga1 = e.vga ? 1 : 0;
  e.h = e.vga ? 16 : 14;
  e.G = e.P + (e.vga ? 88 : 52);
  e.n = e.vga ? 3 : 1;
  // The qualified name is needed because a parameter is also called CellHeight. An 8-pixel font is
  // moved down 3 pixels within its taller row.
  e.t = formrt::CellHeight() == 8 ? 3 : 0;
  DrawEditor(e);
  for (;;) {
    int16_t mx = 0, my = 0, mb = 0;
    routines::MouseState(mx, my, mb);
    std::string key_str = basic::Inkey();
    int16_t key = basic::InkeyCode(key_str);
    if ((mb & 2) || key == kKeyEsc) break;
    if (key == kKeyTab) MoveFocus(e, e.focus + 1);
    if (key == kKeyShiftTab) MoveFocus(e, e.focus - 1);
    int16_t pick = ColorOfKey(key);
    if (pick >= 0) s[slot::kDrawColor] = pick;
    // Catches a colour chosen by key; a click in the grid calls SelectColour directly.
    if ((s[slot::kDrawColor] & 15) != e.shown) SelectColour(e, s[slot::kDrawColor] & 15);
    int16_t button = (mb & 1) ? 1 : 0;
    // Enter acts as a click at the pointer. Grid, bars and caption are tried in that order and the
    // first hit wins.
    if (button || key == kKeyEnter) {
      int hit = -1;
      for (int k = 0; k < 16 && hit < 0; ++k)
        if (e.cells[k].Inside(mx, my)) {
          hit = k;
          SelectColour(e, k);
          routines::WaitMouseRelease();
          // The click is used up, so the scroll bar code below must not see it.
          button = 0;
        }
      for (int r = 0; r < e.n && hit < 0; ++r)
        if (e.bars[r].Inside(mx, my)) {
          hit = 16 + r;
          // The focus moves first, so that ScrollBarH below handles this same click on the bar
          // that was hit.
          if (r != e.focus) MoveFocus(e, r);
          s[slot::kDrawingChanged] = -1;
        }
      if (hit < 0 && button && e.strip.Inside(mx, my)) {
        int16_t left = S16(e.X - 12), top = S16(e.Y - 8);
        // The window and its saved area stay on the screen.
        int lo_x = 12;
        // The smaller of two limits: one for the saved block, one for the shadow's right edge. On
        // a 640-pixel screen with Q 112 and 32 saved bytes these are 395 and 406, so 395 holds.
        int hi_x = std::min(8 * (81 - e.save_bytes) + 3, ScreenW() - 1 - e.Q - 109 - 12);
        int hi_y = ScreenH() - e.G - 10;
        g_drag_editor = &e;
        // std::clamp needs its lower limit not above the upper one, hence the max on both upper
        // limits.
        DragOutline(left, top, lo_x, std::max(lo_x, hi_x), 0, std::max(0, hi_y), EditorOutline);
        routines::HideCursor();
        // The save_ fields still describe the old place, where the window stands until now.
        routines::SaveRestoreVideoSeg(e.save_col, e.save_row, e.save_bytes, e.save_rows, kSaveSeg, -1);
        routines::ResetEgaRegs();
        routines::ShowCursor();
        X = S16(left + 12);
        Y = S16(top + 8);
        Done = 0;
        return;
      }
    }
    formrt::ScrollBarInfo& b = e.bar[e.focus];
    int16_t init = 0;
    formrt::ScrollBarH(button, mx, my, key_str, b, init);
    int v = std::clamp<int32_t>(b.Value, 0, 63);
    if (v != e.value[e.focus]) {
      // The new value is stored first because ApplyValue reads it from the editor. Unchanged
      // values never reach the registers.
      e.value[e.focus] = v;
      ApplyValue(e, e.focus);
    }
  }
  routines::HideCursor();
  routines::SaveRestoreVideoSeg(e.save_col, e.save_row, e.save_bytes, e.save_rows, kSaveSeg, -1);
  routines::ResetEgaRegs();
  routines::ShowCursor();
  // The closing right button would otherwise open the drawing palette.
  routines::WaitMouseRelease();
}

// Shows the palette, lets the user pick a tile, fills with it, and then shows the palette again,
// until a right click or a file error. Col and Y return the last place it was shown.
void TilePalette(int16_t& Col, int16_t& Y, std::vector<int16_t>& PasteBuf) {
  auto& s = Settings();
  std::string dir = TilePathStr;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  // Only the picture is looked for; the tile file is then taken from the same directory. The names
  // are appended directly, so the directory must end in a backslash.
  if (!routines::FileExists(dir + kTilePictureName)) dir = ProgramDir();
  const std::string picture = dir + kTilePictureName, tiles = dir + kTileFileName;
  int32_t size = routines::FileSizeByName(picture);
  // A short picture would be drawn from bytes the file does not hold.
  if (!routines::DOSError() && size < int32_t(kTilePictureSize)) routines::DosErrToCode(routines::kCondShortRead);
  if (routines::DOSError()) {
    basic::BeepStmt();
    ShowDOSError();
    return;
  }
  for (;;) {
    // Snap is off while the palette is up and is put back on every way out of it, as well as
    // before FloodFill, which runs with the user's own setting.
    int16_t snap = s[slot::kSnapOn];
    s[slot::kSnapOn] = 0;
    if (!ReadTilePicture(picture, PasteBuf)) {
      s[slot::kSnapOn] = snap;
      basic::BeepStmt();
      ShowDOSError();
      return;
    }
    Col = std::clamp<int16_t>(Col, 1, kTileMaxCol);
    // Keeps the saved rows on the screen: with 350 lines Y can be at most 350 - 176 = 174.
    Y = std::clamp<int16_t>(Y, 0, S16(std::max(0, ScreenH() - kTileSaveRows)));
    ShowTilePalette(Col, Y, PasteBuf);
    int n = 0;
    while (!n) {
      int16_t x = 0, y = 0, b = 0, k = 0;
      GetCanvasInput(x, y, b, k);
      if (b == 2) {
        HideTilePalette(Col, Y);
        s[slot::kSnapOn] = snap;
        return;
      }
      if (b != 1) continue;
      // The drag strip lies below the tiles, whose last row ends at Y + 143. Enter is left out
      // because a drag lasts only while a button is held.
      if (k != kKeyEnter && Y + 150 < y && y < Y + 166 && 8 * Col <= x && x < 8 * Col + 432) {
        int16_t left = S16(PictureLeft(Col)), top = Y;
        DragOutline(left, top, 0, PictureLeft(kTileMaxCol), 0, std::max(0, ScreenH() - kTileSaveRows),
                    TileOutline);
        HideTilePalette(Col, Y);
        // The reverse of PictureLeft. It is exact because left starts on a multiple of 8, moves in
        // steps of 8 and is limited to 0-184.
        Col = S16(left / 8 + 1);
        Y = top;
        ShowTilePalette(Col, Y, PasteBuf);
        continue;
      }
      n = TileAt(Col, Y, x, y);
    }
    // Taking 1 off first keeps the last column in its row: tile 21 gives row 0, k 21, and tile 22
    // gives row 1, k 1.
    int r = (n - 1) / kTileCols, k = (n - 1) % kTileCols + 1;
    int cx = 8 * Col + 4 + 20 * (k - 1), cy = Y + 8 + 20 * r;
    routines::HideCursor();
    // Marks the picked tile until the button is released; HideTilePalette then removes the mark
    // along with the window.
    Box(cx - 2, cy - 2, cx + 18, cy + 18, 15);
    routines::ShowCursor();
    routines::WaitMouseRelease();
    ClearInput();
    HideTilePalette(Col, Y);
    s[slot::kCommand] = 33;
    std::string tile;
    if (!ReadTile(tiles, n, tile)) {
      s[slot::kSnapOn] = snap;
      ShowDOSError();
      return;
    }
    // The palette is already off the screen, so neither the backup nor the fill meets it.
    ScreenBackup(0);
    s[slot::kSnapOn] = snap;
    FloodFill(tile);
    ScreenBackup(2);
  }
}

}  // namespace designer
