#include "app/qt/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <filesystem>

#include "app/configuration.h"
#include "app/qt/config_folders.h"
#include "app/qt/tray_host.h"
#include "base/version.h"
#include "quota/balance_file.h"
#include "quota/qt/message_box.h"
#include "quota/qt/show_about.h"
#include "rpc/qt/dispatcher.h"
#include "rpc/user_dialogs.h"
#include "ui/colors.h"
#include "ui/u_debug.h"
#include "ui/u_desktop.h"
#include "ui/tray_pictures.h"
#include "ui/screen_place.h"

namespace qm {

namespace {

constexpr int kDesignedPort = 7654;
constexpr int kStartupTimerMs = 3000;
constexpr int kTrayWatchMs = 2000;

}  // namespace

TMainForm1::TMainForm1(const RegionalSettings& regional, Log& log)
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
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QWidget::customContextMenuRequested, this,
            [this, label](const QPoint& at) { PopupMenu1.popup(label->mapToGlobal(at)); });
    layout->addWidget(label);
  }
  layout->addStretch();
  setAutoFillBackground(true);
  BuildMenu();
  tray_ = new TrayLights(&PopupMenu1, this);
  for (TrafficLight light : {TrafficLight::Gruen, TrafficLight::Gelb, TrafficLight::Rot}) {
    tray_->SetPicture(light, BuiltInTrayIcon(light));
  }
  // Queued, so that the box never opens inside the tray's own event.
  tray_->onActivated = [this] { QMetaObject::invokeMethod(this, &TMainForm1::ShowQuotaMessage, Qt::QueuedConnection); };
  Timer1.setInterval(kStartupTimerMs);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &TMainForm1::Timer1Timer);
  trayWatch_.setInterval(kTrayWatchMs);
  connect(&trayWatch_, &QTimer::timeout, this, &TMainForm1::WatchForTray);
}

TMainForm1::~TMainForm1() = default;

void TMainForm1::BuildMenu() {
  // Top to bottom as the user sees them.
  MenuItemGuthaben = PopupMenu1.addAction(QString(), this, &TMainForm1::ShowQuotaMessage);
  MenuItem3 = PopupMenu1.addAction(QStringLiteral("Debug Window"), this, &TMainForm1::MenuItem3Click);
  MenuItem2 = PopupMenu1.addAction(QStringLiteral("Beenden"), this, &TMainForm1::MenuItem2Click);
  MenuItem4 = PopupMenu1.addAction(QStringLiteral("Desktop Info"), this, &TMainForm1::MenuItem4Click);
  MenuItem1 = PopupMenu1.addAction(QStringLiteral("Über Quotamelder"), this, &TMainForm1::MenuItem1Click);
  MenuItem5 = PopupMenu1.addAction(QStringLiteral("MainFormVisible"), this, &TMainForm1::MenuItem5Click);
  MenuItem4->setCheckable(true);
  MenuItem5->setCheckable(true);
  MenuItem3->setVisible(false);
  MenuItem2->setVisible(false);
  MenuItem4->setVisible(false);
  MenuItem5->setVisible(false);
  RefreshBalanceEntry();
}

void TMainForm1::FormCreate(UserDialogs& dialogs, TDebugForm& debugForm) {
  dialogs_ = &dialogs;
  debugForm_ = &debugForm;
  DForm = std::make_unique<TDForm>(settings_, quota_, regional_, [this] { ShowQuotaMessage(); });
  MainFormVisible = false;
  KonfigMeldung.clear();
  BalanceMeldung.clear();
  ListenMeldung.clear();

  ReadConfigurationStep();
  // A message box of start-up runs the event loop: the program may have been closed in it.
  if (closed_) return;

  if (settings_.Debug != 0) {
    MenuItem2->setVisible(true);
    MenuItem3->setVisible(true);
  }
  if (settings_.MenueInfo != 0) {
    MenuItem4->setVisible(true);
    MenuItem4->setChecked(false);
  }
  if (settings_.DesktopInfo == 1) {
    DForm->show();
    MenuItem4->setChecked(true);
  }
  if (TrayPresent()) {
    tray_->Attach();
  } else {
    // Without a tray the desktop window is the only place the balance can be seen.
    if (settings_.DebugOrLog) {
      log_.WriteLogFile("Hinweis: Kein Infobereich (System Tray) vorhanden, das Guthaben steht im Desktop-Fenster.");
    }
    DForm->show();
    trayWatch_.start();
  }

  const int port = settings_.LTCPPort > 0 ? settings_.LTCPPort : kDesignedPort;
  LTCPComponent1 = std::make_unique<Dispatcher>(log_, settings_, dialogs, *this, ownAddress_);
  const bool listening = LTCPComponent1->Listen(static_cast<quint16>(port));
  if (closed_) return;
  if (settings_.Debug != 0) {
    ListenMeldung = "Return-Code von LTCPComponent1.listen = " + std::string(listening ? "1" : "0");
  }

  if (!settings_.BDateiPfad.empty()) ReadBalanceFileStep();
  if (closed_) return;
  DForm->RefreshQuota();
  if (settings_.DebugOrLog) Timer1.start();
  if (!settings_.logDateiPfad.empty()) {
    log_.WriteLogFile("Quotamelder ist gestartet ... Port: " + std::to_string(LTCPComponent1->Port()) +
                      " IP: " + ownAddress_.Text());
  }
}

void TMainForm1::ReadConfigurationStep() {
  const std::vector<std::string> folders = ConfigFolders();
  Configuration configuration = ReadConfiguration(folders, regional_);
  if (!configuration.fileFound) dialogs_->ShowMessage(configuration.missingMessage);
  settings_ = std::move(configuration.settings);
  KonfigMeldung = std::move(configuration.KonfigMeldung);
  log_.Configure(settings_.Debug != 0, settings_.logDateiPfad, settings_.logDateiMaxMB);
  quota_.BWarning = settings_.BWarning;

  // Icon names count from the folder that holds the configuration.
  const std::string iconFolder =
      configuration.fileFound ? std::filesystem::path(settings_.KonfigDateiPfad).parent_path().string() + "/"
                              : folders.front();
  const std::pair<TrafficLight, const std::string*> icons[] = {{TrafficLight::Gruen, &settings_.IconDateiGruen},
                                                               {TrafficLight::Gelb, &settings_.IconDateiGelb},
                                                               {TrafficLight::Rot, &settings_.IconDateiRot}};
  for (const auto& [light, name] : icons) {
    const std::string path = IconFilePath(iconFolder, *name);
    if (path.empty()) continue;
    const QIcon picture = LoadTrayPicture(path);
    if (!picture.isNull()) tray_->SetPicture(light, picture);
  }
  // The green icon stands in the tray from the start, whatever the balance.
  tray_->ShowOnly(TrafficLight::Gruen);
}

void TMainForm1::ReadBalanceFileStep() {
  const BalanceFileOutcome outcome = ReadBalanceFile(settings_.BDateiPfad, quota_);
  if (outcome.found) {
    quota_.SetTrayIcon();
    if (settings_.DebugOrLog) {
      BalanceMeldung = "Balance-Datei " + settings_.BDateiPfad + " geladen, DruckQuota = " + std::to_string(quota_.DruckQuota);
    }
    return;
  }
  Report(outcome.message);
}

// Start-up warnings: the log file when one is set, then a message box in debug mode. The
// line goes first: the program may be ended while the box is open, and its last line must
// stay last.
void TMainForm1::Report(const std::string& text) {
  if (!settings_.logDateiPfad.empty()) log_.WriteLogFile(text);
  if (settings_.Debug != 0) dialogs_->ShowMessage(text);
}

void TMainForm1::FormShow() {
  resize(60, 45);
  PlaceInWorkArea(*this, settings_.XPos, settings_.YPos);
  setVisible(MainFormVisible);
  SetMainFormColors();
  if (debugForm_ != nullptr) log_.BindWindow(debugForm_->MemoSink());
}

void TMainForm1::SetMainFormColors() {
  std::uint32_t colour = settings_.FarbeGelb;
  switch (MainFormLight(quota_.DruckQuota, quota_.BWarning)) {
    case TrafficLight::Rot: colour = settings_.FarbeRot; break;
    case TrafficLight::Gruen: colour = settings_.FarbeGruen; break;
    case TrafficLight::Gelb: break;
  }
  for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(&Label1), static_cast<QWidget*>(&Label2)}) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorFromPlatform(colour));
    if (widget != this) palette.setColor(QPalette::WindowText, ColorFromPlatform(settings_.FontFarbe));
    widget->setPalette(palette);
  }
}

void TMainForm1::Timer1Timer() {
  Timer1.stop();
  quota_.SetTrayIcon();
  if (!settings_.DebugOrLog) return;
  for (std::string* text : {&KonfigMeldung, &ListenMeldung, &BalanceMeldung}) {
    if (!text->empty()) log_.LogMsg(*text);
    text->clear();
  }
}

void TMainForm1::ShowTrayIcon(TrafficLight light) {
  tray_->ShowOnly(light);
  RefreshBalanceEntry();
}

void TMainForm1::RefreshQuota() {
  if (DForm) DForm->RefreshQuota();
  RefreshBalanceEntry();
}

void TMainForm1::RefreshBalanceEntry() {
  MenuItemGuthaben->setText(QString::fromStdString(QuotaMenuText(quota_.DruckQuota, regional_)));
}

void TMainForm1::WatchForTray() {
  if (!TrayPresent()) return;
  trayWatch_.stop();
  tray_->Attach();
  // The stand-in goes; a desktop window that Info or the menu asked for stays.
  if (!MenuItem4->isChecked()) DForm->hide();
  if (settings_.DebugOrLog) log_.LogMsg("Hinweis: Infobereich (System Tray) jetzt vorhanden.");
}

void TMainForm1::FirstShowDialog() {
  if (settings_.DesktopInfo != 2) return;
  DForm->show();
  settings_.DesktopInfo = 1;
  MenuItem4->setChecked(true);
}

std::int32_t TMainForm1::ReadQuotaFromDialog(const std::string& dialogText) {
  return quota_.ReadQuotaFromDialog(dialogText);
}

void TMainForm1::ConfirmedJob(std::int32_t cost) { quota_.SubtractConfirmedCost(cost); }

void TMainForm1::CloseMainWindow() {
  // Queued: the handler that asks for the close returns first.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm1::ShowQuotaMessage() {
  if (closed_) return;
  // Nothing waits for the box: a print-server dialog answered meanwhile is answered at once.
  OpenPlainMessage(QStringLiteral("ShowQuotaMessage"), QuotaMessageText(quota_.DruckQuota, regional_));
}

void TMainForm1::mouseDoubleClickEvent(QMouseEvent*) { ShowQuotaMessage(); }

void TMainForm1::MenuItem1Click() { ShowAbout(); }

void TMainForm1::MenuItem2Click() { close(); }

void TMainForm1::MenuItem3Click() {
  if (debugForm_ != nullptr) debugForm_->show();
}

void TMainForm1::MenuItem4Click() {
  // QAction toggles its check mark before the handler runs; the choice follows the mark as it was.
  const bool wasChecked = !MenuItem4->isChecked();
  if (wasChecked) {
    DForm->hide();
    settings_.DesktopInfo = 0;
  } else {
    DForm->show();
    settings_.DesktopInfo = 1;
  }
  MenuItem4->setChecked(!wasChecked);
}

void TMainForm1::MenuItem5Click() {
  const bool wasChecked = !MenuItem5->isChecked();
  MainFormVisible = !wasChecked;
  MenuItem5->setChecked(MainFormVisible);
  // Becoming visible runs the show steps (size, place, colours), which make it visible.
  if (MainFormVisible) {
    FormShow();
  } else {
    hide();
  }
  repaint();
}

void TMainForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closed_) return;
  closed_ = true;
  FormClose();
}

void TMainForm1::FormClose() {
  trayWatch_.stop();
  if (DForm) DForm->hide();
  if (LTCPComponent1) LTCPComponent1->Shutdown();
  if (dialogs_ != nullptr) dialogs_->CloseAll();
  if (debugForm_ != nullptr) debugForm_->hide();
  tray_->HideAll();
  if (settings_.DebugOrLog) log_.LogMsg("Quotamelder vom User beendet.");
  QCoreApplication::quit();
}

}  // namespace qm
