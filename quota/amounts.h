#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/regional.h"

namespace qm {

// DruckQuota at or below this value means: no information.
inline constexpr std::int32_t QuotaUnbekannt = -1000;

// An amount text in credit units to hundredths; the default number (in units) when the
// text is no number under the regional settings or the result does not fit 32 bits.
std::int32_t ToHundredths(std::string_view text, double defaultNumber, const RegionalSettings& regional);

// Hundredths as fixed-point text with two decimals and the regional decimal separator.
std::string QuotaToText(std::int32_t value, const RegionalSettings& regional);

}  // namespace qm
