// The converters' one dialog routine. The caller describes the dialog as text
// lines whose first characters give their kind ("<" push button, "[" check
// box, "(" option, "{" text field, "|" the list, else static text), and gets
// the chosen button and the answers back in a parallel array. Runs modally
// (Action 0) or one event a call (Actions 1 to 5).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace converters {

// Action values.
constexpr int16_t kDlgModal = 0;
constexpr int16_t kDlgStart = 1;
constexpr int16_t kDlgRedraw = 2;
constexpr int16_t kDlgPoll = 3;
constexpr int16_t kDlgFinished = 4;
constexpr int16_t kDlgClose = 5;
// Choice values beside the button numbers.
constexpr int16_t kDlgCancelled = -1;
constexpr int16_t kDlgListDoubleClick = 101;
// Answer of the chosen option while the dialog runs (shown as a bullet).
constexpr char kOptionMark = 7;

// lines[0] is the title; lines[1..n] the dialog's lines, buttons first;
// answers[1..n] one value a line; list_items[1..m] the list's items.
void TextDialog(int16_t& choice, std::vector<std::string>& lines, std::vector<std::string>& answers,
                std::vector<std::string>& list_items, int16_t& top_row, int16_t& style, int16_t& colour,
                int16_t& action);

}  // namespace converters
