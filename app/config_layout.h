#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/ini_file.h"

namespace qm {

// "[Section] key", as warnings name a setting.
std::string SettingName(std::string_view section, std::string_view key);

// Whether the program reads the key of that section (names without regard to case).
bool KnownSetting(std::string_view section, std::string_view key);

// One thing a file holds beyond the settings, at its line (0: the whole file).
struct LayoutWarning {
  std::size_t line = 0;
  std::string text;
};

// What the file holds beyond the settings: keys before any section, sections that are none
// (with the one most likely meant), keys the program does not read, keys given twice; or,
// for a file without a section that reads as a name, that alone.
std::vector<LayoutWarning> LayoutWarnings(const IniFile& ini);

}  // namespace qm
