#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

#include "app/program_status.h"
#include "app/qt/dispatcher_host.h"
#include "base/local_address.h"
#include "base/local_ip.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"
#include "ui/tray_lights.h"

namespace qm {

class Dispatcher;
class Log;
class TDForm;
class TDebugForm;
class UserDialogs;

// The main window: a tiny borderless indicator that normally stays hidden. It owns the
// listener, the tray icons, the tray menu and the start-up timer; closing it ends the program.
class TMainForm1 : public QWidget, public QuotaView, public DispatcherHost {
  Q_OBJECT

 public:
  // Three seconds after start-up the timer recomputes the tray icon and logs the start-up lines.
  static constexpr std::chrono::milliseconds kStartupDelay{3000};

  TMainForm1(const RegionalSettings& regional, Log& log,
             std::chrono::milliseconds startupDelay = kStartupDelay);
  ~TMainForm1() override;

  // Start-up, once the other windows exist: settings, menu, desktop window, listener,
  // balance file, start message.
  void FormCreate(UserDialogs& dialogs, TDebugForm& debugForm);
  // Runs when the application starts, and whenever the hidden menu entry makes it visible.
  void FormShow();

  // QuotaView
  void ShowTrayIcon(TrafficLight light) override;
  void RefreshQuota() override;
  // DispatcherHost
  void FirstShowDialog() override;
  void CloseMainWindow() override;
  void YesToAllGiven() override;

  void SetTrayIcon() { quota_.SetTrayIcon(); }
  void ShowQuotaMessage();
  // The display went away (the session ended): the last line, straight to the log file, as
  // the process ends right after.
  void DisplayLost();
  // What `quotamelder --status` is told.
  [[nodiscard]] ProgramStatus Status() const;

  QuotaTracker& Quota() { return quota_; }
  LocalAddress& OwnAddress() { return ownAddress_; }
  Settings& CurrentSettings() { return settings_; }
  TrayLights& Tray() { return *tray_; }
  QMenu& Menu() { return PopupMenu1; }
  TDForm& Desktop() { return *DForm; }
  [[nodiscard]] bool Closed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void SetMainFormColors();

  // Start-up and shut-down (main_form_startup.cpp): FormCreate's steps in their order.
  void KeepDesktopPlace();
  void ReadConfigurationStep();
  void ShowDesktopWindowStep();
  void OpenListenerStep();
  void ReadBalanceFileStep();
  void Report(const std::string& text);
  void Timer1Timer();
  void FormClose();

  // The tray icons and the menu (main_form_tray_menu.cpp).
  void BuildTrayAndMenu();
  void ShowMenuEntries();
  void RefreshBalanceEntry();
  void WatchForTray();
  void MenuItem1Click();
  void MenuItem2Click();
  void MenuItem3Click();
  void MenuItem4Click();
  void MenuItem5Click();
  void MenuItemAlleClick();

  const RegionalSettings& regional_;
  Log& log_;
  Settings settings_;
  QuotaTracker quota_;
  UserDialogs* dialogs_ = nullptr;
  TDebugForm* debugForm_ = nullptr;

  QLabel Label1;     // "Druck-", the indicator's upper line
  QLabel Label2;     // "Quota", its lower line
  QMenu PopupMenu1;  // the tray menu
  // The balance, first in the menu: some trays show no tooltip and open the menu on a click.
  QAction* MenuItemGuthaben = nullptr;
  // Shown, with its check mark, while later print jobs are confirmed without asking (Yes to
  // all); unchecking it asks again from the next job on.
  QAction* MenuItemAlle = nullptr;
  QAction* MenuItem1 = nullptr;  // "Über Quotamelder": the about box
  QAction* MenuItem2 = nullptr;  // "Beenden", debug mode only
  QAction* MenuItem3 = nullptr;  // "Debug Window", debug mode only
  QAction* MenuItem4 = nullptr;  // "Desktop Info": the desktop window on and off, with Menue=1
  QAction* MenuItem5 = nullptr;  // "MainFormVisible": the indicator window, never shown in the menu
  QTimer Timer1;                 // debug or log mode: shortly after start, the start-up warnings into the log
  // Runs while the desktop window stands in for a missing tray.
  QTimer trayWatch_;
  TrayLights* tray_ = nullptr;
  std::unique_ptr<TDForm> DForm;
  // Looked up once from the start, off the GUI thread.
  LocalAddress ownAddress_{&LocalIP};
  std::unique_ptr<Dispatcher> dispatcher_;

  bool MainFormVisible = false;
  std::string KonfigMeldung;
  std::string ListenMeldung;
  std::string BalanceMeldung;
  bool closed_ = false;
};

}  // namespace qm
