/*
 * The same blocking IPv4 client over Winsock. Opening the first socket also starts the library,
 * and the handle is kept as an intptr_t and cast back for each call. An object carries one
 * connection, from Connect until the destructor closes the handle, which is also when a reset
 * asked for by ResetOnClose happens.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "tests/support/client_socket.h"

namespace qm::test {

namespace {

SOCKET Native(std::intptr_t fd) { return static_cast<SOCKET>(fd); }

bool ToAddress(const std::string& text, std::uint16_t port, sockaddr_in& address) {
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  return inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

// Winsock takes lengths as int, so larger sizes are capped. Of 3,000,000,000 bytes, a first send
// offers 2,147,483,647 and SendAll's loop goes on with what is left.
int Length(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

std::intptr_t OpenSocket() {
  // The static initializer runs once per process, even with several threads, and its result is
  // kept: after a failed start every later socket is -1 as well.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  // Cast back to SOCKET, -1 equals INVALID_SOCKET, the value Connect and the destructor test for.
  return started ? static_cast<std::intptr_t>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) : -1;
}

}  // namespace

ClientSocket::ClientSocket() : fd_(OpenSocket()) {}

ClientSocket::~ClientSocket() {
  if (Native(fd_) != INVALID_SOCKET) ::closesocket(Native(fd_));
}

bool ClientSocket::Connect(const std::string& host, std::uint16_t port, const std::string& source) {
  sockaddr_in target{};
  sockaddr_in from{};
  if (Native(fd_) == INVALID_SOCKET || !ToAddress(host, port, target) ||
      (!source.empty() && !ToAddress(source, 0, from))) {
    return false;
  }
  // Winsock expects this option as a DWORD in milliseconds, where POSIX takes a timeval.
  const DWORD connectLimitMs = 5000;
  ::setsockopt(Native(fd_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&connectLimitMs),
               sizeof connectLimitMs);
  return (source.empty() ||
          ::bind(Native(fd_), reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0) &&
         ::connect(Native(fd_), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
}

bool ClientSocket::SendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = ::send(Native(fd_), bytes.data(), Length(bytes.size()), 0);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ClientSocket::ShutdownWrite() { ::shutdown(Native(fd_), SD_SEND); }

ClientSocket::Wait ClientSocket::WaitReadable(std::chrono::milliseconds limit) {
  WSAPOLLFD waiting{Native(fd_), POLLRDNORM, 0};
  const int ready = WSAPoll(&waiting, 1, static_cast<INT>(limit.count()));
  if (ready < 0) return Wait::Failed;
  // A closed or failed connection counts as readable too; Receive then returns 0 or -1.
  return ready == 0 ? Wait::TimedOut : Wait::Readable;
}

long long ClientSocket::Receive(char* buffer, std::size_t capacity) {
  // SOCKET_ERROR is -1, so the result already fits what the header promises.
  return ::recv(Native(fd_), buffer, Length(capacity), 0);
}

void ClientSocket::ResetOnClose() {
  // Closing with a zero linger time resets the connection instead of ending it.
  const linger abort{1, 0};
  ::setsockopt(Native(fd_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
}

}  // namespace qm::test
