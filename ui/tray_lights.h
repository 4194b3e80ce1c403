#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "quota/quota_tracker.h"

class QMenu;

namespace qm {

// The traffic light in the tray: one tray icon whose picture and tooltip are those of the
// light shown (TrayIconGruen, TrayIconGelb, TrayIconRot). A change of light changes them in
// place, so a StatusNotifier host keeps the item where the user put it, and the tray never
// goes empty. Until a tray is there, pictures and the light are only remembered (see Attach).
class TrayLights : public QObject {
  Q_OBJECT

 public:
  TrayLights(QMenu* menu, QObject* parent);
  ~TrayLights() override;

  // Makes the icon and puts it into the tray, once one is there.
  void Attach();
  [[nodiscard]] bool Attached() const { return icon_ != nullptr; }

  void SetPicture(TrafficLight light, const QIcon& picture);
  [[nodiscard]] const QIcon& Picture(TrafficLight light) const { return pictures_[Index(light)]; }
  void ShowOnly(TrafficLight light);
  void HideAll();
  [[nodiscard]] bool IsVisible(TrafficLight light) const { return shown_ == light; }

  // A single activation or a double-click: both open the balance box, but the double-click
  // that follows a single activation (XEmbed trays send both) opens no second one.
  std::function<void()> onActivated;

 private:
  static std::size_t Index(TrafficLight light) { return static_cast<std::size_t>(light); }
  // The icon takes the picture and tooltip of the light shown.
  void Show();
  void Activated(QSystemTrayIcon::ActivationReason reason);

  QMenu* menu_;
  std::array<QIcon, 3> pictures_;
  std::optional<TrafficLight> shown_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  qint64 lastActivation_ = -1;
};

}  // namespace qm
