// The converters' text screen toolkit: display detection, boxes of text cells,
// the scrolls and the mouse's cell geometry, all straight into video memory.
// Owns MonitorCode, VideoSegment and SnowPort.
#include "converters/texttool.h"

#include <algorithm>

#include "platform/pc.h"
#include "routines/devices.h"

namespace converters {

// Zero means not probed yet. Probe has no zero result, so the hardware is questioned only once.
int16_t MonitorCode = 0;
uint16_t VideoSegment = 0xB800;
// Nonzero makes every cell access wait for a retrace; Probe sets it for display code 3 alone.
uint16_t SnowPort = 0;

namespace {

constexpr uint8_t kVideoInt = 0x10;
constexpr uint16_t kBdaCrtcPort = 0x63;
constexpr uint16_t kBdaRegenLength = 0x4C;
constexpr uint16_t kBdaRowsLess1 = 0x84;
constexpr uint16_t kHerculesStatus = 0x3BA;
constexpr int kHerculesReads = 32768;
// A status port that never changes must not hang the program.
constexpr int kRetraceSpin = 65536;

// Mouse units per text cell, kept after the first request. A later change of text mode reaches
// them only through another MouseCellSize call.
int16_t g_units_col = 8, g_units_row = 8;
bool g_cell_size_found = false;

void EnsureFound() {
  if (MonitorCode == 0) TextMonitorType();
}

// A BIOS that knows this function returns 0x1A in AL. On false, code holds no display combination
// and must not be used.
bool AskCombination(uint8_t& code) {
  pc::Regs r;
  r.ax = 0x1A00;
  pc::Int(kVideoInt, r);
  code = r.bl;
  return r.al == 0x1A;
}

struct EgaAnswer {
  bool present;
  uint8_t bh, cl;
};
// An EGA or later BIOS replaces the 0x10 in BL with its memory size, so BL coming back unchanged
// means that no such adapter answered.
EgaAnswer AskEga() {
  pc::Regs r;
  r.ah = 0x12;
  r.bl = 0x10;
  pc::Int(kVideoInt, r);
  return {r.bl != 0x10, r.bh, r.cl};
}

// The order of the tests matters: a VGA also answers the EGA call, so the combination code is
// asked for first, and the older adapters are what is left at the end. The segment and port are
// reset first because only some of the paths set them.
int16_t Probe() {
  VideoSegment = 0xB800;
  SnowPort = 0;
  // The BIOS keeps the CRTC port as a word, 0x3B4 for monochrome and 0x3D4 for colour, so the low
  // byte is enough to tell them apart.
  bool mono_crtc = pc::Peek(pc::kBdaSeg, kBdaCrtcPort) == 0xB4;
  if (mono_crtc) {
    VideoSegment = 0xB000;
    // On a Hercules card bit 7 of the status port follows the vertical retrace, while a plain
    // monochrome adapter holds it still. One change within the reads is enough to answer 2.
    uint8_t first = pc::In(kHerculesStatus) & 0x80;
    for (int i = 0; i < kHerculesReads; ++i)
      if ((pc::In(kHerculesStatus) & 0x80) != first) return 2;
  }
  uint8_t code = 0;
  if (AskCombination(code)) {
    if (code == 7) return mono_crtc ? 6 : 11;
    if (code == 8) return mono_crtc ? 6 : 7;
  }
  EgaAnswer e = AskEga();
  if (e.present) {
    // With bits 1 and 2 of cl both set, only a zero bh decides here, giving 10; any other bh goes
    // on to the tests below.
    if ((e.cl & 6) == 6) {
      if (e.bh == 0) return 10;
    } else {
      return e.bh == 0 ? 5 : 4;
    }
  }
  if (mono_crtc) return 1;
  if (!AskCombination(code)) {
    SnowPort = kCgaStatusPort;
    return 3;
  }
  return code == 0x0B ? 8 : 9;
}

// The one access to video memory inside a horizontal retrace, interrupts off
// only for that access, so a CGA shows no snow.
template <typename Access>
auto Synced(Access access) {
  if (!SnowPort) return access();
  // Waits out a retrace already under way, which might end before the access is done; the second
  // wait then catches the start of a fresh one.
  for (int i = 0; i < kRetraceSpin && (pc::In(SnowPort) & 1); ++i) {
  }
  // The interrupt state is remembered so that a caller who had interrupts off still has them off
  // afterwards. They go off before the second wait, as an interrupt between its end and the access
  // would use up the retrace.
  bool was_on = pc::InterruptsEnabled();
  pc::Cli();
  for (int i = 0; i < kRetraceSpin && !(pc::In(SnowPort) & 1); ++i) {
  }
  auto result = access();
  if (was_on) pc::Sti();
  return result;
}

uint16_t SnowReadCell(uint16_t off) {
  return Synced([off] { return pc::PeekW(VideoSegment, off); });
}
void SnowWriteCell(uint16_t off, uint16_t word) {
  Synced([off, word] {
    pc::PokeW(VideoSegment, off, word);
    // Synced keeps the result in a variable, so the access has to return some value.
    return 0;
  });
}
void SnowWriteByte(uint16_t off, uint8_t b) {
  Synced([off, b] {
    pc::Poke(VideoSegment, off, b);
    return 0;
  });
}

int ActivePage() {
  pc::Regs r;
  r.ah = 0x0F;
  pc::Int(kVideoInt, r);
  return r.bh;
}

// The BIOS holds the page length in bytes, so the product is an offset within the video segment.
uint16_t PageBase(int page) {
  return uint16_t(page * pc::PeekW(pc::kBdaSeg, kBdaRegenLength));
}

// A view of one display page: the cell offsets of its rows and columns, and
// -1 for a cell outside the screen.
struct Page {
  uint16_t base;
  int cols, rows;
  // Rows and columns count from 1 and a cell takes two bytes: on 80 columns with base 0, row 2,
  // column 3 is (80 + 2) * 2 = 164.
  int Offset(int row, int col) const {
    if (row < 1 || row > rows || col < 1 || col > cols) return -1;
    return base + ((row - 1) * cols + (col - 1)) * 2;
  }
  uint16_t Read(int row, int col) const {
    int off = Offset(row, col);
    return off < 0 ? 0 : SnowReadCell(uint16_t(off));
  }
  void Write(int row, int col, uint16_t word) const {
    int off = Offset(row, col);
    if (off >= 0) SnowWriteCell(uint16_t(off), word);
  }
  // The whole cell, or the character only for attribute 255.
  void Put(int row, int col, uint8_t ch, int16_t colour) const {
    int off = Offset(row, col);
    if (off < 0) return;
    // Only the low byte counts, so a colour of -1 keeps the attribute just as 255 does.
    uint8_t attr = uint8_t(colour & 0xFF);
    if (attr == 0xFF)
      SnowWriteByte(uint16_t(off), ch);
    else
      SnowWriteCell(uint16_t(off), uint16_t(ch | attr << 8));
  }
  void SetAttr(int row, int col, uint8_t attr) const {
    int off = Offset(row, col);
    // The attribute is the byte after the character. Unlike Put, this stores 255 as an ordinary
    // attribute.
    if (off >= 0) SnowWriteByte(uint16_t(off + 1), attr);
  }
};

// Detection has to come first, since the cell accesses use VideoSegment and SnowPort. The view is
// a snapshot of the page's size and place, so take a new one after a mode change.
Page PageOf(int page) {
  EnsureFound();
  return Page{PageBase(page), TextColumns(), TextRows()};
}
Page Page0() { return PageOf(0); }
Page ActivePageView() { return PageOf(ActivePage()); }

// Active-page copies keep the pointer off the cells while they change.
struct PointerHidden {
  PointerHidden() { routines::HideCursor(); }
  ~PointerHidden() { routines::ShowCursor(); }
};

// Cells are packed row after row. One outside the screen still takes its place in the buffer, as
// 0, so the layout depends on the box alone; a short buffer ends the copy.
void SaveCells(const Page& p, int ulr, int ulc, int lrr, int lrc, std::span<int16_t> buffer) {
  size_t k = 0;
  for (int r = ulr; r <= lrr; ++r)
    for (int c = ulc; c <= lrc; ++c, ++k) {
      if (k >= buffer.size()) return;
      buffer[k] = int16_t(p.Read(r, c));
    }
}

void RestoreCells(const Page& p, int ulr, int ulc, int lrr, int lrc, int stride,
                  std::span<const int16_t> buffer) {
  int width = lrc - ulc + 1;
  // This also keeps out the negative stride that callers passing the box width would give for a
  // reversed box.
  if (width <= 0) return;
  for (int r = ulr; r <= lrr; ++r) {
    // The stride is the buffer's row length, not the box's: with stride 80, the box's second row
    // starts at element 80 even if the box is 10 columns wide.
    size_t row_start = size_t(r - ulr) * size_t(stride);
    for (int c = ulc; c <= lrc; ++c) {
      size_t k = row_start + size_t(c - ulc);
      if (k >= buffer.size()) return;
      p.Write(r, c, uint16_t(buffer[k]));
    }
  }
}

void FillBox(const Page& p, int ulr, int ulc, int lrr, int lrc, int16_t colour) {
  for (int r = ulr; r <= lrr; ++r)
    for (int c = ulc; c <= lrc; ++c) p.Put(r, c, ' ', colour);
}

void BlankChars(const Page& p, int ulr, int ulc, int lrr, int lrc) {
  // Colour 0xFF makes Put write characters only, so the cells a scroll frees keep their
  // attributes.
  FillBox(p, ulr, ulc, lrr, lrc, 0xFF);
}

struct FrameChars {
  uint8_t h, v, tl, tr, bl, br;
};
constexpr FrameChars kFrames[] = {
    {196, 179, 218, 191, 192, 217},
    {205, 186, 201, 187, 200, 188},
    {205, 179, 213, 184, 212, 190},
    {196, 186, 214, 183, 211, 189},
};

}  // namespace

int16_t TextMonitorType() {
  if (MonitorCode == 0) MonitorCode = Probe();
  return MonitorCode;
}

int TextColumns() {
  pc::Regs r;
  r.ah = 0x0F;
  pc::Int(kVideoInt, r);
  return r.ah ? r.ah : 80;
}

int TextRows() {
  uint8_t less1 = pc::Peek(pc::kBdaSeg, kBdaRowsLess1);
  // The BIOS stores the row count less one, so 49 means 50 rows. A zero, as older BIOSes leave
  // there, is taken as 25.
  return less1 ? less1 + 1 : 25;
}

int16_t BoxCellCount(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc) {
  // Each side is cut to a byte, so a side of 256 counts as 0. The product can pass 32767 and come
  // back negative: 255 by 255 is 65025, returned as -511.
  unsigned rows = unsigned(lrr - ulr + 1) & 0xFF;
  unsigned cols = unsigned(lrc - ulc + 1) & 0xFF;
  return int16_t(uint16_t(rows * cols));
}

uint16_t TextReadCell(int row, int col) { return Page0().Read(row, col); }
void TextPutCell(int row, int col, uint8_t ch, int16_t colour) { Page0().Put(row, col, ch, colour); }

void TextFrame(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
               const int16_t& style, const int16_t& colour) {
  FrameChars f;
  if (style >= 1 && style <= 4) {
    f = kFrames[style - 1];
  } else {
    // Any other style is itself the character for the whole frame; 42 draws it in asterisks.
    uint8_t ch = uint8_t(style);
    f = {ch, ch, ch, ch, ch, ch};
  }
  Page p = Page0();
  p.Put(ulr, ulc, f.tl, colour);
  for (int c = ulc + 1; c < lrc; ++c) p.Put(ulr, c, f.h, colour);
  p.Put(ulr, lrc, f.tr, colour);
  for (int r = ulr + 1; r < lrr; ++r) {
    p.Put(r, ulc, f.v, colour);
    p.Put(r, lrc, f.v, colour);
  }
  // The bottom edge is drawn last, so in a box one row high it replaces the top edge.
  p.Put(lrr, ulc, f.bl, colour);
  for (int c = ulc + 1; c < lrc; ++c) p.Put(lrr, c, f.h, colour);
  p.Put(lrr, lrc, f.br, colour);
}

void TextClearBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                  const int16_t& colour) {
  FillBox(Page0(), ulr, ulc, lrr, lrc, colour);
}

void TextColorBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                  const int16_t& colour) {
  Page p = Page0();
  for (int r = ulr; r <= lrr; ++r)
    for (int c = ulc; c <= lrc; ++c) p.SetAttr(r, c, uint8_t(colour & 0xFF));
}

void TextColorBoxActive(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                        const int16_t& colour) {
  PointerHidden hidden;
  Page p = ActivePageView();
  for (int r = ulr; r <= lrr; ++r)
    for (int c = ulc; c <= lrc; ++c) p.SetAttr(r, c, uint8_t(colour & 0xFF));
}

void TextSaveBoxRaw(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    std::span<int16_t> buffer) {
  SaveCells(Page0(), ulr, ulc, lrr, lrc, buffer);
}

void TextRestoreBoxRaw(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                       std::span<const int16_t> buffer) {
  RestoreCells(Page0(), ulr, ulc, lrr, lrc, lrc - ulc + 1, buffer);
}

void TextSaveBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                 std::span<int16_t> buffer) {
  PointerHidden hidden;
  SaveCells(ActivePageView(), ulr, ulc, lrr, lrc, buffer);
}

void TextRestoreBox(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    std::span<const int16_t> buffer) {
  PointerHidden hidden;
  RestoreCells(ActivePageView(), ulr, ulc, lrr, lrc, lrc - ulc + 1, buffer);
}

void TextRestoreWide(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                     const int16_t& stride, std::span<const int16_t> buffer) {
  // Converted to size_t, a negative stride would become a huge row length.
  if (stride < 0) return;
  PointerHidden hidden;
  RestoreCells(ActivePageView(), ulr, ulc, lrr, lrc, stride, buffer);
}

void TextPrintFast(const std::string& text, const int16_t& colour) {
  if (text.empty()) return;
  Page p = Page0();
  pc::Regs r;
  r.ah = 0x03;
  r.bh = uint8_t(ActivePage());
  pc::Int(kVideoInt, r);
  // The BIOS counts the cursor from 0: row 2, column 5 on 80 columns is cell 165, which Put gets
  // as row 3, column 6. The cursor is only read and does not follow the text.
  int cell = r.dh * p.cols + r.dl;
  int cells = p.cols * p.rows;
  for (unsigned char ch : text) {
    if (cell >= cells) break;
    p.Put(cell / p.cols + 1, cell % p.cols + 1, ch, colour);
    ++cell;
  }
}

int16_t AttrFromColors(const int16_t& fg, const int16_t& bg) {
  // Foregrounds 16 to 31 are the blinking ones, and their bit 4 moves to bit 7. Foreground 30 on
  // background 1 gives 14 + 128 + 16 = 158, which ColorsFromAttr turns back into 30 and 1.
  return int16_t((fg & 15) + (fg & 16) * 8 + (bg & 7) * 16);
}

void ColorsFromAttr(const int16_t& attr, int16_t& fg, int16_t& bg) {
  fg = int16_t((attr & 15) + (attr & 128) / 8);
  bg = int16_t((attr & 112) / 16);
}

namespace {
Page ScrollPage(int16_t page) { return page == 255 ? ActivePageView() : PageOf(page); }
}  // namespace

// A count beyond the box would copy from outside it: it blanks the whole box.
void TextScrollUp(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                  const int16_t& lines, const int16_t& page) {
  if (lines <= 0) return;
  Page p = ScrollPage(page);
  int n = std::min<int>(lines, lrr - ulr + 1);
  // Going from the top down reads each row before it is overwritten.
  for (int r = ulr; r <= lrr - n; ++r)
    for (int c = ulc; c <= lrc; ++c) p.Write(r, c, p.Read(r + n, c));
  BlankChars(p, lrr - n + 1, ulc, lrr, lrc);
}

void TextScrollDown(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    const int16_t& lines, const int16_t& page) {
  if (lines <= 0) return;
  Page p = ScrollPage(page);
  int n = std::min<int>(lines, lrr - ulr + 1);
  // Goes from the bottom up, or the rows still to be moved would be overwritten. For rows 1 to 25
  // and two lines, rows 25 to 3 take rows 23 to 1, and rows 1 and 2 are blanked.
  for (int r = lrr; r >= ulr + n; --r)
    for (int c = ulc; c <= lrc; ++c) p.Write(r, c, p.Read(r - n, c));
  BlankChars(p, ulr, ulc, ulr + n - 1, lrc);
}

void TextScrollLeft(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                    const int16_t& cols, const int16_t& page) {
  if (cols <= 0) return;
  Page p = ScrollPage(page);
  int n = std::min<int>(cols, lrc - ulc + 1);
  for (int r = ulr; r <= lrr; ++r)
    for (int c = ulc; c <= lrc - n; ++c) p.Write(r, c, p.Read(r, c + n));
  BlankChars(p, ulr, lrc - n + 1, lrr, lrc);
}

void TextScrollRight(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc,
                     const int16_t& cols, const int16_t& page) {
  if (cols <= 0) return;
  Page p = ScrollPage(page);
  int n = std::min<int>(cols, lrc - ulc + 1);
  for (int r = ulr; r <= lrr; ++r)
    for (int c = lrc; c >= ulc + n; --c) p.Write(r, c, p.Read(r, c - n));
  BlankChars(p, ulr, ulc, lrr, ulc + n - 1);
}

namespace {
int DosMajor() {
  pc::Regs r;
  r.ah = 0x30;
  pc::Int(0x21, r);
  return r.al;
}
bool TallRows(bool display_test) {
  // The byte is the row count less one, so 43 rows fail the test and 44 pass. DOS is asked for its
  // version only when the other conditions hold.
  return VideoSegment != 0xB000 && display_test && pc::Peek(pc::kBdaSeg, kBdaRowsLess1) > 42 &&
         DosMajor() >= 10;
}
// The mouse's text coordinates span 640 units, which is 80 columns of 8 or 40 of 16.
int16_t UnitsPerCol() { return TextColumns() == 80 ? 8 : 16; }
}  // namespace

void MouseCellSize() {
  EnsureFound();
  g_units_col = UnitsPerCol();
  g_units_row = TallRows(MonitorCode >= 4) ? 7 : 8;
  g_cell_size_found = true;
}

int16_t MouseUnitsPerCol() {
  if (!g_cell_size_found) MouseCellSize();
  return g_units_col;
}
int16_t MouseUnitsPerRow() {
  if (!g_cell_size_found) MouseCellSize();
  return g_units_row;
}

void MouseTextWindow(const int16_t& ulr, const int16_t& ulc, const int16_t& lrr, const int16_t& lrc) {
  EnsureFound();
  // The cell size is worked out afresh instead of taken from the kept units, so the window is
  // right straight after a mode change.
  int16_t w = UnitsPerCol();
  int16_t h = TallRows(AskEga().present) ? 7 : 8;
  // MouseCall leaves the driver alone when InitMouse found none.
  int16_t m1 = 7, m2 = 0, m3 = int16_t((ulc - 1) * w), m4 = int16_t((lrc - 1) * w);
  // Mouse function 7 sets the horizontal limits and 8 the vertical ones. Units count from 0:
  // columns 1 to 80 at 8 units give 0 to 632, and rows 1 to 25 give 0 to 192.
  routines::MouseCall(m1, m2, m3, m4);
  m1 = 8;
  m2 = 0;
  m3 = int16_t((ulr - 1) * h);
  m4 = int16_t((lrr - 1) * h);
  routines::MouseCall(m1, m2, m3, m4);
}

}  // namespace converters
