#include "rpc/qt/tcp_listener.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "rpc/qt/descriptor_limit.h"
#include "rpc/qt/socket_error.h"
#include "rpc/qt/stream_socket.h"

namespace qm {

namespace {

// The peer is on this machine.
bool IsLoopback(const std::string& address) { return address.starts_with("127."); }

}  // namespace

static_assert(static_cast<std::size_t>(TcpListener::kAcceptBatch) <= PeerOwner::kMostAtOnce);

TcpListener::TcpListener(Log& log, const Settings& settings, std::chrono::milliseconds idleLimit,
                         PeerCheck admit, OwnerCheck admitOwner, QObject* parent)
    : QObject(parent),
      log_(log),
      settings_(settings),
      idleLimit_(idleLimit),
      admit_(std::move(admit)),
      admitOwner_(std::move(admitOwner)) {
  rest_.setSingleShot(true);
  rest_.setInterval(kRestAfterExhaustion);
  connect(&rest_, &QTimer::timeout, this, &TcpListener::Resume);
  idleCheck_.setSingleShot(true);
  connect(&idleCheck_, &QTimer::timeout, this, &TcpListener::CloseIdle);
  ownerLookPause_.setSingleShot(true);
  ownerLookPause_.setInterval(kOwnerLookPause);
  connect(&ownerLookPause_, &QTimer::timeout, this, &TcpListener::AskOwnersAgain);
  batch_.reserve(kAcceptBatch);
}

TcpListener::~TcpListener() {
  CloseAll();
  DeleteGone();
}

bool TcpListener::Listen(quint16 port) {
  port_ = port;
  if (!socket_.Listen(port, kBacklog)) {
    Q_EMIT Failed(SystemFailure(SocketFailure::Step::Listen, socket_.Error()), nullptr);
    return false;
  }
  const std::size_t limit = DescriptorLimit();
  descriptorCeiling_ = limit > kDescriptorReserve ? limit - kDescriptorReserve : 0;
  // The system gives the lowest free number: every one below the listening socket is taken.
  const auto used = static_cast<std::size_t>(socket_.Descriptor()) + 1;
  maxConnections_ = static_cast<int>(
      std::min<std::size_t>(kMaxConnections, descriptorCeiling_ > used ? descriptorCeiling_ - used : 0));
  incoming_ = std::make_unique<QSocketNotifier>(socket_.Descriptor(), QSocketNotifier::Read);
  connect(incoming_.get(), &QSocketNotifier::activated, this, &TcpListener::OnIncoming);
  return true;
}

quint16 TcpListener::Port() const { return socket_.IsListening() ? socket_.Port() : port_; }

bool TcpListener::Listening() const { return socket_.IsListening(); }

void TcpListener::CloseAll() {
  // Disabled, not deleted: this may run inside the notifier's own signal.
  if (incoming_) incoming_->setEnabled(false);
  rest_.stop();
  ownerLookPause_.stop();
  socket_.Close();
  // A copy: whatever the ends report, the list being walked stays as it was.
  const std::list<Connection*> open = open_;
  for (Connection* connection : open) connection->End();
}

void TcpListener::OnIncoming() {
  accepting_ = true;
  // A bounded number of accepts: under a connect storm the connections already accepted are
  // served between two wake-ups, instead of the queue being emptied first. The peers waiting
  // together are checked together and served, then those that came meanwhile.
  int accepts = 0;
  while (accepts < kAcceptBatch && socket_.IsListening()) {
    const BatchEnd end = AcceptWaiting(accepts);
    if (!batch_.empty()) CheckAndServe();
    if (end != BatchEnd::Other) break;
  }
  accepting_ = false;
  // Most calls are answered and closed within their accept: deleted here, not one by one later.
  DeleteGone();
}

TcpListener::BatchEnd TcpListener::AcceptWaiting(int& accepts) {
  const std::optional<int> waiting = socket_.Waiting();
  if (waiting == 0) return BatchEnd::NoneWaiting;
  const int most = std::min(kAcceptBatch, waiting ? accepts + *waiting : kAcceptBatch);
  while (accepts < most && socket_.IsListening()) {
    ++accepts;
    ListenSocket::Accepted accepted = socket_.Accept();
    if (accepted.status == ListenSocket::Status::WouldBlock) return BatchEnd::NoneWaiting;
    if (accepted.status == ListenSocket::Status::PeerGone) continue;
    if (accepted.status != ListenSocket::Status::Done) {
      Rest(accepted.status);
      return BatchEnd::Failed;
    }
    acceptFailing_ = false;
    StreamSocket socket(accepted.descriptor, std::move(accepted.peer), accepted.peerPort);
    // A refused peer is closed right here, before any of its bytes are read; the ones
    // accepted before it are not kept waiting behind a flood of such.
    if (!admit_(socket)) {
      if (!batch_.empty()) return BatchEnd::Other;
      continue;
    }
    batch_.push_back(std::move(socket));
    // The batch never takes the reserve: it ends at a descriptor at the ceiling.
    if (static_cast<std::size_t>(accepted.descriptor) >= descriptorCeiling_) return BatchEnd::Other;
  }
  return BatchEnd::Other;
}

void TcpListener::CheckAndServe() {
  std::size_t asked = 0;
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    local_[i] = IsLoopback(batch_[i].PeerAddress());
    if (local_[i]) localPeers_[asked++] = &batch_[i];
  }
  if (asked > 0)
    peerOwner_.OwnersOfPeers(std::span(localPeers_).first(asked), std::span(owners_).first(asked));
  // A peer refused for its owner is closed before the others are served: its descriptor is
  // free again for them. One whose owner the system cannot name yet (a socket its program
  // has not sent on, where the system records the owner only then) is asked again once its
  // request is whole.
  for (std::size_t i = 0, k = 0; i < batch_.size(); ++i) {
    const std::optional<std::uint32_t> owner = local_[i] ? owners_[k++] : std::nullopt;
    ownerAtAccept_[i] = (!local_[i] || owner) ? Connection::Owner::Admitted : Connection::Owner::Unknown;
    admitted_[i] = !owner || admitOwner_(batch_[i], owner);
    if (!admitted_[i]) batch_[i].Close();
  }
  // Making room reads a connection, whose call may have ended everything.
  for (std::size_t i = 0; i < batch_.size() && socket_.IsListening(); ++i) {
    if (admitted_[i]) Serve(std::move(batch_[i]), ownerAtAccept_[i]);
  }
  batch_.clear();
}

void TcpListener::Serve(StreamSocket socket, Connection::Owner owner) {
  // A number at the ceiling: the toolkit has taken more descriptors since listening began,
  // unless the peers accepted beside this one, closed by now, pushed it up there.
  const bool full = static_cast<int>(open_.size()) >= maxConnections_ ||
                    (static_cast<std::size_t>(socket.Descriptor()) >= descriptorCeiling_ &&
                     !socket.MoveBelow(descriptorCeiling_));
  const bool room = !full || MakeRoom();
  if (!socket_.IsListening()) return;
  if (!room) {
    Q_EMIT Failed({SocketFailure::Step::Accept, kWinsockTooManySockets, "Too many open connections"},
                  nullptr);
    return;
  }
  auto* connection = new Connection(std::move(socket), *this, log_, settings_.Tolerant, idleLimit_, owner);
  connection->place = open_.insert(open_.end(), connection);
  if (!idleCheck_.isActive()) ScheduleIdleCheck();
  if (connection->Vouched()) Q_EMIT Accepted(connection);
  if (!connection->IsGone()) connection->Start();
}

bool TcpListener::RoomFromEndedPeers() {
  const std::size_t before = open_.size();
  for (auto at = open_.begin(); at != open_.end();) {
    Connection* connection = *at;
    ++at;  // reading it may take it off the list, never another one
    if (connection->AwaitsRequest() || connection->IsGone()) continue;
    // Its end of stream may have come since it was last read; the dispatcher drops a
    // waiting call whose peer has ended.
    connection->ReadNow();
    if (open_.size() < before) return true;
  }
  return false;
}

bool TcpListener::MakeRoom() {
  if (RoomFromEndedPeers()) return true;
  // The one that has waited longest for its request, preferably one whose header is not even
  // complete: a peer that sends nothing or trickles makes room before a print server whose
  // body is on the way. A call being served is never cut off. Each round closes one, or finds
  // one further on or served by now, which can happen only so often: the loop ends.
  for (;;) {
    Connection* chosen = nullptr;
    for (Connection* connection : open_) {
      if (!connection->AwaitsRequest() || (chosen != nullptr && connection->HasHeader())) continue;
      chosen = connection;
      if (!chosen->HasHeader()) break;
    }
    if (chosen == nullptr) return false;
    // What it has sent since it was last read counts: the request of a connection accepted a
    // moment ago may have arrived, to be read only in the next event-loop round.
    const bool hadHeader = chosen->HasHeader();
    const std::size_t before = open_.size();
    chosen->ReadNow();
    if (open_.size() < before) return true;  // answered, or its peer closed
    if (chosen->AwaitsRequest() && chosen->HasHeader() == hadHeader) {
      chosen->Abort();
      return true;
    }
  }
}

void TcpListener::Rest(ListenSocket::Status status) {
  const bool exhausted = status == ListenSocket::Status::Exhausted;
  // The reserve lets the log open its file even now.
  if (exhausted) socket_.ReleaseReserve();
  if (!acceptFailing_) {
    acceptFailing_ = true;
    Q_EMIT Failed(SystemFailure(SocketFailure::Step::Accept, socket_.Error()), nullptr);
  }
  // The peers keep waiting in the queue meanwhile: the first learns at once.
  if (exhausted) socket_.TurnAwayOne();
  incoming_->setEnabled(false);
  rest_.start();
}

void TcpListener::Resume() {
  if (socket_.IsListening()) incoming_->setEnabled(true);
}

void TcpListener::ScheduleIdleCheck() {
  const Connection::Clock::time_point none = Connection::Clock::time_point::max();
  Connection::Clock::time_point earliest = none;
  for (const Connection* connection : open_) earliest = std::min(earliest, connection->Deadline());
  if (earliest == none) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - Connection::Clock::now());
  idleCheck_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void TcpListener::CloseIdle() {
  const Connection::Clock::time_point now = Connection::Clock::now();
  // Aborting removes the connection from the list: collected first.
  std::vector<Connection*> expired;
  for (Connection* connection : open_) {
    if (connection->Deadline() <= now) expired.push_back(connection);
  }
  for (Connection* connection : expired) connection->Abort();
  ScheduleIdleCheck();
}

void TcpListener::DeleteGone() {
  for (Connection* connection : std::exchange(gone_, {})) delete connection;
}

void TcpListener::OnReceived(Connection& connection, std::string_view block) {
  Q_EMIT Received(&connection, block);
}

void TcpListener::OnFailed(const SocketFailure& failure, Connection& connection) {
  // One not vouched for ends as a refused peer does, without a word of its own.
  if (connection.Vouched()) Q_EMIT Failed(failure, &connection);
}

void TcpListener::OnPeerEnded(Connection& connection) { Q_EMIT PeerEnded(&connection); }

void TcpListener::OnRescheduled(Connection& connection) {
  // A new limit ends after every one set before it; only a timer that is not running needs it.
  if (connection.Deadline() != Connection::Clock::time_point::max() && !idleCheck_.isActive()) {
    ScheduleIdleCheck();
  }
}

void TcpListener::OnRequestWhole(Connection& connection) {
  // Where one look at the system's table takes long, the requests that become whole within
  // one event-loop round share it.
  if (unanswered_.empty()) QMetaObject::invokeMethod(this, &TcpListener::AskOwners, Qt::QueuedConnection);
  unanswered_.push_back(&connection);
}

void TcpListener::AskOwners() {
  const std::size_t count = std::min(unanswered_.size(), asking_.size());
  if (count == 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    asking_[i] = unanswered_[i];
    askingPeers_[i] = &asking_[i]->Socket();
  }
  unanswered_.erase(unanswered_.begin(), unanswered_.begin() + static_cast<std::ptrdiff_t>(count));
  if (!unanswered_.empty()) QMetaObject::invokeMethod(this, &TcpListener::AskOwners, Qt::QueuedConnection);
  peerOwner_.OwnersOfPeers(std::span(askingPeers_).first(count), std::span(answers_).first(count));
  // The refused are closed first: their descriptors are free again for the calls served.
  for (std::size_t i = 0; i < count; ++i) {
    if (!answers_[i] && Connection::Clock::now() - asking_[i]->WholeSince() < PeerOwner::kNamesLateBy) {
      unknownOwners_.push_back(std::exchange(asking_[i], nullptr));
    } else if (!admitOwner_(*askingPeers_[i], answers_[i])) {
      std::exchange(asking_[i], nullptr)->Refuse();
    }
  }
  if (!unknownOwners_.empty() && !ownerLookPause_.isActive()) ownerLookPause_.start();
  // Serving one may end others (a quit ends them all): those are null by then.
  for (std::size_t i = 0; i < count; ++i) {
    if (Connection* connection = std::exchange(asking_[i], nullptr)) connection->Admit();
  }
}

void TcpListener::AskOwnersAgain() {
  for (Connection* connection : std::exchange(unknownOwners_, {})) OnRequestWhole(*connection);
}

void TcpListener::OnVouched(Connection& connection) { Q_EMIT Accepted(&connection); }

void TcpListener::OnGone(Connection& connection) {
  open_.erase(connection.place);
  if (connection.Vouched()) {
    Q_EMIT Disconnected(&connection);
  } else {
    std::erase(unanswered_, &connection);
    std::erase(unknownOwners_, &connection);
    std::ranges::replace(asking_, &connection, nullptr);
    // It ended (idle, made room, or its peer left) before its owner could be asked again:
    // refused as a peer without a known owner. At the shut-down it goes without a word.
    if (!connection.Refused() && socket_.IsListening()) admitOwner_(connection.Socket(), std::nullopt);
  }
  // The connection's own call is still on the stack: deleted from the event loop.
  if (gone_.empty() && !accepting_) {
    QMetaObject::invokeMethod(this, &TcpListener::DeleteGone, Qt::QueuedConnection);
  }
  gone_.push_back(&connection);
}

}  // namespace qm
