#pragma once

#include <QTest>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/qt/dispatcher.h"
#include "app/qt/dispatcher_host.h"
#include "base/local_address.h"
#include "base/log.h"
#include "base/regional.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"
#include "tests/support/print_server_client.h"
#include "tests/support/qt/scripted_dialogs.h"
#include "tests/support/under_wine.h"

namespace qm::test {

// The main window's part, as a record of what the dispatcher asked of it, and where the
// balance is shown: each refresh of the windows records the balance it shows.
class FakeHost : public DispatcherHost, public QuotaView {
 public:
  explicit FakeHost(const QuotaTracker& tracker) : quota(tracker) {}

  void FirstShowDialog() override { events.push_back("FirstShowDialog"); }
  void CloseMainWindow() override {
    events.push_back("CloseMainWindow");
    if (onClose) onClose();
  }
  void YesToAllGiven() override { events.push_back("YesToAllGiven"); }
  void ShowTrayIcon(TrafficLight) override {}
  void RefreshQuota() override {
    events.push_back(Refreshed(quota.DruckQuota));
    if (onRefresh) onRefresh();
  }

  static std::string Refreshed(std::int32_t druckQuota) {
    return "RefreshQuota " + std::to_string(druckQuota);
  }

  const QuotaTracker& quota;
  std::vector<std::string> events;
  std::function<void()> onRefresh;
  std::function<void()> onClose;
};

// Short, so that the idle limit shows within a test. Under Wine one look at the system's table
// for a peer's owner can take a second on a busy machine, and a call must be asked for in time.
inline std::chrono::milliseconds ShortIdleLimit() {
  return std::chrono::milliseconds(UnderWine() ? 2000 : 200);
}

// A dispatcher listening on a free loopback port, with the log's window lines captured.
struct DispatcherFixture {
  explicit DispatcherFixture(std::chrono::milliseconds idle = ShortIdleLimit(), bool listen = true)
      : idleLimit(idle) {
    settings.DefClientIP = "127.0.0.1";
    settings.Debug = 1;
    settings.DebugOrLog = true;
    log.Configure(true, "");
    log.BindWindow([this](std::string_view line) { lines.emplace_back(line); });
    // Known before any error line names it.
    WaitFor([this] { return !ownAddress.Text().empty(); });
    dispatcher = std::make_unique<Dispatcher>(log, settings, dialogs, host, quota, ownAddress, idleLimit);
    listening = listen && dispatcher->Listen(0);
    port = dispatcher->Port();
  }
  // A failed case shows what the program logged: the only account of a race seen once.
  ~DispatcherFixture() {
    if (!QTest::currentTestFailed()) return;
    for (const std::string& line : lines) qWarning("log: %s", line.c_str());
  }
  DispatcherFixture(const DispatcherFixture&) = delete;
  DispatcherFixture& operator=(const DispatcherFixture&) = delete;

  bool Has(std::string_view line) const {
    for (const std::string& l : lines) {
      if (l == line) return true;
    }
    return false;
  }
  int CountStartingWith(std::string_view prefix) const {
    int n = 0;
    for (const std::string& l : lines) n += l.starts_with(prefix) ? 1 : 0;
    return n;
  }
  bool AnyContains(std::string_view part) const {
    for (const std::string& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::chrono::milliseconds idleLimit;
  RegionalSettings regional = RegionalSettings::German();
  Log log{regional};
  Settings settings;
  ScriptedDialogs dialogs;
  FakeHost host{quota};
  QuotaTracker quota{regional, host};
  LocalAddress ownAddress{[] { return std::string("192.0.2.1"); }};
  std::vector<std::string> lines;
  std::unique_ptr<Dispatcher> dispatcher;
  bool listening = false;
  std::uint16_t port = 0;
};

}  // namespace qm::test
