#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "rpc/qt/stream_socket.h"

namespace qm {

namespace {

constexpr qintptr kClosed = -1;

QAbstractSocket::SocketError KindOf(int error) {
  switch (error) {
    case ECONNRESET:
    case EPIPE:
      return QAbstractSocket::RemoteHostClosedError;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return QAbstractSocket::SocketResourceError;
    case ETIMEDOUT:
      return QAbstractSocket::SocketTimeoutError;
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTUNREACH:
      return QAbstractSocket::NetworkError;
    case EACCES:
    case EPERM:
      return QAbstractSocket::SocketAccessError;
    default:
      return QAbstractSocket::UnknownSocketError;
  }
}

std::string Dotted(int family, const void* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(family, address, text, sizeof text) == nullptr) return {};
  return text;
}

}  // namespace

StreamSocket::StreamSocket(qintptr descriptor) : descriptor_(descriptor) {}

StreamSocket::StreamSocket(StreamSocket&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, kClosed)),
      peer_(std::move(other.peer_)),
      errorKind_(other.errorKind_),
      errorText_(std::move(other.errorText_)) {}

StreamSocket::~StreamSocket() { Close(); }

bool StreamSocket::Open() {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(static_cast<int>(descriptor_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Failure();
    return false;
  }
  if (address.ss_family == AF_INET) {
    peer_ = Dotted(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr);
  } else if (address.ss_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    peer_ = IN6_IS_ADDR_V4MAPPED(&v6) ? Dotted(AF_INET, v6.s6_addr + 12) : Dotted(AF_INET6, &v6);
  }
  return true;
}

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

void StreamSocket::ShutdownWrite() { ::shutdown(static_cast<int>(descriptor_), SHUT_WR); }

void StreamSocket::Close() {
  if (descriptor_ == kClosed) return;
  ::close(static_cast<int>(std::exchange(descriptor_, kClosed)));
}

StreamSocket::Transfer StreamSocket::Failure() {
  const int error = errno;
  errorKind_ = KindOf(error);
  errorText_ = qt_error_string(error);
  return {Status::Failed, 0};
}

}  // namespace qm
