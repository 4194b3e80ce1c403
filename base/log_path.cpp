/*
 * Expands a configured log path in one pass from left to right and gives either an absolute path
 * or an empty one with the reason. A folder that is not absolute counts as not set, so a variable
 * never expands to a relative one. What is still relative after the pass goes under StateFolder,
 * which rests on the same StateHome that supplies $XDG_STATE_HOME. The disk and the environment
 * are not read here.
 */
#include "base/log_path.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qm {

namespace {

// Windows paths also begin with a drive letter and its separator, or as a share.
#ifdef _WIN32
constexpr bool kWindowsPaths = true;
#else
constexpr bool kWindowsPaths = false;
#endif

// "C:/x" and "\\host" pass; "C:x" does not, since it depends on the drive's current folder.
bool WindowsAbsolute(std::string_view path) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && separator(path[2]);
  return drive || (path.size() >= 2 && separator(path[0]) && separator(path[1]));
}

bool Absolute(std::string_view path) {
  return (!path.empty() && path.front() == '/') || (kWindowsPaths && WindowsAbsolute(path));
}

bool NameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string StateHome(const UserFolders& folders) {
  if (Absolute(folders.stateHome)) return folders.stateHome;
  return Absolute(folders.home) ? folders.home + "/.local/state" : std::string{};
}

}  // namespace

std::string StateFolder(const UserFolders& folders) {
  const std::string stateHome = StateHome(folders);
  return stateHome.empty() ? stateHome : stateHome + "/quotamelder";
}

LogPath ExpandLogPath(std::string_view configured, const UserFolders& folders) {
  if (configured.empty()) return {};
  const std::array<std::pair<std::string_view, std::string>, 2> names{
      {{"HOME", Absolute(folders.home) ? folders.home : std::string{}},
       {"XDG_STATE_HOME", StateHome(folders)}}};
  std::string path;
  std::size_t i = 0;
  // Only the user's own "~" counts: "~bob/x" stays as written and, being relative, ends up in the
  // state folder.
  if (configured == "~" || configured.substr(0, 2) == "~/") {
    if (names[0].second.empty()) return {{}, "HOME is not set, so ~ cannot be expanded"};
    path = names[0].second;
    i = 1;
  }
  while (i < configured.size()) {
    const char c = configured[i];
    if (c != '$') {
      path.push_back(c);
      ++i;
      continue;
    }
    // A $ as the last character is no error: substr may start at the very end and then gives an
    // empty text.
    const bool braced = configured.substr(i + 1, 1) == "{";
    const std::size_t start = i + (braced ? 2 : 1);
    std::size_t end = start;
    while (end < configured.size() && NameChar(configured[end])) ++end;
    const std::string_view name = configured.substr(start, end - start);
    const auto known =
        std::find_if(names.begin(), names.end(), [name](const auto& n) { return n.first == name; });
    const bool closed = !braced || configured.substr(end, 1) == "}";
    // The name runs as far as it can, so "$HOMEX" is unknown and not HOME followed by X.
    if (known == names.end() || !closed) {
      // Any other $ stays as written: a file name may hold one.
      path.push_back(c);
      ++i;
      continue;
    }
    // Expanding to nothing would turn "$HOME/log" into "/log", a file in the root folder.
    if (known->second.empty()) return {{}, "$" + std::string(name) + " is not set, so it cannot be expanded"};
    path += known->second;
    // The value goes in unscanned, so a $ inside a folder's name is kept. For "${HOME}/a" start is
    // 2, end is 6 and the pass goes on at 7, the slash.
    i = end + (braced ? 1 : 0);
  }
  if (Absolute(path)) return {path, {}};
  const std::string state = StateFolder(folders);
  if (state.empty()) return {{}, "HOME is not set, so the relative path has no folder to count from"};
  return {state + "/" + path, {}};
}

}  // namespace qm
