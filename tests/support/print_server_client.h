#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace qm::test {

// How the request leaves the client.
enum class Framing {
  HeaderThenBody,  // the print server's way: the header, then the body, in two sends
  OneSend,         // header and body in one send
  BodyInPieces,    // the header, then the body cut into small sends with pauses between
};

struct CallOptions {
  std::string host = "127.0.0.1";
  // The local address to call from (another loopback address plays a foreign print server).
  std::string source;
  Framing framing = Framing::HeaderThenBody;
  std::size_t pieceSize = 16;
  std::chrono::milliseconds pieceGap{20};
  // How long to wait for the workstation to answer and close.
  std::chrono::milliseconds replyTimeout{30000};
  // After the request, shut down the sending side and only read (a half-close).
  bool halfClose = false;
  // Sent once SendAfterRequest() is called, while the answer is awaited.
  std::string afterRequest;
};

struct Reply {
  bool connected = false;
  // The workstation closed (or reset) the connection; false when the wait ran out.
  bool closedByPeer = false;
  std::string bytes;
  // "no reply": nothing came back, whether closed or timed out.
  bool Answered() const { return !bytes.empty(); }
};

// One call of the print server, made on its own thread with blocking sockets, so that the
// workstation's event loop keeps running in the test thread meanwhile.
class PrintServerCall {
 public:
  // Bytes of the caller's choosing: a header part and a body part (either may be empty).
  struct Raw {
    std::string header;
    std::string body;
  };

  // A well-formed call of the given body, with the print server's header before it.
  PrintServerCall(std::uint16_t port, const std::string& body, CallOptions options = {});
  PrintServerCall(std::uint16_t port, Raw request, CallOptions options = {});
  ~PrintServerCall();
  PrintServerCall(const PrintServerCall&) = delete;
  PrintServerCall& operator=(const PrintServerCall&) = delete;

  bool Done() const { return done_.load(); }
  // Everything is sent, afterRequest included.
  bool Sent() const { return sent_.load(); }
  // The workstation has taken the request: afterRequest may follow.
  void SendAfterRequest() { sendAfterRequest_.store(true); }
  std::size_t BytesReceived() const { return received_.load(); }
  // The peer gives up: closes its side while still waiting for the answer.
  void HangUp() { hangUp_.store(true); }
  // The peer is gone at once: it resets the connection while waiting for the answer.
  void Reset() {
    reset_.store(true);
    hangUp_.store(true);
  }
  // Waits for the call to end and gives its reply.
  const Reply& Result();

 private:
  void Run(std::uint16_t port);

  std::string header_;
  std::string body_;
  CallOptions options_;
  Reply reply_;
  std::atomic<bool> done_{false};
  std::atomic<bool> sent_{false};
  std::atomic<bool> sendAfterRequest_{false};
  std::atomic<bool> hangUp_{false};
  std::atomic<bool> reset_{false};
  std::atomic<std::size_t> received_{0};
  std::thread thread_;
};

// Waits, without an event loop, until the condition holds or the limit is reached.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace qm::test
