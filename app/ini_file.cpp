#include "app/ini_file.h"

#include <algorithm>

#include "app/int_conversion.h"
#include "base/text.h"

namespace qm {

namespace {

// The unsigned result makes bytes above 127 sort the same whether or not char is signed on the
// platform.
unsigned char Lower(char c) { return static_cast<unsigned char>(AsciiLower(c)); }

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The next line of text (without its end), advancing pos past the line end.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
  pos = end;
  // CR LF is stepped over as one end; otherwise each such line would be followed by an empty one
  // and the line numbers would run ahead of the file.
  if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
  return text.substr(start, end - start);
}

}  // namespace

bool IniFile::CaseLess::operator()(std::string_view a, std::string_view b) const {
  return std::ranges::lexicographical_compare(a, b, [](char x, char y) { return Lower(x) < Lower(y); });
}

bool IniFile::SameName(std::string_view a, std::string_view b) {
  const CaseLess less;
  return !less(a, b) && !less(b, a);
}

IniFile::IniFile(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  KeyMap* section = nullptr;
  std::string sectionName;
  std::size_t pos = 0;
  std::size_t number = 0;
  while (pos < text.size()) {
    const std::string_view line = Trim(NextLine(text, pos));
    ++number;
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sectionName = Trim(line.substr(1, line.size() - 2));
      section = &sections_.try_emplace(sectionName).first->second;
      headers_.push_back({sectionName, number});
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) continue;
    if (section == nullptr) {
      stray_.push_back({"", std::string(key), number});
      continue;
    }
    const std::string_view value = StripQuotes(Trim(line.substr(equals + 1)));
    if (!section->try_emplace(std::string(key), Entry{std::string(value), number}).second) {
      duplicates_.push_back({sectionName, std::string(key), number});
    }
  }
}

std::optional<std::string_view> IniFile::Value(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return std::nullopt;
  const auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  // The view points into the map, so it must not outlive this IniFile.
  return k->second.text;
}

std::size_t IniFile::LineOf(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return 0;
  const auto k = s->second.find(key);
  return k == s->second.end() ? 0 : k->second.line;
}

std::vector<IniFile::KeyLine> IniFile::Keys() const {
  std::vector<KeyLine> keys;
  for (const auto& [section, entries] : sections_) {
    for (const auto& [key, entry] : entries) keys.push_back({section, key, entry.line});
  }
  std::ranges::sort(keys, {}, &KeyLine::line);
  return keys;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  return std::string(Value(section, key).value_or(def));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
  const auto value = Value(section, key);
  return value ? StrToIntDef(*value, def) : def;
}

}  // namespace qm
