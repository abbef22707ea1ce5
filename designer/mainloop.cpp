// VLX's main loop and command dispatch. Each turn reads one canvas event;
// the status box can be dragged, the right button opens the drawing palette,
// F1-F9 act at once, and the left button or a held Alt key opens the menus,
// whose choice runs through the dispatch table below.
#include "designer/mainloop.h"

#include <algorithm>
#include <cctype>

#include "designer/blockops.h"
#include "designer/canvas.h"
#include "designer/codegen.h"
#include "designer/commands.h"
#include "designer/drawtext.h"
#include "designer/fieldblock.h"
#include "designer/fieldlist.h"
#include "designer/filedlgs.h"
#include "designer/getdefs.h"
#include "designer/palette.h"
#include "designer/screenfile.h"
#include "designer/shapetools.h"
#include "designer/gdialog.h"
#include "designer/paledit.h"
#include "designer/painttools.h"
#include "designer/state.h"
#include "formrt/settings.h"
#include "formrt/shapes.h"
#include "routines/devices.h"
#include "routines/egadraw.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

namespace {

// Titles stand in row 0, one per menu column. PrepareMainLoop fills both tables, so it must run
// before a menu is opened.
MenuText g_menu;
// The low byte of an entry is 1 for an item switched off; in row 0 the high byte is the index of
// the title's Alt letter. Code that writes one byte must keep the other.
MenuStatus g_stat;

// Lives across turns: Column and Row hand the last menu place to the next pull-down, and X and Y
// give the drawing tools their starting point.
struct Loop {
  int16_t X = 0, Y = 0, Button = 0, KeyCode = 0;
  int16_t Column = 0, Row = 1;
  std::string KeyStr;
  // A nonzero Preset says that Column and Row already name the command, so no menu is opened.
  int16_t MenuAction = 0, Preset = 0;
  int16_t ToolColor = 0x180E;   // the palette's zoom, select and colour-swap tools
};
Loop L;

constexpr int16_t kKeyF1 = -59, kKeyF2 = -60, kKeyF3 = -61, kKeyF4 = -62, kKeyF5 = -63,
                  kKeyF6 = -64, kKeyF7 = -65, kKeyF9 = -67;

// These numbers index the columns of both menu tables and are the keys of the dispatch table, so
// they must follow the order of the titles.
enum Col { kFileCol = 0, kEditCol = 1, kDrawCol = 2, kSettingsCol = 3, kComposeCol = 4 };


// ---- Commands this module carries out ------------------------------------------

bool g_leave = false;

// An answer below 2 lets the program end; otherwise the answer is cleared and the loop goes on.
// RunCommand reads g_leave once the command has returned.
void ExitProgram() {
  AskSaveChanges();
  if (SaveAnswer < 2)
    g_leave = true;
  else
    SaveAnswer = 0;
}

// ---- Open, Save and Save As -------------------------------------------------------

bool Cancelled(int16_t choice) { return choice == 2 || choice == kDlgCancelled; }

// The file is chosen before the question about unsaved changes, and a cancel at either point
// leaves the present screen as it is.
void OpenCommand() {
  std::string name, ext = ".PCX";
  int16_t options = 0, choice = 0;
  OpenFileDialog(OpenDir.drive, OpenDir.dir, name, ext, options, choice);
  if (Cancelled(choice)) return;
  // The root directory is dropped so that no double backslash arises: drive C with "\" and name A
  // gives C:\A.PCX, and with "\PICS" it gives C:\PICS\A.PCX.
  std::string path = OpenDir.drive + ":" + (OpenDir.dir == "\\" ? "" : OpenDir.dir) + "\\" + name + ext;
  AskSaveChanges();
  if (!Cancelled(SaveAnswer)) {
    // LoadScreen takes no argument, so the path is set first. The change flags are cleared only
    // after loading, when screen and file agree.
    LastFileStr = path;
    LoadScreen();
    Settings()[slot::kDrawingChanged] = 0;
    Settings()[slot::kFormChanged] = 0;
    ScreenNotFromFile = 0;
  }
  SaveAnswer = 0;
}

// Save As asks always and saves the whole screen unless told otherwise; Save
// asks only while the screen has no name.
void SaveWithDialog(bool ask, const char* title, bool whole) {
  SaveError = 0;
  if (ask) {
    SaveMode = int16_t(FieldCount + 1);
    std::string ext = ".PCX";
    int16_t choice = 0;
    SaveAsDialog(SaveDir.drive, SaveDir.dir, ScreenNameStr, ext, SaveMode, title, SaveError, choice);
    if (Cancelled(choice) || SaveError) return;
  }
  // Save As switches a partial image off; plain Save leaves that choice as it stands.
  if (whole) PartialImage = 0;
  SaveScreen();
}
void SaveCommand() {
  std::string name = ScreenNameStr;
  // The cast to unsigned char matters, since toupper is undefined for negative values other than
  // EOF. The capitals are used only for the comparison; ScreenNameStr keeps its case.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  SaveWithDialog(name == "WORKING", "Save File", false);
}
void SaveAsCommand() { SaveWithDialog(true, "Save File As", true); }

void StatusBoxCommand() {
  auto& s = Settings();
  // The complement swaps 0 and -1. It works as a switch for these two values only: a 1 would
  // become -2, which still counts as on.
  s[slot::kStatusBox] = int16_t(~s[slot::kStatusBox]);
  if (s[slot::kStatusBox]) {
    StatusBox(1);
  } else {
    // Hiding the box also ends measuring, so the next Measure command starts anew instead of
    // switching off.
    MeasureToggle = -1;
    StatusBox(2);
  }
}

// MeasureToggle is -1 while measuring is off. The complement makes it 0 and starts the loop; the
// next call brings back -1 and takes the status box away.
void Measure() {
  auto& s = Settings();
  MeasureToggle = int16_t(~MeasureToggle);
  if (!s[slot::kStatusBox]) {
    s[slot::kStatusBox] = -1;
    StatusBox(1);
  }
  if (MeasureToggle == -1) {
    s[slot::kStatusBox] = 0;
    StatusBox(2);
    return;
  }
  // Coordinates are switched to relative for the measuring loop only, and the user's setting is
  // put back after it.
  int16_t keep = s[slot::kCoordsRelative];
  s[slot::kCoordsRelative] = -1;
  routines::HideCursor();
  int16_t x = 0, y = 0, b = 0, k = 0;
  GetCanvasInput(x, y, b, k);
  // Each place is drawn on twice, once on arrival and once on leaving, with a last call after the
  // loop for the final place. Keep the calls in pairs when changing the loop, which runs until the
  // right button is pressed.
  DrawToolCursor(x, y);
  while (b != 2) {
    int16_t nx, ny;
    GetCanvasInput(nx, ny, b, k);
    if (nx != x || ny != y) {
      DrawToolCursor(x, y);
      x = nx;
      y = ny;
      DrawToolCursor(x, y);
    }
  }
  DrawToolCursor(x, y);
  routines::ShowCursor();
  s[slot::kCoordsRelative] = keep;
}

// ---- The Draw menu's shape tools ----------------------------------------------------
// Each runs with a screen back-up for F10 and drops it afterwards; the box
// tool starts where the menu was left.

constexpr int16_t kCmdScrollBar = 34, kCmdBevelWidth = 75;

// A command of 0 leaves the current command number alone. The corners are local copies, so the
// tool cannot change the menu position kept in L.
void DrawBoxCommand(int16_t mode, int16_t command) {
  auto& s = Settings();
  ScreenBackup(0);
  if (command) s[slot::kCommand] = command;
  int16_t x1 = L.X, y1 = L.Y, x2 = 0, y2 = 0, button = 0, flags = 0;
  BoxTool(x1, y1, x2, y2, mode, button, 0x180F, flags);
  ScreenBackup(2);
}
void DrawCurve(int16_t open) {
  ScreenBackup(0);
  CurveTool(open);
  ScreenBackup(2);
}
void OpenCurve() { DrawCurve(1); }
void ClosedCurve() { DrawCurve(0); }
void ScrollBarTool() { DrawBoxCommand(kBoxScrollBar, kCmdScrollBar); }
// BevelDrop is set before the box tool runs and keeps its value afterwards: -1 for the dropped
// look, 0 for the raised one. Engraved does not set it.
void Panel(int16_t mode, int16_t drop, int16_t command) {
  formrt::Bevel().BevelDrop = drop;
  DrawBoxCommand(mode, command);
}
void PanelDrop() { Panel(kBox3DPanel, -1, 0); }
void PanelPop() { Panel(kBox3DPanel, 0, 0); }
void FrameDrop() { Panel(kBox3DFrame, -1, kCmdBevelWidth); }
void FramePop() { Panel(kBox3DFrame, 0, kCmdBevelWidth); }
void Engraved() { DrawBoxCommand(kBoxEngraved, kCmdBevelWidth); }
// Settings(7) while the tile palette or the palette editor is open.
constexpr int16_t kCmdPaletteWindow = 60;

void PrintTextCommand() {
  ScreenBackup(2);
  PrintTextTool();
  ScreenBackup(2);
}

void DrawTextCommand() {
  Settings()[slot::kCommand] = kCmdDrawText;
  DrawTextTool();
  ScreenBackup(2);
}

void TileCommand() {
  Settings()[slot::kCommand] = kCmdPaletteWindow;
  ScreenBackup(2);
  TilePalette(TilePlace.x, TilePlace.y, PasteBuf);
  ScreenBackup(2);
}

void PaletteCommand() {
  Settings()[slot::kCommand] = kCmdPaletteWindow;
  // PaletteEditor is called again until it sets done, with the same size variables each time; its
  // position is held in PalettePlace, outside this command.
  int16_t w = 34, h = 18, done = 0;
  while (!done) PaletteEditor(PalettePlace.x, PalettePlace.y, w, h, done);
}

// ---- The Edit menu's block commands ------------------------------------------------
// Each keeps the copy-or-move setting aside and runs with a screen back-up
// for F10; a paste drags the buffer from the last block's rectangle.

constexpr int16_t kCmdBlock = 35, kCmdFlip = 50;

struct BlockRect {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, corner = 0;
};
// PickUpBlock writes this rectangle and PasteBlock starts from it, so it has to outlive a single
// command. It is all zeros until a block has been marked.
BlockRect g_block;

// Passes -1 to copy and 0 to move. The right button in the box tool skips the drag, but the
// back-up and the kept setting are dealt with on both ways.
void PickUpBlock(int16_t copy) {
  auto& s = Settings();
  int16_t keep = s[slot::kBlockCopy];
  s[slot::kBlockCopy] = copy;
  ScreenBackup(0);
  BlockRect& b = g_block;
  b.x1 = L.X, b.y1 = L.Y;
  int16_t button = 0;
  BoxTool(b.x1, b.y1, b.x2, b.y2, kBoxSelect, button, 0x180E, b.corner);
  if (button != 2) {
    s[slot::kCommand] = kCmdBlock;
    int16_t extra_w = 0, extra_h = 0, mode = kDragPickUp;
    DragBlock(b.x1, b.y1, b.x2, b.y2, b.corner, extra_w, extra_h, mode, PasteBuf, MaskBuf);
  }
  ScreenBackup(2);
  s[slot::kBlockCopy] = keep;
}
void CopyBlock() { PickUpBlock(-1); }
void MoveBlock() { PickUpBlock(0); }

void PasteBlock() {
  auto& s = Settings();
  int16_t keep = s[slot::kBlockCopy];
  // A paste runs in copy mode whatever the user has set; the setting returns at the end.
  s[slot::kBlockCopy] = -1;
  s[slot::kCommand] = kCmdBlock;
  ScreenBackup(0);
  BlockRect& b = g_block;
  int16_t extra_w = 0, extra_h = 0, mode = kDragPaste;
  DragBlock(b.x1, b.y1, b.x2, b.y2, b.corner, extra_w, extra_h, mode, PasteBuf, MaskBuf);
  ScreenBackup(2);
  s[slot::kCommand] = 0;
  s[slot::kBlockCopy] = keep;
}

// Fills one rectangle after another until the right button ends it. Each round starts from the
// menu position again, not from the last rectangle.
void TilePaste() {
  ScreenBackup(0);
  for (;;) {
    int16_t x1 = L.X, y1 = L.Y, x2 = 0, y2 = 0, button = 0, flags = 0;
    BoxTool(x1, y1, x2, y2, kBoxSelect, button, 0x180F, flags);
    if (button == 2) break;
    routines::HideCursor();
    TilePasteImage(x1, y1, x2, y2, PasteBuf);
    routines::ShowCursor();
  }
  ScreenBackup(2);
}

void Flip(void (*flip)()) {
  Settings()[slot::kCommand] = kCmdFlip;
  flip();
}
void FlipAcross() { Flip(FlipHorizontal); }
void FlipUpsideDown() { Flip(FlipVertical); }

// ---- Compose Fields ----------------------------------------------------------------

void EnterFieldDefinitions() {
  auto& s = Settings();
  HideStatusBox();
  // The setting is put aside and held at 0 while GetDefs has the screen; afterwards it is restored
  // and the box is redrawn only if it was on.
  const int16_t status = s[slot::kStatusBox];
  s[slot::kStatusBox] = 0;
  StatusBox(3);
  // The count the form holds, whatever an earlier command left here.
  FieldCount = Fld.empty() ? int16_t(0) : Fld[0].Fields;
  // Starts at the first free number: a form with 12 fields opens at field 13.
  CurrentField = int16_t(FieldCount + 1);
  GetDefs(CurrentField, FieldCount, FormulaStr, HelpStr, Fld);
  // The right button can end GetDefs; were it still down, the main loop would read it and open the
  // drawing palette.
  routines::WaitMouseRelease();
  s[slot::kStatusBox] = status;
  if (status) StatusBox(1);
}

// The field block commands drag the picture with the fields and run with a
// screen back-up for F10, as the Edit menu's block commands do.
void CopyMoveFieldsCommand(int16_t copy) {
  ScreenBackup(0);
  CopyMoveFields(Fld, copy, PasteBuf, MaskBuf, FormulaStr, HelpStr);
  ScreenBackup(2);
}
void CopyFields() { CopyMoveFieldsCommand(-1); }
void MoveFields() { CopyMoveFieldsCommand(0); }
void RearrangeFieldsCommand() { RearrangeFields(Fld, FormulaStr, HelpStr); }
void PrintFieldDefinitions() { PrintFldDefs(ScreenNameStr, Fld, FormulaStr, HelpStr); }

// ---- The dispatch table -----------------------------------------------------------
// The command of each menu item, by column and row; an item with no entry
// returns to the loop at once.
using CommandFn = void (*)();
// Row numbers count from 1 and include the items without an entry, so they must match the rows of
// the menu tables.
struct Command {
  int16_t column, row;
  CommandFn run;
};
// RunCommand does not stop at the first match, so a column and row pair must stand here only once.
// The function keys in MainLoopTurn name their commands by these same pairs and must follow when
// an item moves.
const Command kCommands[] = {
    {kFileCol, 1, NewScreen},
    {kFileCol, 2, OpenCommand},
    {kFileCol, 3, SaveCommand},
    {kFileCol, 4, SaveAsCommand},
    {kFileCol, 6, SavePasteBuffer},
    {kFileCol, 7, LoadPasteBuffer},
    {kFileCol, 9, PrintScreenDialog},
    {kFileCol, 11, DosShell},
    {kFileCol, 12, ExitProgram},
    {kEditCol, 1, CopyBlock},
    {kEditCol, 2, MoveBlock},
    {kEditCol, 3, PasteBlock},
    {kEditCol, 4, TilePaste},
    {kEditCol, 5, FlipAcross},
    {kEditCol, 6, FlipUpsideDown},
    {kEditCol, 7, Measure},
    {kDrawCol, 1, PrintTextCommand},
    {kDrawCol, 2, DrawTextCommand},
    {kDrawCol, 3, TileCommand},
    {kDrawCol, 4, OpenCurve},
    {kDrawCol, 5, ClosedCurve},
    {kDrawCol, 6, ScrollBarTool},
    {kDrawCol, 7, PanelDrop},
    {kDrawCol, 8, PanelPop},
    {kDrawCol, 9, FrameDrop},
    {kDrawCol, 10, FramePop},
    {kDrawCol, 11, Engraved},
    {kSettingsCol, 1, CursorTypeDialog},
    {kSettingsCol, 2, LineTypeDialog},
    {kSettingsCol, 3, PaletteCommand},
    {kSettingsCol, 4, StatusBoxCommand},
    {kSettingsCol, 5, [] { SystemSettingsDialog(ShowDotGrid); }},
    {kSettingsCol, 6, SetPaths},
    {kComposeCol, 1, EnterFieldDefinitions},
    {kComposeCol, 2, CopyFields},
    {kComposeCol, 3, MoveFields},
    {kComposeCol, 4, RearrangeFieldsCommand},
    {kComposeCol, 5, PrintFieldDefinitions},
    {kComposeCol, 6, [] { MakeDemo(ScreenNameStr, Fld, FormulaStr, HelpStr); }},
    {kComposeCol, 8, TryDataEntry},
};

// The drawing-tool palette's place for a right click at (x, y).
void PalettePlaceFor(int16_t x, int16_t y, int16_t& left, int16_t& top) {
  // One of three fixed columns by the third of the screen clicked: x = 100 gives 15, 300 gives 180
  // and 500 gives 334. The top follows the mouse, held between 8 and, on a 480-line screen, 375.
  left = x < 223 ? 15 : x > 440 ? 334 : 180;
  top = std::clamp<int16_t>(y, 8, int16_t(Settings()[slot::kScreenHeight] - 105));
}

// Drawn a second time at the same place, the outline vanishes and the picture returns, so the
// calls must come in pairs. Its size matches the click test in MainLoopTurn.
void XorOutline(int16_t x, int16_t y) {
  routines::DrawBox(x, y, int16_t(x + 158), int16_t(y + CellHeight() + 9), 0x1808);
}

void DragStatusBox() {
  auto& s = Settings();
  int16_t c = CellHeight();
  int16_t left = s[slot::kStatusX], top = s[slot::kStatusY];
  routines::HideCursor();
  StatusBox(2);
  XorOutline(left, top);
  routines::ShowCursor();
  // The distance from the box corner to the mouse, in whole 8-pixel steps across, keeps the box
  // from jumping to the pointer. With the box at 400 and a grab at 434, dx is 32.
  int16_t dx = int16_t(((L.X - left) / 8) * 8), dy = int16_t(L.Y - top);
  // Mouse functions 7 and 8 set the horizontal and vertical range. The limits are shifted by the
  // grab distance so that the box, not just the pointer, stays on the screen: width 640 and dx 32
  // give 32 to 502.
  int16_t m1 = 7, m2 = 0, m3 = dx, m4 = int16_t(s[slot::kScreenWidth] + dx - 170);
  routines::MouseCall(m1, m2, m3, m4);
  m1 = 8, m2 = 0, m3 = dy, m4 = int16_t(s[slot::kScreenHeight] + dy - c - 12);
  routines::MouseCall(m1, m2, m3, m4);
  for (;;) {
    int16_t mx, my, b;
    routines::MouseState(mx, my, b);
    if (!b) break;
    // Adding 4 rounds the mouse to the nearest 8-pixel column. At mx = 434 with dx 32 that is 432
    // - 32 = 400, so the box rests until the mouse really moves.
    int16_t nl = int16_t(((mx + 4) / 8) * 8 - dx), nt = int16_t(my - dy);
    if (nl != left || nt != top) {
      routines::HideCursor();
      XorOutline(left, top);
      left = nl;
      top = nt;
      XorOutline(left, top);
      routines::ShowCursor();
    }
  }
  // Undoes the narrowed range; without this the pointer would stay confined after the drag.
  ResetMouseRange();
  // The new place is stored before StatusBox(1) is called, as that call is given no position.
  s[slot::kStatusX] = left;
  s[slot::kStatusY] = top;
  routines::HideCursor();
  XorOutline(left, top);
  routines::ShowCursor();
  StatusBox(1);
  // The press has been used up; left at 1 it would open the menu later in the same turn.
  L.Button = 0;
}

// An Alt+letter already in the keyboard buffer when the loop looks (the Alt
// key let go before the turn came): the title it names, or -1.
int16_t TitleOfAltKey(int16_t key) {
  // The letters of one keyboard row have consecutive scan codes, so a row string and its first
  // code are enough. Key -33 is code 0x21, three past 0x1E, which gives F.
  static const char kAltRows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const int kAltFirst[] = {0x10, 0x1E, 0x2C};
  if (key >= 0) return -1;
  int scan = -key;
  char letter = 0;
  for (int i = 0; i < 3; ++i) {
    int len = int(std::char_traits<char>::length(kAltRows[i]));
    if (scan >= kAltFirst[i] && scan < kAltFirst[i] + len) letter = kAltRows[i][scan - kAltFirst[i]];
  }
  if (!letter) return -1;
  for (int k = 0; k < kMenuCols; ++k) {
    const std::string& title = g_menu[0][size_t(k)];
    // The high byte says which character of the title is its Alt letter. The unsigned cast keeps a
    // set top bit from spreading in the shift.
    size_t i = uint16_t(g_stat[0][size_t(k)]) >> 8;
    if (i < title.size() && std::toupper(uint8_t(title[i])) == letter) return int16_t(k);
  }
  return -1;
}

// Replaces the low byte only, so the letter index survives: 0x0200 switched off becomes 0x0201.
void SetOff(int row, int col, bool off) {
  int16_t& st = g_stat[size_t(row)][size_t(col)];
  st = int16_t((st & 0xFF00) | (off ? 1 : 0));
}

}  // namespace

MenuText& Menu() { return g_menu; }
MenuStatus& MenuStat() { return g_stat; }

// Run just before a menu opens, so the items follow the present paste buffer and form.
void ApplyEnableRules() {
  auto& s = Settings();
  // True for an image that is not a tile. With flags of 0 and -1, image -1 and tile 0 give -1,
  // while tile -1 gives 0.
  bool paste_image = (s[slot::kPasteIsImage] & ~s[slot::kPasteIsTile]) != 0;
  SetOff(3, kEditCol, !paste_image);
  SetOff(4, kEditCol, !paste_image);
  SetOff(6, kFileCol, !paste_image);
  int16_t fields = Fld.empty() ? int16_t(0) : Fld[0].Fields;
  if (s[slot::kFormChanged]) FieldsDefined = -1;
  // Must come after the test for a changed form: deleting the last field sets that flag too, yet
  // leaves nothing defined.
  if (fields == 0) FieldsDefined = 0;
  bool on = FieldsDefined == -1;
  for (int row : {2, 3, 5, 6, 8}) SetOff(row, kComposeCol, !on);
  // Rearranging needs at least two fields.
  SetOff(4, kComposeCol, !(on && fields >= 2));
}

// Returns false only when the command asked to leave, and clears that request so a later loop does
// not end at once. A pair that is not in the table does nothing and the loop continues.
bool RunCommand(int16_t column, int16_t row) {
  for (const Command& c : kCommands)
    if (c.column == column && c.row == row && c.run) c.run();
  Settings()[slot::kCommand] = 0;
  if (g_leave) {
    g_leave = false;
    return false;
  }
  return true;
}

// Call once before MainLoop, which does not call it. It resets the state left by an earlier run
// and fills the menu tables.
void PrepareMainLoop() {
  auto& s = Settings();
  L = Loop{};
  g_leave = false;
  SetMousePointer(2);
  routines::ShowCursor();
  ResetMouseRange();
  if (s[slot::kStatusBox]) StatusBox(1);
  FillMenuTables(g_menu, g_stat);
  if (ShowDotGrid) {
    routines::HideCursor();
    int16_t h = CellHeight();
    formrt::DrawDotGrid(0, 0, s[slot::kScreenWidth], s[slot::kScreenHeight], 8, h, 32, int16_t(2 * h), 8, 7);
    routines::ShowCursor();
  }
  routines::KeysToBuffer("\x1b");
}

// The order of the tests matters: a drag of the status box uses up the left button before the menu
// test sees it, and the palette clears the key before the function keys are looked at.
bool MainLoopTurn() {
  auto& s = Settings();
  GetCanvasInput(L.X, L.Y, L.Button, L.KeyCode);
  int16_t c = CellHeight();
  if (L.Button == 1 && s[slot::kStatusBox] == -1 && s[slot::kStatusX] < L.X &&
      L.X < s[slot::kStatusX] + 158 && s[slot::kStatusY] <= L.Y && L.Y <= s[slot::kStatusY] + c + 9)
    DragStatusBox();
  if (L.Button == 2) {
    int16_t left, top;
    PalettePlaceFor(L.X, L.Y, left, top);
    int16_t w = 36, h = 18;
    DrawPalette(left, top, w, h, L.ToolColor, PasteBuf, MaskBuf);
    // The key belongs to the event that opened the palette and must not start a command as well.
    L.KeyCode = 0;
    s[slot::kCommand] = 0;
  }
  int16_t by_key = -1;
  switch (L.KeyCode) {
    case kKeyF1: KeyHelpDialog(); break;
    // Function keys name a table entry by column and row, and Preset sends it past the menu to
    // RunCommand.
    case kKeyF2: L.Column = kDrawCol, L.Row = 3, L.Preset = -1; break;
    case kKeyF3: L.Column = kSettingsCol, L.Row = 3, L.Preset = -1; break;
    case kKeyF4: L.Column = kSettingsCol, L.Row = 1, L.Preset = -1; break;
    case kKeyF5: L.Column = kSettingsCol, L.Row = 2, L.Preset = -1; break;
    case kKeyF6: L.Column = kSettingsCol, L.Row = 5, L.Preset = -1; break;
    case kKeyF7: L.Column = kDrawCol, L.Row = 2, L.Preset = -1; break;
    case kKeyF9: AvailableMemory(), s[slot::kCommand] = 0; break;
    default: by_key = TitleOfAltKey(L.KeyCode); break;
  }
  bool alt = routines::AltIsDown() != 0;
  if (L.Button == 1 || alt || L.Preset || by_key >= 0) {
    routines::WaitMouseRelease();
    // An Escape left from the last menu would otherwise cancel a function key's command below.
    L.KeyStr.clear();
    L.MenuAction = 0;
    if (by_key >= 0) {
      // The canvas input has already taken the Alt+letter: its title opens
      // without waiting for another key on the bar.
      L.Column = by_key;
    } else if (alt) {
      L.MenuAction = -1;
      // Gives a column, or 27 for Escape. In that case Preset skips the pull-down and the Escape
      // in KeyStr skips the command, so the turn ends with nothing done.
      int16_t col = MenuBarKeysG(g_menu, g_stat);
      if (col == 27) {
        L.Preset = -1;
        L.KeyStr.assign(1, char(27));
      } else {
        L.Column = col;
      }
    }
    if (!L.Preset) {
      ApplyEnableRules();
      PullDownG(g_menu, g_stat, L.Column, L.Row, L.KeyStr, L.MenuAction);
    }
    // Cleared before the command runs; otherwise the next turn would start the same command again.
    L.Preset = 0;
    // Escape in KeyStr means that nothing was chosen, though Column and Row still hold a place.
    if (L.KeyStr != "\x1b") return RunCommand(L.Column, L.Row);
  }
  return true;
}

void MainLoop() {
  while (MainLoopTurn()) {
  }
}

}  // namespace designer
