#include "quota/desktop_place.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/text_file.h"

namespace qm {

namespace {

// Far more than the one line the file holds; a larger file is no place of ours.
constexpr std::size_t kMaxFileBytes = 64;

bool Absolute(std::string_view path) { return path.starts_with('/'); }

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

std::string DesktopPlaceFile(std::string_view stateHome, std::string_view home) {
  std::filesystem::path folder;
  if (Absolute(stateHome)) {
    folder = stateHome;
  } else if (Absolute(home)) {
    folder = std::filesystem::path(home) / ".local" / "state";
  } else {
    return {};
  }
  return (folder / "quotamelder" / "desktop-place").lexically_normal().string();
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
  if (path.empty()) return false;
  std::error_code ec;
  const std::filesystem::path target(path);
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return false;
  // The user's state is the user's own (the XDG rules ask for 0700 folders).
  std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  const std::filesystem::path written = target.string() + ".new";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << DesktopPlaceText(place);
    out.close();
    if (!out) {
      std::filesystem::remove(written, ec);
      return false;
    }
  }
  std::filesystem::rename(written, target, ec);
  if (!ec) return true;
  std::filesystem::remove(written, ec);
  return false;
}

}  // namespace qm
