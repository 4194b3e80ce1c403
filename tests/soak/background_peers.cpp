#include "tests/soak/background_peers.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <string_view>

#include "tests/soak/loopback_peer.h"

namespace qm::soak {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A header that never ends: its request line, then one header line that goes on forever.
constexpr std::string_view kTrickleStart = "POST /RPC2 HTTP/1.0\r\nX-Trickle: ";
// The flood's own ports, below the system's range for its own choices: a flood of tens of
// thousands of connections a second would otherwise use up that range, and the free ports
// that other tests pick for their listeners would be taken before they listen.
constexpr int kFirstFloodPort = 20000;
constexpr int kLastFloodPort = 32000;

}  // namespace

RefusedFlood::RefusedFlood(std::uint16_t port, int addresses, int clientsPerAddress) {
  const std::string request = PrintServerHeader(port, NopBody().size()) + NopBody();
  for (int a = 0; a < addresses; ++a) {
    const std::string source = "127.0.0." + std::to_string(2 + a);
    for (int c = 0; c < clientsPerAddress; ++c) {
      // Each client of an address has ports of its own: c, c + clients, c + 2 * clients, ...
      threads_.emplace_back([this, port, source, request, c, clientsPerAddress] {
        for (int sourcePort = kFirstFloodPort + c; !stop_.load(); sourcePort += clientsPerAddress) {
          if (sourcePort > kLastFloodPort) sourcePort = kFirstFloodPort + c;
          const PeerSocket socket = Connect(port, source, 1s, static_cast<std::uint16_t>(sourcePort));
          if (!socket.Valid()) {
            std::this_thread::sleep_for(1ms);  // no busy loop while connecting fails
            continue;
          }
          connections_.fetch_add(1);
          SendAll(socket, request);
          ReadUntilClosed(socket, 1s);
        }
      });
    }
  }
}

RefusedFlood::~RefusedFlood() {
  stop_.store(true);
  for (std::thread& thread : threads_) thread.join();
}

StuckPeers::StuckPeers(std::uint16_t port, int silent, int trickling)
    : thread_([this, port, silent, trickling] { Run(port, silent, trickling); }) {}

StuckPeers::~StuckPeers() {
  stop_.store(true);
  thread_.join();
}

void StuckPeers::Run(std::uint16_t port, int silent, int trickling) {
  struct Peer {
    PeerSocket socket;
    bool trickles = false;
    std::size_t sent = 0;
  };
  std::vector<Peer> peers(static_cast<std::size_t>(silent + trickling));
  const auto open = [port](Peer& peer) {
    peer.socket = Connect(port, {}, 2s);
    peer.sent = 0;
  };
  for (std::size_t i = 0; i < peers.size() && !stop_.load(); ++i) {
    peers[i].trickles = i >= static_cast<std::size_t>(silent);
    open(peers[i]);
  }
  allConnected_.store(true);

  auto tick = Clock::now() + 1s;
  std::vector<pollfd> waiting(peers.size());
  while (!stop_.load()) {
    for (std::size_t i = 0; i < peers.size(); ++i) waiting[i] = {peers[i].socket.Fd(), POLLIN, 0};
    // Short waits, so that the destructor is not kept waiting.
    poll(waiting.data(), waiting.size(), 50);
    for (std::size_t i = 0; i < peers.size() && !stop_.load(); ++i) {
      // The program sends a stuck peer nothing: readable means closed or reset.
      if (peers[i].socket.Valid() && waiting[i].revents == 0) continue;
      open(peers[i]);
      reopened_.fetch_add(1);
    }
    if (Clock::now() < tick) continue;
    tick += 1s;
    for (Peer& peer : peers) {
      if (!peer.trickles || !peer.socket.Valid()) continue;
      const char byte = peer.sent < kTrickleStart.size() ? kTrickleStart[peer.sent] : 'a';
      if (::send(peer.socket.Fd(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) ++peer.sent;
    }
  }
}

}  // namespace qm::soak
