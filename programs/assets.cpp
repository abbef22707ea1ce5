// The installation of the shipped asset files into the program folder.
#include "programs/assets.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <system_error>

#include "platform/pc.h"

namespace fs = std::filesystem;

namespace {

// Fills the program folder with the shipped files it lacks. InstallShippedAssets finds both
// folders and prints the failures that InstallAssets collects; InstallAssets compares names in
// lower case, so a file counts as present whatever its letter case.
std::string Folded(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

AssetInstall InstallAssets(const fs::path& shipped, const fs::path& program_dir) {
  AssetInstall result;
  std::error_code ec;
  if (!fs::is_directory(shipped, ec)) return result;
  fs::create_directories(program_dir, ec);
  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(program_dir, ec))
    present.insert(Folded(entry.path().filename().string()));
  for (const auto& entry : fs::directory_iterator(shipped, ec)) {
    std::error_code fe;
    if (!entry.is_regular_file(fe)) continue;
    std::string name = entry.path().filename().string();
    if (present.count(Folded(name))) continue;
    fs::path target = program_dir / name;
    // The temporary file sits in the target folder because a hard link cannot cross file systems,
    // and the process id keeps two programs starting together from sharing one.
    fs::path temp = program_dir / ("." + name + ".part" + std::to_string(getpid()));
    fs::remove(temp, fe);
    if (!fs::copy_file(entry.path(), temp, fe)) {
      result.failed.push_back(name + ": " + fe.message());
      fs::remove(temp, fe);
      continue;
    }
    // link() refuses an existing name, where a rename would replace it.
    if (link(temp.c_str(), target.c_str()) != 0) {
      result.failed.push_back(name + ": " + std::generic_category().message(errno));
    } else {
      result.copied.push_back(name);
      // A later shipped file whose name differs only in case is then skipped.
      present.insert(Folded(name));
    }
    // After a successful link this removes only the second name; the data stays under the target
    // name.
    fs::remove(temp, fe);
  }
  return result;
}

fs::path ShippedAssetDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // The empty path is no directory, so InstallAssets copies nothing.
  if (ec) return {};
  return exe.parent_path() / "assets" / "program";
}

void InstallShippedAssets() {
  std::string dir = pc::ProgramDirFromEnv();
  AssetInstall done = InstallAssets(ShippedAssetDir(), dir);
  for (const std::string& f : done.failed)
    std::fprintf(stderr, "cannot install %s into %s\n", f.c_str(), dir.c_str());
}
