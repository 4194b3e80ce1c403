#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qm {

class StreamSocket;

// Who is at the other end of a connection from this machine: the user that owns the peer's
// socket, as the kernel records it. One source file per platform.
class PeerOwner {
 public:
  // The most peers asked at once.
  static constexpr std::size_t kMostAtOnce = 32;

  PeerOwner() = default;
  PeerOwner(const PeerOwner&) = delete;
  PeerOwner& operator=(const PeerOwner&) = delete;
  ~PeerOwner();

  // The user id owning the socket at the far end of each accepted connection, all asked at
  // once: owners[i] (as many as peers, at most kMostAtOnce) for peers[i]; none when no socket
  // of this machine is that end (or it has gone already).
  void OwnersOfPeers(std::span<const StreamSocket* const> peers,
                     std::span<std::optional<std::uint32_t>> owners);
  // The user this program runs as.
  [[nodiscard]] static std::uint32_t ThisUser();
  // How long after a socket has sent the system may still not name its owner: none where it
  // names every live socket's owner at once (then a peer it does not name has gone).
  static const std::chrono::milliseconds kNamesLateBy;

 private:
  // The kernel's socket table, asked over netlink; opened at the first question and kept
  // until a question fails.
  int diag_ = -1;
  bool diagWorks_ = true;
  std::uint32_t sequence_ = 0;
};

}  // namespace qm
