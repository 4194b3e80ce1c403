#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qm {

// True for a dotted IPv4 address (blanks and control bytes at either end allowed).
bool ValidIP(std::string_view address);
// The form peers are compared with: "127.0.0.1" for " 127.000.000.001"; empty when not ValidIP.
std::string CanonicalIP(std::string_view address);
// The four bytes of an IPv4 address in network order as dotted decimal text.
std::string DottedDecimal(const std::array<unsigned char, 4>& bytes);

}  // namespace qm
