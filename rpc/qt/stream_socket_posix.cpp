/*
 * Works a connected TCP socket on Linux without waiting: MSG_DONTWAIT on each transfer makes this
 * hold whatever mode the descriptor is in. What the system reports becomes a Status or a Delivery
 * for the caller. A failed transfer or a lost delivery leaves its number in error_, which
 * PeerReset() judges afterwards and which stays until the next failure.
 */
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "rpc/qt/stream_socket.h"

namespace qm {

// capacity must be above 0, since a zero-length read also returns 0 and would pass for
// EndOfStream.
StreamSocket::Transfer StreamSocket::Receive(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::recv(static_cast<int>(descriptor_), buffer, capacity, MSG_DONTWAIT);
    if (got > 0) return {Status::Done, static_cast<std::size_t>(got)};
    if (got == 0) return {Status::EndOfStream, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {Status::WouldBlock, 0};
    return Failure();
  }
}

StreamSocket::Transfer StreamSocket::Send(std::string_view bytes) {
  for (;;) {
    // A peer that has gone must not end the program with SIGPIPE.
    const ssize_t sent =
        ::send(static_cast<int>(descriptor_), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) return {Status::Done, static_cast<std::size_t>(sent)};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {Status::WouldBlock, 0};
    return Failure();
  }
}

StreamSocket::Delivery StreamSocket::SentDelivery() {
  const int descriptor = static_cast<int>(descriptor_);
  // The queue first: a reset ends the connection, which shows in what is read after it.
  int unacknowledged = 0;
  int pending = 0;
  socklen_t pendingSize = sizeof pending;
  tcp_info info{};
  socklen_t infoSize = sizeof info;
  if (::ioctl(descriptor, SIOCOUTQ, &unacknowledged) != 0 ||
      ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &pending, &pendingSize) != 0 ||
      ::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &infoSize) != 0) {
    error_ = errno;
    return Delivery::Lost;
  }
  // A peer that had closed answers the reply with a reset.
  if (pending != 0 || info.tcpi_state == TCP_CLOSE) {
    // Reading SO_ERROR cleared it in the system, so its number is kept here; a closed state
    // without one counts as a reset.
    error_ = pending != 0 ? pending : ECONNRESET;
    return Delivery::Lost;
  }
  return unacknowledged == 0 ? Delivery::Delivered : Delivery::Pending;
}

void StreamSocket::ShutdownWrite() { ::shutdown(static_cast<int>(descriptor_), SHUT_WR); }

void StreamSocket::Close() {
  if (descriptor_ == kClosed) return;
  ::close(static_cast<int>(std::exchange(descriptor_, kClosed)));
}

bool StreamSocket::MoveBelow(std::size_t ceiling) {
  const int moved = ::fcntl(static_cast<int>(descriptor_), F_DUPFD_CLOEXEC, 0);
  if (moved < 0) return false;
  // With a ceiling of 1000, a socket at 1003 moves to a free 40; if 1005 is the lowest free, the
  // duplicate is closed and the socket stays at 1003.
  if (static_cast<std::size_t>(moved) >= ceiling) {
    ::close(moved);
    return false;
  }
  ::close(static_cast<int>(std::exchange(descriptor_, moved)));
  return true;
}

bool StreamSocket::PeerReset() const { return error_ == ECONNRESET || error_ == EPIPE; }

StreamSocket::Transfer StreamSocket::Failure() {
  // Read before any other call can overwrite errno.
  error_ = errno;
  return {Status::Failed, 0};
}

}  // namespace qm
