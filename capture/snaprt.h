// SNAPIT's small run-time layer: console lines, the BIOS cursor, a key read
// that never waits, the tone, DOS memory blocks, text through the video
// BIOS and the video mode. Each is one or two machine services; the program
// and its pop-up use nothing else of a language run time.
#pragma once

#include <cstdint>
#include <string>

#include "kernel.h"

namespace capture {

// The run time's own bytes in the data segment, right after the kernel's:
// console text and file data on their way to DOS.
constexpr uint16_t kRuntimeBuffer = kKernelBytes;
constexpr uint16_t kRuntimeBufferBytes = 64;

// A line on DOS standard output (handle 1 of the current process), with CR LF.
void PrintLine(const std::string& text);
// 0 when no key is ready; the character code, or minus the scan code for a
// key without one.
int16_t KeyNoWait();
// A tone of hz for ticks timer ticks through timer channel 2 and the speaker;
// below 37 Hz nothing sounds.
void Tone(int hz, int ticks);
// A DOS block of bytes (bytes / 16 + 1 paragraphs); 0 when there is none.
uint16_t AllocBytes(uint16_t bytes);
void FreeSegment(uint16_t seg);

struct CursorState {
  uint16_t shape = 0;   // start line in the high byte, end line in the low
  uint16_t pos = 0;     // row in the high byte, column in the low (from 0)
};
CursorState ReadCursor();
void RestoreCursor(const CursorState& c);
// Row and column from 1, on the active page.
void Locate(int row, int col);
// Text at the cursor through the video BIOS teletype, in colour.
void BiosPrint(const std::string& text, uint8_t colour);
// The BIOS video mode, without the bit that says memory was kept at the set.
int VideoMode();

}  // namespace capture
