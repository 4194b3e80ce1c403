#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"

namespace qm {

// What the debug window's buttons write; plain text, so it is tested without a screen.

inline constexpr std::string_view kDashLine = "--------------------------------------";

// A 32-bit colour value as ten upper-case hexadecimal digits.
std::string HexColour(std::uint32_t value);

// "zeige Konfiguration": the settings in effect and the balance, between two dash lines.
std::vector<std::string> ConfigurationLines(const Settings& settings, std::int32_t druckQuota);

// A file that is not there; fileKind is "Ini-Datei" or "Balance-Datei".
std::string MissingFileText(std::string_view fileKind, std::string_view path);

// "setze Balance-Daten" after a balance was found.
std::string BalanceSetText(std::string_view path, std::int32_t druckQuota);

// "Bestimme IP": the address line below its heading.
std::string LocalIPText(std::string_view localIP);

}  // namespace qm
