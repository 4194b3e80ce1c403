/*
 * Gathers the application's folder and four environment variables, in that order, for
 * ConfigSearchFolders; applicationDirPath needs an existing application object, and an unset
 * variable arrives empty.
 */
#include "app/qt/config_folders.h"

#include <QCoreApplication>

#include "app/config_search.h"

namespace qm {

std::vector<std::string> ConfigFolders() {
  const auto env = [](const char* name) { return qEnvironmentVariable(name).toStdString(); };
  return ConfigSearchFolders({QCoreApplication::applicationDirPath().toStdString(),
                              env("QUOTAMELDER_CONFIG_DIR"), env("XDG_CONFIG_HOME"), env("HOME"),
                              env("XDG_CONFIG_DIRS")});
}

}  // namespace qm
