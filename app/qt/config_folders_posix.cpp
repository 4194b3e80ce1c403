/*
 * Feeds the configuration search, log paths and runtime folder from the process's environment,
 * program folder and host name.
 */
#include <QCoreApplication>
#include <QSysInfo>

#include "app/qt/config_folders.h"

namespace qm {

namespace {

std::string Env(const char* name) { return qEnvironmentVariable(name).toStdString(); }

}  // namespace

std::vector<ConfigPlace> ConfigFolders() {
  // The application object must exist by now: without it Qt warns and gives an empty path.
  return ConfigSearchPlaces({QCoreApplication::applicationDirPath().toStdString(),
                             Env("QUOTAMELDER_CONFIG_DIR"), Env("XDG_CONFIG_HOME"), Env("HOME"),
                             Env("XDG_CONFIG_DIRS")});
}

UserFolders UserFoldersFromEnvironment() { return {Env("HOME"), Env("XDG_STATE_HOME")}; }

RuntimeFolder RuntimeFolderFromEnvironment() {
  // These strings are matched by position, so a swapped pair would still compile.
  return SessionRuntimeFolder({Env("XDG_RUNTIME_DIR"), Env("XDG_CACHE_HOME"), Env("HOME"),
                               QSysInfo::machineHostName().toStdString()});
}

}  // namespace qm
