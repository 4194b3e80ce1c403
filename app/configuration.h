#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/regional.h"
#include "base/settings.h"

namespace qm {

// Where an effective value came from.
enum class SettingSource { File, Default, Refused };  // Refused: in the file, but unusable

// One setting as it came out of the configuration step, for the administrator's check.
struct SettingReport {
  std::string section;
  std::string key;
  std::string value;  // the effective value as text
  SettingSource source = SettingSource::Default;
};

struct Configuration {
  Settings settings;
  bool fileFound = false;
  // Every path looked at for the file, in order.
  std::vector<std::string> searched;
  // The message box text when no file was found (empty otherwise).
  std::string missingMessage;
  // KonfigMeldung: the invalid-address text and the loaded line, for the start-up timer.
  std::string KonfigMeldung;
  // Every setting read from the file, in reading order (empty without a file).
  std::vector<SettingReport> report;
  // Everything in the file that fell back, is ignored or cannot work, one line each.
  std::vector<std::string> warnings;
};

// The configuration step: reads quotamelder.ini from the first folder of the list that
// holds one (each folder given with its final path delimiter), with every default and check.
Configuration ReadConfiguration(const std::vector<std::string>& folders, const RegionalSettings& regional);

// The path of a configured icon file in the program folder, or empty when there is none.
std::string IconFilePath(const std::string& folder, const std::string& name);

}  // namespace qm
