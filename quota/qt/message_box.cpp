/*
 * Fills message boxes with program text and opens the kind that does not block. OpenPlainMessage
 * first looks for a visible box with the given object name. Failing that, it builds one through
 * SetUpPlainMessage and SetMessageText, which chooses label or scrolling view by measured size.
 */
#include "quota/qt/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "quota/qt/dialog_run.h"
#include "quota/qt/scrolling_message.h"

namespace qm {

QString ProgramTitle() { return QStringLiteral("Quotamelder"); }

QString DisplayText(std::string_view text) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Pairs go first: if lone CRs were replaced first, "a\r\nb" would become "a\n\nb" and gain an
  // empty line.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

void SetMessageText(QMessageBox& box, std::string_view text) {
  // Texts from the print server are shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  const QString shown = DisplayText(text);
  if (FitsInABox(box, shown)) {
    box.setText(shown);
  } else {
    ShowScrolling(box, shown);
  }
}

void SetUpPlainMessage(QMessageBox& box, std::string_view text) {
  box.setWindowTitle(ProgramTitle());
  box.setIcon(QMessageBox::NoIcon);
  SetMessageText(box, text);
  box.setStandardButtons(QMessageBox::Ok);
}

void OpenPlainMessage(const QString& name, std::string_view text) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* open = qobject_cast<QMessageBox*>(window);
    // A closed box waiting for deleteLater can still be listed, so only a visible one is reused.
    if (open != nullptr && open->isVisible() && open->objectName() == name) {
      open->setText(DisplayText(text));
      open->raise();
      open->activateWindow();
      return;
    }
  }
  auto* box = new QMessageBox;
  box->setObjectName(name);
  SetUpPlainMessage(*box, text);
  QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
  // reject() emits finished, so quitting ends the box the same way as closing it.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, &QDialog::reject);
  ShowInFront(*box);
}

}  // namespace qm
