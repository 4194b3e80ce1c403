/*
 * Limits log lines per refused address by counting refusals in time windows. windows_ holds the
 * counts and order_ the same keys, oldest window first; both must change together. Expired windows
 * with unlogged refusals move to due_, where they stay until TakeDue or TakeAll hands them out.
 */
#include "rpc/refused_peer_log.h"

namespace qm {

bool RefusedPeerLog::Refused(const std::string& address, Clock::time_point now) {
  Expire(now);
  const bool followed = windows_.size() < kMaxAddresses || windows_.count(address) != 0;
  // With kMaxAddresses windows open, a new address is counted under the shared empty key and is
  // not logged singly, which bounds the map.
  const std::string key = followed ? address : std::string();
  auto [place, isNew] = windows_.try_emplace(key, Window{now});
  if (isNew) order_.push_back(key);
  Window& window = place->second;
  if (followed && window.logged < kLoggedPerWindow) {
    ++window.logged;
    return true;
  }
  ++window.unlogged;
  return false;
}

std::vector<RefusedPeerLog::Unlogged> RefusedPeerLog::TakeDue(Clock::time_point now) {
  Expire(now);
  return std::exchange(due_, {});
}

std::vector<RefusedPeerLog::Unlogged> RefusedPeerLog::TakeAll() {
  for (const std::string& address : order_) {
    const Window& window = windows_.at(address);
    if (window.unlogged > 0) due_.push_back({address, window.unlogged});
  }
  windows_.clear();
  order_.clear();
  return std::exchange(due_, {});
}

std::optional<RefusedPeerLog::Clock::time_point> RefusedPeerLog::NextDue() const {
  if (order_.empty()) return std::nullopt;
  return windows_.at(order_.front()).start + kWindow;
}

void RefusedPeerLog::Expire(Clock::time_point now) {
  while (!order_.empty()) {
    const auto place = windows_.find(order_.front());
    // A window ending exactly now counts as expired, so a call at the time NextDue gave does find
    // it.
    if (place->second.start + kWindow > now) return;
    if (place->second.unlogged > 0) due_.push_back({place->first, place->second.unlogged});
    windows_.erase(place);
    order_.pop_front();
  }
}

}  // namespace qm
