#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm::soak {

// The kinds of peer the program meets in a mixed run, good and bad.
enum class PeerKind {
  ValidNop,          // the print server's "nop": header and body in two sends, reply read
  Garbage,           // random bytes (no digits, so no continuation line can pass for a time stamp)
  Truncated,         // a prefix of a valid request, then the peer closes
  OneBytePieces,     // a valid request sent one byte per segment
  OversizedLength,   // Content-Length far above any limit, a few KiB of body, then close
  ClosesMidRequest,  // the header alone, then the peer closes
  NeverReads,        // a valid request whose reply is left unread; the close then resets
  RefusedPeer,       // a valid request from 127.0.0.2, not the configured print server
};
inline constexpr std::size_t kPeerKinds = 8;

std::string_view KindName(PeerKind kind);
// The kind of the n-th connection of a run: a fixed repeating pattern, mostly valid calls.
PeerKind KindOf(std::size_t n);

struct PeerResult {
  bool connected = false;
  // Reply bytes came back (NeverReads: they arrived, unread).
  bool answered = false;
  // The reply was exactly the "nop" reply and the program then closed.
  bool exactReply = false;
};

// One connection of the given kind; the seed picks its random bytes and cut points.
PeerResult RunPeer(PeerKind kind, std::uint16_t port, std::uint32_t seed);

// Tallies of one run, by kind.
struct PeerTally {
  std::array<std::size_t, kPeerKinds> runs{};
  std::array<std::size_t, kPeerKinds> connected{};
  std::array<std::size_t, kPeerKinds> answered{};
  std::array<std::size_t, kPeerKinds> exact{};

  void Add(PeerKind kind, const PeerResult& result);
  void Add(const PeerTally& other);
  std::size_t Of(const std::array<std::size_t, kPeerKinds>& counts, PeerKind kind) const {
    return counts[static_cast<std::size_t>(kind)];
  }
  std::size_t Total(const std::array<std::size_t, kPeerKinds>& counts) const;
};

// `count` connections starting at connection number `first`, spread over `workers` threads.
PeerTally RunMixed(std::uint16_t port, std::size_t first, std::size_t count, unsigned workers);

}  // namespace qm::soak
