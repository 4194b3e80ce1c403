#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

struct RegionalSettings;

// Texts are byte strings: lengths count bytes and searches compare bytes exactly, except
// where a helper here says that capitals count as small letters (ASCII only).

// Drops every byte of value 32 or less from both ends.
std::string_view Trim(std::string_view text);

// The text between the first start marker and the first end marker after it (untrimmed).
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);

// Decimal text without leading zeros, of any integer type.
template <std::integral T>
std::string Decimal(T value) {
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return {digits.data(), result.ptr};
}

// Replaces the first '.' (or, without one, the first ',') by the regional decimal separator.
std::string NormDecimal(std::string_view text, const RegionalSettings& regional);

// The byte with the capitals A to Z taken as small letters; every other byte as it is.
inline char AsciiLower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch; }

// The text with the capitals A to Z as small letters.
std::string Lowered(std::string_view text);

// The first position of needle in text with the capitals A to Z of text taken as small letters;
// needle must already be in small letters.
std::size_t FindLowered(std::string_view text, std::string_view loweredNeedle);

// True when text equals the small-letter word with the capitals A to Z of text taken as small.
bool EqualsLowered(std::string_view text, std::string_view loweredWord);

}  // namespace qm
