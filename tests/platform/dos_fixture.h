// A machine with DOS drives on temporary host folders and one process whose
// handle table the test builds itself, plus small helpers to issue INT 21h.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/machine_fixture.h"
#include "dos.h"
#include "dos_files.h"
#include "pc.h"

namespace dostest {

namespace fs = std::filesystem;

constexpr uint16_t kPsp = 0x2000;
constexpr uint16_t kStrSeg = 0x3000;   // path texts
constexpr uint16_t kBufSeg = 0x4000;   // data buffers

class DosFiles : public testmachine::TempMachine {
 protected:
  void Boot() override {
    pc::Reset(config_);
    for (uint16_t i = 0; i < 0x100; ++i) pc::Poke(kPsp, i, 0);
    pc::dos::InitStandardHandles(kPsp);
    pc::dos::SetCurrentPsp(kPsp);
  }

  static void Put(const fs::path& p, const std::string& text) { PutFile(p, text); }
  static std::string Get(const fs::path& p) { return GetFile(p); }

  static pc::Regs Call(uint8_t ah, pc::Regs r = {}) {
    r.ah = ah;
    pc::Int(0x21, r);
    return r;
  }
  // A call with a path at DS:DX (and a second one at ES:DI).
  static pc::Regs PathCall(uint8_t ah, const std::string& path, pc::Regs r = {},
                           const std::string& second = "") {
    pc::WriteAsciiz(kStrSeg, 0, path);
    pc::WriteAsciiz(kStrSeg, 0x200, second);
    r.ds = kStrSeg;
    r.dx = 0;
    r.es = kStrSeg;
    r.di = 0x200;
    return Call(ah, r);
  }
  static pc::Regs Open(const std::string& path, uint8_t mode = 2) {
    pc::Regs r;
    r.al = mode;
    return PathCall(0x3D, path, r);
  }
  static pc::Regs Create(const std::string& path, uint16_t attr = 0) {
    pc::Regs r;
    r.cx = attr;
    return PathCall(0x3C, path, r);
  }
  static pc::Regs Write(uint16_t h, const std::string& data) {
    for (size_t i = 0; i < data.size(); ++i) pc::Poke(kBufSeg, uint16_t(i), uint8_t(data[i]));
    pc::Regs r;
    r.bx = h;
    r.cx = uint16_t(data.size());
    r.ds = kBufSeg;
    r.dx = 0;
    return Call(0x40, r);
  }
  // Reads up to n bytes; the text read, or "<err N>".
  static std::string Read(uint16_t h, uint16_t n) {
    pc::Regs r;
    r.bx = h;
    r.cx = n;
    r.ds = kBufSeg;
    r.dx = 0;
    r = Call(0x3F, r);
    if (pc::Carry(r)) return "<err " + std::to_string(r.ax) + ">";
    std::string s;
    for (uint16_t i = 0; i < r.ax; ++i) s += char(pc::Peek(kBufSeg, i));
    return s;
  }
  static pc::Regs Close(uint16_t h) {
    pc::Regs r;
    r.bx = h;
    return Call(0x3E, r);
  }
  static pc::Regs Seek(uint16_t h, uint8_t method, int32_t off) {
    pc::Regs r;
    r.al = method;
    r.bx = h;
    r.cx = uint16_t(uint32_t(off) >> 16);
    r.dx = uint16_t(off);
    return Call(0x42, r);
  }
  static uint16_t ExtError() { return Call(0x59).ax; }

  // Opens and reads a whole small file through DOS.
  static std::string DosRead(const std::string& path) {
    pc::Regs r = Open(path, 0);
    if (pc::Carry(r)) return "<err " + std::to_string(r.ax) + ">";
    std::string s = Read(r.ax, 4096);
    Close(r.ax);
    return s;
  }

};

}  // namespace dostest
