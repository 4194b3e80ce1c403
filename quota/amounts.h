#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct RegionalSettings;

// DruckQuota at or below this value means: no information.
inline constexpr std::int32_t QuotaUnbekannt = -1000;

// An amount text in credit units to hundredths; nothing when the text is no number under the
// regional settings or the result does not fit 32 bits. A grouped amount ("1.234,56",
// "1,234.56": groups of exactly three digits, then the other mark as decimal) is read as
// the number it is, whatever the regional settings.
std::optional<std::int32_t> ReadHundredths(std::string_view text, const RegionalSettings& regional);

// ReadHundredths, or the default number (in units) when the text is no number.
std::int32_t ToHundredths(std::string_view text, double defaultNumber, const RegionalSettings& regional);

// Hundredths as fixed-point text with two decimals and the regional decimal separator.
std::string QuotaToText(std::int32_t value, const RegionalSettings& regional);

}  // namespace qm
