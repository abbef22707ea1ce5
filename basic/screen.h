// The screen statements of the language: SCREEN, COLOR, CLS, LOCATE, CSRLIN,
// POS and PRINT, over the video BIOS as BASIC's run time did them.
#pragma once

#include <cstdint>
#include <string>

namespace basic {

// SCREEN n: 0 text 80x25, 1 (320x200x4), 2 (640x200x2), 7 (320x200x16),
// 8 (640x200x16), 9 (640x350x16), 10 (640x350 mono), 11 (640x480x2),
// 12 (640x480x16), 13 (320x200x256). False when the adapter has no such mode.
// After SCREEN 12 the palette registers map colour n to DAC register n and
// DAC 0-15 hold the 16 standard colours.
bool Screen(int mode);
int CurrentScreen();

// COLOR: in text mode foreground and background of later PRINTs; in the
// graphics modes the foreground only (the background is kept for CLS).
void Color(int foreground, int background = -1);
// CLS: clears the screen to the background and homes the cursor.
void Cls();
// LOCATE row, col (from 1); values outside the screen are ignored.
void Locate(int row, int col);
int CsrLin();
int Pos();
// PRINT text, followed by CR LF unless stay is set (PRINT text;).
void Print(const std::string& text, bool stay = false);

}  // namespace basic
