#include "app/qt/tray_lights.h"

#include <QApplication>
#include <QDateTime>
#include <QMenu>

namespace qm {

TrayLights::TrayLights(QMenu* menu, QObject* parent)
    : QObject(parent), TrayIconGruen(this), TrayIconRot(this), TrayIconGelb(this) {
  TrayIconGruen.setToolTip(QStringLiteral("DruckQuota  OK"));
  TrayIconGelb.setToolTip(QStringLiteral("DruckQuota Gering"));
  TrayIconRot.setToolTip(QStringLiteral("DruckQuota  ausgeschöpft"));
  for (QSystemTrayIcon* icon : {&TrayIconGruen, &TrayIconRot, &TrayIconGelb}) {
    icon->setContextMenu(menu);
    connect(icon, &QSystemTrayIcon::activated, this, &TrayLights::Activated);
  }
}

QSystemTrayIcon& TrayLights::IconRef(TrafficLight light) {
  switch (light) {
    case TrafficLight::Gruen: return TrayIconGruen;
    case TrafficLight::Gelb: return TrayIconGelb;
    case TrafficLight::Rot: break;
  }
  return TrayIconRot;
}

const QSystemTrayIcon& TrayLights::Icon(TrafficLight light) const {
  return const_cast<TrayLights*>(this)->IconRef(light);
}

void TrayLights::SetPicture(TrafficLight light, const QIcon& picture) { IconRef(light).setIcon(picture); }

void TrayLights::ShowOnly(TrafficLight light) {
  QSystemTrayIcon& shown = IconRef(light);
  // Showing a visible icon or hiding a hidden one would make the panel flicker.
  if (!shown.isVisible()) shown.show();
  for (TrafficLight other : {TrafficLight::Gruen, TrafficLight::Rot, TrafficLight::Gelb}) {
    if (other != light && IconRef(other).isVisible()) IconRef(other).hide();
  }
}

void TrayLights::HideAll() {
  for (QSystemTrayIcon* icon : {&TrayIconGruen, &TrayIconRot, &TrayIconGelb}) icon->hide();
}

void TrayLights::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const bool followsTrigger = reason == QSystemTrayIcon::DoubleClick && lastActivation_ >= 0 &&
                              now - lastActivation_ <= QApplication::doubleClickInterval();
  lastActivation_ = reason == QSystemTrayIcon::Trigger ? now : -1;
  if (followsTrigger || !onActivated) return;
  onActivated();
}

}  // namespace qm
