#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

// The log file, kept open for appending: one write per line. A file that log rotation or an
// administrator moved or removed is followed by a new one at the path: a removal is seen at
// the next line, a move when the path is next compared with the open file (like Python's
// WatchedFileHandler, but at most once per pathCheck, so that a busy log does not walk the
// path for every line; lines in between go to the moved file). Only a regular file of this
// user's own is ever written, never through a symbolic link; a folder, FIFO, socket or
// device, another user's file (in a shared folder) or a link at the path is left alone
// without blocking. When a line cannot be written, that is said once, and again only after
// a line has been written since.
class LogFile {
 public:
  static constexpr std::chrono::milliseconds kPathCheck{1000};
  // Takes one line that says why the log is not written; by default standard error, which
  // the session's journal keeps.
  using Complaint = std::function<void(const std::string& text)>;

  explicit LogFile(std::chrono::milliseconds pathCheck = kPathCheck, Complaint complain = {});
  LogFile(LogFile&& other) noexcept;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  LogFile& operator=(LogFile&&) = delete;

  // maxBytes: at this size the file is renamed to path + ".1" (replacing an older one) and
  // a new file started; 0 means no limit. Closes the file that was open.
  void Configure(std::string path, std::uint64_t maxBytes);

  // Appends one line that ends with its own line end. False when it was not written whole;
  // a line cut short (a full disk) is ended before the next one.
  bool Append(std::string_view line);

  // Why the last line was not written; empty once one was.
  [[nodiscard]] const std::string& Trouble() const { return trouble_; }

 private:
  // Each gives the size of the file now open.
  bool OpenPath(std::uint64_t& size);
  bool StillAtPath(std::uint64_t& size);
  bool Rotate(std::uint64_t& size);
  void Close();
  // Always false: the line is not written, for the reason given.
  bool Refuse(const std::string& reason);

  std::chrono::milliseconds pathCheck_;
  std::string path_;
  std::uint64_t maxBytes_ = 0;
  int fd_ = -1;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::chrono::steady_clock::time_point pathChecked_;
  // What the file still needs before a new line starts: nothing, LF or CR LF.
  std::string_view pendingLineEnd_;
  Complaint complain_;
  std::string trouble_;
};

// What keeps a log file at path from being written, for the administrator's check; empty
// when it can be appended to or made. Missing folders inside makeable (the program's own
// state folder, which it makes) count as made.
std::string LogFileProblem(const std::string& path, const std::string& makeable = {});

}  // namespace qm
