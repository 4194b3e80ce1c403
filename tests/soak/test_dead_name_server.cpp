// The real program in a network of its own whose name server never answers, so that looking
// up the workstation's own name hangs for seconds: peers that reset right after connecting
// must not hold up the print server's calls. The test enters the namespaces itself (it needs
// root, as CI has), so it is a program of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "tests/soak/log_reading.h"
#include "tests/soak/loopback_peer.h"
#include "tests/soak/program_under_test.h"

namespace qm::soak {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A file of the given content mounted over a system file, in this mount namespace only.
std::string MountOver(const std::string& folder, const char* target, const std::string& content) {
  const std::string path = folder + "/" + std::filesystem::path(target).filename().string();
  std::ofstream(path) << content;
  return mount(path.c_str(), target, nullptr, MS_BIND, nullptr) == 0 ? std::string() : Failed(target);
}

// A network with only the loopback device, a host name no file knows, and a resolver that
// asks 127.0.0.1, where a socket takes the questions and never answers. Empty when done.
std::string EnterNetworkWithDeadNameServer(const std::string& folder, int& nameServer) {
  if (unshare(CLONE_NEWNET | CLONE_NEWNS | CLONE_NEWUTS) != 0) return Failed("unshare");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("private mounts");
  const int control = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  const bool up = ioctl(control, SIOCGIFFLAGS, &loopback) == 0 &&
                  (loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP),
                   ioctl(control, SIOCSIFFLAGS, &loopback) == 0);
  close(control);
  if (!up) return Failed("loopback up");
  constexpr std::string_view kName = "qm-unknown-host";
  if (sethostname(kName.data(), kName.size()) != 0) return Failed("host name");
  for (const std::string& problem :
       {MountOver(folder, "/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n"),
        MountOver(folder, "/etc/nsswitch.conf", "hosts: files dns\n")}) {
    if (!problem.empty()) return problem;
  }
  nameServer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(nameServer, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return Failed("port 53");
  return {};
}

TEST(DeadNameServer, PeersThatResetNeverHoldUpThePrintServer) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm-dead-name-server";
  std::filesystem::create_directories(folder);
  int nameServer = -1;
  const std::string problem = EnterNetworkWithDeadNameServer(folder.string(), nameServer);
  if (!problem.empty()) GTEST_SKIP() << "no private network to test in (" << problem << ")";

  ProgramUnderTest program;
  ASSERT_TRUE(program.Start()) << program.Problem();
  std::atomic<bool> stop{false};
  std::atomic<int> resets{0};
  // Once a second peers that are not the print server connect and reset at once; a few in
  // a row, so that some reset before the program has taken them.
  std::thread resetting([&] {
    while (!stop.load()) {
      for (int i = 0; i < 10; ++i) {
        const PeerSocket peer = Connect(program.Port(), "127.0.0.2", 2s);
        const linger reset{1, 0};
        if (peer.Valid() && setsockopt(peer.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0) ++resets;
      }
      for (int i = 0; i < 10 && !stop.load(); ++i) std::this_thread::sleep_for(100ms);
    }
  });
  double slowestMs = 0;
  int unanswered = 0;
  for (const auto end = Clock::now() + 6s; Clock::now() < end;) {
    const auto start = Clock::now();
    unanswered += CallNop(program.Port(), 15s) == NopReply() ? 0 : 1;
    slowestMs = std::max(slowestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::this_thread::sleep_for(100ms);
  }
  stop.store(true);
  resetting.join();
  close(nameServer);

  std::cout << resets.load() << " resets; slowest call " << slowestMs << " ms\n";
  EXPECT_GE(resets.load(), 40);
  EXPECT_EQ(unanswered, 0);
  EXPECT_LT(slowestMs, 1000) << "a call waited for the host lookup";
  for (const std::string& message : ReadLog(program.LogText()).messages) {
    if (message.rfind("TCP-Fehler (", 0) != 0) continue;
    EXPECT_EQ(message.find("[0]"), std::string::npos) << message;
  }
  EXPECT_EQ(program.Stop(), 0) << program.Output();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qm::soak
