// Runs of SNAPIT on one headless machine: the program and a test program that
// draws a screen and waits at the keyboard, a script of the user's keys, the
// console text SNAPIT printed, the tones, and the files left on drive C:.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "capture/snapit.h"
#include "common/machine_fixture.h"
#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/timer.h"
#include "platform/video.h"

namespace snaptest {

using Bytes = std::vector<uint8_t>;

// The graphics controller's nine registers, the map mask and both index
// registers, read through the ports (the indices first, put back last).
struct AdapterRegs {
  uint8_t gfx_index = 0, seq_index = 0, map_mask = 0;
  std::array<uint8_t, 9> gfx{};
  friend bool operator==(const AdapterRegs&, const AdapterRegs&) = default;
};

inline AdapterRegs ReadAdapter() {
  AdapterRegs a;
  a.gfx_index = pc::In(0x3CE);
  a.seq_index = pc::In(0x3C4);
  for (int i = 0; i < 9; ++i) {
    pc::Out(0x3CE, uint8_t(i));
    a.gfx[size_t(i)] = pc::In(0x3CF);
  }
  pc::Out(0x3C4, 2);
  a.map_mask = pc::In(0x3C5);
  pc::Out(0x3CE, a.gfx_index);
  pc::Out(0x3C4, a.seq_index);
  return a;
}

// The interrupt table and the memory chain's headers, to compare a machine
// with itself before and after.
inline std::vector<pc::FarPtr> Ivt() {
  std::vector<pc::FarPtr> v;
  for (int n = 0; n < 256; ++n) v.push_back(pc::GetVector(uint8_t(n)));
  return v;
}

inline Bytes ChainBytes() {
  Bytes b;
  for (uint16_t mcb = 0x100;;) {
    for (int i = 0; i < 16; ++i) b.push_back(pc::Peek(mcb, uint16_t(i)));
    if (pc::Peek(mcb, 0) != 'M') break;
    mcb = uint16_t(mcb + pc::PeekW(mcb, 3) + 1);
  }
  return b;
}

// The four planes as the adapter holds them (no port is touched).
inline Bytes Planes(int bytes) {
  Bytes b;
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < bytes; ++i) b.push_back(pc::VgaPlaneByte(p, uint16_t(i)));
  return b;
}

inline void BiosMode(uint8_t mode) {
  pc::Regs r;
  r.ax = mode;
  pc::Int(0x10, r);
}

// What the drawing program saw before and after the user's keys.
struct Foreground {
  Bytes before, after;
  AdapterRegs regs_before, regs_after;
  bool ended = false;
};
inline Foreground g_fg;
inline std::function<void()> g_draw;   // draws the screen, in the program
inline int g_plane_bytes = 38400;
inline uint16_t g_memory_seg = 0;      // 0: the four planes; else bytes of this segment

// The screen memory the drawing program compares: the planes, or the bytes
// of a CGA, Hercules or 256-colour screen as the processor reads them.
inline Bytes ScreenMemory() {
  if (!g_memory_seg) return Planes(g_plane_bytes);
  Bytes b(static_cast<size_t>(g_plane_bytes));
  for (int i = 0; i < g_plane_bytes; ++i) b[size_t(i)] = pc::Peek(g_memory_seg, uint16_t(i));
  return b;
}

// DRAW: runs g_draw, leaves the adapter in an unusual state, waits for Q
// through the BIOS while the user works, and notes the screen and registers.
inline int DrawProgram(const std::string&) {
  g_draw();
  g_fg.before = ScreenMemory();
  g_fg.regs_before = ReadAdapter();
  for (;;) {
    pc::Regs r;
    r.ah = 0x01;
    pc::Int(0x16, r);
    if (r.flags & pc::kFlagZF) continue;
    r = pc::Regs{};
    pc::Int(0x16, r);
    if ((r.al | 0x20) == 'q') break;
  }
  g_fg.after = ScreenMemory();
  g_fg.regs_after = ReadAdapter();
  g_fg.ended = true;
  return 0;
}

// A planar program's adapter state that is not the BIOS's: a reader or a
// writer that trusts the defaults is caught.
inline void OddAdapterState() {
  const uint8_t gfx[9] = {0x05, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x05, 0x0F, 0x3C};
  for (int i = 0; i < 9; ++i) {
    pc::Out(0x3CE, uint8_t(i));
    pc::Out(0x3CF, gfx[i]);
  }
  pc::Out(0x3C4, 2);
  pc::Out(0x3C5, 0x0F);
  pc::Out(0x3C4, 1);
  pc::Out(0x3CE, 8);
}

// Writes plane bytes with plain writes through the map mask.
inline void FillPlanes(int bytes, const std::function<uint8_t(int plane, int off)>& f) {
  pc::Out(0x3CE, 5);
  pc::Out(0x3CF, 0);
  pc::Out(0x3CE, 8);
  pc::Out(0x3CF, 0xFF);
  for (int p = 0; p < 4; ++p) {
    pc::Out(0x3C4, 2);
    pc::Out(0x3C5, uint8_t(1 << p));
    for (int i = 0; i < bytes; ++i) pc::Poke(0xA000, uint16_t(i), f(p, i));
  }
  pc::Out(0x3C5, 0x0F);
}

// One encoded line of `bpl` bytes from f at `at` into out; false when the
// file ends first or a run goes on into the next line.
inline bool DecodeLine(const Bytes& f, size_t& at, uint8_t* out, int bpl) {
  for (int x = 0; x < bpl;) {
    if (at >= f.size()) return false;
    uint8_t b = f[at++];
    int n = 1;
    if (b >= 0xC0) {
      n = b - 0xC0;
      if (at >= f.size()) return false;
      b = f[at++];
    }
    for (; n > 0; --n) {
      if (x >= bpl) return false;
      out[x++] = b;
    }
  }
  return true;
}

// A 4-plane PCX file decoded to plane bytes, plane after plane as Planes().
inline bool DecodePlanar(const Bytes& f, int width, int height, Bytes& planes) {
  if (f.size() < 128 || f[0] != 0x0A || f[3] != 1 || f[65] != 4) return false;
  int bpl = f[66] | f[67] << 8;
  if (bpl != width / 8) return false;
  planes.assign(size_t(4 * bpl * height), 0);
  size_t at = 128;
  for (int y = 0; y < height; ++y)
    for (int p = 0; p < 4; ++p)
      if (!DecodeLine(f, at, &planes[size_t(p * bpl * height + y * bpl)], bpl)) return false;
  return at == f.size();
}

// A one-plane PCX file's rows (BytesPerLine bytes each, Ymax + 1 of them);
// at is left behind the last encoded byte.
inline bool DecodeRows(const Bytes& f, std::vector<Bytes>& rows, size_t& at) {
  if (f.size() < 128 || f[0] != 0x0A || f[65] != 1) return false;
  int bpl = f[66] | f[67] << 8;
  int height = (f[10] | f[11] << 8) + 1;
  rows.assign(size_t(height), Bytes(size_t(bpl)));
  at = 128;
  for (Bytes& row : rows)
    if (!DecodeLine(f, at, row.data(), bpl)) return false;
  return true;
}

class SnapRun : public testmachine::TempMachine {
 protected:
  void SetUp() override {
    TempMachine::SetUp();
    g_fg = Foreground{};
    g_plane_bytes = 38400;
    g_memory_seg = 0;
    g_draw = [] {
      BiosMode(0x12);
      FillPlanes(38400, [](int p, int i) { return uint8_t((i * (p + 3)) ^ (i >> 7) ^ (p * 0x55)); });
      OddAdapterState();
    };
  }

  // A fresh headless machine with the script; then steps runs (SNAPIT and
  // DRAW through Exec). The console text goes to console_.
  int Run(const std::string& script, const std::function<void()>& steps) {
    config_.frontend = "headless";
    config_.shots = (base_ / "shots").string();
    std::filesystem::create_directories(base_ / "shots");
    // Each run starts on an empty drive C:.
    for (const auto& e : std::filesystem::directory_iterator(c_)) std::filesystem::remove_all(e.path());
    pc::Reset(config_);
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::ParseScript(script, "snapit", s, error)) << error;
    pc::StartScript(s);
    pc::dos::RegisterProgram("SNAPIT", capture::SnapitProgram);
    pc::dos::RegisterProgram("DRAW", DrawProgram);
    console_.clear();
    static std::string* sink;
    static pc::FarPtr int29;
    sink = &console_;
    int29 = pc::GetVector(0x29);
    pc::SetVector(0x29, pc::NewBiosHandler([](pc::Regs& r) {
      sink->push_back(char(r.al));
      pc::CallFar(int29, r);
    }));
    try {
      steps();
      return 0;
    } catch (const pc::MachineStop& stop) {
      return stop.status;
    }
  }

  // Tones near hz since power-on.
  static int Tones(double hz) {
    int n = 0;
    for (const pc::Tone& t : pc::ToneLog())
      if (std::abs(t.hz - hz) < hz / 50) ++n;
    return n;
  }

  Bytes File(const std::string& name) {
    std::string s = GetFile(c_ / name);
    return Bytes(s.begin(), s.end());
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(c_ / name); }
  std::vector<std::string> Files() {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(c_)) v.push_back(e.path().filename().string());
    return v;
  }

  std::string console_;
};

// Alt-S, a name, Enter, and Q for the drawing program to end.
inline std::string CaptureScript(const std::string& keys) {
  return "press Alt+S\n" + keys + "press Q\n";
}

}  // namespace snaptest
