#include "app/config_search.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace qm {

namespace {

// The rules of one platform's paths. Text only, no std::filesystem: the same folders come
// out whatever platform the program is built for.
struct PathRules {
  char separator;      // written between folders; '/' is read as one everywhere
  char listSeparator;  // between the entries of a list of folders
  std::string_view subFolder;
};

constexpr PathRules kPosix{'/', ':', "quotamelder"};
constexpr PathRules kWindows{'\\', ';', "Quotamelder"};

bool IsSeparator(char c, const PathRules& rules) { return c == '/' || c == rules.separator; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view path, const PathRules& rules) {
  return rules.separator == '\\' && path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

bool IsShare(std::string_view path, const PathRules& rules) {
  return rules.separator == '\\' && path.size() >= 2 && IsSeparator(path[0], rules) &&
         IsSeparator(path[1], rules);
}

bool Absolute(std::string_view path, const PathRules& rules) {
  if (rules.separator == '/') return path.starts_with('/');
  // "C:\..." or "C:/..." or a share "\\server\..."; "C:folder" counts from the drive's current folder.
  return (HasDrive(path, rules) && path.size() >= 3 && IsSeparator(path[2], rules)) || IsShare(path, rules);
}

// The folder with "." and ".." resolved, no doubled separators and a final one.
std::string WithDelimiter(std::string_view path, const PathRules& rules) {
  std::string root;
  std::size_t from = 0;
  if (HasDrive(path, rules)) {
    root = std::string(path.substr(0, 2)) + rules.separator;
    from = 2;
  } else if (IsShare(path, rules)) {
    root = std::string(2, rules.separator);
  } else if (!path.empty() && IsSeparator(path[0], rules)) {
    root = std::string(1, rules.separator);
  }
  std::vector<std::string_view> parts;
  while (from <= path.size()) {
    std::size_t end = from;
    while (end < path.size() && !IsSeparator(path[end], rules)) ++end;
    const std::string_view part = path.substr(from, end - from);
    if (part == "..") {
      // Above the root is the root; a relative path keeps the steps it cannot resolve.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (root.empty()) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = end + 1;
  }
  std::string folder = root;
  for (const std::string_view part : parts) folder.append(part).push_back(rules.separator);
  if (folder.empty()) folder = std::string(1, '.') + rules.separator;
  return folder;
}

std::string Below(std::string_view folder, std::string_view sub, const PathRules& rules) {
  return std::string(folder) + rules.separator + std::string(sub);
}

// The places in the order they say, without a folder twice.
class Places {
 public:
  explicit Places(const PathRules& rules) : rules_(rules) {}

  void Add(std::string_view folder, ConfigLayer layer) {
    std::string path = WithDelimiter(folder, rules_);
    if (std::ranges::none_of(places_, [&](const ConfigPlace& p) { return p.folder == path; }))
      places_.push_back({std::move(path), layer});
  }
  // The program's folder below every absolute entry of a list, but the one left out.
  void AddEach(std::string_view list, ConfigLayer layer, const std::string& leftOut = {}) {
    std::size_t from = 0;
    while (from <= list.size()) {
      const std::size_t end = std::min(list.find(rules_.listSeparator, from), list.size());
      const std::string_view entry = list.substr(from, end - from);
      const std::string folder = Below(entry, rules_.subFolder, rules_);
      if (Absolute(entry, rules_) && WithDelimiter(folder, rules_) != leftOut) Add(folder, layer);
      from = end + 1;
    }
  }
  std::vector<ConfigPlace> Take() { return std::move(places_); }

 private:
  const PathRules& rules_;
  std::vector<ConfigPlace> places_;
};

}  // namespace

std::vector<ConfigPlace> ConfigSearchPlaces(const ConfigEnvironment& env) {
  const PathRules& rules = kPosix;
  if (!env.override.empty()) return {{WithDelimiter(env.override, rules), ConfigLayer::Alone}};
  Places places(rules);
  places.Add(env.programFolder, ConfigLayer::Alone);
  // Beside bin/, as the package and `cmake --install --prefix` put it.
  const std::string defaults =
      Absolute(env.programFolder, rules)
          ? WithDelimiter(
                WithDelimiter(env.programFolder, rules) + "../share/" + std::string(rules.subFolder), rules)
          : std::string();
  places.AddEach(env.configDirs.empty() ? std::string_view("/etc/xdg") : env.configDirs,
                 ConfigLayer::Administrator, defaults);
  if (Absolute(env.configHome, rules)) {
    places.Add(Below(env.configHome, rules.subFolder, rules), ConfigLayer::User);
  } else if (Absolute(env.home, rules)) {
    places.Add(Below(Below(env.home, ".config", rules), rules.subFolder, rules), ConfigLayer::User);
  }
  if (!defaults.empty()) places.Add(defaults, ConfigLayer::Defaults);
  return places.Take();
}

std::vector<ConfigPlace> WindowsConfigSearchPlaces(const WindowsConfigEnvironment& env) {
  const PathRules& rules = kWindows;
  if (!env.override.empty()) return {{WithDelimiter(env.override, rules), ConfigLayer::Alone}};
  Places places(rules);
  places.Add(env.programFolder, ConfigLayer::Alone);
  places.AddEach(env.programData, ConfigLayer::Administrator);
  places.AddEach(env.appData, ConfigLayer::User);
  return places.Take();
}

}  // namespace qm
