// A fresh machine over temporary drives with VLXLIB registered: a run gives
// the exit status, the lines the program left on the text screen (banner
// first) and the beeps it sounded. An INT 21h hook lets a test act when a
// named file is opened or watch the reads and writes that follow.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/machine_fixture.h"
#include "libtools/vlxlib.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/timer.h"

namespace testvlxlib {

struct Outcome {
  int status = -1;
  std::vector<std::string> lines;   // non-blank screen rows after the banner
  size_t beeps = 0;
};

class VlxLibMachine : public testmachine::TempMachine {
 protected:
  void Boot() override {
    pc::Reset(config_);
    pc::dos::RegisterProgram("VLXLIB", libtools::VlxLibProgram);
  }
  void Put(const std::string& name, const std::string& bytes) { PutFile(c_ / name, bytes); }
  std::string Get(const std::string& name) { return GetFile(c_ / name); }

  // Called on every INT 21h open (3Dh) with the name asked for, before DOS
  // sees it; it may fail the call itself (true: handled).
  std::function<bool(const std::string& name, pc::Regs& r)> on_open_;
  // Called after every read (3Fh) or write (40h) DOS has done.
  std::function<void(const pc::Regs& asked, const pc::Regs& answer)> on_transfer_;

  void HookDos() {
    dos_ = pc::GetVector(0x21);
    pc::SetVector(0x21, pc::NewHandler(
                            [this](pc::Regs& r) {
                              if (r.ah == 0x3D && on_open_ && on_open_(pc::ReadAsciiz(r.ds, r.dx), r)) return;
                              pc::Regs asked = r;
                              pc::CallFar(dos_, r);
                              if ((asked.ah == 0x3F || asked.ah == 0x40) && on_transfer_) on_transfer_(asked, r);
                            },
                            "test dos hook"));
  }

  Outcome Vlxlib(const std::string& tail) {
    Outcome run;
    pc::Regs mode;   // a clear screen, so only this run's lines are read
    mode.ax = 0x0003;
    pc::Int(0x10, mode);
    size_t tones = pc::ToneLog().size();
    run.status = pc::dos::Exec("VLXLIB", tail);
    run.beeps = pc::ToneLog().size() - tones;
    bool banner = true;
    for (int row = 0; row < 25; ++row) {
      std::string s;
      for (int c = 0; c < 80; ++c) s += char(pc::Peek(0xB800, uint16_t((row * 80 + c) * 2)));
      s = s.substr(0, s.find_last_not_of(' ') + 1);
      if (s.empty()) continue;
      if (banner) {
        if (s == "Version 1.01") banner = false;
        continue;
      }
      run.lines.push_back(s);
    }
    return run;
  }

  pc::FarPtr dos_{};
};

}  // namespace testvlxlib
