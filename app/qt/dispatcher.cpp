#include "app/qt/dispatcher.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/log.h"
#include "rpc/listen_error.h"
#include "rpc/qt/connection.h"
#include "rpc/qt/peer_owner.h"
#include "rpc/qt/tcp_listener.h"
#include "rpc/rpc_call.h"

namespace qm {

namespace {

constexpr std::string_view kCrLf = "\r\n";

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
      LTCPComponent1(std::make_unique<TcpListener>(
          log, settings, idleLimit,
          [this](const StreamSocket& socket) { return LTCPComponent1Check(socket); },
          [this](const StreamSocket& socket, std::optional<std::uint32_t> owner) {
            return LTCPComponent1CheckOwner(socket, owner);
          })) {
  refusedCounts_.setSingleShot(true);
  connect(&refusedCounts_, &QTimer::timeout, this, [this] {
    LogRefusedCounts(refusedPeers_.TakeDue(RefusedPeerLog::Clock::now()));
    ScheduleRefusedCounts();
  });
  connect(LTCPComponent1.get(), &TcpListener::Accepted, this, &Dispatcher::LTCPComponent1Accept);
  connect(LTCPComponent1.get(), &TcpListener::Received, this, &Dispatcher::LTCPComponent1Receive);
  connect(LTCPComponent1.get(), &TcpListener::Failed, this, &Dispatcher::LTCPComponent1Error);
  connect(LTCPComponent1.get(), &TcpListener::Disconnected, this, &Dispatcher::LTCPComponent1Disconnect);
  connect(LTCPComponent1.get(), &TcpListener::PeerEnded, this, &Dispatcher::PeerEnded);
}

Dispatcher::~Dispatcher() { Shutdown(); }

bool Dispatcher::Listen(quint16 port) { return LTCPComponent1->Listen(port); }

quint16 Dispatcher::Port() const { return LTCPComponent1->Port(); }

bool Dispatcher::Listening() const { return LTCPComponent1->Listening(); }

void Dispatcher::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  waiting_.clear();
  current_ = nullptr;
  dialogs_.CloseAll();
  LTCPComponent1->CloseAll();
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
  return true;
}

bool Dispatcher::LTCPComponent1CheckOwner(const StreamSocket& socket, std::optional<std::uint32_t> owner) {
  const std::string& peerIP = socket.PeerAddress();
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
  if (call.Method != RpcMethod::Unknown) {
    lastCall_ = std::chrono::system_clock::now();
    lastMethod_ = call.Befehl;
  }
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
    case RpcMethod::AskDatas:
      Queue(connection);
      return;
    case RpcMethod::Unknown:
      break;
  }
  // Only the four methods decode; should another ever do, it must not stay held open.
  connection->Disconnect();
}

void Dispatcher::LTCPComponent1Error(const SocketFailure& failure, Connection*) {
  if (settings_.DebugOrLog) {
    LogLine("TCP-Fehler (" + ownAddress_.Text() + "): " + failure.Text() + std::string(kCrLf));
  }
  if (const auto error = ListenErrorToShow(failure)) dialogs_.ShowListenError(*error, Port(), failure);
}

void Dispatcher::LTCPComponent1Disconnect(Connection* connection) {
  LogLine("TCP disconnect");
  Drop(connection);
  if (connection == current_) current_ = nullptr;
}

namespace {

// The whole reply, the header first.
void Send(Connection& connection, const std::string& body) {
  connection.SendMessage(TRPCCall::BuildHttpHeader(static_cast<std::int32_t>(body.size())) + body);
}

}  // namespace

void Dispatcher::Answer(Connection& connection) {
  Send(connection, connection.Call().BuildResponse("boolean", "1"));
  connection.Disconnect();
}

void Dispatcher::Queue(Connection* connection) {
  waiting_.push_back(connection);
  // At once when no dialog is open: a peer that sends its request and shuts its sending side
  // right after finds its dialog open and gets its answer.
  ServeNext();
}

void Dispatcher::QueueNext() {
  dialogOpen_ = false;
  current_ = nullptr;
  if (nextQueued_ || waiting_.empty()) return;
  nextQueued_ = true;
  // From the event loop: the dialog that has just answered is gone from the screen first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        nextQueued_ = false;
        ServeNext();
      },
      Qt::QueuedConnection);
}

void Dispatcher::ServeNext() {
  while (!dialogOpen_ && !shutDown_ && !waiting_.empty()) {
    current_ = waiting_.front();
    waiting_.pop_front();
    dialogOpen_ = true;
    if (current_->Call().Method == RpcMethod::AskDatas) {
      AskDatas(*current_);
    } else {
      ShowDialog(*current_);
    }
  }
}

void Dispatcher::Drop(Connection* connection) {
  const auto waiting = std::find(waiting_.begin(), waiting_.end(), connection);
  if (waiting == waiting_.end()) return;
  waiting_.erase(waiting);
  LogLine(
      "Der Druckserver hat die Verbindung beendet, bevor sein Dialog gezeigt wurde; der Aufruf entfällt.");
}

void Dispatcher::PeerEnded(Connection* connection) {
  // The current call's peer may only have shut its sending side: it still gets its answer.
  if (std::find(waiting_.begin(), waiting_.end(), connection) == waiting_.end()) return;
  Drop(connection);
  connection->Disconnect();
}

void Dispatcher::Reply(const std::string& body) {
  if (current_ == nullptr || shutDown_) return;
  // A send that fails ends the connection, and its end clears current_.
  Connection& connection = *current_;
  Send(connection, body);
  connection.Disconnect();
}

void Dispatcher::ShowDialog(Connection& connection) {
  // Copies: the record goes with its connection, which may go while the dialog is open.
  const std::string text = connection.Call().DialogText;
  const bool confirm = connection.Call().DialogConfirm == "1";
  host_.FirstShowDialog();
  const std::int32_t cost = quota_.ReadQuotaFromDialog(text);
  if (confirm) {
    AskConfirmation(text, cost);
  } else {
    ShowPlainMessage(text);
  }
}

void Dispatcher::ShowPlainMessage(const std::string& text) {
  dialogs_.BringToFront();
  dialogs_.ShowMessage(text, [this] {
    if (current_ != nullptr) Reply(current_->Call().BuildResponse("base64", "OK"));
    QueueNext();
  });
}

void Dispatcher::AskConfirmation(const std::string& text, std::int32_t cost) {
  if (AlleFolgendenOK) {
    AnswerConfirmation(UserDialogs::Answer::Yes, cost);
    return;
  }
  dialogs_.BringToFront();
  dialogs_.Confirm(text, settings_.AlleErlauben != 0,
                   [this, cost](UserDialogs::Answer answer) { AnswerConfirmation(answer, cost); });
}

void Dispatcher::AnswerConfirmation(UserDialogs::Answer answer, std::int32_t cost) {
  switch (answer) {
    case UserDialogs::Answer::Yes:
    case UserDialogs::Answer::YesToAll: {
      const bool all = answer == UserDialogs::Answer::YesToAll;
      LogLine(all ? "Benutzer: OK + alle folgenden" : "Benutzer: OK");
      // The cost counts only once the server has been told to print; and a Yes to all
      // that reached nobody changes no more than a Yes that reached nobody.
      const auto delivered = [this, cost, all](bool reached) {
        if (shutDown_) return;
        if (!reached) {
          LogLine("Die Antwort hat den Druckserver nicht erreicht; das Guthaben bleibt unverändert.");
          return;
        }
        quota_.SubtractConfirmedCost(cost);
        if (all) {
          AlleFolgendenOK = true;
          host_.YesToAllGiven();
        }
      };
      if (current_ == nullptr) {
        delivered(false);
        break;
      }
      current_->WatchDelivery(delivered);
      Reply(current_->Call().BuildResponse("base64", "OK"));
      break;
    }
    case UserDialogs::Answer::Cancel:
      LogLine("Benutzer: CANCEL");
      if (current_ != nullptr) Reply(current_->Call().BuildResponse("base64", "CANCEL"));
      break;
    case UserDialogs::Answer::None:
      if (current_ != nullptr) current_->Disconnect();
      break;
  }
  QueueNext();
}

void Dispatcher::AskDatas(Connection& connection) {
  log_.DebugLine("... Starte Application.Restore ...");
  dialogs_.BringToFront();
  log_.DebugLine("... Starte AskForm.ShowModal ...");
  // The dialog fills a copy of the entries, not the record: that goes with its connection,
  // which may go while the dialog is open.
  dialogs_.AskDatas(AskEntries(connection.Call()), [this](const std::vector<AskEntry>& entries) {
    log_.DebugLine("... Beende AskForm.ShowModal ...");
    Reply(TRPCCall::BuildAskResponse(entries));
    QueueNext();
  });
}

}  // namespace qm
