// Lumatext screens: the run-length decoding, the checks that keep a bad file
// from being shown, the .SCR loader with its row limits, text-mode switch and
// shadow, and the .LXL library with its slots.
#include "converters/lxscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converters/texttool.h"
#include "lxscreen_fixture.h"
#include "routines/dosfile.h"

namespace {

using namespace converters;
using namespace lxtest;

// A cell of character 7 is a run header: its attribute n stands for n + 1 copies of the cell after
// it. The rectangle has 2 x 3 = 6 cells, so the single A takes the first and (7, 4) gives the
// other five, two at the end of row 2 and three in row 3.
TEST(DecodePackedScreen, ARunRepeatsTheNextCellAcrossTheEndOfARow) {
  // Rows 2-3, columns 78-80: one cell, then (7, 4) and a white-on-blue blank.
  std::vector<int16_t> screen{int16_t(2 | 78 << 8), int16_t(3 | 80 << 8), int16_t(Cell('A', 0x07)),
                              int16_t(Cell(7, 4)), int16_t(Cell(' ', 0x1F))};
  ASSERT_TRUE(LxScreenFits(screen));
  // Three rows of 80 cells, all preset to 0x1111 so that a cell the decoder should not touch shows
  // up. Row r, column c from 1 lies at (r - 1) * 80 + c - 1, so row 2, column 78 is index 157.
  std::vector<int16_t> cells(3 * 80, 0x1111);
  DecodePackedScreen(screen, cells);
  EXPECT_EQ(uint16_t(cells[80 + 77]), Cell('A', 0x07));
  for (int at : {80 + 78, 80 + 79, 160 + 77, 160 + 78, 160 + 79})
    EXPECT_EQ(uint16_t(cells[size_t(at)]), Cell(' ', 0x1F)) << at;
  EXPECT_EQ(cells[80 + 76], 0x1111);
  EXPECT_EQ(cells[0], 0x1111);
  // A buffer of one row takes nothing of rows 2 and 3.
  std::vector<int16_t> short_cells(80, 0x1111);
  // Row 2 starts at index 80, one past the end of this buffer, so the decoder has to go by the
  // size of the destination and not just by the corners.
  DecodePackedScreen(screen, short_cells);
  EXPECT_EQ(short_cells, std::vector<int16_t>(80, 0x1111));
}

// Word 0 holds top and left, word 1 bottom and right, the row in the low byte of each. The cells
// after them must decode to at least the rectangle's area, here 3 rows x 8 columns = 24.
TEST(LxScreenFits, CornersAndCellsMustMakeTheRectangle) {
  const Rect r{2, 3, 4, 10};
  const std::vector<int16_t> good = Pack(r, SampleCells(r));
  // Swaps the corners but keeps good's 24 cells. With right column 81 the rectangle would need 3 x
  // 79 = 237 cells and fail for want of them as well, which is why wide below brings enough cells
  // and leaves the column as the one reason to refuse.
  auto with_corners = [&](int top, int left, int bottom, int right) {
    std::vector<int16_t> w = good;
    w[0] = int16_t(top | left << 8);
    w[1] = int16_t(bottom | right << 8);
    return w;
  };
  std::vector<int16_t> one_short = Pack(r, std::vector<uint16_t>(size_t(r.Cells() - 1), Cell('x', 7)));
  // Row 1, columns 1-3: the header promises three copies, but the words end before the cell to be
  // copied. The check must not read past the end to find it.
  std::vector<int16_t> bare_header{int16_t(1 | 1 << 8), int16_t(1 | 3 << 8), int16_t(Cell(7, 2))};
  // Two full rows need 160 cells and the run gives 256. The surplus 96 are no error, since
  // decoding stops when the rectangle is full.
  std::vector<int16_t> long_run{int16_t(1 | 1 << 8), int16_t(2 | 80 << 8), int16_t(Cell(7, 255)),
                                int16_t(Cell('=', 0x70))};
  // Seven cells for seven columns, the last of them past column 80.
  std::vector<int16_t> wide{int16_t(1 | 75 << 8), int16_t(1 | 81 << 8), int16_t(Cell(7, 6)), int16_t(Cell('x', 7))};
  // The screen ends where its rectangle is full, so further words are ignored and do not make it
  // bad.
  std::vector<int16_t> trailing = good;
  trailing.insert(trailing.end(), 20, 0x0101);
  struct Case {
    const char* what;
    std::vector<int16_t> words;
    bool fits;
  } table[] = {
      {"good", good, true},
      {"words after the screen", trailing, true},
      {"a run longer than the rectangle", long_run, true},
      {"no corners", {int16_t(1 | 1 << 8)}, false},
      {"top row 0", with_corners(0, 3, 4, 10), false},
      {"left column 0", with_corners(2, 0, 4, 10), false},
      {"bottom above top", with_corners(4, 3, 2, 10), false},
      {"right left of left", with_corners(2, 10, 4, 3), false},
      {"right column 81", with_corners(2, 3, 4, 81), false},
      {"right column 81, cells enough", wide, false},
      {"one cell short", one_short, false},
      {"a run header with no cell", bare_header, false},
  };
  for (const Case& c : table) EXPECT_EQ(LxScreenFits(c.words), c.fits) << c.what;
}

class LxScreenFile : public LxMachine {};

// The expected screen after a show at effect 0: the rectangle over what was
// there, then the shadow's attributes.
std::vector<uint16_t> WithShadow(std::vector<uint16_t> s, const Rect& r, int last_row) {
  // Takes row and column from 1. The character stays and the attribute becomes 8, dark grey on
  // black, whatever colour was there.
  auto dim = [&](int row, int col) {
    uint16_t& c = s[size_t(row - 1) * 80 + size_t(col - 1)];
    c = uint16_t((c & 0xFF) | 8 << 8);
  };
  // The right strip is two columns wide and is left out as a whole unless both fit: right = 78
  // shades columns 79 and 80, right = 79 shades none. It starts a row below the top and takes in
  // the corner at bottom + 1 if that row exists.
  if (r.right < 79)
    for (int row = r.top + 1; row <= std::min(r.bottom + 1, last_row); ++row)
      for (int col = r.right + 1; col <= r.right + 2; ++col) dim(row, col);
  // The bottom strip starts two columns in from the left edge. For {3, 5, 12, 60} it is row 13,
  // columns 7-60, and the right strip is rows 4-13, columns 61-62.
  if (r.bottom < last_row)
    for (int col = r.left + 2; col <= r.right; ++col) dim(r.bottom + 1, col);
  return s;
}

TEST_F(LxScreenFile, ShowsTheScreenWithItsShadowAndReportsItsDisplayWord) {
  Start();
  const Rect r{3, 5, 12, 60};
  std::vector<uint16_t> cells = SampleCells(r);
  // The first two arguments make up the display word: 0 in the low byte and the row count 25 in
  // the high byte, so the loader should hand back 25 << 8 = 6400.
  Put("CUST.SCR", ScrFile(0, 25, Pack(r, cells)));
  FillScreen(25);
  // Taken before the load, because the shadow keeps the characters that were already there and the
  // expected screen is built from them.
  std::vector<uint16_t> before = ScreenCells(25);
  int16_t display = -1, rows = -1, status = -1;
  // The name is given without an extension; the loader has to add .SCR to find the file.
  LoadScrFile("C:\\CUST", 0, display, rows, status);
  EXPECT_EQ(status, kScrShown);
  EXPECT_EQ(display, 25 << 8);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(TextRows(), 25);
  EXPECT_EQ(ScreenCells(25), WithShadow(Over(before, r, cells), r, 25));
}

TEST_F(LxScreenFile, TheShadowKeepsToTheScreen) {
  // The edges of the shadow rule: right = 77 and 78 still have room for two columns, 79 and 80
  // have none and keep just the bottom strip. Bottom = 25 keeps just the right strip, and the full
  // screen has no shadow at all.
  const Rect table[] = {
      {3, 5, 12, 60}, {1, 1, 10, 77}, {1, 1, 10, 78}, {2, 2, 24, 79}, {2, 2, 10, 80}, {5, 10, 25, 50},
      {1, 1, 25, 80},
  };
  for (const Rect& r : table) {
    Start();
    std::vector<uint16_t> cells = SampleCells(r, 1);
    Put("S.SCR", ScrFile(0, 25, Pack(r, cells)));
    FillScreen(25);
    std::vector<uint16_t> before = ScreenCells(25);
    int16_t display = 0, rows = 0, status = -1;
    LoadScrFile("S.SCR", 0, display, rows, status);
    ASSERT_EQ(status, kScrShown) << r.right;
    EXPECT_EQ(ScreenCells(25), WithShadow(Over(before, r, cells), r, 25)) << r.top << "," << r.right;
  }
}

TEST_F(LxScreenFile, ABadFileGivesItsStatusAndLeavesTheScreenAlone) {
  const Rect r{2, 2, 6, 40};
  // Five rows of 39 columns, 195 cells, which the cases below lengthen, cut short or mark wrongly.
  const std::vector<int16_t> good = Pack(r, SampleCells(r));
  // The data words are the signature, the display word and then the screen, hence the - 2. Zeros
  // after a complete screen do no harm, so these two files differ in length alone: 4808 words are
  // accepted and 4809 refused.
  std::vector<int16_t> padded = good;
  padded.resize(4808 - 2, 0);
  std::vector<int16_t> too_long = good;
  too_long.resize(4809 - 2, 0);
  // Rows 2-6, columns 70-81 need 60 cells and the run gives 256, so the file can be refused for
  // its right column and not for missing cells.
  std::vector<int16_t> bad_corner{int16_t(2 | 70 << 8), int16_t(6 | 81 << 8), int16_t(Cell(7, 255)),
                                  int16_t(Cell('x', 7))};
  std::vector<int16_t> short_cells = Pack(r, std::vector<uint16_t>(size_t(r.Cells() - 3), Cell('q', 0x30)));
  std::string no_signature = ScrFile(0, 25, good);
  // Byte 7 is the first after the 7-byte BSAVE header, the low byte of the signature word, which
  // must be 26 (0x1A).
  no_signature[7] = 25;
  // The last case is a sound screen whose bottom row 6 lies below the 5 rows its own display word
  // gives. That has a status of its own, apart from the one for a damaged file.
  struct Case {
    const char* what;
    std::string file;  // empty: none written
    int16_t status;
  } table[] = {
      {"missing", "", kScrMissing},
      {"4808 data words", ScrFile(0, 25, padded), kScrShown},
      {"4809 data words", ScrFile(0, 25, too_long), kScrNotScreen},
      {"signature 25", no_signature, kScrNotScreen},
      {"three data words", Bsave(std::string("\x1a\0\0\x19\x01\x01", 6)), kScrNotScreen},
      {"header only", Bsave(""), kScrNotScreen},
      {"right column 81", ScrFile(0, 25, bad_corner), kScrNotScreen},
      {"cells short of the rectangle", ScrFile(0, 25, short_cells), kScrNotScreen},
      {"bottom row below the screen's rows", ScrFile(0, 5, good), kScrTooManyRows},
  };
  for (const Case& c : table) {
    Start();
    // A case without a file must not meet the one an earlier case wrote.
    std::filesystem::remove(c_ / "T.SCR");
    if (!c.file.empty()) Put("T.SCR", c.file);
    FillScreen(25);
    std::vector<uint16_t> before = ScreenCells(25);
    // Start values the loader would not give back here, so a status or display word left unset is
    // noticed.
    int16_t display = 77, rows = 0, status = -9;
    LoadScrFile("T.SCR", 0, display, rows, status);
    EXPECT_EQ(status, c.status) << c.what;
    // On a refusal the caller's display word must stay as it was, 77, and no cell may change; the
    // checks therefore have to come before the first write to the screen.
    if (c.status != kScrShown) {
      EXPECT_EQ(ScreenCells(25), before) << c.what;
      EXPECT_EQ(display, 77) << c.what;
    }
  }
}

struct RowsCase {
  pc::Adapter adapter;
  // The row count from the file's display word. It is a request: the adapter may give fewer rows.
  uint8_t screen_rows;
  int bottom;
  int16_t status;
  int text_rows;  // after the load
};

// What counts is whether the bottom row fits the rows the adapter can give, not whether it can
// give all the rows asked for. An EGA asked for 50 gives 43, so bottom 43 is shown and 44 refused;
// a CGA shows a 43-row screen that ends at row 20. A refused screen leaves the mode at 25 rows.
TEST_F(LxScreenFile, TheScreenMustFitTheRowsOfTheDisplayAndSwitchesTheTextMode) {
  const RowsCase table[] = {
      {pc::Adapter::Vga, 43, 40, kScrShown, 43},       {pc::Adapter::Cga, 43, 40, kScrTooManyRows, 25},
      {pc::Adapter::Cga, 43, 20, kScrShown, 25},       {pc::Adapter::Ega, 50, 43, kScrShown, 43},
      {pc::Adapter::Ega, 50, 44, kScrTooManyRows, 25}, {pc::Adapter::Vga, 50, 50, kScrShown, 50},
      {pc::Adapter::Vga, 25, 26, kScrTooManyRows, 25}, {pc::Adapter::Mcga, 50, 30, kScrTooManyRows, 25},
      {pc::Adapter::Vga, 43, 20, kScrShown, 43},
  };
  for (const RowsCase& c : table) {
    Start(c.adapter);
    const Rect r{c.bottom - 4, 10, c.bottom, 30};
    std::vector<uint16_t> cells = SampleCells(r, 2);
    Put("TALL.SCR", ScrFile(0, c.screen_rows, Pack(r, cells)));
    int16_t display = 0, rows = 0, status = -9;
    LoadScrFile("TALL.SCR", 0, display, rows, status);
    EXPECT_EQ(status, c.status) << int(c.adapter) << " " << c.bottom;
    // The file's own count is reported even when the screen is refused or the display has fewer
    // rows: 43 on a CGA that stays at 25.
    EXPECT_EQ(rows, c.screen_rows);
    EXPECT_EQ(TextRows(), c.text_rows) << int(c.adapter) << " " << c.bottom;
    if (c.status != kScrShown) continue;
    std::vector<uint16_t> shown = ScreenCells(c.text_rows);
    // The bottom right cell is the last one decoded, so it is right only if the whole rectangle
    // arrived in the new mode.
    EXPECT_EQ(shown[size_t(r.bottom - 1) * 80 + size_t(r.right - 1)], cells.back());
    // The pointer is kept to the rows now on the screen.
    pc::Regs m;
    // INT 33h function 4 sets the pointer to CX, DX and function 3 reads it back. Row position
    // 2000 is far below the screen, so the driver pulls it to its lower limit: (43 - 1) * 8 = 336
    // with 43 rows, 192 with 25.
    m.ax = 4;
    m.cx = 0;
    m.dx = 2000;
    pc::Int(0x33, m);
    m.ax = 3;
    pc::Int(0x33, m);
    EXPECT_EQ(m.dx, (c.text_rows - 1) * 8) << int(c.adapter);
  }
}

// The request is fitted to the adapter: on a VGA 30 becomes 43 and 60 becomes 50, an EGA gives 43
// for 50, and CGA and MCGA stay at 25.
TEST_F(LxScreenFile, TheTextModeSwitchGivesTheRowsTheDisplayHas) {
  const struct {
    pc::Adapter adapter;
    int16_t asked;
    int rows;
  } table[] = {
      {pc::Adapter::Vga, 43, 43}, {pc::Adapter::Vga, 50, 50}, {pc::Adapter::Vga, 30, 43},
      {pc::Adapter::Vga, 60, 50}, {pc::Adapter::Ega, 50, 43}, {pc::Adapter::Ega, 43, 43},
      {pc::Adapter::Cga, 43, 25}, {pc::Adapter::Mcga, 50, 25},
  };
  for (const auto& c : table) {
    Start(c.adapter);
    LxSetTextRows(c.asked);
    EXPECT_EQ(TextRows(), c.rows) << int(c.adapter) << " " << c.asked;
    EXPECT_EQ(TextColumns(), 80);
    // And back to 25 rows for the next conversion.
    LxSetTextRows(25);
    EXPECT_EQ(TextRows(), 25) << int(c.adapter);
  }
}

// A library of three screens that differ in place, row count and effect. The rectangles are
// members so that a test can rebuild the expected cells from the rectangle and the seed, 0 to 2 in
// the order of the entries.
class LxLibrary : public LxMachine {
 protected:
  const Rect main_{2, 3, 10, 50}, orders_{5, 20, 30, 79}, cust_{1, 1, 25, 80};
  std::vector<Entry> Entries() {
    return {{"MAIN", 0, 25, Pack(main_, SampleCells(main_, 0))},
            {"ORDERSXY", 0, 43, Pack(orders_, SampleCells(orders_, 1))},
            {"CUST", 1, 25, Pack(cust_, SampleCells(cust_, 2))}};
  }
};

// The name asked for is trimmed, capitalised and cut to eight characters before the search, so "
// ordersxyz " finds ORDERSXY.
TEST_F(LxLibrary, FindsTheScreenByItsCutAndCapitalisedName) {
  struct Case {
    const char* asked;
    Rect rect;
    int seed;
    int16_t display;
  } table[] = {
      {"main", main_, 0, 25 << 8},
      {"  ordersxyz ", orders_, 1, 43 << 8},
      {"Cust", cust_, 2, 1 | 25 << 8},
  };
  for (const Case& c : table) {
    Start();
    Put("SHOP.LXL", LxlFile(Entries()));
    FillScreen(25);
    std::vector<uint16_t> before = ScreenCells(25);
    std::string lib = "SHOP";
    int16_t display = 0, rows = 0, status = -9;
    LoadLibScreen(lib, c.asked, 0, display, rows, status);
    // The library name is passed by reference and comes back with the extension the loader added.
    EXPECT_EQ(lib, "SHOP.LXL");
    ASSERT_EQ(status, kLibShown) << c.asked;
    EXPECT_EQ(display, c.display) << c.asked;
    EXPECT_EQ(rows, c.display >> 8);
    // Read after the load, since ORDERSXY asks for 43 rows and has switched the mode by then.
    int last = TextRows();
    std::vector<uint16_t> cells = SampleCells(c.rect, c.seed);
    size_t k = 0;
    std::vector<uint16_t> shown = ScreenCells(last);
    for (int row = c.rect.top; row <= c.rect.bottom; ++row)
      for (int col = c.rect.left; col <= c.rect.right; ++col, ++k)
        ASSERT_EQ(shown[size_t(row - 1) * 80 + size_t(col - 1)], cells[k]) << c.asked << " " << row << "," << col;
    // Just MAIN is compared with its surroundings: WithShadow describes effect 0, which CUST does
    // not have, and the mode switch for ORDERSXY makes the 25 rows saved before useless for
    // comparison.
    if (c.display == 25 << 8) {
      EXPECT_EQ(ScreenCells(25), WithShadow(Over(before, c.rect, cells), c.rect, 25));
    }
  }
}

TEST_F(LxLibrary, TheFirstOfTwoEqualNamesWins) {
  Start();
  std::vector<Entry> e = Entries();
  // The full-screen entry gets the name of the first one. If the search took the later slot, its
  // 80 x 25 cells would replace the whole screen and the comparison would fail.
  e[2].name = "MAIN";
  e[2].effect = 0;
  Put("TWO.LXL", LxlFile(e));
  FillScreen(25);
  std::vector<uint16_t> before = ScreenCells(25);
  std::string lib = "TWO.LXL";
  int16_t display = 0, rows = 0, status = -9;
  LoadLibScreen(lib, "MAIN", 0, display, rows, status);
  ASSERT_EQ(status, kLibShown);
  EXPECT_EQ(lib, "TWO.LXL");
  EXPECT_EQ(ScreenCells(25), WithShadow(Over(before, main_, SampleCells(main_, 0)), main_, 25));
}

// File offset of slot i's word w.
size_t SlotWord(int i, int w) { return size_t(7 + 14 * i + 2 * w); }

TEST_F(LxLibrary, ABadLibraryOrSlotGivesItsStatusAndShowsNothing) {
  const std::string good = LxlFile(Entries());
  // Overwrites one word, low byte first. In slot 0, word 0 is the number of screens and word 1 the
  // signature; in the slots after it, word 0 is where the screen starts and word 1 its length in
  // bytes. SlotWord(1, 1) = 7 + 14 + 2 = 23 is thus the length of MAIN.
  auto patched = [&](size_t at, int word) {
    std::string s = good;
    s[at] = char(word & 0xFF);
    s[at + 1] = char(word >> 8);
    return s;
  };
  std::vector<Entry> bad_corner = Entries();
  bad_corner[0].screen[0] = int16_t(0 | 3 << 8);
  std::vector<Entry> short_cells = Entries();
  // Two words fewer leave the rectangle of MAIN unfilled, while the slot written for it agrees
  // with the shortened screen.
  short_cells[0].screen.resize(short_cells[0].screen.size() - 2);
  // A sound library without the name gives kLibNoSuchName, also when it has no slots; ORDERS must
  // not match ORDERSXY by its beginning. The count is read as signed, so 0xFFFF is -1. On a CGA
  // the bottom row 30 of ORDERSXY is below the 25 rows there are.
  struct Case {
    const char* what;
    std::string file;
    const char* asked;
    pc::Adapter adapter;
    int16_t status;
  } table[] = {
      {"missing", "", "MAIN", pc::Adapter::Vga, kLibBad},
      {"signature 25", patched(SlotWord(0, 1), 25), "MAIN", pc::Adapter::Vga, kLibBad},
      {"not in the library", good, "ORDERS", pc::Adapter::Vga, kLibNoSuchName},
      {"no slots", Bsave(std::string("\0\0\x1a\0", 4)), "MAIN", pc::Adapter::Vga, kLibNoSuchName},
      {"more slots than the file", patched(SlotWord(0, 0), 400), "CUST", pc::Adapter::Vga, kLibBad},
      {"a negative count", patched(SlotWord(0, 0), 0xFFFF), "MAIN", pc::Adapter::Vga, kLibBad},
      {"screen starts past the file", patched(SlotWord(1, 0), 0x7FFF), "MAIN", pc::Adapter::Vga, kLibBad},
      {"screen runs past the file", patched(SlotWord(1, 1), 0xFFF0), "MAIN", pc::Adapter::Vga, kLibBad},
      {"screen of two bytes", patched(SlotWord(1, 1), 2), "MAIN", pc::Adapter::Vga, kLibBad},
      {"corner row 0", LxlFile(bad_corner), "MAIN", pc::Adapter::Vga, kLibBad},
      {"cells short", LxlFile(short_cells), "MAIN", pc::Adapter::Vga, kLibBad},
      {"too many rows", good, "ORDERSXY", pc::Adapter::Cga, kLibTooManyRows},
  };
  for (const Case& c : table) {
    Start(c.adapter);
    std::filesystem::remove(c_ / "BAD.LXL");
    if (!c.file.empty()) Put("BAD.LXL", c.file);
    FillScreen(25);
    std::vector<uint16_t> before = ScreenCells(25);
    std::string lib = "BAD";
    int16_t display = 77, rows = 0, status = -9;
    LoadLibScreen(lib, c.asked, 0, display, rows, status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(ScreenCells(25), before) << c.what;
    EXPECT_EQ(display, 77) << c.what;
  }
}

// The next handle DOS gives: 5 when every file the loaders opened is closed.
int16_t NextHandle(const std::string& name) {
  int16_t h = 0;
  // DOS gives the lowest free handle, and 0 to 4 are the standard devices. A file left open would
  // hold 5 and this open would get 6. The named file must exist, and it is closed again so that
  // the probe itself takes no handle.
  routines::FileOpenRead(name, h);
  routines::FileClose(h);
  return h;
}

TEST_F(LxLibrary, CheckLibFileLoadsAGoodLibraryWholeAndRefusesBadOnes) {
  const std::string good = LxlFile(Entries());
  // The file is a 7-byte header, the data and one closing byte, so size - 8 bytes of data, two to
  // a word.
  const int32_t words = int32_t(good.size() - 8) / 2;
  std::string slot_past = good;
  // Only the high byte of the start in CUST's slot changes, which puts the start at 0x7000 = 28672
  // or above.
  slot_past[SlotWord(2, 0) + 1] = char(0x70);
  std::string count_past = good;
  count_past[SlotWord(0, 0)] = char(200);
  std::string no_signature = good;
  no_signature[SlotWord(0, 1)] = 0;
  struct Case {
    const char* what;
    std::string file;
    // In words, not bytes. A buffer one word too small gets a refusal and not a cut-off library.
    size_t buffer;
    int16_t status;
  } table[] = {
      {"good", good, size_t(words), kLibChecked},
      {"missing", "", 100, kLibMissing},
      {"one data word", Bsave(std::string("\x1a\0\0", 3)), 100, kLibNotLibrary},
      {"two words, empty library", Bsave(std::string("\0\0\x1a\0", 4)), 100, kLibChecked},
      {"buffer a word short", good, size_t(words - 1), kLibNotLibrary},
      {"signature 0", no_signature, size_t(words), kLibNotLibrary},
      {"a slot past the file", slot_past, size_t(words), kLibNotLibrary},
      {"more slots than the file", count_past, size_t(words), kLibNotLibrary},
  };
  for (const Case& c : table) {
    Start();
    Put("KEEP.SCR", "x");
    if (!c.file.empty()) Put("SHOP.LXL", c.file);
    std::vector<int16_t> buffer(c.buffer, 0x5555);
    std::string name = "SHOP";
    int16_t status = -9;
    CheckLibFile(name, buffer, status);
    EXPECT_EQ(status, c.status) << c.what;
    // The extension is added to the caller's name even when the file turns out to be missing or
    // bad.
    EXPECT_EQ(name, "SHOP.LXL");
    EXPECT_EQ(NextHandle("KEEP.SCR"), 5) << c.what;
    if (c.status == kLibChecked) {
      std::vector<int16_t> expect;
      // Rebuilds the words from the file, low byte first. The test on i + 1 leaves out the single
      // closing byte, which has no partner.
      for (size_t i = 7; i + 1 < c.file.size(); i += 2)
        expect.push_back(int16_t(uint8_t(c.file[i]) | uint8_t(c.file[i + 1]) << 8));
      // The empty library has 2 words in a buffer of 100, so just the front of the buffer is
      // compared.
      EXPECT_EQ(std::vector<int16_t>(buffer.begin(), buffer.begin() + std::ptrdiff_t(expect.size())), expect);
    }
    std::filesystem::remove(c_ / "SHOP.LXL");
  }
}

// MAIN ends in a shown screen and NOPE in a failed search, two different ways out of the library
// loader; ONE then covers a successful .SCR load.
TEST_F(LxLibrary, TheLoadersCloseTheFileOnEveryPath) {
  Start();
  Put("KEEP.SCR", "x");
  Put("SHOP.LXL", LxlFile(Entries()));
  const Rect r{1, 1, 2, 2};
  Put("ONE.SCR", ScrFile(0, 25, Pack(r, SampleCells(r))));
  for (const char* asked : {"MAIN", "NOPE"}) {
    std::string lib = "SHOP";
    int16_t display = 0, rows = 0, status = 0;
    LoadLibScreen(lib, asked, 0, display, rows, status);
    EXPECT_EQ(NextHandle("KEEP.SCR"), 5) << asked;
  }
  int16_t display = 0, rows = 0, status = -9;
  LoadScrFile("ONE", 0, display, rows, status);
  EXPECT_EQ(status, kScrShown);
  EXPECT_EQ(NextHandle("KEEP.SCR"), 5);
}

// The count comes from the file size alone, (size - 8) / 2 rounded down: 11 bytes give 1 and 108
// give 50. Files too short for a header and a word give 0, not a negative count, and the z bytes
// show that the contents are not examined.
TEST_F(LxLibrary, LibWordCountCountsTheDataWordsOfABsaveFile) {
  Start();
  const struct {
    size_t size;
    int32_t words;
  } table[] = {{0, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 1}, {11, 1}, {108, 50}};
  for (const auto& c : table) {
    Put("W.LXL", std::string(c.size, 'z'));
    EXPECT_EQ(LibWordCount("W"), c.words) << c.size;
    EXPECT_EQ(LibWordCount("W.LXL"), c.words) << c.size;
  }
  EXPECT_EQ(LibWordCount("NONE"), 0);
}

TEST_F(LxLibrary, LoadImageFileReadsTheBytesAfterTheHeader) {
  Start();
  Put("IMG.BIN", Bsave("abcdefgh"));
  std::vector<uint8_t> dest(4, 0);
  // The size of the destination limits the read, and the result is the number of bytes stored.
  EXPECT_EQ(LoadImageFile("IMG.BIN", dest), 4);
  EXPECT_EQ(std::string(dest.begin(), dest.end()), "abcd");
  std::vector<uint8_t> all(20, '.');
  // With room to spare the closing 0x1A of the file is read too, so eight data bytes give 9. The
  // tenth byte keeps its dot.
  EXPECT_EQ(LoadImageFile("IMG.BIN", all), 9);
  EXPECT_EQ(std::string(all.begin(), all.begin() + 10), "abcdefgh\x1a.");
  EXPECT_EQ(LoadImageFile("NONE.BIN", all), 0);
  EXPECT_TRUE(routines::DOSError());
}

}  // namespace
