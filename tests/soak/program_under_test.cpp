#include "tests/soak/program_under_test.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/soak/loopback_peer.h"
#include "tests/soak/process_usage.h"

#ifndef QM_PROGRAM
#error "QM_PROGRAM names the program under test"
#endif

namespace qm::soak {

namespace {

using namespace std::chrono_literals;

// A port nobody listens on now; the program binds it moments later.
std::uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

ProgramUnderTest::ProgramUnderTest() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qm-soak-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  logPath_ = folder_ + "/quotamelder.log";
  outputPath_ = folder_ + "/output.txt";
}

ProgramUnderTest::~ProgramUnderTest() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool ProgramUnderTest::Start() {
  if (folder_.empty()) {
    problem_ = "no temporary folder";
    return false;
  }
  // Another test may take the free port first: then try again on a new one.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreePort();
    if (port_ != 0 && Launch() && WaitServing(30s)) return true;
    if (pid_ > 0) Stop();
  }
  problem_ += "\nprogram output:\n" + Output();
  return false;
}

bool ProgramUnderTest::Launch() {
  std::ofstream ini(folder_ + "/quotamelder.ini", std::ios::binary | std::ios::trunc);
  ini << "[Programm]\r\nClientIP=127.0.0.1\r\nPort=" << std::to_string(port_) << "\r\nlogDatei=" << logPath_
      << "\r\ndebug=0\r\n"
      // The run's lines are counted in one file: no rotation half way.
      << "logDateiMaxMB=0\r\n";
  ini.close();
  std::filesystem::remove(logPath_);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    problem_ = "fork failed";
    return false;
  }
  if (pid_ == 0) {
    // Dies with the test, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      ::close(out);
    }
    // Only what the program opens itself: the descriptor counts are its own.
    close_range(3, ~0U, 0);
    const char* platform = std::getenv("QM_SOAK_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen", 1);
    setenv("QUOTAMELDER_CONFIG_DIR", folder_.c_str(), 1);
    // A session of its own: the program runs once per session.
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    // Fixed regional forms, so that the log's time stamps have a known shape.
    setenv("LC_ALL", "C.UTF-8", 1);
    if (chdir(folder_.c_str()) != 0) _exit(127);
    // Another build of the program may stand in, to measure it with the same tests.
    const char* other = std::getenv("QM_SOAK_PROGRAM");
    const char* program = other != nullptr ? other : QM_PROGRAM;
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return true;
}

bool ProgramUnderTest::WaitServing(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!Running()) {
      problem_ = "the program ended during start-up";
      return false;
    }
    if (CallNop(port_, 2s) == NopReply()) return true;
    std::this_thread::sleep_for(50ms);
  }
  problem_ = "no answer to nop on port " + std::to_string(port_);
  return false;
}

bool ProgramUnderTest::Running() const {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  // WNOWAIT: only look, so that Stop can still collect the status.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int ProgramUnderTest::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // A sanitizer build checks for leaks on the way out, which takes a while.
  for (int waited = 0; waited < 300; ++waited) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(100ms);
  }
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

std::string ProgramUnderTest::Output() const { return ReadWhole(outputPath_); }

std::string ProgramUnderTest::LogText() const { return ReadWhole(logPath_); }

long ProgramUnderTest::ResidentKiB() const { return soak::ResidentKiB(pid_); }

int ProgramUnderTest::OpenDescriptors() const { return soak::OpenDescriptors(pid_); }

double ProgramUnderTest::CpuSeconds() const { return soak::CpuSeconds(pid_); }

int ProgramUnderTest::WaitForDescriptorsAtMost(int limit, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int open = OpenDescriptors();
  while (open > limit && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    open = OpenDescriptors();
  }
  return open;
}

}  // namespace qm::soak
