#include "rpc/qt/tcp_listener.h"

#include <algorithm>
#include <utility>

#include "rpc/qt/descriptor_limit.h"
#include "rpc/qt/socket_error.h"
#include "rpc/qt/stream_socket.h"

namespace qm {

TcpListener::TcpListener(Log& log, const Settings& settings, std::chrono::milliseconds idleLimit,
                         PeerCheck admit, QObject* parent)
    : QObject(parent), log_(log), settings_(settings), idleLimit_(idleLimit), admit_(std::move(admit)) {
  rest_.setSingleShot(true);
  rest_.setInterval(kRestAfterExhaustion);
  connect(&rest_, &QTimer::timeout, this, &TcpListener::Resume);
  idleCheck_.setSingleShot(true);
  connect(&idleCheck_, &QTimer::timeout, this, &TcpListener::CloseIdle);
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
  socket_.Close();
  // A copy: whatever the ends report, the list being walked stays as it was.
  const std::list<Connection*> open = open_;
  for (Connection* connection : open) connection->End();
}

void TcpListener::OnIncoming() {
  accepting_ = true;
  // A bounded batch: under a connect storm the connections already accepted are served
  // between two batches, instead of the queue being emptied first.
  for (int n = 0; n < kAcceptBatch && socket_.IsListening(); ++n) {
    ListenSocket::Accepted accepted = socket_.Accept();
    if (accepted.status == ListenSocket::Status::WouldBlock) break;
    if (accepted.status == ListenSocket::Status::PeerGone) continue;
    if (accepted.status != ListenSocket::Status::Done) {
      Rest(accepted.status);
      break;
    }
    acceptFailing_ = false;
    // A number at the ceiling: the toolkit has taken more descriptors since listening began.
    const bool full = static_cast<int>(open_.size()) >= maxConnections_ ||
                      static_cast<std::size_t>(accepted.descriptor) >= descriptorCeiling_;
    StreamSocket socket(accepted.descriptor, std::move(accepted.peer));
    // A refused peer is closed right here, before any of its bytes are read.
    if (!admit_(socket)) continue;
    const bool room = !full || MakeRoom();
    // Making room reads a connection, whose call may have ended everything.
    if (!socket_.IsListening()) break;
    if (!room) {
      Q_EMIT Failed({SocketFailure::Step::Accept, kWinsockTooManySockets, "Too many open connections"},
                    nullptr);
      continue;
    }
    auto* connection = new Connection(std::move(socket), *this, log_, settings_.Tolerant, idleLimit_);
    connection->place = open_.insert(open_.end(), connection);
    if (!idleCheck_.isActive()) ScheduleIdleCheck();
    Q_EMIT Accepted(connection);
    if (!connection->IsGone()) connection->Start();
  }
  accepting_ = false;
  // Most calls are answered and closed within their accept: deleted here, not one by one later.
  DeleteGone();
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
  Q_EMIT Failed(failure, &connection);
}

void TcpListener::OnPeerEnded(Connection& connection) { Q_EMIT PeerEnded(&connection); }

void TcpListener::OnRescheduled(Connection& connection) {
  // A new limit ends after every one set before it; only a timer that is not running needs it.
  if (connection.Deadline() != Connection::Clock::time_point::max() && !idleCheck_.isActive()) {
    ScheduleIdleCheck();
  }
}

void TcpListener::OnGone(Connection& connection) {
  open_.erase(connection.place);
  Q_EMIT Disconnected(&connection);
  // The connection's own call is still on the stack: deleted from the event loop.
  if (gone_.empty() && !accepting_) {
    QMetaObject::invokeMethod(this, &TcpListener::DeleteGone, Qt::QueuedConnection);
  }
  gone_.push_back(&connection);
}

}  // namespace qm
