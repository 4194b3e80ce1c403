// On Windows a folder of the user's profile is the user's own through its access list, which
// new folders inherit; there is no mode to check or narrow.
#include <filesystem>
#include <system_error>

#include "base/private_folder.h"
#include "base/utf8_path.h"

namespace qm {

std::string PrivateFolderProblem(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = PathFromUtf8(path);
  if (std::filesystem::is_symlink(folder, error)) return path + " is a symbolic link";
  if (!std::filesystem::is_directory(folder, error)) return path + " is no folder";
  return {};
}

std::string MakePrivateFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(PathFromUtf8(path), error);
  if (error) return path + ": " + error.message();
  return PrivateFolderProblem(path);
}

}  // namespace qm
