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
  const QStringList system = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  for (const QString& dir : system) {
    if (dir.startsWith(QDir::homePath())) continue;
    folders.push_back(WithDelimiter(dir + QStringLiteral("/quotamelder")));
    break;
  }
  return folders;
}

}  // namespace qm
