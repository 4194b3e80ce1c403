#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// An ini text parsed once: "[Section]" headers, "key=value" lines, ";" comment lines. Names
// match without regard to ASCII case; blanks around names and values are dropped, and a
// value in a matching pair of double or single quotes loses them. Lines without "=" and
// keys before the first header count for nothing. The first occurrence of a key in a
// section wins, also across a section that is headed twice. CR LF, LF and CR end lines; a
// UTF-8 byte order mark at the start is skipped. Values are the file's bytes.
class IniFile {
 public:
  // A key line, numbered from 1, with the section it stands in (empty before the first header).
  struct KeyLine {
    std::string section;
    std::string key;
    std::size_t line = 0;
  };
  // A section header, numbered from 1, with the name as written.
  struct HeaderLine {
    std::string section;
    std::size_t line = 0;
  };

  explicit IniFile(std::string_view text);

  // Section and key names compare like this: ASCII letters without regard to case.
  static bool SameName(std::string_view a, std::string_view b);

  // The value, or nothing when the section or the key is missing.
  [[nodiscard]] std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
  // The value, or def when the section or the key is missing (an empty value stays empty).
  [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                       std::string_view def) const;
  // The value through StrToIntDef, so a missing, empty or non-numeric value gives def.
  [[nodiscard]] std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                         std::int32_t def) const;

  // What an administrator checking the file wants to see; nothing of it changes a value.
  [[nodiscard]] bool HasSection(std::string_view section) const { return sections_.contains(section); }
  // Every key that counts, in the order of the file.
  [[nodiscard]] std::vector<KeyLine> Keys() const;
  // The later lines of a key, which the first one overrides.
  [[nodiscard]] const std::vector<KeyLine>& Duplicates() const { return duplicates_; }
  // Key lines before the first section header.
  [[nodiscard]] const std::vector<KeyLine>& Stray() const { return stray_; }
  // Every section header in the order of the file, a section headed twice twice.
  [[nodiscard]] const std::vector<HeaderLine>& Headers() const { return headers_; }
  // The line of the key that counts, 0 when there is none.
  [[nodiscard]] std::size_t LineOf(std::string_view section, std::string_view key) const;

 private:
  struct CaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct Entry {
    std::string text;
    std::size_t line = 0;
  };
  using KeyMap = std::map<std::string, Entry, CaseLess>;
  std::map<std::string, KeyMap, CaseLess> sections_;
  std::vector<KeyLine> duplicates_;
  std::vector<KeyLine> stray_;
  std::vector<HeaderLine> headers_;
};

}  // namespace qm
