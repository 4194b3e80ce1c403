#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/qt/dispatcher_host.h"
#include "base/local_address.h"
#include "base/settings.h"
#include "quota/quota_tracker.h"
#include "rpc/qt/stream_socket.h"
#include "rpc/refused_peer_log.h"
#include "rpc/user_dialogs.h"

namespace qm {

class Connection;
class Log;
class TcpListener;
struct SocketFailure;

// The listener's handlers and the four methods. At most one print-server dialog is on
// screen; calls that need one meanwhile wait in arrival order. Nothing waits for a dialog:
// its answer is one step that sends the reply and queues the next call.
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
  [[nodiscard]] bool Listening() const;
  // When the last call was decoded (the epoch while none has been), and its method.
  [[nodiscard]] std::chrono::system_clock::time_point LastCall() const { return lastCall_; }
  [[nodiscard]] const std::string& LastMethod() const { return lastMethod_; }
  // Ends every dialog and waiting call without a reply and closes all connections and the
  // listener; a reply already given still reaches its peer. The dispatcher may be destroyed
  // while a dialog of it is open.
  void Shutdown();
  // Calls waiting for the dialog on screen to close.
  std::size_t WaitingCalls() const { return waiting_.size(); }

  // Set by Yes to all; lasts until the program ends, unless the user takes it back.
  bool AlleFolgendenOK = false;

  // The accept's check, before a connection exists: true when the peer is served. The peer's
  // address must be ClientIP; one on this machine must also be this user's program (or
  // root's), as other users of a shared machine are strangers: the listener asks the owner
  // of its socket (none when unknown) for the second check. A refused peer leaves at most a
  // few lines a minute (see RefusedPeerLog).
  bool LTCPComponent1Check(const StreamSocket& socket);
  bool LTCPComponent1CheckOwner(const StreamSocket& socket, std::optional<std::uint32_t> owner);
  // An accepted peer that passed the check.
  void LTCPComponent1Accept(Connection* connection);
  // block: what one read has brought, at the end of connection->Request().
  void LTCPComponent1Receive(Connection* connection, std::string_view block);
  void LTCPComponent1Error(const SocketFailure& failure, Connection* connection);
  void LTCPComponent1Disconnect(Connection* connection);

 private:
  // "nop" and "quitApplication".
  void Answer(Connection& connection);
  // "showDialog" and "askDatas" wait their turn in arrival order.
  void Queue(Connection* connection);
  // Opens the dialog of the next waiting call unless one is open; a call that needs no dialog
  // (a confirmation after Yes to all) is answered on the way.
  void ServeNext();
  // After a dialog's answer: the next call, from the event loop.
  void QueueNext();
  // A waiting call whose peer has ended its side is of no use any more.
  void Drop(Connection* connection);
  void PeerEnded(Connection* connection);
  // "showDialog": the first-message step and the balance, then the message or the confirmation.
  void ShowDialog(Connection& connection);
  // "0": the message box, then OK; the cost is not taken.
  void ShowPlainMessage(const std::string& text);
  // "1": Yes at once after a Yes to all, else the confirmation dialog.
  void AskConfirmation(const std::string& text, std::int32_t cost);
  // The reply to the answer; a Yes takes the job's cost once the reply has reached the server.
  void AnswerConfirmation(UserDialogs::Answer answer, std::int32_t cost);
  void AskDatas(Connection& connection);
  // The dialog's answer as the reply to the current call, if its peer is still there.
  void Reply(const std::string& body);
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
  QTimer refusedCounts_;
  // Behind a pointer, so that the dispatcher's includers do not depend on the listener's insides.
  std::unique_ptr<TcpListener> LTCPComponent1;
  // Decoded calls waiting for the open dialog, oldest first.
  std::deque<Connection*> waiting_;
  // The call whose dialog is open; null when there is none, or once its connection has gone.
  Connection* current_ = nullptr;
  bool dialogOpen_ = false;
  bool nextQueued_ = false;
  bool shutDown_ = false;
  std::chrono::system_clock::time_point lastCall_;  // the epoch until the first call
  std::string lastMethod_;
};

}  // namespace qm
