// The listening socket on Windows Sockets 2, non-blocking; its error numbers are the
// system's own WSA numbers.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <cstring>
#include <utility>

#include "base/address.h"
#include "rpc/qt/listen_socket.h"

namespace qm {

namespace {

constexpr qintptr kClosed = -1;

SOCKET Native(qintptr descriptor) { return static_cast<SOCKET>(descriptor); }

// Once for the process, before the first socket; the library stays up until the process ends.
bool WinsockStarted() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// A socket of ours is inherited by no program we might start.
bool NonBlockingAndPrivate(SOCKET socket) {
  u_long on = 1;
  return ioctlsocket(socket, FIONBIO, &on) == 0 &&
         SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace

ListenSocket::~ListenSocket() { Close(); }

bool ListenSocket::Listen(quint16 port, int backlog) {
  Close();
  if (!WinsockStarted()) {
    error_ = WSAGetLastError();
    return false;
  }
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) return Fail();
  descriptor_ = static_cast<qintptr>(socket);
  // No other program can take the port while we hold it (Windows' SO_REUSEADDR would let
  // one bind it beside us and receive our calls); a port with connections of the last run
  // in TIME_WAIT can still be bound at once on Windows.
  const BOOL on = TRUE;
  ::setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  int length = sizeof address;
  if (!NonBlockingAndPrivate(socket) ||
      ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket, backlog) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return Fail();
  }
  port_ = ntohs(address.sin_port);
  return true;
}

ListenSocket::Accepted ListenSocket::Accept() {
  for (;;) {
    sockaddr_in address{};
    int length = sizeof address;
    const SOCKET socket = ::accept(Native(descriptor_), reinterpret_cast<sockaddr*>(&address), &length);
    if (socket != INVALID_SOCKET) {
      if (!NonBlockingAndPrivate(socket)) {
        error_ = WSAGetLastError();
        ::closesocket(socket);
        return {Status::Failed, kClosed, {}, 0};
      }
      std::array<unsigned char, 4> bytes{};
      std::memcpy(bytes.data(), &address.sin_addr, bytes.size());
      return {Status::Done, static_cast<qintptr>(socket), DottedDecimal(bytes), ntohs(address.sin_port)};
    }
    error_ = WSAGetLastError();
    switch (error_) {
      case WSAEINTR:
        continue;
      case WSAEWOULDBLOCK:
        return {Status::WouldBlock, kClosed, {}, 0};
      // A connection that is already gone.
      case WSAECONNRESET:
      case WSAECONNABORTED:
      case WSAENETUNREACH:
      case WSAEHOSTUNREACH:
      case WSAEHOSTDOWN:
        return {Status::PeerGone, kClosed, {}, 0};
      case WSAEMFILE:
      case WSAENOBUFS:
        return {Status::Exhausted, kClosed, {}, 0};
      default:
        return {Status::Failed, kClosed, {}, 0};
    }
  }
}

// Winsock does not tell how many connections wait: accepting goes on until one finds nobody.
std::optional<int> ListenSocket::Waiting() const { return std::nullopt; }

// Windows has no small per-process limit of descriptors that a reserve would soften: running
// out means the system's memory for sockets, which a held file would not give back.
void ListenSocket::ReleaseReserve() {}

void ListenSocket::TurnAwayOne() {
  if (descriptor_ == kClosed) return;
  const SOCKET socket = ::accept(Native(descriptor_), nullptr, nullptr);
  if (socket != INVALID_SOCKET) ::closesocket(socket);
}

void ListenSocket::Close() {
  if (descriptor_ != kClosed) ::closesocket(Native(std::exchange(descriptor_, kClosed)));
}

bool ListenSocket::Fail() {
  error_ = WSAGetLastError();
  Close();
  return false;
}

}  // namespace qm
