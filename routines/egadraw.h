// Drawing on the 16-colour planar screen through the graphics controller and
// sequencer: pixels, solid lines, boxes, fills and ellipses with a raster
// operation, colour replacement, latched block copies between pages, saved
// screen areas in the graphics-image layout, page selection, and the video
// BIOS's mode, palette and DAC services. Every routine leaves the controller
// in write mode 0, bit mask FFh and enable set/reset 0.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc.h"

namespace routines {

// The drawing state of one program.
struct GfxStateRec {
  uint16_t ActiveSeg = 0xA000;   // what drawing, reading and saving address (page 0)
  uint16_t SourceSeg = 0xA800;   // what CopyBetweenPages reads (page 1)
  int16_t VideoMode = 0;         // BIOS mode as last recorded; 0 = not read yet
};
extern pc::ProgramLocal<GfxStateRec> GfxState;

constexpr uint16_t kVideoSeg = 0xA000;
constexpr uint16_t kPageParagraphs = 0x800;   // 32 KB between pages
constexpr int kRowBytes = 80;

// Raster operations in the high byte of a ColorOp.
constexpr int16_t kOpReplace = 0x0000;
constexpr int16_t kOpAnd = 0x0800;
constexpr int16_t kOpOr = 0x1000;
constexpr int16_t kOpXor = 0x1800;

// ---- Controller registers -------------------------------------------------
constexpr uint16_t kSeqIndexPort = 0x3C4;
constexpr uint16_t kGfxIndexPort = 0x3CE;
constexpr uint8_t kSeqMapMask = 0x02;
constexpr uint8_t kGfxSetReset = 0x00;
constexpr uint8_t kGfxEnableSetReset = 0x01;
constexpr uint8_t kGfxColorCompare = 0x02;
constexpr uint8_t kGfxDataRotate = 0x03;   // bits 3-4: the raster operation
constexpr uint8_t kGfxReadMap = 0x04;
constexpr uint8_t kGfxMode = 0x05;         // bits 0-1: the write mode
constexpr uint8_t kGfxDontCare = 0x07;
constexpr uint8_t kGfxBitMask = 0x08;

// One index/data pair as one word out, as the drawing code always did.
inline void SeqReg(uint8_t index, uint8_t value) {
  pc::OutW(kSeqIndexPort, uint16_t(index | (value << 8)));
}
inline void GfxReg(uint8_t index, uint8_t value) {
  pc::OutW(kGfxIndexPort, uint16_t(index | (value << 8)));
}

// ---- Pixels ----------------------------------------------------------------
void PlotPoint(int16_t X, int16_t Y, int16_t Color);
void PlotPointOp(int16_t X, int16_t Y, int16_t ColorOp);
void PutMaskedByte(int16_t Offset, int16_t Mask, int16_t Color);
int16_t GetPixelColor(int16_t X, int16_t Y);
int16_t PixelAddress(int16_t X, int16_t Y, int16_t& Mask);

// ---- Lines and shapes --------------------------------------------------------
void DrawLine(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp);
void DrawBox(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp);
void FillRectG(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, int16_t ColorOp);
void DrawEllipse(int16_t X, int16_t Y, int16_t Radius, int16_t ColorOp, int16_t XAspect,
                 int16_t YAspect);

// ---- Colour replacement (Col counts bytes from 1, Row pixel rows from 0) ------
void ReplaceColorMasked(int16_t Col, int16_t Row, int16_t Mask, int16_t OldColor,
                        int16_t NewColor);
void ReplaceColorInByte(int16_t Col, int16_t Row, int16_t OldColor, int16_t NewColor);

// ---- Blocks and pages ----------------------------------------------------------
// Col is a byte column from 1 (ScrollVideoBlock: from 0), Row a pixel row from 0.
// A Height or WidthBytes below 1 moves nothing.
void CopyBetweenPages(int16_t SrcCol, int16_t SrcRow, int16_t WidthBytes, int16_t Height,
                      int16_t DstCol, int16_t DstRow);
void SaveRestoreVideoSeg(int16_t Col, int16_t Row, int16_t WidthBytes, int16_t Height,
                         uint16_t Seg, int16_t Restore);
// The saved area lives in a program buffer (an image array): width word,
// height word, then per row the bytes of planes 0-3. Only what fits in Block
// is saved or restored. A restore ends with all four planes enabled.
void SaveRestoreBlock(int16_t Col, int16_t Row, int16_t WidthBytes, int16_t Height,
                      std::span<uint8_t> Block, int16_t Restore);
// Bytes a saved area of that size takes.
constexpr size_t PlaneBlockBytes(int widthBytes, int height) {
  return 4 + size_t(height) * 4 * size_t(widthBytes);
}
void ScrollVideoBlock(int16_t Col, int16_t Row, int16_t WidthBytes, int16_t Height, int16_t DX,
                      int16_t DY);
void SetActivePage(int16_t Page);
void SetSourcePage(int16_t Page);
void SetPages(int16_t Source, int16_t Active);

// ---- Controller, modes and palette ---------------------------------------------
void ResetEgaRegs();
void ReadVideoMode();
void ClearVideoMemory();
void SetTextMode(int16_t& KeepScreen);
void SetEgaColorMode(int16_t& KeepScreen);
void SetEgaMonoMode(int16_t& KeepScreen);
void SetPaletteReg(int16_t Reg, int16_t Value);
int16_t GetPaletteReg(int16_t Reg);
void SetDacReg(int16_t Reg, int16_t Red, int16_t Green, int16_t Blue);
void GetDacReg(int16_t Reg, int16_t& Red, int16_t& Green, int16_t& Blue);

}  // namespace routines
