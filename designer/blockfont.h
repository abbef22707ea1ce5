// BLOCKFONT: the designer's scalable stroke fonts. A .GFN file holds one
// record per character of codes 32-126, each a list of strokes between
// points of a 16 x 16 grid; a stroke is painted as a filled bar, so the
// letters scale to any size. This module loads fonts into the font arrays of
// designer/state.h and paints glyphs upright, rotated and sheared for italic.
#pragma once

#include <cstdint>
#include <string>

namespace designer {

// Glyphs 0-95 of each slot: glyph g stands for character code 31 + g.
constexpr int kFontGlyphs = 96;
// The largest record a .GFN file may declare.
constexpr int32_t kMaxFontRecord = 32767;

// How a LoadFont ended.
enum class FontLoad { kLoaded, kNotOpened, kNotAFont };

// Loads Name (its extension replaced by ".GFN") into the current slot, then
// selects that slot. Glyphs whose records the file does not hold keep what
// they had. A file whose first record does not name a record size of 1 to
// kMaxFontRecord bytes is refused and changes nothing (kNotAFont); a file
// that cannot be opened leaves its error in the DOS latch (kNotOpened).
FontLoad LoadFont(const std::string& Name);

// Selects slot n - 1 for n = 1..Settings(33) and sets the line height
// Settings(36) and the width of "W" Settings(35); any other n changes
// nothing.
void SelectFont(int16_t n);

// The width of Text in grid units: each drawable character adds its glyph's
// width and the horizontal spacing Settings(48). Codes below 32 and above
// 126 count nothing.
int32_t FontTextWidth(const std::string& Text);

// One glyph of the current slot upright, its grid origin at (X, Y).
void DrawGlyph(int16_t X, int16_t Y, int16_t Glyph, int16_t Color, double Scale);
// One glyph rotated (Settings(24) = 90; Sn and Cs the sine and cosine of the
// text angle) or sheared for italic (Sn 0, Cs minus the cosine of the italic
// angle).
void DrawGlyphSlant(int16_t X, int16_t Y, double Sn, double Cs, int16_t Glyph, int16_t Color, double Scale);
// One line of text from (X, Y); a Scale below 0.001 draws at 1.
void DrawFontText(int16_t X, int16_t Y, const std::string& Text, int16_t Angle, int16_t Color, double Scale);

// The rubber box of the text placement, XOR-drawn. The corners are kept on
// the screen in the caller's variables, so that the same call erases it.
void XorTextBox(int16_t& X1, int16_t& Y1, int16_t& X2, int16_t& Y2);

// The font arrays' entries of the current slot; 0 / "" for a glyph outside
// them.
int16_t GlyphWidthOf(int Glyph);
const std::string& GlyphStrokes(int Glyph);
int16_t CurrentFontHeight();

}  // namespace designer
