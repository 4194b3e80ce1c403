#include <QApplication>
#include <chrono>
#include <cstdio>

#include "app/command_line.h"
#include "app/program_status.h"
#include "app/qt/check_config.h"
#include "app/qt/config_folders.h"
#include "app/qt/display_start.h"
#include "app/qt/main_form.h"
#include "app/qt/program_icon.h"
#include "app/qt/quit_running.h"
#include "app/qt/single_instance.h"
#include "app/qt/status_query.h"
#include "app/qt/termination_signals.h"
#include "base/log.h"
#include "base/regional.h"
#include "base/teardown_limit.h"
#include "rpc/qt/descriptor_limit.h"
#include "ui/masked_text_accessibility.h"
#include "ui/qt_user_dialogs.h"
#include "ui/show_about.h"
#include "ui/u_ask.h"
#include "ui/u_debug.h"

namespace {

// Far beyond what the toolkit's teardown takes, even on a busy machine.
constexpr std::chrono::seconds kTeardownLimit{5};

}  // namespace

int main(int argc, char* argv[]) {
  switch (const qm::CommandLine line = qm::ParseCommandLine(argc, argv); line.action) {
    case qm::CommandLine::Action::Help:
      std::fputs(qm::HelpText().c_str(), stdout);
      return 0;
    case qm::CommandLine::Action::Version:
      std::fputs(qm::VersionText().c_str(), stdout);
      return 0;
    case qm::CommandLine::Action::Unknown:
      std::fputs(qm::UnknownOptionText(line.unknown).c_str(), stderr);
      return 2;
    case qm::CommandLine::Action::CheckConfig:
      return qm::CheckConfiguration(argc, argv);
    case qm::CommandLine::Action::Status:
      return qm::QueryStatus(argc, argv);
    case qm::CommandLine::Action::Quit:
      return qm::QuitRunning(argc, argv);
    case qm::CommandLine::Action::Run:
      break;
  }
  // Before the toolkit opens anything: the connections' descriptors never crowd out its own.
  qm::RaiseDescriptorLimit();
  qm::PreferX11OnWayland();
  QApplication::setApplicationName(QStringLiteral("Quotamelder"));
  qm::DisplayStart displayStart;
  qm::MaskedTextApplication app(argc, argv);
  displayStart.Opened();
  const qm::RuntimeFolder runtime = qm::RuntimeFolderFromEnvironment();
  if (!runtime.problem.empty()) {
    // Never without the lock: a second copy would fight the first for the port.
    const std::string where =
        runtime.path.empty() ? "; it does not start" : "; its lock is kept in " + runtime.path;
    std::fputs(("quotamelder: " + runtime.problem + where + "\n").c_str(), stderr);
    if (runtime.path.empty()) return 1;
  }
  qm::SingleInstance instance(QString::fromStdString(runtime.path));
  switch (instance.BecomeFirst()) {
    case qm::SingleInstance::Start::First:
      break;
    case qm::SingleInstance::Start::Second:
      // Started again in the same session: the running copy shows its balance instead.
      if (!instance.AskFirstToShowBalance()) {
        std::fputs("quotamelder: runs already, but could not be reached\n", stderr);
        return 1;
      }
      return 0;
    case qm::SingleInstance::Start::Failed:
      std::fputs(("quotamelder: cannot take the session's lock in " + runtime.path + ": " +
                  instance.LockError().toStdString() + "; it does not start\n")
                     .c_str(),
                 stderr);
      return 1;
  }
  // Destroyed once every object below is gone: it bounds the toolkit's teardown that follows.
  qm::TeardownLimit teardown(kTeardownLimit);
  // The program lives in the tray: a closed message box must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  // Task bars and window switchers show it for every window of the program.
  QApplication::setWindowIcon(qm::ProgramIcon());

  const qm::RegionalSettings regional = qm::ReadRegionalSettings();
  qm::Log log(regional);
  qm::TMainForm1 mainForm(regional, log);
  instance.statusReply = [&mainForm] { return qm::EncodeStatus(mainForm.Status()); };
  qm::TAskForm askForm(log);
  qm::TDebugForm debugForm(
      mainForm.CurrentSettings(), mainForm.Quota(),
      [&mainForm](qm::TrafficLight light) { mainForm.ShowTrayIcon(light); }, &qm::ShowAbout,
      mainForm.OwnAddress());
  qm::QtUserDialogs dialogs(askForm, &mainForm);
  qm::WatchTerminationSignals(&mainForm, [&mainForm] { mainForm.close(); });
  qm::WatchDisplayLoss([&mainForm] { mainForm.DisplayLost(); });

  // Every window exists before the listener opens, so no call can reach a missing one.
  mainForm.FormCreate(dialogs, debugForm);
  instance.OnShowRequested([&mainForm] { mainForm.ShowQuotaMessage(); });
  instance.OnQuitRequested([&mainForm] { mainForm.CloseMainWindow(); });
  mainForm.FormShow();
  return teardown.Ending(QApplication::exec());
}
