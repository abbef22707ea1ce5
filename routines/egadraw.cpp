// Planar drawing. Single pixels go through write mode 2 with a bit mask, so a
// pixel costs one latch read and one write whatever the raster operation;
// lines gather the pixels of one byte of one row into one write, which is what
// lets an XOR line drawn twice vanish. Block copies move all four planes at
// once through the latches (write mode 1).
#include "egadraw.h"

#include <algorithm>
#include <cstdlib>

#include "leword.h"

namespace routines {

// Each program gets its own record, so the page segments and the mode set by one program do not
// change where another one draws.
pc::ProgramLocal<GfxStateRec> GfxState;

namespace {

inline uint16_t ActiveSeg() { return GfxState->ActiveSeg; }

// Offsets wrap inside the 64 KB segment, as the 16-bit address arithmetic did;
// a coordinate off the page therefore lands somewhere in video memory and
// nowhere else.
inline uint16_t ByteOffset(int x, int y) { return uint16_t(y * kRowBytes + (x >> 3)); }
// Bit 7 is the leftmost pixel of a byte: x = 10 gives 0x80 >> 2 = 0x20. For a negative x both x &
// 7 and the x >> 3 of ByteOffset round down, so x = -1 is bit 0x01 of the byte before.
inline uint8_t BitOf(int x) { return uint8_t(0x80 >> (x & 7)); }

// The byte at off gets color in the pixels of mask, through write mode 2 and
// the raster operation that is set; the latch read keeps the other pixels.
inline void WriteMasked(uint16_t seg, uint16_t off, uint8_t mask, uint8_t color) {
  // The caller has to set write mode 2 first and put the mask back to 0xFF afterwards; neither is
  // done here, and the mask stays in force after the write.
  GfxReg(kGfxBitMask, mask);
  (void)pc::Peek(seg, off);
  pc::Poke(seg, off, color);
}

// Set/reset supplies the colour in write mode 0; the CPU byte is a don't-care.
inline void LineByte(uint16_t seg, uint16_t off, uint8_t mask) {
  // Relies on DrawLine having enabled set/reset on all four planes. Without that, the 0xFF written
  // below would reach the planes as colour 15.
  GfxReg(kGfxBitMask, mask);
  (void)pc::Peek(seg, off);
  pc::Poke(seg, off, 0xFF);
}

void HorizontalRun(uint16_t seg, int x0, int x1, int y) {
  if (x0 > x1) std::swap(x0, x1);
  uint16_t off = ByteOffset(x0, y);
  int first = x0 >> 3, last = x1 >> 3;
  // The end masks cut the partly covered bytes. For x0 = 5 and x1 = 18, head is 0x07 in byte 0,
  // byte 1 is written whole, and tail is 0xE0 in byte 2.
  uint8_t head = uint8_t(0xFF >> (x0 & 7));
  uint8_t tail = uint8_t(0xFF << (7 - (x1 & 7)));
  // When both ends fall in one byte, the masks are intersected and written once: x0 = 2, x1 = 5
  // gives 0x3F & 0xFC = 0x3C. Two separate writes would make an XOR cancel itself where they
  // overlap.
  if (first == last) {
    LineByte(seg, off, uint8_t(head & tail));
    return;
  }
  LineByte(seg, off, head);
  GfxReg(kGfxBitMask, 0xFF);
  for (int b = first + 1; b < last; ++b) {
    ++off;
    (void)pc::Peek(seg, off);
    pc::Poke(seg, off, 0xFF);
  }
  // The loop leaves off at the byte before the last one, also when there were no whole bytes
  // between the ends, so the tail is one further on.
  LineByte(seg, uint16_t(off + 1), tail);
}

void VerticalRun(uint16_t seg, int x, int y0, int y1) {
  // The column does not change, so one mask serves the whole run and only the offset moves.
  GfxReg(kGfxBitMask, BitOf(x));
  int step = y1 >= y0 ? 1 : -1;
  uint16_t off = ByteOffset(x, y0);
  for (int y = y0;; y += step) {
    (void)pc::Peek(seg, off);
    pc::Poke(seg, off, 0xFF);
    // Testing after the write includes both end points, whichever direction the run takes.
    if (y == y1) break;
    off = uint16_t(off + step * kRowBytes);
  }
}

// Bresenham over the major axis from (x, y); pixels that share a byte of a
// row are written together.
void SlopedRun(uint16_t seg, int x, int y, int dx, int dy) {
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int ax = std::abs(dx), ay = std::abs(dy);
  bool x_major = ax >= ay;
  int major = x_major ? ax : ay, minor = x_major ? ay : ax;
  // The sign of err tells whether the minor axis moves along with the next major step. For dx = 5,
  // dy = 2 it starts at -1 and runs 3, -3, 1, -5, -1; y moves at the second and fourth steps, and
  // the line ends exactly at (5, 2).
  int err = 2 * minor - major;
  uint16_t off = ByteOffset(x, y);
  uint8_t mask = BitOf(x);
  for (int i = 0; i < major; ++i) {
    if (err >= 0) {
      if (x_major) y += sy;
      else x += sx;
      err += 2 * minor - 2 * major;
    } else {
      err += 2 * minor;
    }
    if (x_major) x += sx;
    else y += sy;
    uint16_t next = ByteOffset(x, y);
    // A step into another row changes the offset even in the same byte column, so the gathered
    // pixels are flushed then too. Each pixel is thus in one write, which XOR depends on.
    if (next != off) {
      LineByte(seg, off, mask);
      off = next;
      mask = 0;
    }
    mask |= BitOf(x);
  }
  // The last byte is still pending when the loop ends; with the starting pixel, major + 1 pixels
  // have been drawn.
  LineByte(seg, off, mask);
}

void BiosVideo(pc::Regs& r) { pc::Int(0x10, r); }

void SetMode(int mode, int16_t keep) {
  pc::Regs r;
  // Bit 7 of the mode number tells the BIOS not to clear video memory. Only the low byte of keep
  // counts, so -1 keeps the screen and 0x100 does not.
  r.ax = uint16_t(mode | ((keep & 0xFF) ? 0x80 : 0));
  BiosVideo(r);
}

}  // namespace

// ---- Pixels ----------------------------------------------------------------

void PlotPoint(int16_t X, int16_t Y, int16_t Color) {
  // The data rotate register is left alone, so a raster operation set by a caller such as
  // PlotPointOp or DrawEllipse applies to this pixel.
  GfxReg(kGfxMode, 2);
  WriteMasked(ActiveSeg(), ByteOffset(X, Y), BitOf(X), uint8_t(Color));
  GfxReg(kGfxBitMask, 0xFF);
  GfxReg(kGfxMode, 0);
}

void PlotPointOp(int16_t X, int16_t Y, int16_t ColorOp) {
  // The high byte of ColorOp holds the raster operation in the register's own format and the low
  // byte the colour: 0x180F is XOR with colour 15.
  GfxReg(kGfxDataRotate, uint8_t(ColorOp >> 8));
  PlotPoint(X, Y, ColorOp);
  GfxReg(kGfxDataRotate, 0);
}

void PutMaskedByte(int16_t Offset, int16_t Mask, int16_t Color) {
  GfxReg(kGfxMode, 2);
  // Offset is taken as unsigned, so a negative value from PixelAddress, which returns offsets from
  // 0x8000 up that way, finds its byte again.
  WriteMasked(ActiveSeg(), uint16_t(Offset), uint8_t(Mask), uint8_t(Color));
  GfxReg(kGfxBitMask, 0xFF);
  GfxReg(kGfxMode, 0);
}

int16_t GetPixelColor(int16_t X, int16_t Y) {
  uint16_t off = ByteOffset(X, Y);
  int shift = 7 - (X & 7);
  int color = 0;
  for (int p = 0; p < 4; ++p) {
    GfxReg(kGfxReadMap, uint8_t(p));
    // Each plane holds one bit of the colour, so four reads rebuild it, plane 0 giving the lowest
    // bit. At X = 10 the pixel is bit 5 of each byte.
    color |= ((pc::Peek(ActiveSeg(), off) >> shift) & 1) << p;
  }
  return int16_t(color);
}

int16_t PixelAddress(int16_t X, int16_t Y, int16_t& Mask) {
  Mask = BitOf(X);
  return int16_t(ByteOffset(X, Y));
}

// ---- Lines and shapes --------------------------------------------------------

void DrawLine(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp) {
  GfxReg(kGfxMode, 0);
  GfxReg(kGfxSetReset, uint8_t(ColorOp & 0x0F));
  GfxReg(kGfxDataRotate, uint8_t(ColorOp >> 8));
  GfxReg(kGfxEnableSetReset, 0x0F);
  uint16_t seg = ActiveSeg();
  int dx = X2 - X1, dy = Y2 - Y1;
  // A single point has dy == 0 and takes the horizontal path, so SlopedRun gets a line that moves
  // on both axes.
  if (dy == 0) HorizontalRun(seg, X1, X2, Y1);
  else if (dx == 0) VerticalRun(seg, X1, Y1, Y2);
  else SlopedRun(seg, X1, Y1, dx, dy);
  // Set/reset must be off again before other code writes in mode 0, or the line colour would
  // replace its bytes, as in the restore of SaveRestoreBlock.
  GfxReg(kGfxEnableSetReset, 0);
  GfxReg(kGfxDataRotate, 0);
  GfxReg(kGfxBitMask, 0xFF);
}

void DrawBox(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp) {
  DrawLine(X1, Y1, X2, Y1, ColorOp);
  DrawLine(X1, Y2, X2, Y2, ColorOp);
  DrawLine(X1, Y1, X1, Y2, ColorOp);
  DrawLine(X2, Y1, X2, Y2, ColorOp);
}

void FillRectG(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp) {
  int top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
  // The corners may come in any order: the rows are sorted here and the columns in HorizontalRun.
  // The int counter can pass 32767 without wrapping.
  for (int y = top; y <= bottom; ++y) DrawLine(X1, int16_t(y), X2, int16_t(y), ColorOp);
}

namespace {

// An offset scaled by an aspect word: the high word of 2 * v * aspect, which
// rounds towards minus infinity.
inline int Scaled(int v, int aspect) { return int((int64_t(2) * v * aspect) >> 16); }

void EightPoints(int X, int Y, int x, int y, int color, int xa, int ya) {
  // Both halves rounded down, also for the negative y of a negative radius.
  auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
  // x and y are in half pixels; adding 1 before halving rounds y up, so y = 5 becomes 3 while x =
  // 5 becomes 2.
  int a = half(x), b = half(y + 1);
  // An aspect of 0 means unscaled, and a nonzero xa makes ya ignored. With xa = 0x4000 a distance
  // of 100 becomes 2 * 100 * 16384 >> 16 = 50.
  auto px = [&](int v) { return int16_t(X + (xa ? Scaled(v, xa) : v)); };
  auto py = [&](int v) { return int16_t(Y + (!xa && ya ? Scaled(v, ya) : v)); };
  PlotPoint(px(a), py(b), int16_t(color));
  PlotPoint(px(a), py(-b), int16_t(color));
  PlotPoint(px(-a), py(-b), int16_t(color));
  PlotPoint(px(-a), py(b), int16_t(color));
  PlotPoint(px(b), py(a), int16_t(color));
  PlotPoint(px(b), py(-a), int16_t(color));
  PlotPoint(px(-b), py(-a), int16_t(color));
  PlotPoint(px(-b), py(a), int16_t(color));
}

}  // namespace

void DrawEllipse(int16_t X, int16_t Y, int16_t Radius, int16_t ColorOp, int16_t XAspect,
                 int16_t YAspect) {
  GfxReg(kGfxDataRotate, uint8_t(ColorOp >> 8));
  int color = ColorOp & 0xFF;
  if (Radius == 0) {
    PlotPoint(X, Y, int16_t(color));
  } else {
    // One octant in doubled units; the first point past its end is plotted too.
    int x = 0, y = 2 * Radius, d = 0;
    for (;;) {
      EightPoints(X, Y, x, y, color, XAspect, YAspect);
      if (x > y) break;
      // d is kept equal to x² + (y + 1)² - (2 * Radius + 1)², so moving x by 2 adds 4x + 4 and
      // lowering y by 1 takes off 2y + 1. Radius 2 plots the pairs (0, 2), (1, 2) and (2, 1)
      // before x passes y. A negative radius stops after its first set of points.
      d += 4 * x + 4;
      x += 2;
      if (d > 0) {
        d -= 2 * y + 1;
        --y;
        if (d > 0) {
          d -= 2 * y + 1;
          --y;
        }
      }
    }
  }
  GfxReg(kGfxDataRotate, 0);
}

// ---- Colour replacement --------------------------------------------------------

void ReplaceColorMasked(int16_t Col, int16_t Row, int16_t Mask, int16_t OldColor,
                        int16_t NewColor) {
  uint16_t seg = ActiveSeg();
  // Col is a byte column counted from 1, while Row is a pixel row counted from 0.
  uint16_t off = uint16_t(Row * kRowBytes + Col - 1);
  uint8_t select = uint8_t(Mask);
  for (int p = 0; p < 4; ++p) {
    GfxReg(kGfxReadMap, uint8_t(p));
    uint8_t plane = pc::Peek(seg, off);
    // Inverting the planes where OldColor has a 0 makes a 1 mean "matches". For OldColor 5, planes
    // 1 and 3 are inverted; a pixel of colour 7 then fails at plane 1. The AND keeps pixels that
    // match in all four planes.
    if (!((OldColor >> p) & 1)) plane = uint8_t(~plane);
    select &= plane;
  }
  GfxReg(kGfxMode, 2);
  WriteMasked(seg, off, select, uint8_t(NewColor));
  GfxReg(kGfxBitMask, 0xFF);
  GfxReg(kGfxMode, 0);
}

void ReplaceColorInByte(int16_t Col, int16_t Row, int16_t OldColor, int16_t NewColor) {
  ReplaceColorMasked(Col, Row, 0xFF, OldColor, NewColor);
}

// ---- Blocks and pages ----------------------------------------------------------

void CopyBetweenPages(int16_t SrcCol, int16_t SrcRow, int16_t WidthBytes, int16_t Height,
                      int16_t DstCol, int16_t DstRow) {
  if (WidthBytes < 1 || Height < 1) return;
  uint16_t src = GfxState->SourceSeg, dst = ActiveSeg();
  // In write mode 1 the CPU byte is ignored and the latches are stored, so every write needs its
  // own read just before it. The copy runs forwards; for overlapping moves ScrollVideoBlock picks
  // the order.
  GfxReg(kGfxMode, 1);
  for (int r = 0; r < Height; ++r) {
    uint16_t from = uint16_t((SrcRow + r) * kRowBytes + SrcCol - 1);
    uint16_t to = uint16_t((DstRow + r) * kRowBytes + DstCol - 1);
    for (int i = 0; i < WidthBytes; ++i) {
      (void)pc::Peek(src, uint16_t(from + i));
      pc::Poke(dst, uint16_t(to + i), 0);
    }
  }
  GfxReg(kGfxMode, 0);
}

void SaveRestoreVideoSeg(int16_t Col, int16_t Row, int16_t WidthBytes, int16_t Height,
                         uint16_t Seg, int16_t Restore) {
  if (WidthBytes < 1 || Height < 1) return;
  uint16_t screen = ActiveSeg();
  uint16_t k = 0;
  // Seg has to be video memory as well, because the latches carry the data. The saved bytes lie
  // packed from offset 0, so a restore needs the same width and height as the save.
  GfxReg(kGfxMode, 1);
  for (int r = 0; r < Height; ++r) {
    uint16_t row = uint16_t((Row + r) * kRowBytes + Col - 1);
    for (int i = 0; i < WidthBytes; ++i, ++k) {
      if (Restore) {
        (void)pc::Peek(Seg, k);
        pc::Poke(screen, uint16_t(row + i), 0);
      } else {
        (void)pc::Peek(screen, uint16_t(row + i));
        pc::Poke(Seg, k, 0);
      }
    }
  }
  GfxReg(kGfxMode, 0);
}

void SaveRestoreBlock(int16_t Col, int16_t Row, int16_t WidthBytes, int16_t Height,
                      std::span<uint8_t> Block, int16_t Restore) {
  if (WidthBytes < 1 || Height < 1 || Block.size() < 4) return;
  uint16_t screen = ActiveSeg();
  size_t k = 4;
  if (!Restore) {
    // The first four bytes hold the width in pixels and the height. A restore does not read them
    // and goes by its arguments. A full block of 2 bytes by 10 rows takes 4 + 4 * 2 * 10 = 84
    // bytes.
    PutWord(&Block[0], WidthBytes * 8);
    PutWord(&Block[2], Height);
  } else {
    GfxReg(kGfxMode, 0);
  }
  for (int r = 0; r < Height && k < Block.size(); ++r) {
    uint16_t row = uint16_t((Row + r) * kRowBytes + Col - 1);
    for (int p = 0; p < 4 && k < Block.size(); ++p) {
      if (Restore) SeqReg(kSeqMapMask, uint8_t(1 << p));
      else GfxReg(kGfxReadMap, uint8_t(p));
      // A block that is too small ends the transfer where its bytes run out, possibly in the
      // middle of a plane's row.
      size_t n = std::min(size_t(WidthBytes), Block.size() - k);
      for (size_t i = 0; i < n; ++i, ++k) {
        uint16_t off = uint16_t(row + i);
        if (Restore) pc::Poke(screen, off, Block[k]);
        else Block[k] = pc::Peek(screen, off);
      }
    }
  }
  // Otherwise later writes would reach just the last plane selected.
  if (Restore) SeqReg(kSeqMapMask, 0x0F);
}

void ScrollVideoBlock(int16_t Col, int16_t Row, int16_t WidthBytes, int16_t Height, int16_t DX,
                      int16_t DY) {
  // Only the part that stays inside the block is moved: a width of 10 with DX = 3 moves 7 columns.
  // The strip left behind keeps its old pixels.
  int w = WidthBytes - std::abs(int(DX)), h = Height - std::abs(int(DY));
  if (w < 1 || h < 1) return;
  uint16_t seg = ActiveSeg();
  // Copy in the order that reads every source byte before it is overwritten.
  int src_dy = DY >= 0 ? 0 : -DY, dst_dy = DY >= 0 ? DY : 0;
  int src_dx = DX >= 0 ? 0 : -DX, dst_dx = DX >= 0 ? DX : 0;
  GfxReg(kGfxMode, 1);
  for (int n = 0; n < h; ++n) {
    // With h = 8 and DY = 2, row 7 goes to row 9 first and row 0 to row 2 last. DX orders the
    // bytes within a row the same way, which matters when DY is 0.
    int r = DY >= 0 ? h - 1 - n : n;
    uint16_t from = uint16_t((Row + r + src_dy) * kRowBytes + Col + src_dx);
    uint16_t to = uint16_t((Row + r + dst_dy) * kRowBytes + Col + dst_dx);
    for (int m = 0; m < w; ++m) {
      int i = DX >= 0 ? w - 1 - m : m;
      (void)pc::Peek(seg, uint16_t(from + i));
      pc::Poke(seg, uint16_t(to + i), 0);
    }
  }
  GfxReg(kGfxMode, 0);
}

// This moves where the routines draw; the page on display does not change.
void SetActivePage(int16_t Page) { GfxState->ActiveSeg = uint16_t(kVideoSeg + Page * kPageParagraphs); }
void SetSourcePage(int16_t Page) { GfxState->SourceSeg = uint16_t(kVideoSeg + Page * kPageParagraphs); }
void SetPages(int16_t Source, int16_t Active) {
  SetSourcePage(Source);
  SetActivePage(Active);
}

// ---- Controller, modes and palette ---------------------------------------------

void ResetEgaRegs() {
  SeqReg(kSeqMapMask, 0x0F);
  GfxReg(kGfxEnableSetReset, 0);
  GfxReg(kGfxColorCompare, 0);
  GfxReg(kGfxDataRotate, 0);
  GfxReg(kGfxBitMask, 0xFF);
  GfxReg(kGfxDontCare, 0x0F);
  GfxReg(kGfxMode, 0);
}

void ReadVideoMode() {
  pc::Regs r;
  r.ah = 0x0F;
  BiosVideo(r);
  // The BIOS reports bit 7 set when the mode was set without clearing, so it is masked off: 0x90
  // is read as 0x10.
  GfxState->VideoMode = int16_t(r.al & 0x7F);
}

void ClearVideoMemory() {
  // Zero stands for a mode not yet known. If the BIOS also answers 0, nothing is cleared.
  if (GfxState->VideoMode == 0) {
    ReadVideoMode();
    if (GfxState->VideoMode == 0) return;
  }
  int mode = GfxState->VideoMode;
  // At eight pixels a byte, 640 x 350 takes 28000 bytes and 640 x 480 takes 38400; 320 x 200 at
  // one byte a pixel takes 64000.
  uint32_t bytes = mode <= 0x10 ? 28000 : mode <= 0x12 ? 38400 : 64000;
  uint16_t seg = ActiveSeg();
  for (uint32_t i = 0; i < bytes; ++i) pc::Poke(seg, uint16_t(i), 0);
}

void SetTextMode(int16_t& KeepScreen) {
  SetMode(2, KeepScreen);
  SetMode(3, KeepScreen);
  // Recording the mode here lets ClearVideoMemory choose its size without asking the BIOS.
  GfxState->VideoMode = 3;
}

void SetEgaColorMode(int16_t& KeepScreen) {
  SetMode(0x10, KeepScreen);
  GfxState->VideoMode = 0x10;
}

void SetEgaMonoMode(int16_t& KeepScreen) {
  SetMode(0x0F, KeepScreen);
  GfxState->VideoMode = 0x0F;
}

void SetPaletteReg(int16_t Reg, int16_t Value) {
  pc::Regs r;
  r.ax = 0x1000;
  r.bl = uint8_t(Reg);
  r.bh = uint8_t(Value);
  BiosVideo(r);
}

int16_t GetPaletteReg(int16_t Reg) {
  pc::Regs r;
  // This call belongs to the VGA BIOS and returns the value in BH.
  r.ax = 0x1007;
  r.bl = uint8_t(Reg);
  BiosVideo(r);
  return r.bh;
}

void SetDacReg(int16_t Reg, int16_t Red, int16_t Green, int16_t Blue) {
  pc::Regs r;
  r.ax = 0x1010;
  r.bx = uint16_t(Reg);
  // The BIOS takes red in DH, green in CH and blue in CL, each from 0 to 63. GetDacReg reads them
  // back from the same registers, so its results can be passed here to restore a colour.
  r.dh = uint8_t(Red);
  r.ch = uint8_t(Green);
  r.cl = uint8_t(Blue);
  BiosVideo(r);
}

void GetDacReg(int16_t Reg, int16_t& Red, int16_t& Green, int16_t& Blue) {
  pc::Regs r;
  r.ax = 0x1015;
  r.bx = uint16_t(Reg);
  BiosVideo(r);
  Red = r.dh;
  Green = r.ch;
  Blue = r.cl;
}

}  // namespace routines
