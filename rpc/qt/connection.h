#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "app/log.h"
#include "rpc/qt/stream_socket.h"
#include "rpc/rpc_call.h"

namespace qm {

// One accepted socket with its own call record, so that no exchange can see another's.
// It deletes itself (deferred) once the socket has gone.
class Connection : public QObject {
  Q_OBJECT

 public:
  // The most that one GetMessage yields, and the most the connection buffers unread.
  static constexpr qint64 kMaxBlock = 262144;

  // Takes ownership of the opened socket.
  Connection(StreamSocket socket, Log& log, bool tolerant, std::chrono::milliseconds idleLimit,
             QObject* parent);
  ~Connection() override;

  // The peer's IPv4 address as dotted decimal text.
  const std::string& PeerAddress() const { return socket_.PeerAddress(); }
  TRPCCall& Call() { return call_; }
  // Connected and not yet asked to close.
  bool IsOpen() const { return !closing_ && !gone_; }

  // Once, after the accept has been reported: reads what has already arrived when asked
  // to, then waits for the peer.
  void Start(bool readAtOnce);
  // Everything waiting, at most kMaxBlock bytes.
  std::string GetMessage();
  // The whole reply; what the system does not take at once follows when it has room.
  void SendMessage(std::string_view bytes);
  // Graceful: what was sent reaches the peer, then the connection ends.
  void Disconnect();
  // Forced: at once, pending bytes dropped.
  void Abort();
  // The call is being served: its dialog may take as long as the user needs.
  void HoldOpen();

 Q_SIGNALS:
  void Received(qm::Connection* connection);
  void Failed(const QString& text, qm::Connection* connection);
  void Disconnected(qm::Connection* connection);

 private:
  void OnReadable();
  void OnWritable();
  // Made only when needed: a call served at once never registers with the event loop.
  void Watch(std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type,
             void (Connection::*handler)());
  void Unwatch(const std::unique_ptr<QSocketNotifier>& notifier);
  // The whole reply is with the system: close, or first wait for the peer's end.
  void Finish();
  void Fail(const char* operation);
  void Gone(const QString& failure = {});

  StreamSocket socket_;
  // Declared after the socket: destroyed before its descriptor is closed.
  std::unique_ptr<QSocketNotifier> readable_;
  std::unique_ptr<QSocketNotifier> writable_;  // while a reply waits for room
  TRPCCall call_;
  QTimer idle_;
  std::string received_;        // not yet taken by GetMessage
  std::string unsent_;          // the reply while the system has not taken all of it
  std::size_t unsentFrom_ = 0;  // how much of unsent_ the system has taken
  bool closing_ = false;
  bool gone_ = false;
};

}  // namespace qm
