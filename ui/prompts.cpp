/*
 * Puts the Prompts interface on real Qt boxes, turning the program's UTF-8 strings into QString on
 * the way in and the typed text back on the way out.
 */
#include "ui/prompts.h"

#include <QInputDialog>

#include "quota/qt/dialog_run.h"
#include "quota/qt/message_box.h"

namespace qm {

void QtPrompts::Message(const std::string& text) { OpenPlainMessage(QStringLiteral("DebugMessage"), text); }

std::optional<std::string> QtPrompts::InputBox(const std::string& caption, const std::string& prompt,
                                               const std::string& value) {
  QInputDialog box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setLabelText(QString::fromStdString(prompt));
  box.setTextEchoMode(QLineEdit::Normal);
  box.setTextValue(QString::fromStdString(value));
  box.setOkButtonText(QStringLiteral("OK"));
  box.setCancelButtonText(QStringLiteral("Abbrechen"));
  // An empty string means OK on an emptied field; nullopt means the box was left without OK.
  if (WaitForDialog(box) != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

}  // namespace qm
