#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

#include "rpc/qt/listen_socket.h"

namespace qm {

namespace {

int OpenReserve() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace

ListenSocket::~ListenSocket() { Close(); }

bool ListenSocket::Listen(quint16 port, int backlog) {
  Close();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail();
  descriptor_ = fd;
  // A port left in TIME_WAIT by the last run can be taken again at once.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof address;
  // getsockname overwrites address with what was really bound, so a request for port 0 ends with
  // the system's chosen port in port_.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return Fail();
  }
  port_ = ntohs(address.sin_port);
  reserve_ = OpenReserve();
  return true;
}

ListenSocket::Accepted ListenSocket::Accept() {
  for (;;) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(static_cast<int>(descriptor_), reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_CLOEXEC);
    if (fd >= 0) {
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
      return {Status::Done, fd, text, ntohs(address.sin_port)};
    }
    error_ = errno;
    switch (error_) {
      case EINTR:
        continue;
      case EAGAIN:
        return {Status::WouldBlock, -1, {}, 0};
      // Network errors of a connection that is already gone, as accept(2) lists them.
      case ECONNABORTED:
      case EPROTO:
      case ENETDOWN:
      case ENOPROTOOPT:
      case EHOSTDOWN:
      case ENONET:
      case EHOSTUNREACH:
      case EOPNOTSUPP:
      case ENETUNREACH:
        return {Status::PeerGone, -1, {}, 0};
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        return {Status::Exhausted, -1, {}, 0};
      default:
        return {Status::Failed, -1, {}, 0};
    }
  }
}

std::optional<int> ListenSocket::Waiting() const {
  // For a listening socket the kernel gives the length of its accept queue as tcpi_unacked.
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(static_cast<int>(descriptor_), IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_unacked) + sizeof info.tcpi_unacked) {
    return std::nullopt;
  }
  return static_cast<int>(info.tcpi_unacked);
}

void ListenSocket::ReleaseReserve() {
  if (reserve_ >= 0) ::close(std::exchange(reserve_, -1));
}

void ListenSocket::TurnAwayOne() {
  // The slot must be free before accept4 can succeed; closing the peer then frees it again for the
  // new reserve. With an empty queue accept4 fails at once and only the reserve is renewed.
  ReleaseReserve();
  if (descriptor_ >= 0) {
    const int fd = ::accept4(static_cast<int>(descriptor_), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  reserve_ = OpenReserve();
}

void ListenSocket::Close() {
  if (descriptor_ >= 0) ::close(static_cast<int>(std::exchange(descriptor_, -1)));
  ReleaseReserve();
}

bool ListenSocket::Fail() {
  // Saved before Close, whose system calls may overwrite errno.
  error_ = errno;
  Close();
  return false;
}

}  // namespace qm
