#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/xmlrpc_bodies.h"

namespace qm::soak {

// The print server's "nop" call as it frames it, and the workstation's exact answer.
using test::NopBody;
inline std::string PrintServerHeader(std::uint16_t port, std::size_t bodyLength) {
  return test::RequestHeader("127.0.0.1", port, bodyLength);
}
using test::NopReply;

// One blocking TCP client socket on loopback, closed when it goes out of scope.
class PeerSocket {
 public:
  PeerSocket() = default;
  explicit PeerSocket(int fd) : fd_(fd) {}
  ~PeerSocket();
  PeerSocket(PeerSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  PeerSocket& operator=(PeerSocket&& other) noexcept;
  PeerSocket(const PeerSocket&) = delete;
  PeerSocket& operator=(const PeerSocket&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Close();

 private:
  int fd_ = -1;
};

// Connected to 127.0.0.1:port from the given local address and port (empty, 0: the
// system's choice), with Nagle off so that every send leaves as its own segment. Invalid on
// failure.
PeerSocket Connect(std::uint16_t port, std::string_view source = {},
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                   std::uint16_t sourcePort = 0);
// False when the peer has gone (reset, closed) before all bytes were handed to the system.
bool SendAll(const PeerSocket& socket, std::string_view bytes);
// True once bytes (or the peer's close) wait to be read; nothing is read.
bool WaitReadable(const PeerSocket& socket, std::chrono::milliseconds timeout);

struct Received {
  std::string bytes;
  // The peer closed or reset the connection; false when the wait ran out first.
  bool closed = false;
};
// Everything until the peer closes, or until the time is up.
Received ReadUntilClosed(const PeerSocket& socket, std::chrono::milliseconds timeout);

struct NopCall {
  bool connected = false;
  // The whole request went out: the program had not closed the connection before it.
  bool sent = false;
  std::string reply;  // empty when there was none
};
// One "nop" exactly as the print server sends it (header and body in two sends).
NopCall MakeNopCall(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
// Its reply, empty when there was none.
std::string CallNop(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

}  // namespace qm::soak
