// VLEDITS: the notes editor. Lines live in the caller's array; this module
// keeps what must survive between polls: the insert mode, the clip line, the
// cursor block and the flags that decide what to redraw. The window scrolls
// by moving video memory and draws only what was uncovered.
#include "vledits.h"

#include <algorithm>
#include <vector>

#include "basic/basic.h"
#include "basic/machine.h"
#include "basic/screen.h"
#include "formrt/editform_blink.h"
#include "formrt/settings.h"
#include "formrt/text_cursor.h"
#include "platform/pc.h"
#include "routines/devices.h"
#include "routines/egadraw.h"
#include "routines/gtext.h"
#include "routines/leword.h"

namespace formrt {

using routines::StrArray;

namespace {

// The limit is tested in TypeChar before a character goes in. Text that wrapping, Tab or a join of
// two lines puts into a line does not pass this test.
constexpr int kMaxLine = 256;        // typing never makes a line longer
constexpr int kMaxCol = 255;         // the cursor column arrows and tabs reach
// Bytes of free string space. When less is left after an ordinary key, HandleKey beeps and sets
// LowMem to 1; the key itself has already been carried out.
constexpr int kLowStringSpace = 1280;
constexpr int kBlinkRate = 4;
constexpr int kMaxUpper = 32767;     // line numbers are words
// Word ends for Ctrl+Left and Ctrl+Right. Wrapping and pulling up break at blanks alone and do not
// look here.
const std::string kDelimiters = " ^*()[]-=+,.<>/\\";

// Scan codes of the extended keys.
constexpr int kScanShiftTab = 15, kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75,
              kScanRight = 77, kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82,
              kScanDel = 83, kScanCtrlLeft = 115, kScanCtrlRight = 116, kScanCtrlEnd = 117,
              kScanCtrlPgDn = 118, kScanCtrlHome = 119, kScanCtrlPgUp = 132;

struct Editor {
  int16_t insert = -1;         // -1 insert, 1 overtype
  int low_code = 32;           // lowest code taken as text (0 after Ctrl+P)
  int key_line = 0;            // the line the current key was handled on
  // Set by edits to the cursor line. HandleKey trims that line's trailing blanks once the cursor
  // has left it, so blanks survive while the user is still typing there.
  bool line_modified = false;
  // Asks HandleKey to repaint the whole window at the end of the poll. While it is set the scroll
  // routines skip moving video memory, since that work would be painted over.
  bool redraw_all = false;
  std::string clip;
  std::string row_buf;
  // The wrap column the text was last laid out for. PullUp needs it to tell a line broken by hand
  // from one broken by the old, narrower column.
  int16_t old_wrap = 0;
  int16_t cursor_shown = 0;
  // The height the next block will get. The block on the screen keeps its own height in
  // cursor_drawn_height, so pressing Ins cannot upset its removal.
  int16_t cursor_height = 0;
  int16_t cursor_x = 0, cursor_y = 0, cursor_drawn_height = 0;   // where the block is
  int16_t xor_op = routines::kOpXor | 15;   // the cursor block's colour word
  int16_t flash_color = 0;
  // Highest line number in use, at most the array size less one, since element 0 holds no line.
  // Between set-ups it can only shrink.
  int upper = 0;
  bool wrap = false;
  // While a full re-wrap runs: lines that begin after a paragraph mark, which
  // the pull-up must not join to the line before.
  std::vector<char> hard;
  int32_t blink_phase = kBlinkPhaseForced;
};
// One editor per program: a resident program's editor never sees its host's,
// and a new machine starts with none.
pc::ProgramLocal<Editor> g_editor;

// Both pointers are set at the start of each EditNotesG call and refer to the caller's objects.
// The helpers that go through them may run only inside such a call.
StrArray* g_lines = nullptr;
NoteEditInfo* g_info = nullptr;
std::string g_scratch;

// Line n of the caller's array, or a scratch line outside 1..Upper, so a
// bad line number can never index past the array.
std::string& Line(int n) {
  Editor& g = *g_editor;
  if (n < 1 || n > g.upper) {
    // Emptied on each use, so text written to a bad line number never shows up in a later read.
    // Two references to bad lines are the same string.
    g_scratch.clear();
    return g_scratch;
  }
  return (*g_lines)[size_t(n)];
}
int Len(int n) { return int(Line(n).size()); }

// The result is at least 1, which keeps the range given to std::clamp in Locate valid.
int ScreenRows() {
  int16_t mode, page, size, rows, cols;
  routines::VideoState(mode, page, size, rows, cols);
  return std::max<int>(rows, 1);
}

// The text cursor the controls open at: BASIC's LOCATE, CSRLIN and POS.
void Locate(int row, int col) { basic::Locate(std::clamp(row, 1, ScreenRows()), std::clamp(col, 1, 80)); }
void CursorPos(int& row, int& col) {
  detail::TextCursor at = detail::ReadTextCursor();
  row = at.row;
  col = at.col;
}

bool IsBlank(char c) { return c == ' '; }
// Columns count from 1, and a column outside the text counts as a delimiter. The word keys rely on
// this for empty lines and for a cursor standing past the end.
bool IsDelim(const std::string& s, int col) {
  if (col < 1 || col > int(s.size())) return true;
  return kDelimiters.find(s[size_t(col - 1)]) != std::string::npos;
}
// Tells whether a piece holds more than one word: "go on" gives true, while "go" and "go " give
// false.
bool HasBlankBeforeLast(const std::string& piece) {
  for (size_t i = 0; i + 1 < piece.size(); ++i)
    if (IsBlank(piece[i])) return true;
  return false;
}
void RemoveMark(std::string& s) {
  size_t at = s.find(kParagraphMark);
  if (at != std::string::npos) s.erase(at, 1);
}

// Insert mode shows a block as high as the cell, overtype a bar of 2 pixel rows. The new height
// takes effect when the block is next drawn.
void ResetCursorHeight() {
  Editor& g = *g_editor;
  g.cursor_height = int16_t(g.insert == -1 ? CellHeight() : 2);
}

// ---- Drawing -----------------------------------------------------------------

int16_t Colors() { return g_info->Colors; }

void PrintCells(int screen_row, int screen_col, const std::string& text) {
  routines::GraphicsPrintAtY(int16_t((screen_row - 1) * CellHeight()), int16_t(screen_col), text,
                             Colors());
}

// Pads with blanks to exactly the width asked for, so that printing the result also wipes what
// stood there. Slice("abc", 2, 4) gives "bc" and two blanks.
std::string Slice(const std::string& s, int first_col, int width) {
  std::string out(size_t(std::max(width, 0)), ' ');
  for (int i = 0; i < width; ++i) {
    int c = first_col + i;
    if (c >= 1 && c <= int(s.size())) out[size_t(i)] = s[size_t(c - 1)];
  }
  return out;
}

// Lines first..first+count-1 at screen rows from `row`, columns from `col`.
void DrawLines(int row, int col, int first, int count, int first_col, int width) {
  // Numbers past the end of the array come back from Line as empty text, so the rows below the
  // last line are blanked.
  for (int i = 0; i < count; ++i) PrintCells(row + i, col, Slice(Line(first + i), first_col, width));
}

void DrawCursorRow() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // An edit may run before the window has followed the cursor; a line outside the window would
  // land on screen rows that belong to something else.
  if (e.CurLine < e.FirstLine || e.CurLine >= e.FirstLine + e.Rows) return;
  g.row_buf = Slice(Line(e.CurLine), e.FirstCol, e.Cols);
  PrintCells(e.TopRow - e.FirstLine + e.CurLine, e.LeftCol, g.row_buf);
}

// Must run before anything paints over, scrolls or re-aims the block. It is drawn by XOR, so it
// disappears only if the same pixels are inverted again, hence the saved place and height.
void RemoveCursor() {
  Editor& g = *g_editor;
  if (!g.cursor_shown) return;
  BlinkEditCursor(g.cursor_x, g.cursor_y, g.cursor_drawn_height, g.cursor_shown, -1, g.xor_op);
}

void BlinkStep() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // The left pixel of the cursor's cell and the bottom pixel row of its line. With LeftCol 5,
  // FirstCol 1 and CurCol 3 the screen column is 7 and x is 48; screen row 2 with 16-pixel cells
  // gives y 31.
  int16_t x = int16_t((e.LeftCol - e.FirstCol + e.CurCol) * 8 - 8);
  int16_t y = int16_t((e.TopRow - e.FirstLine + e.CurLine) * CellHeight() - 1);
  if (g.cursor_shown) {
    // The block goes off where it was drawn, whatever moved since.
    x = g.cursor_x;
    y = g.cursor_y;
  } else {
    // Saved before the block is drawn, because RemoveCursor and the next step have only these
    // fields to find it by.
    g.cursor_x = x;
    g.cursor_y = y;
    g.cursor_drawn_height = g.cursor_height;
  }
  BlinkEditCursor(x, y, g.cursor_drawn_height, g.cursor_shown, kBlinkRate, g.xor_op);
}

// ---- Keeping the cursor in view and scrolling ----------------------------------

void KeepInView() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  int16_t fc = e.FirstCol, fl = e.FirstLine;
  if (e.CurCol >= e.FirstCol + e.Cols)
    e.FirstCol = int16_t(e.CurCol - e.Cols + 1);
  else if (e.CurCol < e.FirstCol)
    e.FirstCol = int16_t(std::max(1, e.CurCol - e.Cols));
  // Below the window, the cursor line becomes the last row: with Rows 10 and CurLine 12, FirstLine
  // becomes 3. Above it, the cursor line becomes the first row.
  if (e.CurLine >= e.FirstLine + e.Rows)
    e.FirstLine = int16_t(e.CurLine - e.Rows + 1);
  else if (e.CurLine < e.FirstLine)
    e.FirstLine = e.CurLine;
  // Nothing is scrolled here. A changed window start is left to the full repaint in HandleKey.
  if (fc != e.FirstCol || fl != e.FirstLine) g.redraw_all = true;
}

int WindowX() { return g_info->LeftCol - 1; }                 // byte column from 0
int WindowY() { return (g_info->TopRow - 1) * CellHeight(); }  // pixel row

void ScrollVertical() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // The arrow keys add their step without a check and count on this clamp, so CurLine may arrive
  // as 0, -1 or past the end.
  e.CurLine = int16_t(std::clamp<int>(e.CurLine, 1, std::max(g.upper, 1)));
  int n = 0;
  if (e.CurLine >= e.FirstLine + e.Rows)
    n = e.CurLine - (e.FirstLine + e.Rows - 1);
  else if (e.CurLine < e.FirstLine)
    n = -(e.FirstLine - e.CurLine);
  if (n == 0) return;
  e.FirstLine = int16_t(e.FirstLine + n);
  int k = std::abs(n);
  // With a repaint already due, or no row left to keep, moving video memory would gain nothing.
  if (g.redraw_all || k >= e.Rows) {
    g.redraw_all = true;
    return;
  }
  int cell = CellHeight();
  // The picture moves against the window, hence the minus sign. The cursor block must be off by
  // now, or it would be carried along and the later XOR would miss it.
  routines::ScrollVideoBlock(int16_t(WindowX()), int16_t(WindowY()), e.Cols,
                             int16_t(e.Rows * cell), 0, int16_t(-n * cell));
  if (n > 0)
    DrawLines(e.TopRow + e.Rows - k, e.LeftCol, e.FirstLine + e.Rows - k, k, e.FirstCol, e.Cols);
  else
    DrawLines(e.TopRow, e.LeftCol, e.FirstLine, k, e.FirstCol, e.Cols);
}

void ScrollHorizontal() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // As in ScrollVertical, this catches a double step that went past either end, such as column 2
  // less 2.
  e.CurCol = int16_t(std::clamp<int>(e.CurCol, 1, kMaxCol));
  int n = 0;
  if (e.CurCol >= e.FirstCol + e.Cols)
    n = e.CurCol - (e.FirstCol + e.Cols - 1);
  else if (e.CurCol < e.FirstCol)
    n = -(e.FirstCol - e.CurCol);
  if (n == 0) return;
  e.FirstCol = int16_t(e.FirstCol + n);
  int k = std::abs(n);
  if (g.redraw_all || k >= e.Cols) {
    g.redraw_all = true;
    return;
  }
  // Here the shift is in whole byte columns, while the vertical one is in pixel rows. The k
  // columns uncovered are then drawn for all rows.
  routines::ScrollVideoBlock(int16_t(WindowX()), int16_t(WindowY()), e.Cols,
                             int16_t(e.Rows * CellHeight()), int16_t(-n), 0);
  if (n > 0)
    DrawLines(e.TopRow, e.LeftCol + e.Cols - k, e.FirstLine, e.Rows, e.FirstCol + e.Cols - k, k);
  else
    DrawLines(e.TopRow, e.LeftCol, e.FirstLine, e.Rows, e.FirstCol, k);
}

// ---- Lines -----------------------------------------------------------------------

// Removes line n (at or before LastLine); a line with lines after it goes
// into the clip line.
void DeleteLine(int n) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  if (n < 1 || n > e.LastLine || n > g.upper) return;
  if (n < e.LastLine) {
    g.clip = Line(n);
    routines::DeleteStrElement(*g_lines, n, e.LastLine - n);
    // The hard flags are indexed by line number and have to shift with the lines. The entry added
    // at the end keeps the size constant.
    if (!g.hard.empty()) {
      g.hard.erase(g.hard.begin() + n);
      g.hard.push_back(0);
    }
  }
  // Whether lines moved or the last line itself goes, the old last slot is emptied before the
  // count drops, so no text is left beyond LastLine.
  Line(e.LastLine).clear();
  e.LastLine = int16_t(e.LastLine - 1);
}

// Puts text in as line n. A full array (LastLine = Upper with lines to move)
// takes no line: the insertion is refused and LowMem says why, so no line
// is ever pushed off the end.
bool InsertLine(int n, const std::string& text) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  if (n < 1 || n > g.upper) {
    e.LowMem = 2;
    return false;
  }
  // Inside the text the later lines move down. Past LastLine the slot is simply filled and
  // LastLine jumps to n, with any lines between left as they are.
  if (n <= e.LastLine) {
    if (e.LastLine >= g.upper) {
      e.LowMem = 2;
      return false;
    }
    // Raised first so that the count below comes out right: for n 3 and LastLine 5 it becomes 6,
    // and 6 - 3 = 3 lines move.
    e.LastLine = int16_t(e.LastLine + 1);
    // The insertion works on a copy, so the clip line passed in by Shift+Ins stays as it was and
    // can be put in again.
    std::string ins = text;
    routines::InsertStrElement(*g_lines, n, ins, e.LastLine - n);
    if (!g.hard.empty()) {
      g.hard.insert(g.hard.begin() + n, 0);
      g.hard.pop_back();
    }
  } else {
    Line(n) = text;
    e.LastLine = int16_t(n);
  }
  return true;
}

// ---- Wrapping and pulling up ---------------------------------------------------------

// Breaks line n and the lines after it at the wrap column and at paragraph
// marks.
void WrapFrom(int n) {
  // Each pass cuts line n in two, hands the tail to line n + 1 and goes on there. It ends at the
  // first line that fits and holds no mark, so an edit usually touches just the lines near it.
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  const int wc = e.WrapCol;
  while (n >= 1 && n <= g.upper) {
    std::string& line = Line(n);
    int len = int(line.size());
    size_t mark_at = line.find(kParagraphMark);
    int mark = mark_at == std::string::npos ? 0 : int(mark_at) + 1;
    if (len <= wc && mark == 0) return;
    int split;
    // A mark in column wc + 1 still counts, because it is taken out and the text before it fills
    // exactly wc columns. A mark further on waits until word breaks have brought it within reach.
    bool at_mark = mark > 0 && mark <= wc + 1;
    if (at_mark) {
      line.erase(size_t(mark - 1), 1);
      // With the mark gone, its column is where the next paragraph starts: a mark in column 3
      // leaves two characters and moves the rest from column 3.
      split = mark;
    } else {
      // The search starts one past the wrap column, so a word ending exactly at the column stays
      // whole. With wc 10, "hello world again" breaks at the blank in column 6, split is 7 and
      // "world again" moves down.
      int brk = routines::FindBackward(wc + 1, line, " ");
      if (brk == 0) {
        // A single word wider than the column has no blank to break at and is cut after wc
        // characters.
        split = wc + 1;
      } else {
        split = brk;
        while (split <= int(line.size()) && IsBlank(line[size_t(split - 1)])) ++split;
      }
    }
    // The length is the one read before a mark was taken out: a mark that
    // ends the line still gives the paragraph its (empty) line after it.
    if (len < split) {
      // Only blanks lie beyond the break, for instance ten letters and a blank at wc 10, so there
      // is nothing to carry down.
      ++n;
      continue;
    }
    std::string moved = split <= int(line.size()) ? line.substr(size_t(split - 1)) : std::string();
    // No line is left to take the tail. It stays in this line, longer than the wrap column, and
    // LowMem tells the caller.
    if (n + 1 > g.upper) {
      e.LowMem = 2;
      RemoveMark(line);
      return;
    }
    std::string& next = Line(n + 1);
    // The tail gets a line of its own at the end of a paragraph or when the next line is empty,
    // indented or starts with a mark. Otherwise it flows into the front of the next line, which
    // belongs to the same paragraph.
    bool new_line = at_mark || next.empty() || IsBlank(next[0]) || next[0] == kParagraphMark;
    if (new_line) {
      if (!InsertLine(n + 1, moved)) {
        RemoveMark(line);
        return;
      }
      // Without this flag PullUp would join the new paragraph straight back, since the mark that
      // parted them is gone.
      if (at_mark && !g.hard.empty()) g.hard[size_t(n + 1)] = 1;
    } else {
      // line has not been cut yet, so its last character is also the last of moved, and the gap
      // suits the join.
      next = moved + basic::Space(FNEndChar(line)) + next;
      if (n + 1 > e.LastLine) e.LastLine = int16_t(n + 1);
    }
    std::string& cur = Line(n);   // the insertion may have moved strings
    // The cursor goes with the character it stands on: with split 7, column 9 becomes column 3 of
    // the next line. FirstCol is set to the start of a page of Cols columns, so column 45 with
    // Cols 20 gives 41.
    if (e.CurLine == n && e.CurCol >= split) {
      e.CurCol = int16_t(e.CurCol - split + 1);
      e.FirstCol = int16_t(((e.CurCol - 1) / std::max<int>(e.Cols, 1)) * e.Cols + 1);
      e.CurLine = int16_t(std::min(n + 1, g.upper));
      e.FirstLine = int16_t(std::max(e.FirstLine, int16_t(e.CurLine - e.Rows + 1)));
    }
    cur = routines::TrimRightBlank(cur.substr(0, size_t(split - 1)));
    g.redraw_all = true;
    ++n;
  }
}

// Length of the head of `next` that fits in `room` columns, whole words only,
// blanks at its end not counted.
int FitLength(const std::string& next, int room) {
  // For "one two three" and room 9, column 9 is inside "three"; the blank before it is in column
  // 8, so the result is 7, the length of "one two".
  if (room <= 0) return 0;
  int end;
  if (int(next.size()) <= room) {
    end = int(next.size());
  } else if (IsBlank(next[size_t(room - 1)])) {
    end = room - 1;
  } else {
    int b = routines::FindBackward(room, next, " ");
    // The first word alone is too wide, so nothing can come up.
    if (b == 0) return 0;
    end = b - 1;
  }
  while (end > 0 && IsBlank(next[size_t(end - 1)])) --end;
  return end;
}

// Joins words of the following lines into the line before them while they
// fit; returns the line at which it stopped.
int PullUp(int s) {
  // Works on pairs of lines and stops at the end of the paragraph: the last line, a blank line, a
  // next line that is indented, or one flagged hard. Callers run WrapFrom first where lines may be
  // too long.
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  const int wc = e.WrapCol;
  int n = s;
  for (;;) {
    if (n >= e.LastLine || n >= g.upper) return n;
    std::string& line = Line(n);
    if (routines::IsAllBlank(line)) return n;
    std::string& next = Line(n + 1);
    RemoveMark(next);
    if (!next.empty() && IsBlank(next[0])) return n;
    if (!g.hard.empty() && g.hard[size_t(n + 1)]) return n;
    int len = int(line.size());
    int gap = FNEndChar(line);
    int fit = FitLength(next, wc - len - gap + 1);
    if (n == s) {
      // A line the user broke by hand keeps its break: it is joined only
      // when a single word would come up.
      std::string piece = e.WrapCol > g.old_wrap
                              ? next.substr(0, size_t(FitLength(next, g.old_wrap - len - gap + 1)))
                              : next.substr(0, size_t(fit));
      if (HasBlankBeforeLast(piece)) return n;
    }
    // This pair has no word to move, but later lines of the paragraph may, so the walk goes on.
    if (fit == 0) {
      ++n;
      continue;
    }
    line += basic::Space(gap) + next.substr(0, size_t(fit));
    next = basic::LTrim(next.substr(size_t(fit)));
    g.redraw_all = true;
    // When the next line is used up, n stays, and the same line tries the one that follows. line
    // and next are not used after the deletion, which moves the strings; the loop fetches them
    // anew.
    if (next.empty())
      DeleteLine(n + 1);
    else
      ++n;
  }
}

void FullRewrap() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // Two entries more than Upper, so that n + 1 is a valid index for every line. A non-empty vector
  // is also the sign that a full re-wrap is running, and it must be cleared at the end.
  g.hard.assign(size_t(g.upper) + 2, 0);
  int n = 1;
  // LastLine is read again on each pass because wrapping adds lines and pulling up removes them.
  // PullUp returns the last line it settled, so the next paragraph starts one further.
  while (n <= e.LastLine && n <= g.upper) {
    if (Line(n).empty()) {
      ++n;
      continue;
    }
    WrapFrom(n);
    n = PullUp(n) + 1;
  }
  g.hard.clear();
}

// ---- Set-up ----------------------------------------------------------------------------

void LimitWrap() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // 0 turns wrapping off; other values are brought into 10 to 255, so 3 becomes 10.
  if (e.WrapCol != 0) e.WrapCol = std::clamp<int16_t>(e.WrapCol, 10, 255);
  g.wrap = e.WrapCol != 0;
}

void SetUp(int16_t action) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // The array's own bound, never what free string space would allow.
  g.upper = int(std::min<size_t>(g_lines->empty() ? 0 : g_lines->size() - 1, kMaxUpper));
  // Must come before any wrapping: WrapFrom and PullUp use LastLine to decide how many lines move
  // and where the text ends.
  e.LastLine = int16_t(routines::LastNonEmpty(*g_lines, g.upper, g.upper));
  LimitWrap();
  if (g.wrap) {
    // Action 4 lays out again just from the cursor line to the end of its paragraph; the other
    // set-ups go through the whole text.
    if (action == 4) {
      WrapFrom(e.CurLine);
      PullUp(e.CurLine);
    } else {
      FullRewrap();
    }
    // Updated after the wrapping, since PullUp compares the new column with the one before it.
    g.old_wrap = e.WrapCol;
  }
  g.row_buf.assign(size_t(std::max<int16_t>(e.Cols, 0)), ' ');
  g.redraw_all = true;
  e.CurLine = std::min<int16_t>(e.CurLine, int16_t(e.FirstLine + e.Rows - 1));
  e.CurCol = std::min<int16_t>(e.CurCol, int16_t(e.FirstCol + e.Cols - 1));
  ResetCursorHeight();
}

void Open() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  e.LowMem = 0;
  LimitWrap();
  // With both columns equal at opening, PullUp judges hand-made breaks by the current column.
  g.old_wrap = e.WrapCol;
  e.TabSize = std::max<int16_t>(e.TabSize, 1);
  // 0 and negative values mean insert, positive ones overtype. EditNotesG writes the mode back to
  // the same field, so a reopened editor goes on in the mode it was left in.
  g.insert = e.Insert == 0 ? int16_t(-1) : (e.Insert < 0 ? int16_t(-1) : int16_t(1));
  g.low_code = 32;
  g.line_modified = false;
  g.cursor_shown = 0;
  g.blink_phase = kBlinkPhaseForced;

  int rows = ScreenRows(), row, col;
  CursorPos(row, col);
  // The window's corner is wherever the caller left the text cursor, and the size is cut to what
  // fits from there: at row 20 of 25 at most 6 rows, at column 61 at most 20 columns.
  e.TopRow = int16_t(row);
  e.LeftCol = int16_t(col);
  e.Rows = int16_t(std::min(std::max<int>(e.Rows, 1), std::max(rows - row + 1, 1)));
  e.Cols = int16_t(std::min(std::max<int>(e.Cols, 1), std::max(81 - col, 1)));
  for (int16_t* f : {&e.FirstCol, &e.CurCol, &e.FirstLine, &e.CurLine})
    if (*f < 1) *f = 1;
  KeepInView();

  // The background colour is in the low four bits of the high byte: Colors 0x010F gives 1.
  int bg = (e.Colors >> 8) & 15;
  g.xor_op = XorColorOver(int16_t(bg));
  g.flash_color = int16_t(bg);
  ResetCursorHeight();
}

// ---- Keys ---------------------------------------------------------------------------------

void TypeChar(char c) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  std::string& line = Line(e.CurLine);
  int old_len = int(line.size());
  // The last part covers the bottom line of a full array: with wrapping on, a character too many
  // would have no line to move to.
  if (old_len >= kMaxLine || e.CurCol >= kMaxLine || e.CurLine < 1 || e.CurLine > g.upper ||
      (e.CurLine == g.upper && g.wrap && old_len >= e.WrapCol))
    return;
  // The cursor may stand beyond the text, so the gap is filled with blanks: length 3 and column 6
  // add two, and the character lands in column 6.
  if (e.CurCol > old_len + 1) line.append(size_t(e.CurCol - 1 - old_len), ' ');
  e.LastLine = std::max(e.LastLine, e.CurLine);
  if (g.insert == -1 && e.CurCol <= old_len) {
    line.insert(size_t(e.CurCol - 1), 1, c);
    // The row is shown before wrapping. If WrapFrom then moves text it asks for a full repaint; if
    // not, this one row was all that was needed.
    DrawCursorRow();
    if (g.wrap) WrapFrom(e.CurLine);
  } else {
    if (e.CurCol <= int(line.size()))
      line[size_t(e.CurCol - 1)] = c;
    else
      line.push_back(c);
    DrawCursorRow();
    if (g.wrap && e.CurCol > e.WrapCol) WrapFrom(e.CurLine);
  }
  // Advanced only after WrapFrom, which compares the column of the character just typed with the
  // break. A character carried to the next line takes the cursor along, and the step then counts
  // from its new place.
  e.CurCol = int16_t(e.CurCol + 1);
  KeepInView();
  e.Edited = -1;
  g.line_modified = true;
  // Ctrl+P holds for one character; from here on control codes are commands again.
  g.low_code = 32;
}

void Backspace() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  e.Edited = -1;
  if (e.CurCol > 1) {
    e.CurCol = int16_t(e.CurCol - 1);
    std::string& line = Line(e.CurLine);
    int len = int(line.size());
    // Insert mode closes the gap. Overtype leaves a blank so the rest of the line keeps its
    // columns, except at the last character, which is dropped.
    if (g.insert == -1) {
      if (e.CurCol <= len) line.erase(size_t(e.CurCol - 1), 1);
      if (g.wrap) PullUp(e.CurLine);
    } else if (e.CurCol == len) {
      line.pop_back();
    } else if (e.CurCol < len) {
      line[size_t(e.CurCol - 1)] = ' ';
    }
    g.line_modified = true;
    if (e.CurCol < e.FirstCol) {
      e.FirstCol = int16_t(e.FirstCol - 1);
      g.redraw_all = true;
    } else if (!g.redraw_all) {
      DrawCursorRow();
    }
  } else if (e.CurLine > 1) {
    std::string& prev = Line(e.CurLine - 1);
    // The gap and the new column are taken before prev grows. After "end." the gap is 2 and the
    // cursor goes to column 7, where the joined text begins.
    int gap = FNEndChar(prev);
    e.CurCol = int16_t(int(prev.size()) + gap + 1);
    prev += basic::Space(gap) + Line(e.CurLine);
    e.FirstCol = std::max<int16_t>(e.FirstCol, int16_t(e.CurCol - e.Cols + 1));
    DeleteLine(e.CurLine);
    e.CurLine = int16_t(e.CurLine - 1);
    KeepInView();
    g.redraw_all = true;
    // Runs after the cursor is on the joined line, so that WrapFrom can carry it down again if the
    // join made the line too long.
    if (g.wrap) WrapFrom(e.CurLine);
  }
}

void Enter() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  if (e.CurLine >= g.upper) return;
  std::string& line = Line(e.CurLine);
  int indent = routines::LeadingBlanks(line) + 1;
  // In overtype, or when the text already reaches the last line of the array, Enter splits nothing
  // and just moves the cursor.
  if (g.insert == -1 && e.LastLine < g.upper) {
    std::string rest = e.CurCol <= int(line.size()) ? line.substr(size_t(e.CurCol - 1)) : "";
    std::string head = line.substr(0, size_t(std::min<int>(e.CurCol - 1, int(line.size()))));
    // The tail gets the line's own indentation. With four leading blanks and the cursor in column
    // 3 the tail still has two of them, so min(5, 3) - 1 = 2 are added and it has four again.
    std::string text = basic::Space(std::min<int>(indent, e.CurCol) - 1) + basic::RTrim(rest);
    line = basic::RTrim(head);
    InsertLine(e.CurLine + 1, text);
    e.Edited = -1;
  }
  // Line is called again because the insertion may have moved the strings. On an empty line
  // without indentation the cursor keeps its column.
  if (!(indent == 1 && Line(e.CurLine).empty())) e.CurCol = int16_t(indent);
  e.CurLine = int16_t(std::min(e.CurLine + 1, g.upper));
  KeepInView();
  g.redraw_all = true;
}

void Tab() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  int t = e.TabSize;
  // A tab wider than a line has no stop left: the cursor stays in the line.
  int new_col = std::max(1, std::min(((e.CurCol + t - 1) / t) * t + 1, kMaxCol - t));
  if (g.wrap && new_col > e.WrapCol) return;
  std::string& line = Line(e.CurLine);
  // Blanks go in only in front of existing text; elsewhere the cursor just moves, and TypeChar
  // fills the gap if something is typed. The last test matters near the right limit, where new_col
  // can lie left of the cursor and the count would be negative.
  if (g.insert == -1 && e.CurCol < int(line.size()) && new_col > e.CurCol) {
    line.insert(size_t(e.CurCol - 1), size_t(new_col - e.CurCol), ' ');
    g.line_modified = true;
    e.Edited = -1;
    if (g.wrap) WrapFrom(e.CurLine);
  }
  e.CurCol = int16_t(new_col);
  if (e.CurCol >= e.FirstCol + e.Cols) {
    e.FirstCol = int16_t(e.FirstCol + t);
    KeepInView();
    g.redraw_all = true;
  } else if (!g.redraw_all) {
    DrawCursorRow();
  }
}

void ShiftTab() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  int t = e.TabSize;
  // The stop before the cursor: with t 8, column 10 goes to 9 and column 9 goes to 1. In insert
  // mode the characters between are removed, whether blanks or text.
  int new_col = e.CurCol <= 1 ? 1 : ((e.CurCol - 2) / t) * t + 1;
  std::string& line = Line(e.CurLine);
  if (g.insert == -1 && e.CurCol <= int(line.size()) && new_col < e.CurCol) {
    line.erase(size_t(new_col - 1), size_t(e.CurCol - new_col));
    g.line_modified = true;
    e.Edited = -1;
    if (g.wrap) PullUp(e.CurLine);
  }
  e.CurCol = int16_t(new_col);
  if (e.FirstCol > e.CurCol) {
    e.FirstCol = e.CurCol;
    g.redraw_all = true;
  } else if (!g.redraw_all) {
    DrawCursorRow();
  }
}

// Inverts the cursor's row by XOR and does not undo it; CtrlY asks for a full repaint, which wipes
// the flash away.
void FlashCursorRow() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  int cell = CellHeight();
  int y = (e.TopRow - e.FirstLine + e.CurLine - 1) * cell;
  int x = (e.LeftCol - 1) * 8;
  routines::FillRectG(int16_t(x), int16_t(y), int16_t(x + e.Cols * 8 - 1), int16_t(y + cell - 1),
                      int16_t(routines::kOpXor | g.flash_color));
}

void CtrlY() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  if (e.CurLine > e.LastLine) return;
  FlashCursorRow();
  DeleteLine(e.CurLine);
  // Keeps the flash visible for a moment before the repaint.
  routines::TickWait(1);
  g.redraw_all = true;
  e.Edited = -1;
}

void CtrlN() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // When the array is full, InsertLine has set LowMem and nothing has changed, so there is nothing
  // to repaint or mark as edited.
  if (!InsertLine(e.CurLine, "")) return;
  g.redraw_all = true;
  e.Edited = -1;
}

void OrdinaryKey(unsigned char c, int16_t& action) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // After Ctrl+P the limit is 0, so every code passes here, and even Esc or Enter is put in the
  // text.
  if (c >= g.low_code) {
    TypeChar(char(c));
    return;
  }
  switch (c) {
    case 8: Backspace(); break;
    case 13: Enter(); break;
    case 9: Tab(); break;
    case 27:
      // Esc closes the editor only in the modal form. A polled caller learns of it through ExitKey
      // and decides for itself.
      if (action == 0) {
        g.row_buf.clear();
        g.clip.clear();
        action = -1;   // ends the modal loop; given back as 0
      } else {
        e.ExitKey = -1;
      }
      break;
    case 25: CtrlY(); break;
    case 14: CtrlN(); break;
    case 16:
      g.low_code = 0;
      g.line_modified = true;
      break;
    default: e.ExitKey = -1; break;
  }
}

// Auto-repeat: the same arrow already waiting is taken now as a second step.
int Steps(int scan) {
  // PeekKey shows an extended key as its negative scan code. One waiting repeat at most is taken
  // from the queue, so the cursor keeps up without running on.
  if (routines::PeekKey() == -scan) {
    (void)basic::Inkey();
    return 2;
  }
  return 1;
}

void WordLeft() {
  NoteEditInfo& e = *g_info;
  for (;;) {
    // Normally the search starts left of the cursor; after stepping up a line it starts on that
    // line's last character, which has not been passed yet.
    bool from_end = false;
    if (e.CurCol <= 1 && e.CurLine > 1) {
      e.CurLine = int16_t(e.CurLine - 1);
      e.CurCol = int16_t(std::max(Len(e.CurLine), 1));
      from_end = true;
    }
    const std::string& s = Line(e.CurLine);
    int c = from_end ? e.CurCol : e.CurCol - 1;
    c = std::clamp(c, 1, kMaxLine);
    while (c > 1 && IsDelim(s, c)) --c;
    while (c > 1 && !IsDelim(s, c - 1)) --c;
    e.CurCol = int16_t(c);
    if (!(IsDelim(s, c) && e.CurLine > 1)) break;
  }
  KeepInView();
}

void WordRight() {
  NoteEditInfo& e = *g_info;
  for (;;) {
    const std::string& s = Line(e.CurLine);
    int len = int(s.size());
    int c = std::max<int>(e.CurCol, 1);
    while (c <= len && !IsDelim(s, c)) ++c;
    while (c <= len && IsDelim(s, c)) ++c;
    // Past the end the cursor goes to the next line. A word starting in column 1 ends the search
    // there; otherwise the loop goes round to skip blanks and empty lines. On the last line it
    // stops just after the text.
    if (c > len && e.CurLine < e.LastLine) {
      e.CurLine = int16_t(e.CurLine + 1);
      e.CurCol = 1;
      if (IsDelim(Line(e.CurLine), 1)) continue;
      break;
    }
    e.CurCol = int16_t(std::min(c, kMaxLine));
    break;
  }
  KeepInView();
}

void Del() {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  std::string& line = Line(e.CurLine);
  if (e.CurCol > int(line.size())) {
    // Blanks up to the cursor make the next line's text start in the cursor's column: "abc" with
    // the cursor in column 6 gets two.
    line.append(size_t(e.CurCol - 1 - int(line.size())), ' ');
    if (e.CurLine < g.upper) {
      // Copied before the line it comes from is deleted; its indentation is dropped.
      std::string joined = basic::LTrim(Line(e.CurLine + 1));
      Line(e.CurLine) += joined;
      DeleteLine(e.CurLine + 1);
    }
    g.redraw_all = true;
    if (g.wrap) WrapFrom(e.CurLine);
  } else {
    line.erase(size_t(e.CurCol - 1), 1);
    DrawCursorRow();
  }
  if (g.wrap) PullUp(e.CurLine);
  e.Edited = -1;
  g.line_modified = true;
}

void ExtendedKey(int scan) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  switch (scan) {
    case kScanUp:
      e.CurLine = int16_t(e.CurLine - Steps(scan));
      ScrollVertical();
      break;
    case kScanDown:
      e.CurLine = int16_t(e.CurLine + Steps(scan));
      ScrollVertical();
      break;
    case kScanLeft:
      if (e.CurCol > 1) {
        e.CurCol = int16_t(e.CurCol - Steps(scan));
        // Two steps from column 2 give 0, which ScrollHorizontal brings back to 1.
        ScrollHorizontal();
      } else if (e.CurLine > 1 && g.wrap) {
        e.CurCol = e.WrapCol;
        e.FirstCol = int16_t(std::max(e.WrapCol - e.Cols + 1, 1));
        e.CurLine = int16_t(e.CurLine - 1);
        KeepInView();
        g.redraw_all = true;
      }
      break;
    case kScanRight:
      if (e.CurCol < kMaxLine) {
        e.CurCol = int16_t(e.CurCol + Steps(scan));
        // With wrapping on, the wrap column is the right edge: the cursor goes on to column 1 of
        // the next line, as Left goes back to the wrap column of the line above.
        if (g.wrap && e.CurCol > e.WrapCol) {
          e.CurCol = 1;
          e.FirstCol = 1;
          e.CurLine = int16_t(std::min(e.CurLine + 1, std::max(g.upper, 1)));
          KeepInView();
          g.redraw_all = true;
        } else {
          ScrollHorizontal();
        }
      }
      break;
    case kScanCtrlLeft: WordLeft(); break;
    case kScanCtrlRight: WordRight(); break;
    case kScanHome: {
      int16_t home = int16_t(routines::LeadingBlanks(Line(e.CurLine)) + 1);
      // Home goes to the first character that is not blank, and when already there to column 1, so
      // repeated presses switch between the two.
      e.CurCol = e.CurCol == home ? int16_t(1) : home;
      KeepInView();
      break;
    }
    case kScanEnd: {
      const std::string& s = Line(e.CurLine);
      // Leaves the gap the next word needs: after "Done." the cursor lands in column 5 + 2 + 1 =
      // 8.
      e.CurCol = int16_t(std::min(int(s.size()) + FNEndChar(s) + 1, kMaxLine));
      KeepInView();
      break;
    }
    case kScanCtrlHome: e.CurLine = e.FirstLine; break;
    case kScanCtrlEnd:
      e.CurLine = int16_t(std::min(e.FirstLine + e.Rows - 1, std::max(g.upper, 1)));
      break;
    case kScanPgUp:
      if (e.FirstLine > 1) {
        // Near the top the page is shorter: FirstLine 5 with Rows 10 moves by 4. The cursor moves
        // by the same amount and keeps its screen row.
        int d = e.FirstLine - std::max(1, e.FirstLine - e.Rows);
        e.FirstLine = int16_t(e.FirstLine - d);
        e.CurLine = int16_t(std::max(e.CurLine - d, 1));
        g.redraw_all = true;
      }
      break;
    case kScanPgDn:
      // A full step is taken only if the new window still lies within the array. Otherwise the
      // window goes to the last page, 91 to 100 for Upper 100 and Rows 10, and the cursor keeps
      // its row.
      if (e.FirstLine <= g.upper - 2 * e.Rows) {
        e.FirstLine = int16_t(e.FirstLine + e.Rows);
        e.CurLine = int16_t(e.CurLine + e.Rows);
      } else {
        int row = e.CurLine - e.FirstLine;
        e.FirstLine = int16_t(std::max(g.upper - e.Rows + 1, 1));
        e.CurLine = int16_t(std::clamp(e.FirstLine + row, 1, std::max(g.upper, 1)));
      }
      g.redraw_all = true;
      break;
    case kScanCtrlPgUp:
      e.CurLine = e.CurCol = e.FirstLine = e.FirstCol = 1;
      g.redraw_all = true;
      break;
    case kScanCtrlPgDn:
      if (e.FirstLine <= g.upper - e.Rows && e.LastLine > 0) {
        e.CurLine = e.LastLine;
        e.CurCol = int16_t(std::min(Len(e.CurLine) + 1, kMaxLine));
        if (e.CurLine < e.FirstLine || e.CurLine >= e.FirstLine + e.Rows) {
          e.FirstLine = int16_t(std::max(e.CurLine - e.Rows + 1, 1));
          g.redraw_all = true;
        }
        if (e.CurCol < e.FirstCol || e.CurCol >= e.FirstCol + e.Cols) {
          e.FirstCol = int16_t(std::max(e.CurCol - e.Cols + 1, 1));
          g.redraw_all = true;
        }
      }
      break;
    case kScanIns:
      if (routines::ShiftIsDown()) {
        if (!g.clip.empty() && InsertLine(e.CurLine, g.clip)) {
          g.redraw_all = true;
          e.Edited = -1;
        }
      } else {
        // The modes are -1 and 1, so a change of sign switches them. The block was taken off
        // before the key, so the new height applies when it is next drawn.
        g.insert = int16_t(-g.insert);
        ResetCursorHeight();
      }
      break;
    case kScanDel: Del(); break;
    case kScanShiftTab: ShiftTab(); break;
    default: e.ExitKey = -1; break;
  }
}

// Steps 2 to 6 of a poll: the key, the low-memory check, the trim of a line
// left behind, the redraw and the text cursor.
void HandleKey(std::string& key, int16_t& action) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  e.ExitKey = 0;
  g.key_line = e.CurLine;
  if (!key.empty()) {
    // Keys may scroll video memory or repaint rows, so the block comes off first, while the saved
    // place still matches the screen.
    RemoveCursor();
    // INKEY$ gives one byte for an ordinary key and a zero byte plus scan code for an extended
    // one. Other strings are handed back through ExitKey.
    if (key.size() == 1) {
      OrdinaryKey(static_cast<unsigned char>(key[0]), action);
      if (basic::FreString() < kLowStringSpace) {
        basic::BeepStmt();
        e.LowMem = 1;
      }
    } else if (key[0] == '\0') {
      ExtendedKey(static_cast<unsigned char>(key[1]));
    } else {
      e.ExitKey = -1;
    }
  }
  if (e.CurLine != g.key_line && g.line_modified) {
    std::string& left = Line(g.key_line);
    left = routines::TrimRightBlank(left);
    g.line_modified = false;
  }
  if (g.redraw_all) {
    // Needed here as well: without a key the block drawn by BlinkStep may still be on the screen
    // when a set-up asks for the repaint.
    RemoveCursor();
    // ShowEditLines draws from the text cursor, so that is put at the window's corner first and
    // moved to the editing position afterwards.
    Locate(e.TopRow, e.LeftCol);
    ShowEditLines(*g_lines, e.FirstLine, e.Rows, e.FirstCol, e.Cols, e.Colors);
    g.redraw_all = false;
  }
  Locate(e.TopRow - e.FirstLine + e.CurLine, e.LeftCol - e.FirstCol + e.CurCol);
}

// Step 7: the next key and the left button.
bool ReadInput(std::string& key) {
  Editor& g = *g_editor;
  NoteEditInfo& e = *g_info;
  // The key is only fetched here. It goes back in KeyStr and is carried out by the next pass or
  // the caller's next poll.
  key = basic::Inkey();
  int16_t status = 0, count = 0, x = 0, y = 0;
  routines::MouseButtonPresses(1, status, count, x, y);
  e.Presses = count;
  int cell = CellHeight();
  if (count > 0 || (status & 1)) {
    // A button held down since an earlier poll has no new press to report, so the present position
    // is read instead; MRow and MCol thus follow a drag.
    if (count == 0) {
      int16_t b = 0;
      routines::MouseState(x, y, b);
    }
    // Pixels to cells counted from 1: y 35 with 16-pixel cells is row 3, x 20 is column 3.
    e.MRow = int16_t(std::max<int>(y, 0) / cell + 1);
    e.MCol = int16_t(std::max<int>(x, 0) / 8 + 1);
  }
  if (count > 0 && e.MRow >= e.TopRow && e.MRow < e.TopRow + e.Rows && e.MCol >= e.LeftCol &&
      e.MCol < e.LeftCol + e.Cols) {
    RemoveCursor();
    // A click moves the cursor, a drag does not, as count must be above 0. Clicks below the last
    // array line go to that line.
    e.CurLine = int16_t(std::min(e.MRow - e.TopRow + e.FirstLine, std::max(g.upper, 1)));
    e.CurCol = int16_t(e.MCol - e.LeftCol + e.FirstCol);
    Locate(e.TopRow - e.FirstLine + e.CurLine, e.LeftCol - e.FirstCol + e.CurCol);
  }
  return !key.empty() || count > 0;
}

}  // namespace

std::array<uint8_t, kNoteEditInfoBytes> PackNoteEditInfo(const NoteEditInfo& i) {
  // The order of the words is the record's layout and must match UnpackNoteEditInfo: 0 to 11 the
  // first fields, 12 to 19 Reserved2, 20 to 27 the rest, each two bytes.
  std::array<int16_t, 28> w{i.Rows,   i.Cols,     i.WrapCol,  i.TabSize, i.Colors,   i.Reserved1,
                            i.LeftCol, i.FirstCol, i.CurCol,  i.TopRow,  i.FirstLine, i.CurLine};
  for (size_t k = 0; k < 8; ++k) w[12 + k] = i.Reserved2[k];
  int16_t tail[8] = {i.Presses, i.MRow, i.MCol, i.ExitKey, i.Insert, i.Edited, i.LastLine, i.LowMem};
  for (size_t k = 0; k < 8; ++k) w[20 + k] = tail[k];
  std::array<uint8_t, kNoteEditInfoBytes> out{};
  for (size_t k = 0; k < 28; ++k) routines::PutWord(&out[2 * k], w[k]);
  return out;
}

NoteEditInfo UnpackNoteEditInfo(const std::array<uint8_t, kNoteEditInfoBytes>& b) {
  auto w = [&](size_t k) { return routines::GetWord(&b[2 * k]); };
  NoteEditInfo i;
  // Pointers to the fields in the order PackNoteEditInfo writes them; a field moved in one
  // function must be moved in the other.
  int16_t* head[12] = {&i.Rows,   &i.Cols,     &i.WrapCol, &i.TabSize, &i.Colors,    &i.Reserved1,
                       &i.LeftCol, &i.FirstCol, &i.CurCol,  &i.TopRow,  &i.FirstLine, &i.CurLine};
  for (size_t k = 0; k < 12; ++k) *head[k] = w(k);
  for (size_t k = 0; k < 8; ++k) i.Reserved2[k] = w(12 + k);
  int16_t* tail[8] = {&i.Presses, &i.MRow, &i.MCol, &i.ExitKey,
                      &i.Insert,  &i.Edited, &i.LastLine, &i.LowMem};
  for (size_t k = 0; k < 8; ++k) *tail[k] = w(20 + k);
  return i;
}

int FNEndChar(const std::string& line) {
  // The number of blanks to put after this line when text is joined to it: none after an empty
  // line or a blank, two after a sentence, one otherwise.
  if (line.empty() || IsBlank(line.back())) return 0;
  char c = line.back();
  return c == '.' || c == '!' || c == '?' ? 2 : 1;
}

void ShowEditLines(const StrArray& NoteLines, int16_t first_line, int16_t count, int16_t first_col,
                   int16_t width, int16_t colors) {
  int row, col;
  CursorPos(row, col);
  int cell = CellHeight();
  for (int i = 0; i < count; ++i) {
    int n = first_line + i;
    // Lines outside the array print as blanks. The reference keeps the temporary string alive to
    // the end of the pass.
    const std::string& s =
        n >= 1 && size_t(n) < NoteLines.size() ? NoteLines[size_t(n)] : std::string();
    routines::GraphicsPrintAtY(int16_t((row - 1 + i) * cell), int16_t(col), Slice(s, first_col, width),
                               colors);
  }
}

void BlinkEditCursor(int16_t X, int16_t Y, int16_t Height, int16_t& Shown, int16_t Rate,
                     int16_t ColorOp) {
  // Y is the bottom pixel row and the block grows upwards from it, 7 pixels wide, X to X + 6. The
  // blink phase is shared through g_editor.
  BlinkBlock(X, int16_t(Y - Height + 1), int16_t(X + 6), Y, ColorOp, Shown, Rate, g_editor->blink_phase);
}

void EditNotesG(StrArray& NoteLines, std::string& KeyStr, int16_t& Action, NoteEditInfo& NoteInfo) {
  Editor& g = *g_editor;
  // 0 runs until Esc, 1 opens for polling, 2 sets up again, 3 is a poll, 4 re-wraps at the cursor
  // and 5 closes. Other values return with nothing touched.
  if (Action < 0 || Action > 5) return;
  g_lines = &NoteLines;
  g_info = &NoteInfo;
  NoteEditInfo& e = NoteInfo;
  // The caller may have shrunk its array, or written a wrap column no set-up
  // would take, since the last call.
  g.upper = std::min(g.upper, NoteLines.empty() ? 0 : int(NoteLines.size()) - 1);
  if (g.wrap && Action >= 2) e.WrapCol = std::clamp<int16_t>(e.WrapCol, 10, 255);
  e.LowMem = 0;
  if (Action == 5) {
    RemoveCursor();
    g.row_buf.clear();
    g.clip.clear();
    // The next call with this value opens the editor afresh.
    Action = 1;
    return;
  }
  if (Action <= 1) Open();
  // Must come before SetUp, which may move the cursor and the text under the block.
  if (g.cursor_shown && (Action == 2 || Action == 4)) RemoveCursor();
  if (Action != 3) SetUp(Action);
  // The record is the caller's between polls: the cursor comes back to where
  // lines and columns exist, and the tab size to a step, before a key works.
  e.CurLine = int16_t(std::clamp<int>(e.CurLine, 1, std::max(g.upper, 1)));
  e.CurCol = int16_t(std::clamp<int>(e.CurCol, 1, kMaxLine));
  e.TabSize = std::max<int16_t>(e.TabSize, 1);
  // Remembered here because HandleKey changes Action when Esc ends the editor.
  const bool modal = Action == 0;
  for (;;) {
    if (Action != 2) BlinkStep();
    HandleKey(KeyStr, Action);
    if (Action == -1) {   // Esc ended the modal editor
      KeyStr.clear();
      Action = 0;
      break;
    }
    // A set-up call makes one pass, which handles a key passed in and paints the window. It then
    // drops the key and returns 3, so the caller's next call is an ordinary poll.
    if (Action == 1 || Action == 2 || Action == 4) {
      KeyStr.clear();
      Action = 3;
      break;
    }
    ReadInput(KeyStr);
    if (!modal) break;
  }
  e.Insert = g.insert;
}

}  // namespace formrt
