#include <windows.h>

#include <QCoreApplication>
#include <QDir>

#include "app/qt/config_folders.h"
#include "base/private_folder.h"

namespace qm {

namespace {

std::string Env(const char* name) { return qEnvironmentVariable(name).toStdString(); }

}  // namespace

std::vector<ConfigPlace> ConfigFolders() {
  return WindowsConfigSearchPlaces(
      {QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString(),
       Env("QUOTAMELDER_CONFIG_DIR"), Env("APPDATA"), Env("PROGRAMDATA")});
}

// A relative log path counts from the user's local application data.
UserFolders UserFoldersFromEnvironment() { return {Env("USERPROFILE"), Env("LOCALAPPDATA")}; }

// One folder per session of the user (a terminal server has many): the local server's name
// and the lock follow from it, so two sessions never see each other's copy.
RuntimeFolder RuntimeFolderFromEnvironment() {
  const std::string local = Env("LOCALAPPDATA");
  if (local.empty()) return {{}, "LOCALAPPDATA is not set"};
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  const std::string folder = local + "\\Quotamelder\\session-" + std::to_string(session);
  const std::string problem = MakePrivateFolder(folder);
  if (!problem.empty()) return {{}, problem};
  return {folder, {}};
}

}  // namespace qm
