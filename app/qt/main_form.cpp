// The main window itself: the tiny indicator, its colours and its place, the balance it
// shows, and what the dispatcher needs of it. Start-up and shut-down are in
// main_form_startup.cpp, the tray icons and the menu in main_form_tray_menu.cpp.
#include "app/qt/main_form.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QVBoxLayout>

#include "app/qt/dispatcher.h"
#include "ui/colors.h"
#include "ui/message_box.h"
#include "ui/screen_place.h"
#include "ui/u_debug.h"
#include "ui/u_desktop.h"

namespace qm {

TMainForm1::TMainForm1(const RegionalSettings& regional, Log& log, std::chrono::milliseconds startupDelay)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      regional_(regional),
      log_(log),
      quota_(regional, *this),
      Label1(QStringLiteral("Druck-"), this),
      Label2(QStringLiteral("Quota"), this),
      PopupMenu1(this) {
  setWindowTitle(QStringLiteral("Quotamelder"));
  resize(312, 145);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QLabel* label : {&Label1, &Label2}) {
    label->setFixedHeight(18);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    layout->addWidget(label);
  }
  layout->addStretch();
  setAutoFillBackground(true);
  BuildTrayAndMenu();
  // Only set up here: FormCreate starts it, and only when settings_.DebugOrLog is set.
  Timer1.setInterval(startupDelay);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &TMainForm1::Timer1Timer);
}

// Defined here because the header only forward-declares Dispatcher and TDForm, and unique_ptr
// needs the complete types to delete what it holds.
TMainForm1::~TMainForm1() = default;

void TMainForm1::FormShow() {
  // The two labels of 18 pixels take 36 of the 45, and the stretch below them gets the other 9.
  resize(60, 45);
  PlaceInWorkArea(*this, settings_.XPos, settings_.YPos);
  // At start MainFormVisible is false and the window stays hidden; MenuItem5Click sets it to true
  // before it calls here.
  setVisible(MainFormVisible);
  SetMainFormColors();
  if (debugForm_ != nullptr) log_.BindWindow(debugForm_->MemoSink());
}

void TMainForm1::SetMainFormColors() {
  // Yellow is the starting value, which the Gelb case keeps.
  std::uint32_t colour = settings_.FarbeGelb;
  switch (MainFormLight(quota_.DruckQuota, quota_.BWarning)) {
    case TrafficLight::Rot:
      colour = settings_.FarbeRot;
      break;
    case TrafficLight::Gruen:
      colour = settings_.FarbeGruen;
      break;
    case TrafficLight::Gelb:
      break;
  }
  // All three fill their own background, so each needs the colour in its own palette; only the
  // labels draw text and take FontFarbe.
  for (QWidget* widget :
       {static_cast<QWidget*>(this), static_cast<QWidget*>(&Label1), static_cast<QWidget*>(&Label2)}) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorFromPlatform(colour));
    if (widget != this) palette.setColor(QPalette::WindowText, ColorFromPlatform(settings_.FontFarbe));
    widget->setPalette(palette);
  }
}

void TMainForm1::ShowTrayIcon(TrafficLight light) {
  tray_->ShowOnly(light);
  RefreshBalanceEntry();
}

void TMainForm1::RefreshQuota() {
  // DForm is null until FormCreate makes it.
  if (DForm) DForm->RefreshQuota();
  RefreshBalanceEntry();
}

void TMainForm1::FirstShowDialog() {
  // Only the value 2 waits for this call. It becomes 1 below, so a second call returns at once,
  // and the check mark keeps WatchForTray from hiding the window when a tray appears.
  if (settings_.DesktopInfo != 2) return;
  DForm->show();
  settings_.DesktopInfo = 1;
  MenuItem4->setChecked(true);
}

void TMainForm1::CloseMainWindow() {
  // Queued: the handler that asks for the close returns first.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm1::ShowQuotaMessage() {
  // The tray icon queues its call, which can therefore arrive after the window has closed.
  if (closed_) return;
  // Nothing waits for the box: a print-server dialog answered meanwhile is answered at once.
  OpenPlainMessage(QStringLiteral("ShowQuotaMessage"), QuotaMessageText(quota_.DruckQuota, regional_));
}

ProgramStatus TMainForm1::Status() const {
  ProgramStatus status;
  status.clientIP = settings_.DefClientIP;
  status.DruckQuota = quota_.DruckQuota;
  status.logFile = log_.LogDateiPfad();
  status.logTrouble = log_.FileTrouble();
  status.port = settings_.LTCPPort;
  // Until OpenListenerStep has made the dispatcher, the configured port is reported. Afterwards
  // the dispatcher's port replaces it: with LTCPPort = 0 the listener is asked for 7654.
  if (!dispatcher_) return status;
  status.listening = dispatcher_->Listening();
  status.port = dispatcher_->Port();
  if (!dispatcher_->LastMethod().empty()) {
    const auto at =
        std::chrono::duration_cast<std::chrono::milliseconds>(dispatcher_->LastCall().time_since_epoch());
    status.lastCall = QDateTime::fromMSecsSinceEpoch(at.count())
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          .toStdString();
    status.lastMethod = dispatcher_->LastMethod();
  }
  return status;
}

void TMainForm1::mouseDoubleClickEvent(QMouseEvent*) { ShowQuotaMessage(); }

void TMainForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  // Set before FormClose runs, so a further close event is accepted without a second shut-down.
  // DisplayLost sets it too, and a close after that skips FormClose.
  closed_ = true;
  FormClose();
}

}  // namespace qm
