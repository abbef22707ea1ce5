// PCX screen files. What DOS reads and writes (the 513-byte transfer buffer,
// the name, a find area and the 256-colour palette) lies in the file layer's
// per-program block; the module owns the state of the one file that can be
// open at a time. The writers go through the file layer's write under a
// temporary name. Nothing in a file is trusted: the header is checked before
// it shapes the decode, the decode stays inside its page and stops at the end
// of the file.
#include "pcx.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dosfile.h"
#include "dosfile_data.h"
#include "egadraw.h"
#include "leword.h"
#include "platform/pc.h"

namespace routines {

const uint8_t kEgaColormap[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

// Areas of the file layer's block.
constexpr uint16_t kBuf = data::kPcxBuffer;   // 512 bytes and one look-ahead byte
constexpr int kBlock = 512;
constexpr int kBufBytes = kBlock + 1;
static_assert(kBufBytes == data::kPcxBufferBytes);
static_assert(kPcxMaxName + 1 <= data::kPcxNameBytes);
constexpr uint16_t kName = data::kPcxName;
constexpr uint16_t kDta = data::kPcxDta;      // find area for the size of a 256-colour file
constexpr uint16_t kPalette = data::kPcxPalette;
constexpr int kPaletteBytes = data::kPcxPaletteBytes;

struct PcxState {
  bool open = false;
  uint16_t handle = 0;
  // Geometry of the last header read.
  uint8_t BitsPerPixel = 0;
  int16_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;
  uint8_t NPlanes = 0;
  uint16_t BytesPerLine = 0;
  int32_t origin = 0;               // byte offset in the page
  // The transfer buffer as last read, and how many of its bytes the file filled.
  std::array<uint8_t, kBufBytes> buf{};
  int pos = 0, avail = 0;
};
pc::ProgramLocal<PcxState> g_pcx;

// ---- DOS ---------------------------------------------------------------------

bool Dos(pc::Regs& r) {
  pc::Int(0x21, r);
  return !pc::Carry(r);
}

bool DosClose(uint16_t handle) {
  pc::Regs r;
  r.ah = 0x3E;
  r.bx = handle;
  return Dos(r);
}

// Bytes moved, or -1.
int DosTransfer(uint8_t ah, uint16_t handle, uint16_t off, int n) {
  pc::Regs r;
  r.ah = ah;
  r.bx = handle;
  r.cx = uint16_t(n);
  r.ds = data::Segment();
  r.dx = off;
  if (!Dos(r)) return -1;
  return r.ax;
}

bool DosSeek(uint16_t handle, uint32_t pos) {
  pc::Regs r;
  r.ax = 0x4200;
  r.bx = handle;
  r.cx = uint16_t(pos >> 16);
  r.dx = uint16_t(pos);
  return Dos(r);
}

void CloseOpenFile() {
  PcxState& s = *g_pcx;
  if (!s.open) return;
  DosClose(s.handle);
  s.open = false;
}

int BiosMode() {
  pc::Regs r;
  r.ah = 0x0F;
  pc::Int(0x10, r);
  return r.al & 0x7F;
}

// ---- Writing -----------------------------------------------------------------

// The 16-colour writers' header: four planes, the colours of the screen's
// palette registers (the DAC's on a VGA, the standard ones on an EGA).
PcxHeader PlanarHeader(int width, int height, int bytes_per_line) {
  PcxHeader h;
  h.Xmax = int16_t(width - 1);
  h.Ymax = int16_t(height - 1);
  h.HDpi = int16_t(width);
  h.VDpi = int16_t(height);
  if (BiosMode() > 0x10) {
    for (int i = 0; i < 16; ++i) {
      int16_t r, g, b;
      GetDacReg(GetPaletteReg(int16_t(i)), r, g, b);
      h.Colormap[3 * i] = uint8_t(r * 4);
      h.Colormap[3 * i + 1] = uint8_t(g * 4);
      h.Colormap[3 * i + 2] = uint8_t(b * 4);
    }
  } else {
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) h.Colormap[3 * i + c] = kEgaColormap[i][c];
  }
  h.NPlanes = 4;
  h.BytesPerLine = int16_t(bytes_per_line);
  return h;
}

// One plane line in run-length code; out has room for 2 * n bytes.
size_t EncodeLine(const uint8_t* in, size_t n, uint8_t* out) {
  uint8_t* o = out;
  for (size_t i = 0; i < n;) {
    uint8_t b = in[i];
    if (i + 1 == n || in[i + 1] != b) {
      // A single byte: as it is, or C1h and the byte when it looks like a count.
      bool counted = b >= 0xC0;
      o[0] = counted ? 0xC1 : b;
      o[1] = b;
      o += 1 + counted;
      ++i;
      continue;
    }
    size_t run = 2;
    while (i + run < n && run < 63 && in[i + run] == b) ++run;
    *o++ = uint8_t(0xC0 + run);
    *o++ = b;
    i += run;
  }
  return size_t(o - out);
}

// The transfer buffer is plain memory of our own block: DOS reads and writes
// it, we fill and empty it as a whole.
inline uint8_t* BufferBytes(uint16_t off) { return pc::RawArena() + pc::Linear(data::Segment(), off); }

}  // namespace

// Blocks go out whole as soon as they are complete, so what is pending stays
// under one block and the longest line's code fits behind it.
struct PcxOutput {
  uint16_t handle = 0;
  bool ok = true;
  int16_t error = 0;                // latch number of the failed write
  size_t used = 0;
  std::array<uint8_t, kBlock + 2 * kPcxMaxLineBytes> pending;
};

namespace {

// A write inside the trap: a critical error fails it, whatever the handler
// in place would have answered.
void Send(PcxOutput& o, const uint8_t* p, int n) {
  if (!o.ok) return;
  std::memcpy(BufferBytes(kBuf), p, size_t(n));
  pc::Regs r;
  r.ah = 0x40;
  r.bx = o.handle;
  r.cx = uint16_t(n);
  r.ds = data::Segment();
  r.dx = kBuf;
  DosResult res = DosCallLatched(r);
  if (res == DosResult::Ok && r.ax == n) return;
  o.ok = false;
  if (res == DosResult::Aborted) o.error = WhichError();
  if (!o.error) o.error = DosErrorMap[res == DosResult::Ok ? kCondShortWrite : kCondOther];
}

// Sends the whole blocks that are pending; the rest moves to the front.
void Drain(PcxOutput& o) {
  size_t done = 0;
  while (o.used - done >= size_t(kBlock)) {
    Send(o, o.pending.data() + done, kBlock);
    done += kBlock;
  }
  if (done) {
    std::memmove(o.pending.data(), o.pending.data() + done, o.used - done);
    o.used -= done;
  }
}

void ReadPlaneLine(uint16_t seg, uint16_t off, int plane, std::span<uint8_t> out) {
  GfxReg(kGfxReadMap, uint8_t(plane));
  pc::ReadBlock(seg, off, out);
}

// ---- Reading -----------------------------------------------------------------

// Reads the next block: after a block used up exactly its look-ahead byte
// moves to the front and 512 bytes follow it; after the look-ahead itself was
// taken, 513 fresh bytes.
bool ReadPcxChunk(PcxState& s, bool shift) {
  uint16_t at = shift ? 1 : 0;
  int want = shift ? kBlock : kBufBytes;
  if (shift) {
    s.buf[0] = s.buf[kBlock];
    *BufferBytes(kBuf) = s.buf[0];
  }
  int got = DosTransfer(0x3F, s.handle, uint16_t(kBuf + at), want);
  if (got < 0) return false;
  std::memcpy(s.buf.data() + at, BufferBytes(uint16_t(kBuf + at)), size_t(got));
  s.avail = at + got;
  s.pos = 0;
  return s.avail > 0;
}

// The next byte of the file; a value byte may be the look-ahead byte.
inline bool NextByte(PcxState& s, bool value, uint8_t& out) {
  int limit = value ? kBufBytes : kBlock;
  if (s.pos >= s.avail || s.pos >= limit) {
    bool ok;
    if (s.pos == kBlock && s.avail == kBufBytes) ok = ReadPcxChunk(s, true);
    else if (s.pos == kBufBytes) ok = ReadPcxChunk(s, false);
    else ok = false;   // the file has ended
    if (!ok) return false;
  }
  out = s.buf[size_t(s.pos++)];
  return true;
}

bool PlanarGeometryOk(const PcxState& s) {
  int width = s.Xmax - s.Xmin + 1;
  return s.BitsPerPixel == 1 && s.NPlanes >= 1 && s.NPlanes <= 4 && s.Xmin <= s.Xmax &&
         s.Ymin <= s.Ymax && s.BytesPerLine >= 1 && s.BytesPerLine <= kRowBytes &&
         width <= 8 * s.BytesPerLine;
}

}  // namespace

void EncodePcxLine(std::span<const uint8_t> line, std::vector<uint8_t>& out) {
  size_t at = out.size();
  out.resize(at + 2 * line.size());
  out.resize(at + EncodeLine(line.data(), line.size(), out.data() + at));
}

std::array<uint8_t, kPcxHeaderBytes> PackPcxHeader(const PcxHeader& h) {
  std::array<uint8_t, kPcxHeaderBytes> b{};
  b[0] = h.Manufacturer;
  b[1] = h.Version;
  b[2] = h.Encoding;
  b[3] = h.BitsPerPixel;
  PutWord(&b[4], h.Xmin);
  PutWord(&b[6], h.Ymin);
  PutWord(&b[8], h.Xmax);
  PutWord(&b[10], h.Ymax);
  PutWord(&b[12], h.HDpi);
  PutWord(&b[14], h.VDpi);
  std::memcpy(&b[16], h.Colormap, sizeof h.Colormap);
  b[64] = h.Reserved;
  b[65] = h.NPlanes;
  PutWord(&b[66], h.BytesPerLine);
  return b;
}

void PutPcxLine(PcxOutput& o, std::span<const uint8_t> line) {
  if (line.size() > kPcxMaxLineBytes) {
    if (o.ok) o.error = DosErrorMap[kCondOther];
    o.ok = false;
    return;
  }
  o.used += EncodeLine(line.data(), line.size(), o.pending.data() + o.used);
  Drain(o);
}

void PutPcxBytes(PcxOutput& o, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), o.pending.size() - o.used);
    std::memcpy(o.pending.data() + o.used, bytes.data(), n);
    o.used += n;
    bytes = bytes.subspan(n);
    Drain(o);
  }
}

bool PcxOutputOk(const PcxOutput& o) { return o.ok; }

// The writers report through their result alone: the latch keeps what it held.
int16_t WritePcxFile(const std::string& Name, const PcxHeader& header, const PcxBody& body) {
  CloseOpenFile();   // one buffer, one handle: a decode never finished ends here
  if (Name.empty() || Name.size() > kPcxMaxName) return -1;
  if (!data::Segment()) return -1;
  int16_t latch = WhichError();
  int16_t err = WriteFileReplacing(Name, [&](int16_t handle) {
    Trapped trap;
    PcxOutput o;
    o.handle = uint16_t(handle);
    auto packed = PackPcxHeader(header);
    Send(o, packed.data(), int(packed.size()));   // the header is a block of its own
    if (o.ok) body(o);
    if (o.ok && o.used) Send(o, o.pending.data(), int(o.used));
    return o.error;
  });
  SetErrorCode(latch);
  return err ? -1 : 0;
}

int16_t SavePcxScreen(const std::string& Name) {
  int height = BiosMode() > 0x10 ? 480 : 350;
  uint16_t seg = GfxState->ActiveSeg;
  return WritePcxFile(Name, PlanarHeader(640, height, kRowBytes), [&](PcxOutput& o) {
    std::array<uint8_t, kRowBytes> line;
    for (int y = 0; y < height && o.ok; ++y)
      for (int p = 0; p < 4; ++p) {
        ReadPlaneLine(seg, uint16_t(y * kRowBytes), p, line);
        PutPcxLine(o, line);
      }
  });
}

int16_t SavePcxArea(const std::string& Name, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
  int width = X2 - X1, height = Y2 - Y1;
  if (width < 1 || height < 1 || width > kPcxMaxAreaWidth) return -1;
  int bpl = (width + 7) / 8 + 1;
  uint16_t seg = GfxState->ActiveSeg;
  int shift = X1 & 7;
  return WritePcxFile(Name, PlanarHeader(width, height, bpl), [&](PcxOutput& o) {
    std::array<uint8_t, kRowBytes + 1> raw{}, line{};
    for (int y = Y1; y < Y2 && o.ok; ++y) {
      uint16_t off = uint16_t(y * kRowBytes + (X1 >> 3));
      for (int p = 0; p < 4; ++p) {
        ReadPlaneLine(seg, off, p, std::span<uint8_t>(raw).first(size_t(bpl + 1)));
        for (int i = 0; i < bpl; ++i)
          line[size_t(i)] = shift ? uint8_t((raw[size_t(i)] << shift) | (raw[size_t(i + 1)] >> (8 - shift)))
                                  : raw[size_t(i)];
        PutPcxLine(o, std::span<const uint8_t>(line).first(size_t(bpl)));
      }
    }
  });
}

int16_t OpenPcxFile(const std::string& Name, std::string& Header) {
  CloseOpenFile();
  PcxState& s = *g_pcx;
  if (Name.empty() || Name.size() > kPcxMaxName) return 0;
  if (Header.size() < size_t(kPcxHeaderStrBytes)) return 0;
  uint16_t seg = data::Segment();
  if (!seg) return 0;
  pc::WriteAsciiz(seg, kName, Name);
  pc::Regs r;
  r.ax = 0x3D00;
  r.ds = seg;
  r.dx = kName;
  if (!Dos(r)) return 0;
  uint16_t handle = r.ax;
  auto fail = [&] {
    DosClose(handle);
    return int16_t(0);
  };
  std::array<uint8_t, kPcxHeaderBytes> h{};
  if (DosTransfer(0x3F, handle, kBuf, kPcxHeaderBytes) != kPcxHeaderBytes) return fail();
  pc::ReadBlock(seg, kBuf, h);
  if (h[0] != 0x0A || h[2] != 1) return fail();
  s.BitsPerPixel = h[3];
  s.Xmin = GetWord(&h[4]);
  s.Ymin = GetWord(&h[6]);
  s.Xmax = GetWord(&h[8]);
  s.Ymax = GetWord(&h[10]);
  s.NPlanes = h[65];
  s.BytesPerLine = uint16_t(GetWord(&h[66]));
  if (s.BitsPerPixel != 8 && !PlanarGeometryOk(s)) return fail();
  for (int i = 0; i < 68; ++i) Header[size_t(i)] = char(h[size_t(i)]);
  if (s.BitsPerPixel == 8) {
    // The file's size from a find-first, in a find area of our own so that
    // the program's DTA keeps what it holds.
    pc::Regs d;
    d.ah = 0x2F;
    Dos(d);
    pc::FarPtr dta{d.es, d.bx};
    pc::Regs set;
    set.ah = 0x1A;
    set.ds = seg;
    set.dx = kDta;
    Dos(set);
    pc::Regs f;
    f.ah = 0x4E;
    f.cx = 0x27;
    f.ds = seg;
    f.dx = kName;
    bool found = Dos(f);
    uint32_t size = found ? pc::PeekD(seg, kDta + 0x1A) : 0;
    set.ds = dta.seg;
    set.dx = dta.off;
    set.ah = 0x1A;
    Dos(set);
    if (found && size >= uint32_t(kPcxHeaderBytes + kPaletteBytes)) {
      if (!DosSeek(handle, size - kPaletteBytes) ||
          DosTransfer(0x3F, handle, kPalette, kPaletteBytes) != kPaletteBytes)
        return fail();
      for (int i = 0; i < kPaletteBytes; ++i) Header[size_t(68 + i)] = char(pc::Peek(seg, uint16_t(kPalette + i)));
    }
    if (!DosSeek(handle, kPcxHeaderBytes)) return fail();
  }
  s.handle = handle;
  s.open = true;
  s.origin = 0;
  s.pos = kBufBytes;   // nothing read yet: the first block read takes 513 bytes
  s.avail = 0;
  return -1;
}

void ClosePcxFile() { CloseOpenFile(); }

void SetPcxOrigin(int16_t Row, int16_t Col) { g_pcx->origin = int32_t(Row) * kRowBytes + Col - 1; }

void DecodePcxToPage(int16_t Page) {
  SeqReg(kSeqMapMask, 0x0F);
  GfxReg(kGfxMode, 0);
  GfxReg(kGfxEnableSetReset, 0);
  GfxReg(kGfxDataRotate, 0);
  GfxReg(kGfxBitMask, 0xFF);
  GfxReg(kGfxDontCare, 0x0F);
  PcxState& s = *g_pcx;
  if (!s.open) return;
  // Pages 0 and 1 are the ones inside the planes; a page ends where they do.
  int32_t limit = Page == 0 ? 0x10000 : Page == 1 ? 0x8000 : 0;
  if (PlanarGeometryOk(s) && s.origin >= 0 && s.origin < limit) {
    uint16_t seg = uint16_t(kVideoSeg + Page * kPageParagraphs);
    const int width = s.Xmax - s.Xmin + 1;
    const int rows = s.Ymax - s.Ymin + 1;
    const int bpl = s.BytesPerLine, planes = s.NPlanes;
    const int whole = width / 8;
    const uint8_t last_mask = uint8_t(0xFF << (8 - width % 8));
    const bool partial = width % 8 != 0;
    // Bytes of a plane line that fall inside the pixel row from the origin.
    const int fit = std::min(bpl, kRowBytes - int(s.origin % kRowBytes));
    int32_t row_off = s.origin;
    int byte = 0, plane = 0, row = 0;
    SeqReg(kSeqMapMask, 1);
    bool done = false;
    // Single bytes of a line gather here and go to the adapter together.
    uint8_t lit[kRowBytes];
    int lit_n = 0, lit_at = 0;
    auto flush = [&] {
      if (lit_n) pc::WriteBlock(seg, uint16_t(row_off + lit_at), std::span<const uint8_t>(lit, size_t(lit_n)));
      lit_n = 0;
    };
    // At the end of a plane line: the next plane, or the next row.
    auto line_end = [&] {
      if (byte < bpl) return;
      flush();
      byte = 0;
      if (++plane == planes) {
        plane = 0;
        row_off += kRowBytes;
        if (++row == rows || row_off >= limit) done = true;
      }
      SeqReg(kSeqMapMask, uint8_t(1 << plane));
    };
    auto store = [&](uint8_t v) {
      flush();
      if (byte < fit && row_off + byte < limit) {
        uint16_t off = uint16_t(row_off + byte);
        if (byte < whole) {
          pc::Poke(seg, off, v);
        } else if (byte == whole && partial) {
          // Keep the pixels right of the width.
          GfxReg(kGfxBitMask, last_mask);
          (void)pc::Peek(seg, off);
          pc::Poke(seg, off, v);
          GfxReg(kGfxBitMask, 0xFF);
        }
      }
      ++byte;
      line_end();
    };
    while (!done) {
      // Plain bytes of a line, straight from the buffer, until a run code,
      // the end of the buffered block or the end of the whole bytes.
      int stop = std::min({whole, fit, int(limit - row_off)});
      // (A run of one, C1h and its byte, counts as a plain byte too.)
      auto plain = [&] {
        if (s.pos >= s.avail || s.pos >= kBlock) return -1;
        uint8_t c = s.buf[size_t(s.pos)];
        if (c <= 0xC0) {
          ++s.pos;
          return int(c);
        }
        if (c != 0xC1 || s.pos + 1 >= s.avail || s.pos + 1 >= kBufBytes) return -1;
        s.pos += 2;
        return int(s.buf[size_t(s.pos - 1)]);
      };
      if (byte < stop) {
        int c = plain();
        if (c >= 0) {
          if (lit_n == 0) lit_at = byte;
          do {
            lit[lit_n++] = uint8_t(c);
            ++byte;
          } while (byte < stop && (c = plain()) >= 0);
          line_end();
          continue;
        }
      }
      uint8_t code, value;
      if (!NextByte(s, false, code)) break;
      int count = 1;
      if (code > 0xC0) {
        count = code - 0xC0;
        if (!NextByte(s, true, value)) break;
      } else {
        value = code;
      }
      // A run may go on into the next plane line; it ends with the picture.
      // The whole bytes of a line it covers go to the adapter in one stretch.
      while (count > 0 && !done) {
        int span = std::min({count, whole - byte, fit - byte, int(limit - row_off - byte)});
        if (span == 1 && count == 1) {
          if (lit_n == 0) lit_at = byte;
          lit[lit_n++] = value;
          ++byte;
          --count;
          line_end();
        } else if (span > 1) {
          flush();
          pc::FillBlock(seg, uint16_t(row_off + byte), uint32_t(span), value);
          byte += span;
          count -= span;
          line_end();
        } else {
          store(value);
          --count;
        }
      }
    }
    flush();
  }
  CloseOpenFile();
  SeqReg(kSeqMapMask, 0x0F);
  GfxReg(kGfxDataRotate, 0);
  GfxReg(kGfxBitMask, 0xFF);
}

}  // namespace routines
