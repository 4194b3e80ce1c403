// The log file on Windows: appended through a handle that has FILE_APPEND_DATA and not
// FILE_WRITE_DATA, so that every write goes to the end as one piece, shared for reading,
// writing and deleting, so that the file can be read, renamed (rotation to NAME.1, by us or
// an administrator) and removed while it is open. The handle lives in a C run-time
// descriptor: the same field as on POSIX. A file at the path that is a link (a reparse
// point) or no file on a disk is left alone; the folder's access list decides who may read it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "base/log_file.h"
#include "base/utf8_path.h"

namespace qm {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

std::string_view LineEndAfter(char last) {
  if (last == '\n') return {};
  if (last == '\r') return "\n";
  return "\r\n";
}

// The system's words for its last error.
std::string LastError() { return std::system_category().message(static_cast<int>(GetLastError())); }

// Why what the path names is not a file to write the log into, or null when it is (or
// nothing is there).
const char* Unfit(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "it is a symbolic link";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is no regular file";
  return nullptr;
}

struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
};

bool Identify(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return true;
}

// What the path names now, looked at without reading or writing it.
bool AtPath(const std::filesystem::path& path, FileIdentity& identity) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = Identify(handle, identity);
  CloseHandle(handle);
  return known;
}

// The rotation lock: one byte far beyond any end the file reaches, so that it stops no write.
OVERLAPPED LockPlace() {
  OVERLAPPED place{};
  place.OffsetHigh = 0x7fffffff;
  return place;
}

}  // namespace

void LogFile::Close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

bool LogFile::OpenPath(std::uint64_t& size) {
  const std::filesystem::path path = PathFromUtf8(path_);
  if (path.empty()) return Refuse("the path is no UTF-8 text");
  if (const char* unfit = Unfit(path)) return Refuse(unfit);
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Refuse(LastError());
  FileIdentity identity;
  // Only a file on a disk: no pipe, console or other device ("NUL", "COM1") is written.
  if (GetFileType(handle) != FILE_TYPE_DISK || !Identify(handle, identity)) {
    CloseHandle(handle);
    return Refuse("it is no regular file");
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return Refuse("no descriptor is free");
  }
  fd_ = fd;
  device_ = identity.volume;
  inode_ = identity.index;
  pathChecked_ = std::chrono::steady_clock::now();
  size = identity.size;
  // A file that another program left without a final line end gets one before our first line.
  char last = '\n';
  if (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((size - 1) & 0xffffffffU);
    at.OffsetHigh = static_cast<DWORD>((size - 1) >> 32);
    DWORD got = 0;
    if (ReadFile(handle, &last, 1, &got, &at) == 0 || got != 1) last = '\n';
  }
  pendingLineEnd_ = LineEndAfter(last);
  return true;
}

bool LogFile::StillAtPath(std::uint64_t& size) {
  const HANDLE handle = Handle(fd_);
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) == 0 ||
      standard.DeletePending != FALSE || standard.NumberOfLinks == 0) {
    return false;
  }
  size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  const auto now = std::chrono::steady_clock::now();
  if (now - pathChecked_ < pathCheck_) return true;
  pathChecked_ = now;
  FileIdentity atPath;
  return AtPath(PathFromUtf8(path_), atPath) && atPath.volume == device_ && atPath.index == inode_;
}

bool LogFile::Rotate(std::uint64_t& size) {
  // Two programs may share the file: the lock lets one rename it, and the other then finds
  // the path holding a new file and only reopens. While one renames, the other's line goes
  // to the old file, which is the new NAME.1. Closing the handle gives the lock up.
  const HANDLE handle = Handle(fd_);
  OVERLAPPED place = LockPlace();
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) == 0)
    return true;
  const std::filesystem::path path = PathFromUtf8(path_);
  FileIdentity atPath;
  if (AtPath(path, atPath) && atPath.volume == device_ && atPath.index == inode_ &&
      MoveFileExW(path.c_str(), PathFromUtf8(path_ + ".1").c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    // A file that cannot be renamed is not written past its limit.
    place = LockPlace();
    UnlockFileEx(handle, 0, 1, 0, &place);
    return false;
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
  // One write, so that the line end owed and the line go to the end together.
  const std::string_view before = pendingLineEnd_;
  std::string joined;
  std::string_view bytes = line;
  if (!before.empty()) {
    joined.append(before).append(line);
    bytes = joined;
  }
  DWORD written = 0;
  if (WriteFile(Handle(fd_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0) {
    return Refuse(LastError());  // nothing written (a full disk): the file ends as it did
  }
  if (written == 0) return Refuse("nothing was taken");
  pendingLineEnd_ = LineEndAfter(bytes[written - 1]);
  if (written != bytes.size()) return Refuse("the line was cut short (a full disk?)");
  trouble_.clear();
  return true;
}

std::string LogFileProblem(const std::string& path, const std::string& makeable) {
  const std::filesystem::path file = PathFromUtf8(path);
  if (file.empty()) return "the path is no UTF-8 text";
  if (const char* unfit = Unfit(file)) return unfit;
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    const HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    CloseHandle(handle);
    return {};
  }
  // The file is made at the first line: in its folder, or in the nearest folder there is
  // when the program makes the missing ones.
  std::filesystem::path folder = file.parent_path();
  const std::filesystem::path made = PathFromUtf8(makeable);
  const bool madeByProgram = !makeable.empty() && Utf8FromPath(file).starts_with(Utf8FromPath(made));
  while (madeByProgram && !std::filesystem::exists(folder, error) && folder.has_relative_path()) {
    folder = folder.parent_path();
  }
  if (!std::filesystem::exists(folder, error))
    return "the folder " + Utf8FromPath(folder) + " does not exist";
  if (!std::filesystem::is_directory(folder, error)) return Utf8FromPath(folder) + " is no folder";
  return {};
}

}  // namespace qm
