// The steps of the whole-job scenario, shared by the headless run and the
// run in a real window: clicks and keys as a user gives them, with the
// pauses a user leaves for the screen to answer.
#pragma once

#include <string>

namespace wholejob {

inline const std::string kExit = "down Alt\npress F\nup Alt\npress X\nwait 2\n";

inline std::string Click(int x, int y, const char* button = "left") {
  return std::string("click ") + button + " " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\n";
}
inline std::string Repeat(const std::string& step, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += step;
  return out;
}

// A field type picked with the mouse in "Select Field Type", then OK.
inline std::string PickType(int e) {
  int row = e <= 9 ? e + 1 : e <= 14 ? e + 3 : e - 10;
  int x = ((e <= 14 ? 4 : 28) - 4) * 8 + 168, y = 167 + (row - 5) * 16;
  return Click(x, y) + Click(383, 114) + "wait 1\n";
}

// From the start of VLX to the designer's screen after the trial.
inline std::string DrawDefineAndTry() {
  std::string s = "wait 1\npress Esc\nwait 1\n";   // the palette VLX opens at start
  // The palette opened with a right click at (300, 100): the 3D button
  // tool for the panel, then the box tool; a right click ends each tool.
  s += Click(300, 100, "right") + Click(414, 176) + Click(64, 48) + Click(560, 416) + Click(600, 460, "right");
  s += Click(300, 100, "right") + Click(234, 149) + Click(96, 80) + Click(528, 384) + Click(600, 460, "right");
  s += "shot job-drawn\n";
  // Compose > Enter Field Definitions: the three fields in rows 7, 9 and 11
  // from column 15.
  s += "press Alt+C\nwait 2\npress E\nwait 2\n";
  const std::string to_field = Repeat("press Down\n", 6) + Repeat("press Right\n", 14);
  const std::string next_row = "press Home\n" + Repeat("press Down\n", 2) + Repeat("press Right\n", 14);
  s += to_field + "press Enter\nwait 2\npress Enter\nwait 2\n" + Repeat("press Right\n", 9) +
       "press Enter\nwait 2\npress Enter\nwait 2\n";                                   // STRING, 10 wide
  s += next_row + "press Enter\nwait 2\n" + PickType(16) + "press Enter\nwait 2\npress Enter\nwait 2\n";   // USDATE
  s += next_row + "press Enter\nwait 2\n" + PickType(14) + Repeat("press Right\n", 7) + "press Enter\nwait 2\n";
  s += Click(350, 245) + "type \"USDATE + 1\"\nwait 1\n" + Click(470, 135) + "wait 1\n";   // DOUBLE's formula, OK
  s += "press F10\nwait 2\nshot job-defined\n";
  // Compose > Try Data Entry in Form: a name, a date, and the formula's result.
  s += "press Alt+C\nwait 2\npress T\nwait 2\n";
  s += "type \"Hello\"\npress Enter\nwait 1\ntype \"123199\"\npress Enter\nwait 2\nshot job-tried\n";
  s += "press Esc\nwait 2\nshot job-back\n";
  return s;
}

}  // namespace wholejob
