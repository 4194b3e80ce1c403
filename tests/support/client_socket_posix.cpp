/*
 * Blocking IPv4 TCP client over the POSIX socket calls. The constructor opens the descriptor and
 * the destructor closes it, so an object carries one connection: Connect comes first, then
 * sending, waiting and receiving work on that same descriptor. ResetOnClose only sets an option,
 * which takes effect when the destructor closes.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/client_socket.h"

namespace qm::test {

namespace {

// Takes dotted IPv4 text only, no host names: inet_pton gives 0 for malformed text, hence the test
// for exactly 1.
bool ToAddress(const std::string& text, std::uint16_t port, sockaddr_in& address) {
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  return inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

}  // namespace

ClientSocket::ClientSocket() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {}

ClientSocket::~ClientSocket() {
  if (fd_ >= 0) ::close(static_cast<int>(fd_));
}

bool ClientSocket::Connect(const std::string& host, std::uint16_t port, const std::string& source) {
  const int fd = static_cast<int>(fd_);
  sockaddr_in target{};
  sockaddr_in from{};
  // Port 0 for the source lets the kernel pick a free local port.
  if (fd < 0 || !ToAddress(host, port, target) || (!source.empty() && !ToAddress(source, 0, from)))
    return false;
  // Linux applies the send timeout to connect too. It stays set afterwards, so a send blocked for
  // 5 s fails and SendAll returns false.
  const timeval connectLimit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connectLimit, sizeof connectLimit);
  return (source.empty() || ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0) &&
         ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
}

bool ClientSocket::SendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
    // process.
    const ssize_t n = ::send(static_cast<int>(fd_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ClientSocket::ShutdownWrite() { ::shutdown(static_cast<int>(fd_), SHUT_WR); }

ClientSocket::Wait ClientSocket::WaitReadable(std::chrono::milliseconds limit) {
  pollfd waiting{static_cast<int>(fd_), POLLIN, 0};
  const int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
  // An interrupted wait counts as timed out, so TimedOut can come before the limit has passed.
  if (ready < 0) return errno == EINTR ? Wait::TimedOut : Wait::Failed;
  // A hangup or socket error also makes poll return 1; the Receive that follows tells which it
  // was.
  return ready == 0 ? Wait::TimedOut : Wait::Readable;
}

long long ClientSocket::Receive(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::recv(static_cast<int>(fd_), buffer, capacity, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

void ClientSocket::ResetOnClose() {
  // Closing with a zero linger time resets the connection instead of ending it.
  const linger abort{1, 0};
  ::setsockopt(static_cast<int>(fd_), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

}  // namespace qm::test
