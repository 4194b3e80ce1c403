#include "ui/show_in_front.h"

#include <QDialog>
#include <QTimer>

namespace qm {

void ShowInFront(QDialog& dialog) {
  dialog.setWindowModality(Qt::NonModal);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  dialog.show();
  // Once the window system has it: a box of the print server must not open behind others.
  QTimer::singleShot(0, &dialog, [&dialog] {
    dialog.raise();
    dialog.activateWindow();
  });
}

}  // namespace qm
