// Peers the program does not serve, against the real program: whatever they send and however
// often they connect, the log stays small and the print server is answered meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/soak/background_peers.h"
#include "tests/soak/loopback_peer.h"
#include "tests/soak/program_under_test.h"

namespace qm::soak {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TEST(RefusedPeers, AConnectFloodLeavesABoundedLogAndThePrintServerAnswered) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start()) << program.Problem();
  // What one of the print server's own calls adds to the log, so that it is not counted as
  // the flood's.
  constexpr int kSampleCalls = 20;
  const std::size_t sampleStart = program.LogText().size();
  for (int i = 0; i < kSampleCalls; ++i) ASSERT_EQ(CallNop(program.Port()), NopReply());
  const std::size_t perCall = (program.LogText().size() - sampleStart) / kSampleCalls;

  const std::size_t floodStart = program.LogText().size();
  std::vector<double> latencyMs;
  std::size_t lost = 0;
  std::size_t floodConnections = 0;
  {
    const RefusedFlood flood(program.Port(), 4, 32);
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      const auto start = Clock::now();
      if (CallNop(program.Port()) == NopReply()) {
        latencyMs.push_back(Milliseconds(Clock::now() - start));
      } else {
        ++lost;
      }
      std::this_thread::sleep_for(20ms);
    }
    floodConnections = flood.Connections();
  }
  ASSERT_EQ(program.Stop(), 0) << program.Output();
  // After the stop, so that the counts of the refused connections are in.
  const std::size_t calls = latencyMs.size() + lost;
  const std::size_t total = program.LogText().size() - floodStart;
  const std::size_t added = total - std::min(total, calls * perCall);

  std::sort(latencyMs.begin(), latencyMs.end());
  const double p99 = latencyMs.empty() ? 0 : latencyMs[(latencyMs.size() - 1) * 99 / 100];
  const double slowest = latencyMs.empty() ? 0 : latencyMs.back();
  std::cout << floodConnections << " refused connections in 20 s; log +" << added << " bytes beside " << calls
            << " calls of the print server, " << lost << " of them unanswered; call p99 " << p99
            << " ms, slowest " << slowest << " ms\n";
  EXPECT_GT(floodConnections, 1000u) << "no flood";
  EXPECT_EQ(lost, 0u) << "calls of the print server unanswered";
  EXPECT_LT(slowest, 1000) << "a call of the print server waited behind the flood";
  EXPECT_LT(added, 200u * 1024) << "the refused peers filled the log";
}

TEST(RefusedPeers, BytesAfterARefusedRequestAreNeitherReadNorLogged) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start()) << program.Problem();
  const std::size_t start = program.LogText().size();

  const PeerSocket socket = Connect(program.Port(), {}, 1s);
  ASSERT_TRUE(socket.Valid());
  ASSERT_TRUE(SendAll(socket, "GET / HTTP/1.0\r\n\r\n"));
  const auto refusedBy = Clock::now() + 10s;
  while (program.LogText().find("Datenfehler bei TCP-Receive") == std::string::npos &&
         Clock::now() < refusedBy) {
    std::this_thread::sleep_for(20ms);
  }
  // 30 MB more, or as much as the program takes within 10 s.
  const std::string megabyte(1 << 20, 'x');
  const auto sendBy = Clock::now() + 10s;
  int sent = 0;
  while (sent < 30 && Clock::now() < sendBy && SendAll(socket, megabyte)) ++sent;
  const std::size_t added = program.LogText().size() - start;
  std::cout << sent << " MB taken after the refusal; log +" << added << " bytes\n";
  EXPECT_LT(sent, 30) << "the connection stayed open after the refusal";
  EXPECT_LT(added, 100u * 1024) << "bytes after the refusal were logged";
  EXPECT_EQ(CallNop(program.Port()), NopReply());
}

}  // namespace
}  // namespace qm::soak
