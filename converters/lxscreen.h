// Lumatext text screens for LX2VLX: the .SCR file and the .LXL screen library
// are read, checked against the display, unpacked onto the text screen with
// the transition stored beside them, and given a shadow. Every corner, cell
// count, slot and length is checked against the file before it is used, so a
// bad file only ever gives its status.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace converters {

// A packed screen, as words: word 0 top row (low byte) and left column, word 1
// bottom row and right column (both inclusive, counted from 1), then one word
// a cell (character low, attribute high). Character 7 is a run header whose
// attribute byte tells how many more times the next cell repeats.
constexpr uint8_t kLxRunMark = 7;
constexpr uint8_t kLxSignature = 26;
constexpr int32_t kLxMaxScrWords = 4808;
constexpr int kLxBsaveHeader = 7;
constexpr int kLxSlotBytes = 14;
constexpr int kLxNameLen = 8;
// A cell buffer: rows of 80 cells laid out as on the text page, row 1 first.
constexpr int kLxCellCols = 80;

// LoadScrFile statuses.
constexpr int16_t kScrShown = 0, kScrMissing = 1, kScrTooManyRows = 2, kScrNotScreen = 3;
// LoadLibScreen statuses. kLibBad is also a slot or a screen that does not fit
// the file: the converter reports it as a library that is not compatible.
constexpr int16_t kLibShown = 0, kLibNoSuchName = 1, kLibTooManyRows = 2, kLibBad = -1;
// CheckLibFile statuses.
constexpr int16_t kLibChecked = 0, kLibNotLibrary = -1, kLibMissing = -2;

// Loads a .SCR file (".SCR" added when the name has no ".") and shows it with
// its stored transition and a shadow, first switching to a text mode with
// more rows when the screen needs them. Display gets the file's display word
// (effect low, rows high) when shown, Rows the rows it was made for. On any
// other status the screen is left as it was.
void LoadScrFile(const std::string& name, const int16_t& mode, int16_t& display, int16_t& rows,
                 int16_t& status);
// Finds the named screen in a library (".LXL" added, completed name written
// back) and shows it as LoadScrFile does.
void LoadLibScreen(std::string& lib_name, const std::string& screen_name, const int16_t& mode,
                   int16_t& display, int16_t& rows, int16_t& status);
// Loads a library's data (everything after its 7-byte header) whole into
// buffer, after checking its signature and that every slot's screen lies
// inside the file. The completed name is written back.
void CheckLibFile(std::string& name, std::span<int16_t> buffer, int16_t& status);
// Data words of a BSAVE file, (size - 8) \ 2; 0 when missing or empty.
int32_t LibWordCount(const std::string& name);

// Shows the packed screen that begins at element start of buffer with a
// transition (0 and 1 at once, 2-11 the effects, above 11 at once after a
// clear); the effects change rows 1 to the screen's bottom row only. A
// screen that fails LxScreenFits, or a start outside buffer, shows nothing.
void ShowScreenEffect(std::span<const int16_t> buffer, const int16_t& start, const int16_t& mode,
                      const int16_t& effect);
// Unpack a packed screen onto the active text page, or into a cell buffer
// (cells outside the buffer are dropped). Mode 0 shows the cells as stored,
// and no other mode is used. A screen that fails LxScreenFits shows nothing.
void ShowPackedScreen(std::span<const int16_t> screen, const int16_t& mode);
void ShowPackedToBuffer(std::span<const int16_t> screen, std::span<int16_t> cells, const int16_t& mode);
// The one decoder behind both, into a cell buffer; it never reads past the
// screen's words nor writes past the cells.
void DecodePackedScreen(std::span<const int16_t> screen, std::span<int16_t> cells);
// True when the words hold a screen whose corners are a rectangle on an
// 80-column screen and whose cells cover that rectangle.
bool LxScreenFits(std::span<const int16_t> screen);

// Reads a file's bytes after its 7-byte header, at most dest's size and
// 65535, into dest; the count read is returned (errors in the latch).
int32_t LoadImageFile(const std::string& name, std::span<uint8_t> dest);

// Passes of the delay loop in one BIOS clock tick, and a wait of about
// count / 44 of a tick measured by it.
int32_t LoopsPerTick();
void FineDelay(const int16_t& count, const int32_t& loops_per_tick);

// Rows a screen may have on the display of a monitor code of the toolkit.
int16_t LxRowLimit(int16_t monitor_code);
// Sets an 80-column text mode of 25 rows, or of 43 or 50 where the display
// has them (a count between goes up to the next one, and no further than
// the display can show); the screen is cleared.
void LxSetTextRows(int16_t rows);

}  // namespace converters
