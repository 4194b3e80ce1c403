#include "tests/soak/loopback_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace qm::soak {

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string Decimal(std::size_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

bool SetBlocking(int fd, bool blocking) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// connect() bounded in time: a full accept queue must not stall a worker for minutes.
bool ConnectWithin(int fd, const sockaddr_in& to, std::chrono::milliseconds timeout) {
  if (!SetBlocking(fd, false)) return false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    if (errno != EINPROGRESS) return false;
    pollfd waiting{fd, POLLOUT, 0};
    if (poll(&waiting, 1, static_cast<int>(timeout.count())) != 1) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  }
  return SetBlocking(fd, true);
}

}  // namespace

std::string NopBody() {
  return "<?xml version='1.0'?>\n<methodCall>\n<methodName>nop</methodName>\n<params>\n</params>\n</methodCall>\n";
}

std::string PrintServerHeader(std::uint16_t port, std::size_t bodyLength) {
  return "POST /RPC2 HTTP/1.0\r\nHost: 127.0.0.1:" + Decimal(port) +
         "\r\nUser-Agent: xmlrpclib.py/1.0.1 (by www.pythonware.com)\r\nContent-Type: text/xml\r\n"
         "Content-Length: " +
         Decimal(bodyLength) + "\r\n\r\n";
}

std::string NopReply() {
  const std::string body =
      "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value><boolean>1</boolean></value></param> "
      "</params> </methodResponse>";
  return "HTTP/1.0 200 OK\r\nServer: Quotamelder 1.7\r\nDate: today\r\nContent-Type: text/xml\r\nContent-Length: " +
         Decimal(body.size()) + "\r\n\r\n" + body;
}

PeerSocket::~PeerSocket() { Close(); }

PeerSocket& PeerSocket::operator=(PeerSocket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void PeerSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

PeerSocket Connect(std::uint16_t port, std::string_view source, std::chrono::milliseconds timeout) {
  PeerSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.Valid()) return socket;
  const int on = 1;
  setsockopt(socket.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (!source.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (inet_pton(AF_INET, std::string(source).c_str(), &from.sin_addr) != 1 ||
        bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      return PeerSocket();
    }
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!ConnectWithin(socket.Fd(), to, timeout)) return PeerSocket();
  return socket;
}

bool SendAll(const PeerSocket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket.Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool WaitReadable(const PeerSocket& socket, std::chrono::milliseconds timeout) {
  pollfd waiting{socket.Fd(), POLLIN, 0};
  return poll(&waiting, 1, static_cast<int>(timeout.count())) == 1;
}

Received ReadUntilClosed(const PeerSocket& socket, std::chrono::milliseconds timeout) {
  Received received;
  const auto deadline = Clock::now() + timeout;
  char chunk[4096];
  for (;;) {
    pollfd waiting{socket.Fd(), POLLIN, 0};
    const int ready = poll(&waiting, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return received;
    const ssize_t got = ::recv(socket.Fd(), chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      received.closed = true;
      return received;
    }
    received.bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string CallNop(std::uint16_t port, std::chrono::milliseconds timeout) {
  const PeerSocket socket = Connect(port, {}, timeout);
  if (!socket.Valid()) return {};
  const std::string body = NopBody();
  if (!SendAll(socket, PrintServerHeader(port, body.size())) || !SendAll(socket, body)) return {};
  return ReadUntilClosed(socket, timeout).bytes;
}

}  // namespace qm::soak
