#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

namespace qm {

// The listening socket on every IPv4 address, with its accept call that never waits and
// gives the peer's address and port together with the descriptor. One source file per platform.
class ListenSocket {
 public:
  enum class Status {
    Done,
    WouldBlock,  // nobody waiting
    PeerGone,    // the peer went before it was taken: try the next
    Exhausted,   // out of descriptors or memory
    Failed,
  };
  struct Accepted {
    Status status;
    qintptr descriptor;  // with Done
    std::string peer;    // with Done: the peer's IPv4 address as dotted decimal text
    quint16 peerPort;    // with Done
  };

  ListenSocket() = default;
  ListenSocket(const ListenSocket&) = delete;
  ListenSocket& operator=(const ListenSocket&) = delete;
  ~ListenSocket();

  // Binds the port (0: any free one) with address reuse and listens; false with Error() set.
  bool Listen(quint16 port, int backlog);
  [[nodiscard]] bool IsListening() const { return descriptor_ >= 0; }
  [[nodiscard]] qintptr Descriptor() const { return descriptor_; }
  // The bound port.
  [[nodiscard]] quint16 Port() const { return port_; }
  Accepted Accept();
  // How many peers wait to be accepted, where the system tells (none where it does not): an
  // accept that finds nobody costs as much as several that take a peer.
  [[nodiscard]] std::optional<int> Waiting() const;
  // Out of descriptors, one is held in reserve: given up, it serves for one more file (the
  // log's), and then TurnAwayOne takes the longest-waiting peer off the queue with it and
  // closes it, so that the peer learns at once that it is not served, and takes it back.
  void ReleaseReserve();
  void TurnAwayOne();
  void Close();

  // The system's error number of the last failure.
  [[nodiscard]] int Error() const { return error_; }

 private:
  bool Fail();

  qintptr descriptor_ = -1;
  int reserve_ = -1;
  quint16 port_ = 0;
  int error_ = 0;
};

}  // namespace qm
