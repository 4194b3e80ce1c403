#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "app/regional.h"
#include "app/settings.h"
#include "quota/quota_tracker.h"

namespace qm {

// The desktop info window: a small borderless always-on-top window with the balance in
// three centred lines. Created hidden; others show and hide it.
class TDForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 192;
  static constexpr int kDesignedHeight = 54;
  static constexpr int kShownHeight = 56;

  // formDblClick runs on a double-click anywhere on the window (the balance message box).
  TDForm(const Settings& settings, const QuotaTracker& druckQuota, const RegionalSettings& regional,
         std::function<void()> formDblClick);

  // The two lower lines follow DruckQuota; also while the window is hidden.
  void RefreshQuota();

  QLabel Label1;
  QLabel Label3;
  QLabel Label2;

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void SetBackground(QWidget& widget);

  const Settings& settings_;
  const QuotaTracker& quota_;
  const RegionalSettings& regional_;
  std::function<void()> formDblClick_;
};

}  // namespace qm
