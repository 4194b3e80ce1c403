#pragma once

#include <cstdint>
#include <string>

namespace qm {

// What the dispatcher needs of the main window.
class DispatcherHost {
 public:
  virtual ~DispatcherHost() = default;
  // "showDialog" step 1: DesktopInfo 2 shows the desktop window at the first message.
  virtual void FirstShowDialog() = 0;
  // Balance and cost from the message text; returns the cost in hundredths.
  virtual std::int32_t ReadQuotaFromDialog(const std::string& dialogText) = 0;
  // A confirmed job: subtract, SetTrayIcon, RefreshQuota.
  virtual void ConfirmedJob(std::int32_t cost) = 0;
  // "quitApplication": close the main window, which ends the program.
  virtual void CloseMainWindow() = 0;
};

}  // namespace qm
