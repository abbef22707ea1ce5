// The ROM character sets as the video BIOS hands them out: their place in the
// ROM (F000h, above the native handler stubs), INT 10h AH=11h font loads and
// the font pointer query. Loading a set keeps the rows (BDA 84h), the
// character height (85h), the regen size (4Ch, text) and INT 43h in step.
#include <algorithm>

#include "private/bios_video.h"
#include "private/rom_fonts.h"

namespace pc {
namespace {

// The adapter draws text from the ROM sets by cell height, so a text font
// load changes the geometry; the glyph bytes stay the ROM's.
void LoadTextFont(int height, bool recalc) {
  BiosVideoState& s = Bv();
  if (!IsText(*s.spec) || !recalc) return;
  int rows = std::clamp(s.scanlines / height, 1, 255);
  Poke(kBdaSeg, kBdaRows, uint8_t(rows - 1));
  PokeW(kBdaSeg, kBdaCharHeight, uint16_t(height));
  PokeW(kBdaSeg, kBdaRegen, RegenFor(*s.spec, rows));
  SetVector(0x43, RomFontPtr(height));
  RelayText(rows, height);
}

// Graphics character sets: BL 0 takes the rows from DL (0: as many as fit),
// 1, 2 and 3 mean 14, 25 and 43 rows.
void LoadGraphicsFont(FarPtr font, int height, Regs& r) {
  BiosVideoState& s = Bv();
  if (r.bl > 3 || height < 1 || height > 32) return;
  int rows = r.bl == 1 ? 14 : r.bl == 2 ? 25 : r.bl == 3 ? 43 : r.dl;
  if (rows == 0) {
    int lines = IsText(*s.spec) ? s.scanlines : s.spec->height;
    rows = std::max(1, lines / height);
  }
  SetVector(0x43, font);
  s.rows = rows;
  s.cell = height;
  Poke(kBdaSeg, kBdaRows, uint8_t(rows - 1));
  PokeW(kBdaSeg, kBdaCharHeight, uint16_t(height));
}

}  // namespace

const uint8_t* RomFont(int height) {
  if (height <= 8) return kRomFont8x8;
  if (height <= 14) return kRomFont8x14;
  return kRomFont8x16;
}

FarPtr RomFontPtr(int height) {
  if (height <= 8) return FarPtr{kRomSeg, kRomFont8};
  if (height <= 14) return FarPtr{kRomSeg, kRomFont14};
  return FarPtr{kRomSeg, kRomFont16};
}

void PlaceRomFonts() {
  WriteBlock(kRomSeg, kRomFont8, kRomFont8x8);
  WriteBlock(kRomSeg, kRomFont14, kRomFont8x14);
  WriteBlock(kRomSeg, kRomFont16, kRomFont8x16);
}

void BiosVideoFont(Regs& r) {
  BiosVideoState& s = Bv();
  const VideoProfile& p = *s.profile;
  if (!IsEgaOrVga(p) && p.family != VideoFamily::Mcga) return;
  bool vga_rom = p.family != VideoFamily::Ega;   // the EGA ROM has no 8x16 set
  switch (r.al) {
    case 0x01:
    case 0x11:
      LoadTextFont(14, r.al & 0x10);
      break;
    case 0x02:
    case 0x12:
      LoadTextFont(8, r.al & 0x10);
      break;
    case 0x04:
    case 0x14:
      if (vga_rom) LoadTextFont(16, r.al & 0x10);
      break;
    case 0x20:
      SetVector(0x1F, FarPtr{r.es, r.bp});
      break;
    case 0x21:
      LoadGraphicsFont(FarPtr{r.es, r.bp}, r.cx, r);
      break;
    case 0x22:
      LoadGraphicsFont(RomFontPtr(14), 14, r);
      break;
    case 0x23:
      LoadGraphicsFont(RomFontPtr(8), 8, r);
      break;
    case 0x24:
      if (vga_rom) LoadGraphicsFont(RomFontPtr(16), 16, r);
      break;
    case 0x30: {
      FarPtr at;
      switch (r.bh) {
        case 0: at = GetVector(0x1F); break;
        case 1: at = GetVector(0x43); break;
        case 2: at = RomFontPtr(14); break;
        case 3: at = RomFontPtr(8); break;
        case 4: at = FarPtr{kRomSeg, kRomFont8Upper}; break;
        case 5: at = FarPtr{kRomSeg, kRomAltFont}; break;
        case 6:
          if (!vga_rom) return;
          at = RomFontPtr(16);
          break;
        case 7:
          if (!vga_rom) return;
          at = FarPtr{kRomSeg, kRomAltFont};
          break;
        default:
          return;
      }
      r.es = at.seg;
      r.bp = at.off;
      r.cx = PeekW(kBdaSeg, kBdaCharHeight);
      r.dl = Peek(kBdaSeg, kBdaRows);
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
