// The checks of a private folder: lstat, so that a symbolic link is seen as one; mkdir, and
// fchmod on the folder opened without following links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/private_folder.h"

namespace qm {

namespace {

constexpr mode_t kPrivate = 0700;

std::string Problem(const std::string& path, const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return path + " is a symbolic link";
  if (!S_ISDIR(status.st_mode)) return path + " is no folder";
  if (status.st_uid != ::geteuid()) return path + " belongs to another user";
  if ((status.st_mode & 07777) != kPrivate) return path + " is open to other users (not mode 0700)";
  return {};
}

}  // namespace

std::string PrivateFolderProblem(const std::string& path) {
  struct stat status = {};
  if (path.empty() || path.front() != '/') return "'" + path + "' is no absolute path";
  if (::lstat(path.c_str(), &status) != 0) return path + ": " + std::strerror(errno);
  return Problem(path, status);
}

std::string MakePrivateFolder(const std::string& path) {
  if (path.empty() || path.front() != '/') return "'" + path + "' is no absolute path";
  // Each missing level, from the top; one that exists is left as it is.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string level = path.substr(0, slash);
    if (::mkdir(level.c_str(), kPrivate) != 0 && errno != EEXIST) return level + ": " + std::strerror(errno);
    if (slash == std::string::npos) break;
  }
  // Opened without following a link, so that the mode changed is that of the folder checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return PrivateFolderProblem(path);
  struct stat status = {};
  if (::fstat(fd, &status) != 0) status.st_mode = 0;
  // Ours but too open (made by hand, or under another umask): only its mode changes.
  if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) != kPrivate &&
      ::fchmod(fd, kPrivate) == 0) {
    status.st_mode = (status.st_mode & ~mode_t{07777}) | kPrivate;
  }
  ::close(fd);
  return Problem(path, status);
}

}  // namespace qm
