#include "rpc/qt/connection.h"

#include <array>
#include <cstddef>
#include <utility>

#include "rpc/qt/socket_error.h"

namespace qm {

namespace {

constexpr std::size_t kBlock = static_cast<std::size_t>(Connection::kMaxBlock);
// On loopback a reply is acknowledged at once; across a network within a round trip or two.
constexpr std::chrono::milliseconds kDeliveryPoll{5};

// Every connection lives on the GUI thread, so one receive buffer serves them all, and
// no connection allocates (or clears) a block of its own; a request that comes in one read
// is framed and taken where it lies.
char* ReceiveBuffer() {
  static std::array<char, kBlock> buffer;
  return buffer.data();
}

}  // namespace

Connection::Connection(StreamSocket socket, ConnectionOwner& owner, Log& log, bool tolerant,
                       std::chrono::milliseconds idleLimit, Owner peerOwner)
    : socket_(std::move(socket)),
      owner_(owner),
      call_(log, tolerant),
      request_(tolerant),
      unvouched_(peerOwner == Owner::Unknown ? std::make_unique<UnvouchedRequest>() : nullptr),
      tolerant_(tolerant),
      idleLimit_(idleLimit),
      // A peer that neither completes its request nor closes must not hold the slot forever.
      // The limit counts from the accept: a peer that trickles bytes is not served longer.
      deadline_(Clock::now() + idleLimit) {}

Connection::~Connection() = default;

void Connection::Start() {
  // The print server's request has usually arrived by now: no round through the event loop.
  OnReadable();
  if (!gone_ && !peerEnded_ && !AwaitsOwner())
    Watch(readable_, QSocketNotifier::Read, &Connection::OnReadable);
}

bool Connection::SendMessage(std::string_view bytes) {
  if (!IsOpen()) return false;
  if (!unsent_.empty()) {
    unsent_.append(bytes);  // behind what is still waiting, never beside it
    return true;
  }
  const StreamSocket::Transfer sent = socket_.Send(bytes);
  if (sent.status == StreamSocket::Status::Failed) {
    Fail(SocketFailure::Step::Send);
    return false;
  }
  if (sent.bytes == bytes.size()) return true;
  unsent_.assign(bytes.substr(sent.bytes));
  Watch(writable_, QSocketNotifier::Write, &Connection::OnWritable);
  return true;
}

void Connection::Disconnect() {
  if (gone_ || closing_) return;
  closing_ = true;
  // Also bounds a close that never completes because the peer neither reads nor closes.
  deadline_ = Clock::now() + idleLimit_;
  owner_.OnRescheduled(*this);
  if (unsent_.empty()) Sent();
}

void Connection::Abort() { Gone(); }

void Connection::End() {
  if (gone_) return;
  // Waiting bytes would turn the close into a reset that drops what is still to go out.
  for (int reads = 0; reads < 4; ++reads) {
    if (socket_.Receive(ReceiveBuffer(), kBlock).status != StreamSocket::Status::Done) break;
  }
  Gone();
}

void Connection::WatchDelivery(std::function<void(bool delivered)> told) { told_ = std::move(told); }

void Connection::Sent() {
  if (!told_) return Finish();
  deliveryDeadline_ = Clock::now() + kDeliveryLimit;
  CheckDelivery();
}

void Connection::CheckDelivery() {
  switch (socket_.SentDelivery()) {
    case StreamSocket::Delivery::Delivered:
      Tell(true);
      return Finish();
    case StreamSocket::Delivery::Lost:
      return Gone();
    case StreamSocket::Delivery::Pending:
      break;
  }
  if (Clock::now() >= deliveryDeadline_) {
    Tell(false);
    return Finish();
  }
  if (!delivery_) {
    delivery_ = std::make_unique<QTimer>();
    delivery_->setSingleShot(true);
    delivery_->setInterval(kDeliveryPoll);
    connect(delivery_.get(), &QTimer::timeout, this, &Connection::CheckDelivery);
  }
  delivery_->start();
}

void Connection::Tell(bool delivered) {
  if (delivery_) delivery_->stop();
  if (const std::function<void(bool)> told = std::exchange(told_, {})) told(delivered);
}

void Connection::HoldOpen() {
  held_ = true;
  deadline_ = Clock::time_point::max();
  owner_.OnRescheduled(*this);
}

void Connection::OnReadable() {
  // While its owner is asked, nothing more is read: a peer that has shut down its sending
  // side after its request is not taken for one that has left.
  if (gone_ || AwaitsOwner()) return;
  char* const buffer = ReceiveBuffer();
  const StreamSocket::Transfer got = socket_.Receive(buffer, kBlock);
  switch (got.status) {
    case StreamSocket::Status::WouldBlock:
      return;
    case StreamSocket::Status::EndOfStream:
      if (held_ && !closing_) {
        // The request is complete: the peer has shut down its sending side, perhaps only
        // that, and may wait for the reply. Nothing more can come, so nothing more is watched.
        Unwatch(readable_);
        if (!std::exchange(peerEnded_, true)) owner_.OnPeerEnded(*this);
        return;
      }
      return Gone();  // the peer has closed: whatever it left unfinished ends here
    case StreamSocket::Status::Failed:
      return Fail(SocketFailure::Step::Receive);
    case StreamSocket::Status::Done:
      break;
  }
  // Once the call is decoded, later bytes mean nothing: they are read away unkept, so that
  // a reset still shows, and reading on after the reply waits for the peer's close.
  if (held_ || closing_) return;
  const std::string_view block(buffer, got.bytes);
  // Kept until the owner has been asked; then handed on whole, as if it had come in one read.
  if (unvouched_) return TakeUnvouched(block);
  HandOn(block);
}

void Connection::HandOn(std::string_view block) {
  request_.Add(block);
  owner_.OnReceived(*this, block);
  // Complete or refused, the request is in the call record now, or it is of no use.
  if (request_.Frame().status != FrameStatus::kIncomplete) {
    request_.Release();
  } else {
    request_.ReadHandedOn();
  }
}

void Connection::TakeUnvouched(std::string_view block) {
  // Bounded as any request: the framing refuses it beyond its caps, and it is whole then.
  unvouched_->bytes.append(block);
  if (FrameRequest(unvouched_->bytes, unvouched_->frame, tolerant_) == FrameStatus::kIncomplete) return;
  unvouched_->whole = true;
  unvouched_->wholeSince = Clock::now();
  Unwatch(readable_);
  owner_.OnRequestWhole(*this);
}

void Connection::Admit() {
  const std::unique_ptr<UnvouchedRequest> whole = std::move(unvouched_);
  owner_.OnVouched(*this);
  if (gone_) return;
  HandOn(whole->bytes);
  if (!gone_ && !peerEnded_) Watch(readable_, QSocketNotifier::Read, &Connection::OnReadable);
}

void Connection::Refuse() {
  refused_ = true;
  Gone();
}

void Connection::OnWritable() {
  if (gone_) return;
  const StreamSocket::Transfer sent = socket_.Send(std::string_view(unsent_).substr(unsentFrom_));
  if (sent.status == StreamSocket::Status::Failed) return Fail(SocketFailure::Step::Send);
  // Counted, not erased: a large reply to a slow reader must not be moved at every send.
  unsentFrom_ += sent.bytes;
  if (unsentFrom_ < unsent_.size()) return;
  unsent_.clear();
  unsentFrom_ = 0;
  Unwatch(writable_);
  if (closing_) Sent();
}

void Connection::Finish() {
  // With nothing more from the peer waiting, closing now is graceful: the system still
  // delivers the whole reply, then the end of the stream. Waiting bytes would turn the close
  // into a reset that can overtake the reply, so then they are read away until the peer closes.
  const StreamSocket::Transfer got = socket_.Receive(ReceiveBuffer(), kBlock);
  switch (got.status) {
    case StreamSocket::Status::WouldBlock:
    case StreamSocket::Status::EndOfStream:
      return Gone();
    case StreamSocket::Status::Failed:
      return Fail(SocketFailure::Step::Receive);
    case StreamSocket::Status::Done:
      break;
  }
  socket_.ShutdownWrite();
  Watch(readable_, QSocketNotifier::Read, &Connection::OnReadable);
}

void Connection::Watch(std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type,
                       void (Connection::*handler)()) {
  if (!notifier) {
    notifier = std::make_unique<QSocketNotifier>(socket_.Descriptor(), type);
    connect(notifier.get(), &QSocketNotifier::activated, this, handler);
  }
  notifier->setEnabled(true);
}

void Connection::Unwatch(const std::unique_ptr<QSocketNotifier>& notifier) {
  if (notifier) notifier->setEnabled(false);
}

void Connection::Fail(SocketFailure::Step step) {
  // The peer resetting is a disconnect, not an error.
  if (socket_.PeerReset()) return Gone();
  Gone(SystemFailure(step, socket_.Error()));
}

void Connection::Gone(const std::optional<SocketFailure>& failure) {
  if (gone_) return;
  gone_ = true;
  closing_ = true;
  // Closed before anything is reported: a handler's nested event loop finds nothing to serve.
  Unwatch(readable_);
  Unwatch(writable_);
  socket_.Close();
  Tell(false);
  if (failure) owner_.OnFailed(*failure, *this);
  owner_.OnGone(*this);
}

}  // namespace qm
