#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// An integer as the ini file writes it: optional leading blanks and tabs, an optional sign,
// then decimal digits, or hexadecimal digits after "$", "x" or "0x" (either case), binary
// digits after "%" or octal digits after "&". Anything else, trailing bytes included, gives
// def. Decimal numbers must fit a signed 32-bit integer; a prefixed number may fill all 32
// bits and is taken as the bit pattern ("$80000001" is the desktop colour), and a sign before
// a prefix negates that pattern modulo 2^32 ("-$10" is -16).
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);

}  // namespace qm
