#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string>
#include <string_view>

#include "app/log.h"
#include "rpc/rpc_call.h"

class QTcpSocket;

namespace qm {

// One accepted socket with its own call record, so that no exchange can see another's.
// It deletes itself (deferred) once the socket has gone.
class Connection : public QObject {
  Q_OBJECT

 public:
  // The most that one GetMessage yields, and the most the socket buffers unread.
  static constexpr qint64 kMaxBlock = 262144;

  // Takes ownership of the connected socket.
  Connection(QTcpSocket* socket, Log& log, bool tolerant, std::chrono::milliseconds idleLimit,
             QObject* parent);
  ~Connection() override;

  // The peer's IPv4 address as dotted decimal text.
  const std::string& PeerAddress() const { return peer_; }
  TRPCCall& Call() { return call_; }
  // Connected and not yet asked to close.
  bool IsOpen() const;

  // Everything waiting, at most kMaxBlock bytes.
  std::string GetMessage();
  // The whole reply in one write, pushed to the system at once.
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
  void OnReadyRead();
  void OnGone();

  QTcpSocket* socket_;
  TRPCCall call_;
  QTimer idle_;
  std::string peer_;
  bool closing_ = false;
  bool gone_ = false;
};

}  // namespace qm
