#include "ui/u_desktop.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "quota/desktop_text.h"
#include "ui/colors.h"
#include "ui/screen_place.h"
#include "ui/skip_taskbar.h"

namespace qm {

TDForm::TDForm(const Settings& settings, const QuotaTracker& druckQuota, const RegionalSettings& regional,
               std::function<void()> formDblClick)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Label1(this),
      Label3(this),
      Label2(this),
      settings_(settings),
      quota_(druckQuota),
      regional_(regional),
      formDblClick_(std::move(formDblClick)) {
  setWindowTitle(QStringLiteral("Quotamelder"));
  setAutoFillBackground(true);
  Label1.setText(QStringLiteral("Ihr aktuelles Druckkontingent:"));
  for (QLabel* label : {&Label1, &Label3, &Label2}) {
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->installEventFilter(this);
  }
  // The balance as the tracker has it from the start: until one is known the window says so
  // instead of a designed "0,00", which would read as credit used up.
  RefreshQuota();
  FitToText();
}

void TDForm::RefreshQuota() {
  const DesktopQuotaLines lines = DesktopQuotaText(quota_.DruckQuota, regional_);
  Label3.setText(QString::fromStdString(lines.Label3));
  Label2.setText(QString::fromStdString(lines.Label2));
  SetBackground(*this);
}

void TDForm::FitToText() {
  // The designed 192 x 18 per line, or more where the font in use needs it, with a margin
  // around the text. Fitted at each showing, for the font then in use; a new balance never
  // needs more, as no middle line is longer than the first.
  QSize line(kWidth, kLineHeight);
  for (const QLabel* label : {&Label1, &Label3, &Label2}) {
    line = line.expandedTo(label->sizeHint() + QSize(2 * kMargin, 0));
  }
  int top = kMargin;
  for (QLabel* label : {&Label1, &Label3, &Label2}) {
    label->setGeometry(0, top, line.width(), line.height());
    top += line.height();
  }
  resize(line.width(), top + kMargin + strip_);
}

void TDForm::SetBackground(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, ColorFromPlatform(settings_.FensterFarbe));
  widget.setPalette(palette);
}

void TDForm::FormShow() {
  FitToText();
  // The height before this showing counts: without the strip at first, with it afterwards.
  if (!userPlace_ || !PlaceOnSomeScreen(*this, userPlace_->Left, userPlace_->Top)) {
    PlaceInWorkArea(*this, settings_.XPos, settings_.YPos);
  }
  strip_ = kStrip;
  FitToText();
  SetBackground(*this);
  for (QLabel* label : {&Label1, &Label3, &Label2}) {
    SetBackground(*label);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColorFromPlatform(settings_.FontFarbe));
    label->setPalette(palette);
  }
  SkipTaskbarAndPager(*this);
}

void TDForm::showEvent(QShowEvent* event) {
  // Restoring from the window system is no new showing.
  if (!event->spontaneous()) FormShow();
  QWidget::showEvent(event);
}

void TDForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  grabbedAt_ = event->globalPosition().toPoint() - pos();
  dragged_ = false;
}

void TDForm::mouseMoveEvent(QMouseEvent* event) {
  if (!grabbedAt_ || !event->buttons().testFlag(Qt::LeftButton)) return;
  event->accept();
  const QPoint to = event->globalPosition().toPoint() - *grabbedAt_;
  // A click, or the first of a double-click, that wobbles a little moves nothing.
  if (!dragged_ && (to - pos()).manhattanLength() < QApplication::startDragDistance()) return;
  dragged_ = true;
  move(to);
}

void TDForm::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !grabbedAt_) return;
  event->accept();
  grabbedAt_.reset();
  if (!dragged_) return;
  userPlace_ = DesktopPlace{x(), y()};
  Q_EMIT placeChosen(*userPlace_);
}

void TDForm::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  Q_EMIT menuRequested(event->globalPos());
}

void TDForm::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (formDblClick_) formDblClick_();
}

bool TDForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (formDblClick_) formDblClick_();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qm
