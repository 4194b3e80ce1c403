#pragma once

#include <string>
#include <vector>

namespace qm {

// The environment that decides where quotamelder.ini is looked for.
struct ConfigEnvironment {
  std::string programFolder;  // the folder of the program file
  std::string override;       // QUOTAMELDER_CONFIG_DIR
  std::string configHome;     // XDG_CONFIG_HOME
  std::string home;           // HOME
  std::string configDirs;     // XDG_CONFIG_DIRS
};

// What a file found in a place counts for.
enum class ConfigLayer {
  Alone,          // the program's folder or the override: when there, the only file read
  Administrator,  // a folder of XDG_CONFIG_DIRS: its keys win over the user's
  User,           // the user's own folder: sets what the administrator left unset
  Defaults,       // the package's defaults, read last
};

struct ConfigPlace {
  std::string folder;  // with its final delimiter
  ConfigLayer layer = ConfigLayer::Alone;

  bool operator==(const ConfigPlace&) const = default;
};

// The places searched for quotamelder.ini, from the first say to the last: the override
// alone when set; else the program folder, every entry of XDG_CONFIG_DIRS (default
// /etc/xdg), the user's own configuration folder, each of these two with "quotamelder/",
// and the package's defaults in share/quotamelder/ beside the program's folder. Empty and
// relative entries are skipped, as the XDG rules say, and so is a repeat: the defaults'
// folder stays the defaults' also where XDG_CONFIG_DIRS names /usr/share.
std::vector<ConfigPlace> ConfigSearchPlaces(const ConfigEnvironment& env);

// The same on Windows, where the folders end in "\\".
struct WindowsConfigEnvironment {
  std::string programFolder;  // the folder of the program file
  std::string override;       // QUOTAMELDER_CONFIG_DIR
  std::string appData;        // APPDATA, the user's roaming folder
  std::string programData;    // PROGRAMDATA, the machine's
};

// The override alone when set; else the program folder (alone, as there), then
// "Quotamelder\\" below PROGRAMDATA (the administrator's) and below APPDATA (the user's).
// ';' separates the entries of a list; only absolute ones count (a drive letter with its
// separator, or a share); a repeat is skipped.
std::vector<ConfigPlace> WindowsConfigSearchPlaces(const WindowsConfigEnvironment& env);

}  // namespace qm
