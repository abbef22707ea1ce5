// The designer's canvas input: one event from the mouse and the keyboard,
// snapped to the grid, with the hot keys that change drawing settings at any
// time; the XOR drawing cursor, the status box, the F10 screen back-up and
// the two mouse-pointer shapes.
#pragma once

#include <cstdint>

namespace designer {

// X, Y the (snapped) position; Button 0 none, 1 left or Enter, 2 right, middle
// or Esc; KeyCode the key read (ASCII or minus the scan code), 0 for none.
void GetCanvasInput(int16_t& X, int16_t& Y, int16_t& Button, int16_t& KeyCode);
// XOR-draws the cursor of Settings(18); a second call at the same place
// removes it.
void DrawToolCursor(int16_t& X, int16_t& Y);
// 1 show, 2 hide (the screen under it comes back), 3 drop its buffer.
void StatusBox(int16_t Action);
void HideStatusBox();
bool StatusBoxShown();
void ShowCoords();
// 0 save the whole screen, -1 restore it (when one is held), 2 drop it.
void ScreenBackup(int16_t Action);
// The kind of back-up held: 0 none, 9 EGA page, 12 VGA video memory and array.
int16_t ScreenBackupKind();
// 1 hollow arrow (image import), 2 the normal solid arrow.
void SetMousePointer(int16_t Shape);
void ResetMouseRange();
// Drops keys until none waits and none is held.
void ClearInput();
// The colour a key picks: "0"-"9" 0 to 9, ")", "!", "@", "#", "$", "%" 10
// to 15; -1 for any other key.
int16_t ColorOfKey(int16_t key);

// The module state back to its start (a new run of the program).
void ResetCanvasState();

}  // namespace designer
