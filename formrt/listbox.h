// LISTBOX: a list of text items in a box on the graphics screen, opened at the
// text cursor, with a highlight moved by keys and mouse, type-ahead, a
// vertical scroll bar when the list does not fit, and (inside a dialog) the
// hot keys of the other controls. Polled through an action word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formrt {

// Action words in.
constexpr int16_t kListDrawOnly = -3;      // open and draw, nothing else
constexpr int16_t kListSaveVideo = -2;     // open, background kept in video memory at Settings(72)
constexpr int16_t kListSaveArray = -1;     // open, background kept in the module's array
constexpr int16_t kListModal = 0;          // open and poll until the list ends
constexpr int16_t kListOpen = 1;           // open, one poll
constexpr int16_t kListReopen = 2;         // open in the previous box, one poll
constexpr int16_t kListPoll = 3;           // one poll
constexpr int16_t kListEnded = 4;          // out: the user finished (Key$ tells how)
constexpr int16_t kListClose = 5;          // restore the saved background
constexpr int16_t kListRefresh = 6;        // the items changed, then one poll

// Items(1 to N) are shown (element 0 never is); HotKeys(1 to its upper bound)
// hold the upper-case letters of the other controls of a dialog (an array of
// one element when there are none). Current 0 selects nothing.
void ListBoxG(std::vector<std::string>& Items, int16_t& Current, int16_t& Width, int16_t& Rows,
              std::string& KeyStr, std::vector<int16_t>& HotKeys, int16_t& Action);

// Four dotted lines (style 5555h) around (X, Y)-(X + W, Y + H), corners left out.
void DrawFocusRect(int16_t X, int16_t Y, int16_t W, int16_t H, int16_t Colour);

}  // namespace formrt
