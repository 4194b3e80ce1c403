#include "base/text_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/utf8_path.h"

namespace qm {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(PathFromUtf8(path), ec);
}

TextFile ReadTextLines(const std::string& path, std::size_t maxBytes) {
  TextFile result;
  if (path.empty()) return result;
  // A folder, a pipe or a device is no file: never opened, so a pipe cannot block the reader.
  if (!FileExists(path)) return result;
  result.status = TextFileStatus::Unreadable;
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) return result;
  std::string raw(maxBytes, '\0');
  in.read(raw.data(), static_cast<std::streamsize>(maxBytes));
  if (in.bad()) return result;
  raw.resize(static_cast<std::size_t>(in.gcount()));

  result.status = TextFileStatus::Ok;
  result.text.reserve(raw.size() + raw.size() / 16 + 2);
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i++];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i < raw.size() && raw[i] == '\n') ++i;
      result.text += "\r\n";
    } else {
      result.text.push_back(c);
    }
  }
  // The last line gets its line end too; an empty file stays empty.
  if (!raw.empty() && raw.back() != '\n' && raw.back() != '\r') result.text += "\r\n";
  return result;
}

}  // namespace qm
