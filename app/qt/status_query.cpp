/*
 * Fetches the running copy's status over its local socket, decodes it and prints it as text. The
 * exit status keeps apart no listening copy, an unknown state and a decoded status, which
 * determines its own code.
 */
#include "app/qt/status_query.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "app/program_status.h"
#include "app/qt/config_folders.h"
#include "app/qt/single_instance.h"

namespace qm {

int QueryStatus(int argc, char* argv[]) {
  const QCoreApplication app(argc, argv);
  const RuntimeFolder folder = RuntimeFolderFromEnvironment();
  if (folder.path.empty()) {
    std::fputs(("Quotamelder cannot tell: " + folder.problem + "\n").c_str(), stdout);
    return kStatusUnknown;
  }
  SingleInstance instance(QString::fromStdString(folder.path));
  const std::string socket = instance.SocketPath().toStdString();
  const std::optional<std::string> reply = instance.AskFirstForStatus();
  // No value means that no connection came about; an empty reply passes here and goes to
  // DecodeStatus.
  if (!reply) {
    std::fputs(NotRunningText(socket).c_str(), stdout);
    return kStatusNotRunning;
  }
  const std::optional<ProgramStatus> status = DecodeStatus(*reply);
  if (!status) {
    std::fputs(NoAnswerText(socket).c_str(), stdout);
    return kStatusUnknown;
  }
  std::fputs(StatusText(*status).c_str(), stdout);
  return StatusExitCode(*status);
}

}  // namespace qm
