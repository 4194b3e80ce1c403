/*
 * Builds the ordered list of folders in which the configuration file is looked for, from
 * environment values passed in by the caller. It works on path text alone and does not check the
 * disk, so a listed folder need not exist.
 */
#include "app/config_search.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace qm {

namespace {

constexpr std::string_view kSubFolder = "quotamelder";

std::string WithDelimiter(const std::filesystem::path& folder) {
  std::string path = folder.lexically_normal().string();
  if (!path.ends_with('/')) path += '/';
  return path;
}

void Add(std::vector<std::string>& folders, const std::filesystem::path& folder) {
  const std::string path = WithDelimiter(folder);
  // Both sides are normalised, so "/etc/xdg" and "/etc//xdg/" count as one folder, which keeps its
  // first place in the order.
  if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
}

bool Absolute(std::string_view path) { return path.starts_with('/'); }

}  // namespace

std::vector<std::string> ConfigSearchFolders(const ConfigEnvironment& env) {
  if (!env.override.empty()) return {WithDelimiter(env.override)};
  std::vector<std::string> folders;
  Add(folders, env.programFolder);
  if (Absolute(env.configHome)) {
    Add(folders, std::filesystem::path(env.configHome) / kSubFolder);
  } else if (Absolute(env.home)) {
    Add(folders, std::filesystem::path(env.home) / ".config" / kSubFolder);
  }
  const std::string_view dirs = env.configDirs.empty() ? std::string_view("/etc/xdg") : env.configDirs;
  std::size_t from = 0;
  // The last entry has no colon after it: for "/a:/b" from goes 0, 3, 6, and 6 passes the size of
  // 5, which ends the loop.
  while (from <= dirs.size()) {
    const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
    const std::string_view entry = dirs.substr(from, colon - from);
    if (Absolute(entry)) Add(folders, std::filesystem::path(entry) / kSubFolder);
    from = colon + 1;
  }
  return folders;
}

}  // namespace qm
