/*
 * Gathers the program's folder and the environment's folders for the configuration search and log
 * paths, afresh at each call.
 */
#include "app/qt/config_folders.h"

#include <QCoreApplication>

namespace qm {

namespace {

// An unset variable gives an empty string, as an empty one does.
std::string Env(const char* name) { return qEnvironmentVariable(name).toStdString(); }

}  // namespace

std::vector<ConfigPlace> ConfigFolders() {
  return ConfigSearchPlaces({QCoreApplication::applicationDirPath().toStdString(),
                             Env("QUOTAMELDER_CONFIG_DIR"), Env("XDG_CONFIG_HOME"), Env("HOME"),
                             Env("XDG_CONFIG_DIRS")});
}

UserFolders UserFoldersFromEnvironment() { return {Env("HOME"), Env("XDG_STATE_HOME")}; }

}  // namespace qm
