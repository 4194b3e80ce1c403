#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quota/amounts.h"

namespace qm {

struct RegionalSettings;

// The traffic light of the tray: only one icon can be shown.
enum class TrafficLight { Gruen, Gelb, Rot };

// Where the balance is shown. Implemented by the main window.
class QuotaView {
 public:
  virtual ~QuotaView() = default;
  // Shows the icon of the light first, then hides the other two.
  virtual void ShowTrayIcon(TrafficLight light) = 0;
  // The desktop window's labels follow DruckQuota.
  virtual void RefreshQuota() = 0;
};

// The tray icon for a balance: red at 0, green above BWarning, yellow otherwise.
TrafficLight TrayLight(std::int32_t druckQuota, std::int32_t bWarning);
// The main window's colour rule: red at 0, green at or above BWarning or without information.
TrafficLight MainFormLight(std::int32_t druckQuota, std::int32_t bWarning);

// The text of the balance message box.
std::string QuotaMessageText(std::int32_t druckQuota, const RegionalSettings& regional);
// The tray menu's first entry, where a desktop shows no tooltip: the balance in one line.
std::string QuotaMenuText(std::int32_t druckQuota, const RegionalSettings& regional);

// The balance and its changes.
class QuotaTracker {
 public:
  QuotaTracker(const RegionalSettings& regional, QuotaView& view) : regional_(regional), view_(view) {}

  std::int32_t DruckQuota = QuotaUnbekannt;
  std::int32_t BWarning = 0;

  void SetTrayIcon();
  void ShowTrayIconGelb();
  // Takes the balance and the job's cost out of a message text; returns the cost in hundredths.
  std::int32_t ReadQuotaFromDialog(std::string_view dialogText);
  // A confirmed job: the cost is subtracted (saturating), then the icon and the window follow.
  void SubtractConfirmedCost(std::int32_t cost);
  // The number after "Account balance :" into DruckQuota; false (unchanged) when there is
  // none or it is no number.
  bool ParseBalanceText(std::string_view text);

 private:
  const RegionalSettings& regional_;
  QuotaView& view_;
};

}  // namespace qm
