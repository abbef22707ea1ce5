// FILEDLGS: the designer's small dialogs and the routines beside them: the
// key help (F1), the cursor (F4), line-type (F5) and system-settings (F6)
// dialogs, the file-open and save-as dialogs with the overwrite question, the
// print-screen dialog, the memory check and the number parser of the field
// ranges. Each dialog is an element array built anew at every opening and run
// on DialogBoxG; the choices worth keeping live in this module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace designer {

// ---- Settings dialogs ----------------------------------------------------------
// Shows the key assignments until OK; changes nothing.
void KeyHelpDialog();
// Sets Settings(68), the line-style mask, from the option chosen with OK.
void LineTypeDialog();
// Sets Settings(18), the drawing cursor 1-4, from the option chosen with OK.
void CursorTypeDialog();
// Edits the snap, status, block, 3D, brush, mouse and printer settings and
// the dot-grid flag. What OK stores is kept in the ranges the program can
// use: colours 0-15, printer port 1-3, mouse sensitivity at least 1.
void SystemSettingsDialog(int16_t& ShowDotGridFlag);

// ---- File dialogs --------------------------------------------------------------
// Lets the user pick a file. Drive is a letter, Dir a directory without a
// drive ("\" for the root), Ext the default extension with its point
// (".PCX"). The list shows Drive:Dir\*Ext; typing a pattern lists it and
// makes its extension the default, ".." lists the parent. On a file chosen:
// Name its bare name (no drive, directory or extension), Drive and Dir where
// it lies, Ext the extension of the last pattern or name typed (upper case),
// Choice 1. Cancelled: Choice 2 or 27 and Name unchanged.
// LoadOptions non-zero on entry shows the "PCX Image" and "Form Definitions"
// check boxes; on return it is 2 (picture) + 4 (form definitions), or 0 when
// they were not shown. The process's current drive and directory follow the
// dialog.
void OpenFileDialog(std::string& Drive, std::string& Dir, std::string& Name, std::string& Ext,
                    int16_t& LoadOptions, int16_t& Choice);

// Asks for a name to save under, Title the dialog's title ("Save File",
// "Save File As", "Save Paste Buffer"). Drive, Dir, Name and Ext as for
// OpenFileDialog; the name typed always gets Ext. Mode in: 0 the name only,
// 1 also "Save partial .PCX Image", 2 also "Make BASIC form module"; out: -1
// when a partial image is wanted, else 0, plus 2 for the form module; 0 when
// cancelled. Err out: 0 and Drive, Dir, Name set to the new name; -1 when the
// user declined to overwrite a file; a DOS error number (already shown) when
// the name cannot be written. The test of the name never changes a file that
// exists. Choice: 1 OK, 2 or 27 cancelled (Err is then left alone).
void SaveAsDialog(std::string& Drive, std::string& Dir, std::string& Name, std::string& Ext,
                  int16_t& Mode, const std::string& Title, int16_t& Err, int16_t& Choice);

// Answer 0 when File does not exist; else the button of "Overwrite?": 1 Ok,
// 2 No, 27 Esc.
void ConfirmOverwrite(const std::string& File, int16_t& Answer);

// ---- Printing ------------------------------------------------------------------
// Prints the screen on a dot-matrix or a PCL laser printer at the port of
// Settings(9) and finishes the page.
void PrintScreenDialog();

// ---- Helpers -------------------------------------------------------------------
// The most names a file list holds: the list's selection is a 16-bit number.
constexpr int kMaxListedFiles = 32767;
// List(0) = Spec, List(1 to n) the sorted matching names, 13 characters each
// (the name padded to 12, then a blank). No match: one blank entry and Found
// 0, else Found -1. Returns false when the folder held more matches than the
// list can hold (the first kMaxListedFiles are listed).
bool ReadFileList(const std::string& Spec, std::vector<std::string>& List, int16_t& Found);
// Path without drive, directory and extension ("C:\WORK\FORM.FRM" -> "FORM").
std::string BareFileName(const std::string& Path);
// Drops a drive ("X:") from Path itself, then returns the text before its
// last "\" ("C:\WORK\FORM.FRM" -> "\WORK"; "" when there is none).
std::string DirPart(std::string& Path);
// Path without the extension of its last component.
std::string StripExtension(const std::string& Path);
// Flag non-zero on entry measures far memory, else string space; when less
// than Bytes is free, Flag = -1 and "Out of Memory" is shown.
void CheckMemory(int16_t& Flag, const int32_t& Bytes);
// Reads a number typed with anything around it ("$1,000"): Text comes back
// with every other character removed (blank-padded to its old length);
// ErrFlag 0 and Value the number, or ErrFlag -1 and Value 0 when the text has
// no digit, a second point or exponent, or a value beyond a double.
void ParseNumber(std::string& Text, int16_t& ErrFlag, double& Value);

// The module's remembered choices back to their start (a new run).
void ResetFileDialogs();

}  // namespace designer
