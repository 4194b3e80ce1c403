#include "rpc/qt/dispatcher.h"

#include <algorithm>
#include <optional>
#include <string>

#include "rpc/listen_error.h"
#include "rpc/qt/connection.h"
#include "rpc/rpc_call.h"

namespace qm {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The connection comes from this machine.
bool IsLoopback(const std::string& address) { return address.starts_with("127."); }

}  // namespace

Dispatcher::Dispatcher(Log& log, Settings& settings, UserDialogs& dialogs, DispatcherHost& host,
                       QuotaTracker& quota, LocalAddress& ownAddress, std::chrono::milliseconds idleLimit,
                       QObject* parent)
    : QObject(parent),
      log_(log),
      settings_(settings),
      dialogs_(dialogs),
      host_(host),
      quota_(quota),
      ownAddress_(ownAddress),
      LTCPComponent1(log, settings, idleLimit,
                     [this](const StreamSocket& socket) { return LTCPComponent1Check(socket); }) {
  refusedCounts_.setSingleShot(true);
  connect(&refusedCounts_, &QTimer::timeout, this, [this] {
    LogRefusedCounts(refusedPeers_.TakeDue(RefusedPeerLog::Clock::now()));
    ScheduleRefusedCounts();
  });
  connect(&LTCPComponent1, &TcpListener::Accepted, this, &Dispatcher::LTCPComponent1Accept);
  connect(&LTCPComponent1, &TcpListener::Received, this, &Dispatcher::LTCPComponent1Receive);
  connect(&LTCPComponent1, &TcpListener::Failed, this, &Dispatcher::LTCPComponent1Error);
  connect(&LTCPComponent1, &TcpListener::Disconnected, this, &Dispatcher::LTCPComponent1Disconnect);
}

Dispatcher::~Dispatcher() { Shutdown(); }

bool Dispatcher::Listen(quint16 port) { return LTCPComponent1.Listen(port); }

quint16 Dispatcher::Port() const { return LTCPComponent1.Port(); }

void Dispatcher::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  waiting_.clear();
  dialogs_.CloseAll();
  LTCPComponent1.CloseAll();
  // Nothing counted is lost at the end.
  refusedCounts_.stop();
  LogRefusedCounts(refusedPeers_.TakeAll());
}

void Dispatcher::LogLine(std::string_view text) {
  if (settings_.DebugOrLog) log_.LogMsg(text);
}

bool Dispatcher::LTCPComponent1Check(const StreamSocket& socket) {
  const std::string& peerIP = socket.PeerAddress();
  if (peerIP != settings_.DefClientIP && settings_.DefClientIP != "*") {
    return Refuse(peerIP, [&] {
      return "Die sendente Client IP (" + peerIP + ") stimmt nicht mit dem erwarteten Wert (" +
             settings_.DefClientIP + ") überein. Die Verbindung wird deshalb beendet.";
    });
  }
  if (!IsLoopback(peerIP)) return true;
  const std::optional<std::uint32_t> owner = peerOwner_.OwnerOfPeer(socket.Descriptor());
  const std::uint32_t self = PeerOwner::ThisUser();
  // Root: a print server on this machine.
  if (owner && (*owner == self || *owner == 0)) return true;
  return Refuse(peerIP, [&] {
    const std::string who =
        owner ? "gehört dem Benutzer mit der UID " + std::to_string(*owner) : "hat keinen bekannten Benutzer";
    return "Die Verbindung von " + peerIP + " " + who + ", nicht diesem Benutzer (UID " +
           std::to_string(self) + "). Die Verbindung wird deshalb beendet.";
  });
}

bool Dispatcher::Refuse(const std::string& peerIP, const std::function<std::string()>& reason) {
  // A peer that connects again and again must not fill the disk: the first few refusals
  // of a minute in full, the rest as one count when the minute is over.
  if (!settings_.DebugOrLog) return false;
  const RefusedPeerLog::Clock::time_point now = RefusedPeerLog::Clock::now();
  LogRefusedCounts(refusedPeers_.TakeDue(now));
  if (refusedPeers_.Refused(peerIP, now)) {
    LogLine("Accept, Adresse: " + peerIP);
    LogLine(reason());
  }
  if (!refusedCounts_.isActive()) ScheduleRefusedCounts();
  return false;
}

void Dispatcher::LTCPComponent1Accept(Connection* connection) {
  const std::string& peer = connection->PeerAddress();
  if (settings_.DebugOrLog) LogLine("Accept, Adresse: " + peer);
  TRPCCall& call = connection->Call();
  call.PeerIP = peer;
  call.PeerAccepted = true;
}

void Dispatcher::LogRefusedCounts(const std::vector<RefusedPeerLog::Unlogged>& counts) {
  for (const RefusedPeerLog::Unlogged& count : counts) {
    const std::string from = count.address.empty() ? "anderen Adressen" : count.address;
    LogLine(std::to_string(count.connections) + " weitere Verbindungen von " + from + " abgewiesen");
  }
}

void Dispatcher::ScheduleRefusedCounts() {
  const auto due = refusedPeers_.NextDue();
  if (!due) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - RefusedPeerLog::Clock::now());
  refusedCounts_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void Dispatcher::LTCPComponent1Receive(Connection* connection, std::string_view block) {
  if (block.empty()) {
    LogLine("Warning: Received mit a.Socket.GetMessage aber a=0 !!!\r\n");
    return;
  }
  TRPCCall& call = connection->Call();
  if (settings_.DebugOrLog) {
    std::string line = "Received: " + std::string(kCrLf) + "{";
    line.append(block);
    line += "}";
    LogLine(line);
  }
  const RequestBytes& request = connection->Request();
  if (!call.ReceiveMessage(request.Bytes(), request.Frame())) {
    LogLine("Datenfehler bei TCP-Receive");
    // The refusal is final: whatever else the peer sends is neither read nor logged.
    connection->Abort();
    return;
  }
  if (!call.CallDecoded) return;
  connection->HoldOpen();
  // nop and quitApplication are answered at once; the two with a dialog wait their turn.
  switch (call.Method) {
    case RpcMethod::Nop:
      Answer(*connection);
      return;
    case RpcMethod::QuitApplication:
      Answer(*connection);
      host_.CloseMainWindow();
      return;
    case RpcMethod::ShowDialog:
      Queue(connection, &Dispatcher::ShowDialog);
      return;
    case RpcMethod::AskDatas:
      Queue(connection, &Dispatcher::AskDatas);
      return;
    case RpcMethod::Unknown:
      break;
  }
  // Only the four methods decode; should another ever do, it must not stay held open.
  connection->Disconnect();
}

void Dispatcher::LTCPComponent1Error(const QString& msg, Connection*) {
  const std::string text = msg.toStdString();
  if (settings_.DebugOrLog) LogLine("TCP-Fehler (" + ownAddress_.Text() + "): " + text + std::string(kCrLf));
  const std::string box = ListenErrorBoxText(text, Port());
  if (!box.empty()) dialogs_.ShowMessage(box);
}

void Dispatcher::LTCPComponent1Disconnect(Connection*) { LogLine("TCP disconnect"); }

bool Dispatcher::Answerable(const QPointer<Connection>& connection) const {
  return !shutDown_ && connection && connection->IsOpen();
}

bool Dispatcher::SendReply(Connection& connection, const std::string& body) {
  return connection.SendMessage(TRPCCall::BuildHttpHeader(static_cast<std::int32_t>(body.size())) + body);
}

void Dispatcher::Answer(Connection& connection) {
  SendReply(connection, connection.Call().BuildResponse("boolean", "1"));
  connection.Disconnect();
}

void Dispatcher::Queue(const QPointer<Connection>& connection, Serve serve) {
  // Carried out from the event loop: a dialog's modal loop must never run inside readyRead.
  QMetaObject::invokeMethod(
      this,
      [this, connection, serve] {
        if (!Answerable(connection)) return;
        waiting_.push_back({connection, serve});
        ServeDialogs();
      },
      Qt::QueuedConnection);
}

void Dispatcher::ServeDialogs() {
  // A call decoded while a dialog is open has been queued; the loop below reaches it.
  if (dialogOpen_) return;
  while (!waiting_.empty()) {
    const Waiting next = waiting_.front();
    waiting_.pop_front();
    if (!Answerable(next.connection)) continue;  // the peer has gone while waiting
    dialogOpen_ = true;
    const bool alive = (this->*next.serve)(next.connection);
    if (!alive) return;
    dialogOpen_ = false;
  }
}

bool Dispatcher::ShowDialog(const QPointer<Connection>& connection) {
  // Copies: the record goes with its connection, which may go while the dialog is open.
  const std::string text = connection->Call().DialogText;
  const bool confirm = connection->Call().DialogConfirm == "1";
  host_.FirstShowDialog();
  const std::int32_t cost = quota_.ReadQuotaFromDialog(text);
  return confirm ? AskConfirmation(connection, text, cost) : ShowPlainMessage(connection, text);
}

bool Dispatcher::ShowPlainMessage(const QPointer<Connection>& connection, const std::string& text) {
  const QPointer<Dispatcher> self(this);
  dialogs_.BringToFront();
  dialogs_.ShowMessage(text);
  if (!self) return false;
  if (!Answerable(connection)) return true;
  SendReply(*connection, connection->Call().BuildResponse("base64", "OK"));
  connection->Disconnect();
  return true;
}

bool Dispatcher::AskConfirmation(const QPointer<Connection>& connection, const std::string& text,
                                 std::int32_t cost) {
  UserDialogs::Answer answer = UserDialogs::Answer::Yes;
  if (!AlleFolgendenOK) {
    const QPointer<Dispatcher> self(this);
    dialogs_.BringToFront();
    answer = dialogs_.Confirm(text, settings_.AlleErlauben != 0);
    if (!self) return false;
  }
  if (!shutDown_) AnswerConfirmation(connection, answer, cost);
  return true;
}

void Dispatcher::AnswerConfirmation(const QPointer<Connection>& connection, UserDialogs::Answer answer,
                                    std::int32_t cost) {
  const bool answerable = Answerable(connection);
  switch (answer) {
    case UserDialogs::Answer::Yes:
    case UserDialogs::Answer::YesToAll: {
      const bool all = answer == UserDialogs::Answer::YesToAll;
      LogLine(all ? "Benutzer: OK + alle folgenden" : "Benutzer: OK");
      // The cost counts only once the server has been told to print; and a Yes to all
      // that reached nobody changes no more than a Yes that reached nobody.
      if (answerable && SendReply(*connection, connection->Call().BuildResponse("base64", "OK"))) {
        quota_.SubtractConfirmedCost(cost);
        if (all) {
          AlleFolgendenOK = true;
          host_.YesToAllGiven();
        }
      }
      break;
    }
    case UserDialogs::Answer::Cancel:
      LogLine("Benutzer: CANCEL");
      if (answerable) SendReply(*connection, connection->Call().BuildResponse("base64", "CANCEL"));
      break;
    case UserDialogs::Answer::None:
      break;
  }
  if (answerable) connection->Disconnect();
}

bool Dispatcher::AskDatas(const QPointer<Connection>& connection) {
  const QPointer<Dispatcher> self(this);
  log_.DebugLine("... Starte Application.Restore ...");
  dialogs_.BringToFront();
  log_.DebugLine("... Starte AskForm.ShowModal ...");
  // The dialog fills the entries, not the record: that goes with its connection, which may go
  // while the dialog is open.
  std::vector<AskEntry> entries = AskEntries(connection->Call());
  dialogs_.AskDatas(entries);
  if (!self) return false;
  log_.DebugLine("... Beende AskForm.ShowModal ...");
  if (!Answerable(connection)) return true;
  SendReply(*connection, TRPCCall::BuildAskResponse(entries));
  connection->Disconnect();
  return true;
}

}  // namespace qm
