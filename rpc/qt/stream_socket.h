#pragma once

#include <QtGlobal>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

// An accepted stream socket on a descriptor it owns and closes; no call of it waits. These
// few system calls are all a connection needs; each platform has one source file for them.
class StreamSocket {
 public:
  enum class Status { Done, WouldBlock, EndOfStream, Failed };
  // Where what was sent stands: all of it acknowledged by a peer that has neither closed nor
  // reset; still on its way; or lost to a peer that has gone.
  enum class Delivery { Delivered, Pending, Lost };
  struct Transfer {
    Status status;
    std::size_t bytes;  // moved by a Done
  };

  // peer and peerPort: the peer's IPv4 address as dotted decimal text and its port, as the
  // accept gave them.
  StreamSocket(qintptr descriptor, std::string peer, quint16 peerPort);
  StreamSocket(StreamSocket&& other) noexcept;
  StreamSocket& operator=(StreamSocket&&) = delete;
  StreamSocket(const StreamSocket&) = delete;
  StreamSocket& operator=(const StreamSocket&) = delete;
  ~StreamSocket();

  [[nodiscard]] qintptr Descriptor() const { return descriptor_; }
  [[nodiscard]] const std::string& PeerAddress() const { return peer_; }
  [[nodiscard]] quint16 PeerPort() const { return peerPort_; }

  // Up to capacity bytes into buffer.
  Transfer Receive(char* buffer, std::size_t capacity);
  // As much of bytes as the system takes now, perhaps less than all.
  Transfer Send(std::string_view bytes);
  // Asks the system, without waiting.
  [[nodiscard]] Delivery SentDelivery();
  // What was sent still reaches the peer, which then sees the end of the stream.
  void ShutdownWrite();
  void Close();
  // Moves the socket to the lowest free descriptor number when that is below ceiling; false
  // when there is none below it.
  bool MoveBelow(std::size_t ceiling);

  // The system's error number of the last failure.
  [[nodiscard]] int Error() const { return error_; }
  // The last failure was the peer resetting the connection (or it had reset already).
  [[nodiscard]] bool PeerReset() const;

 private:
  static constexpr qintptr kClosed = -1;

  Transfer Failure();

  qintptr descriptor_;
  std::string peer_;
  quint16 peerPort_;
  int error_ = 0;
};

}  // namespace qm
