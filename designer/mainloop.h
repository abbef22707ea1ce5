// VLX's main loop: one canvas event a turn, the status-box drag, the drawing
// palette on the right button, the function keys that act at once, and the
// menus with the dispatch of every (column, row) to its command.
#pragma once

#include <cstdint>
#include <string>

#include "designer/menus.h"

namespace designer {

// The designer's Menu$ and MenuStat.
MenuText& Menu();
MenuStatus& MenuStat();

// Once before the first turn: pointer, mouse range, status box, the menu
// tables, the dot grid and the Esc that opens the drawing palette.
void PrepareMainLoop();
// Turns until File > Exit Program; returns to the exit sequence.
void MainLoop();
// One turn; false once the user chose to leave the program.
bool MainLoopTurn();
// The greying rules applied before every pull-down.
void ApplyEnableRules();
// Runs the command at (column, row) as the loop does after a menu choice;
// false when it was Exit Program and the loop is to end.
bool RunCommand(int16_t column, int16_t row);

}  // namespace designer
