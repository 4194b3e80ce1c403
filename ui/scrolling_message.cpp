#include "ui/scrolling_message.h"

#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <algorithm>

namespace qm {

namespace {

// More than any screen holds in a box; such texts are not measured at all.
constexpr qsizetype kMeasuredChars = 20000;
// What a box takes beside its text: margins, the row of buttons and the title bar.
constexpr int kBoxChrome = 150;
constexpr qsizetype kViewLineChars = 1000;

// The width to which a box wraps a long text.
int WrapWidth(const QRect& area) { return std::min(area.width() / 2, 500); }

}  // namespace

QRect BoxArea() {
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  return (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
}

bool FitsInABox(const QMessageBox& box, const QString& text) {
  if (text.size() > kMeasuredChars) return false;
  const QRect area = BoxArea();
  const int width = WrapWidth(area);
  const QRect needed =
      box.fontMetrics().boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, text);
  // A word wider than that is broken anywhere by the box, which this does not foresee.
  return needed.width() <= width && needed.height() + kBoxChrome <= area.height();
}

void ShowScrolling(QMessageBox& box, const QString& text) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const int index = grid && label ? grid->indexOf(label) : -1;
  if (index < 0) {
    box.setText(text);
    return;
  }
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  box.setText(QString());
  label->hide();
  auto* view = new QPlainTextEdit(&box);
  view->setReadOnly(true);
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view->setPlainText(WithShortLines(text, kViewLineChars));
  const QRect area = BoxArea();
  view->setMinimumSize(WrapWidth(area), area.height() - kBoxChrome);
  grid->addWidget(view, row, column, rowSpan, columnSpan);
}

QString WithShortLines(const QString& text, qsizetype maxLine) {
  QString lines;
  lines.reserve(text.size() + text.size() / maxLine);
  const QStringView rest(text);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = std::min(text.size(), start + maxLine);
    const qsizetype lineEnd = rest.mid(start, end - start).indexOf(QLatin1Char('\n'));
    if (lineEnd >= 0) {
      end = start + lineEnd + 1;
    } else if (end < text.size()) {
      const qsizetype blank = rest.mid(start, end - start).lastIndexOf(QLatin1Char(' '));
      if (blank > 0) {
        end = start + blank + 1;
      } else if (text.at(end - 1).isHighSurrogate()) {
        --end;  // never between the halves of one character
      }
    }
    lines += rest.mid(start, end - start);
    if (end < text.size() && !lines.endsWith(QLatin1Char('\n'))) lines += QLatin1Char('\n');
    start = end;
  }
  return lines;
}

}  // namespace qm
