/*
 * Asks the copy running in this session to end and turns the outcome into one printed line and an
 * exit status. Without a runtime folder there is no lock or socket to look for, and the result is
 * 1. Finding no copy counts as success.
 */
#include "app/qt/quit_running.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/qt/config_folders.h"
#include "app/qt/single_instance.h"

namespace qm {

namespace {

// The program's own end takes a second at most; its teardown is cut off after five.
constexpr std::chrono::seconds kQuitLimit{15};

}  // namespace

int QuitRunning(int argc, char* argv[]) {
  const QCoreApplication app(argc, argv);
  const RuntimeFolder folder = RuntimeFolderFromEnvironment();
  if (folder.path.empty()) {
    std::fputs(("Quotamelder cannot tell: " + folder.problem + "\n").c_str(), stdout);
    return 1;
  }
  // BecomeFirst is not called, so this process never listens itself; it only tries the lock and
  // releases it again.
  SingleInstance instance(QString::fromStdString(folder.path));
  switch (instance.AskFirstToQuit(kQuitLimit)) {
    case SingleInstance::Quit::Ended:
      std::fputs("Quotamelder has ended.\n", stdout);
      return 0;
    case SingleInstance::Quit::NoneRuns:
      std::fputs("Quotamelder does not run in this session.\n", stdout);
      return 0;
    case SingleInstance::Quit::StillRuns:
      break;
  }
  const std::string limit = std::to_string(kQuitLimit.count());
  std::fputs(("Quotamelder still runs " + limit + " s after it was asked to end.\n").c_str(), stdout);
  return 1;
}

}  // namespace qm
