#include "app/qt/config_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace qm {

namespace {

std::string WithDelimiter(const QString& folder) {
  QString path = QDir::cleanPath(folder);
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path.toStdString();
}

}  // namespace

std::vector<std::string> ConfigFolders() {
  const QString override = qEnvironmentVariable("QUOTAMELDER_CONFIG_DIR");
  if (!override.isEmpty()) return {WithDelimiter(override)};
  std::vector<std::string> folders{WithDelimiter(QCoreApplication::applicationDirPath())};
  // An installed program keeps its settings with the system's configuration.
  // The first location is the user's own; the system's follow it.
  const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
    if (dir == user) continue;
    folders.push_back(WithDelimiter(dir + QStringLiteral("/quotamelder")));
    break;
  }
  return folders;
}

}  // namespace qm
