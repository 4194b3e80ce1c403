#pragma once

#include <string>
#include <string_view>

namespace qm {

// RFC 4648 Base64 without line breaks.
std::string StrToBase64(std::string_view data);
// Lenient MIME decoding: bytes outside the alphabet are skipped, the first '=' ends the data.
std::string Base64ToStr(std::string_view text);

}  // namespace qm
