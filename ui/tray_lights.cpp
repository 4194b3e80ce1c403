/*
 * Drives one tray icon from a remembered light and one picture per light. SetPicture and ShowOnly
 * store their values at any time, and Show applies them once both an icon and a light exist, so
 * the calls may come before or after Attach. Clicks on the icon pass through Activated, which
 * drops the second half of a double-click before calling onActivated.
 */
#include "ui/tray_lights.h"

#include <QApplication>
#include <QDateTime>
#include <QMenu>

namespace qm {

namespace {

QString ToolTip(TrafficLight light) {
  switch (light) {
    case TrafficLight::Gruen:
      return QStringLiteral("DruckQuota  OK");
    case TrafficLight::Gelb:
      return QStringLiteral("DruckQuota Gering");
    case TrafficLight::Rot:
      break;
  }
  return QStringLiteral("DruckQuota  ausgeschöpft");
}

}  // namespace

TrayLights::TrayLights(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {}

TrayLights::~TrayLights() = default;

void TrayLights::Attach() {
  if (icon_) return;
  icon_ = std::make_unique<QSystemTrayIcon>(this);
  icon_->setContextMenu(menu_);
  connect(icon_.get(), &QSystemTrayIcon::activated, this, &TrayLights::Activated);
  Show();
}

void TrayLights::SetPicture(TrafficLight light, const QIcon& picture) {
  pictures_[Index(light)] = picture;
  // Pictures of the other lights wait in the array until their light is shown.
  if (shown_ == light) Show();
}

void TrayLights::ShowOnly(TrafficLight light) {
  const bool changed = shown_ != light;
  shown_ = light;
  // Setting the light that is shown again would make the panel flicker.
  if (changed || (icon_ && !icon_->isVisible())) Show();
}

void TrayLights::HideAll() {
  // With no light remembered, the next ShowOnly counts as a change even for the same light and
  // brings the icon back.
  shown_.reset();
  if (icon_) icon_->hide();
}

void TrayLights::Show() {
  if (!icon_ || !shown_) return;
  icon_->setIcon(Picture(*shown_));
  icon_->setToolTip(ToolTip(*shown_));
  if (!icon_->isVisible()) icon_->show();
}

void TrayLights::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // With an interval of 400 ms, a Trigger at 1000 and a DoubleClick at 1200 are one gesture, and
  // the second is dropped. A DoubleClick without a Trigger before it finds -1 here and goes
  // through.
  const bool followsTrigger = reason == QSystemTrayIcon::DoubleClick && lastActivation_ >= 0 &&
                              now - lastActivation_ <= QApplication::doubleClickInterval();
  // Any double-click clears the time, so one Trigger can swallow at most one of them.
  lastActivation_ = reason == QSystemTrayIcon::Trigger ? now : -1;
  if (followsTrigger || !onActivated) return;
  onActivated();
}

}  // namespace qm
