// Whole runs of VLX in this process: a fresh headless machine with drive C:
// and the program directory in temporary folders, a script, and the files
// and shots the run leaves.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/frontend.h"
#include "platform/pc.h"
#include "platform/video.h"
#include "programs/suite.h"

// The drawing palette is open when the program starts; Esc closes it once
// the program has started and opened it, and the program takes the Esc
// before the steps that follow.
inline const std::string kClosePalette = "wait 1\npress Esc\nwait 1\n";

// File > Exit Program after drawing: "No" to the question about the unsaved
// drawing ends the program without saving it.
inline const std::string kExitDiscarding = "down Alt\npress F\nup Alt\npress X\nwait 9\npress N\n";

class VlxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlxrun-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (const char* sub : {"c", "prog", "shots"}) std::filesystem::create_directories(dir_ / sub);
    config_.frontend = "headless";
    config_.drives['C'] = (dir_ / "c").string();
    config_.program_dir = (dir_ / "prog").string();
    config_.shots = (dir_ / "shots").string();
    // The program folder as the first start of the executable leaves it.
    for (const auto& f : std::filesystem::directory_iterator(VLX_PROGRAM_ASSETS))
      std::filesystem::copy_file(f.path(), dir_ / "prog" / f.path().filename());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Runs VLX on a fresh machine with the script; the program's exit code, or
  // the run's status when the machine stopped (3: the script was used up).
  // before runs on the fresh machine, before VLX starts.
  int Run(const std::string& script, const std::function<void()>& before = {}) {
    pc::Reset(config_);
    if (before) before();
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::ParseScript(script, "scenario", s, error)) << error;
    pc::StartScript(s);
    pc::AddProgramRegistrar(RegisterSuite);
    pc::RegisterPrograms();
    stopped_ = false;
    try {
      return pc::dos::Exec("VLX", "");
    } catch (const pc::MachineStop& stop) {
      stopped_ = true;
      return stop.status;
    }
  }

  std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  pc::RawDump Shot(const std::string& name) {
    pc::RawDump d;
    EXPECT_TRUE(pc::ReadRawDump((dir_ / "shots" / (name + ".raw")).string(), d)) << name;
    return d;
  }
  // One row of the text screen (from 1) at segment seg.
  std::string TextRow(uint16_t seg, int row, int cols = 80) {
    std::string s;
    for (int c = 0; c < cols; ++c) s += char(pc::Peek(seg, uint16_t(((row - 1) * cols + c) * 2)));
    return s;
  }

  std::filesystem::path dir_;
  pc::Config config_;
  bool stopped_ = false;
};
