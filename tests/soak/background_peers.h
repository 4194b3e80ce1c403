#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace qm::soak {

// Peers from addresses the program refuses (127.0.0.2 and up), several per address, each
// sending the print server's "nop" and connecting again as soon as it is closed. They run
// on their own threads from construction until destruction.
class RefusedFlood {
 public:
  RefusedFlood(std::uint16_t port, int addresses, int clientsPerAddress);
  ~RefusedFlood();
  RefusedFlood(const RefusedFlood&) = delete;
  RefusedFlood& operator=(const RefusedFlood&) = delete;

  std::size_t Connections() const { return connections_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> connections_{0};
  std::vector<std::thread> threads_;
};

// Connections from 127.0.0.1 that never complete a request: the silent ones send nothing,
// the trickling ones one byte of an endless header a second. A connection the program
// closes is opened again at once. One thread serves them all.
class StuckPeers {
 public:
  StuckPeers(std::uint16_t port, int silent, int trickling);
  ~StuckPeers();
  StuckPeers(const StuckPeers&) = delete;
  StuckPeers& operator=(const StuckPeers&) = delete;

  // Every peer has connected once.
  bool AllConnected() const { return allConnected_.load(); }
  // Connections the program closed and the peers opened again.
  std::size_t Reopened() const { return reopened_.load(); }

 private:
  void Run(std::uint16_t port, int silent, int trickling);

  std::atomic<bool> stop_{false};
  std::atomic<bool> allConnected_{false};
  std::atomic<std::size_t> reopened_{0};
  std::thread thread_;
};

}  // namespace qm::soak
