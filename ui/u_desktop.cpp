#include "ui/u_desktop.h"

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
  setContextMenuPolicy(Qt::PreventContextMenu);
  Label1.setText(QStringLiteral("Ihr aktuelles Druckkontingent:"));
  Label3.setText(QStringLiteral("beträgt 0,00"));
  Label2.setText(QStringLiteral("Guthabeneinheiten"));
  for (QLabel* label : {&Label1, &Label3, &Label2}) {
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->setContextMenuPolicy(Qt::PreventContextMenu);
    label->installEventFilter(this);
  }
  FitToText();
}

void TDForm::RefreshQuota() {
  const DesktopQuotaLines lines = DesktopQuotaText(quota_.DruckQuota, regional_);
  Label3.setText(QString::fromStdString(lines.Label3));
  Label2.setText(QString::fromStdString(lines.Label2));
  SetBackground(*this);
}

void TDForm::FitToText() {
  // The designed 192 x 18 per line, or more where the font in use needs it. Fitted at each
  // showing, for the font then in use; a new balance never needs more, as no middle line is
  // longer than the first.
  QSize line(kWidth, kLineHeight);
  for (const QLabel* label : {&Label1, &Label3, &Label2}) line = line.expandedTo(label->sizeHint());
  int top = 0;
  for (QLabel* label : {&Label1, &Label3, &Label2}) {
    label->setGeometry(0, top, line.width(), line.height());
    top += line.height();
  }
  resize(line.width(), top + strip_);
}

void TDForm::SetBackground(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, ColorFromPlatform(settings_.FensterFarbe));
  widget.setPalette(palette);
}

void TDForm::FormShow() {
  FitToText();
  // The height before this showing counts: without the strip at first, with it afterwards.
  PlaceInWorkArea(*this, settings_.XPos, settings_.YPos);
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
