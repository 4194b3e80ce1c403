// The tray icons and the tray menu of the main window: how they are built and wired, the
// menu's handlers, and the tray that appears after start.
#include <QMetaObject>

#include "app/qt/dispatcher.h"
#include "app/qt/main_form.h"
#include "app/qt/tray_host.h"
#include "ui/show_about.h"
#include "ui/tray_pictures.h"
#include "ui/u_debug.h"
#include "ui/u_desktop.h"

namespace qm {

namespace {

constexpr int kTrayWatchMs = 2000;

}  // namespace

void TMainForm1::BuildTrayAndMenu() {
  // Top to bottom as the user sees them.
  MenuItemGuthaben = PopupMenu1.addAction(QString(), this, &TMainForm1::ShowQuotaMessage);
  MenuItemAlle = PopupMenu1.addAction(QStringLiteral("Alle Druckaufträge ohne Nachfrage bestätigen"), this,
                                      &TMainForm1::MenuItemAlleClick);
  MenuItemAlle->setCheckable(true);
  MenuItemAlle->setVisible(false);
  // The balance entry's tooltip tells whether jobs are confirmed without asking.
  PopupMenu1.setToolTipsVisible(true);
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
  // The menu is the context menu of the tray icons and of the main window's two labels.
  for (QLabel* label : {&Label1, &Label2}) {
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QWidget::customContextMenuRequested, this,
            [this, label](const QPoint& at) { PopupMenu1.popup(label->mapToGlobal(at)); });
  }

  tray_ = new TrayLights(&PopupMenu1, this);
  for (TrafficLight light : {TrafficLight::Gruen, TrafficLight::Gelb, TrafficLight::Rot}) {
    tray_->SetPicture(light, BuiltInTrayIcon(light));
  }
  // Queued, so that the box never opens inside the tray's own event.
  tray_->onActivated = [this] {
    QMetaObject::invokeMethod(this, &TMainForm1::ShowQuotaMessage, Qt::QueuedConnection);
  };
  trayWatch_.setInterval(kTrayWatchMs);
  connect(&trayWatch_, &QTimer::timeout, this, &TMainForm1::WatchForTray);
}

void TMainForm1::ShowMenuEntries() {
  if (settings_.Debug != 0) {
    MenuItem2->setVisible(true);
    MenuItem3->setVisible(true);
  }
  if (settings_.MenueInfo != 0) {
    MenuItem4->setVisible(true);
    MenuItem4->setChecked(false);
  }
}

void TMainForm1::RefreshBalanceEntry() {
  const QString text = QString::fromStdString(QuotaMenuText(quota_.DruckQuota, regional_));
  MenuItemGuthaben->setText(text);
  MenuItemGuthaben->setToolTip(
      MenuItemAlle->isChecked()
          ? text + QStringLiteral("\nAlle Druckaufträge werden ohne Nachfrage bestätigt.")
          : QString());
}

void TMainForm1::YesToAllGiven() {
  MenuItemAlle->setChecked(true);
  MenuItemAlle->setVisible(true);
  RefreshBalanceEntry();
}

void TMainForm1::MenuItemAlleClick() {
  // QAction has taken the check mark off already; it can only be taken off, as only a Yes to
  // all sets it. The choice is not stored: the next start asks again anyway.
  if (MenuItemAlle->isChecked()) return;
  if (dispatcher_) dispatcher_->AlleFolgendenOK = false;
  MenuItemAlle->setVisible(false);
  RefreshBalanceEntry();
}

void TMainForm1::WatchForTray() {
  if (!TrayPresent()) return;
  trayWatch_.stop();
  tray_->Attach();
  // The stand-in goes; a desktop window that Info or the menu asked for stays.
  if (!MenuItem4->isChecked()) DForm->hide();
  if (settings_.DebugOrLog) log_.LogMsg("Hinweis: Infobereich (System Tray) jetzt vorhanden.");
}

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

}  // namespace qm
