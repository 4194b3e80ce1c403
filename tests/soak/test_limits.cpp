// Many connections at once, peers that hold connections without ever completing a request,
// and a program out of descriptors: the print server is served, or once the peers let go,
// the program serves again by itself.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/soak/background_peers.h"
#include "tests/soak/log_reading.h"
#include "tests/soak/loopback_peer.h"
#include "tests/soak/program_under_test.h"

namespace qm::soak {
namespace {

using namespace std::chrono_literals;

std::vector<PeerSocket> Hold(std::uint16_t port, int count, std::string_view firstBytes) {
  std::vector<PeerSocket> held;
  for (int i = 0; i < count; ++i) {
    PeerSocket socket = Connect(port, {}, 2s);
    if (!socket.Valid()) continue;
    SendAll(socket, firstBytes);
    held.push_back(std::move(socket));
  }
  return held;
}

// The listener may need a moment (its resume timer) before it takes calls again.
bool ServedWithin(std::uint16_t port, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (CallNop(port, 2s) == NopReply()) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

TEST(Limits, FiveHundredConnectionsHeldAtOnceThenReleasedLeaveTheProgramServing) {
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start()) << program.Problem();
  const int fdsBefore = program.OpenDescriptors();

  // Half of them start a request and stop there, the other half send nothing.
  std::vector<PeerSocket> held =
      Hold(program.Port(), 250, PrintServerHeader(program.Port(), NopBody().size()));
  std::vector<PeerSocket> silent = Hold(program.Port(), 250, {});
  EXPECT_EQ(held.size() + silent.size(), 500u);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(program.Running());

  held.clear();
  silent.clear();
  EXPECT_EQ(program.WaitForDescriptorsAtMost(fdsBefore, 10s), fdsBefore) << "descriptors left behind";
  EXPECT_EQ(CallNop(program.Port()), NopReply());
  EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// The undefined-behaviour sanitizer looks at an object's type through a pipe of its own: with
// every descriptor taken it finds none and reports each virtual call as one on a broken object.
// The programs started while this lives do without that one check; a build without the
// sanitizer ignores the variable.
class NoTypeCheckWithoutDescriptors {
 public:
  NoTypeCheckWithoutDescriptors() {
    std::ofstream(file_) << "vptr:*\n";
    const char* options = std::getenv("UBSAN_OPTIONS");
    if (options != nullptr) saved_ = options;
    const std::string joined =
        saved_ ? *saved_ + ":suppressions=" + file_.string() : "suppressions=" + file_.string();
    setenv("UBSAN_OPTIONS", joined.c_str(), 1);
  }
  ~NoTypeCheckWithoutDescriptors() {
    if (saved_) {
      setenv("UBSAN_OPTIONS", saved_->c_str(), 1);
    } else {
      unsetenv("UBSAN_OPTIONS");
    }
    std::filesystem::remove(file_);
  }
  NoTypeCheckWithoutDescriptors(const NoTypeCheckWithoutDescriptors&) = delete;
  NoTypeCheckWithoutDescriptors& operator=(const NoTypeCheckWithoutDescriptors&) = delete;

 private:
  std::filesystem::path file_ =
      std::filesystem::temp_directory_path() / ("qm-ubsan-" + std::to_string(getpid()) + ".supp");
  std::optional<std::string> saved_;
};

TEST(Limits, ListenerResumesByItselfAfterRunningOutOfDescriptors) {
  constexpr int kLimit = 64;
  const NoTypeCheckWithoutDescriptors withoutTypeCheck;
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start()) << program.Problem();
  // The start-up timer's lines first: nothing of the start is left to run out of descriptors
  // (the sanitizers' own checks need descriptors too).
  const auto started = std::chrono::steady_clock::now() + 10s;
  while (program.LogText().find("Konfig-Datei ") == std::string::npos &&
         std::chrono::steady_clock::now() < started) {
    std::this_thread::sleep_for(50ms);
  }
  const rlimit limit{kLimit, kLimit};
  ASSERT_EQ(prlimit(program.Pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
  const int fdsBefore = program.OpenDescriptors();
  ASSERT_LT(fdsBefore, kLimit - 8) << "the program uses too many descriptors to test this";

  // More peers than descriptors are left; the rest wait in the listen queue.
  std::vector<PeerSocket> held = Hold(program.Port(), kLimit - fdsBefore + 20, {});
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (program.OpenDescriptors() < kLimit && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(program.OpenDescriptors(), kLimit) << "the descriptors never ran out";
  EXPECT_EQ(CallNop(program.Port(), 1500ms), "") << "served although out of descriptors";
  // Out of descriptors, with peers still waiting: no busy loop, and one line for it all.
  const double cpuBefore = program.CpuSeconds();
  const auto measured = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  const double share = (program.CpuSeconds() - cpuBefore) /
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - measured).count();
  std::cout << "CPU while out of descriptors: " << share * 100 << " %\n";
  EXPECT_LT(share, 0.05) << "busy while out of descriptors";
  EXPECT_EQ(ReadLog(program.LogText()).CountStartingWith("TCP-Fehler ("), 1u);

  held.clear();
  EXPECT_TRUE(ServedWithin(program.Port(), 15s)) << "the listener did not resume";
  EXPECT_EQ(program.WaitForDescriptorsAtMost(fdsBefore, 10s), fdsBefore) << "descriptors left behind";
  EXPECT_EQ(program.Stop(), 0) << program.Output();
}

TEST(Limits, StuckPeersNeverLockThePrintServerOut) {
  constexpr int kAttempts = 5;
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start()) << program.Problem();
  const int fdsBefore = program.OpenDescriptors();
  {
    // Far more than the connections served, each connecting again as soon as it is closed.
    const StuckPeers stuck(program.Port(), 200, 200);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!stuck.AllConnected() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(stuck.AllConnected());

    for (int call = 1; call <= 10; ++call) {
      // Until its request is out, a print server cannot be told from a stuck peer: one that a
      // busy machine holds up between its connect and its request may lose its place to the
      // next peer like a stuck one. It calls again; a request that went out is answered in time.
      NopCall nop;
      auto start = std::chrono::steady_clock::now();
      for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        start = std::chrono::steady_clock::now();
        nop = MakeNopCall(program.Port(), 2s);
        if (!nop.connected || nop.sent) break;
      }
      EXPECT_TRUE(nop.sent) << "call " << call << ": closed before its request, " << kAttempts << " times";
      EXPECT_EQ(nop.reply, NopReply()) << "call " << call;
      EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "call " << call;
    }
    EXPECT_GT(stuck.Reopened(), 0u) << "the stuck peers never lost their place";
  }
  EXPECT_EQ(program.WaitForDescriptorsAtMost(fdsBefore, 10s), fdsBefore) << "descriptors left behind";
  EXPECT_EQ(program.Stop(), 0) << program.Output();
}

}  // namespace
}  // namespace qm::soak
