#include "quota/desktop_place.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/private_folder.h"
#include "base/text_file.h"
#include "base/utf8_path.h"

namespace qm {

namespace {

// Far more than the one line the file holds; a larger file is no place of ours.
constexpr std::size_t kMaxFileBytes = 64;

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// A decimal integer at the start of text, which then holds the rest.
std::optional<std::int32_t> TakeNumber(std::string_view& text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::string DesktopPlaceFile(const UserFolders& folders) {
  const std::string folder = StateFolder(folders);
  if (folder.empty()) return {};
  return Utf8FromPath(PathFromUtf8(folder + "/desktop-place").lexically_normal());
}

std::optional<DesktopPlace> ParseDesktopPlace(std::string_view text) {
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  text = SkipBlanks(text);
  const std::optional<std::int32_t> left = TakeNumber(text);
  if (!left || !text.starts_with(' ')) return std::nullopt;
  text = SkipBlanks(text);
  const std::optional<std::int32_t> top = TakeNumber(text);
  if (!top || !SkipBlanks(text).empty()) return std::nullopt;
  return DesktopPlace{*left, *top};
}

std::string DesktopPlaceText(DesktopPlace place) {
  return std::to_string(place.Left) + ' ' + std::to_string(place.Top) + '\n';
}

std::optional<DesktopPlace> ReadDesktopPlace(const std::string& path) {
  const TextFile file = ReadTextLines(path, kMaxFileBytes + 1);
  if (file.status != TextFileStatus::Ok || file.text.size() > kMaxFileBytes) return std::nullopt;
  return ParseDesktopPlace(file.text);
}

bool WriteDesktopPlace(const std::string& path, DesktopPlace place) {
  // UTF-8 inside, the system's own form only here: a profile folder named "Jürgen" works.
  const std::filesystem::path target = PathFromUtf8(path);
  if (target.empty()) return false;
  // The state folder is the user's own, made as the log's is (the XDG rules ask for 0700).
  // One that is no private folder (a link of the user's) still takes the place; with no
  // folder at all the write below fails.
  MakePrivateFolder(Utf8FromPath(target.parent_path()));
  std::filesystem::path written = target;
  written += ".new";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << DesktopPlaceText(place);
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(written, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(written, target, ec);
  if (!ec) return true;
  std::filesystem::remove(written, ec);
  return false;
}

}  // namespace qm
