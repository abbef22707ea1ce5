// A fresh machine over host folders of its own: drives C: and D: and the
// program directory inside one temporary folder, the printers writing to
// files beside them (outside every drive), and a spare folder no drive
// reaches. Everything goes when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pc.h"

namespace testmachine {

namespace fs = std::filesystem;

class TempMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders();
    Boot();
  }
  void TearDown() override {
    std::error_code ec;
    // Tests take permissions away to make DOS fail; give them back so all goes.
    for (auto& e : fs::recursive_directory_iterator(base_, ec))
      if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base_, ec);
  }

  // The folders and the configuration that points at them; no machine yet.
  void MakeFolders() {
    char tmpl[] = "/tmp/vlxtest-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    c_ = base_ / "c";
    d_ = base_ / "d";
    prog_ = base_ / "prog";
    outside_ = base_ / "outside";
    for (const auto& p : {c_, d_, prog_, outside_}) fs::create_directory(p);
    config_.drives['C'] = c_.string();
    config_.drives['D'] = d_.string();
    config_.program_dir = prog_.string();
    for (int i = 0; i < 3; ++i) config_.lpt[i] = (base_ / ("printer" + std::to_string(i + 1))).string();
  }
  // Powers on a fresh machine with config_.
  virtual void Boot() { pc::Reset(config_); }

  static void PutFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // The lowest free DOS handle: 5 when nothing a test ran left a file open.
  // The probe file it makes on C: is gone again when it returns.
  static int FreeHandle() {
    pc::WriteAsciiz(0x9000, 0, "C:\\PROBE");
    pc::Regs r;
    r.ah = 0x3C;
    r.ds = 0x9000;
    pc::Int(0x21, r);
    int h = r.ax;
    r.ah = 0x3E;
    r.bx = uint16_t(h);
    pc::Int(0x21, r);
    r.ah = 0x41;
    r.dx = 0;
    pc::Int(0x21, r);
    return h;
  }
  static std::string GetFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path base_, c_, d_, prog_, outside_;
  pc::Config config_;
};

}  // namespace testmachine
