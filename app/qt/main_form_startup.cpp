// Start-up and shut-down of the main window: the steps of FormCreate in their order, the
// start-up timer that hands the collected lines to the log, and FormClose.
#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <tuple>

#include "app/configuration.h"
#include "app/qt/config_folders.h"
#include "app/qt/dispatcher.h"
#include "app/qt/main_form.h"
#include "app/qt/tray_host.h"
#include "base/private_folder.h"
#include "base/utf8_path.h"
#include "quota/balance_file.h"
#include "quota/desktop_place.h"
#include "rpc/user_dialogs.h"
#include "ui/tray_pictures.h"
#include "ui/u_debug.h"
#include "ui/u_desktop.h"

namespace qm {

namespace {

constexpr int kDesignedPort = 7654;

}  // namespace

void TMainForm1::FormCreate(UserDialogs& dialogs, TDebugForm& debugForm) {
  dialogs_ = &dialogs;
  debugForm_ = &debugForm;
  DForm = std::make_unique<TDForm>(settings_, quota_, regional_, [this] { ShowQuotaMessage(); });
  KeepDesktopPlace();
  MainFormVisible = false;
  KonfigMeldung.clear();
  BalanceMeldung.clear();
  ListenMeldung.clear();

  // Runs to its end: the boxes of start-up wait for nobody, and the listener serves while they are open.
  ReadConfigurationStep();
  ShowMenuEntries();
  ShowDesktopWindowStep();
  OpenListenerStep();
  if (!settings_.BDateiPfad.empty()) ReadBalanceFileStep();
  DForm->RefreshQuota();
  if (settings_.DebugOrLog) Timer1.start();
  if (!settings_.logDateiPfad.empty()) {
    log_.WriteLogFile("Quotamelder ist gestartet ... Port: " + std::to_string(dispatcher_->Port()) +
                      " IP: " + ownAddress_.Text());
  }
}

void TMainForm1::KeepDesktopPlace() {
  // Where the user dragged the desktop window last, and from now on, in the program's state folder.
  const std::string file = DesktopPlaceFile(UserFoldersFromEnvironment());
  DForm->SetUserPlace(ReadDesktopPlace(file));
  connect(DForm.get(), &TDForm::placeChosen, this, [this, file](DesktopPlace place) {
    if (!WriteDesktopPlace(file, place) && settings_.DebugOrLog) {
      log_.LogMsg("Hinweis: Der Platz des Desktop-Fensters kann nicht gespeichert werden: " + file);
    }
  });
  connect(DForm.get(), &TDForm::menuRequested, this, [this](QPoint at) { PopupMenu1.popup(at); });
}

void TMainForm1::ReadConfigurationStep() {
  const UserFolders user = UserFoldersFromEnvironment();
  Configuration configuration = ReadConfiguration(ConfigFolders(), regional_, user);
  if (!configuration.fileFound) dialogs_->Inform(configuration.missingMessage);
  settings_ = std::move(configuration.settings);
  KonfigMeldung = std::move(configuration.KonfigMeldung);
  // The state folder is the program's own: made when a log file is to go there.
  const std::string stateFolder = StateFolder(user);
  if (!stateFolder.empty() && settings_.logDateiPfad.starts_with(stateFolder + "/")) {
    MakePrivateFolder(Utf8FromPath(PathFromUtf8(settings_.logDateiPfad).parent_path()));
  }
  log_.Configure(settings_.Debug != 0, settings_.logDateiPfad, settings_.logDateiMaxMB);
  quota_.BWarning = settings_.BWarning;

  // Icon names count from the folder of the file that names them.
  const std::tuple<TrafficLight, const char*, const std::string*> icons[] = {
      {TrafficLight::Gruen, "Icon-Datei-Gruen", &settings_.IconDateiGruen},
      {TrafficLight::Gelb, "Icon-Datei-Gelb", &settings_.IconDateiGelb},
      {TrafficLight::Rot, "Icon-Datei-Rot", &settings_.IconDateiRot}};
  for (const auto& [light, key, name] : icons) {
    const std::string path = IconFilePath(FolderOf(configuration, key), *name);
    if (path.empty()) continue;
    const QIcon picture = LoadTrayPicture(path);
    if (!picture.isNull()) {
      tray_->SetPicture(light, picture);
    } else if (settings_.DebugOrLog) {
      // The built-in picture stays; the log says why the administrator's does not show.
      log_.LogMsg("Hinweis: Die Icon-Datei " + path + " ist kein lesbares Bild, das eingebaute Bild bleibt.");
    }
  }
  // The green icon stands in the tray from the start, whatever the balance.
  tray_->ShowOnly(TrafficLight::Gruen);
}

void TMainForm1::ShowDesktopWindowStep() {
  if (settings_.DesktopInfo == 1) {
    DForm->show();
    MenuItem4->setChecked(true);
  }
  if (TrayPresent()) {
    tray_->Attach();
    return;
  }
  // Without a tray the desktop window is the only place the balance can be seen.
  if (settings_.DebugOrLog) {
    log_.WriteLogFile(
        "Hinweis: Kein Infobereich (System Tray) vorhanden, das Guthaben steht im Desktop-Fenster.");
  }
  DForm->show();
  trayWatch_.start();
}

void TMainForm1::OpenListenerStep() {
  const int port = settings_.LTCPPort > 0 ? settings_.LTCPPort : kDesignedPort;
  dispatcher_ = std::make_unique<Dispatcher>(log_, settings_, *dialogs_, *this, quota_, ownAddress_);
  const bool listening = dispatcher_->Listen(static_cast<quint16>(port));
  if (settings_.Debug != 0) {
    ListenMeldung = "Return-Code von LTCPComponent1.listen = " + std::string(listening ? "1" : "0");
  }
}

void TMainForm1::ReadBalanceFileStep() {
  const BalanceFileOutcome outcome = ReadBalanceFile(settings_.BDateiPfad, quota_);
  if (outcome.found) {
    quota_.SetTrayIcon();
    if (settings_.DebugOrLog) {
      BalanceMeldung = "Balance-Datei " + settings_.BDateiPfad +
                       " geladen, DruckQuota = " + std::to_string(quota_.DruckQuota);
    }
    return;
  }
  Report(outcome.message);
}

// Start-up warnings: the log file when one is set, and a box in debug mode.
void TMainForm1::Report(const std::string& text) {
  if (!settings_.logDateiPfad.empty()) log_.WriteLogFile(text);
  if (settings_.Debug != 0) dialogs_->Inform(text);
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

void TMainForm1::DisplayLost() {
  if (closed_ || settings_.logDateiPfad.empty()) return;
  closed_ = true;
  log_.WriteLogFile("Quotamelder beendet: die Verbindung zur Anzeige ist abgebrochen.");
}

void TMainForm1::FormClose() {
  trayWatch_.stop();
  if (DForm) DForm->hide();
  if (dispatcher_) dispatcher_->Shutdown();
  if (dialogs_ != nullptr) dialogs_->CloseAll();
  if (debugForm_ != nullptr) debugForm_->hide();
  tray_->HideAll();
  if (settings_.DebugOrLog) log_.LogMsg("Quotamelder vom User beendet.");
  QCoreApplication::quit();
}

}  // namespace qm
