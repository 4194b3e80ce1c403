#pragma once

#include <string>
#include <vector>

#include "quota/quota_tracker.h"

namespace qm {

// Records what the tracker asks of the windows, in order: "Gruen", "Gelb", "Rot", "Refresh".
class RecordingView : public QuotaView {
 public:
  void ShowTrayIcon(TrafficLight light) override {
    visible = light;
    calls.push_back(light == TrafficLight::Gruen ? "Gruen" : light == TrafficLight::Gelb ? "Gelb" : "Rot");
  }
  void RefreshQuota() override { calls.emplace_back("Refresh"); }

  std::vector<std::string> calls;
  // The one icon on show; green before the first call, as at start-up.
  TrafficLight visible = TrafficLight::Gruen;
};

}  // namespace qm
