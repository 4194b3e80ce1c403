#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rpc/listen_error.h"
#include "rpc/qt/stream_socket.h"
#include "rpc/request_bytes.h"
#include "rpc/request_frame.h"
#include "rpc/rpc_call.h"

namespace qm {

class Connection;
class Log;

// What a connection reports to the listener that keeps it. Direct calls, not signals: no
// connection has to be wired up one by one.
class ConnectionOwner {
 public:
  // A read has brought block, now at the end of the connection's Request().
  virtual void OnReceived(Connection& connection, std::string_view block) = 0;
  // A failure other than the peer resetting, after the socket was closed; OnGone follows.
  virtual void OnFailed(const SocketFailure& failure, Connection& connection) = 0;
  // A held call's peer has ended its sending side (see HoldOpen).
  virtual void OnPeerEnded(Connection& connection) = 0;
  // The connection's time limit has moved (see Deadline).
  virtual void OnRescheduled(Connection& connection) = 0;
  // The request of a connection whose peer's owner was not known at the accept has come whole
  // (or was refused by the framing), and nothing of it has been handed on: its owner is to be
  // asked again, and the connection reads nothing more until Admit or Refuse.
  virtual void OnRequestWhole(Connection& connection) = 0;
  // Admitted once its request was whole: to be reported accepted now, before any of its bytes.
  virtual void OnVouched(Connection& connection) = 0;
  // The socket is closed. The connection may be deleted once the call that reported it returns.
  virtual void OnGone(Connection& connection) = 0;

 protected:
  ~ConnectionOwner() = default;
};

// One accepted socket with its own call record, so that no exchange can see another's. It
// keeps the bytes of its request and frames them at every read.
class Connection : public QObject {
 public:
  using Clock = std::chrono::steady_clock;
  // The most that one read takes.
  static constexpr qint64 kMaxBlock = 262144;
  // How long a watched reply may take to reach the peer once the system has all of it.
  static constexpr std::chrono::milliseconds kDeliveryLimit{2000};

  // Whether the peer's owner has been found fit at the accept, or is still to be asked.
  enum class Owner { Admitted, Unknown };

  // Takes ownership of the opened socket. The peer has idleLimit from now to complete its
  // request, and again to take the reply and close once the reply is out. With its owner
  // unknown, the request is kept here until it is whole, and the owner is asked then.
  Connection(StreamSocket socket, ConnectionOwner& owner, Log& log, bool tolerant,
             std::chrono::milliseconds idleLimit, Owner peerOwner);
  ~Connection() override;

  // The peer's IPv4 address as dotted decimal text.
  [[nodiscard]] const std::string& PeerAddress() const { return socket_.PeerAddress(); }
  [[nodiscard]] const StreamSocket& Socket() const { return socket_; }
  // Its peer's owner was admitted, at the accept or once its request was whole; until then
  // nothing of it is handed on.
  [[nodiscard]] bool Vouched() const { return !unvouched_ && !refused_; }
  // Its owner, asked once its request was whole, was refused.
  [[nodiscard]] bool Refused() const { return refused_; }
  TRPCCall& Call() { return call_; }
  // What has come of the request, and what the framing has found in it. The bytes stay valid
  // while a read is reported, until the call record has taken them.
  [[nodiscard]] const RequestBytes& Request() const { return request_; }
  // Connected and not yet asked to close.
  [[nodiscard]] bool IsOpen() const { return !closing_ && !gone_; }
  [[nodiscard]] bool IsGone() const { return gone_; }
  // Its request is whole and its owner is to be asked again (see Admit, Refuse).
  [[nodiscard]] bool AwaitsOwner() const { return unvouched_ && unvouched_->whole && !gone_; }
  // Still waiting for a complete request: may make room for a newer connection.
  [[nodiscard]] bool AwaitsRequest() const { return !held_ && !closing_ && !gone_; }
  // The header of its request is complete; only the body is still to come.
  [[nodiscard]] bool HasHeader() const {
    return (unvouched_ ? unvouched_->frame : request_.Frame()).headerComplete;
  }
  // When the idle limit ends it; Clock::time_point::max() while its call is being served.
  [[nodiscard]] Clock::time_point Deadline() const { return deadline_; }

  // Once, after the accept has been reported: reads what has already arrived, then waits
  // for the peer.
  void Start();
  // Reads what has arrived since the last read, as a readable notice would have.
  void ReadNow() { OnReadable(); }
  // The whole reply; what the system does not take at once follows when it has room.
  // False when it cannot go out: the connection has gone or the send failed.
  bool SendMessage(std::string_view bytes);
  // Graceful: what was sent reaches the peer, then the connection ends.
  void Disconnect();
  // Forced: at once, pending bytes dropped.
  void Abort();
  // Shut-down: at once, but what the system has taken of a reply still reaches the peer.
  void End();
  // Before Disconnect: told once whether the reply reached a peer that had neither closed nor
  // reset, once the system has sent all of it, within kDeliveryLimit; false when the
  // connection ends first.
  void WatchDelivery(std::function<void(bool delivered)> told);
  // Its owner, asked again once the request was whole, is to be served: reported accepted,
  // then the whole request is handed on as if it had come in one read.
  void Admit();
  // Its owner, asked again, is still unknown or another user: it ends (see Refused).
  void Refuse();
  // When its request became whole (and its owner was first asked again).
  [[nodiscard]] Clock::time_point WholeSince() const { return unvouched_->wholeSince; }
  // The call is decoded and being served: its dialog may take as long as the user needs.
  // Later bytes from the peer are dropped, and its end of stream is no disconnect but is
  // reported (OnPeerEnded): a peer that has shut down its sending side still reads the reply.
  void HoldOpen();

  // The listener's place for it.
  std::list<Connection*>::iterator place;

 private:
  // The request of a peer whose owner is not known yet, all of it as it came.
  struct UnvouchedRequest {
    std::string bytes;
    RequestFrame frame;
    bool whole = false;  // and the owner is being asked
    Clock::time_point wholeSince;
  };

  void OnReadable();
  // Keeps block of an unvouched request; once the request is whole, reading stops and the
  // owner is asked again.
  void TakeUnvouched(std::string_view block);
  // Frames block with what came before and hands it on.
  void HandOn(std::string_view block);
  void OnWritable();
  // Made only when needed: a call served at once never registers with the event loop.
  void Watch(std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type,
             void (Connection::*handler)());
  void Unwatch(const std::unique_ptr<QSocketNotifier>& notifier);
  // The whole reply is with the system: when watched, learn whether it arrives, then Finish.
  void Sent();
  void CheckDelivery();
  void Tell(bool delivered);
  // Close, or first wait for the peer's end.
  void Finish();
  void Fail(SocketFailure::Step step);
  // failure: what went wrong, reported before the end; nothing for a close or a reset.
  void Gone(const std::optional<SocketFailure>& failure = std::nullopt);

  StreamSocket socket_;
  ConnectionOwner& owner_;
  // Declared after the socket: destroyed before its descriptor is closed.
  std::unique_ptr<QSocketNotifier> readable_;
  std::unique_ptr<QSocketNotifier> writable_;  // while a reply waits for room
  std::unique_ptr<QTimer> delivery_;           // while a watched reply is on its way
  std::function<void(bool delivered)> told_;
  Clock::time_point deliveryDeadline_;
  TRPCCall call_;
  RequestBytes request_;
  std::unique_ptr<UnvouchedRequest> unvouched_;  // while the peer's owner is not known
  bool tolerant_;
  std::chrono::milliseconds idleLimit_;
  Clock::time_point deadline_;
  std::string unsent_;          // the reply while the system has not taken all of it
  std::size_t unsentFrom_ = 0;  // how much of unsent_ the system has taken
  bool held_ = false;
  bool peerEnded_ = false;  // its end of stream came while the call was held
  bool refused_ = false;
  bool closing_ = false;
  bool gone_ = false;
};

}  // namespace qm
