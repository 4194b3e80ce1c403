#include <QApplication>

#include "app/log.h"
#include "app/qt/main_form.h"
#include "app/qt/termination_signals.h"
#include "app/regional.h"
#include "quota/qt/show_about.h"
#include "ui/u_ask.h"
#include "ui/u_debug.h"
#include "ui/qt_user_dialogs.h"

int main(int argc, char* argv[]) {
  QApplication::setApplicationName(QStringLiteral("Quotamelder"));
  QApplication app(argc, argv);
  // The program lives in the tray: a closed message box must not end it.
  QApplication::setQuitOnLastWindowClosed(false);

  const qm::RegionalSettings regional = qm::ReadRegionalSettings();
  qm::Log log(regional);
  qm::TMainForm1 mainForm(regional, log);
  qm::TAskForm askForm(log);
  qm::TDebugForm debugForm(mainForm.CurrentSettings(), mainForm.Quota(),
                           [&mainForm](qm::TrafficLight light) { mainForm.ShowTrayIcon(light); }, &qm::ShowAbout);
  qm::QtUserDialogs dialogs(askForm, &mainForm);
  qm::WatchTerminationSignals(&mainForm, [&mainForm] { mainForm.close(); });

  // Every window exists before the listener opens, so no call can reach a missing one.
  mainForm.FormCreate(dialogs, debugForm);
  if (mainForm.Closed()) return 0;
  mainForm.FormShow();
  return QApplication::exec();
}
