// What the log file does alike on every platform: its making, moving and settings, and how a
// trouble is said. The system calls are in log_file_posix.cpp and log_file_win.cpp.
#include "base/log_file.h"

#include <cstdio>
#include <utility>

namespace qm {

namespace {

void ToStandardError(const std::string& text) {
  const std::string line = "quotamelder: " + text + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace

LogFile::LogFile(std::chrono::milliseconds pathCheck, Complaint complain)
    : pathCheck_(pathCheck), complain_(complain ? std::move(complain) : Complaint(&ToStandardError)) {}

LogFile::LogFile(LogFile&& other) noexcept
    : pathCheck_(other.pathCheck_),
      path_(std::move(other.path_)),
      maxBytes_(other.maxBytes_),
      fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      pathChecked_(other.pathChecked_),
      pendingLineEnd_(other.pendingLineEnd_),
      complain_(std::move(other.complain_)),
      trouble_(std::move(other.trouble_)) {}

LogFile::~LogFile() { Close(); }

void LogFile::Configure(std::string path, std::uint64_t maxBytes) {
  Close();
  path_ = std::move(path);
  maxBytes_ = maxBytes;
  trouble_.clear();
}

bool LogFile::Refuse(const std::string& reason) {
  // Said once per spell: a log that fails for hours must not fill the journal instead.
  if (trouble_.empty()) complain_("log file " + path_ + " is not written: " + reason);
  trouble_ = reason;
  return false;
}

}  // namespace qm
