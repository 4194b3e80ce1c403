#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace qm::test {

// Ends every dialog that is open, so that a test waiting for one fails instead of hanging.
inline void EndOpenDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
  }
}

// Acts on the next visible top-level window of type T once the code under test has opened
// it (a dialog's wait blocks the test, so a timer does the looking). Should none appear within
// five seconds, every dialog open then is ended; so is every dialog when a check in act failed.
template <typename T, typename Act>
void OnNextWindow(Act act) {
  auto* timer = new QTimer;
  auto waited = std::make_shared<QElapsedTimer>();
  waited->start();
  QObject::connect(timer, &QTimer::timeout, [timer, waited, act]() mutable {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<T*>(window); found && found->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(*found);
        if (QTest::currentTestFailed()) EndOpenDialogs();
        return;
      }
    }
    if (waited->elapsed() > 5000) {
      timer->stop();
      timer->deleteLater();
      EndOpenDialogs();
    }
  });
  timer->start(10);
}

// For a call that must return while its dialog stays open: should it wait for the user after
// all, every dialog is ended five seconds later, unless the returned guard has gone by then.
inline std::unique_ptr<QObject> EndDialogsIfStillWaiting() {
  auto guard = std::make_unique<QObject>();
  QTimer::singleShot(5000, guard.get(), [] { EndOpenDialogs(); });
  return guard;
}

}  // namespace qm::test
