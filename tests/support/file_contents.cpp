/*
 * Reads whole files, prepares empty test folders and builds log lines of a fixed length, with free
 * functions that share no state.
 */
#include "tests/support/file_contents.h"

#include <fstream>
#include <sstream>

namespace qm::test {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path FreshTestFolder(std::string_view prefix, std::string testName) {
  for (char& c : testName) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::string(prefix) + testName);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// size must be at least 2, since the unsigned subtraction would wrap: size 10 gives eight times c,
// then CR LF.
std::string Line(char c, std::size_t size) { return std::string(size - 2, c) + "\r\n"; }

}  // namespace qm::test
