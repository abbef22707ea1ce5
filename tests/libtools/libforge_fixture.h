// A machine with drive C: for LIBFORGE's tests: files put on C:, the running
// process's environment set, and the text screen read back row by row.
#pragma once

#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/private/dos_process.h"

namespace libforgetest {

class LibforgeMachine : public testmachine::TempMachine {
 protected:
  void Put(const std::string& name, const std::string& text) { PutFile(c_ / name, text); }
  void SetEnv(const std::vector<std::string>& vars) {
    ASSERT_TRUE(pc::dos::proc::WriteEnvironment(pc::dos::CurrentPsp(), vars));
  }
  // Row r (1-based) of the 80x25 text screen, trailing blanks removed.
  static std::string Row(int r) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += char(pc::Peek(0xB800, uint16_t(((r - 1) * 80 + c) * 2)));
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
  }
  static std::string Screen() {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += Row(r) + "\n";
    return all;
  }
};

}  // namespace libforgetest
