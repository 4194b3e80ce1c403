#include "rpc/qt/stream_socket.h"

#include <utility>

// What every platform's socket does alike; the system calls are in stream_socket_posix.cpp
// and stream_socket_win.cpp.
namespace qm {

StreamSocket::StreamSocket(qintptr descriptor, std::string peer, quint16 peerPort)
    : descriptor_(descriptor), peer_(std::move(peer)), peerPort_(peerPort) {}

StreamSocket::StreamSocket(StreamSocket&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, kClosed)),
      peer_(std::move(other.peer_)),
      peerPort_(other.peerPort_),
      error_(other.error_) {}

StreamSocket::~StreamSocket() { Close(); }

}  // namespace qm
