#pragma once

#include <QApplication>

namespace qm {

// The application object. Assistive technology hears of every key and every text change,
// and Qt tells them in the clear even for a masked edit (echo mode other than Normal). This
// one keeps a masked edit's text off the accessibility bus: its text events carry one "*" per
// character, as its accessible text does, and the keys typed in a window that has one reach
// it, in the order typed, without being reported. Everything else goes out as Qt sends it.
class MaskedTextApplication : public QApplication {
 public:
  MaskedTextApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qm
