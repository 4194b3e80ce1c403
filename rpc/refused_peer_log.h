#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm {

// Bounds the lines that refused peers leave in the log, whatever they send: per address the
// first few refused connections of a minute are logged in full, the rest are only counted,
// and the count is logged once that minute is over. The caller passes the time, so that
// tests need no clock.
class RefusedPeerLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLoggedPerWindow = 3;
  static constexpr std::chrono::seconds kWindow{60};
  // Addresses followed at once; refused connections from further ones are counted together.
  static constexpr std::size_t kMaxAddresses = 1024;

  // The connections of one address that were not logged in full; address is empty for the
  // ones counted together.
  struct Unlogged {
    std::string address;
    std::size_t connections;
  };

  // A refused connection from address: true when it is to be logged in full.
  bool Refused(const std::string& address, Clock::time_point now);
  // The counts of the windows that are over by now, oldest first.
  std::vector<Unlogged> TakeDue(Clock::time_point now);
  // Every count so far, whether its window is over or not (shut-down).
  std::vector<Unlogged> TakeAll();
  // When the oldest window ends, if any is open.
  std::optional<Clock::time_point> NextDue() const;

 private:
  struct Window {
    Clock::time_point start;
    int logged = 0;
    std::size_t unlogged = 0;
  };

  void Expire(Clock::time_point now);

  std::unordered_map<std::string, Window> windows_;
  // The addresses in the order their windows began, which is the order they end.
  std::deque<std::string> order_;
  std::vector<Unlogged> due_;
};

}  // namespace qm
