#pragma once

#include "quota/quota_tracker.h"

namespace qm::test {

// A balance shown nowhere: for windows that only read the tracker.
class NoView : public QuotaView {
 public:
  void ShowTrayIcon(TrafficLight) override {}
  void RefreshQuota() override {}
};

}  // namespace qm::test
