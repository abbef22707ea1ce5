// The Settings array (slots 0-100) and the 3D bevel properties. They live
// with the form runtime because its controls read them; the designer and each
// converter fill them. One set per program.
#pragma once

#include <array>
#include <cstdint>

namespace formrt {

using SettingsArray = std::array<int16_t, 101>;

// The program's own Settings array.
SettingsArray& Settings();

// The character cell height every control and the designer lay text rows out
// by: Settings(71) when it is a real character height (1-32), else the BIOS's
// at 0040:0085, else 8. A row position computed from anything taller could
// overflow.
int16_t CellHeight();

// Slot numbers. Slots 1-25, 57 and 65 persist in VLX.CNF.
namespace slot {
constexpr int kSnapX = 1;            // horizontal snap step in pixels
constexpr int kSnapXHalf = 2;
constexpr int kCornerRadius = 3;     // rounded boxes
constexpr int kMouseSensitivity = 4;
constexpr int kStatusBox = 5;        // status box shown
constexpr int kSnapY = 6;            // vertical snap step in pixels
constexpr int kCommand = 7;          // command in progress, 0 when idle
constexpr int kBrushHalf = 8;
constexpr int kPrinterPort = 9;      // 1 = LPT1
constexpr int kSnapYHalf = 10;
constexpr int kHalfWidth = 11;
constexpr int kHalfHeight = 12;
constexpr int kZoomGrid = 13;
constexpr int kSnapSave = 14;        // -1 keeps the snap steps across a start
constexpr int kStatusX = 15;
constexpr int kStatusY = 16;
constexpr int kSnapOn = 17;
constexpr int kCursorShape = 18;
constexpr int kCoordsAsText = 19;
constexpr int kBlockCopy = 20;
constexpr int kCoordsRelative = 21;
constexpr int kCursorColorOp = 22;
constexpr int kFontBold = 23;
constexpr int kFontItalic = 24;
constexpr int kClearOnDelete = 25;
constexpr int kDisplayCode = 31;     // 5 EGA, 8 VGA
constexpr int kFontSlots = 33;
constexpr int kFontSlot = 34;
constexpr int kFontWidthW = 35;
constexpr int kFontLineHeight = 36;
constexpr int kScreenWidth = 43;
constexpr int kScreenHeight = 44;
constexpr int kFontVSpacing = 47;
constexpr int kFontHSpacing = 48;
constexpr int kAspect = 49;          // 729 for 640x350, 1000 for 640x480
constexpr int kBlockBackground = 57;
constexpr int kScreenMode = 64;      // 1 EGA 25, 2 EGA 43, 3 VGA 30, 4 VGA 60
constexpr int kTextSnap = 65;
constexpr int kXorOn = 66;
constexpr int kPasteLoaded = 67;
constexpr int kLineStyle = 68;
constexpr int kPolygonRatio = 69;
constexpr int kPasteIsTile = 70;
constexpr int kCellHeight = 71;
constexpr int kSaveSegment = 72;     // next free off-screen video segment
constexpr int kMousePresent = 73;
constexpr int kMenuColor = 74;
constexpr int kListColor = 76;
constexpr int kListHighlight = 77;
constexpr int kListCurrent = 78;
constexpr int kButtonHeight = 80;
constexpr int kHotKeyColor = 81;
constexpr int kDrawColor = 82;
constexpr int kDrawingChanged = 83;
constexpr int kFormChanged = 84;
constexpr int kTextLines = 85;
constexpr int kPasteIsImage = 86;
constexpr int kListBarFace = 87;
constexpr int kListBarLight = 88;
constexpr int kListBarDark = 89;
constexpr int kChoiceFieldColors = 90;
constexpr int kHelpSaveInArray = 93;
constexpr int kHelpOutline = 94;
constexpr int kHelpFill = 95;
constexpr int kFrameLight = 96;
constexpr int kFrameDark = 97;
constexpr int kListBarTrough = 98;
constexpr int kChoiceRows = 99;
constexpr int kTroughPaging = 100;
}  // namespace slot

// The 3D properties the painters use (System Settings; kept in VLX.CNF but
// for BevelDrop).
struct BevelProperties {
  int16_t BevelWidth = 1;
  int16_t BevelDrop = -1;
  int16_t BevelBorder = -1;
  int16_t BevelHiColor = 15;
  int16_t BevelLoColor = 8;
};
BevelProperties& Bevel();

}  // namespace formrt
