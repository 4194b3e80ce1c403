// The balance file's text and the print server's message text, arbitrary bytes: the balance
// changes only when found, and the windows are asked exactly what the rules allow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/regional.h"
#include "quota/quota_tracker.h"

namespace {

class CountingView : public qm::QuotaView {
 public:
  void ShowTrayIcon(qm::TrafficLight) override { ++icons; }
  void RefreshQuota() override { ++refreshes; }
  int icons = 0;
  int refreshes = 0;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const qm::RegionalSettings& regional :
       {qm::RegionalSettings::German(), qm::RegionalSettings::English()}) {
    CountingView view;
    qm::QuotaTracker tracker(regional, view);
    tracker.BWarning = 200;
    if (!tracker.ParseBalanceText(text)) Check(tracker.DruckQuota == qm::QuotaUnbekannt);
    Check(view.icons == 0 && view.refreshes == 0);

    tracker.ReadQuotaFromDialog(text);
    Check(view.icons <= 2 && view.refreshes == 1);
  }
  return 0;
}
