#include "quota/qt/message_box.h"

#include <QMessageBox>

namespace qm {

QString ProgramTitle() { return QStringLiteral("Quotamelder"); }

QString DisplayText(std::string_view text) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

void SetUpPlainMessage(QMessageBox& box, std::string_view text) {
  box.setWindowTitle(ProgramTitle());
  box.setIcon(QMessageBox::NoIcon);
  // Texts from the print server are shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayText(text));
  box.setStandardButtons(QMessageBox::Ok);
}

void ShowPlainMessage(std::string_view text) {
  QMessageBox box;
  SetUpPlainMessage(box, text);
  box.exec();
}

}  // namespace qm
