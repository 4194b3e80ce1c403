/*
 * Renders a finished Configuration as plain text and as an exit status, without reading files or
 * changing the configuration. The text lists the searched paths, then the settings grouped by
 * section, then the warnings; when no file was found it stops after the paths.
 */
#include "app/config_report.h"

#include <algorithm>

namespace qm {

namespace {

const char* SourceText(SettingSource source) {
  switch (source) {
    case SettingSource::File:
      return "file";
    case SettingSource::Refused:
      return "default, the file's value is refused";
    case SettingSource::Default:
      break;
  }
  return "default";
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string ConfigReportText(const Configuration& config) {
  std::string text = "Places searched for the configuration, in order:\n";
  for (const std::string& path : config.searched) {
    text +=
        "  " + path + (config.fileFound && path == config.settings.KonfigDateiPfad ? "  <- read" : "") + "\n";
  }
  if (!config.fileFound) {
    return text +
           "No quotamelder.ini found: the program would show \"Konfigurations-Datei nicht gefunden\" "
           "and refuse every call.\n";
  }
  text += "Read: " + config.settings.KonfigDateiPfad + "\n";
  // The widest key of the whole report sets the column, so the equals signs line up across
  // sections. Values are padded to 16 but not cut, so a long path just pushes its source to the
  // right.
  std::size_t width = 0;
  for (const SettingReport& entry : config.report) width = std::max(width, entry.key.size());
  std::string section;
  for (const SettingReport& entry : config.report) {
    // A heading is written at each change of section, so entries of one section must stand
    // together or its heading appears twice.
    if (entry.section != section) {
      section = entry.section;
      text += "\n[" + section + "]\n";
    }
    text += "  " + Padded(entry.key, width) + " = " + Padded(entry.value, 16) + " (" +
            SourceText(entry.source) + ")\n";
  }
  text += "\n";
  if (config.warnings.empty()) return text + "No warnings.\n";
  text +=
      std::to_string(config.warnings.size()) + (config.warnings.size() == 1 ? " warning:\n" : " warnings:\n");
  for (const std::string& warning : config.warnings) text += "  " + warning + "\n";
  return text;
}

int ConfigReportStatus(const Configuration& config) {
  return config.fileFound && config.warnings.empty() ? 0 : 1;
}

}  // namespace qm
