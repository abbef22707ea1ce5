// VLEDITS: the multi-line, word-wrapping notes editor of the form runtime. It
// edits the caller's line array in a window of text cells placed at the text
// cursor, one key per poll, and owns the cursor block, the clip line and the
// flags that must live between polls (one editor open at a time).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "routines/strtools.h"

namespace formrt {

// The editor's record: 28 signed words in this order.
struct NoteEditInfo {
  int16_t Rows = 0;        // window height in text rows
  int16_t Cols = 0;        // window width in text columns
  int16_t WrapCol = 0;     // 0 = no wrapping, else 10..255
  int16_t TabSize = 0;
  int16_t Colors = 0;      // background * 256 + text colour
  int16_t Reserved1 = 0;
  int16_t LeftCol = 0;     // screen column of the window's left edge
  int16_t FirstCol = 0;    // first text column shown
  int16_t CurCol = 0;
  int16_t TopRow = 0;      // screen row of the window's top edge
  int16_t FirstLine = 0;   // first line shown
  int16_t CurLine = 0;
  std::array<int16_t, 8> Reserved2{};
  int16_t Presses = 0;     // left-button presses of the last poll
  int16_t MRow = 0;        // screen text row of the mouse
  int16_t MCol = 0;
  int16_t ExitKey = 0;     // -1: the key was not the editor's, the caller acts on it
  int16_t Insert = 0;      // -1 insert, 1 overtype (0 at opening: insert)
  int16_t Edited = 0;      // -1 after any change of the text
  int16_t LastLine = 0;    // last line in use
  int16_t LowMem = 0;      // 1 string space low, 2 the line array is full
};

constexpr size_t kNoteEditInfoBytes = 56;
std::array<uint8_t, kNoteEditInfoBytes> PackNoteEditInfo(const NoteEditInfo& info);
NoteEditInfo UnpackNoteEditInfo(const std::array<uint8_t, kNoteEditInfoBytes>& bytes);

// The paragraph mark a caller puts after each paragraph of a text handed in
// line 1.
constexpr char kParagraphMark = char(20);

// Action: 0 modal until Esc, 1 open, 2 set up again, 3 poll, 4 set up again
// from the cursor line, 5 close. Lines 1 to the array's upper bound are used;
// element 0 is not.
void EditNotesG(routines::StrArray& NoteLines, std::string& KeyStr, int16_t& Action,
                NoteEditInfo& NoteInfo);

// Blanks to put after a line's text when text is joined to it.
int FNEndChar(const std::string& line);
// Draws count lines from the text cursor downward, each from column first_col
// for width characters, padded with blanks.
void ShowEditLines(const routines::StrArray& NoteLines, int16_t first_line, int16_t count,
                   int16_t first_col, int16_t width, int16_t colors);
// Toggles an exclusive-or block X..X+6 wide whose bottom row is Y when the
// tick phase (count MOD Rate) wrapped since the last call, or always with
// Rate -1 (then the next ordinary call toggles at once).
void BlinkEditCursor(int16_t X, int16_t Y, int16_t Height, int16_t& Shown, int16_t Rate,
                     int16_t ColorOp);

}  // namespace formrt
