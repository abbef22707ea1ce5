// The commands the main module carries out itself: a new screen, the paste
// buffer's files, the paths of the asset files, the trial run of data entry
// over the form being designed and the memory box. The main loop's dispatch
// table runs each; each works on the designer state (designer/state.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace designer {

// File > New Screen: asks for the screen mode and starts an empty screen in
// it with an empty form; unsaved work is offered for saving first.
void NewScreen();

// File > Save Paste Buf and Load Paste Buf: the paste buffer's words as a
// .GMP file, or an .ICO, .CUR or .BMP image as the new paste buffer.
void SavePasteBuffer();
void LoadPasteBuffer();

// File > DOS Shell: the command processor runs in text mode and the screen
// is loaded again afterwards; changed work is saved as VLXBack first, and the
// shell is not started when that back-up could not be written.
void DosShell();

// Settings > Set Paths: the folders of icons, tiles and block fonts. A path
// that does not name an existing folder is refused with the DOS error and
// the old one kept.
void SetPaths();

// Compose > Try Data Entry in Form: runs data entry over the form on the
// screen until Esc, then gives the picture and the form back as they were
// (check boxes unchecked, scroll fields at their start).
void TryDataEntry();

// F9: the free string space, far memory and stack space.
void AvailableMemory();
// Its three lines.
std::vector<std::string> MemoryLines();

}  // namespace designer
