#include "tests/soak/loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qm::soak {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds the blocking calls of one direction (SO_SNDTIMEO bounds connect too, on Linux)
// without extra calls per operation, so that the load driver measures the server, not itself.
void SetTimeout(int fd, int option, std::chrono::milliseconds timeout) {
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  // The microseconds must stay below one million, so whole seconds are split off first: 1500 ms
  // gives 1 s and 500000 us.
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, option, &limit, sizeof limit);
}

}  // namespace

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
  // Marks the socket as closed, so that a later Close or the destructor cannot close a number the
  // system has since given to another file.
  fd_ = -1;
}

PeerSocket Connect(std::uint16_t port, std::string_view source, std::chrono::milliseconds timeout,
                   std::uint16_t sourcePort) {
  PeerSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.Valid()) return socket;
  const int on = 1;
  setsockopt(socket.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  SetTimeout(socket.Fd(), SO_SNDTIMEO, timeout);
  if (!source.empty()) {
    // A port given is taken again and again.
    if (sourcePort != 0) setsockopt(socket.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(sourcePort);
    if (inet_pton(AF_INET, std::string(source).c_str(), &from.sin_addr) != 1 ||
        bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
      // The local socket goes out of scope here, which closes its descriptor.
      return PeerSocket();
    }
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return PeerSocket();
  return socket;
}

bool SendAll(const PeerSocket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would by
    // default end the test process. One send may take only part of the bytes, so the loop goes on
    // with the rest.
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
  SetTimeout(socket.Fd(), SO_RCVTIMEO, timeout);
  const auto deadline = Clock::now() + timeout;
  char chunk[4096];
  // Each receive waits at most `timeout`; the whole read at most twice that.
  while (Clock::now() < deadline) {
    const ssize_t got = ::recv(socket.Fd(), chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    // The receive timed out: the bytes so far are returned with closed still false. Other errors,
    // such as a reset, count as closed below.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return received;
    if (got <= 0) {
      received.closed = true;
      return received;
    }
    received.bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return received;
}

NopCall MakeNopCall(std::uint16_t port, std::chrono::milliseconds timeout) {
  NopCall call;
  const PeerSocket socket = Connect(port, {}, timeout);
  call.connected = socket.Valid();
  if (!call.connected) return call;
  const std::string body = NopBody();
  call.sent = SendAll(socket, PrintServerHeader(port, body.size())) && SendAll(socket, body);
  if (call.sent) call.reply = ReadUntilClosed(socket, timeout).bytes;
  return call;
}

std::string CallNop(std::uint16_t port, std::chrono::milliseconds timeout) {
  return MakeNopCall(port, timeout).reply;
}

}  // namespace qm::soak
