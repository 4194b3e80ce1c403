/*
 * Makes one request over a blocking TCP socket on a thread of its own and collects the bytes that
 * come back. The constructor starts the thread, which connects, sends in the chosen framing, then
 * reads until the peer closes, the time runs out or a hang-up is asked for. While the call runs,
 * the two threads share state through atomics; reply_ has no lock and belongs to the worker until
 * Result() has joined it.
 */
#include "tests/support/print_server_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/xmlrpc_bodies.h"

namespace qm::test {

namespace {

using Clock = std::chrono::steady_clock;

bool ToAddress(const std::string& text, std::uint16_t port, sockaddr_in& address) {
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  return inet_pton(AF_INET, text.c_str(), &address.sin_addr) == 1;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
    // closed peer into an error return; otherwise SIGPIPE could end the test process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

PrintServerCall::PrintServerCall(std::uint16_t port, const std::string& body, CallOptions options)
    : PrintServerCall(port, Raw{RequestHeader(options.host, port, body.size()), body}, std::move(options)) {}

PrintServerCall::PrintServerCall(std::uint16_t port, Raw request, CallOptions options)
    : header_(std::move(request.header)), body_(std::move(request.body)), options_(std::move(options)) {
  // Started in the body, once the members the thread uses exist. done_ is set after every return
  // from Run, a failed connect included.
  thread_ = std::thread([this, port] {
    Run(port);
    done_.store(true);
  });
}

PrintServerCall::~PrintServerCall() {
  if (thread_.joinable()) thread_.join();
}

const Reply& PrintServerCall::Result() {
  if (thread_.joinable()) thread_.join();
  return reply_;
}

void PrintServerCall::Run(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return;
  sockaddr_in target{};
  sockaddr_in source{};
  const bool addressesOk = ToAddress(options_.host, port, target) &&
                           (options_.source.empty() || ToAddress(options_.source, 0, source));
  // On Linux this limit bounds connect and also each blocked send below: after 5 s the send fails
  // and SendAll gives up.
  const timeval connectLimit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connectLimit, sizeof connectLimit);
  reply_.connected = addressesOk &&
                     (options_.source.empty() ||
                      ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0) &&
                     ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
  if (!reply_.connected) {
    ::close(fd);
    return;
  }

  // Sends may fail once the workstation has closed; the reading below then sees the close.
  switch (options_.framing) {
    case Framing::HeaderThenBody:
      if (SendAll(fd, header_)) SendAll(fd, body_);
      break;
    case Framing::OneSend:
      SendAll(fd, header_ + body_);
      break;
    case Framing::BodyInPieces: {
      bool ok = SendAll(fd, header_);
      // A 40-byte body with pieceSize 16 goes out as 16, 16 and 8 bytes, with the pause before
      // each. pieceSize must be above 0, or at never advances.
      for (std::size_t at = 0; ok && at < body_.size(); at += options_.pieceSize) {
        std::this_thread::sleep_for(options_.pieceGap);
        ok = SendAll(fd, std::string_view(body_).substr(at, options_.pieceSize));
      }
      break;
    }
  }
  if (!options_.afterRequest.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SendAll(fd, options_.afterRequest);
  }
  if (options_.halfClose) ::shutdown(fd, SHUT_WR);
  sent_.store(true);

  const auto deadline = Clock::now() + options_.replyTimeout;
  char buffer[65536];
  while (!hangUp_.load()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd waiting{fd, POLLIN, 0};
    // Short slices, so that a hang-up asked for meanwhile is carried out soon.
    const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left, 10)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // An orderly close (0) and an error such as a reset (-1) both count as closed by the peer.
      reply_.closedByPeer = true;
      break;
    }
    reply_.bytes.append(buffer, static_cast<std::size_t>(n));
    received_.store(reply_.bytes.size());
  }
  // Reset() stores reset_ before hangUp_, so a loop ended by that hang-up finds reset_ already set
  // here.
  if (reset_.load()) {
    // Closing with a zero linger time resets the connection instead of ending it.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  ::close(fd);
}

}  // namespace qm::test
