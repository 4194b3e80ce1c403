#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/local_address.h"
#include "base/log.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"
#include "rpc/dispatcher_host.h"
#include "rpc/qt/peer_owner.h"
#include "rpc/qt/stream_socket.h"
#include "rpc/qt/tcp_listener.h"
#include "rpc/refused_peer_log.h"
#include "rpc/user_dialogs.h"

namespace qm {

class Connection;

// The listener's handlers and the four methods. At most one print-server dialog is on
// screen; calls that need one meanwhile wait in arrival order.
class Dispatcher : public QObject {
  Q_OBJECT

 public:
  // How long an accepted peer may leave its request incomplete or unserved.
  static constexpr std::chrono::milliseconds kIdleLimit{120000};

  // quota: the balance that "showDialog" reads and a confirmed job's cost lowers. ownAddress:
  // the workstation's address for the error lines.
  Dispatcher(Log& log, Settings& settings, UserDialogs& dialogs, DispatcherHost& host, QuotaTracker& quota,
             LocalAddress& ownAddress, std::chrono::milliseconds idleLimit = kIdleLimit,
             QObject* parent = nullptr);
  ~Dispatcher() override;

  bool Listen(quint16 port);
  quint16 Port() const;
  // Ends every dialog and waiting call without a reply and closes all connections and the
  // listener. Also safe while a dialog of this dispatcher is open; the dispatcher may even be
  // destroyed then.
  void Shutdown();
  // Calls waiting for the dialog on screen to close.
  std::size_t WaitingCalls() const { return waiting_.size(); }

  // Set by Yes to all; lasts until the program ends, unless the user takes it back.
  bool AlleFolgendenOK = false;

  // The accept's check, before a connection exists: true when the peer is served. The peer's
  // address must be ClientIP; one on this machine must also be this user's program (or
  // root's), as other users of a shared machine are strangers. A refused peer leaves at most
  // a few lines a minute (see RefusedPeerLog).
  bool LTCPComponent1Check(const StreamSocket& socket);
  // An accepted peer that passed the check.
  void LTCPComponent1Accept(Connection* connection);
  // block: what one read has brought, at the end of connection->Request().
  void LTCPComponent1Receive(Connection* connection, std::string_view block);
  void LTCPComponent1Error(const QString& msg, Connection* connection);
  void LTCPComponent1Disconnect(Connection* connection);

 private:
  // "showDialog" or "askDatas": false when the dispatcher was destroyed while the dialog was open.
  using Serve = bool (Dispatcher::*)(const QPointer<Connection>& connection);
  struct Waiting {
    QPointer<Connection> connection;
    Serve serve;
  };

  // "nop" and "quitApplication".
  void Answer(Connection& connection);
  // A call with a dialog waits its turn, from the event loop.
  void Queue(const QPointer<Connection>& connection, Serve serve);
  void ServeDialogs();
  // "showDialog": the first-message step and the balance, then the message or the confirmation.
  bool ShowDialog(const QPointer<Connection>& connection);
  // "0": the message box, then OK; the cost is not taken.
  bool ShowPlainMessage(const QPointer<Connection>& connection, const std::string& text);
  // "1": Yes at once after a Yes to all, else the confirmation dialog.
  bool AskConfirmation(const QPointer<Connection>& connection, const std::string& text, std::int32_t cost);
  // The reply to the answer; a Yes that reached the server takes the job's cost.
  void AnswerConfirmation(const QPointer<Connection>& connection, UserDialogs::Answer answer,
                          std::int32_t cost);
  bool AskDatas(const QPointer<Connection>& connection);
  bool Answerable(const QPointer<Connection>& connection) const;
  // False when the reply could not go out: the peer has gone or reset.
  bool SendReply(Connection& connection, const std::string& body);
  void LogLine(std::string_view text);
  // A refused peer: reason gives the line, when it is to be logged.
  bool Refuse(const std::string& peerIP, const std::function<std::string()>& reason);
  // The counts of refused connections that were not logged one by one.
  void LogRefusedCounts(const std::vector<RefusedPeerLog::Unlogged>& counts);
  void ScheduleRefusedCounts();

  Log& log_;
  Settings& settings_;
  UserDialogs& dialogs_;
  DispatcherHost& host_;
  QuotaTracker& quota_;
  LocalAddress& ownAddress_;
  RefusedPeerLog refusedPeers_;
  PeerOwner peerOwner_;
  QTimer refusedCounts_;
  TcpListener LTCPComponent1;
  std::deque<Waiting> waiting_;
  bool dialogOpen_ = false;
  bool shutDown_ = false;
};

}  // namespace qm
