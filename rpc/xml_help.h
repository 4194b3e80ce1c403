#pragma once

#include <string>
#include <string_view>

#include "app/regional.h"

namespace qm {

// The text between the first start marker and the first end marker after it (untrimmed).
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);

// RFC 4648 Base64 without line breaks.
std::string StrToBase64(std::string_view data);
// Lenient MIME decoding: bytes outside the alphabet are skipped, the first '=' ends the data.
std::string Base64ToStr(std::string_view text);

// Replaces the first '.' (or, without one, the first ',') by the regional decimal separator.
std::string NormDecimal(std::string_view text, const RegionalSettings& regional);

// True for a dotted IPv4 address (blanks and control bytes at either end allowed).
bool ValidIP(std::string_view address);
// The form peers are compared with: "127.0.0.1" for " 127.000.000.001"; empty when not ValidIP.
std::string CanonicalIP(std::string_view address);

// Drops every byte of value 32 or less from both ends.
std::string_view Trim(std::string_view text);

}  // namespace qm
