#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

#include "app/log.h"
#include "app/settings.h"

namespace qm {

class Connection;

// The listener of the print server's calls on every IPv4 address of the workstation.
// Each accepted socket becomes a Connection, reported once before any of its bytes.
class TcpListener : public QObject {
  Q_OBJECT

 public:
  // More simultaneous connections than the print server ever opens; beyond it, new ones are closed.
  static constexpr int kMaxConnections = 64;

  TcpListener(Log& log, const Settings& settings, std::chrono::milliseconds idleLimit,
              QObject* parent = nullptr);
  ~TcpListener() override;

  // On failure, Failed is emitted with a "listen: [number] ..." text and the result is false.
  bool Listen(quint16 port);
  // The bound port, or the one asked for when not listening.
  quint16 Port() const;
  // Shut-down: the listener and every connection, forced.
  void CloseAll();

 Q_SIGNALS:
  void Accepted(qm::Connection* connection);
  void Received(qm::Connection* connection);
  // connection is null for an error of the listener itself.
  void Failed(const QString& text, qm::Connection* connection);
  void Disconnected(qm::Connection* connection);

 private:
  class Server;

  void OnIncoming(qintptr descriptor);
  void OnAcceptError(QAbstractSocket::SocketError error);

  Log& log_;
  const Settings& settings_;
  std::chrono::milliseconds idleLimit_;
  std::unique_ptr<Server> server_;
  QPointer<Connection> readAtAccept_;  // the last connection read at its accept, while it lives
  quint16 port_ = 0;
  int open_ = 0;
};

}  // namespace qm
