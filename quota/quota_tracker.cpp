#include "quota/quota_tracker.h"

#include <limits>
#include <optional>

#include "base/text.h"

namespace qm {

namespace {

// The print server's standard message sentences; the number stands between start and end.
constexpr std::string_view kBalanceStart = "verfügen Sie über";
constexpr std::string_view kBalanceEnd = "Guthabeneinheiten.";
constexpr std::string_view kCostStart = "und wird";
constexpr std::string_view kCostEnd = "Guthabeneinheiten kosten.";
constexpr std::string_view kExhausted = "Ihr Druckkontingent ist vollständig aufgebraucht";
constexpr std::string_view kLow = "Das Guthaben auf Ihrem Druckkontingent ist gering";

// The balance file's report line; the figure ends where the next report line begins.
constexpr std::string_view kFileBalanceStart = "Account balance :";
constexpr std::string_view kFileBalanceEnd = "Total paid";

constexpr std::string_view kNoInformation = "Leider keine Information verfügbar.";

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

TrafficLight TrayLight(std::int32_t druckQuota, std::int32_t bWarning) {
  if (druckQuota == 0) return TrafficLight::Rot;
  if (druckQuota > bWarning) return TrafficLight::Gruen;
  return TrafficLight::Gelb;
}

TrafficLight MainFormLight(std::int32_t druckQuota, std::int32_t bWarning) {
  if (druckQuota == 0) return TrafficLight::Rot;
  if (druckQuota >= bWarning || druckQuota <= QuotaUnbekannt) return TrafficLight::Gruen;
  return TrafficLight::Gelb;
}

std::string QuotaMessageText(std::int32_t druckQuota, const RegionalSettings& regional) {
  const std::string body = druckQuota <= QuotaUnbekannt
                               ? std::string(kNoInformation)
                               : QuotaToText(druckQuota, regional) + " Guthabeneinheiten";
  return "Ihr Druckkontingent beträgt:\r\n\r\n" + body;
}

std::string QuotaMenuText(std::int32_t druckQuota, const RegionalSettings& regional) {
  if (druckQuota <= QuotaUnbekannt) return std::string(kNoInformation);
  return "Guthaben: " + QuotaToText(druckQuota, regional) + " Guthabeneinheiten";
}

void QuotaTracker::SetTrayIcon() { view_.ShowTrayIcon(TrayLight(DruckQuota, BWarning)); }

void QuotaTracker::ShowTrayIconGelb() { view_.ShowTrayIcon(TrafficLight::Gelb); }

std::int32_t QuotaTracker::ReadQuotaFromDialog(std::string_view dialogText) {
  std::int32_t cost = 0;

  const std::string balance = TextBetween(dialogText, kBalanceStart, kBalanceEnd);
  if (const std::string_view balanceText = Trim(balance); !balanceText.empty()) {
    // A balance that cannot be read is unknown, not used up: only the sentence below says that.
    DruckQuota = ReadHundredths(balanceText, regional_).value_or(QuotaUnbekannt);
    SetTrayIcon();
  }

  const std::string costSentence = TextBetween(dialogText, kCostStart, kCostEnd);
  if (const std::string_view costText = Trim(costSentence); !costText.empty()) {
    cost = ToHundredths(costText, 0, regional_);
  } else if (Contains(dialogText, kExhausted)) {
    DruckQuota = 0;
    SetTrayIcon();
  } else if (Contains(dialogText, kLow)) {
    ShowTrayIconGelb();
  }

  view_.RefreshQuota();
  return cost;
}

void QuotaTracker::SubtractConfirmedCost(std::int32_t cost) {
  // Saturates, so that an absurd cost cannot wrap the balance round to the other sign.
  const std::int64_t rest = std::int64_t{DruckQuota} - cost;
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  DruckQuota = static_cast<std::int32_t>(rest < kMin ? kMin : rest > kMax ? kMax : rest);
  SetTrayIcon();
  view_.RefreshQuota();
}

bool QuotaTracker::ParseBalanceText(std::string_view text) {
  const std::string balance = TextBetween(text, kFileBalanceStart, kFileBalanceEnd);
  const std::string_view balanceText = Trim(balance);
  if (balanceText.empty()) return false;
  // A figure that is no number is a report in another format, not a balance of 0.
  const std::optional<std::int32_t> balanceValue = ReadHundredths(balanceText, regional_);
  if (!balanceValue) return false;
  DruckQuota = *balanceValue;
  return true;
}

}  // namespace qm
