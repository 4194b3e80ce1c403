/*
 * Builds the program's message boxes on the heap and shows them without waiting for an answer.
 * Text passes through DisplayText and then becomes either the box's own label or a scrolling view,
 * depending on whether it fits the screen. NewBox ties a box's life to its finished signal, so a
 * caller may use the reference only until the box has closed. Text comes after the icon, and
 * KeepLinesWhole after the text but before the showing.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <algorithm>
#include <cmath>

#include "ui/scrolling_message.h"
#include "ui/show_in_front.h"

namespace qm {

namespace {

// What a box takes beside its text in width: its margins and frame.
constexpr int kBoxMargins = 80;

}  // namespace

QString ProgramTitle() { return QStringLiteral("Quotamelder"); }

QString DisplayText(std::string_view text) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The pair goes first: replacing lone CRs first would turn each CR LF into two line ends and
  // show an empty line between "a" and "b" in "a\r\nb".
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

void OpenPlainMessage(const QString& name, std::string_view text, Lines lines) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* open = qobject_cast<QMessageBox*>(window);
    // The object name is the key. A box that has finished is hidden while it awaits deletion, so
    // it is not taken for an open one.
    if (open != nullptr && open->isVisible() && open->objectName() == name) {
      open->setText(DisplayText(text));
      open->raise();
      open->activateWindow();
      return;
    }
  }
  QMessageBox& box = NewBox();
  box.setObjectName(name);
  SetUpPlainMessage(box, text);
  if (lines == Lines::Whole) KeepLinesWhole(box);
  ShowInFront(box);
}

QMessageBox& NewBox() {
  auto* box = new QMessageBox;
  QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
  // Rejecting emits finished, so quitting takes the same road to deletion as closing by hand.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, &QDialog::reject);
  return *box;
}

void KeepLinesWhole(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (label == nullptr) return;
  // A style sheet's font reaches the label only at polishing; measured earlier, the width could
  // belong to another font.
  label->ensurePolished();
  const QFontMetricsF metrics(label->font());
  qreal widest = 0;
  for (const QString& line : box.text().split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // A pixel more than the text needs, so that rounding never breaks its last word off.
  const int width = static_cast<int>(std::ceil(widest)) + 1;
  // A longest line of 300.2 pixels gives a width of 302, which is set only if 382 pixels fit the
  // screen area.
  if (width + kBoxMargins <= BoxArea().width()) label->setMinimumWidth(width);
}

}  // namespace qm
