// VBDOSVLX's painting side: the form and each control painted on the EGA/VGA
// screen in the graphics look or the text-mode look, the field record each
// control becomes, and at the end the three files VLX opens: the PCX screen
// with the designer's header bytes, the form definition and the record
// declaration.
#pragma once

#include <cstdint>
#include <string>

#include "converters/vbdosform.h"
#include "formrt/fields.h"

namespace converters {

// A frame of box characters in text cells; Colors may be changed (see the
// shade rule in the .cpp).
void DrawCharFrame(int16_t& Row, int16_t& Col, int16_t& Height, int16_t& Width, int16_t& Style,
                   int16_t& Colors);
void ShadeColors(int16_t Back, int16_t& Light, int16_t& Dark);
// A sunken edge: top and left in Dark, right and bottom in Light.
void DrawEdges(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Light, int16_t Dark);
// The arrow buttons of the converter's scroll bars, always drawn raised.
void ArrowBoxH(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t State);
void ArrowBoxV(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t State);

// The form's frame and title, after the mode is set.
void PaintVbForm(VbState& State);
// One control of the given kind with State.Control's properties: painted
// and its record built, or skipped.
void PaintVbControl(const std::string& Kind, const std::string& Name, VbState& State);

// The records with a field moved to the front and numbered; true when two
// share a name. n gets their count.
bool CompactVbRecords(formrt::FieldArray& Records, int& n);

// Ends a painted form: records compacted, the screen saved as VlxName.PCX
// with the designer's header bytes, then VlxName.FRM and .BI. Every file is
// written under a temporary name and put in place only when all were
// written. 0 when done; else the latch number of the failure (the screen is
// left as it is, the caller reports it).
int16_t FinishVbForm(const std::string& VlxName, VbState& State);

// The form definition (Spec's base + ".FRM") and the record declaration
// (+ ".BI") of Records: nothing is written when record 1 holds no field.
// 0 when written (or nothing to write), else the latch number.
int16_t SaveFormFiles(const std::string& Spec, formrt::FieldArray& Records);

// What a converter writes beside its screen (the base of a name is
// designer::StripExtension's): the field count of a record array (up to the
// first record with Row 0, at most 200) and the text of its record
// declaration ("TYPE " + ShortBaseName of Spec as typed, then one member per
// field the data record holds, in the designer's type words, "END TYPE";
// CR LF line ends).
int ConverterFieldCount(const formrt::FieldArray& Records);
std::string ConverterRecordDeclaration(const std::string& Spec, const formrt::FieldArray& Records, int n);

}  // namespace converters
