// 20,000 connections of good and bad peers against the real program: afterwards it still
// answers, its log holds one intact message per event, and nothing was left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "tests/soak/log_reading.h"
#include "tests/soak/loopback_peer.h"
#include "tests/soak/mixed_peers.h"
#include "tests/soak/program_under_test.h"
#include "tests/support/log_lines.h"

namespace qm::soak {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kWorkers = 8;
constexpr std::size_t kWarmUp = 640;
constexpr std::string_view kRefusal =
    "Die sendente Client IP (127.0.0.2) stimmt nicht mit dem erwarteten Wert (127.0.0.1) überein. "
    "Die Verbindung wird deshalb beendet.";

// A peer that sends and closes at once may be gone before its accept: nobody owns its socket
// then, and it is refused for that. Only the kinds that close at once can be.
std::string OwnerUnknown() { return test::OwnerRefusal(test::kNoKnownOwner, ::geteuid()); }

// QM_SOAK_CONNECTIONS scales the run (the sanitizer build runs fewer); QM_SOAK_RSS_GROWTH_KIB
// bounds the memory growth, 0 leaves it unchecked (a sanitizer's quarantine grows on purpose).
long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  long value = fallback;
  const auto [end, error] = std::from_chars(text, text + std::char_traits<char>::length(text), value);
  return error == std::errc() && *end == '\0' ? value : fallback;
}

// Every connection from the print server's address ends with one disconnect line, or is named
// refused; until they match, lines are due. A refused peer gets no connection, so no
// disconnect line.
LogReading SettledLog(const ProgramUnderTest& program) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  for (;;) {
    LogReading reading = ReadLog(program.LogText());
    if (reading.Count("Accept, Adresse: 127.0.0.1") ==
            reading.Count("TCP disconnect") + reading.Count(OwnerUnknown()) ||
        std::chrono::steady_clock::now() >= deadline) {
      return reading;
    }
    std::this_thread::sleep_for(100ms);
  }
}

// The refused connections from address that the log counts instead of naming each one.
std::size_t CountedRefusals(const LogReading& log, std::string_view address) {
  const std::string counted = " weitere Verbindungen von " + std::string(address) + " abgewiesen";
  std::size_t total = 0;
  for (const std::string& message : log.messages) {
    if (!message.ends_with(counted)) continue;
    std::size_t number = 0;
    std::from_chars(message.data(), message.data() + message.size() - counted.size(), number);
    total += number;
  }
  return total;
}

struct LogCounts {
  std::size_t acceptedPeer, refusedPeer, anyAccept, refusals, ownerUnknown, disconnects, nopsDecoded,
      listenerErrors;
};

LogCounts Counts(const LogReading& log) {
  return {log.Count("Accept, Adresse: 127.0.0.1"),
          log.Count("Accept, Adresse: 127.0.0.2"),
          log.CountStartingWith("Accept, Adresse: "),
          log.Count(kRefusal),
          log.Count(OwnerUnknown()),
          log.Count("TCP disconnect"),
          log.Count("Befehl erkannt: nop"),
          log.CountStartingWith("TCP-Fehler (")};
}

TEST(Soak, MixedPeersLeaveTheProgramServingWithAnIntactLogAndNothingLeftBehind) {
  const auto connections = static_cast<std::size_t>(EnvNumber("QM_SOAK_CONNECTIONS", 20000));
  const long rssGrowthLimit = EnvNumber("QM_SOAK_RSS_GROWTH_KIB", 2048);

  ProgramUnderTest program;
  ASSERT_TRUE(program.Start()) << program.Problem();
  const long rssIdle = program.ResidentKiB();
  const LogCounts started = Counts(SettledLog(program));

  // Every path once before the baseline, so that first-use allocations do not count as growth.
  const PeerTally warmUp = RunMixed(program.Port(), 0, kWarmUp, kWorkers);
  ASSERT_EQ(CallNop(program.Port()), NopReply());
  const LogReading before = SettledLog(program);
  const long rssBefore = program.ResidentKiB();
  const int fdsBefore = program.OpenDescriptors();

  const auto start = std::chrono::steady_clock::now();
  const PeerTally tally = RunMixed(program.Port(), kWarmUp, connections, kWorkers);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(CallNop(program.Port()), NopReply()) << "no answer after the run";
  const int fdsAfter = program.WaitForDescriptorsAtMost(fdsBefore, 10s);
  const LogReading after = SettledLog(program);
  const long rssAfter = program.ResidentKiB();

  std::cout << connections << " connections in " << seconds << " s; idle RSS " << rssIdle << " KiB; RSS "
            << rssBefore << " -> " << rssAfter << " KiB; descriptors " << fdsBefore << " -> " << fdsAfter
            << "; log " << after.lines << " lines\n";
  for (std::size_t k = 0; k < kPeerKinds; ++k) {
    const auto kind = static_cast<PeerKind>(k);
    std::cout << "  " << KindName(kind) << ": " << tally.Of(tally.runs, kind) << " run, "
              << tally.Of(tally.connected, kind) << " connected, " << tally.Of(tally.answered, kind)
              << " answered\n";
  }

  EXPECT_EQ(tally.Total(tally.connected), connections) << "the program stopped taking connections";
  EXPECT_EQ(tally.Of(tally.exact, PeerKind::ValidNop), tally.Of(tally.runs, PeerKind::ValidNop))
      << "valid calls without their exact reply";
  EXPECT_EQ(tally.Of(tally.answered, PeerKind::NeverReads), tally.Of(tally.runs, PeerKind::NeverReads));
  EXPECT_EQ(tally.Of(tally.answered, PeerKind::RefusedPeer), 0u) << "a refused peer got an answer";
  // Whether a request in one-byte pieces is served is the request engine's choice; a reply must be right.
  EXPECT_EQ(tally.Of(tally.exact, PeerKind::OneBytePieces),
            tally.Of(tally.answered, PeerKind::OneBytePieces));

  EXPECT_EQ(fdsAfter, fdsBefore) << "descriptors left behind";
  if (rssGrowthLimit > 0) {
    EXPECT_LT(rssAfter - rssBefore, rssGrowthLimit) << "RSS grew in KiB";
  }

  ASSERT_TRUE(after.faults.empty()) << "log form broken: " << after.faults.front();
  const LogCounts b = Counts(before);
  const LogCounts a = Counts(after);
  const std::size_t refused = tally.Of(tally.connected, PeerKind::RefusedPeer);
  const std::size_t accepted = tally.Total(tally.connected) - refused;
  // The extra nop after the run is one more accepted connection. Each is served, or refused
  // when it had gone before its accept: the peers that wait for their reply never are.
  const std::size_t served = a.disconnects - b.disconnects;
  const std::size_t waitsForReply = tally.Of(tally.connected, PeerKind::ValidNop) +
                                    tally.Of(tally.connected, PeerKind::OneBytePieces) +
                                    tally.Of(tally.connected, PeerKind::NeverReads);
  EXPECT_EQ(a.acceptedPeer - b.acceptedPeer, served + (a.ownerUnknown - b.ownerUnknown))
      << "accept lines lost";
  EXPECT_GE(served, waitsForReply + 1) << "connections never reported gone";
  EXPECT_LE(served + (a.ownerUnknown - b.ownerUnknown), accepted + 1) << "more connections than peers";
  // The refused peer is named a few times a minute, each time with both lines.
  const std::size_t minutes = static_cast<std::size_t>(seconds / 60) + 1;
  EXPECT_LE(a.refusals - b.refusals, minutes * 3) << "refused peers fill the log";
  EXPECT_EQ(a.refusedPeer - b.refusedPeer, a.refusals - b.refusals);
  EXPECT_EQ(a.anyAccept - b.anyAccept, (a.acceptedPeer - b.acceptedPeer) + (a.refusedPeer - b.refusedPeer))
      << "accept lines with a mangled address";
  const std::size_t surelyDecoded = tally.Of(tally.answered, PeerKind::ValidNop) +
                                    tally.Of(tally.answered, PeerKind::NeverReads) +
                                    tally.Of(tally.answered, PeerKind::OneBytePieces) + 1;
  EXPECT_GE(a.nopsDecoded - b.nopsDecoded, surelyDecoded) << "decoded calls without their log line";
  EXPECT_LE(a.nopsDecoded - b.nopsDecoded, surelyDecoded + tally.Of(tally.runs, PeerKind::OneBytePieces));
  EXPECT_EQ(a.listenerErrors, b.listenerErrors) << "the listener reported errors";
  std::size_t brokenBlocks = 0;
  for (const std::string& message : after.messages) {
    if (message.rfind("Received: ", 0) != 0) continue;
    const bool whole = message.rfind("Received: \r\n{", 0) == 0 && message.back() == '}';
    brokenBlocks += whole ? 0 : 1;
  }
  EXPECT_EQ(brokenBlocks, 0u) << "received blocks cut apart in the log";

  EXPECT_EQ(program.Stop(), 0) << "the program did not end cleanly:\n" << program.Output();
  // Every refused connection is in the log: named, or counted at the end at the latest.
  const LogReading last = ReadLog(program.LogText());
  EXPECT_EQ(last.Count(kRefusal) + CountedRefusals(last, "127.0.0.2"),
            refused + warmUp.Of(warmUp.connected, PeerKind::RefusedPeer))
      << "refused connections missing from the log";
  // Every connection from the print server's address since the start: served, or refused named
  // or counted. The nop after the warm-up is one more.
  const std::size_t warmUpLocal =
      warmUp.Total(warmUp.connected) - warmUp.Of(warmUp.connected, PeerKind::RefusedPeer);
  EXPECT_EQ(last.Count("TCP disconnect") - started.disconnects + last.Count(OwnerUnknown()) +
                CountedRefusals(last, "127.0.0.1"),
            warmUpLocal + 1 + accepted + 1)
      << "connections neither served nor refused";
}

}  // namespace
}  // namespace qm::soak
