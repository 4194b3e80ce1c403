/*
 * Opens the debug window's boxes without waiting for them; the input box hands its result to a
 * callback from its finished signal.
 */
#include "ui/prompts.h"

#include <QApplication>
#include <QInputDialog>
#include <utility>

#include "ui/message_box.h"
#include "ui/show_in_front.h"
#include "ui/window_gone.h"

namespace qm {

void QtPrompts::Message(const std::string& text) { OpenPlainMessage(QStringLiteral("DebugMessage"), text); }

void QtPrompts::InputBox(const std::string& caption, const std::string& prompt, const std::string& value,
                         Entered entered) {
  auto* box = new QInputDialog;
  box->setWindowTitle(QString::fromStdString(caption));
  box->setLabelText(QString::fromStdString(prompt));
  box->setTextEchoMode(QLineEdit::Normal);
  box->setTextValue(QString::fromStdString(value));
  box->setOkButtonText(QStringLiteral("OK"));
  box->setCancelButtonText(QStringLiteral("Abbrechen"));
  QObject::connect(box, &QDialog::finished, box, [box, entered = std::move(entered)](int result) {
    // Deletion waits for the event loop, so the box can still be read below.
    box->deleteLater();
    if (result != QDialog::Accepted) return entered(std::nullopt);
    // OK on an empty field passes an empty string, which differs from the nullopt of a cancelled
    // box.
    entered(box->textValue().toStdString());
  });
  // Unlike NewBox's reject, this deletes the box without making it finish, so it reports nothing
  // to entered by itself.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, &QObject::deleteLater);
  CloseWhenWindowGone(*box);
  ShowInFront(*box);
}

}  // namespace qm
