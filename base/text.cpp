#include "base/text.h"

#include <cstring>

#include "base/regional.h"

namespace qm {

// The result is a view into the caller's bytes and lives no longer than they do. The unsigned
// comparison keeps bytes above 127, such as those of UTF-8 umlauts, which a signed char would make
// negative and so trim.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
  if (startMarker.empty() || text.empty()) return {};
  const std::size_t start = text.find(startMarker);
  if (start == std::string_view::npos) return {};
  const std::string_view rest = text.substr(start + startMarker.size());
  // The end marker counts only after the start marker.
  const std::size_t end = endMarker.empty() ? std::string_view::npos : rest.find(endMarker);
  // Without an end marker in the rest, everything after the start marker is returned; a missing
  // start marker gave an empty text above.
  return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

std::string NormDecimal(std::string_view text, const RegionalSettings& regional) {
  std::string out(text);
  // A point wins over a comma even when the comma comes first. With German settings "23.40"
  // becomes "23,40".
  std::size_t mark = out.find('.');
  if (mark == std::string::npos) mark = out.find(',');
  if (mark != std::string::npos) out[mark] = regional.DecimalSeparator;
  return out;
}

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = AsciiLower(ch);
  return out;
}

std::size_t FindLowered(std::string_view text, std::string_view loweredNeedle) {
  if (loweredNeedle.empty()) return 0;
  // This check must precede the subtraction below, which would wrap around for a text shorter than
  // the needle.
  if (text.size() < loweredNeedle.size()) return std::string_view::npos;
  const char first = loweredNeedle.front();
  const bool firstHasCapital = first >= 'a' && first <= 'z';
  // The last position where the needle still fits: 10 bytes and a needle of 4 give 6, which also
  // keeps text[i + k] in range.
  const std::size_t last = text.size() - loweredNeedle.size();
  std::size_t i = 0;
  while (i <= last) {
    if (!firstHasCapital) {
      // The markers begin with '<', which has no capital: let memchr skip to candidates.
      const void* hit = std::memchr(text.data() + i, first, last - i + 1);
      if (hit == nullptr) return std::string_view::npos;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    } else if (AsciiLower(text[i]) != first) {
      ++i;
      continue;
    }
    // The first byte has matched on either path, so comparing starts at the second.
    std::size_t k = 1;
    while (k < loweredNeedle.size() && AsciiLower(text[i + k]) == loweredNeedle[k]) ++k;
    if (k == loweredNeedle.size()) return i;
    ++i;
  }
  return std::string_view::npos;
}

bool EqualsLowered(std::string_view text, std::string_view loweredWord) {
  if (text.size() != loweredWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiLower(text[i]) != loweredWord[i]) return false;
  }
  return true;
}

}  // namespace qm
