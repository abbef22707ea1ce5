// The video BIOS: INT 10h as the ROM of the chosen adapter answers it. This file
// owns the adapter profiles, the mode table, the mode set with everything it
// writes to the BIOS data area, cursor and page handling, and the adapter
// identification calls (12h/10h EGA information, 1A00h display combination).
// Palette, fonts and drawing live in bios_video_palette/fonts/draw.cpp.
#include "private/bios_video.h"

#include <algorithm>

#include "private/setup.h"

namespace pc {
namespace {

BiosVideoState g_state;

constexpr uint32_t Modes(std::initializer_list<int> list) {
  uint32_t m = 0;
  for (int n : list) m |= 1u << n;
  return m;
}

constexpr uint32_t kVgaModes = Modes({0, 1, 2, 3, 4, 5, 6, 7, 0xD, 0xE, 0xF, 0x10, 0x11, 0x12, 0x13});
constexpr uint32_t kEgaModes = Modes({0, 1, 2, 3, 4, 5, 6, 0xD, 0xE, 0x10});
constexpr uint32_t kEgaCgaModes = Modes({0, 1, 2, 3, 4, 5, 6, 0xD, 0xE});
constexpr uint32_t kMonoModes = Modes({7, 0xF});
constexpr uint32_t kMcgaModes = Modes({0, 1, 2, 3, 4, 5, 6, 0x11, 0x13});
constexpr uint32_t kCgaModes = Modes({0, 1, 2, 3, 4, 5, 6});
constexpr uint32_t kMdaModes = Modes({7});

// Switch settings (12h/10h CL): 09h an enhanced colour display, 07h a
// 200-line colour display of the CGA kind (bits 1 and 2 set), 0Bh monochrome.
constexpr VideoProfile kProfiles[] = {
    {Adapter::Vga, VideoFamily::Vga, false, 0x08, 0x09, 3, kVgaModes},
    {Adapter::VgaMono, VideoFamily::Vga, true, 0x07, 0x0B, 7, kVgaModes},
    {Adapter::VgaMonoColour, VideoFamily::Vga, true, 0x07, 0x09, 3, kVgaModes},
    {Adapter::Ega, VideoFamily::Ega, false, 0, 0x09, 3, kEgaModes},
    {Adapter::EgaCgaMonitor, VideoFamily::Ega, false, 0, 0x07, 3, kEgaCgaModes},
    {Adapter::EgaMono, VideoFamily::Ega, true, 0, 0x0B, 7, kMonoModes},
    {Adapter::Mcga, VideoFamily::Mcga, false, 0x0C, 0, 3, kMcgaModes},
    {Adapter::McgaMono, VideoFamily::Mcga, true, 0x0B, 0, 3, kMcgaModes},
    {Adapter::Cga, VideoFamily::Cga, false, 0, 0, 3, kCgaModes},
    {Adapter::Hercules, VideoFamily::Hercules, true, 0, 0, 7, kMdaModes},
    {Adapter::Mda, VideoFamily::Mda, true, 0, 0, 7, kMdaModes},
};

// Text modes take their width and height from the cell height at mode set.
constexpr ModeSpec kModes[] = {
    {0x00, Layout::Text, 0, 0, 40, 25, 8, 0xB800, 0x0800, 8, false, 0x2C, 0x30, 0x08},
    {0x01, Layout::Text, 0, 0, 40, 25, 8, 0xB800, 0x0800, 8, false, 0x28, 0x30, 0x08},
    {0x02, Layout::Text, 0, 0, 80, 25, 8, 0xB800, 0x1000, 8, false, 0x2D, 0x30, 0x08},
    {0x03, Layout::Text, 0, 0, 80, 25, 8, 0xB800, 0x1000, 8, false, 0x29, 0x30, 0x08},
    {0x04, Layout::Cga4, 320, 200, 40, 25, 8, 0xB800, 0x4000, 1, false, 0x2A, 0x30, 0x01},
    {0x05, Layout::Cga4, 320, 200, 40, 25, 8, 0xB800, 0x4000, 1, false, 0x2E, 0x30, 0x01},
    {0x06, Layout::Cga2, 640, 200, 80, 25, 8, 0xB800, 0x4000, 1, false, 0x1E, 0x3F, 0x01},
    {0x07, Layout::Text, 0, 0, 80, 25, 14, 0xB000, 0x1000, 8, true, 0x29, 0x30, 0x0E},
    {0x0D, Layout::Planar, 320, 200, 40, 25, 8, 0xA000, 0x2000, 8, false, 0x00, 0x30, 0x01},
    {0x0E, Layout::Planar, 640, 200, 80, 25, 8, 0xA000, 0x4000, 4, false, 0x00, 0x30, 0x01},
    {0x0F, Layout::Planar, 640, 350, 80, 25, 14, 0xA000, 0x8000, 2, true, 0x00, 0x30, 0x0B},
    {0x10, Layout::Planar, 640, 350, 80, 25, 14, 0xA000, 0x8000, 2, false, 0x00, 0x30, 0x01},
    {0x11, Layout::Planar, 640, 480, 80, 30, 16, 0xA000, 0xA000, 1, false, 0x00, 0x30, 0x01},
    {0x12, Layout::Planar, 640, 480, 80, 30, 16, 0xA000, 0xA000, 1, false, 0x00, 0x30, 0x01},
    {0x13, Layout::Chain4, 320, 200, 40, 25, 8, 0xA000, 0xFA00, 1, false, 0x00, 0x30, 0x41},
};

const ModeSpec* FindMode(int mode) {
  for (const ModeSpec& m : kModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

// Display combination table in ROM: a header (entries, version, highest
// code, reserved), then (active, alternate) code pairs. BDA 8Ah indexes it.
constexpr uint8_t kDccPairs[][2] = {{0x08, 0x00}, {0x07, 0x00}, {0x0C, 0x00}, {0x0B, 0x00}};

uint16_t CrtcBase() {
  uint16_t base = PeekW(kBdaSeg, kBdaCrtc);
  return base == kPortMonoCrtcIndex ? kPortMonoCrtcIndex : kPortColourCrtcIndex;
}

// Text mode cell height: the display's scan lines divided among 25 rows.
int TextCell(const ModeSpec& spec) {
  const VideoProfile& p = *g_state.profile;
  switch (p.family) {
    case VideoFamily::Vga:
      return g_state.text_scanlines == 200 ? 8 : g_state.text_scanlines == 350 ? 14 : 16;
    case VideoFamily::Mcga:
      return 16;
    case VideoFamily::Ega:
      if (spec.mode == 7) return 14;
      return p.adapter == Adapter::EgaCgaMonitor ? 8 : 14;
    case VideoFamily::Cga:
      return 8;
    case VideoFamily::Mda:
    case VideoFamily::Hercules:
      return 14;
  }
  return 16;
}

int PageCount(const ModeSpec& spec) {
  const VideoProfile& p = *g_state.profile;
  if (IsText(spec)) {
    if (p.family == VideoFamily::Mda || p.family == VideoFamily::Hercules) return 1;
    if (p.family == VideoFamily::Cga || p.family == VideoFamily::Mcga) return spec.cols == 80 ? 4 : 8;
    return 8;
  }
  if (spec.layout != Layout::Planar) return 1;
  int plane_bytes = p.family == VideoFamily::Ega ? g_state.ega_kb * 256 : 65536;
  return std::clamp(plane_bytes / spec.regen, 1, int(spec.pages));
}

uint8_t MemoryCode() {
  if (g_state.profile->family != VideoFamily::Ega) return 3;
  return g_state.ega_kb <= 64 ? 0 : g_state.ega_kb <= 128 ? 1 : 3;
}

ModeInfo InfoFor(const ModeSpec& spec, int rows, int cell) {
  ModeInfo info;
  info.mode = spec.mode;
  info.layout = spec.layout;
  info.cols = spec.cols;
  info.rows = rows;
  info.cell_height = cell;
  info.segment = spec.segment;
  info.mono = spec.mono || g_state.profile->mono_display;
  if (IsText(spec)) {
    info.width = spec.cols * 8;
    info.height = rows * cell;
    info.page_bytes = RegenFor(spec, rows);
  } else {
    info.width = spec.width;
    info.height = spec.height;
    info.page_bytes = spec.regen;
  }
  return info;
}

// BDA 89h on a VGA: scan lines (bits 7 and 4), VGA active, grey summing on
// a monochrome display, a monochrome display; bit 3 (no default palette
// loading) is kept from 12h/31h.
uint8_t VgaFlags(uint8_t old) {
  uint8_t f = old & 0x08;
  f |= 0x01;
  if (g_state.text_scanlines == 400) f |= 0x10;
  if (g_state.text_scanlines == 200) f |= 0x80;
  if (g_state.profile->mono_display) f |= 0x06;
  return f;
}

bool SetMode(uint8_t al) {
  const VideoProfile& p = *g_state.profile;
  int mode = al & 0x7F;
  bool keep = al & 0x80;
  const ModeSpec* spec = FindMode(mode);
  if (!spec || !(p.modes & (1u << mode))) return false;
  g_state.spec = spec;
  int cell = IsText(*spec) ? TextCell(*spec) : spec->cell;
  g_state.cell = cell;
  g_state.rows = spec->rows;
  g_state.scanlines = IsText(*spec) ? spec->rows * cell : spec->height;
  ModeInfo info = InfoFor(*spec, spec->rows, cell);
  VgaSetMode(info, !keep);
  if (!keep) IsText(*spec) ? ClearTextPages(*spec) : ClearGraphics(*spec);

  bool mono_crtc = spec->mono || (p.family == VideoFamily::Mda || p.family == VideoFamily::Hercules);
  uint16_t equip = PeekW(kBdaSeg, kBdaEquipment);
  PokeW(kBdaSeg, kBdaEquipment, uint16_t((equip & ~0x30) | (mono_crtc ? 0x30 : 0x20)));
  Poke(kBdaSeg, kBdaMode, uint8_t(mode));
  PokeW(kBdaSeg, kBdaCols, spec->cols);
  PokeW(kBdaSeg, kBdaRegen, info.page_bytes);
  PokeW(kBdaSeg, kBdaPageStart, 0);
  for (int i = 0; i < 8; ++i) PokeW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * i), 0);
  PokeW(kBdaSeg, kBdaCursorShape, mono_crtc && IsText(*spec) ? 0x0B0C : 0x0607);
  Poke(kBdaSeg, kBdaPage, 0);
  PokeW(kBdaSeg, kBdaCrtc, mono_crtc ? kPortMonoCrtcIndex : kPortColourCrtcIndex);
  Poke(kBdaSeg, kBdaCrtModeReg, spec->crt_mode_reg);
  Poke(kBdaSeg, kBdaCgaPalette, spec->cga_palette);
  if (IsEgaOrVga(p) || p.family == VideoFamily::Mcga) {
    Poke(kBdaSeg, kBdaRows, uint8_t(spec->rows - 1));
    PokeW(kBdaSeg, kBdaCharHeight, uint16_t(cell));
  }
  if (IsEgaOrVga(p)) {
    uint8_t misc = Peek(kBdaSeg, kBdaEgaMisc) & 0x01;  // cursor emulation choice stays
    misc |= uint8_t(MemoryCode() << 5);
    if (keep) misc |= 0x80;
    if (p.mono_display) misc |= 0x02;
    Poke(kBdaSeg, kBdaEgaMisc, misc);
    Poke(kBdaSeg, kBdaEgaSwitches, p.switches);
  }
  if (p.family == VideoFamily::Vga) Poke(kBdaSeg, kBdaVgaFlags, VgaFlags(Peek(kBdaSeg, kBdaVgaFlags)));

  // The graphics character set follows the character height; the upper
  // half of the 8x8 set serves the CGA modes, whose INT 43h covers 0-127.
  SetVector(0x43, RomFontPtr(cell));
  SetVector(0x1F, FarPtr{kRomSeg, kRomFont8Upper});

  if (IsEgaOrVga(p) || HasDac(p)) {
    bool load = !(p.family == VideoFamily::Vga && (Peek(kBdaSeg, kBdaVgaFlags) & 0x08));
    if (load) LoadModePalette(*spec);
    g_state.attr_mode = spec->attr_mode;
    // The VGA's 400-line text has 9-dot cells: the line-drawing characters
    // (C0h-DFh) carry their eighth dot into the ninth so that lines join.
    if (p.family == VideoFamily::Vga && IsText(*spec) && !spec->mono && g_state.scanlines == 400)
      g_state.attr_mode |= 0x04;
    g_state.colour_select = 0;
    AttrWrite(kAttrModeControl, g_state.attr_mode);
    AttrWrite(kAttrColourSelect, 0);
    RecordPalette();
  }
  CrtcWrite(kCrtcStartHigh, 0);
  CrtcWrite(kCrtcStartLow, 0);
  ProgramCursorShape();
  SetCursorPos(0, 0, 0);
  return true;
}

void SetActivePage(int page) {
  const ModeSpec& spec = *g_state.spec;
  if (page < 0 || page >= PageCount(spec)) return;
  uint16_t start = uint16_t(page * PeekW(kBdaSeg, kBdaRegen));
  Poke(kBdaSeg, kBdaPage, uint8_t(page));
  PokeW(kBdaSeg, kBdaPageStart, start);
  // The CRTC counts character cells in text modes and bytes in planar ones.
  uint16_t crtc = IsText(spec) ? uint16_t(start / 2) : start;
  CrtcWrite(kCrtcStartHigh, uint8_t(crtc >> 8));
  CrtcWrite(kCrtcStartLow, uint8_t(crtc));
  uint16_t pos = PeekW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * page));
  SetCursorPos(page, pos >> 8, pos & 0xFF);
}

void EgaInformation(Regs& r) {
  const VideoProfile& p = *g_state.profile;
  if (!IsEgaOrVga(p)) return;  // BL comes back as 10h: no EGA BIOS
  uint8_t switches = Peek(kBdaSeg, kBdaEgaSwitches);
  r.bh = PeekW(kBdaSeg, kBdaCrtc) == kPortMonoCrtcIndex ? 1 : 0;
  r.bl = MemoryCode();
  r.ch = uint8_t(switches >> 4);
  r.cl = uint8_t(switches & 0x0F);
}

// 12h: the alternate select calls. Only the EGA information exists on an
// EGA; the VGA adds scan lines, palette loading, grey summing and cursor
// emulation. Unknown subfunctions leave every register unchanged.
void AlternateSelect(Regs& r) {
  const VideoProfile& p = *g_state.profile;
  if (r.bl == 0x10) {
    EgaInformation(r);
    return;
  }
  if (p.family != VideoFamily::Vga) return;
  uint8_t flags = Peek(kBdaSeg, kBdaVgaFlags);
  switch (r.bl) {
    case 0x30:
      if (r.al > 2) return;
      g_state.text_scanlines = r.al == 0 ? 200 : r.al == 1 ? 350 : 400;
      Poke(kBdaSeg, kBdaVgaFlags, VgaFlags(flags));
      break;
    case 0x31:
      if (r.al > 1) return;
      Poke(kBdaSeg, kBdaVgaFlags, uint8_t(r.al ? flags | 0x08 : flags & ~0x08));
      break;
    case 0x33:
      if (r.al > 1) return;
      Poke(kBdaSeg, kBdaVgaFlags, uint8_t(r.al ? flags & ~0x02 : flags | 0x02));
      break;
    case 0x34:
      if (r.al > 1) return;
      Poke(kBdaSeg, kBdaEgaMisc, uint8_t((Peek(kBdaSeg, kBdaEgaMisc) & ~0x01) | r.al));
      break;
    default:
      return;
  }
  r.al = 0x12;
}

void DisplayCombination(Regs& r) {
  const VideoProfile& p = *g_state.profile;
  if (!p.dcc_active) return;  // AL stays: the call is not supported
  if (r.al == 0x00) {
    uint8_t index = Peek(kBdaSeg, kBdaDccIndex);
    if (index < std::size(kDccPairs)) {
      r.bl = kDccPairs[index][0];
      r.bh = kDccPairs[index][1];
    } else {
      r.bl = p.dcc_active;
      r.bh = 0;
    }
    r.al = 0x1A;
  } else if (r.al == 0x01) {
    for (size_t i = 0; i < std::size(kDccPairs); ++i)
      if (kDccPairs[i][0] == r.bl && kDccPairs[i][1] == r.bh) Poke(kBdaSeg, kBdaDccIndex, uint8_t(i));
    r.al = 0x1A;
  }
}

void Int10(Regs& r) {
  switch (r.ah) {
    case 0x00:
      SetMode(r.al);
      break;
    case 0x01:
      PokeW(kBdaSeg, kBdaCursorShape, r.cx);
      ProgramCursorShape();
      break;
    case 0x02:
      SetCursorPos(r.bh & 7, r.dh, r.dl);
      break;
    case 0x03: {
      uint16_t pos = PeekW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * (r.bh & 7)));
      r.dx = pos;
      r.cx = PeekW(kBdaSeg, kBdaCursorShape);
      break;
    }
    case 0x05:
      SetActivePage(r.al);
      break;
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x13:
      BiosVideoDraw(r);
      break;
    case 0x0F:
      r.ah = uint8_t(PeekW(kBdaSeg, kBdaCols));
      r.al = uint8_t((Peek(kBdaSeg, kBdaMode) & 0x7F) | (Peek(kBdaSeg, kBdaEgaMisc) & 0x80));
      if (!IsEgaOrVga(*g_state.profile)) r.al &= 0x7F;
      r.bh = Peek(kBdaSeg, kBdaPage);
      break;
    case 0x10:
      BiosVideoPalette(r);
      break;
    case 0x11:
      BiosVideoFont(r);
      break;
    case 0x12:
      AlternateSelect(r);
      break;
    case 0x1A:
      DisplayCombination(r);
      break;
    default:
      break;  // not supported: registers unchanged
  }
}

void PlaceTables() {
  const VideoProfile& p = *g_state.profile;
  // Save pointer table: entry 0 the mode parameters, entry 1 the dynamic
  // save area (none until a program sets one up), entry 4 the secondary
  // table on a VGA.
  for (int i = 0; i < 7; ++i) PokeFar(kRomSeg, uint16_t(kRomSaveTable + 4 * i), FarPtr{});
  PokeFar(kRomSeg, kRomSaveTable, FarPtr{kRomSeg, kRomParams});
  if (p.family == VideoFamily::Vga) {
    PokeFar(kRomSeg, kRomSaveTable + 16, FarPtr{kRomSeg, kRomSecondary});
    PokeW(kRomSeg, kRomSecondary, 0x1A);
    PokeFar(kRomSeg, kRomSecondary + 2, FarPtr{kRomSeg, kRomDcc});
    for (int i = 1; i < 6; ++i) PokeFar(kRomSeg, uint16_t(kRomSecondary + 2 + 4 * i), FarPtr{});
  }
  Poke(kRomSeg, kRomDcc, uint8_t(std::size(kDccPairs)));
  Poke(kRomSeg, kRomDcc + 1, 1);
  Poke(kRomSeg, kRomDcc + 2, 0x0C);
  Poke(kRomSeg, kRomDcc + 3, 0);
  for (size_t i = 0; i < std::size(kDccPairs); ++i) {
    Poke(kRomSeg, uint16_t(kRomDcc + 4 + 2 * i), kDccPairs[i][0]);
    Poke(kRomSeg, uint16_t(kRomDcc + 5 + 2 * i), kDccPairs[i][1]);
  }
  Poke(kRomSeg, kRomAltFont, 0);
  if (IsEgaOrVga(p)) PokeFar(kBdaSeg, kBdaSavePointer, FarPtr{kRomSeg, kRomSaveTable});
  if (p.dcc_active)
    for (size_t i = 0; i < std::size(kDccPairs); ++i)
      if (kDccPairs[i][0] == p.dcc_active) Poke(kBdaSeg, kBdaDccIndex, uint8_t(i));
}

}  // namespace

BiosVideoState& Bv() { return g_state; }

uint16_t RegenFor(const ModeSpec& spec, int rows) {
  if (!IsText(spec)) return spec.regen;
  // Whole pages of 256 bytes, as 80x25 gives 1000h and 40x25 800h.
  int bytes = spec.cols * rows * 2;
  return uint16_t(std::min((bytes + 0xFF) & ~0xFF, 0x8000));
}

void GfxWrite(uint8_t index, uint8_t value) {
  Out(kPortGfxIndex, index);
  Out(kPortGfxIndex + 1, value);
}
void SeqWrite(uint8_t index, uint8_t value) {
  Out(kPortSeqIndex, index);
  Out(kPortSeqIndex + 1, value);
}
void CrtcWrite(uint8_t index, uint8_t value) {
  uint16_t base = CrtcBase();
  Out(base, index);
  Out(uint16_t(base + 1), value);
}
// The attribute controller's index/data flip-flop is reset by a status read;
// bit 5 of the index keeps the display on.
void AttrWrite(uint8_t index, uint8_t value) {
  In(CrtcBase() == kPortMonoCrtcIndex ? kPortMonoStatus : kPortColourStatus);
  Out(kPortAttr, uint8_t(index | 0x20));
  Out(kPortAttr, value);
}

void SetCursorPos(int page, int row, int col) {
  page &= 7;
  PokeW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * page), uint16_t((row & 0xFF) << 8 | (col & 0xFF)));
  if (page != Peek(kBdaSeg, kBdaPage) || !g_state.spec || !IsText(*g_state.spec)) return;
  uint16_t loc = uint16_t(PeekW(kBdaSeg, kBdaPageStart) / 2 + row * PeekW(kBdaSeg, kBdaCols) + col);
  CrtcWrite(kCrtcCursorHigh, uint8_t(loc >> 8));
  CrtcWrite(kCrtcCursorLow, uint8_t(loc));
}

// The BDA keeps the shape as asked for (in the 8-line terms of a CGA); an
// EGA/VGA with emulation on moves a shape near the bottom of an 8-line cell
// to the bottom of the taller cell, leaving the last scan line clear as the
// cards do (0607h becomes 0D0Eh in a 16-line cell, 0B0Ch in a 14-line one).
void ProgramCursorShape() {
  if (!g_state.spec || !IsText(*g_state.spec)) return;
  uint16_t shape = PeekW(kBdaSeg, kBdaCursorShape);
  uint8_t start = uint8_t(shape >> 8), end = uint8_t(shape & 0xFF);
  int h = g_state.cell;
  bool emulate = IsEgaOrVga(*g_state.profile) && !(Peek(kBdaSeg, kBdaEgaMisc) & 0x01) && h > 8 &&
                 !(start & 0x20) && start <= 7 && end <= 7;
  if (emulate) {
    auto scale = [h](int v) { return v < 4 ? v : v + h - 9; };
    start = uint8_t(scale(start));
    end = uint8_t(scale(end));
  }
  CrtcWrite(kCrtcCursorStart, start);
  CrtcWrite(kCrtcCursorEnd, end);
}

void RelayText(int rows, int cell) {
  const ModeSpec& spec = *g_state.spec;
  uint8_t regs[17];
  for (int i = 0; i < 17; ++i) regs[i] = VgaPaletteReg(i);
  static uint8_t dac[256][3];
  bool dac_kept = HasDac(*g_state.profile);
  if (dac_kept)
    for (int i = 0; i < 256; ++i) VgaDac(i, dac[i][0], dac[i][1], dac[i][2]);
  g_state.rows = rows;
  g_state.cell = cell;
  VgaSetMode(InfoFor(spec, rows, cell), false);
  for (int i = 0; i < 17; ++i) VgaSetPaletteReg(i, regs[i]);
  if (dac_kept)
    for (int i = 0; i < 256; ++i) VgaSetDac(i, dac[i][0], dac[i][1], dac[i][2]);
  AttrWrite(kAttrModeControl, g_state.attr_mode);
  AttrWrite(kAttrColourSelect, g_state.colour_select);
  uint16_t page = Peek(kBdaSeg, kBdaPage);
  uint16_t crtc = uint16_t(PeekW(kBdaSeg, kBdaPageStart) / 2);
  CrtcWrite(kCrtcStartHigh, uint8_t(crtc >> 8));
  CrtcWrite(kCrtcStartLow, uint8_t(crtc));
  ProgramCursorShape();
  uint16_t pos = PeekW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * page));
  SetCursorPos(page, pos >> 8, pos & 0xFF);
}

void SetupVideoBios(const Config& c) {
  g_state = BiosVideoState{};
  g_state.profile = &kProfiles[0];
  for (const VideoProfile& p : kProfiles)
    if (p.adapter == c.adapter) g_state.profile = &p;
  g_state.ega_kb = c.ega_kb;
  g_state.text_scanlines = g_state.profile->family == VideoFamily::Vga ? 400 : 350;
  PlaceRomFonts();
  PlaceTables();
  if (g_state.profile->family == VideoFamily::Vga) Poke(kBdaSeg, kBdaVgaFlags, VgaFlags(0));
  SetVector(0x10, NewBiosHandler(Int10, "video"));
  SetMode(g_state.profile->start_mode);
}

}  // namespace pc
