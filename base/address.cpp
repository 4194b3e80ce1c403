#include "base/address.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "base/text.h"

namespace qm {

namespace {

// An empty part or one beyond the signed 32-bit range counts as 256, so it fails the check.
std::int64_t PartValue(std::string_view part) {
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || ec != std::errc() || ptr != part.data() + part.size()) return 256;
  return value;
}

// The four numbers of a dotted address, or nothing when the text is none.
std::optional<std::array<std::int64_t, 4>> DottedParts(std::string_view address) {
  const std::string_view text = Trim(address);
  int dots = 0;
  for (const char ch : text) {
    if (ch == '.') {
      ++dots;
    } else if (ch < '0' || ch > '9') {
      return std::nullopt;
    }
  }
  if (dots != 3) return std::nullopt;
  std::array<std::int64_t, 4> parts{};
  std::size_t from = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t dot = i < 3 ? text.find('.', from) : text.size();
    parts[i] = PartValue(text.substr(from, dot - from));
    if (parts[i] > 255) return std::nullopt;
    from = dot + 1;
  }
  return parts;
}

}  // namespace

bool ValidIP(std::string_view address) { return DottedParts(address).has_value(); }

std::string CanonicalIP(std::string_view address) {
  const auto parts = DottedParts(address);
  if (!parts) return {};
  std::string text;
  for (const std::int64_t part : *parts) {
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return text;
}

std::string DottedDecimal(const std::array<unsigned char, 4>& bytes) {
  std::string text;
  for (const unsigned char byte : bytes) {
    if (!text.empty()) text.push_back('.');
    text += Decimal(unsigned{byte});
  }
  return text;
}

}  // namespace qm
