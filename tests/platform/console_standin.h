// A stand-in for the keyboard and video services behind the DOS console:
// keys come from a list the test fills, teletype output lands in a string, and
// a wait that outlasts the list ends the run instead of hanging.
#pragma once

#include <deque>
#include <string>

#include "pc.h"

namespace standin {

struct Console {
  std::deque<uint16_t> keys;   // BIOS (character, scan) words still to type
  std::string screen;          // what INT 10h teletype wrote
  int polls = 0;
};
inline Console* g_con = nullptr;

// Takes over INT 16h and INT 10h of a freshly reset machine for con.
inline void Install(Console* con) {
  g_con = con;
  pc::SetVector(0x16, pc::NewBiosHandler([](pc::Regs& r) {
    if (r.ah == 0x01) {
      pc::SetZero(r, g_con->keys.empty());
      if (!g_con->keys.empty()) r.ax = g_con->keys.front();
    } else if (r.ah == 0x00 && !g_con->keys.empty()) {
      r.ax = g_con->keys.front();
      g_con->keys.pop_front();
    }
  }));
  pc::SetVector(0x10, pc::NewBiosHandler([](pc::Regs& r) {
    if (r.ah == 0x0E) g_con->screen.push_back(char(r.al));
  }));
  pc::SetInputPollHook([] {
    if (++g_con->polls > 500) throw pc::MachineStop{3, "no more keys"};
  });
}

}  // namespace standin
