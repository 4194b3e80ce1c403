#include "quota/amounts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "base/regional.h"
#include "base/text.h"

namespace qm {

namespace {

// A decimal number kept exactly enough to round it: value = significand × 10^exponent, plus,
// when `inexact`, some nonzero digits below the significand's last place.
struct Decimal {
  bool negative = false;
  std::uint64_t significand = 0;
  std::int64_t exponent = 0;
  bool inexact = false;
};

// 19 digits always fit 64 bits; more digits than that only matter as "not exact".
constexpr int kMaxSignificantDigits = 19;
// Larger than the digit count of any text this program holds, so clamping an absurd exponent
// here keeps the sum with the digits' own shift exact in sign and free of overflow.
constexpr std::int64_t kExponentClamp = 1'000'000'000'000'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits with at most one decimal separator, optional exponent; nothing else.
std::optional<Decimal> ParseDecimal(std::string_view text, char decimalSeparator) {
  Decimal number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';

  bool anyDigit = false;
  bool afterSeparator = false;
  int kept = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == decimalSeparator && !afterSeparator) {
      afterSeparator = true;
      continue;
    }
    if (!IsDigit(c)) break;
    anyDigit = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (number.significand == 0 && digit == 0) {
      if (afterSeparator) --number.exponent;  // a leading zero after the separator only shifts
    } else if (kept < kMaxSignificantDigits) {
      number.significand = number.significand * 10 + digit;
      ++kept;
      if (afterSeparator) --number.exponent;
    } else {
      if (!afterSeparator) ++number.exponent;
      number.inexact = number.inexact || digit != 0;
    }
  }
  if (!anyDigit) return std::nullopt;

  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    std::int64_t exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), kExponentClamp);
    }
    number.exponent += negativeExponent ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;
  return number;
}

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// The number times 100, rounded half to even; nothing when it does not fit 32 bits.
std::optional<std::int32_t> RoundToHundredths(Decimal number) {
  if (number.significand == 0) return 0;
  const std::int64_t exponent = number.exponent + 2;
  const std::uint64_t limit =
      number.negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};

  std::uint64_t magnitude = 0;
  if (exponent >= 0) {
    magnitude = number.significand;
    for (std::int64_t e = 0; e < exponent; ++e) {
      if (magnitude > limit) return std::nullopt;
      magnitude *= 10;
    }
  } else if (exponent >= -static_cast<std::int64_t>(kMaxSignificantDigits)) {
    const std::uint64_t divisor = kPowersOfTen[static_cast<std::size_t>(-exponent)];
    magnitude = number.significand / divisor;
    const std::uint64_t remainder = number.significand % divisor;
    const std::uint64_t half = divisor / 2;
    const bool roundUp = remainder > half || (remainder == half && (number.inexact || (magnitude & 1) != 0));
    if (roundUp) ++magnitude;
  }
  // else: below a tenth of a hundredth, which rounds to 0.
  if (magnitude > limit) return std::nullopt;
  return number.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                         : static_cast<std::int32_t>(magnitude);
}

// "1.234,56", "1,234.56", "-1.234.567,8": one to three digits, groups of one mark and exactly
// three digits, then the other mark and the decimals. Such a text comes back with its groups
// joined and "." as its decimal mark; any other text gives nothing.
std::optional<std::string> Ungrouped(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.push_back(text[i++]);
  const std::size_t lead = i;
  while (i < text.size() && IsDigit(text[i])) out.push_back(text[i++]);
  if (i == lead || i - lead > 3 || i == text.size()) return std::nullopt;
  const char group = text[i];
  if (group != '.' && group != ',') return std::nullopt;
  while (i < text.size() && text[i] == group) {
    if (text.size() - i < 4 || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3])) {
      return std::nullopt;
    }
    out.append(text.substr(i + 1, 3));
    i += 4;
  }
  const char decimal = group == '.' ? ',' : '.';
  if (i == text.size() || text[i] != decimal) return std::nullopt;
  const std::size_t decimals = ++i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == decimals || i != text.size()) return std::nullopt;
  out.push_back('.');
  out.append(text.substr(decimals));
  return out;
}

std::int32_t DefaultHundredths(double defaultNumber) {
  const long double scaled = std::nearbyint(static_cast<long double>(defaultNumber) * 100.0L);
  if (!std::isfinite(scaled) || scaled < std::numeric_limits<std::int32_t>::min() ||
      scaled > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(scaled);
}

}  // namespace

std::optional<std::int32_t> ReadHundredths(std::string_view text, const RegionalSettings& regional) {
  const std::optional<std::string> ungrouped = Ungrouped(text);
  const std::string normed = NormDecimal(ungrouped ? std::string_view(*ungrouped) : text, regional);
  const char decimal = regional.DecimalSeparator;
  const char thousands = regional.ThousandSeparator;
  const bool grouped =
      thousands != '\0' && thousands != decimal && normed.find(thousands) != std::string::npos;
  const bool strayPoint = decimal != '.' && normed.find('.') != std::string::npos;
  if (grouped || strayPoint) return std::nullopt;
  const auto number = ParseDecimal(normed, decimal);
  return number ? RoundToHundredths(*number) : std::nullopt;
}

std::int32_t ToHundredths(std::string_view text, double defaultNumber, const RegionalSettings& regional) {
  return ReadHundredths(text, regional).value_or(DefaultHundredths(defaultNumber));
}

std::string QuotaToText(std::int32_t value, const RegionalSettings& regional) {
  // Widened first, so that the magnitude of the most negative value can be taken.
  const std::int64_t wide = value;
  const auto magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
  std::array<char, 24> units{};
  const auto end = std::to_chars(units.data(), units.data() + units.size(), magnitude / 100).ptr;

  std::string text;
  if (wide < 0) text.push_back('-');
  text.append(units.data(), end);
  text.push_back(regional.DecimalSeparator);
  text.push_back(static_cast<char>('0' + magnitude % 100 / 10));
  text.push_back(static_cast<char>('0' + magnitude % 10));
  return text;
}

}  // namespace qm
