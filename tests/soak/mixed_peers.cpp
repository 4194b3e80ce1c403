/*
 * Loads a server with a repeatable mixture of good and bad clients and counts how each kind fared.
 * RunMixed deals connection numbers to its threads; KindOf turns a number into a kind, RunPeer
 * plays that kind on a connection of its own, and the result goes into a PeerTally. The number
 * also seeds the random bytes, so what is sent depends on the number and port, not on which thread
 * takes it.
 */
#include "tests/soak/mixed_peers.h"

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/soak/loopback_peer.h"

namespace qm::soak {

namespace {

using namespace std::chrono_literals;

// Out of every 64 connections; bad peers are a third, the slow ones few.
constexpr std::array<std::pair<PeerKind, int>, kPeerKinds> kMix{{
    {PeerKind::ValidNop, 28},
    {PeerKind::Garbage, 8},
    {PeerKind::Truncated, 8},
    {PeerKind::OneBytePieces, 1},
    {PeerKind::OversizedLength, 1},
    {PeerKind::ClosesMidRequest, 6},
    {PeerKind::NeverReads, 6},
    {PeerKind::RefusedPeer, 6},
}};
// Must equal the sum of the weights in kMix, so that each slot from 0 to 63 belongs to one kind.
constexpr int kPattern = 64;

constexpr auto kReplyWait = 10s;
// A request in one-byte pieces may legitimately stay unanswered: never wait long for it.
constexpr auto kPiecesWait = 1s;

std::string NopRequest(std::uint16_t port) { return PrintServerHeader(port, NopBody().size()) + NopBody(); }

// Between 1 and 512 bytes. Drawing from 0 to 245 and moving values from '0' (48) upwards by 10
// leaves out 48 to 57, the digits: 47 stays 47, 48 becomes 58, 245 becomes 255.
std::string Garbage(std::mt19937& random) {
  std::string bytes(std::uniform_int_distribution<std::size_t>(1, 512)(random), '\0');
  std::uniform_int_distribution<int> byte(0, 255 - 10);
  for (char& c : bytes) {
    const int value = byte(random);
    c = static_cast<char>(value < '0' ? value : value + 10);
  }
  return bytes;
}

PeerResult Answer(const PeerSocket& socket, std::chrono::milliseconds wait) {
  PeerResult result;
  result.connected = true;
  const Received received = ReadUntilClosed(socket, wait);
  result.answered = !received.bytes.empty();
  // Matching bytes alone do not count: the peer must also have ended the connection before the
  // wait ran out.
  result.exactReply = received.closed && received.bytes == NopReply();
  return result;
}

}  // namespace

std::string_view KindName(PeerKind kind) {
  switch (kind) {
    case PeerKind::ValidNop:
      return "valid nop";
    case PeerKind::Garbage:
      return "garbage";
    case PeerKind::Truncated:
      return "truncated";
    case PeerKind::OneBytePieces:
      return "one-byte pieces";
    case PeerKind::OversizedLength:
      return "oversized Content-Length";
    case PeerKind::ClosesMidRequest:
      return "closes mid-request";
    case PeerKind::NeverReads:
      return "never reads";
    case PeerKind::RefusedPeer:
      return "refused peer";
  }
  return "?";
}

PeerKind KindOf(std::size_t n) {
  // Spread each kind over the pattern rather than in runs, so every stretch is mixed.
  int slot = static_cast<int>((n * 37) % kPattern);
  // 37 shares no factor with 64, so 64 connections in a row take every slot once. The weights are
  // then taken off in turn: n = 1 gives slot 37, less 28 is 9, less 8 is 1, which is below 8, so
  // Truncated.
  for (const auto& [kind, weight] : kMix) {
    if (slot < weight) return kind;
    slot -= weight;
  }
  return PeerKind::ValidNop;
}

// Results of SendAll are not reported, since the program may drop a bad peer early. The socket
// closes on every return, which is how the kinds that only send end their connection.
PeerResult RunPeer(PeerKind kind, std::uint16_t port, std::uint32_t seed) {
  std::mt19937 random(seed);
  const PeerSocket socket = Connect(port, kind == PeerKind::RefusedPeer ? "127.0.0.2" : "");
  if (!socket.Valid()) return {};
  const std::string header = PrintServerHeader(port, NopBody().size());
  PeerResult sentOnly;
  sentOnly.connected = true;
  switch (kind) {
    case PeerKind::ValidNop:
    case PeerKind::RefusedPeer:
      // A refused peer may find the connection reset while it still sends.
      SendAll(socket, header) && SendAll(socket, NopBody());
      return Answer(socket, kReplyWait);
    case PeerKind::Garbage:
      SendAll(socket, Garbage(random));
      return sentOnly;
    case PeerKind::Truncated: {
      const std::string request = NopRequest(port);
      // At least one byte and at most all but the last, so the request is neither empty nor
      // complete.
      SendAll(socket, std::string_view(request).substr(
                          0, std::uniform_int_distribution<std::size_t>(1, request.size() - 1)(random)));
      return sentOnly;
    }
    case PeerKind::OneBytePieces: {
      const std::string request = NopRequest(port);
      for (std::size_t i = 0; i < request.size(); ++i) {
        if (!SendAll(socket, std::string_view(request).substr(i, 1))) break;
      }
      return Answer(socket, kPiecesWait);
    }
    case PeerKind::OversizedLength: {
      std::string request =
          "POST /RPC2 HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
          "Content-Length: 2000000000\r\n\r\n<?xml version='1.0'?>\n";
      request.append(8192, 'x');
      SendAll(socket, request);
      return sentOnly;
    }
    case PeerKind::ClosesMidRequest:
      SendAll(socket, header);
      return sentOnly;
    case PeerKind::NeverReads: {
      SendAll(socket, header) && SendAll(socket, NopBody());
      PeerResult result = sentOnly;
      result.answered = WaitReadable(socket, kReplyWait);
      return result;
    }
  }
  return sentOnly;
}

void PeerTally::Add(PeerKind kind, const PeerResult& result) {
  // The enum value is the array index, so kPeerKinds has to grow with PeerKind.
  const auto k = static_cast<std::size_t>(kind);
  ++runs[k];
  connected[k] += result.connected ? 1 : 0;
  answered[k] += result.answered ? 1 : 0;
  exact[k] += result.exactReply ? 1 : 0;
}

void PeerTally::Add(const PeerTally& other) {
  for (std::size_t k = 0; k < kPeerKinds; ++k) {
    runs[k] += other.runs[k];
    connected[k] += other.connected[k];
    answered[k] += other.answered[k];
    exact[k] += other.exact[k];
  }
}

std::size_t PeerTally::Total(const std::array<std::size_t, kPeerKinds>& counts) const {
  std::size_t total = 0;
  for (const std::size_t c : counts) total += c;
  return total;
}

PeerTally RunMixed(std::uint16_t port, std::size_t first, std::size_t count, unsigned workers) {
  std::atomic<std::size_t> next{0};
  PeerTally total;
  std::mutex totalLock;
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      PeerTally mine;
      // The atomic counter gives each index to one worker. With first = 64 and count = 64 the run
      // covers numbers 64 to 127, a whole pattern with 28 valid calls.
      for (std::size_t i = next++; i < count; i = next++) {
        const std::size_t n = first + i;
        const PeerKind kind = KindOf(n);
        mine.Add(kind, RunPeer(kind, port, static_cast<std::uint32_t>(n)));
      }
      const std::lock_guard<std::mutex> lock(totalLock);
      total.Add(mine);
    });
  }
  // The threads use this function's locals by reference, so all must end before it returns.
  for (std::thread& thread : threads) thread.join();
  return total;
}

}  // namespace qm::soak
