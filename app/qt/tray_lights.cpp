/*
 * Keeps the wanted light and its pictures apart from the real tray icons, so both can be set
 * before a tray exists. SetPicture and ShowOnly store their value first and touch the icons only
 * if Attach has made them; Attach then replays what was stored. Clicks on the three icons meet in
 * Activated, which merges a click and its double-click into one call of onActivated.
 */
#include "app/qt/tray_lights.h"

#include <QApplication>
#include <QDateTime>
#include <QMenu>

namespace qm {

namespace {

constexpr std::array<TrafficLight, 3> kLights{TrafficLight::Gruen, TrafficLight::Rot, TrafficLight::Gelb};

}  // namespace

struct TrayLights::Icons {
  // The icons are members and also children of the parent. They are destroyed before its QObject
  // base, and so leave its child list before that deletes what remains.
  explicit Icons(QObject* parent) : TrayIconGruen(parent), TrayIconRot(parent), TrayIconGelb(parent) {}

  QSystemTrayIcon& Of(TrafficLight light) {
    switch (light) {
      case TrafficLight::Gruen:
        return TrayIconGruen;
      case TrafficLight::Gelb:
        return TrayIconGelb;
      case TrafficLight::Rot:
        break;
    }
    return TrayIconRot;
  }

  QSystemTrayIcon TrayIconGruen;
  QSystemTrayIcon TrayIconRot;
  QSystemTrayIcon TrayIconGelb;
};

TrayLights::TrayLights(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {}

TrayLights::~TrayLights() = default;

void TrayLights::Attach() {
  if (icons_) return;
  icons_ = std::make_unique<Icons>(this);
  icons_->TrayIconGruen.setToolTip(QStringLiteral("DruckQuota  OK"));
  icons_->TrayIconGelb.setToolTip(QStringLiteral("DruckQuota Gering"));
  icons_->TrayIconRot.setToolTip(QStringLiteral("DruckQuota  ausgeschöpft"));
  for (TrafficLight light : kLights) {
    QSystemTrayIcon& icon = icons_->Of(light);
    icon.setIcon(Picture(light));
    icon.setContextMenu(menu_);
    connect(&icon, &QSystemTrayIcon::activated, this, &TrayLights::Activated);
  }
  // After HideAll, or before the first ShowOnly, nothing is remembered and all three stay hidden.
  if (shown_) icons_->Of(*shown_).show();
}

void TrayLights::SetPicture(TrafficLight light, const QIcon& picture) {
  pictures_[Index(light)] = picture;
  if (icons_) icons_->Of(light).setIcon(picture);
}

void TrayLights::ShowOnly(TrafficLight light) {
  shown_ = light;
  if (!icons_) return;
  QSystemTrayIcon& shown = icons_->Of(light);
  // Showing a visible icon or hiding a hidden one would make the panel flicker.
  if (!shown.isVisible()) shown.show();
  for (TrafficLight other : kLights) {
    if (other != light && icons_->Of(other).isVisible()) icons_->Of(other).hide();
  }
}

void TrayLights::HideAll() {
  shown_.reset();
  if (!icons_) return;
  for (TrafficLight light : kLights) icons_->Of(light).hide();
}

void TrayLights::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // With an interval of 400 ms, a Trigger at 1000 calls onActivated and a DoubleClick at 1200 is
  // swallowed; a DoubleClick without a Trigger before it calls onActivated itself.
  const bool followsTrigger = reason == QSystemTrayIcon::DoubleClick && lastActivation_ >= 0 &&
                              now - lastActivation_ <= QApplication::doubleClickInterval();
  lastActivation_ = reason == QSystemTrayIcon::Trigger ? now : -1;
  if (followsTrigger || !onActivated) return;
  onActivated();
}

}  // namespace qm
