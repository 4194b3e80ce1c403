#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "rpc/qt/connection.h"
#include "rpc/qt/listen_socket.h"
#include "rpc/qt/stream_socket.h"

namespace qm {

class Log;

// The listener of the print server's calls on every IPv4 address of the workstation.
// Each accepted peer that passes the check becomes a Connection, reported once before any
// of its bytes; a refused peer costs one accept and one close.
class TcpListener : public QObject, private ConnectionOwner {
  Q_OBJECT

 public:
  // More simultaneous connections than the print server ever opens. Beyond it, a call whose
  // peer has ended makes room, else one still waiting for its request (see MakeRoom); when
  // every one is being served, the new one is closed.
  static constexpr int kMaxConnections = 64;
  // Well above the connections served: a connect that overflows the queue costs its peer a
  // SYN retransmit, a second or more.
  static constexpr int kBacklog = 256;
  // Accepts per wake-up; then the connections already accepted get their turn.
  static constexpr int kAcceptBatch = 32;
  // Descriptors kept free for the toolkit and the display's connection: a dialog that opens
  // while connections pile up never waits for one (it would wait inside the display's
  // library, and the whole program with it). Where the limit is low, fewer connections are
  // held at once; beyond them the rules of kMaxConnections hold.
  static constexpr std::size_t kDescriptorReserve = 32;
  // After running out of descriptors, accepting rests this long instead of retrying at once.
  static constexpr std::chrono::milliseconds kRestAfterExhaustion{1000};

  // True when the peer (its address, its owner) is to be served.
  using PeerCheck = std::function<bool(const StreamSocket& socket)>;

  TcpListener(Log& log, const Settings& settings, std::chrono::milliseconds idleLimit, PeerCheck admit,
              QObject* parent = nullptr);
  ~TcpListener() override;

  // On failure, Failed is emitted with the listen step's failure and the result is false.
  bool Listen(quint16 port);
  // The bound port, or the one asked for when not listening.
  [[nodiscard]] quint16 Port() const;
  [[nodiscard]] bool Listening() const;
  // Shut-down: the listener and every connection, at once; a reply the system has taken
  // still reaches its peer.
  void CloseAll();

 Q_SIGNALS:
  void Accepted(qm::Connection* connection);
  // A read has brought block; connection->Request() holds it with what came before.
  void Received(qm::Connection* connection, std::string_view block);
  // connection is null for an error of the listener itself.
  void Failed(const qm::SocketFailure& failure, qm::Connection* connection);
  void Disconnected(qm::Connection* connection);
  // A held call's peer has ended its sending side; it may still wait for the reply.
  void PeerEnded(qm::Connection* connection);

 private:
  void OnIncoming();
  // False when the connection is to be closed: every slot is taken by a call being served.
  bool MakeRoom();
  // Reads the held calls, oldest first, until one whose peer has ended is closed for it.
  bool RoomFromEndedPeers();
  // Out of descriptors or another failure of the accept: one line for the whole spell, a rest.
  void Rest(ListenSocket::Status status);
  void Resume();
  void ScheduleIdleCheck();
  void CloseIdle();
  void DeleteGone();

  // ConnectionOwner
  void OnReceived(Connection& connection, std::string_view block) override;
  void OnFailed(const SocketFailure& failure, Connection& connection) override;
  void OnPeerEnded(Connection& connection) override;
  void OnRescheduled(Connection& connection) override;
  void OnGone(Connection& connection) override;

  Log& log_;
  const Settings& settings_;
  std::chrono::milliseconds idleLimit_;
  PeerCheck admit_;
  ListenSocket socket_;
  std::unique_ptr<QSocketNotifier> incoming_;
  QTimer rest_;
  QTimer idleCheck_;
  // Open connections, oldest accept first.
  std::list<Connection*> open_;
  // Gone, deleted once their own calls have returned.
  std::vector<Connection*> gone_;
  bool accepting_ = false;      // inside OnIncoming, which deletes the gone ones at its end
  bool acceptFailing_ = false;  // since the last accept that worked
  // The descriptor limit, as it stood when listening began, less the reserve, and the
  // connections that fit below it beside the descriptors open then.
  std::size_t descriptorCeiling_ = 0;
  int maxConnections_ = kMaxConnections;
  quint16 port_ = 0;
};

}  // namespace qm
