// The log file's system calls: per line one fstat and one write, and at most once per
// path check interval one lstat of the path.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/log_file.h"

namespace qm {

namespace {

// What must be written after this last byte so that the next line starts on its own.
std::string_view LineEndAfter(char last) {
  if (last == '\n') return {};
  if (last == '\r') return "\n";
  return "\r\n";
}

bool Names(const struct stat& status, std::uint64_t device, std::uint64_t inode) {
  return status.st_dev == device && status.st_ino == inode;
}

// Why the file is not one to write the log into, or null when it is.
const char* Unfit(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(status.st_mode)) return "it is no regular file";
  if (status.st_uid != ::geteuid()) return "it belongs to another user";
  return nullptr;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool Inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && (path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0);
}

}  // namespace

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LogFile::OpenPath(std::uint64_t& size) {
  struct stat status = {};
  // A folder, FIFO, socket, device, link or another user's file is never opened.
  if (::lstat(path_.c_str(), &status) == 0 && Unfit(status) != nullptr) return Refuse(Unfit(status));
  // O_NONBLOCK: should a FIFO take the file's place after all, opening it fails at once
  // instead of waiting for a reader; O_NOFOLLOW: so should a link. A new file is readable
  // and writable by its owner only.
  const int fd = ::open(path_.c_str(),
                        O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Refuse(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
  const bool known = ::fstat(fd, &status) == 0;
  if (!known || Unfit(status) != nullptr) {
    ::close(fd);
    return Refuse(known ? Unfit(status) : "it cannot be examined");
  }
  fd_ = fd;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  pathChecked_ = std::chrono::steady_clock::now();
  size = static_cast<std::uint64_t>(status.st_size);
  // A file that another program left without a final line end gets one before our first line.
  char last = '\n';
  if (status.st_size > 0 && ::pread(fd_, &last, 1, status.st_size - 1) != 1) last = '\n';
  pendingLineEnd_ = LineEndAfter(last);
  return true;
}

bool LogFile::StillAtPath(std::uint64_t& size) {
  struct stat status = {};
  if (::fstat(fd_, &status) != 0 || status.st_nlink == 0) return false;
  size = static_cast<std::uint64_t>(status.st_size);
  const auto now = std::chrono::steady_clock::now();
  if (now - pathChecked_ < pathCheck_) return true;
  pathChecked_ = now;
  // lstat: a link put in the file's place names another file, and is refused when reopened.
  return ::lstat(path_.c_str(), &status) == 0 && Names(status, device_, inode_);
}

bool LogFile::Rotate(std::uint64_t& size) {
  // Two programs may share the file: the lock lets one rename it, and the other then finds
  // the path holding a new file and only reopens. While one renames, the other's line goes
  // to the old file, which is the new NAME.1.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return true;
  struct stat atPath = {};
  if (::lstat(path_.c_str(), &atPath) == 0 && Names(atPath, device_, inode_) &&
      ::rename(path_.c_str(), (path_ + ".1").c_str()) != 0) {
    // A file that cannot be renamed is not written past its limit.
    const int error = errno;
    ::flock(fd_, LOCK_UN);
    return Refuse("it is at its size limit and cannot be renamed: " + std::string(std::strerror(error)));
  }
  Close();
  return OpenPath(size);
}

bool LogFile::Append(std::string_view line) {
  if (path_.empty()) return false;
  std::uint64_t size = 0;
  // Moved or removed since the last line (log rotation, an administrator): start at the path anew.
  if (fd_ >= 0 && !StillAtPath(size)) Close();
  if (fd_ < 0 && !OpenPath(size)) return false;
  if (maxBytes_ > 0 && size > 0 && size + pendingLineEnd_.size() + line.size() > maxBytes_ && !Rotate(size)) {
    return false;
  }

  const std::string_view before = pendingLineEnd_;
  iovec parts[2] = {{const_cast<char*>(before.data()), before.size()},
                    {const_cast<char*>(line.data()), line.size()}};
  ssize_t written = 0;
  do {
    written = ::writev(fd_, parts, 2);
  } while (written < 0 && errno == EINTR);
  // Nothing written (a full disk): the file ends as it did.
  if (written <= 0) return Refuse(written < 0 ? std::strerror(errno) : "nothing was taken");
  const auto count = static_cast<std::size_t>(written);
  const char last = count <= before.size() ? before[count - 1] : line[count - before.size() - 1];
  pendingLineEnd_ = LineEndAfter(last);
  if (count != before.size() + line.size()) return Refuse("the line was cut short (a full disk?)");
  trouble_.clear();
  return true;
}

std::string LogFileProblem(const std::string& path, const std::string& makeable) {
  struct stat status = {};
  if (::lstat(path.c_str(), &status) == 0) {
    if (const char* unfit = Unfit(status)) return unfit;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    return {};
  }
  if (errno != ENOENT) return std::strerror(errno);
  // The file is made at the first line: in its folder, or in the nearest folder there is
  // when the program makes the missing ones.
  std::string folder = Folder(path);
  const bool madeByProgram = Inside(path, makeable);
  while (madeByProgram && folder != "/" && ::lstat(folder.c_str(), &status) != 0 && errno == ENOENT) {
    folder = Folder(folder);
  }
  if (::stat(folder.c_str(), &status) != 0) {
    return errno == ENOENT ? "the folder " + folder + " does not exist"
                           : folder + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(status.st_mode)) return folder + " is no folder";
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "it cannot be made in " + folder + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace qm
