// The menu bar and its pull-down menus, drawn over the top of the canvas
// only while a menu is in use (the screen under them is saved in off-screen
// video memory and put back when the menu closes).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace designer {

constexpr int kMenuRows = 13;   // rows 0 (titles) to 12
constexpr int kMenuCols = 5;    // File, Edit, Draw, Settings, Compose Fields

// Menu$(row, column) and MenuStat(row, column): the item texts ("-" a
// separator, "" ends a column) and hot-key index * 256 + low byte (row 0:
// extra columns before the title; items: non-zero = disabled).
using MenuText = std::array<std::array<std::string, kMenuCols>, kMenuRows>;
using MenuStatus = std::array<std::array<int16_t, kMenuCols>, kMenuRows>;

// While an Alt key is held: the title chosen (0-4), or 27 when cancelled.
int16_t MenuBarKeysG(MenuText& Menu, MenuStatus& MenuStat);
// Action -1 (bar already drawn by MenuBarKeysG) or 0 runs the menu until a
// choice (Key = CHR$(13)) or a cancel (CHR$(27)); Column and Row give the
// highlighted title and item. Polled use: 1 opens and returns with 3; 3
// handles one event (4 when the user chose or cancelled); 4 is taken as 1; 5
// closes.
void PullDownG(MenuText& Menu, MenuStatus& MenuStat, int16_t& Column, int16_t& Row,
               std::string& Key, int16_t& Action);
void DrawMenuBarG(MenuText& Menu, MenuStatus& MenuStat, int16_t ShowHotKeys);
// A checkerboard in Colour over text row Row (from 1), bytes Col to
// Col + Width - 1 (from 1).
void GreyMenuItemG(int16_t Row, int16_t Col, int16_t Width, int16_t Colour);
void UnderlineHotKeyG(int16_t PixelRow, int16_t Col, int16_t ColourWord);
// Sets the low byte (the disabled mark) to |Value|, keeping the hot-key index.
void SetMenuStatG(int16_t& Stat, int16_t& Value);

// The designer's menu tables with their start states.
void FillMenuTables(MenuText& Menu, MenuStatus& MenuStat);
// The text column (from 1) of each title.
int16_t TitleColumn(const MenuText& Menu, const MenuStatus& MenuStat, int column);

void ResetMenuState();

}  // namespace designer
