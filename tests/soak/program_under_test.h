#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace qm::soak {

// The real program, started headless in a folder of its own with a quotamelder.ini that
// names 127.0.0.1 as the print server and a log file in that folder without a size limit.
// Killed when destroyed. QM_SOAK_PROGRAM names another build to run in its place.
class ProgramUnderTest {
 public:
  ProgramUnderTest();
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // Starts it on a free port and waits until it answers "nop". False with Problem() set otherwise.
  bool Start();
  // SIGTERM, then the exit status (-1 when it had to be killed or did not run).
  int Stop();

  bool Running() const;
  pid_t Pid() const { return pid_; }
  std::uint16_t Port() const { return port_; }
  const std::string& LogPath() const { return logPath_; }
  // The log file as it is now.
  std::string LogText() const;
  // What went wrong at start, and the program's own output (its sanitizer reports).
  const std::string& Problem() const { return problem_; }
  std::string Output() const;

  // Resident memory in KiB and open descriptors, from /proc; -1 when it cannot be read.
  long ResidentKiB() const;
  int OpenDescriptors() const;
  // CPU time used so far, in seconds.
  double CpuSeconds() const;
  // Polls until at most `limit` descriptors are open; the final count.
  int WaitForDescriptorsAtMost(int limit, std::chrono::milliseconds timeout) const;

 private:
  bool Launch();
  bool WaitServing(std::chrono::milliseconds timeout);

  std::string folder_;
  std::string logPath_;
  std::string outputPath_;
  std::string problem_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace qm::soak
