/*
 * Plays one client call on a worker thread: it connects, sends the request in the chosen framing,
 * then collects the answer until the peer closes, the time runs out or the test asks for a
 * hang-up. The test thread steers and watches the worker through atomics while it runs. reply_
 * itself is plain data, so it is handed out only after the join in Result().
 */
#include "tests/support/print_server_client.h"

#include <algorithm>

#include "tests/support/client_socket.h"
#include "tests/support/xmlrpc_bodies.h"

namespace qm::test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PrintServerCall::PrintServerCall(std::uint16_t port, const std::string& body, CallOptions options)
    : PrintServerCall(port, Raw{RequestHeader(options.host, port, body.size()), body}, std::move(options)) {}

PrintServerCall::PrintServerCall(std::uint16_t port, Raw request, CallOptions options)
    : header_(std::move(request.header)), body_(std::move(request.body)), options_(std::move(options)) {
  // Started in the body, when the members Run uses are already initialised.
  thread_ = std::thread([this, port] {
    Run(port);
    done_.store(true);
  });
}

PrintServerCall::~PrintServerCall() {
  // Joined, not detached: the worker still uses this object's members.
  if (thread_.joinable()) thread_.join();
}

const Reply& PrintServerCall::Result() {
  if (thread_.joinable()) thread_.join();
  return reply_;
}

void PrintServerCall::Run(std::uint16_t port) {
  ClientSocket socket;
  reply_.connected = socket.Connect(options_.host, port, options_.source);
  if (!reply_.connected) return;

  // Sends may fail once the workstation has closed; the reading below then sees the close.
  switch (options_.framing) {
    case Framing::HeaderThenBody:
      if (socket.SendAll(header_)) socket.SendAll(body_);
      break;
    case Framing::OneSend:
      socket.SendAll(header_ + body_);
      break;
    case Framing::BodyInPieces: {
      bool ok = socket.SendAll(header_);
      // A body of 40 bytes with pieceSize 16 goes out as 16, 16 and 8 bytes. pieceSize must not be
      // 0, or the loop would not advance.
      for (std::size_t at = 0; ok && at < body_.size(); at += options_.pieceSize) {
        std::this_thread::sleep_for(options_.pieceGap);
        ok = socket.SendAll(std::string_view(body_).substr(at, options_.pieceSize));
      }
      break;
    }
  }
  // Told, not timed: the bytes must come after the request has been read, however long that takes.
  if (!options_.afterRequest.empty() &&
      WaitFor([this] { return sendAfterRequest_.load(); }, options_.replyTimeout)) {
    socket.SendAll(options_.afterRequest);
  }
  if (options_.halfClose) socket.ShutdownWrite();
  sent_.store(true);

  // The time for the reply starts here, so pauses between pieces do not use it up.
  const auto deadline = Clock::now() + options_.replyTimeout;
  char buffer[65536];
  while (!hangUp_.load()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    // Short slices, so that a hang-up asked for meanwhile is carried out soon.
    const ClientSocket::Wait ready = socket.WaitReadable(std::min(left, std::chrono::milliseconds(10)));
    if (ready == ClientSocket::Wait::Failed) break;
    if (ready == ClientSocket::Wait::TimedOut) continue;
    const long long n = socket.Receive(buffer, sizeof buffer);
    if (n <= 0) {
      reply_.closedByPeer = true;
      break;
    }
    reply_.bytes.append(buffer, static_cast<std::size_t>(n));
    received_.store(reply_.bytes.size());
  }
  // Reset() sets reset_ before hangUp_, so a loop ended by it finds reset_ set here.
  if (reset_.load()) socket.ResetOnClose();
}

}  // namespace qm::test
