#include "app/qt/config_folders.h"

#include <QCoreApplication>

namespace qm {

std::vector<ConfigPlace> ConfigFolders() {
  const auto env = [](const char* name) { return qEnvironmentVariable(name).toStdString(); };
  return ConfigSearchPlaces({QCoreApplication::applicationDirPath().toStdString(),
                             env("QUOTAMELDER_CONFIG_DIR"), env("XDG_CONFIG_HOME"), env("HOME"),
                             env("XDG_CONFIG_DIRS")});
}

}  // namespace qm
