// EDITFORM: data entry over a form's picture. EditFormG is polled (one key or
// one mouse event a call) and keeps its state between calls; the field
// display and the pop-up help box, the push-button looks and the two-colour
// frame are the drawing side it shares with the formula recalculation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields.h"

namespace formrt {

// The program's choice lists: column c holds in row 0 the comma-separated
// element numbers of the LIST fields that use it and in rows 1.. its choices,
// ended by the first empty one. The program fills it before data entry.
StrArray2& ChoiceStr();

// Action in: -1 forget the highlighted button and outlined region, then as 1;
// below 2 initialise, draw the page and poll; -2 take the highlight and
// outline away and return; -3 switch the text cursor off; 2 enter the
// current field afresh, then poll; 3 poll. Out: 3, or 1 after a page change
// (the caller shows the new page's picture before the next call), -2 for -2.
void EditFormG(FormStrArray& FormStr, FieldArray& Fld, FormInfoG& Frm, int16_t& Action);

// Draws fields FirstEl..LastEl in the look of their type. FirstEl below 1
// becomes 1, LastEl 0 the last field element; both are written back.
void DisplayFields(int& FirstEl, int& LastEl, FormStrArray& FormStr, FieldArray& Fld);

// A non-empty Text shows the framed box near text row Row (moved above when
// it does not fit below; Row is written back and never goes below 1); an
// empty Text takes a shown box away. Text is cut to 350 characters.
void ShowHelpBox(std::string& Text, int16_t& Row);

// The pressed and the raised look of a push button whose inside is
// (X1, Y1)-(X2, Y2). Save holds the button face between the two calls; it is
// one element long when there was no room for the face.
void PressButton(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, std::vector<int16_t>& Save);
void ReleaseButton(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, std::vector<int16_t>& Save);

// A rectangle outline, top and left in Settings(97), right and bottom in
// Settings(96); Swap non-zero exchanges the two (raised with the defaults).
void DrawBevelFrame(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t Swap);

}  // namespace formrt
