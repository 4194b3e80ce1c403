#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/settings.h"
#include "quota/desktop_place.h"
#include "quota/quota_tracker.h"

namespace qm {

struct RegionalSettings;

// The desktop info window: a small borderless always-on-top window with the balance in
// three centred lines. Created hidden; others show and hide it. The user can drag it with
// the left mouse button; from then on it shows where it was put instead of in its corner.
class TDForm : public QWidget {
  Q_OBJECT

 public:
  // The designed size of a line; a font that needs more gets more.
  static constexpr int kWidth = 192;
  static constexpr int kLineHeight = 18;
  // Below the three lines once the window has been shown, a strip that also opens the balance box.
  static constexpr int kStrip = 2;
  // Between the text and every edge of the window.
  static constexpr int kMargin = 4;

  // formDblClick runs on a double-click anywhere on the window (the balance message box).
  TDForm(const Settings& settings, const QuotaTracker& druckQuota, const RegionalSettings& regional,
         std::function<void()> formDblClick);

  // The two lower lines follow DruckQuota; also while the window is hidden.
  void RefreshQuota();

  // Where the user put the window in an earlier session: shown there while that place is on a
  // screen, else in its corner.
  void SetUserPlace(std::optional<DesktopPlace> place) { userPlace_ = place; }
  [[nodiscard]] std::optional<DesktopPlace> UserPlace() const { return userPlace_; }

  QLabel Label1;  // top line, "Ihr aktuelles Druckkontingent:"
  QLabel Label3;  // middle line, the amount: "beträgt 12,34"
  QLabel Label2;  // bottom line, the unit: "Guthabeneinheiten"

 Q_SIGNALS:
  // The user has dragged the window to this place.
  void placeChosen(qm::DesktopPlace place);
  // A right-click on the window: the tray menu opens there.
  void menuRequested(QPoint globalPos);

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void FitToText();
  void SetBackground(QWidget& widget);

  const Settings& settings_;
  const QuotaTracker& quota_;
  const RegionalSettings& regional_;
  std::function<void()> formDblClick_;
  int strip_ = 0;
  std::optional<DesktopPlace> userPlace_;
  // While the left button is down: where it went down, relative to the window's corner.
  std::optional<QPoint> grabbedAt_;
  bool dragged_ = false;
};

}  // namespace qm
