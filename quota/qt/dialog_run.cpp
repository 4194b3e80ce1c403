#include "quota/qt/dialog_run.h"

#include <QDialog>
#include <QEventLoop>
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

int WaitForDialog(QDialog& dialog) {
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&dialog, &QDialog::finished, &loop, [&finished, &loop] {
    finished = true;
    loop.quit();
  });
  ShowInFront(dialog);
  if (!finished) loop.exec(QEventLoop::DialogExec);
  return dialog.result();
}

}  // namespace qm
