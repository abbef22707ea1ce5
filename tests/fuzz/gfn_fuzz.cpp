// A .GFN block font can be any bytes: whatever the file holds, the loader
// must leave glyphs of whole stroke pairs on the 16 x 16 grid with widths and
// a height inside it, and every glyph must paint, upright, rotated and
// italic, without touching memory outside the screen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "designer/blockfont.h"
#include "designer/state.h"
#include "designer/vlx.h"
#include "formrt/settings.h"
#include "platform/pc.h"
#include "designer_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace slot = formrt::slot;
  static std::string dir = DesignerFuzzMachine("gfnfuzz");
  FILE* f = std::fopen((dir + "/FONT.GFN").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  auto& s = formrt::Settings();
  s[slot::kFontSlots] = 1;
  s[slot::kFontSlot] = 0;
  s[slot::kFontHSpacing] = 3;
  designer::GlyphStr.assign(designer::kFontGlyphs, "");
  designer::GlyphWidth.assign(designer::kFontGlyphs, 0);
  designer::FontHeight.assign(1, 0);
  designer::FontLoad r = designer::LoadFont("C:\\FONT.GFN");
  bool ok = r != designer::FontLoad::kNotOpened && designer::FontHeight[0] >= 0 && designer::FontHeight[0] <= 15;
  for (int g = 0; g < designer::kFontGlyphs && ok; ++g) {
    const std::string& strokes = designer::GlyphStr[size_t(g)];
    int16_t w = designer::GlyphWidth[size_t(g)];
    ok = strokes.size() % 2 == 0 && strokes.size() <= 254 && (g == 1 || (w >= 0 && w <= 15));
  }
  if (r == designer::FontLoad::kLoaded)
    ok = ok && s[slot::kFontLineHeight] == 3 + designer::FontHeight[0] && designer::GlyphWidth[1] == 3;
  if (!ok) std::abort();
  std::string all;
  for (int c = 32; c <= 126; ++c) all += char(c);
  const int16_t italic[] = {90, 90, 60};
  const int16_t angle[] = {0, 37, 0};
  for (int k = 0; k < 3; ++k) {
    s[slot::kFontItalic] = italic[k];
    s[slot::kFontBold] = int16_t(k == 1 ? -1 : 0);
    designer::DrawFontText(int16_t(-20 + 40 * k), 300, all, angle[k], 15, 2.5);
  }
  return 0;
}
