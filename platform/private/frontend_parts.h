// Between the front-end files: what SetupFrontEnd and Main call in each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {
struct Config;
struct Frame;

// frontend_headless.cpp: loads Config::script and takes input polls and waits.
void AttachHeadless(const Config& c);
// Forgets any script (a machine reset to another front end).
void DetachHeadless();

// frontend_tty.cpp: the rows of the text screen (trailing blanks cut; none
// outside text modes, *mode the BIOS mode), and CP437 text as UTF-8.
std::vector<std::string> TextScreenRows(int* mode);
std::string Cp437ToUtf8(const std::string& cp437);

// frontend_sdl.cpp. SdlAvailable opens SDL's video (once); false with a
// reason when there is no display to show a window on.
bool SdlAvailable(std::string& why);
void AttachSdl(const Config& c);   // the window, input, tones, idle sleep
void DetachSdl();                  // closes the window and the audio device
void SetSdlTitle(const std::string& title);
std::string SdlTitle();
// For the window's own tests: show a given picture now, read back what the
// window holds, and map a window pixel to a picture pixel.
void SdlShowFrame(const Frame& frame);
bool SdlReadWindow(Frame& out);
void SdlWindowToPicture(int wx, int wy, int& px, int& py);
// Pictures the window has rendered since it opened: an unchanged picture is
// not rendered again.
uint64_t SdlRenders();
// The idle wait under wall time: sleeps until a host event or max_us.
void SdlWait(uint64_t max_us);
}  // namespace pc
