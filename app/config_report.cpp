/*
 * Writes a finished Configuration out as text for an administrator and derives the exit status
 * from it. ConfigReportText works from top to bottom: the places searched, the files read, the
 * settings by section, then the warnings. It reads no file itself and relies on the order in which
 * ReadConfiguration filled the lists.
 */
#include "app/config_report.h"

#include <algorithm>

namespace qm {

namespace {

// Of several files, the one a value comes from is named.
std::string SourceText(const SettingReport& entry, bool severalFiles) {
  switch (entry.source) {
    case SettingSource::File:
      return severalFiles ? entry.file : "file";
    case SettingSource::Refused:
      return "default, the value in " + (severalFiles ? entry.file : "the file") + " is refused";
    case SettingSource::Default:
      break;
  }
  // Default leaves the switch by break and ends here. With no default label, a compiler can point
  // out a SettingSource added later but not handled.
  return "default";
}

// What a file found in a place of the layers counts for.
const char* LayerText(ConfigLayer layer) {
  switch (layer) {
    case ConfigLayer::Administrator:
      return " (the administrator's: its keys hold for every user)";
    case ConfigLayer::User:
      return " (the user's: sets what the administrator left unset)";
    case ConfigLayer::Defaults:
      return " (the package's defaults)";
    case ConfigLayer::Alone:
      break;
  }
  return "";
}

// Counts bytes, not letters, and never shortens: a text already as wide as the column comes back
// unchanged.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string ConfigReportText(const Configuration& config) {
  std::string text = "Places searched for the configuration, in order:\n";
  for (const std::string& path : config.searched) {
    // A place counts as read when its path is among the files. The list can end early, since
    // FilesFound stops searching at the first file of the layer Alone.
    const auto read = std::ranges::find(config.files, path, &ConfigFile::path);
    text += "  " + path +
            (read != config.files.end() ? std::string("  <- read") + LayerText(read->layer) : "") + "\n";
  }
  if (!config.fileFound) {
    return text +
           "No quotamelder.ini found: the program would show \"Konfigurations-Datei nicht gefunden\" "
           "and refuse every call.\n";
  }
  const bool several = config.files.size() > 1;
  text += "Read: ";
  for (const ConfigFile& file : config.files)
    text += (&file == &config.files.front() ? "" : ", then ") + file.path;
  text += several ? "\nA key takes its value from the first of them that sets it.\n" : "\n";
  // The longest key sets the column: with "Icon-Datei-Gruen" in the report it is 16 wide, so
  // "Port" gets 12 spaces.
  std::size_t width = 0;
  for (const SettingReport& entry : config.report) width = std::max(width, entry.key.size());
  std::string section;
  for (const SettingReport& entry : config.report) {
    // Prints a heading whenever the section changes, which gives one per section only while the
    // entries of a section stand together, as reading Programm before Desktop ensures.
    if (entry.section != section) {
      section = entry.section;
      text += "\n[" + section + "]\n";
    }
    // A value longer than 16 bytes, such as a path, is shown in full and pushes its source to the
    // right.
    text += "  " + Padded(entry.key, width) + " = " + Padded(entry.value, 16) + " (" +
            SourceText(entry, several) + ")\n";
  }
  text += "\n";
  if (config.warnings.empty()) return text + "No warnings.\n";
  text +=
      std::to_string(config.warnings.size()) + (config.warnings.size() == 1 ? " warning:\n" : " warnings:\n");
  for (const std::string& warning : config.warnings) text += "  " + warning + "\n";
  return text;
}

int ConfigReportStatus(const Configuration& config) {
  // The conditional binds last: both conditions must hold for 0, so a missing file gives 1 even
  // without warnings.
  return config.fileFound && config.warnings.empty() ? 0 : 1;
}

}  // namespace qm
