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

// The folders searched for quotamelder.ini, in order, each with its final delimiter: the
// override alone when set; else the program folder, the user's own configuration folder
// and every entry of XDG_CONFIG_DIRS (default /etc/xdg), the last two with "quotamelder/".
// Empty and relative entries are skipped, as the XDG rules say, and so is a repeat.
std::vector<std::string> ConfigSearchFolders(const ConfigEnvironment& env);

}  // namespace qm
