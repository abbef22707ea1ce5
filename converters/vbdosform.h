// VBDOSVLX's reading side: the program's start, its text-mode conversation
// (options, name checks, screen mode), the reading of a VB-DOS text form and
// the scan of its nested blocks and properties. Each control found goes to
// the painter (converters/vbdospaint.h) with the properties collected so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formrt/fields.h"

namespace converters {

constexpr int kVbMaxLines = 2000;
constexpr size_t kVbLineBuffer = 1024;
constexpr int kVbRecords = 201;   // field records 0 (header) to 200

// The choices of the options dialog, kept from one pass to the next.
struct VbOptions {
  bool IgnoreUnsupported = false;
  bool EmulateText = false;
  bool FixedStrings = true;
  bool IgnoreInvisible = false;
};

// What the form block says; positions in text cells from 1.
struct VbFormProps {
  int16_t BackColor = 0, BorderStyle = 0, ForeColor = 0;
  int16_t Height = 0, Left = 0, Top = 0, Width = 0;
  std::string Caption;
};

// The properties of the control being read. A block that leaves one out
// keeps the value of the control before it, across forms too.
struct VbControlProps {
  int16_t Attached = 0, BackColor = 0, BorderStyle = 0, ForeColor = 0;
  int16_t RecordNo = 0;   // TabIndex + 1
  int16_t Visible = 0, Height = 0, Left = 0, Top = 0, Width = 0;
  int16_t Sorted = 0, Style = 0, MultiLine = 0, ScrollBars = 0, Alignment = 0;
  int16_t Max = 0, Min = 0, SmallChange = 0, LargeChange = 0;
  std::string Caption;
};

// The state of a conversion: the module state the reader and the painter share.
struct VbState {
  VbOptions Options;
  VbFormProps Form;
  VbControlProps Control;
  int16_t FrameCol = 0, FrameRow = 0;   // offsets of the current frame from the form
  int16_t TextLines = 25, CellHeight = 14, DisplayCode = 5;
  formrt::FieldArray Records = formrt::FieldArray(kVbRecords);
  bool Duplicates = false;   // shown at the start of the next pass
};
VbState& Vb();

// ---- The line grammar (all text cells from 1) --------------------------------
void SplitBeginLine(const std::string& Line, std::string& Kind, std::string& Name);
int16_t EqualsValue(const std::string& Line);
int16_t CharUnits(const std::string& Line);
std::string QuotedValue(const std::string& Line);
// The TABs of a block line: its nesting level.
int BlockLevel(const std::string& Line);
// A form saved in the binary fast-load format starts with these bytes.
bool IsFastLoad(const std::string& FirstBytes);

// One property line into the form's or the control's properties; a line
// that names none of them changes nothing.
void ReadFormProperty(const std::string& Line, VbFormProps& Form);
void ReadControlProperty(const std::string& Line, VbState& State);

// The lines of an open source after its version line, up to and including
// the first unindented END, at most kVbMaxLines (the rest is not read).
std::vector<std::string> ReadVbLines(int16_t Handle);

// The screen-mode option chosen in advance for a form whose bottom row is
// Bottom (1 to 4, see the mode table), 0 when it is too big for the display.
int16_t PreselectMode(int16_t DisplayCode, int16_t Bottom);
// Sets the graphics mode of option 1 to 4 and the geometry in State; false
// (back in text mode) when the display has no such mode.
bool SetVbScreenMode(int16_t Option, VbState& State);

// Chooses the screen mode of a form whose bottom row is Bottom: the option
// (1 to 4), or 0 to abandon the form.
using VbModeChoice = int16_t (*)(int16_t DisplayCode, int16_t Bottom);
// The program's choice: "This form is too big to display!" when no mode
// holds it, else the mode dialog with its option chosen in advance.
int16_t AskVbScreenMode(int16_t DisplayCode, int16_t Bottom);

// Scans the lines (Lines[0] unused): paints the form and its controls once
// the screen mode is chosen. True when the form was painted, false when it
// was abandoned or there was no form block.
bool ScanVbForm(const std::vector<std::string>& Lines, VbState& State, VbModeChoice Choose = AskVbScreenMode);

// A message box with no title, the button "< OK >" and one line.
void ShowVbMessage(const std::string& Message);

// The program: the conversion loop until the options dialog is cancelled.
void ConvertVbForm();
void StartVbConvert();
// The DOS program "VBDOSVLX": the command tail is not used.
int VbdosvlxProgram(const std::string& tail);

}  // namespace converters
