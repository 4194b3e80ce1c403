#pragma once

#include <QtGlobal>
#include <cstdint>
#include <optional>

namespace qm {

// Who is at the other end of a connection from this machine: the user that owns the peer's
// socket, as the kernel records it. One source file per platform.
class PeerOwner {
 public:
  PeerOwner() = default;
  PeerOwner(const PeerOwner&) = delete;
  PeerOwner& operator=(const PeerOwner&) = delete;
  ~PeerOwner();

  // The user id owning the socket at the far end of the accepted connection on descriptor;
  // none when no socket of this machine is that end (or it has gone already).
  [[nodiscard]] std::optional<std::uint32_t> OwnerOfPeer(qintptr descriptor);
  // The user this program runs as.
  [[nodiscard]] static std::uint32_t ThisUser();

 private:
  // The kernel's socket table, asked over netlink; opened at the first question and kept.
  int diag_ = -1;
  bool diagWorks_ = true;
  std::uint32_t sequence_ = 0;
};

}  // namespace qm
