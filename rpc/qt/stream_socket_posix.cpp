/*
 * Wraps recv, send and shutdown on one owned descriptor, turning each result into a status. Calls
 * interrupted by a signal are repeated, a full or empty socket buffer gives WouldBlock, and other
 * errors pass through Failure, which keeps errno for Error and PeerReset.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "rpc/qt/stream_socket.h"

namespace qm {

namespace {

constexpr qintptr kClosed = -1;

}  // namespace

StreamSocket::StreamSocket(qintptr descriptor, std::string peer)
    : descriptor_(descriptor), peer_(std::move(peer)) {}

// The source is left at kClosed, so its destructor does not close the descriptor that now belongs
// here.
StreamSocket::StreamSocket(StreamSocket&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, kClosed)),
      peer_(std::move(other.peer_)),
      error_(other.error_) {}

StreamSocket::~StreamSocket() { Close(); }

StreamSocket::Transfer StreamSocket::Receive(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::recv(static_cast<int>(descriptor_), buffer, capacity, MSG_DONTWAIT);
    if (got > 0) return {Status::Done, static_cast<std::size_t>(got)};
    // recv also returns 0 for a zero capacity, so capacity must be above 0 or an open stream looks
    // ended.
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

void StreamSocket::ShutdownWrite() { ::shutdown(static_cast<int>(descriptor_), SHUT_WR); }

void StreamSocket::Close() {
  if (descriptor_ == kClosed) return;
  ::close(static_cast<int>(std::exchange(descriptor_, kClosed)));
}

// A later success does not clear error_, so this describes the latest failure, not the current
// state.
bool StreamSocket::PeerReset() const { return error_ == ECONNRESET || error_ == EPIPE; }

StreamSocket::Transfer StreamSocket::Failure() {
  error_ = errno;
  return {Status::Failed, 0};
}

}  // namespace qm
