// The converters' text screen toolkit: finds the display kind and the text
// video segment once, then reads and writes text cells directly in video
// memory (waiting for the horizontal retrace on a CGA). Boxes are ULRow,
// ULCol, LRRow, LRCol counted from 1; a colour is one attribute byte, and 255
// (or -1) writes the characters only. Every cell write stays on the text page:
// what falls outside the screen is clipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace converters {

// Display state found by TextMonitorType and kept for the program's life.
extern int16_t MonitorCode;      // 0 until found, then 1-11
extern uint16_t VideoSegment;    // B000h on the monochrome controller, else B800h
extern uint16_t SnowPort;        // 3DAh on a CGA, else 0

constexpr uint16_t kCgaStatusPort = 0x3DA;

int16_t TextMonitorType();
int16_t BoxCellCount(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc);

// Page 0.
void TextFrame(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
               const int16_t& style, const int16_t& colour);
void TextClearBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                  const int16_t& colour);
void TextColorBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                  const int16_t& colour);
// A save buffer holds one word a cell (character low, attribute high), row by
// row; a buffer shorter than the box takes (or gives) only the cells it holds.
void TextSaveBoxRaw(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    std::span<int16_t> buffer);
void TextRestoreBoxRaw(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                       std::span<const int16_t> buffer);
// Writes at the BIOS cursor without moving it, running on into the next rows
// (and no further than the end of the screen).
void TextPrintFast(const std::string& text, const int16_t& colour);

// The active page, mouse pointer hidden meanwhile.
void TextColorBoxActive(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                        const int16_t& colour);
void TextSaveBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                 std::span<int16_t> buffer);
void TextRestoreBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    std::span<const int16_t> buffer);
// Each row takes LRCol - ULCol + 1 cells, rows Stride cells apart in buffer.
void TextRestoreWide(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                     const int16_t& stride, std::span<const int16_t> buffer);

int16_t AttrFromColors(const int16_t& fg, const int16_t& bg);
void ColorsFromAttr(const int16_t& attr, int16_t& fg, int16_t& bg);

// Page 255 is the active page. The vacated cells get blanks, attributes kept.
void TextScrollUp(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                  const int16_t& lines, const int16_t& page);
void TextScrollDown(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    const int16_t& lines, const int16_t& page);
void TextScrollLeft(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    const int16_t& cols, const int16_t& page);
void TextScrollRight(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                     const int16_t& cols, const int16_t& page);

// Mouse units per text column and row; MouseCellSize finds them.
void MouseCellSize();
int16_t MouseUnitsPerCol();
int16_t MouseUnitsPerRow();
void MouseTextWindow(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc);

// Internal cell access, shared with the widgets: the word of a cell of page 0
// (0 outside the screen), and one whole cell written (character only for
// attribute 255; nothing outside the screen).
uint16_t TextReadCell(int row, int col);
void TextPutCell(int row, int col, uint8_t ch, int16_t colour);
// Columns and rows of the current text mode.
int TextColumns();
int TextRows();

}  // namespace converters
