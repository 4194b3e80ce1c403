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

bool Absolute(std::string_view path) { return path.starts_with('/'); }

// The places in the order they say, without a folder twice.
class Places {
 public:
  void Add(const std::filesystem::path& folder, ConfigLayer layer) {
    const std::string path = WithDelimiter(folder);
    if (std::ranges::none_of(places_, [&](const ConfigPlace& p) { return p.folder == path; }))
      places_.push_back({path, layer});
  }
  std::vector<ConfigPlace> Take() { return std::move(places_); }

 private:
  std::vector<ConfigPlace> places_;
};

}  // namespace

std::vector<ConfigPlace> ConfigSearchPlaces(const ConfigEnvironment& env) {
  if (!env.override.empty()) return {{WithDelimiter(env.override), ConfigLayer::Alone}};
  Places places;
  places.Add(env.programFolder, ConfigLayer::Alone);
  // Beside bin/, as the package and `cmake --install --prefix` put it.
  const std::string defaults =
      Absolute(env.programFolder)
          ? WithDelimiter(
                std::filesystem::path(WithDelimiter(env.programFolder)).parent_path().parent_path() /
                "share" / kSubFolder)
          : std::string();
  const std::string_view dirs = env.configDirs.empty() ? std::string_view("/etc/xdg") : env.configDirs;
  std::size_t from = 0;
  while (from <= dirs.size()) {
    const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
    const std::string_view entry = dirs.substr(from, colon - from);
    const std::filesystem::path folder = std::filesystem::path(entry) / kSubFolder;
    if (Absolute(entry) && WithDelimiter(folder) != defaults) places.Add(folder, ConfigLayer::Administrator);
    from = colon + 1;
  }
  if (Absolute(env.configHome)) {
    places.Add(std::filesystem::path(env.configHome) / kSubFolder, ConfigLayer::User);
  } else if (Absolute(env.home)) {
    places.Add(std::filesystem::path(env.home) / ".config" / kSubFolder, ConfigLayer::User);
  }
  if (!defaults.empty()) places.Add(defaults, ConfigLayer::Defaults);
  return places.Take();
}

}  // namespace qm
