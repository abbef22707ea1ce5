// Power-on of each device. Reset() calls these in this order on a fresh arena;
// each brings its device to the state a PC has after the BIOS start-up and
// claims its ports, vectors and memory ranges.
#pragma once

namespace pc {
struct Config;
void SetupPic(const Config& c);        // pic.cpp
void SetupTimer(const Config& c);      // timer.cpp: PIT, clock, INT 8, INT 1Ah, speaker
void SetupKeyboard(const Config& c);   // keyboard.cpp: controller, INT 9, INT 16h
void SetupMouse(const Config& c);      // mouse.cpp: INT 33h
void SetupPrinter(const Config& c);    // printer.cpp: INT 17h
void SetupVideo(const Config& c);      // vga_*.cpp: adapter hardware
void SetupVideoBios(const Config& c);  // bios_video.cpp: INT 10h, fonts, BDA video bytes
void SetupDos(const Config& c);        // dos.cpp: INT 21h dispatcher, then the three below
void SetupDosClock(const Config& c);   // dos_clock.cpp: date and time
void SetupDosFiles(const Config& c);   // dos_files.cpp and friends: drives, handles, find
void SetupDosProcess(const Config& c); // dos_process.cpp and friends: PSP, memory, exec, COMMAND
void SetupFrontEnd(const Config& c);   // frontend*.cpp: script engine, window
}  // namespace pc
