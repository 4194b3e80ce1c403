#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// An ini text parsed once: "[Section]" headers, "key=value" lines, ";" comment lines. Names
// match without regard to ASCII case; blanks around names and values are dropped, and a
// value in a matching pair of double or single quotes loses them. Lines without "=" and
// keys before the first header count for nothing. The first occurrence of a key in a
// section wins, also across a section that is headed twice. CR LF, LF and CR end lines; a
// UTF-8 byte order mark at the start is skipped. Values are the file's bytes.
class IniFile {
 public:
  explicit IniFile(std::string_view text);

  // The value, or nothing when the section or the key is missing.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
  // The value, or def when the section or the key is missing (an empty value stays empty).
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // The value through StrToIntDef, so a missing, empty or non-numeric value gives def.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;

 private:
  struct CaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Keys = std::map<std::string, std::string, CaseLess>;
  std::map<std::string, Keys, CaseLess> sections_;
};

}  // namespace qm
