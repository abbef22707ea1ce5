// SCREEN, COLOR, CLS, LOCATE, CSRLIN, POS and PRINT through INT 10h. The text
// cursor is the BIOS cursor of page 0 in every mode, which is where the
// form controls open their windows.
#include "screen.h"

#include "platform/pc.h"

namespace basic {
namespace {

struct ScreenState {
  int screen = 0;
  int fg = 7, bg = 0;
  bool wrap_pending = false;  // a character went into the last column
};
pc::ProgramLocal<ScreenState> g_screen;

struct ModeOf {
  int screen, bios;
};
constexpr ModeOf kModes[] = {{0, 0x03}, {1, 0x04}, {2, 0x06}, {7, 0x0D}, {8, 0x0E}, {9, 0x10},
                             {10, 0x0F}, {11, 0x11}, {12, 0x12}, {13, 0x13}};

// The 16 standard colours as 6-bit DAC values.
constexpr uint8_t kStandard[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

uint8_t BdaMode() { return pc::Peek(pc::kBdaSeg, 0x49); }
int Columns() { return pc::PeekW(pc::kBdaSeg, 0x4A); }
// Only the EGA and later BIOSes keep the row count at 0040:0084; on a CGA,
// MDA or Hercules card the byte stays 0 and the screen has 25 rows.
int Rows() {
  uint8_t last = pc::Peek(pc::kBdaSeg, 0x84);
  return last ? last + 1 : 25;
}
bool TextMode() {
  uint8_t m = BdaMode();
  return m <= 3 || m == 7;
}

void SetCursor(int row, int col) {
  pc::Regs r;
  r.ah = 0x02;
  r.bh = 0;
  r.dh = uint8_t(row - 1);
  r.dl = uint8_t(col - 1);
  pc::Int(0x10, r);
}

void Cursor(int& row, int& col) {
  pc::Regs r;
  r.ah = 0x03;
  r.bh = 0;
  pc::Int(0x10, r);
  row = r.dh + 1;
  col = r.dl + 1;
}

void Teletype(uint8_t ch) {
  pc::Regs r;
  r.ah = 0x0E;
  r.al = ch;
  r.bl = uint8_t(g_screen->fg);
  pc::Int(0x10, r);
}

void NewLine() {
  g_screen->wrap_pending = false;
  Teletype('\r');
  Teletype('\n');
}

void PutChar(uint8_t c) {
  ScreenState& s = *g_screen;
  if (s.wrap_pending) NewLine();  // the line was full: this character starts the next
  if (c == '\r' || c == '\n' || c == 7 || c == 8) {
    Teletype(c);
    return;
  }
  int row, col;
  Cursor(row, col);
  // Write the character with its colours, then move on as the teletype does.
  pc::Regs w;
  w.ah = 0x09;
  w.al = c;
  w.bh = 0;
  w.bl = TextMode() ? uint8_t((s.bg << 4) | (s.fg & 0x0F)) : uint8_t(s.fg);
  w.cx = 1;
  pc::Int(0x10, w);
  if (col < Columns()) SetCursor(row, col + 1);
  else s.wrap_pending = true;
}

}  // namespace

bool Screen(int mode) {
  for (const auto& m : kModes) {
    if (m.screen != mode) continue;
    pc::Regs r;
    r.ax = uint16_t(m.bios);
    pc::Int(0x10, r);
    if (BdaMode() != m.bios) return false;
    if (mode == 12) {
      for (int i = 0; i < 16; ++i) {
        pc::Regs p;
        p.ax = 0x1000;
        p.bl = uint8_t(i);
        p.bh = uint8_t(i);
        pc::Int(0x10, p);
        pc::Regs d;
        d.ax = 0x1010;
        d.bx = uint16_t(i);
        d.dh = kStandard[i][0];
        d.ch = kStandard[i][1];
        d.cl = kStandard[i][2];
        pc::Int(0x10, d);
      }
    }
    ScreenState& s = *g_screen;
    s.screen = mode;
    s.fg = mode == 0 ? 7 : 15;
    s.bg = 0;
    return true;
  }
  return false;
}

int CurrentScreen() { return g_screen->screen; }

void Color(int foreground, int background) {
  ScreenState& s = *g_screen;
  if (foreground >= 0) s.fg = foreground & (TextMode() ? 0x1F : 0xFF);
  if (background >= 0) s.bg = background & 0x0F;
}

void Cls() {
  ScreenState& s = *g_screen;
  pc::Regs r;
  r.ax = 0x0600;
  r.bh = TextMode() ? uint8_t((s.bg << 4) | (s.fg & 0x0F)) : uint8_t(s.bg);
  r.cx = 0;
  r.dh = uint8_t(Rows() - 1);
  r.dl = uint8_t(Columns() - 1);
  pc::Int(0x10, r);
  s.wrap_pending = false;
  SetCursor(1, 1);
}

void Locate(int row, int col) {
  if (row < 1 || row > Rows() || col < 1 || col > Columns()) return;
  g_screen->wrap_pending = false;
  SetCursor(row, col);
}

int CsrLin() {
  int row, col;
  Cursor(row, col);
  return row;
}

int Pos() {
  int row, col;
  Cursor(row, col);
  return col;
}

void Print(const std::string& text, bool stay) {
  for (unsigned char c : text) PutChar(c);
  if (!stay) NewLine();
}

}  // namespace basic
