// Drawing through the video BIOS: scrolling windows, reading and writing
// characters, pixels, teletype output and string output, in text modes and
// in every graphics layout (planar through the graphics controller, CGA
// banks, the 256-colour mode). Graphics characters come from the table INT
// 43h points at (INT 1Fh for 128-255 in the CGA modes), so a program's own
// font takes effect as on the real ROM.
#include <algorithm>

#include "private/bios_video.h"
#include "timer.h"

namespace pc {
namespace {

struct Screen {
  const ModeSpec* spec;
  uint16_t seg;
  int cols, rows, cell;
  uint16_t regen;
};

Screen Current() {
  BiosVideoState& s = Bv();
  Screen sc;
  sc.spec = s.spec;
  sc.seg = s.spec->segment;
  sc.cols = std::clamp<int>(PeekW(kBdaSeg, kBdaCols), 1, 255);
  sc.rows = std::clamp(s.rows, 1, 255);
  sc.cell = std::clamp(s.cell, 1, 32);
  sc.regen = PeekW(kBdaSeg, kBdaRegen);
  return sc;
}

int ActivePage() { return Peek(kBdaSeg, kBdaPage) & 7; }

uint16_t PageBase(const Screen& sc, int page) {
  // Only the planar modes have graphics pages.
  if (!IsText(*sc.spec) && sc.spec->layout != Layout::Planar) return 0;
  return uint16_t((page & 7) * sc.regen);
}

uint16_t CellOffset(const Screen& sc, int page, int row, int col) {
  return uint16_t(PageBase(sc, page) + (row * sc.cols + col) * 2);
}

// --- graphics memory addressing -------------------------------------------

int BytesPerRow(const Screen& sc) { return sc.spec->layout == Layout::Chain4 ? 320 : sc.spec->width / 8; }

// Offset of pixel row y's first byte (page included).
uint16_t RowOffset(const Screen& sc, int page, int y) {
  switch (sc.spec->layout) {
    case Layout::Cga4:
    case Layout::Cga2:
      return uint16_t((y & 1) * 0x2000 + (y >> 1) * 80);
    case Layout::Chain4:
      return uint16_t(y * 320);
    default:
      return uint16_t(PageBase(sc, page) + y * BytesPerRow(sc));
  }
}

// Bytes of one character column.
int CellBytes(const Screen& sc) {
  switch (sc.spec->layout) {
    case Layout::Cga4: return 2;
    case Layout::Chain4: return 8;
    default: return 1;
  }
}

// Restores the graphics controller and sequencer to the state a mode set leaves.
void ResetPlanar() {
  GfxWrite(kGfxFunction, 0);
  GfxWrite(kGfxMode, 0);
  GfxWrite(kGfxBitMask, 0xFF);
  GfxWrite(kGfxReadMap, 0);
  SeqWrite(kSeqMapMask, 0x0F);
}

void CopyBytes(const Screen& sc, uint16_t dst, uint16_t src, int n) {
  if (sc.spec->layout == Layout::Planar) {
    for (int plane = 0; plane < 4; ++plane) {
      GfxWrite(kGfxReadMap, uint8_t(plane));
      SeqWrite(kSeqMapMask, uint8_t(1 << plane));
      for (int i = 0; i < n; ++i) Poke(sc.seg, uint16_t(dst + i), Peek(sc.seg, uint16_t(src + i)));
    }
    ResetPlanar();
    return;
  }
  for (int i = 0; i < n; ++i) Poke(sc.seg, uint16_t(dst + i), Peek(sc.seg, uint16_t(src + i)));
}

// Planar: every pixel takes the colour (write mode 2, all bits); CGA: the
// byte itself, as a blank line's pattern; 256 colours: the colour.
void FillBytes(const Screen& sc, uint16_t at, int n, uint8_t value) {
  if (sc.spec->layout == Layout::Planar) {
    GfxWrite(kGfxMode, 2);
    for (int i = 0; i < n; ++i) Poke(sc.seg, uint16_t(at + i), value);
    ResetPlanar();
    return;
  }
  for (int i = 0; i < n; ++i) Poke(sc.seg, uint16_t(at + i), value);
}

// --- pixels ---------------------------------------------------------------

void WritePixel(const Screen& sc, int page, int x, int y, uint8_t colour) {
  const ModeSpec& m = *sc.spec;
  if (IsText(m) || x < 0 || y < 0 || x >= m.width || y >= m.height) return;
  bool xor_mode = colour & 0x80;
  uint16_t row = RowOffset(sc, page, y);
  switch (m.layout) {
    case Layout::Planar: {
      uint16_t at = uint16_t(row + x / 8);
      GfxWrite(kGfxFunction, xor_mode ? 0x18 : 0x00);
      GfxWrite(kGfxMode, 2);
      GfxWrite(kGfxBitMask, uint8_t(0x80 >> (x & 7)));
      Peek(sc.seg, at);  // loads the latches: the other pixels are written back
      Poke(sc.seg, at, uint8_t(colour & 0x0F));
      ResetPlanar();
      break;
    }
    case Layout::Cga4: {
      uint16_t at = uint16_t(row + x / 4);
      int shift = (3 - (x & 3)) * 2;
      uint8_t b = Peek(sc.seg, at), v = uint8_t((colour & 3) << shift);
      Poke(sc.seg, at, xor_mode ? uint8_t(b ^ v) : uint8_t((b & ~(3 << shift)) | v));
      break;
    }
    case Layout::Cga2: {
      uint16_t at = uint16_t(row + x / 8);
      int shift = 7 - (x & 7);
      uint8_t b = Peek(sc.seg, at), v = uint8_t((colour & 1) << shift);
      Poke(sc.seg, at, xor_mode ? uint8_t(b ^ v) : uint8_t((b & ~(1 << shift)) | v));
      break;
    }
    case Layout::Chain4:
      Poke(sc.seg, uint16_t(row + x), colour);  // all 8 bits are colour here
      break;
    default:
      break;
  }
}

uint8_t ReadPixel(const Screen& sc, int page, int x, int y) {
  const ModeSpec& m = *sc.spec;
  if (IsText(m) || x < 0 || y < 0 || x >= m.width || y >= m.height) return 0;
  uint16_t row = RowOffset(sc, page, y);
  switch (m.layout) {
    case Layout::Planar: {
      uint16_t at = uint16_t(row + x / 8);
      uint8_t mask = uint8_t(0x80 >> (x & 7)), c = 0;
      for (int plane = 0; plane < 4; ++plane) {
        GfxWrite(kGfxReadMap, uint8_t(plane));
        if (Peek(sc.seg, at) & mask) c |= uint8_t(1 << plane);
      }
      GfxWrite(kGfxReadMap, 0);
      return c;
    }
    case Layout::Cga4:
      return uint8_t((Peek(sc.seg, uint16_t(row + x / 4)) >> ((3 - (x & 3)) * 2)) & 3);
    case Layout::Cga2:
      return uint8_t((Peek(sc.seg, uint16_t(row + x / 8)) >> (7 - (x & 7))) & 1);
    case Layout::Chain4:
      return Peek(sc.seg, uint16_t(row + x));
    default:
      return 0;
  }
}

// --- graphics characters --------------------------------------------------

FarPtr GlyphAddress(const Screen& sc, uint8_t code) {
  bool cga = sc.spec->layout == Layout::Cga4 || sc.spec->layout == Layout::Cga2;
  if (cga && code >= 128) {
    FarPtr upper = GetVector(0x1F);
    return FarPtr{upper.seg, uint16_t(upper.off + (code - 128) * 8)};
  }
  FarPtr font = GetVector(0x43);
  return FarPtr{font.seg, uint16_t(font.off + code * (cga ? 8 : sc.cell))};
}

// One glyph at a text cell of a graphics screen: glyph pixels in the colour,
// the rest of the cell 0; with bit 7 of the colour (not in the 256-colour
// mode) the glyph is XORed onto what is there.
void DrawGlyph(const Screen& sc, int page, int row, int col, uint8_t code, uint8_t colour) {
  const ModeSpec& m = *sc.spec;
  int h = (m.layout == Layout::Cga4 || m.layout == Layout::Cga2) ? 8 : sc.cell;
  FarPtr glyph = GlyphAddress(sc, code);
  bool xor_mode = (colour & 0x80) && m.layout != Layout::Chain4;
  for (int gy = 0; gy < h; ++gy) {
    int y = row * h + gy;
    if (y >= m.height) break;
    uint8_t bits = Peek(glyph.seg, uint16_t(glyph.off + gy));
    uint16_t at = uint16_t(RowOffset(sc, page, y) + col * CellBytes(sc));
    switch (m.layout) {
      case Layout::Planar:
        GfxWrite(kGfxMode, 2);
        if (xor_mode) {
          GfxWrite(kGfxFunction, 0x18);
        } else {
          GfxWrite(kGfxBitMask, 0xFF);
          Poke(sc.seg, at, 0);
        }
        GfxWrite(kGfxBitMask, bits);
        Peek(sc.seg, at);
        Poke(sc.seg, at, uint8_t(colour & 0x0F));
        break;
      case Layout::Cga4: {
        uint16_t pattern = 0;
        for (int i = 0; i < 8; ++i)
          if (bits & (0x80 >> i)) pattern |= uint16_t((colour & 3) << (14 - 2 * i));
        uint8_t hi = uint8_t(pattern >> 8), lo = uint8_t(pattern);
        if (xor_mode) {
          hi ^= Peek(sc.seg, at);
          lo ^= Peek(sc.seg, uint16_t(at + 1));
        }
        Poke(sc.seg, at, hi);
        Poke(sc.seg, uint16_t(at + 1), lo);
        break;
      }
      case Layout::Cga2: {
        uint8_t pattern = (colour & 1) ? bits : 0;
        Poke(sc.seg, at, xor_mode ? uint8_t(Peek(sc.seg, at) ^ pattern) : pattern);
        break;
      }
      case Layout::Chain4:
        for (int i = 0; i < 8; ++i) Poke(sc.seg, uint16_t(at + i), (bits & (0x80 >> i)) ? colour : 0);
        break;
      default:
        break;
    }
  }
  if (m.layout == Layout::Planar) ResetPlanar();
}

// Reads a graphics cell back by matching its lit pixels against the font.
uint8_t MatchGlyph(const Screen& sc, int page, int row, int col) {
  const ModeSpec& m = *sc.spec;
  int h = (m.layout == Layout::Cga4 || m.layout == Layout::Cga2) ? 8 : sc.cell;
  uint8_t cell[32] = {};
  for (int gy = 0; gy < h; ++gy)
    for (int i = 0; i < 8; ++i)
      if (ReadPixel(sc, page, col * 8 + i, row * h + gy)) cell[gy] |= uint8_t(0x80 >> i);
  for (int code = 0; code < 256; ++code) {
    FarPtr g = GlyphAddress(sc, uint8_t(code));
    bool same = true;
    for (int gy = 0; gy < h && same; ++gy) same = Peek(g.seg, uint16_t(g.off + gy)) == cell[gy];
    if (same) return uint8_t(code);
  }
  return 0;
}

// --- windows --------------------------------------------------------------

struct Window {
  int top, left, bottom, right;
};

bool ClipWindow(const Screen& sc, Window& w) {
  w.bottom = std::min(w.bottom, sc.rows - 1);
  w.right = std::min(w.right, sc.cols - 1);
  return w.top <= w.bottom && w.left <= w.right;
}

void CopyCellRow(const Screen& sc, int page, const Window& w, int dst, int src) {
  int width = w.right - w.left + 1;
  if (IsText(*sc.spec)) {
    CopyBytes(sc, CellOffset(sc, page, dst, w.left), CellOffset(sc, page, src, w.left), width * 2);
    return;
  }
  int cb = CellBytes(sc);
  for (int gy = 0; gy < sc.cell; ++gy)
    CopyBytes(sc, uint16_t(RowOffset(sc, page, dst * sc.cell + gy) + w.left * cb),
              uint16_t(RowOffset(sc, page, src * sc.cell + gy) + w.left * cb), width * cb);
}

void BlankCellRow(const Screen& sc, int page, const Window& w, int row, uint8_t attr) {
  int width = w.right - w.left + 1;
  if (IsText(*sc.spec)) {
    uint16_t at = CellOffset(sc, page, row, w.left);
    for (int i = 0; i < width; ++i) PokeW(sc.seg, uint16_t(at + 2 * i), uint16_t(attr << 8 | 0x20));
    return;
  }
  int cb = CellBytes(sc);
  for (int gy = 0; gy < sc.cell; ++gy)
    FillBytes(sc, uint16_t(RowOffset(sc, page, row * sc.cell + gy) + w.left * cb), width * cb, attr);
}

// Lines 0 (or more than the window holds) blanks the whole window.
void ScrollWindow(const Screen& sc, int page, Window w, int lines, uint8_t attr, bool up) {
  if (!ClipWindow(sc, w)) return;
  int height = w.bottom - w.top + 1;
  if (lines == 0 || lines > height) lines = height;
  if (up) {
    for (int row = w.top; row + lines <= w.bottom; ++row) CopyCellRow(sc, page, w, row, row + lines);
    for (int row = w.bottom - lines + 1; row <= w.bottom; ++row) BlankCellRow(sc, page, w, row, attr);
  } else {
    for (int row = w.bottom; row - lines >= w.top; --row) CopyCellRow(sc, page, w, row, row - lines);
    for (int row = w.top; row < w.top + lines; ++row) BlankCellRow(sc, page, w, row, attr);
  }
}

// --- characters -----------------------------------------------------------

// One character at a cell: the code (and the attribute) in text memory, or
// the glyph drawn in the colour on a graphics screen.
void PutCell(const Screen& sc, int page, int row, int col, uint8_t code, uint8_t attr, bool with_attr) {
  if (IsText(*sc.spec)) {
    uint16_t at = CellOffset(sc, page, row, col);
    Poke(sc.seg, at, code);
    if (with_attr) Poke(sc.seg, uint16_t(at + 1), attr);
  } else {
    DrawGlyph(sc, page, row, col, code, attr);
  }
}

// Writes count characters from the cursor on; text wraps into the next rows
// and stops at the end of the page.
void WriteChars(const Screen& sc, int page, uint8_t code, uint8_t attr, int count, bool with_attr) {
  uint16_t pos = PeekW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * (page & 7)));
  int row = pos >> 8, col = pos & 0xFF;
  int cell = row * sc.cols + col, last = sc.rows * sc.cols;
  for (int i = 0; i < count && cell < last; ++i, ++cell)
    PutCell(sc, page, cell / sc.cols, cell % sc.cols, code, attr, with_attr);
}

// One character of terminal output at the cursor of the given page: BEL
// sounds, BS, CR and LF move, anything else is written and advances; the
// screen scrolls up when the cursor leaves the last row, the new line taking
// the attribute under the cursor (graphics: colour 0).
void PutTerminal(const Screen& sc, int page, uint8_t ch, uint8_t attr, bool with_attr) {
  uint16_t pos = PeekW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * page));
  int row = pos >> 8, col = pos & 0xFF;
  switch (ch) {
    case 7:
      Beep();
      return;
    case 8:
      if (col > 0) --col;
      break;
    case 10:
      ++row;
      break;
    case 13:
      col = 0;
      break;
    default:
      PutCell(sc, page, row, col, ch, attr, with_attr);
      if (++col >= sc.cols) {
        col = 0;
        ++row;
      }
      break;
  }
  if (row >= sc.rows) {
    row = sc.rows - 1;
    uint8_t blank = 0;
    if (IsText(*sc.spec)) blank = Peek(sc.seg, uint16_t(CellOffset(sc, page, row, std::min(col, sc.cols - 1)) + 1));
    ScrollWindow(sc, page, Window{0, 0, sc.rows - 1, sc.cols - 1}, 1, blank, true);
  }
  SetCursorPos(page, row, col);
}

void WriteString(Regs& r) {
  Screen sc = Current();
  int page = r.bh & 7;
  bool attrs = r.al & 2;
  uint16_t saved = PeekW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * page));
  SetCursorPos(page, r.dh, r.dl);
  uint16_t at = r.bp;
  for (int i = 0; i < r.cx; ++i) {
    uint8_t ch = Peek(r.es, at++);
    uint8_t attr = r.bl;
    if (attrs) attr = Peek(r.es, at++);
    PutTerminal(sc, page, ch, attr, true);
  }
  if (!(r.al & 1)) SetCursorPos(page, saved >> 8, saved & 0xFF);
}

}  // namespace

void ClearTextPages(const ModeSpec& spec) {
  // The whole text window of the adapter: 32 KiB at B800h, 4 KiB for a
  // monochrome adapter at B000h (32 KiB on EGA/VGA).
  const VideoProfile& p = *Bv().profile;
  bool small = p.family == VideoFamily::Mda || p.family == VideoFamily::Hercules;
  int bytes = small ? 0x1000 : 0x8000;
  for (int i = 0; i < bytes; i += 2) PokeW(spec.segment, uint16_t(i), 0x0720);
}

// Graphics memory is cleared through the aperture with the controller in
// its mode-set state (all planes, write mode 0), so every page goes.
void ClearGraphics(const ModeSpec& spec) {
  int bytes = (spec.layout == Layout::Cga4 || spec.layout == Layout::Cga2) ? 0x4000 : 0x10000;
  if (spec.layout == Layout::Planar) ResetPlanar();
  for (int i = 0; i < bytes; ++i) Poke(spec.segment, uint16_t(i), 0);
}

void Teletype(uint8_t ch, uint8_t colour) { PutTerminal(Current(), ActivePage(), ch, colour, false); }

void BiosVideoDraw(Regs& r) {
  Screen sc = Current();
  switch (r.ah) {
    case 0x06:
    case 0x07:
      ScrollWindow(sc, ActivePage(), Window{r.ch, r.cl, r.dh, r.dl}, r.al, r.bh, r.ah == 0x06);
      break;
    case 0x08: {
      int page = r.bh & 7;
      uint16_t pos = PeekW(kBdaSeg, uint16_t(kBdaCursorPos + 2 * page));
      if (IsText(*sc.spec)) {
        r.ax = PeekW(sc.seg, CellOffset(sc, page, pos >> 8, pos & 0xFF));
      } else {
        r.al = MatchGlyph(sc, page, pos >> 8, pos & 0xFF);
        r.ah = 0;
      }
      break;
    }
    case 0x09:
    case 0x0A:
      // In graphics modes both write the colour in BL.
      WriteChars(sc, r.bh, r.al, r.bl, r.cx, r.ah == 0x09 || !IsText(*sc.spec));
      break;
    case 0x0C:
      WritePixel(sc, r.bh, r.cx, r.dx, r.al);
      break;
    case 0x0D:
      r.al = ReadPixel(sc, r.bh, r.cx, r.dx);
      break;
    case 0x0E:
      Teletype(r.al, r.bl);
      break;
    case 0x13:
      if (r.al <= 3) WriteString(r);
      break;
    default:
      break;
  }
}

}  // namespace pc
