// The files the programs ship beside them (palette icons, tiles, block
// fonts): on each start every shipped file that the program folder lacks is
// copied there, so a user's own or changed file is never replaced.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct AssetInstall {
  std::vector<std::string> copied;   // names copied this time
  std::vector<std::string> failed;   // "name: reason" for each copy that failed
};

// Copies each regular file of shipped that program_dir has under no name
// differing only in letter case (DOS finds files whatever their case). A
// copy is written under a temporary name and linked into place, so an
// interrupted copy leaves no half file behind and a file that appears
// meanwhile is not overwritten. A missing shipped folder copies nothing.
AssetInstall InstallAssets(const std::filesystem::path& shipped, const std::filesystem::path& program_dir);

// Where the build put the shipped files for this executable: the folder
// assets/program beside it.
std::filesystem::path ShippedAssetDir();

// Both together at an executable's start; failures are reported on stderr
// and the program still starts.
void InstallShippedAssets();
