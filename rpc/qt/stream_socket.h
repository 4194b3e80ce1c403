#pragma once

#include <QAbstractSocket>
#include <QString>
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
  struct Transfer {
    Status status;
    std::size_t bytes;  // moved by a Done
  };

  explicit StreamSocket(qintptr descriptor);
  StreamSocket(StreamSocket&& other) noexcept;
  StreamSocket& operator=(StreamSocket&&) = delete;
  StreamSocket(const StreamSocket&) = delete;
  StreamSocket& operator=(const StreamSocket&) = delete;
  ~StreamSocket();

  // Reads the peer's address; false when the descriptor is no connected socket.
  bool Open();
  qintptr Descriptor() const { return descriptor_; }
  // The peer's IPv4 address as dotted decimal text (an IPv4-mapped peer as the IPv4 address).
  const std::string& PeerAddress() const { return peer_; }

  // Up to capacity bytes into buffer.
  Transfer Receive(char* buffer, std::size_t capacity);
  // As much of bytes as the system takes now, perhaps less than all.
  Transfer Send(std::string_view bytes);
  // What was sent still reaches the peer, which then sees the end of the stream.
  void ShutdownWrite();
  void Close();

  // The last failure: its kind, whose number the log shows, and the system's own words.
  QAbstractSocket::SocketError ErrorKind() const { return errorKind_; }
  const QString& ErrorText() const { return errorText_; }

 private:
  Transfer Failure();

  qintptr descriptor_;
  std::string peer_;
  QAbstractSocket::SocketError errorKind_ = QAbstractSocket::UnknownSocketError;
  QString errorText_;
};

}  // namespace qm
