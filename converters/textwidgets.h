// The converters' text widgets: a list of items in columns, a one-line field
// editor, the hit test of a table of screen rectangles and the pointer move.
// A widget returns the event its caller must decide on as one key code:
// ASCII, minus the scan code of an extended key, or one of the codes below.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace converters {

constexpr int16_t kKeyLeftOutside = 1000;   // left press outside the widget
constexpr int16_t kKeyRightButton = 1001;
constexpr int16_t kKeyMiddleButton = 1002;
constexpr int16_t kKeyDoubleClick = 1003;   // the list only
// Two clicks on an item less than this many ticks apart are a double click.
constexpr int32_t kDoubleClickTicks = 8;

// One rectangle of a hit table, cells inclusive; a negative Code stands for
// the record's own number (from 1).
struct TextHitArea {
  int16_t row1 = 0, col1 = 0, row2 = 0, col2 = 0, code = 0;
};

// items[first] is item 1; every item is drawn as wide as item 1.
void TextListMenu(const std::vector<std::string>& items, int first, int16_t& current, int16_t& top,
                  const int16_t& count, int16_t& key, const int16_t& normal_attr, const int16_t& high_attr,
                  const int16_t& rows, const int16_t& cols, const int16_t& gap, int16_t& row, int16_t& col);

// Draws one page of the list as TextListMenu shows it, without input.
void TextListDraw(const std::vector<std::string>& items, int first, int current, int top, int count,
                  int16_t normal_attr, int16_t high_attr, int rows, int cols, int gap, int row, int col);

void TextLineEditor(std::string& text, int16_t& length, int16_t& key, const int16_t& numeric_only,
                    const int16_t& upper_case, const int16_t& leave_attr, const int16_t& edit_attr,
                    int16_t& row, int16_t& col, int16_t& cursor_col);

// Tests the records from the last of count to the first; Row and Col get the
// pointer's cell whenever a mouse is there.
void MouseClickedArea(std::span<const TextHitArea> areas, const int16_t& count, int16_t& row, int16_t& col,
                      int16_t& button, int16_t& hit);

void MouseMoveTo(const int16_t& x, const int16_t& y);

// The text cursor: its shape (scan lines) and its cell (from 1) on the active page.
struct CursorShape {
  uint8_t start, end;
};
CursorShape GetCursorShape();
void SetCursorShape(CursorShape s);
void PlaceCursor(int row, int col);

// The pointer's cell (from 1) and the button bits; 0s without a mouse.
void MouseCell(int16_t& row, int16_t& col, int16_t& buttons);

}  // namespace converters
