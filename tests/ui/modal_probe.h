#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace qm::test {

// Acts on the next visible top-level window of type T once the code under test has opened
// it (modal dialogs block the test, so a timer does the looking). Should none appear within
// five seconds, the modal window open then is closed so that the test fails instead of hanging.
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
        return;
      }
    }
    if (waited->elapsed() > 5000) {
      timer->stop();
      timer->deleteLater();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }
  });
  timer->start(10);
}

}  // namespace qm::test
