// GDIALOG: the designer's dialogs and message boxes. A dialog is an array of
// element records that DialogBoxG lays out, draws over the canvas in a framed
// box and runs, modally or one event per call; LineEditG edits its text
// boxes. MsgBoxG builds such an array for a message with one to three buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace designer {

// Element types.
constexpr int16_t kDlgUnused = 0;
constexpr int16_t kDlgCheckBox = 1;
constexpr int16_t kDlgOption = 2;
constexpr int16_t kDlgTextBox = 3;
constexpr int16_t kDlgListBox = 4;
constexpr int16_t kDlgLabel = 5;
constexpr int16_t kDlgButton = 6;
constexpr int16_t kDlgFrame = 7;
constexpr int16_t kDlgMultiLine = 8;

// A push button of this group puts every value back as it was when the
// dialog opened.
constexpr int16_t kDlgCancelGroup = 1000;

// Actions.
constexpr int16_t kDlgModal = 0;
constexpr int16_t kDlgOpen = 1;
constexpr int16_t kDlgRedraw = 2;
constexpr int16_t kDlgPoll = 3;
constexpr int16_t kDlgEnded = 4;
constexpr int16_t kDlgClose = 5;

// Choice when the dialog was cancelled.
constexpr int16_t kDlgCancelled = 27;

// The private key the engine queues to show the first focus.
constexpr int kFocusKey = 129;

// Where the screen under a dialog is kept.
constexpr uint16_t kDialogSaveSeg = 0xAA00;

constexpr size_t kDlgTextLen = 50;

struct DlgItem {
  int16_t Type = 0;
  int16_t Row = 0;      // text row in the dialog; pixel row of labels and buttons
  int16_t Col = 0;      // text column; pixel column of buttons
  std::string Text;     // 50 characters on disk; "<" + input code ends an edit's caption
  int16_t Wide = 0;
  int16_t High = 0;
  int16_t Group = 0;
  int16_t HotKey = 0;   // 0-based index of the hot-key character in Text
  int16_t ListSel = 0;
};

// One element, as the dialog tables give it (unset members 0).
DlgItem MakeDlgItem(int type, int row, int col, const std::string& text, int wide = 0, int high = 0,
                    int group = 0, int hot = 0);

constexpr size_t kDlgItemBytes = 66;
// Text is cut to 50 characters or padded with blanks.
std::array<uint8_t, kDlgItemBytes> PackDlgItem(const DlgItem& item);
DlgItem UnpackDlgItem(const std::array<uint8_t, kDlgItemBytes>& bytes);

// The number after "<" in a caption (0 when there is none).
int16_t InputCode(const std::string& text);

// Runs Dlg(0 to n) with the values Response(0 to n) and the items of the
// dialog's list box DlgList(1 to m). Choice: in, the default button (1); out,
// the push button that ended the dialog or 27. Icon 0 none, 1-4 DrawMsgIcon.
void DialogBoxG(int16_t& Choice, std::vector<DlgItem>& Dlg, std::vector<std::string>& Response,
                std::vector<std::string>& DlgList, int16_t& Icon, int16_t& Action);

// Edits Text in place at text column LeftCol of the text cursor's row; its
// length is the field's width. CursorCol counts from 1. MouseButtons 0 starts
// with the whole text selected; 1001 comes back after a click outside the
// field. HotKeys(1 to n) are the dialog's upper-case hot-key letters.
void LineEditG(std::string& Text, int16_t& LeftCol, std::string& ExitKey, int16_t& CursorCol,
               int16_t& InputCode, int16_t& MouseButtons, std::vector<int16_t>& HotKeys);

// State 1 raised, 0 pressed.
void DrawPushButton(int16_t X, int16_t Y, int16_t W, int16_t H, const std::string& Caption,
                    int16_t State, int16_t HotKey);

// The outline of X..X+W, Y..Y+H without its corner pixels; Style -1 solid.
void DrawCutBox(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t Style, int16_t Colour);

// Toggles an exclusive-or block once every Period ticks (-1: now).
void BlinkBoxCursor(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t& Shown, int16_t Period);

// Msg(0) the title, Msg(1 to N) the lines. Units digit of MsgStyle the
// buttons, tens the icon, hundreds the captions ("Ok", "No", "Cancel" when
// not 0). Returns the button (1-3) or 27.
int16_t MsgBoxG(std::vector<std::string>& Msg, int16_t& MsgStyle);

// The elements MsgBoxG runs and the icon it asks for.
std::vector<DlgItem> MsgBoxItems(const std::vector<std::string>& Msg, int16_t MsgStyle,
                                 int16_t& Icon);

// The DOS layer's latched error in a box with one "Ok".
void ShowDOSError();
// Its title and line: the text padded to even length with CHR$(255).
std::vector<std::string> DOSErrorMessage();

// Kind 1 exclamation, 2 information, 3 question, 4 the line samples; (X, Y)
// the dialog's inner top-left corner.
void DrawMsgIcon(int16_t& X, int16_t& Y, int16_t& Kind);

// Answers the form-definition code's questions with MsgBoxG.
void InstallDialogMessageBox();

}  // namespace designer
