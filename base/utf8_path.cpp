#include "base/utf8_path.h"

namespace qm {

std::filesystem::path PathFromUtf8(std::string_view text) {
  try {
    return {std::u8string(text.begin(), text.end())};
  } catch (const std::exception&) {
    return {};
  }
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace qm
