#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

#include "quota/quota_tracker.h"

class QMenu;

namespace qm {

// The three tray icons of the traffic light. Exactly one is visible at a time; the one
// to show is always shown before the other two are hidden, so the tray never goes empty.
class TrayLights : public QObject {
  Q_OBJECT

 public:
  TrayLights(QMenu* menu, QObject* parent);

  void SetPicture(TrafficLight light, const QIcon& picture);
  void ShowOnly(TrafficLight light);
  void HideAll();
  bool IsVisible(TrafficLight light) const { return Icon(light).isVisible(); }
  const QSystemTrayIcon& Icon(TrafficLight light) const;

  // A single activation or a double-click: both open the balance box, but the double-click
  // that follows a single activation (XEmbed trays send both) opens no second one.
  std::function<void()> onActivated;

 private:
  QSystemTrayIcon& IconRef(TrafficLight light);
  void Activated(QSystemTrayIcon::ActivationReason reason);

  QSystemTrayIcon TrayIconGruen;
  QSystemTrayIcon TrayIconRot;
  QSystemTrayIcon TrayIconGelb;
  qint64 lastActivation_ = -1;
};

}  // namespace qm
