// VLX's main module: brings the designer from program start to its main loop
// and back to DOS: the display check, the four screen modes and VLX.CNF.
#include "designer/vlx.h"

#include <algorithm>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "designer/blockfont.h"
#include "designer/canvas.h"
#include "designer/codegen.h"
#include "designer/drawtext.h"
#include "designer/filedlgs.h"
#include "designer/getdefs.h"
#include "designer/formdef.h"
#include "designer/gdialog.h"
#include "designer/mainloop.h"
#include "designer/menus.h"
#include "designer/palette.h"
#include "designer/shapetools.h"
#include "formrt/settings.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/dosfile.h"
#include "routines/egadraw.h"
#include "routines/strtools.h"

namespace designer {

using formrt::CellHeight;
using formrt::Settings;
namespace slot = formrt::slot;

// Runs one session: VlxProgram calls ProgramStart, which clears the state and turns the monitor
// bits into a display code, and ProgramMain then sets the mode, the defaults and the saved
// settings before the main loop. The order matters, because the defaults and the bounds of the
// saved words are computed from the screen size and cell height that SetGraphicsMode stores. One
// table, kConfigTable, drives defaulting, checking, reading and writing of the settings words.
// ExitSequence saves them, and its result becomes the exit code.
void WaitKey() {
  pc::Regs r;
  r.ah = 0x00;
  pc::Int(0x16, r);
}

// BIOS function 11h, AL = 23h, loads the ROM 8x8 characters for graphics modes; BL = 0 says that
// the row count is given in DL.
void SelectCharacterSet8(int rows) {
  pc::Regs r;
  r.ax = 0x1123;
  r.bl = 0;
  r.dl = uint8_t(rows);
  pc::Int(0x10, r);
}

namespace {

constexpr const char* kConfigName = "VLX.CNF";
constexpr WindowPlace kTileStart{3, 57};
constexpr WindowPlace kPaletteStart{204, 100};
constexpr uint8_t kEgaPaletteDefault[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Set by ExitSequence and read by VlxProgram once the session is over; ConfigError keeps the
// matching error number for the message.
bool ConfigWriteFailed = false;
int16_t ConfigError = 0;

void CreateFontArrays(int slots) {
  GlyphStr.assign(size_t(kFontGlyphs * slots), "");
  GlyphWidth.assign(size_t(kFontGlyphs * slots), 0);
  FontHeight.assign(size_t(slots), 0);
}


// ---- The persisted words ------------------------------------------------------
// A damaged file must not hand the program a step of 0 (a division), a box
// off the screen or a raster operation that no drawing routine knows, so
// every word is checked against the values the program can itself produce.
enum class Check { Range, Flag, ColorOp, Zero };
// A positive slot indexes Settings and a negative one names a variable outside it;
// SettingsDefaults relies on that sign. Only Check::Range looks at lo and hi.
struct ConfigWord {
  int slot;              // Settings slot, or one of the kVar values below
  Check check;
  int lo, hi;
};
constexpr int kVarDotGrid = -1, kVarBevelWidth = -2, kVarBevelBorder = -3, kVarBevelHi = -4,
              kVarBevelLo = -5;

// The upper bounds that depend on the screen are taken at the check.
constexpr int kScreenW = -1000, kScreenH = -1001;

// The order here is the order of the words in VLX.CNF: entry i sits at bytes 2i and 2i + 1. Moving
// or inserting an entry would make files already saved load into the wrong slots, so a new word
// belongs at the end.
const ConfigWord kConfigTable[kConfigWords] = {
    {1, Check::Range, 1, 640},          {2, Check::Range, 0, 320},
    {3, Check::Range, 0, 320},          {4, Check::Range, 1, 200},
    {5, Check::Flag, 0, 0},             {6, Check::Range, 1, 480},
    {7, Check::Zero, 0, 0},             {8, Check::Range, 0, 320},
    {9, Check::Range, 1, 3},            {10, Check::Range, 0, 240},
    {11, Check::Range, 0, 32767},       {12, Check::Range, 0, 32767},
    {13, Check::Flag, 0, 0},            {14, Check::Flag, 0, 0},
    {15, Check::Range, 0, kScreenW},    {16, Check::Range, 0, kScreenH},
    {17, Check::Flag, 0, 0},            {18, Check::Range, 1, 4},
    {19, Check::Flag, 0, 0},            {20, Check::Flag, 0, 0},
    {21, Check::Flag, 0, 0},            {22, Check::ColorOp, 0, 0},
    {23, Check::Flag, 0, 0},            {24, Check::Range, 0, 180},
    {25, Check::Flag, 0, 0},            {57, Check::Range, 0, 15},
    {65, Check::Flag, 0, 0},            {kVarDotGrid, Check::Flag, 0, 0},
    {kVarBevelWidth, Check::Range, 0, 9}, {kVarBevelBorder, Check::Flag, 0, 0},
    {kVarBevelHi, Check::Range, 0, 15}, {kVarBevelLo, Check::Range, 0, 15},
};

// Returns a reference, so saving reads and loading writes through the same mapping. A new negative
// kVar code needs its own case, or the default branch would use it as an index into Settings.
int16_t& WordAt(int where) {
  formrt::BevelProperties& b = formrt::Bevel();
  switch (where) {
    case kVarDotGrid: return ShowDotGrid;
    case kVarBevelWidth: return b.BevelWidth;
    case kVarBevelBorder: return b.BevelBorder;
    case kVarBevelHi: return b.BevelHiColor;
    case kVarBevelLo: return b.BevelLoColor;
    default: return Settings()[size_t(where)];
  }
}

// Some defaults follow the current mode, so the mode must be set first. With 16-pixel cells on 640
// x 480, slot 6 gets 16, slot 10 gets 8, and slots 11 and 12 get 320 and 240. Whatever has no case
// starts at 0.
int16_t DefaultOf(int where) {
  int16_t c = CellHeight();
  switch (where) {
    case 1: return 8;
    case 2: return 4;
    case 3: return 15;
    case 4: return 5;
    case 6: return c;
    case 8: return 4;
    case 9: return 1;
    case 10: return int16_t(c / 2);
    case 11: return int16_t(Settings()[slot::kScreenWidth] / 2);
    case 12: return int16_t(Settings()[slot::kScreenHeight] / 2);
    case 13: return -1;
    case 15: return 472;
    case 16: return 5;
    case 17: return -1;
    case 18: return 1;
    case 20: return -1;
    case 22: return 0x180F;
    case 24: return 90;
    case 25: return -1;
    case 65: return -1;
    case kVarBevelWidth: return 1;
    case kVarBevelBorder: return -1;
    case kVarBevelHi: return 15;
    case kVarBevelLo: return 8;
    default: return 0;
  }
}

// The two negative markers in hi become limits of the current screen. At 640 x 350 with 14-pixel
// cells, slot 15 may go up to 480 and slot 16 up to 350 - 14 - 12 = 324.
bool Acceptable(const ConfigWord& w, int16_t v) {
  int hi = w.hi;
  if (hi == kScreenW) hi = Settings()[slot::kScreenWidth] - 160;
  if (hi == kScreenH) hi = Settings()[slot::kScreenHeight] - CellHeight() - 12;
  switch (w.check) {
    case Check::Range: return v >= w.lo && v <= hi;
    case Check::Flag: return v == 0 || v == -1;
    case Check::Zero: return v == 0;
    // The mask holds the bits that must be clear: 180Fh passes, 070Fh fails on bits 8 to 10, and a
    // negative word fails on bit 15.
    case Check::ColorOp: return (v & 0xE7F0) == 0;   // an operation 0, 8, 10h, 18h and colour 0-15
  }
  return false;
}

}  // namespace

// Several bits may be set in m, so the order of the tests decides: a VGA colour bit wins over any
// EGA, CGA or Hercules bit. Only kDisplayVga and kDisplayEga lead to a graphics mode;
// SetGraphicsMode refuses the other codes that reach it.
int16_t DisplayCodeOf(uint16_t m) {
  using namespace routines;
  if (m & (kMonVgaMonoOnColour | kMonVgaColour)) return kDisplayVga;
  if (m & kMonVgaMono) return 7;
  if (m & kMonEgaColour) return kDisplayEga;
  if (m & kMonEgaMono) return 1;
  if (m & kMonCga) return 6;
  if (m & kMonHercules) return kHerculesOnly;
  return 0;
}

// ---- Screen modes -----------------------------------------------------------------

namespace {
// A display the designer cannot draw on ends the run as a failure, with the
// reason where the host sees it.
[[noreturn]] void RefuseDisplay() {
  pc::Log("VLX needs an EGA or VGA colour display (PC_ADAPTER=vga or ega chooses one)");
  basic::End(1);
}
}  // namespace

// Enters the base mode of the display code, 25 lines on EGA or 30 on VGA, and derives the size
// slots from it. The 43 and 60 line modes are built on top of this by SetTextLines.
void SetGraphicsMode() {
  auto& s = Settings();
  int16_t lines, height, cell;
  if (s[slot::kDisplayCode] == kDisplayEga) {
    basic::Screen(9);
    lines = 25, height = 350, cell = 14;
  } else if (s[slot::kDisplayCode] == kDisplayVga) {
    basic::Screen(12);
    lines = 30, height = 480, cell = 16;
  } else {
    basic::Locate(5, 1);
    basic::Print("Sorry, this program is for EGA and VGA color monitors only.");
    // Does not return, which is why lines, height and cell are set wherever they are used below.
    RefuseDisplay();
  }
  s[slot::kTextLines] = lines;
  s[slot::kScreenWidth] = 640;
  s[slot::kScreenHeight] = height;
  s[slot::kCellHeight] = cell;
  s[slot::kButtonHeight] = int16_t(cell + 8);
  // Gives the mode number of kGraphicsModes: 14 - 13 = 1 for 25 lines, 16 - 13 = 3 for 30 lines.
  // Modes 2 and 4 cannot come from this formula, so SetTextLines stores them itself.
  s[slot::kScreenMode] = int16_t(cell - 13);
  // The height-to-width ratio of the mode against a 4:3 screen, in thousandths: 480 rows give
  // 1000, and 350 rows give 729.17, cut to 729.
  s[slot::kAspect] = basic::CInt(double(int(double(height) / (640.0 * 3) * 4000)));
  s[slot::kPolygonRatio] = s[slot::kAspect];
  // Half the screen follows the mode, whatever an older VLX.CNF said.
  s[slot::kHalfWidth] = int16_t(s[slot::kScreenWidth] / 2);
  s[slot::kHalfHeight] = int16_t(s[slot::kScreenHeight] / 2);
}

void ReenterGraphicsMode() {
  auto& s = Settings();
  basic::Screen(s[slot::kDisplayCode] == kDisplayEga ? int16_t(9) : int16_t(12));
  // The mode set brings back the mode's own character set, so the 8-pixel one must be loaded after
  // it. The rows are the whole cells that fit: 350 / 8 gives 43, 480 / 8 gives 60.
  if (s[slot::kCellHeight] == 8) SelectCharacterSet8(s[slot::kDisplayCode] == kDisplayEga ? 43 : 60);
}

// Takes the wanted line count from its slot and starts an empty, unchanged drawing in that mode. A
// count other than 25, 30, 43 or 60 returns at once with the mode and all state untouched.
void SetTextLines() {
  auto& s = Settings();
  switch (s[slot::kTextLines]) {
    case 25:
      s[slot::kDisplayCode] = kDisplayEga;
      SetGraphicsMode();
      CellPad = 0;
      break;
    case 30:
      s[slot::kDisplayCode] = kDisplayVga;
      SetGraphicsMode();
      CellPad = 0;
      break;
    case 43:
      s[slot::kDisplayCode] = kDisplayEga;
      SetGraphicsMode();
      SelectCharacterSet8(43);
      // SetGraphicsMode has just stored 25 lines and 14-pixel cells, so the line count asked for
      // and the values of the small cells must be written after it. The 60-line case does the
      // same.
      s[slot::kTextLines] = 43;
      s[slot::kCellHeight] = 8;
      s[slot::kButtonHeight] = 18;
      s[slot::kScreenMode] = 2;
      CellPad = 2;
      break;
    case 60:
      s[slot::kDisplayCode] = kDisplayVga;
      SetGraphicsMode();
      SelectCharacterSet8(60);
      s[slot::kTextLines] = 60;
      s[slot::kCellHeight] = 8;
      s[slot::kButtonHeight] = 18;
      s[slot::kScreenMode] = 4;
      CellPad = 2;
      break;
    default:
      return;
  }
  // Waits in a loop on the BIOS clock, which runs at about 18.2 ticks a second, so the usual
  // ModeWait of 18 is roughly one second.
  int32_t from = routines::BiosTicks();
  while (routines::TicksElapsed(from, routines::BiosTicks()) < ModeWait) {
  }
  ScreenNotFromFile = -1;
  // Unless the snap settings are to be kept (-1), the steps are taken again from the new cell
  // height.
  if (s[slot::kSnapSave] != -1) SnapReset();
  s[slot::kDrawingChanged] = 0;
  s[slot::kFormChanged] = 0;
  CurrentField = 1;
  FieldCount = 1;
  PartialImage = 0;
  int16_t there = 0;
  routines::InitMouse(there);
  routines::Motion(s[slot::kMouseSensitivity]);
  TilePlace = kTileStart;
  PalettePlace = kPaletteStart;
}

// ---- Settings -----------------------------------------------------------------------

void SnapReset() {
  auto& s = Settings();
  s[slot::kSnapX] = 8;
  s[slot::kSnapXHalf] = 4;
  s[slot::kSnapY] = CellHeight();
  s[slot::kSnapYHalf] = int16_t(CellHeight() / 2);
  s[slot::kSnapOn] = -1;
}

void SettingsDefaults() {
  auto& s = Settings();
  // Only Settings slots are filled here. The variables with negative codes, the dot grid and the
  // bevel values, get their start values from ResetDesignerState.
  for (const ConfigWord& w : kConfigTable)
    if (w.slot > 0) s[size_t(w.slot)] = DefaultOf(w.slot);
  s[slot::kFontSlots] = 1;
  s[slot::kFontSlot] = 0;
  s[slot::kFontVSpacing] = 2;
  s[slot::kFontHSpacing] = 3;
  s[slot::kXorOn] = 0;
  s[slot::kPasteLoaded] = 0;
  s[slot::kLineStyle] = -1;
  s[slot::kPasteIsTile] = 0;
  // The cast keeps the bit pattern: AA00h is above 32767 and is stored as -22016.
  s[slot::kSaveSegment] = int16_t(0xAA00);
  s[slot::kMenuColor] = 0x700;
  s[slot::kListColor] = 0x700;
  s[slot::kListHighlight] = 0x708;
  s[slot::kListCurrent] = 15;
  s[slot::kHotKeyColor] = 0x70F;
  s[slot::kDrawColor] = 15;
  s[slot::kDrawingChanged] = 0;
  s[slot::kFormChanged] = 0;
  s[slot::kPasteIsImage] = 0;
  s[slot::kListBarFace] = 7;
  s[slot::kListBarLight] = 15;
  s[slot::kListBarDark] = 8;
  s[slot::kChoiceFieldColors] = -1;
  s[slot::kHelpSaveInArray] = -1;
  s[slot::kHelpOutline] = 0;
  s[slot::kHelpFill] = 7;
  s[slot::kFrameLight] = 15;
  s[slot::kFrameDark] = 8;
  s[slot::kListBarTrough] = 7;
  s[slot::kChoiceRows] = 7;
  s[slot::kTroughPaging] = 0;
}

// ---- VLX.CNF ---------------------------------------------------------------------------

std::array<uint8_t, kConfigWords * 2> ConfigWords() {
  std::array<uint8_t, kConfigWords * 2> out{};
  for (size_t i = 0; i < kConfigWords; ++i) {
    uint16_t v = uint16_t(WordAt(kConfigTable[i].slot));
    out[2 * i] = uint8_t(v);
    out[2 * i + 1] = uint8_t(v >> 8);
  }
  return out;
}

// count is in bytes. Words that are not complete are left as they are: with 5 bytes, words 0 and 1
// are taken and the odd byte is ignored. A word that fails its check gets its default, not the
// value it had before.
void TakeConfigWords(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < kConfigWords && 2 * i + 1 < count; ++i) {
    const ConfigWord& w = kConfigTable[i];
    int16_t v = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    WordAt(w.slot) = Acceptable(w, v) ? v : DefaultOf(w.slot);
  }
  // The file's halves of the screen belong to the mode it was written in.
  auto& s = Settings();
  s[slot::kHalfWidth] = int16_t(s[slot::kScreenWidth] / 2);
  s[slot::kHalfHeight] = int16_t(s[slot::kScreenHeight] / 2);
}

// Reads three text lines of paths, then the binary words. It needs ConfigDirStr and the defaults
// in place, since a missing or unopenable file simply leaves them standing.
void ReadConfig() {
  std::string path = ConfigDirStr + kConfigName;
  if (!routines::FileExists(path)) return;
  int16_t h = 0;
  routines::FileOpenRead(path, h);
  if (routines::DOSError()) {
    routines::SetErrorCode(0);
    return;
  }
  std::string* lines[3] = {&IconPathStr, &TilePathStr, &FontPathStr};
  // A path the file does not hold keeps its default.
  for (std::string* line : lines) {
    std::string buffer(80, ' ');
    std::string text = routines::FileLineInput(h, buffer);
    if (routines::DOSError()) break;
    *line = routines::TrimBlank(text);
  }
  // The words follow the third line; a short file keeps the defaults of the
  // words it lacks.
  pc::Regs r;
  // DOS function 42h with AL = 1 and a zero offset moves nothing and returns the file position in
  // DX:AX, which is where the words begin. A set carry flag means the call failed.
  r.ax = 0x4201;
  r.bx = uint16_t(h);
  r.cx = 0;
  r.dx = 0;
  pc::Int(0x21, r);
  int32_t at = (r.flags & 1) ? 0 : int32_t(uint32_t(r.dx) << 16 | r.ax);
  int32_t size = routines::FileSizeNoLatch(path);
  // Limits the read to the array, however long the file is. A file that ends 10 bytes after the
  // third line gives 10, and so five words.
  int32_t left = std::clamp<int32_t>(size - at, 0, int32_t(kConfigWords * 2));
  std::array<uint8_t, kConfigWords * 2> words{};
  if (left > 0) routines::FileReadVar(h, std::span<uint8_t>(words), uint16_t(left));
  routines::FileClose(h);
  // A short file may have left an error behind while it was read; it is cleared so that later code
  // does not take it for its own.
  routines::SetErrorCode(0);
  TakeConfigWords(words.data(), size_t(left));
}

// Writes the layout that ReadConfig expects, so the two must change together. True means that the
// replacement reported no error.
bool WriteConfig() {
  // Written whole under a temporary name: a full disk never costs the
  // settings already saved.
  auto words = ConfigWords();
  std::string text;
  for (const std::string* line : {&IconPathStr, &TilePathStr, &FontPathStr}) text += *line + "\r\n";
  // Appended by iterators because the words contain zero bytes, which a C string would end at.
  text.append(words.begin(), words.end());
  return routines::WriteFileReplacing(ConfigDirStr + kConfigName, routines::TextBody(text)) == 0;
}

// ---- The program -------------------------------------------------------------------

namespace {

// Every module-level value gets its start value again, so a second run of
// VLX in the same machine starts as the first did.
void ResetDesignerState() {
  ShowDotGrid = 0;
  VgaPresent = 0;
  CellPad = 0;
  IconPathStr.clear();
  TilePathStr.clear();
  FontPathStr.clear();
  ConfigDirStr.clear();
  LastFileStr.clear();
  ScreenNotFromFile = -1;
  MeasureToggle = -1;
  CurrentField = 1;
  FieldCount = 1;
  PartialImage = FieldsDefined = PasteHasMask = SaveMode = SaveError = SaveAnswer = 0;
  ModeWait = 18;
  ConfigWriteFailed = false;
  ConfigError = 0;
  // Without a VLX.CNF these are the bevel values the session runs with, since SettingsDefaults
  // passes over them.
  formrt::Bevel() = formrt::BevelProperties{};
  ResetCanvasState();
  ResetMenuState();
  ResetFileDialogs();
  ResetCodegen();
  ResetPaletteState();
  ResetShapeToolState();
  ResetGetDefsState();
  ResetDrawText();
}

void ExitSequence() {
  ConfigWriteFailed = !WriteConfig();
  // The error number is fetched straight after the write, before the calls below can replace it.
  ConfigError = routines::WhichError();
  routines::HideCursor();
  routines::DeInstallKeyDown();
  // Back to text mode first, so that the message about a failed write is printed on a screen that
  // stays visible.
  basic::Screen(0);
  basic::Color(7, 0);
  basic::Cls();
  if (ConfigWriteFailed) {
    std::string why = "VLX.CNF could not be written to " + ConfigDirStr + ": " + routines::ErrorMsg(ConfigError);
    basic::Print(why);
    pc::Log(why);
  }
  StatusBox(3);
  ScreenBackup(2);
}

}  // namespace

// Sets up and runs the session; the display code must already be in Settings. Slots written before
// SetGraphicsMode are partly set again by SettingsDefaults.
void ProgramMain() {
  auto& s = Settings();
  s[slot::kFontBold] = 0;
  s[slot::kFontVSpacing] = 2;
  s[slot::kFontHSpacing] = 3;
  s[slot::kSaveSegment] = int16_t(0xAA00);
  int16_t mouse = 0;
  routines::InitMouse(mouse);
  s[slot::kMousePresent] = mouse;
  s[slot::kFontSlots] = 1;
  CreateFontArrays(1);
  VgaPresent = s[slot::kDisplayCode] == kDisplayVga ? -1 : 0;
  SetGraphicsMode();
  routines::InstallKeyDown();
  InstallDialogMessageBox();  // questions and errors of the file modules go to message boxes
  // Only a VGA has these colour registers. Each component runs from 0 to 63, so three times 28 is
  // a medium grey.
  if (s[slot::kDisplayCode] == kDisplayVga) routines::SetDacReg(8, 28, 28, 28);
  // One element more than kMaxFields, because fields are numbered from 1 and the highest number
  // must still be a valid index.
  Fld.assign(size_t(kMaxFields + 1), formrt::FieldInfoG{});
  FormulaStr.assign(size_t(kMaxFields + 1), "");
  HelpStr.assign(size_t(kMaxFields + 1), "");
  PasteBuf.assign(1, 0);
  MaskBuf.assign(1, 0);
  CurrentField = 1;
  ModeWait = 18;
  SettingsDefaults();
  ShowDotGrid = 0;
  std::string drive(1, char(routines::CurrentDriveLetter()));
  std::string dir = routines::CurrentDirOf(drive);
  OpenDir = SaveDir = PasteDir = StartDir = DriveDir{drive, dir};
  IconPathStr = TilePathStr = FontPathStr = drive + ":" + dir;
  // The file is written back where it was found: with its drive, so that a
  // change of drive during the session cannot move it.
  if (routines::FileExists(kConfigName)) {
    ConfigDirStr = drive + ":" + dir;
    // In a root directory the path may already end in a backslash, and a second one must not be
    // added.
    if (ConfigDirStr.back() != '\\') ConfigDirStr += '\\';
  } else {
    // With no file in the current directory the program's own directory is used, both for reading
    // now and for writing at exit.
    ConfigDirStr = ProgramDir();
  }
  ReadConfig();
  // Comes after ReadConfig because the file may hold steps that were saved in a mode with another
  // cell height.
  if (s[slot::kSnapSave] != -1) SnapReset();
  ScreenNameStr = "WORKING";
  PasteNameStr = "IMAGE";
  OpenPatternStr = PastePatternStr = "*";
  ScreenExtStr = ".PCX";
  PasteExtStr = ".GMP";
  TileExtStr = ".Til";
  TilePlace = kTileStart;
  PalettePlace = kPaletteStart;
  ScreenNotFromFile = -1;
  MeasureToggle = -1;
  // Copied by range, since the first entry is 0 and a C string would end there.
  EgaPaletteStr.assign(std::begin(kEgaPaletteDefault), std::end(kEgaPaletteDefault));
  DefaultEgaPaletteStr = EgaPaletteStr;
  routines::Motion(s[slot::kMouseSensitivity]);
  PrepareMainLoop();
  MainLoop();
  ExitSequence();
}

// Clears Settings before the display code is stored; the other way round the code would be lost.
// Hercules is refused here with its own message, while other unsuitable displays are refused when
// ProgramMain sets the mode.
void ProgramStart() {
  ResetDesignerState();
  CreateFontArrays(1);
  formrt::Settings().fill(0);
  ChoiceStr.assign(1, "");
  int16_t code = DisplayCodeOf(uint16_t(routines::MultMonitor()));
  if (code == kHerculesOnly) {
    basic::Cls();
    basic::Print("This program will not run on a Hercules monitor!");
    basic::Print("Press any key to end.");
    WaitKey();
    RefuseDisplay();
  }
  Settings()[slot::kDisplayCode] = code;
  ProgramMain();
}

// The command line is not used. A refused display ends the run through basic::End(1) and does not
// come back here.
int VlxProgram(const std::string&) {
  ProgramStart();
  // Settings that were not kept are a failure the caller must hear of.
  return ConfigWriteFailed ? 1 : 0;
}

}  // namespace designer
