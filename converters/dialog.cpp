// DIALOG: the converters' text dialog engine. Lays out a box from the caller's
// line grammar, draws it with frame and shadow, runs the focus, keys and
// mouse over its controls, and gives back the chosen button and the answers.
// One dialog is open at a time: its layout, focus and saved screen are
// module state between the polled calls.
#include "converters/dialog.h"

#include <algorithm>

#include "basic/machine.h"
#include "converters/texttool.h"
#include "converters/textwidgets.h"
#include "platform/pc.h"
#include "routines/devices.h"

namespace converters {

namespace {

// Classify picks the kind from a line's first character: '<' button, '[' check box, '(' option,
// '{' field, '|' list, anything else static text. A second '|' line stays static, since there is
// one set of list variables.
enum Kind : int16_t { kStatic = 0, kButton = 1, kCheck = 2, kOption = 3, kField = 4, kList = 5 };

// Entries are indexed by line number. Entry 0 stands for the title and stays static, so looking it
// up when nothing has the focus is valid.
struct DialogLine {
  int16_t kind = kStatic;
  int16_t width = 0;      // text field width
  int16_t numeric = 0;    // the field takes numbers only
  int16_t row = 0, col = 0;   // cursor cell of the control
};

constexpr int16_t kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32, kShiftTab = -15;
constexpr int16_t kUp = -72, kDown = -80, kLeft = -75, kRight = -77;
constexpr int16_t kStartCode = 245;   // private: start working at the focus
constexpr uint8_t kShadowAttr = 8;
constexpr int16_t kPressedAttr = 15;

struct Tees {
  uint8_t left, h, right;
};
constexpr Tees kTees[] = {{195, 196, 180}, {204, 205, 185}, {198, 205, 181}, {199, 196, 182}};

// The open dialog.
std::vector<DialogLine> g_lines;
// PlaceControls enters the buttons first and in order, so g_hits[i - 1] belongs to button i;
// DrawButtonBrackets and PressButton rely on that. The code in each record is the line number.
std::vector<TextHitArea> g_hits;
// Taken after the first drawing, so fields are already fitted to their width and the list's answer
// is empty; that is what a cancel gives back.
std::vector<std::string> g_saved_answers;
std::vector<int16_t> g_under;
int g_top = 0, g_left = 0, g_bottom = 0, g_right = 0;
int g_buttons = 0, g_focus = 0, g_list_line = 0;
int g_list_rows = 0, g_list_cols = 1, g_list_width = 0, g_list_row = 0, g_list_col = 0;
int16_t g_list_current = 1, g_list_top = 1;
int16_t g_colour = 0x70, g_high = 0x7F;
bool g_has_controls = false;
CursorShape g_shape{6, 7};

int NumberPrefix(const std::string& s) {
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Items and lines count from 1, with element 0 set apart, so a vector of 6 holds 5 items and an
// empty one counts as 0.
int ListCount(const std::vector<std::string>& items) { return std::max<int>(int(items.size()) - 1, 0); }
int LineCount(const std::vector<std::string>& lines) { return std::max<int>(int(lines.size()) - 1, 0); }

bool Focusable(int i) {
  const DialogLine& d = g_lines[size_t(i)];
  // A field of no width has nothing to edit and would hand every key back at once.
  return d.kind != kStatic && !(d.kind == kField && d.width <= 0);
}

void PutText(int row, int col, const std::string& s, int16_t attr) {
  for (size_t i = 0; i < s.size(); ++i) TextPutCell(row, col + int(i), uint8_t(s[i]), attr);
}

// ---- Options ------------------------------------------------------------------

bool IsOption(int i) { return i >= 1 && i < int(g_lines.size()) && g_lines[size_t(i)].kind == kOption; }
// Neighbouring option lines form one group, and a line of another kind ends it. IsOption also
// checks the index, so the walk stops at either end of the dialog.
int GroupFirst(int i) {
  while (IsOption(i - 1)) --i;
  return i;
}
int GroupLast(int i) {
  while (IsOption(i + 1)) ++i;
  return i;
}
// Returns a line number, not a position in the group. A group with no mark counts as having its
// first option chosen, so callers get a valid line in either case.
int ChosenOption(const std::vector<std::string>& answers, int any_option) {
  for (int i = GroupFirst(any_option); i <= GroupLast(any_option); ++i)
    if (answers[size_t(i)] == std::string(1, kOptionMark)) return i;
  return GroupFirst(any_option);
}
// Marks one option and clears the rest of its group, in the answers and on the screen together, so
// at most one stays marked.
void Choose(std::vector<std::string>& answers, int chosen) {
  for (int i = GroupFirst(chosen); i <= GroupLast(chosen); ++i) {
    answers[size_t(i)] = i == chosen ? std::string(1, kOptionMark) : "";
    const DialogLine& d = g_lines[size_t(i)];
    TextPutCell(d.row, d.col, i == chosen ? uint8_t(kOptionMark) : uint8_t(' '), g_colour);
  }
}
int FirstOptionLine() {
  for (int i = 1; i < int(g_lines.size()); ++i)
    if (IsOption(i)) return i;
  return 0;
}

// ---- Drawing --------------------------------------------------------------------

int DefaultButton() { return g_focus >= 1 && g_focus <= g_buttons ? g_focus : 1; }

void DrawButtonBrackets() {
  // The bright brackets show what Enter would press: the focused button, or button 1 while the
  // focus is on another control.
  int def = DefaultButton();
  for (int i = 1; i <= g_buttons; ++i) {
    const DialogLine& d = g_lines[size_t(i)];
    const TextHitArea& a = g_hits[size_t(i - 1)];
    int16_t attr = i == def ? g_high : g_colour;
    TextPutCell(d.row, a.col1, '<', attr);
    TextPutCell(d.row, a.col2, '>', attr);
  }
}

void DrawList(const std::vector<std::string>& items, int16_t high) {
  if (!g_list_line) return;
  TextListDraw(items, 1, g_list_current, g_list_top, ListCount(items), g_colour, high, g_list_rows, g_list_cols, 2,
               g_list_row, g_list_col);
}

void DrawAnswers(std::vector<std::string>& answers) {
  for (int i = g_buttons + 1; i < int(g_lines.size()); ++i) {
    const DialogLine& d = g_lines[size_t(i)];
    std::string& a = answers[size_t(i)];
    switch (d.kind) {
      case kCheck:
        TextPutCell(d.row, d.col, a.empty() ? uint8_t(' ') : uint8_t(a[0]), g_colour);
        break;
      case kOption:
        TextPutCell(d.row, d.col, a.empty() ? uint8_t(' ') : uint8_t(a[0]), g_colour);
        break;
      case kField:
        // The caller's answer is cut or padded with blanks to exactly the field's width, so
        // drawing it also overwrites whatever the field showed before.
        a.resize(size_t(std::max<int>(d.width, 0)), ' ');
        PutText(d.row, d.col, a, g_colour);
        break;
      case kList:
        // The list has no answer until WorkInControl stores the current item.
        a.clear();
        break;
      default:
        break;
    }
  }
}

// ---- Set-up ---------------------------------------------------------------------

void Classify(std::vector<std::string>& lines) {
  int n = LineCount(lines);
  g_lines.assign(size_t(n) + 1, DialogLine{});
  g_buttons = 0;
  g_list_line = 0;
  g_list_rows = 0;
  g_list_cols = 1;
  for (int i = 1; i <= n; ++i) {
    std::string& s = lines[size_t(i)];
    DialogLine& d = g_lines[size_t(i)];
    char c = s.empty() ? '\0' : s[0];
    if (c == '<') {
      d.kind = kButton;
      if (i == g_buttons + 1) g_buttons = i;
    } else if (c == '[') {
      d.kind = kCheck;
    } else if (c == '(') {
      d.kind = kOption;
    } else if (c == '{') {
      d.kind = kField;
      size_t close = s.find('}');
      // The size between the braces has one to three characters: "{20}" is a field 20 wide, and
      // with three characters the first only marks it numeric, so "{#20}" is a numeric field 20
      // wide. Without such a size the width stays 0.
      if (close >= 2 && close <= 4) {
        std::string inner = s.substr(1, close - 1);
        if (inner.size() == 3) {
          d.numeric = 1;
          d.width = int16_t(NumberPrefix(inner.substr(1)));
        } else {
          d.width = int16_t(NumberPrefix(inner));
        }
        // The size is cut from the caller's own line, leaving the caption. To open a dialog from
        // the same vector again, the caller must put the size back.
        s = s.substr(close + 1);
      }
    } else if (c == '|' && !g_list_line) {
      d.kind = kList;
      g_list_line = i;
      size_t close = s.find('|', 1);
      if (close >= 2 && close <= 4) {
        std::string inner = s.substr(1, close - 1);
        if (inner.size() == 3) {
          // Three characters give columns and then rows: "|215|" is 2 columns of 15 rows. A first
          // character that is 0 or no digit means one column.
          g_list_cols = std::max(inner[0] - '0', 1);
          if (inner[0] < '0' || inner[0] > '9') g_list_cols = 1;
          g_list_rows = NumberPrefix(inner.substr(1));
        } else {
          g_list_rows = NumberPrefix(inner);
        }
        s = s.substr(close + 1);
      }
    }
  }
}

void Layout(const std::vector<std::string>& lines, const std::vector<std::string>& items, int16_t top_row) {
  int n = LineCount(lines);
  // The four fixed rows are the top frame, the dividing line, the button row and the bottom frame.
  // A field adds four more: its caption and a three-row frame.
  int h = 4, w = 0, longest = 0, captions = 0;
  bool others = false;
  for (int i = 1; i <= n; ++i) {
    const DialogLine& d = g_lines[size_t(i)];
    const std::string& s = lines[size_t(i)];
    if (d.kind == kButton && i <= g_buttons) {
      captions += int(s.size()) + 2;
      continue;
    }
    if (d.kind == kField) {
      h += 4;
      w = std::max(w, d.width + 4);
    } else if (d.kind != kList) {
      h += 1;
    }
    if (d.kind != kList) {
      longest = std::max(longest, int(s.size()));
      others = true;
    }
  }
  int item_len = items.size() > 1 ? int(items[1].size()) : 0;
  // The first item's length stands for them all, so items should be of equal length. Two columns
  // of 12 take 12 * 2 + 2 = 26 cells, with 2 blanks between columns.
  g_list_width = g_list_line ? item_len * g_list_cols + 2 * (g_list_cols - 1) : 0;
  if (g_list_line) {
    // Eight rows go to the frames, the list's caption and the button area. The minimum of 9 leaves
    // at least one row for items.
    h = std::max(h, g_list_rows + 8);
    h = std::max(h, 9);
  }
  w = std::max(w, longest + 6);
  // With nothing but buttons beside the list, the text margin added just above is taken off again.
  if (!others && g_list_line) w -= 6;
  w = g_list_width + w + (g_list_line ? 4 : 0);
  w = std::max(w, captions);
  if (top_row) {
    // A nonzero top_row is only a switch: the box then starts on the cursor's row. The BIOS counts
    // rows from 0 and this code from 1, hence the added 1.
    pc::Regs r;
    r.ah = 0x03;
    pc::Int(0x10, r);
    g_top = r.dh + 1;
  } else {
    // Centres the box on 25 rows and 80 columns: a height of 10 gives rows 8 to 17.
    g_top = 13 - h / 2;
  }
  g_left = 41 - w / 2;
  g_bottom = g_top + h - 1;
  g_right = g_left + w - 1;
  // The list fills whatever height the other controls made, so it can show more rows than its line
  // asked for. Without a list the value is not used.
  g_list_rows = h - 8;
}

void DrawBox(const std::string& title, int16_t style, bool shadow) {
  int16_t t = int16_t(g_top), l = int16_t(g_left), b = int16_t(g_bottom), r = int16_t(g_right);
  TextClearBox(t, l, b, r, g_colour);
  if (shadow) {
    // The shadow lies one row below and two columns right of the box. SetUp's saved rectangle
    // includes both; a wider shadow would need a wider rectangle there and in Close.
    TextColorBox(int16_t(b + 1), int16_t(l + 3), int16_t(b + 1), int16_t(r + 1), kShadowAttr);
    TextColorBox(int16_t(t + 1), int16_t(r + 1), int16_t(b + 1), int16_t(r + 2), kShadowAttr);
  }
  TextFrame(t, l, b, r, style, g_colour);
  PutText(g_top, 41 - int(title.size()) / 2, title, g_colour);
  // Styles 1 to 4 take the junctions that match their frame; any other style is itself the
  // character drawn along the dividing line.
  Tees tee = style >= 1 && style <= 4 ? kTees[style - 1] : Tees{uint8_t(style), uint8_t(style), uint8_t(style)};
  TextPutCell(g_bottom - 2, g_left, tee.left, g_colour);
  for (int c = g_left + 1; c < g_right; ++c) TextPutCell(g_bottom - 2, c, tee.h, g_colour);
  TextPutCell(g_bottom - 2, g_right, tee.right, g_colour);
}

void PlaceControls(const std::vector<std::string>& lines) {
  int n = LineCount(lines);
  g_hits.clear();
  // Buttons on the row above the bottom frame.
  int total = 0;
  for (int i = 1; i <= g_buttons; ++i) total += int(lines[size_t(i)].size());
  // Shares the free cells among the gaps: a box 40 wide with two buttons of 8 gives (40 - 16) / 3
  // = 8 blanks.
  int spacing = (g_right - g_left - total + 1) / (g_buttons + 1);
  int col = g_left + 1;
  for (int i = 1; i <= g_buttons; ++i) {
    // The column already starts one cell inside the frame, so a lone button gives up one blank to
    // sit in the middle.
    int blanks = (i == 1 && g_buttons == 1) ? spacing - 1 : spacing;
    col += std::max(blanks, 0);
    const std::string& s = lines[size_t(i)];
    PutText(g_bottom - 1, col, s, g_colour);
    g_lines[size_t(i)].row = int16_t(g_bottom - 1);
    g_lines[size_t(i)].col = int16_t(col + 2);
    g_hits.push_back({int16_t(g_bottom - 1), int16_t(col), int16_t(g_bottom - 1), int16_t(col + int(s.size()) - 1),
                      int16_t(i)});
    col += int(s.size());
  }
  // Half the width the list takes. Fields and static text move left by this much, which centres
  // them in the part of the box beside the list.
  int l2 = g_list_line ? (g_list_width + 4) / 2 : 0;
  int r = 1;
  for (int i = g_buttons + 1; i <= n; ++i) {
    DialogLine& d = g_lines[size_t(i)];
    const std::string& s = lines[size_t(i)];
    int row = g_top + r;
    switch (d.kind) {
      case kCheck:
      case kOption:
        PutText(row, g_left + 3, s, g_colour);
        d.row = int16_t(row);
        d.col = int16_t(g_left + 4);
        g_hits.push_back({int16_t(row), int16_t(g_left + 3), int16_t(row), int16_t(g_left + 2 + int(s.size())),
                          int16_t(i)});
        r += 1;
        break;
      case kField: {
        int w = d.width;
        // The frame stands one cell outside the text on each side: width 20 without a list puts it
        // at columns 30 and 51, with the field in 31 to 50.
        int frame_left = 40 - w / 2 - l2;
        PutText(row, frame_left, s, g_colour);
        TextFrame(int16_t(row + 1), int16_t(frame_left), int16_t(row + 3), int16_t(w - w / 2 - l2 + 41), 1, g_colour);
        d.row = int16_t(row + 2);
        d.col = int16_t(41 - w / 2 - l2);
        if (w > 0)
          g_hits.push_back({d.row, d.col, d.row, int16_t(d.col + w - 1), int16_t(i)});
        r += 4;
        break;
      }
      case kList:
        g_list_row = g_top + 4;
        g_list_col = g_right - g_list_width - 1;
        PutText(g_top + 2, g_list_col - 1, s, g_colour);
        TextFrame(int16_t(g_top + 3), int16_t(g_list_col - 1), int16_t(g_bottom - 3),
                  int16_t(g_list_col + g_list_width), 1, g_colour);
        d.row = int16_t(g_list_row);
        d.col = int16_t(g_list_col);
        g_hits.push_back({int16_t(g_list_row), int16_t(g_list_col), int16_t(g_list_row + g_list_rows - 1),
                          int16_t(g_list_col + g_list_width - 1), int16_t(i)});
        break;
      default: {
        std::string shown = s == " " ? "" : s;
        d.row = int16_t(row);
        d.col = int16_t(41 - int(shown.size()) / 2 - l2);
        PutText(d.row, d.col, shown, g_colour);
        r += 1;
        break;
      }
    }
  }
}

void SetUp(std::vector<std::string>& lines, std::vector<std::string>& answers, std::vector<std::string>& items,
           int16_t top_row, int16_t& style, int16_t colour) {
  if (lines.empty()) lines.push_back("");
  Classify(lines);
  if (answers.size() < lines.size()) answers.resize(lines.size());
  g_colour = int16_t(colour & 0xFF);
  // The highlight keeps the background and takes foreground 15, or 0 if the text already has 15:
  // 0x70 gives 0x7F, 0x1F gives 0x10.
  g_high = int16_t((g_colour & 0xF0) | ((g_colour & 0x0F) == 15 ? 0 : 15));
  // The shadow must be decided before the remainder is taken: 12 means frame style 2 with a
  // shadow. The caller's variable keeps the reduced value, so it must be set again before another
  // start.
  bool shadow = style > 4;
  style = int16_t(style % 10);
  Layout(lines, items, top_row);
  int16_t t = int16_t(g_top), l = int16_t(g_left), b = int16_t(g_bottom + 1), r = int16_t(g_right + 2);
  // The screen has to be saved before DrawBox paints over it. The cell count is read as unsigned.
  g_under.assign(size_t(uint16_t(BoxCellCount(t, l, b, r))), 0);
  TextSaveBox(t, l, b, r, g_under);
  DrawBox(lines[0], style, shadow);
  PlaceControls(lines);
  g_list_current = 1;
  g_list_top = 1;
  DrawAnswers(answers);
  DrawList(items, g_colour);
  g_saved_answers = answers;
  g_has_controls = LineCount(lines) > g_buttons;
  // The focus starts on the first usable control after the buttons, else on button 1. It is 0 when
  // there is nothing to focus.
  g_focus = 1;
  for (int i = g_buttons + 1; i < int(g_lines.size()); ++i)
    if (Focusable(i)) {
      g_focus = i;
      break;
    }
  if (g_buttons == 0 && !Focusable(g_focus)) g_focus = 0;
  DrawButtonBrackets();
  g_shape = GetCursorShape();
  routines::ShowCursor();
}

// ---- Focus ----------------------------------------------------------------------

// The focus order is the buttons, then the other controls in line order.
int Step(int from, int dir) {
  int n = int(g_lines.size()) - 1;
  if (n < 1) return from;
  int i = from;
  if (IsOption(i)) i = dir > 0 ? GroupLast(i) : GroupFirst(i);
  // At most one full round, so a dialog with nothing focusable returns the old focus and does not
  // loop for ever.
  for (int tries = 0; tries < n; ++tries) {
    i += dir;
    if (i > n) i = 1;
    if (i < 1) i = n;
    if (Focusable(i)) return i;
  }
  return from;
}

void MoveFocus(int to) {
  g_focus = to;
  DrawButtonBrackets();
}

// ---- Finishing ------------------------------------------------------------------

enum class Outcome { Going, Finished, Cancelled };

// Holds references to the caller's variables for the length of one call. What must last between
// polled calls is in the module state.
struct Run {
  int16_t& choice;
  std::vector<std::string>& lines;
  std::vector<std::string>& answers;
  std::vector<std::string>& items;
  Outcome outcome = Outcome::Going;
};

bool IsCancelCaption(const std::string& s) {
  std::string up = s;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return up.find("CANCEL") != std::string::npos;
}

void Finish(Run& run, int button) {
  // Any button whose caption contains "cancel", in either case, ends the dialog as a cancel. The
  // range check matters because DefaultButton gives 1 even when there are no buttons.
  if (button >= 1 && button <= g_buttons && IsCancelCaption(run.lines[size_t(button)])) {
    run.choice = kDlgCancelled;
    run.outcome = Outcome::Cancelled;
    return;
  }
  run.choice = int16_t(button);
  run.outcome = Outcome::Finished;
}

void Cancel(Run& run) {
  run.choice = kDlgCancelled;
  run.outcome = Outcome::Cancelled;
}

void Close(Run& run) {
  // A polled caller must pass choice back unchanged with kDlgClose, because it alone decides
  // between keeping the answers and restoring the saved ones.
  if (run.choice == kDlgCancelled) {
    if (g_has_controls) run.answers = g_saved_answers;
  } else {
    int first = FirstOptionLine();
    if (first) {
      int chosen = ChosenOption(run.answers, first);
      for (int i = GroupFirst(first); i <= GroupLast(first); ++i)
        run.answers[size_t(i)] = " " + std::to_string(chosen - GroupFirst(first) + 1);
    }
  }
  TextRestoreBox(int16_t(g_top), int16_t(g_left), int16_t(g_bottom + 1), int16_t(g_right + 2), g_under);
  SetCursorShape(g_shape);
  routines::HideCursor();
}

// ---- Events ---------------------------------------------------------------------

void WaitRelease() {
  for (;;) {
    int16_t r = 0, c = 0, b = 0;
    MouseCell(r, c, b);
    if (!(b & 1)) return;
    routines::PeekKey();   // lets time pass; a key typed meanwhile stays for later
  }
}

void PressButton(Run& run, int button) {
  const TextHitArea& a = g_hits[size_t(button - 1)];
  // Rewrites the caption between the brackets character by character in the pressed colour until
  // the release. Finish then runs wherever the pointer has moved.
  for (int c = a.col1 + 1; c < a.col2; ++c) TextPutCell(a.row1, c, uint8_t(TextReadCell(a.row1, c)), kPressedAttr);
  WaitRelease();
  for (int c = a.col1 + 1; c < a.col2; ++c) TextPutCell(a.row1, c, uint8_t(TextReadCell(a.row1, c)), g_colour);
  Finish(run, button);
}

void Toggle(std::vector<std::string>& answers, int i) {
  std::string& a = answers[size_t(i)];
  a = a.empty() ? "X" : "";
  const DialogLine& d = g_lines[size_t(i)];
  TextPutCell(d.row, d.col, a.empty() ? uint8_t(' ') : uint8_t('X'), g_colour);
}

// The control whose hit record holds the cell; later records win, as in
// MouseClickedArea.
int LineAt(int row, int col) {
  for (size_t k = g_hits.size(); k-- > 0;) {
    const TextHitArea& a = g_hits[k];
    if (a.row1 <= row && row <= a.row2 && a.col1 <= col && col <= a.col2) return a.code;
  }
  return 0;
}

// A left press on the line's control.
void Click(Run& run, int line) {
  switch (g_lines[size_t(line)].kind) {
    case kButton:
      PressButton(run, line);
      break;
    case kCheck:
      // Waiting for the release keeps one press from toggling the box twice. Choosing an option
      // again changes nothing, so that case does not wait.
      WaitRelease();
      Toggle(run.answers, line);
      MoveFocus(line);
      break;
    case kOption:
      Choose(run.answers, line);
      MoveFocus(line);
      break;
    default:
      MoveFocus(line);
      break;
  }
}

void HandleKey(Run& run, int16_t k) {
  const DialogLine& d = g_lines[size_t(std::max(g_focus, 0))];
  switch (k) {
    case kTab:
      MoveFocus(Step(g_focus, 1));
      return;
    case kShiftTab:
      MoveFocus(Step(g_focus, -1));
      return;
    case kEnter:
      Finish(run, DefaultButton());
      return;
    case kEsc:
      Cancel(run);
      return;
    case kSpace:
      if (d.kind == kCheck)
        Toggle(run.answers, g_focus);
      else
        Finish(run, DefaultButton());
      return;
    default:
      break;
  }
  if (d.kind == kOption && g_focus > 0) {
    // Arrows change the choice and leave the focus alone. At either end of the group the choice
    // wraps round, and the new mark is drawn by Choose.
    int chosen = ChosenOption(run.answers, g_focus);
    int first = GroupFirst(g_focus), last = GroupLast(g_focus);
    if (k == kUp || k == kRight) Choose(run.answers, chosen == first ? last : chosen - 1);
    if (k == kLeft || k == kDown) Choose(run.answers, chosen == last ? first : chosen + 1);
  }
}

// Waits for the next key or left press and handles it.
void NextEvent(Run& run) {
  const bool mouse = routines::MouseFound() != 0;
  for (;;) {
    int16_t k = basic::InkeyCode(basic::Inkey());
    if (k) {
      // The start code does nothing itself; returning lets EnterFocus run at the current focus
      // without the user pressing a key.
      if (k != kStartCode) HandleKey(run, k);
      return;
    }
    if (!mouse) continue;
    int16_t r = 0, c = 0, button = 0, hit = 0;
    MouseClickedArea(g_hits, int16_t(g_hits.size()), r, c, button, hit);
    if (button == 1 && hit > 0) {
      Click(run, hit);
      return;
    }
  }
}

// A key a field or the list handed back that keeps the focus where it is.
bool StaysInControl(int16_t k) {
  // The negative range includes the four arrow keys, so an arrow handed back does not move the
  // focus. Tab, Enter, Esc and Shift-Tab fall outside it.
  return (k >= 32 && k <= 255) || k == 8 || (k >= -131 && k <= -59) || k == kKeyRightButton ||
         k == kKeyMiddleButton;
}

// Runs the field editor or the list until it hands back a key that leaves it.
void WorkInControl(Run& run, int line) {
  DialogLine& d = g_lines[size_t(line)];
  for (;;) {
    // Row and column are set afresh on each round, because after a press outside the control they
    // hold the mouse cell.
    int16_t k = 0, row = d.row, col = d.col;
    if (d.kind == kField) {
      std::string& a = run.answers[size_t(line)];
      a.resize(size_t(d.width), ' ');
      int16_t length = 0, cursor = d.col, zero = 0;
      TextLineEditor(a, length, k, d.numeric, zero, g_colour, g_colour, row, col, cursor);
    } else {
      int16_t count = int16_t(ListCount(run.items)), high = 15, rows = int16_t(g_list_rows);
      int16_t cols = int16_t(g_list_cols), gap = 2;
      TextListMenu(run.items, 1, g_list_current, g_list_top, count, k, g_colour, high, rows, cols, gap, row, col);
      if (g_list_current >= 1 && g_list_current <= count) run.answers[size_t(line)] = run.items[size_t(g_list_current)];
    }
    if (StaysInControl(k)) continue;
    switch (k) {
      case kEnter:
        Finish(run, DefaultButton());
        return;
      case kEsc:
        Cancel(run);
        return;
      case kKeyDoubleClick:
        run.choice = kDlgListDoubleClick;
        run.outcome = Outcome::Finished;
        return;
      case kShiftTab:
        // The key goes back to the buffer, so the next NextEvent moves the focus through
        // HandleKey. In a polled dialog that happens in the caller's next call.
        routines::KeysToBuffer(std::string(1, '\0') + char(0x0F));
        return;
      case kKeyLeftOutside: {
        int hit = LineAt(row, col);
        // A press on empty space or on this same control carries on the editing.
        if (hit == 0 || hit == line) continue;
        Click(run, hit);
        if (run.outcome != Outcome::Going) return;
        // Click has moved the focus; the start code makes the next round enter the new control at
        // once.
        routines::KeysToBuffer(std::string(1, char(kStartCode)));
        return;
      }
      default:
        // Any other key that leaves the control, Tab included, counts as Tab.
        routines::KeysToBuffer("\t");
        return;
    }
  }
}

// Puts the cursor on the focused control, or works in it.
void EnterFocus(Run& run) {
  if (g_focus <= 0 || run.outcome != Outcome::Going) return;
  const DialogLine& d = g_lines[size_t(g_focus)];
  switch (d.kind) {
    case kField:
    case kList:
      WorkInControl(run, g_focus);
      break;
    case kOption: {
      // The cursor goes to the chosen option, which need not be the line that holds the focus.
      const DialogLine& chosen = g_lines[size_t(ChosenOption(run.answers, g_focus))];
      SetCursorShape(MonitorCode == 1 || MonitorCode == 2 ? CursorShape{0, 13} : CursorShape{0, 7});
      PlaceCursor(chosen.row, chosen.col);
      break;
    }
    default:
      SetCursorShape(g_shape);
      PlaceCursor(d.row, d.col);
      break;
  }
}

void Redraw(std::vector<std::string>& lines, std::vector<std::string>& answers, std::vector<std::string>& items) {
  int count = ListCount(items);
  // The caller may have shortened the list since the last call, so a position past its end goes
  // back to 1.
  if (g_list_current > count) g_list_current = 1;
  if (g_list_top > count) g_list_top = 1;
  for (int i = g_buttons + 1; i < int(g_lines.size()); ++i)
    if (g_lines[size_t(i)].kind == kStatic) {
      const std::string& s = lines[size_t(i)];
      // Text is written at the place found at set-up and nothing is cleared first, so a
      // replacement should be as long as the old text.
      PutText(g_lines[size_t(i)].row, g_lines[size_t(i)].col, s == " " ? "" : s, g_colour);
    }
  DrawAnswers(answers);
  DrawList(items, 15);
}

}  // namespace

void TextDialog(int16_t& choice, std::vector<std::string>& lines, std::vector<std::string>& answers,
                std::vector<std::string>& list_items, int16_t& top_row, int16_t& style, int16_t& colour,
                int16_t& action) {
  TextMonitorType();
  if (answers.size() < lines.size()) answers.resize(lines.size());
  Run run{choice, lines, answers, list_items};
  if (action == kDlgClose) {
    Close(run);
    action = kDlgModal;
    return;
  }
  if (action == kDlgModal || action == kDlgStart) {
    SetUp(lines, answers, list_items, top_row, style, colour);
    run.choice = int16_t(DefaultButton());
    // Queued so that the first NextEvent returns at once and a field or list starts working
    // without a key press.
    routines::KeysToBuffer(std::string(1, char(kStartCode)));
  } else if (action == kDlgRedraw) {
    // A waiting key, such as the Tab WorkInControl queued, is taken out and put back after the
    // drawing. The start code is queued only if there was none.
    std::string pending = basic::Inkey();
    Redraw(lines, answers, list_items);
    routines::KeysToBuffer(pending.empty() ? std::string(1, char(kStartCode)) : pending);
  }
  bool modal = action == kDlgModal;
  // A modal dialog loops here until it is finished. A polled one handles a single event per call,
  // and NextEvent waits for that event.
  do {
    NextEvent(run);
    EnterFocus(run);
  } while (modal && run.outcome == Outcome::Going);
  if (run.outcome == Outcome::Going) {
    choice = int16_t(DefaultButton());
    action = kDlgPoll;
    return;
  }
  if (modal) {
    Close(run);
    action = kDlgModal;
  } else {
    // The box stays on the screen and the answers are not converted until the caller calls again
    // with kDlgClose.
    action = kDlgFinished;
  }
}

}  // namespace converters
