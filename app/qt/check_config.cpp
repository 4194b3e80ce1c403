#include "app/qt/check_config.h"

#include <QCoreApplication>
#include <cstdio>

#include "app/config_report.h"
#include "app/qt/config_folders.h"
#include "base/regional.h"

namespace qm {

int CheckConfiguration(int argc, char* argv[]) {
  // The program's folder is one of the places searched, and only the application knows it.
  const QCoreApplication app(argc, argv);
  const Configuration config =
      ReadConfiguration(ConfigFolders(), ReadRegionalSettings(), UserFoldersFromEnvironment());
  std::fputs(ConfigReportText(config).c_str(), stdout);
  return ConfigReportStatus(config);
}

}  // namespace qm
