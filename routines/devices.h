// Small routines over the mouse driver, the BIOS keyboard and timer data, the
// keyboard interrupt and the video BIOS. Every mouse routine is safe without a
// mouse: until InitMouse has found a driver none of them calls it. Flags are
// -1 for true and 0 for false.
#pragma once

#include <cstdint>
#include <string>

namespace routines {

// ---- Mouse (INT 33h) -------------------------------------------------------
// There := -1 when a driver answered the reset, else 0 (also when the vector's
// segment is 0: then the driver is not called at all).
void InitMouse(int16_t& there);
// -1 once InitMouse has found a driver, else 0.
int16_t MouseFound();
void ShowCursor();
void HideCursor();
// Position in pixels and the button bits (1 left, 2 right, 4 middle).
void MouseState(int16_t& x, int16_t& y, int16_t& buttons);
// Button 1 left, 2 right, 3 middle: presses since the last call and where the
// last one happened.
void MouseButtonPresses(const int16_t& button, int16_t& status, int16_t& count, int16_t& x,
                        int16_t& y);
// Mask: 16 words of screen mask, then 16 of pointer mask (64 bytes at least).
void MousePointerShape(const int16_t& hot_x, const int16_t& hot_y, const std::string& mask);
void Motion(const int16_t& sensitivity);
// The driver's AX, BX, CX, DX in and out; ES is the library's data segment.
void MouseCall(int16_t& m1, int16_t& m2, int16_t& m3, int16_t& m4);
void WaitMouseRelease();

// ---- Keyboard --------------------------------------------------------------
// Hooks INT 9 so that KeyIsDown can tell whether the last scan code was a
// press; the hook takes itself out at program end.
void InstallKeyDown();
int16_t KeyIsDown();
void DeInstallKeyDown();
int16_t AltIsDown();
int16_t ShiftIsDown();
// The waiting key without taking it: 0 none, the character code, or minus the
// scan code of an extended key.
int16_t PeekKey();
// Replaces the BIOS ring with the keys of Keys$ (CHR$(0) + c is the extended
// key of scan code c). At most 15 keys are stored; the rest are dropped, as is
// a CHR$(0) with nothing after it.
void KeysToBuffer(const std::string& keys);

// ---- Timer -------------------------------------------------------------------
int32_t BiosTicks();
// Waits until the low byte of the tick count has changed Ticks times.
void TickWait(const int16_t& ticks);
// Ticks from one reading of the count to a later one, across midnight, when
// the count starts again from 0.
int32_t TicksElapsed(int32_t from, int32_t to);

// ---- Display -------------------------------------------------------------------
constexpr uint16_t kMonHercules = 0x001;
constexpr uint16_t kMonCga = 0x002;
constexpr uint16_t kMonEgaMono = 0x004;
constexpr uint16_t kMonEgaColour = 0x008;
constexpr uint16_t kMonVgaMono = 0x010;
constexpr uint16_t kMonVgaColour = 0x020;
constexpr uint16_t kMonMcgaMono = 0x040;
constexpr uint16_t kMonMcgaColour = 0x080;
constexpr uint16_t kMonEgaCgaMonitor = 0x100;
constexpr uint16_t kMonVgaMonoOnColour = 0x200;
// The adapters present, as the bits above; the answer is kept once it is not 0.
int16_t MultMonitor();
// 1-4 (64 KB steps) from the EGA information call, 0 without an EGA or VGA BIOS.
int16_t EgaMemorySize();
void VideoState(int16_t& mode, int16_t& page, int16_t& page_size, int16_t& rows,
                int16_t& columns);

}  // namespace routines
