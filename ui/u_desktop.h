#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "base/regional.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"

namespace qm {

// The desktop info window: a small borderless always-on-top window with the balance in
// three centred lines. Created hidden; others show and hide it.
class TDForm : public QWidget {
  Q_OBJECT

 public:
  // The designed size of a line; a font that needs more gets more.
  static constexpr int kWidth = 192;
  static constexpr int kLineHeight = 18;
  // Below the three lines once the window has been shown, a strip that also opens the balance box.
  static constexpr int kStrip = 2;

  // formDblClick runs on a double-click anywhere on the window (the balance message box).
  TDForm(const Settings& settings, const QuotaTracker& druckQuota, const RegionalSettings& regional,
         std::function<void()> formDblClick);

  // The two lower lines follow DruckQuota; also while the window is hidden.
  void RefreshQuota();

  QLabel Label1;  // top line, "Ihr aktuelles Druckkontingent:"
  QLabel Label3;  // middle line, the amount: "beträgt 12,34"
  QLabel Label2;  // bottom line, the unit: "Guthabeneinheiten"

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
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
};

}  // namespace qm
