// An accepted stream socket on Windows Sockets 2, non-blocking since its accept.
#include <winsock2.h>
// After the sockets' header, which it needs.
#include <mstcpip.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "rpc/qt/stream_socket.h"

namespace qm {

namespace {

SOCKET Native(qintptr descriptor) { return static_cast<SOCKET>(descriptor); }

int Length(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

// The system has seen the connection reset (or fail otherwise), whatever a read reported.
bool ResetSeen(SOCKET socket) {
  WSAPOLLFD state{socket, POLLRDNORM, 0};
  return WSAPoll(&state, 1, 0) == 1 && (state.revents & POLLERR) != 0;
}

}  // namespace

StreamSocket::Transfer StreamSocket::Receive(char* buffer, std::size_t capacity) {
  for (;;) {
    const int got = ::recv(Native(descriptor_), buffer, Length(capacity), 0);
    if (got > 0) return {Status::Done, static_cast<std::size_t>(got)};
    if (got == 0) {
      // Some stacks end the stream of a reset connection as if the peer had closed it; a
      // reset must not pass for a peer that only shut its sending side and awaits the reply.
      if (!ResetSeen(Native(descriptor_))) return {Status::EndOfStream, 0};
      error_ = WSAECONNRESET;
      return {Status::Failed, 0};
    }
    const int error = WSAGetLastError();
    if (error == WSAEINTR) continue;
    if (error == WSAEWOULDBLOCK) return {Status::WouldBlock, 0};
    return Failure();
  }
}

StreamSocket::Transfer StreamSocket::Send(std::string_view bytes) {
  for (;;) {
    const int sent = ::send(Native(descriptor_), bytes.data(), Length(bytes.size()), 0);
    if (sent >= 0) return {Status::Done, static_cast<std::size_t>(sent)};
    const int error = WSAGetLastError();
    if (error == WSAEINTR) continue;
    if (error == WSAEWOULDBLOCK) return {Status::WouldBlock, 0};
    return Failure();
  }
}

StreamSocket::Delivery StreamSocket::SentDelivery() {
  const SOCKET socket = Native(descriptor_);
  int pending = 0;
  int pendingSize = sizeof pending;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &pendingSize) != 0) {
    error_ = WSAGetLastError();
    return Delivery::Lost;
  }
  if (pending != 0) {
    error_ = pending;
    return Delivery::Lost;
  }
  // The connection's state and what is sent but not acknowledged (Windows 10 1703 and later).
  DWORD version = 0;
  TCP_INFO_v0 info{};
  DWORD size = 0;
  if (WSAIoctl(socket, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &size, nullptr, nullptr) !=
      0) {
    // A system that cannot tell what is acknowledged: the reply was taken whole, and only a
    // reset it has seen (a peer that had closed answers the reply with one) means it is lost.
    if (!ResetSeen(socket)) return Delivery::Delivered;
    error_ = WSAECONNRESET;
    return Delivery::Lost;
  }
  // A peer that had closed answers the reply with a reset.
  if (info.State == TCPSTATE_CLOSED) {
    error_ = WSAECONNRESET;
    return Delivery::Lost;
  }
  return info.BytesInFlight == 0 ? Delivery::Delivered : Delivery::Pending;
}

void StreamSocket::ShutdownWrite() { ::shutdown(Native(descriptor_), SD_SEND); }

void StreamSocket::Close() {
  if (descriptor_ == kClosed) return;
  ::closesocket(Native(std::exchange(descriptor_, kClosed)));
}

// Socket handles are not numbered from the lowest free one up to a limit: no ceiling is reached.
bool StreamSocket::MoveBelow(std::size_t /*ceiling*/) { return false; }

// Windows reports a reset seen while sending as an aborted connection.
bool StreamSocket::PeerReset() const { return error_ == WSAECONNRESET || error_ == WSAECONNABORTED; }

StreamSocket::Transfer StreamSocket::Failure() {
  error_ = WSAGetLastError();
  return {Status::Failed, 0};
}

}  // namespace qm
