// DRAWTEXT: the Draw Text command (Draw menu, F7). A dialog asks for up to
// ten lines of text, a block font, the scale, the angles and the spacings;
// then the text block is placed with the mouse as often as wanted. The last
// answers are kept for the next use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace designer {

// Settings(7) while the command runs.
constexpr int16_t kCmdDrawText = 36;
// The most lines a text block holds.
constexpr size_t kDrawTextLines = 10;

// The whole command: dialog, placement, dialog again on the right button,
// until Cancel, Esc or an empty text.
void DrawTextTool();

// The folder the fonts are taken from (with its trailing backslash): the
// font path when it holds a .GFN file, else the program's directory; false
// when neither does.
bool FontDirectory(std::string& Dir);

// The dialog's text split into its lines: the lines end at CHR$(20), each
// without the blank the dialog puts after it; at most kDrawTextLines.
std::vector<std::string> SplitTextLines(const std::string& Joined);

// The size of the text block in pixels (its right and bottom edges lie Width
// and Height beyond its corner) and the step from line to line.
struct TextBlock {
  int32_t Width = 0, Height = 0, LineStep = 0;
};
TextBlock TextBlockSize(const std::vector<std::string>& Lines, double Scale, int16_t VSpacing);

// The command's remembered answers back to their start (a new run).
void ResetDrawText();

}  // namespace designer
