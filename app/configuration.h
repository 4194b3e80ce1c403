#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/config_search.h"
#include "base/log_path.h"
#include "base/settings.h"

namespace qm {

struct RegionalSettings;

// Where an effective value came from.
enum class SettingSource { File, Default, Refused };  // Refused: in the file, but unusable

// One setting as it came out of the configuration step, for the administrator's check.
struct SettingReport {
  std::string section;
  std::string key;
  std::string value;  // the effective value as text
  SettingSource source = SettingSource::Default;
  std::string file;  // the file whose value counts or was refused; empty for a default
};

// A file that was read. Of several, a key takes its value from the first that sets it.
struct ConfigFile {
  std::string path;
  ConfigLayer layer = ConfigLayer::Alone;
};

struct Configuration {
  Settings settings;
  bool fileFound = false;
  // Every path looked at for the file, in order.
  std::vector<std::string> searched;
  // The files read, in the order of their places.
  std::vector<ConfigFile> files;
  // The message box text when no file was found (empty otherwise).
  std::string missingMessage;
  // KonfigMeldung: the invalid-address text and the loaded line, for the start-up timer.
  std::string KonfigMeldung;
  // Every setting read from the file, in reading order (empty without a file).
  std::vector<SettingReport> report;
  // Everything in the files that fell back, is ignored or cannot work, one line each: file
  // by file in the order read, each in the order of its lines.
  std::vector<std::string> warnings;
};

// The configuration step. A file in a place of the layer Alone is read by itself; without
// one, every file found in the other places is read, and a key takes its value from the
// first file that sets it: the administrator's before the user's, the defaults last. Every
// value has its default and its check. user: the folders that the log path may name and
// that a relative one counts from.
Configuration ReadConfiguration(const std::vector<ConfigPlace>& places, const RegionalSettings& regional,
                                const UserFolders& user = {});

// The folder (with its delimiter) of the file that gave the [Programm] key, where its file
// names count from; the first place's folder when no file gave it.
std::string FolderOf(const Configuration& config, std::string_view key);

// The path of a configured icon file in the given folder, or empty when there is none.
std::string IconFilePath(const std::string& folder, const std::string& name);

}  // namespace qm
